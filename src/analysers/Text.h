// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

// A real number in general format with at most 15 significant digits and the
// decimal separator of the C library's current locale ("23.976023976024").
std::string FormatReal(double value);

// A 32-bit time stamp as 8 upper-case hexadecimal digits.
std::string Hex8(uint32_t value);

// A 64-bit value as 16 upper-case hexadecimal digits.
std::string Hex16(uint64_t value);

}  // namespace vantrel
