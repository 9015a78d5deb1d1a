// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/Progress.h"

#include "engine/Format.h"

namespace vantrel {

std::string ProgressText(int64_t position, int64_t size, double elapsed_seconds) {
  constexpr int64_t kMebibyte = 1024 * 1024;
  constexpr double kSecondsPerDay = 86400.0;
  const double elapsed = elapsed_seconds / kSecondsPerDay;
  // One second is always added, so the estimate never reads "0:00:00"; with nothing read yet there
  // is no rate and it reads "0:00:01".
  double remaining = 1.0 / kSecondsPerDay;
  if (position > 0) {
    // A straight-line estimate: 60 s for 100 of 400 bytes makes 240 s in all, 180 s left, and
    // "0:03:01" with the added second.
    remaining += elapsed * static_cast<double>(size) / static_cast<double>(position) - elapsed;
  }
  // Both counts are cut down to whole mebibytes, so a file under 1 MiB shows "0/0".
  return std::to_string(position / kMebibyte) + "/" + std::to_string(size / kMebibyte) +
         " Mbytes, Remaining time: " + FormatTimeOfDay(remaining);
}

}  // namespace vantrel
