// Placeholder bodies until the header reports land.
#include "analysers/Reports.h"

namespace vantrel {
void ReportAc3(const AppState&, Host&, std::size_t, std::size_t, int) {}
void ReportDts(const AppState&, Host&, std::size_t, std::size_t, int) {}
void ReportVc1(const AppState&, Host&, std::size_t, std::size_t, uint64_t, uint64_t) {}
void ReportMpeg2(const AppState&, Host&, std::size_t, std::size_t, uint32_t, uint32_t) {}
void ReportH264(const AppState&, Host&, std::size_t, std::size_t, uint32_t, uint32_t) {}
}  // namespace vantrel
