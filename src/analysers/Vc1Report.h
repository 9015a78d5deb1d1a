// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "analysers/Chunk.h"
#include "analysers/Field.h"

namespace vantrel {

// A sequence header start code while the frame rate is still to come.
struct Vc1SequenceHeaderFound {
  bool operator==(const Vc1SequenceHeaderFound&) const = default;
};

// The first sequence header: the frames (frame start codes) before it.
struct Vc1FramesBefore {
  int32_t frames = 0;

  bool operator==(const Vc1FramesBefore&) const = default;
};

// PROFILE, LEVEL and COLORDIFF_FORMAT of a sequence header.
struct Vc1ProfileLevel {
  uint32_t profile = 0;
  uint32_t level = 0;
  uint32_t colordiff_format = 0;

  bool operator==(const Vc1ProfileLevel&) const = default;
};

// MAX_CODED_WIDTH and MAX_CODED_HEIGHT, in pixels.
struct Vc1CodedSize {
  uint32_t width = 0;
  uint32_t height = 0;

  bool operator==(const Vc1CodedSize&) const = default;
};

// PULLDOWN and INTERLACE of a sequence header.
struct Vc1PulldownInterlace {
  uint32_t pulldown = 0;
  uint32_t interlace = 0;

  bool operator==(const Vc1PulldownInterlace&) const = default;
};

// DISP_HORIZ_SIZE of the display extension, in pixels.
struct Vc1DisplayWidth {
  uint32_t width = 0;

  bool operator==(const Vc1DisplayWidth&) const = default;
};

// DISP_VERT_SIZE of the display extension, in pixels.
struct Vc1DisplayHeight {
  uint32_t height = 0;

  bool operator==(const Vc1DisplayHeight&) const = default;
};

// ASPECT_RATIO of the display extension.
struct Vc1AspectRatio {
  uint32_t aspect_ratio = 0;

  bool operator==(const Vc1AspectRatio&) const = default;
};

// The frame rate fields of the display extension: FRAMERATEEXP when
// FRAMERATEIND is set, else FRAMERATENR and FRAMERATEDR.
struct Vc1FrameRate {
  bool framerate_ind = false;
  uint32_t framerate_exp = 0;
  uint32_t framerate_nr = 0;
  uint32_t framerate_dr = 0;

  bool operator==(const Vc1FrameRate&) const = default;
};

// The time stamp reported at the second frame after the first sequence header.
struct Vc1FirstPts {
  uint64_t pts = 0;

  bool operator==(const Vc1FirstPts&) const = default;
};

using Vc1Record = std::variant<Vc1SequenceHeaderFound, Vc1FramesBefore, Vc1ProfileLevel,
                               Vc1CodedSize, Vc1PulldownInterlace, Vc1DisplayWidth,
                               Vc1DisplayHeight, Vc1AspectRatio, Vc1FrameRate, Vc1FirstPts>;

// What the VC-1 report read in a stream's first payload chunk, in stream
// order: each group of lines is one record. Sequence headers are reported
// until one gives the frame rate.
struct Vc1Facts {
  std::vector<Vc1Record> records;

  bool operator==(const Vc1Facts&) const = default;

  // The first value of each, by name:
  //   frames_before_sequence_header, profile, level, colordiff_format,
  //   coded_width, coded_height (integers), pulldown, interlace (bools),
  //   display_width, display_height, aspect_ratio (integers),
  //   aspect_ratio_text, frame_rate (real; 0 when the codes give none),
  //   frame_rate_text (the rate as the report shows it),
  //   frame_rate_numerator, frame_rate_denominator (integers, without
  //   FRAMERATEIND), first_video_pts (integer).
  FieldList Fields() const;
};

// `pts` is the time stamp of the packet the chunk belongs to.
Vc1Facts ParseVc1(Chunk chunk, uint64_t pts);

std::vector<std::string> FormatVc1(const Vc1Facts& facts);

}  // namespace vantrel
