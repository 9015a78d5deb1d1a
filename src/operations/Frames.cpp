// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/Frames.h"

#include <string>

#include "engine/Format.h"

namespace vantrel {

bool FrameReport(const std::array<int32_t, 2>& frame_count, FrameRate rate,
                 const Reporter& report) {
  bool any = false;
  for (int slot = 0; slot < 2; ++slot) {
    const int32_t n = frame_count[static_cast<std::size_t>(slot)];
    // Slots with zero or negative counts are skipped and write no line.
    if (n <= 0) continue;
    // In extended precision, then rounded to a double of days.
    const long double days_exact =
        rate == FrameRate::Exact ? n / 24000.0L * 1001.0L / 86400.0L : n / 23.976L / 86400.0L;
    const double days = static_cast<double>(days_exact);
    report.log(std::to_string(n) + " frames (" + FormatTimeOfDay(days) +
               " s) count in video stream " + std::to_string(slot) + ".");
    any = true;
  }
  return any;
}

}  // namespace vantrel
