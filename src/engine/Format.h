// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>

// FormatReal, Hex8 and Hex16 live with the header reports, the lowest layer.
#include "analysers/Text.h"

namespace vantrel {

// A duration given in days, shown as a time of day: hours without a leading
// zero, two-digit minutes and seconds ("2:00:07"). Whole days are dropped; the
// value is first rounded to the millisecond, fractions of a second not shown.
std::string FormatTimeOfDay(double days);

// Seconds since an arbitrary fixed point, for elapsed-time estimates.
double NowSeconds();

}  // namespace vantrel
