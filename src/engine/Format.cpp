// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/Format.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace vantrel {

std::string FormatTimeOfDay(double days) {
  constexpr int64_t kMsPerDay = 86'400'000;
  // The sign is dropped and whole days are taken off after rounding: 1.5 days is 43,200,000 ms and
  // shows "12:00:00", and -0.25 shows "6:00:00".
  int64_t ms = std::llround(std::fabs(days) * static_cast<double>(kMsPerDay)) % kMsPerDay;
  int64_t seconds = ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  return text;
}

double NowSeconds() {
  using namespace std::chrono;
  // A steady clock does not jump when the wall clock is set, so only differences between two calls
  // mean anything.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace vantrel
