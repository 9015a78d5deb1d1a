#pragma once

namespace vantrel {

struct AppState;
class Host;

// Read XPL: reads the playlist, shows the title that plays the source, its
// tree of tracks and chapters, and labels the stream selection.
void bReadXPLClick(AppState& state, Host& host);

}  // namespace vantrel
