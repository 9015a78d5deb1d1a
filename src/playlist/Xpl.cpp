#include "playlist/Xpl.h"

#include "engine/AppState.h"
#include "engine/Error.h"
#include "host/Host.h"

namespace vantrel {

// Not built yet.
void bReadXPLClick(AppState&, Host&) { throw Error("Not available yet"); }

}  // namespace vantrel
