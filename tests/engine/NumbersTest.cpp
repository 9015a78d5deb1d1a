// SPDX-License-Identifier: GPL-2.0-or-later
// The one integer parser: the whole text is the number, in its base, and a
// value that does not fit the type is none.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Numbers.h"

namespace vantrel {
namespace {

// Each row gives the expected result for three types, all widened to int64_t so one column type
// can hold a signed byte, an unsigned 32-bit value and an int; nullopt means ParseInteger gives
// none.
TEST(NumbersTest, WholeTextInItsBaseThatFitsTheType) {
  struct Case {
    const char* text;
    int base;
    // The columns differ only by range: "128" is past int8_t's 127 but fits the other two, "-128"
    // and "-0" are refused by uint32_t, and "4294967295" fits only uint32_t.
    std::optional<int64_t> as_int8, as_uint32, as_int;
  } cases[] = {
      {"0", 10, 0, 0, 0},
      {"007", 10, 7, 7, 7},
      {"127", 10, 127, 127, 127},
      {"128", 10, std::nullopt, 128, 128},
      {"-128", 10, -128, std::nullopt, -128},
      {"-0", 10, 0, std::nullopt, 0},
      {"4294967295", 10, std::nullopt, 4294967295, std::nullopt},
      {"4294967296", 10, std::nullopt, std::nullopt, std::nullopt},
      {"2147483647", 10, std::nullopt, 2147483647, 2147483647},
      {"99999999999999999999999", 10, std::nullopt, std::nullopt, std::nullopt},
      {"1F", 16, 31, 31, 31},
      {"7f", 16, 127, 127, 127},
      {"FFFFFFFF", 16, std::nullopt, 4294967295, std::nullopt},
      {"1F", 10, std::nullopt, std::nullopt, std::nullopt},
      // Nothing but digits: no blank, plus, prefix, point or second sign.
      {"", 10, std::nullopt, std::nullopt, std::nullopt},
      {" 1", 10, std::nullopt, std::nullopt, std::nullopt},
      {"1 ", 10, std::nullopt, std::nullopt, std::nullopt},
      {"+1", 10, std::nullopt, std::nullopt, std::nullopt},
      {"--1", 10, std::nullopt, std::nullopt, std::nullopt},
      {"-", 10, std::nullopt, std::nullopt, std::nullopt},
      {"0x1F", 16, std::nullopt, std::nullopt, std::nullopt},
      {"1.0", 10, std::nullopt, std::nullopt, std::nullopt},
      {"12%", 10, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The trace names text and base so a failure points at its row.
    SCOPED_TRACE(std::string("\"") + c.text + "\" base " + std::to_string(c.base));
    const std::optional<int8_t> as_int8 = ParseInteger<int8_t>(c.text, c.base);
    const std::optional<uint32_t> as_uint32 = ParseInteger<uint32_t>(c.text, c.base);
    const std::optional<int> as_int = ParseInteger<int>(c.text, c.base);
    // The parsed value is widened the same way before comparing, so an empty result matches only
    // nullopt and an engaged one matches by number.
    EXPECT_EQ(as_int8 ? std::optional<int64_t>(*as_int8) : std::nullopt, c.as_int8);
    EXPECT_EQ(as_uint32 ? std::optional<int64_t>(*as_uint32) : std::nullopt, c.as_uint32);
    EXPECT_EQ(as_int ? std::optional<int64_t>(*as_int) : std::nullopt, c.as_int);
  }
}

TEST(NumbersTest, ReadsOnlyTheViewNotTheTextBehindIt) {
  const std::string text = "12345";
  // The view "23" sits inside "12345" with no terminator after it; 23 rather than 2345 shows the
  // parse stops at the view's end.
  EXPECT_EQ(ParseInteger<int>(std::string_view(text).substr(1, 2)), 23);
}

}  // namespace
}  // namespace vantrel
