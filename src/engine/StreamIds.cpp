// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/StreamIds.h"

#include <span>

namespace vantrel {

namespace {

// Returns the given empty-slot text for kNoStream, otherwise the name of the first range holding
// the code, and an empty string when no range holds it.
std::string NameIn(std::span<const TypeName> names, StreamCode code, const char* empty) {
  if (code == kNoStream) return empty;
  for (const TypeName& t : names) {
    if (t.codes.Contains(code)) return t.name;
  }
  return "";
}

}  // namespace

std::string VideoTypeName(StreamCode code) {
  return NameIn(kVideoTypeNames, code, "No video stream");
}

std::string AudioTypeName(StreamCode code) {
  return NameIn(kAudioTypeNames, code, "No audio stream");
}

// Only codes 0x20 to 0x2F and 0x60 to 0x6F have names, so for example 0x30 (slot 16) gives an
// empty string.
std::string SubTypeName(StreamCode code) {
  return NameIn(kSubpictureTypeNames, code, "No subpicture stream");
}

}  // namespace vantrel
