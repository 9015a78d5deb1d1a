// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// The text value of attribute name in one tag line: the first occurrence of
// name (compared in upper case, anywhere in the line), then within the 255
// characters that follow it, the text between the first double quote after
// the first "=" and the next double quote. Empty when any part is missing.
// The value is taken as stored; references are not replaced.
std::string GetAttr(const std::string& line, const std::string& name);

// A signed 32-bit integer: optional leading blanks, optional sign, then
// decimal digits, or hexadecimal digits after "$", "x" or "0x" (either case),
// and nothing after the digits. Nothing when the text does not parse or the
// value does not fit.
std::optional<int32_t> ParseInt(std::string_view text);

// GetAttr parsed by ParseInt; 0 when the attribute is absent or no number.
int32_t GetAttrInt(const std::string& line, const std::string& name);

// Splits playlist bytes into tag lines: each tag from "<" to ">" on one line,
// control bytes folded to one blank, indented two blanks per nesting level.
// The nesting depth is tracked from a few byte patterns: "<" opens, "</"
// closes two, and a tag ending in "/>", "?>" or "-->" closes one. Any other
// "<!...>" declaration therefore leaves the depth one higher. Text between
// tags is dropped. State carries over between Feed calls, so a tag may span
// two read blocks.
class TagScanner {
 public:
  // Deeper levels are shown at this indentation; the depth itself is kept
  // exact. It keeps the text of a file of unclosed tags linear in its size.
  static constexpr int kMaxIndentLevels = 64;

  // Feeds one byte. True when the byte completed a tag line, which is then
  // Lines().back().
  bool Feed(uint8_t b);

  std::vector<std::string>& Lines() { return lines_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  int64_t Depth() const { return depth_; }

 private:
  std::vector<std::string> lines_;
  std::string current_;
  bool in_tag_ = false;
  int64_t depth_ = 0;
  // The two bytes read before the current one, inside a tag or not; 0 stands
  // for none, which matches no pattern.
  uint8_t before_last_ = 0;
  uint8_t last_ = 0;
};

// True when text names `name` as a whole file name: `name` occurs (in its
// own case) with no letter, digit or '_' right before or after it, so
// "FEATURE_1" is named by "HVDVD_TS/FEATURE_1.MAP" but not by
// "FEATURE_10.MAP" or "XFEATURE_1.MAP". False for an empty name.
bool NamesFile(std::string_view text, std::string_view name);

// Cuts lines down to the title that plays the source whose base name is
// base_name: from the nearest "<Title " line above the first line naming
// base_name (NamesFile) down to the first "</Title" line after it (tag names
// in any case). False, with lines unchanged, when base_name is empty, named
// by no line, or first named by line 0.
bool SelectTitle(std::vector<std::string>& lines, const std::string& base_name);

}  // namespace vantrel
