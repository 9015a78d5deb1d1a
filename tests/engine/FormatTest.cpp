// SPDX-License-Identifier: GPL-2.0-or-later
// The texts of durations, reals and time stamps in the log.
#include <gtest/gtest.h>

#include <clocale>

#include "engine/Format.h"

namespace vantrel {
namespace {

TEST(FormatTest, DurationIsATimeOfDay) {
  EXPECT_EQ(FormatTimeOfDay(0), "0:00:00");
  EXPECT_EQ(FormatTimeOfDay(7207.2 / 86400), "2:00:07");
  EXPECT_EQ(FormatTimeOfDay(59.9996 / 86400), "0:01:00");  // rounded to the millisecond
  EXPECT_EQ(FormatTimeOfDay(59.9994 / 86400), "0:00:59");
  EXPECT_EQ(FormatTimeOfDay(1.0 + 3661.0 / 86400), "1:01:01");  // whole days dropped
}

TEST(FormatTest, RealsHaveFifteenSignificantDigitsAndTheLocaleSeparator) {
  EXPECT_EQ(FormatReal(24000.0 / 1001.0), "23.976023976024");
  EXPECT_EQ(FormatReal(24.0), "24");
  EXPECT_EQ(FormatReal(0.0), "0");
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
    EXPECT_EQ(FormatReal(2.5), "2,5");
    std::setlocale(LC_NUMERIC, "C");
  }
}

TEST(FormatTest, HexTimeStamps) {
  EXPECT_EQ(Hex8(0x40000000), "40000000");
  EXPECT_EQ(Hex8(0xABCDEF), "00ABCDEF");
  EXPECT_EQ(Hex16(0x1234), "0000000000001234");
}

}  // namespace
}  // namespace vantrel
