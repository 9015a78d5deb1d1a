// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The one integer parser of the program: every number read from a command
// line, a playlist or a child's output goes through it, with one rule for
// what is too large.

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>
#include <system_error>

namespace vantrel {

// The value of text written in base, as std::from_chars reads it: the whole
// text is digits of base (letters in either case above base 10), with a
// leading '-' only for a signed T; no blank, '+' or base prefix. Nothing when
// the text is empty, holds anything else, or its value does not fit T.
template <std::integral T>
std::optional<T> ParseInteger(std::string_view text, int base = 10) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace vantrel
