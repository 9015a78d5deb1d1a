// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "analysers/Chunk.h"
#include "analysers/Field.h"

namespace vantrel {

// The first sequence header, and the pictures (picture coding extensions)
// before it.
struct Mpeg2FirstSequenceHeader {
  int32_t pictures_before = 0;

  bool operator==(const Mpeg2FirstSequenceHeader&) const = default;
};

// horizontal_size_value and vertical_size_value of a sequence header.
struct Mpeg2Size {
  uint32_t width = 0;
  uint32_t height = 0;

  bool operator==(const Mpeg2Size&) const = default;
};

// aspect_ratio_information and frame_rate_code of a sequence header.
struct Mpeg2AspectAndFrameRate {
  uint32_t aspect_ratio_information = 0;
  uint32_t frame_rate_code = 0;

  bool operator==(const Mpeg2AspectAndFrameRate&) const = default;
};

// bit_rate_value of a sequence header, in units of 400 bit/s.
struct Mpeg2BitRate {
  uint32_t bit_rate_value = 0;

  bool operator==(const Mpeg2BitRate&) const = default;
};

// A picture header whose picture_coding_type is not I, P or B.
struct Mpeg2IllegalPictureType {
  uint32_t picture_coding_type = 0;

  bool operator==(const Mpeg2IllegalPictureType&) const = default;
};

// The time stamp reported at the second picture after the first sequence header.
struct Mpeg2FirstPts {
  uint32_t pts = 0;

  bool operator==(const Mpeg2FirstPts&) const = default;
};

// progressive_sequence of the sequence extension; the sequence header fields
// are reported until it is seen.
struct Mpeg2ProgressiveSequence {
  uint32_t progressive_sequence = 0;

  bool operator==(const Mpeg2ProgressiveSequence&) const = default;
};

using Mpeg2Record =
    std::variant<Mpeg2FirstSequenceHeader, Mpeg2Size, Mpeg2AspectAndFrameRate, Mpeg2BitRate,
                 Mpeg2IllegalPictureType, Mpeg2FirstPts, Mpeg2ProgressiveSequence>;

// What the MPEG-2 video report read in a stream's first payload chunk, in
// stream order: each group of lines is one record.
struct Mpeg2Facts {
  std::vector<Mpeg2Record> records;

  bool operator==(const Mpeg2Facts&) const = default;

  // The first value of each, by name:
  //   frames_before_sequence_header, width, height,
  //   aspect_ratio_information (integers), aspect_ratio (text, "16:9"),
  //   frame_rate_code (integer), frame_rate (real, only for a defined code),
  //   frame_rate_text ("29.97"), bit_rate (integer bit/s),
  //   illegal_picture_coding_type (integer), first_video_pts (integer),
  //   progressive_sequence (bool).
  FieldList Fields() const;
};

// `pts` is the time stamp of the packet the chunk belongs to.
Mpeg2Facts ParseMpeg2(Chunk chunk, uint32_t pts);

std::vector<std::string> FormatMpeg2(const Mpeg2Facts& facts);

}  // namespace vantrel
