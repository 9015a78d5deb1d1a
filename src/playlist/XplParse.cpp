// SPDX-License-Identifier: GPL-2.0-or-later
#include "playlist/XplParse.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/FileNames.h"
#include "engine/Numbers.h"

namespace vantrel {

namespace {

// An attribute's value must close within this many characters after its name.
constexpr std::size_t kAttrWindow = 255;

constexpr const char* kIndentUnit = "  ";
constexpr std::size_t kIndentWidth = 2;

int DigitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  return d < base ? d : -1;
}

// How far after "&" its ";" is looked for: room for "#x10FFFF" and
// "#1114111" with a few leading zeros.
constexpr std::size_t kMaxReferenceName = 16;

// The code point a reference names (the text between "&" and ";"), or none.
std::optional<uint32_t> ReferencedCode(std::string_view name) {
  static constexpr std::pair<std::string_view, uint32_t> kNamed[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [named, code] : kNamed) {
    if (name == named) return code;
  }
  if (name.size() < 2 || name[0] != '#') return std::nullopt;
  name.remove_prefix(1);
  int base = 10;
  if (name[0] == 'x') {
    base = 16;
    name.remove_prefix(1);
  }
  if (name.empty()) return std::nullopt;
  uint32_t code = 0;
  for (char c : name) {
    const int digit = DigitValue(c, base);
    if (digit < 0) return std::nullopt;
    code = code * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    if (code > 0x10FFFF) return std::nullopt;
  }
  if (code >= 0xD800 && code <= 0xDFFF) return std::nullopt;  // surrogates name no character
  return code;
}

void AppendUtf8(std::string& out, uint32_t code) {
  if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
    out += ' ';
  } else if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A character that continues a file name's base part.
bool NameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string DecodeReferences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '&') {
      const std::size_t end = text.substr(i + 1, kMaxReferenceName + 1).find(';');
      if (end != std::string_view::npos) {
        if (const std::optional<uint32_t> code = ReferencedCode(text.substr(i + 1, end))) {
          AppendUtf8(out, *code);
          i += end + 2;
          continue;
        }
      }
    }
    out += text[i++];
  }
  return out;
}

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
