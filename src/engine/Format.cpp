#include "engine/Format.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace vantrel {

std::string FormatTimeOfDay(double days) {
  constexpr int64_t kMsPerDay = 86'400'000;
  int64_t ms = std::llround(std::fabs(days) * static_cast<double>(kMsPerDay)) % kMsPerDay;
  int64_t seconds = ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

std::string FormatReal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string Hex8(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

std::string Hex16(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
  return text;
}

double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vantrel
