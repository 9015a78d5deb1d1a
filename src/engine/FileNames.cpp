// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/FileNames.h"

#include "engine/File.h"

namespace vantrel {

namespace {

constexpr char kSeparator = '/';

// 9 is left out: raising its byte by one gives ':', and nothing carries into a second digit.
bool IsRaisableDigit(char c) {
  return c >= '0' && c <= '8';
}

}  // namespace

// A path ending in '/' has an empty name part.
std::string NamePart(const std::string& path) {
  auto pos = path.rfind(kSeparator);
  return pos == std::string::npos ? path : path.substr(pos + 1);
}

std::string FolderPart(const std::string& path) {
  auto pos = path.rfind(kSeparator);
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

std::string InFolder(const std::string& folder, const std::string& name) {
  // The '/' is never doubled: "a/" and "b" give "a/b", as do "a" and "b".
  if (folder.empty() || folder.back() == kSeparator) return folder + name;
  return folder + kSeparator + name;
}

std::string Extension(const std::string& name) {
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return "";
  // A dot inside the folder part, as in "dir.d/FILE", gives no extension; a name such as ".hidden"
  // is all extension, so CutExt leaves it empty.
  if (name.find(kSeparator, dot) != std::string::npos) return "";
  return name.substr(dot);
}

std::string CutExt(const std::string& name) {
  return name.substr(0, name.size() - Extension(name).size());
}

// "/x/FEATURE_1.EVO": the name's '_' is at 7, name[8] is '1', the candidate is "FEATURE_2.EVO",
// and "/x/FEATURE_2.EVO" comes back only if it exists.
std::string getsecond(const std::string& path) {
  const std::string folder = FolderPart(path);
  const std::string name = NamePart(path);
  auto underscore = name.find('_');
  if (underscore == std::string::npos) return "";

  std::string candidate;
  // The byte after the '_' is checked against the size first, so a name ending in '_' goes to the
  // digit before it.
  if (underscore + 1 < name.size() && IsRaisableDigit(name[underscore + 1])) {
    // The digit after the '_' is raised: FEATURE_1 -> FEATURE_2.
    candidate = name.substr(0, underscore + 1) + char(name[underscore + 1] + 1) +
                name.substr(underscore + 2, 255);
  } else {
    // Else the digit in front of it: PART1_A -> PART2_A. With the '_' first,
    // the '_' itself is looked at, which is no digit.
    std::size_t before = underscore == 0 ? 0 : underscore - 1;
    // "PART1_A": '_' at 5, byte 4 is '1', giving "PART2_A"; "A_B" has no digit on either side and
    // gives nothing.
    if (!IsRaisableDigit(name[before])) return "";
    candidate = name.substr(0, before) + char(name[before] + 1) + name.substr(underscore, 255);
  }
  std::string full = folder + candidate;
  // A candidate that names a folder is not returned.
  return IsExistingFile(full) ? full : "";
}

std::string FileNameText(const std::string& text) {
  constexpr char kReplacement = '_';
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Each such byte becomes one '_'.
    if (b == kSeparator || b < 0x20 || b == 0x7F) {
      out += kReplacement;
    } else if (b == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // The two bytes become one '_', and i skips the second one; a 0xC2 followed by any other
      // byte stays as it is.
      out += kReplacement;  // a C1 control character, two bytes in UTF-8
      ++i;
    } else {
      out += text[i];
    }
  }
  // Only a whole text of dots is changed: "..a" stays, ".." becomes "__", keeping the length.
  if (out == "." || out == "..") out.assign(out.size(), kReplacement);
  return out;
}

// The text is taken by value, so the caller's string is not changed.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace vantrel
