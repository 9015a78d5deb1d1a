#pragma once

namespace vantrel {

struct AppState;
class Host;

// Read EVO: scans the source (and its follow-on file), announces the streams,
// fills and labels the stream selection and reports the frames counted.
// Throws Error on a file error; every file it opened is closed by then.
void bCheckClick(AppState& state, Host& host);

}  // namespace vantrel
