// SPDX-License-Identifier: GPL-2.0-or-later
#include "playlist/XplParse.h"

#include <algorithm>
#include <utility>

#include "engine/FileNames.h"
#include "engine/Numbers.h"

namespace vantrel {

namespace {

// An attribute's value must close within this many characters after its name.
constexpr std::size_t kAttrWindow = 255;

constexpr const char* kIndentUnit = "  ";
constexpr std::size_t kIndentWidth = 2;

// A character that continues a file name's base part.
bool NameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool NamesFile(std::string_view text, std::string_view name) {
  if (name.empty()) return false;
  for (std::size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    if ((at == 0 || !NameCharacter(text[at - 1])) &&
        (end == text.size() || !NameCharacter(text[end]))) {
      return true;
    }
  }
  return false;
}

std::string GetAttr(const std::string& line, const std::string& name) {
  std::size_t at = UpperAscii(line).find(UpperAscii(name));
  if (at == std::string::npos) return "";
  std::string_view t = std::string_view(line).substr(at + name.size(), kAttrWindow);
  if (std::size_t eq = t.find('='); eq != std::string_view::npos) t.remove_prefix(eq + 1);
  if (std::size_t quote = t.find('"'); quote != std::string_view::npos) {
    t.remove_prefix(quote + 1);
  }
  std::size_t close = t.find('"');
  if (close == std::string_view::npos) return "";
  return std::string(t.substr(0, close));
}

std::optional<int32_t> ParseInt(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // The digits are the magnitude; with its sign the value must fit.
  const std::optional<uint32_t> magnitude = ParseInteger<uint32_t>(text.substr(i), base);
  if (!magnitude) return std::nullopt;
  const int64_t value = negative ? -int64_t{*magnitude} : int64_t{*magnitude};
  if (!std::in_range<int32_t>(value)) return std::nullopt;
  return static_cast<int32_t>(value);
}

int32_t GetAttrInt(const std::string& line, const std::string& name) {
  return ParseInt(GetAttr(line, name)).value_or(0);
}

bool TagScanner::Feed(uint8_t b) {
  bool line_done = false;
  if (b == '<') {
    in_tag_ = true;
    ++depth_;
  }
  if (in_tag_) {
    if (b >= 32) {
      current_.push_back(static_cast<char>(b));
    } else if (current_.empty() || current_.back() != ' ') {
      current_.push_back(' ');
    }
  }
  if (b == '/' && last_ == '<') {
    // A closing tag: it stands one level out from the content before it. Only
    // indentation is taken away; at depth 0 or below the line holds none and
    // the "</" must stay.
    depth_ -= 2;
    if (depth_ < kMaxIndentLevels && current_.compare(0, kIndentWidth, kIndentUnit) == 0) {
      current_.erase(0, kIndentWidth);
    }
  }
  if (b == '>') {
    in_tag_ = false;
    lines_.push_back(std::move(current_));
    current_.clear();
    line_done = true;
    if (last_ == '/' || last_ == '?') --depth_;         // empty element, processing instruction
    if (before_last_ == '-' && last_ == '-') --depth_;  // end of a comment
    if (depth_ > 0) {
      int64_t levels = std::min<int64_t>(depth_, kMaxIndentLevels);
      current_.reserve(static_cast<std::size_t>(levels) * kIndentWidth);
      for (int64_t k = 0; k < levels; ++k) current_ += kIndentUnit;
    }
  }
  before_last_ = last_;
  last_ = b;
  return line_done;
}

bool SelectTitle(std::vector<std::string>& lines, const std::string& base_name) {
  if (base_name.empty()) return false;
  auto named = std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return NamesFile(line, base_name); });
  if (named == lines.end() || named == lines.begin()) return false;

  // The title's start tag: the nearest one above; it becomes line 0.
  for (auto it = named; it != lines.begin();) {
    --it;
    if (UpperAscii(*it).find("<TITLE ") != std::string::npos) {
      lines.erase(lines.begin(), it);
      break;
    }
  }
  // Its end tag: the first one below line 0.
  for (std::size_t e = 1; e < lines.size(); ++e) {
    if (UpperAscii(lines[e]).find("</TITLE") != std::string::npos) {
      lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(e) + 1, lines.end());
      break;
    }
  }
  return true;
}

}  // namespace vantrel
