// SPDX-License-Identifier: GPL-2.0-or-later
// The playlist's text helpers on arbitrary bytes: the tag-line scanner, the
// title selection, GetAttr, GetAttrInt and ParseInt. Input: an attribute
// name up to the first 0x00 byte, then the text.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "playlist/XplParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vantrel;
  const auto* text = reinterpret_cast<const char*>(data);
  const auto* zero = static_cast<const char*>(std::memchr(text, 0, size));
  const std::string name = zero ? std::string(text, zero) : std::string();
  const std::string rest = zero ? std::string(zero + 1, text + size) : std::string(text, size);

  // The text as one line.
  const std::string value = GetAttr(rest, name);
  VANTREL_FUZZ_CHECK(value.find('"') == std::string::npos);
  VANTREL_FUZZ_CHECK(value.size() <= 255);
  VANTREL_FUZZ_CHECK(rest.find(value) != std::string::npos);
  VANTREL_FUZZ_CHECK(GetAttrInt(rest, name) == ParseInt(value).value_or(0));
  if (auto number = ParseInt(rest)) {
    // A number parses the same with a leading blank; a trailing one spoils it.
    VANTREL_FUZZ_CHECK(ParseInt(" " + rest) == number);
    VANTREL_FUZZ_CHECK(!ParseInt(rest + "z"));
  }

  // The text as a playlist: tag lines of indentation and at most one tag.
  TagScanner scanner;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (scanner.Feed(static_cast<uint8_t>(rest[i]))) {
      const std::string& line = scanner.Lines().back();
      // A ">" outside a tag completes a line of indentation alone.
      const std::size_t tag = line.find_first_not_of(' ');
      if (tag != std::string::npos) VANTREL_FUZZ_CHECK(line[tag] == '<' && line.back() == '>');
      VANTREL_FUZZ_CHECK(std::min(tag, line.size()) <= 2 * TagScanner::kMaxIndentLevels);
      VANTREL_FUZZ_CHECK(std::none_of(line.begin(), line.end(),
                                      [](char c) { return static_cast<uint8_t>(c) < 0x20; }));
      GetAttr(line, name);
      GetAttrInt(line, name);
    }
  }
  std::vector<std::string> lines = scanner.Lines();
  const std::vector<std::string> before = lines;
  if (SelectTitle(lines, name)) {
    VANTREL_FUZZ_CHECK(!lines.empty() && lines.size() <= before.size());
    VANTREL_FUZZ_CHECK(std::search(before.begin(), before.end(), lines.begin(), lines.end()) !=
                       before.end());
  } else {
    VANTREL_FUZZ_CHECK(lines == before);
  }
  return 0;
}
