#include "rebuild/Rebuild.h"

#include "engine/AppState.h"
#include "engine/Error.h"
#include "host/Host.h"

namespace vantrel {

// Not built yet.
void bRebuildClick(AppState&, Host&) { throw Error("Not available yet"); }

}  // namespace vantrel
