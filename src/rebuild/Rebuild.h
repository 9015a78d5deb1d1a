#pragma once

namespace vantrel {

struct AppState;
class Host;

// Rebuild: writes OutputBaseName + ".rebuilt.EVO" without the packs of
// unselected streams, renumbering the kept ones.
void bRebuildClick(AppState& state, Host& host);

}  // namespace vantrel
