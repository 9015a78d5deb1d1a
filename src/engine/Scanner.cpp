#include "engine/Scanner.h"
namespace vantrel {
void demux(AppState&, Host&, ScanMode) {}
int32_t CountPictures(const uint8_t*, std::size_t, uint32_t) { return 0; }
std::string ProgressText(int64_t, int64_t, double) { return ""; }
}
