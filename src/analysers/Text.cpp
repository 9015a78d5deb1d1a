// SPDX-License-Identifier: GPL-2.0-or-later
#include "analysers/Text.h"

#include <cstdio>

namespace vantrel {

// Prints with %.15g, so 24000.0/1001 gives "23.976023976024" and whole rates such as 25 print with
// no decimals.
std::string FormatReal(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string Hex8(uint32_t value) {
  char text[16];
  // The cast matches %X, which reads an unsigned int; zero padding keeps the width fixed, so
  // 0x1A2B prints as "00001A2B".
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

std::string Hex16(uint64_t value) {
  char text[24];
  // uint64_t need not be unsigned long long, so the cast is what keeps %llX well defined.
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace vantrel
