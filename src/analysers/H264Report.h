// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "analysers/Chunk.h"
#include "analysers/Field.h"

namespace vantrel {

// The access units before the first one of I slices only.
struct H264FramesBeforeI {
  int32_t access_units = 0;

  bool operator==(const H264FramesBeforeI&) const = default;
};

// profile_idc of a sequence parameter set.
struct H264Profile {
  uint32_t profile_idc = 0;

  bool operator==(const H264Profile&) const = default;
};

// level_idc of a sequence parameter set, with the constraint_set3_flag that
// turns level 11 into level 1b.
struct H264Level {
  uint32_t level_idc = 0;
  bool constraint_set3 = false;

  bool operator==(const H264Level&) const = default;
};

using H264Record = std::variant<H264FramesBeforeI, H264Profile, H264Level>;

// What the H.264 report read in a stream's first payload chunk, in stream
// order: the count of access units before the first I-only one, and the
// profile and level of every sequence parameter set (a set cut by the chunk's
// end may lack its level).
struct H264Facts {
  std::vector<H264Record> records;

  bool operator==(const H264Facts&) const = default;

  // The first value of each, by name:
  //   frames_before_i_frame, profile_idc (integers), profile (text, "High"),
  //   level_idc (integer), level (text, "41" or "1b").
  FieldList Fields() const;
};

H264Facts ParseH264(Chunk chunk);

std::vector<std::string> FormatH264(const H264Facts& facts);

}  // namespace vantrel
