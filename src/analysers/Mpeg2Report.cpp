// SPDX-License-Identifier: GPL-2.0-or-later
// The MPEG-2 video report: pictures before the first sequence header, the
// fields of the sequence header, the progressive flag of the sequence
// extension, illegal picture coding types and the first time stamp.
#include "analysers/Mpeg2Report.h"

#include <algorithm>
#include <array>
#include <string>

#include "analysers/Text.h"

namespace vantrel {
namespace {

// picture_start_code, ISO/IEC 13818-2 table 6-1
constexpr uint32_t kPictureStartCode = 0x00000100;
// sequence_header_code, ISO/IEC 13818-2 table 6-1
constexpr uint32_t kSequenceHeaderCode = 0x000001B3;
// extension_start_code, ISO/IEC 13818-2 table 6-1
constexpr uint32_t kExtensionStartCode = 0x000001B5;

// extension_start_code_identifier, ISO/IEC 13818-2 table 6-2
constexpr uint32_t kSequenceExtensionId = 1;
constexpr uint32_t kPictureCodingExtensionId = 8;

// picture_coding_type I, P and B, ISO/IEC 13818-2 table 6-12
constexpr uint32_t kLastPictureCodingType = 3;

// bit_rate_value unit in bit/s, ISO/IEC 13818-2
constexpr uint64_t kBitRateUnit = 400;

// aspect_ratio_information, ISO/IEC 13818-2 table 6-3
constexpr std::array<const char*, 16> kAspectRatioName = {
    "forbidden", "square samples", "4:3",      "16:9",     "2.21:1",   "reserved",
    "reserved",  "reserved",       "reserved", "reserved", "reserved", "reserved",
    "reserved",  "reserved",       "reserved", "reserved",
};

// frame_rate_code as the report names it and its rate in Hz (0 for none),
// ISO/IEC 13818-2 table 6-4
struct FrameRate {
  const char* name;
  double hz;
};
constexpr std::array<FrameRate, 16> kFrameRate = {{
    {"forbidden", 0},
    {"23.976", 24000.0 / 1001},
    {"24", 24},
    {"25", 25},
    {"29.97", 30000.0 / 1001},
    {"30", 30},
    {"50", 50},
    {"59.94", 60000.0 / 1001},
    {"60", 60},
    {"reserved", 0},
    {"reserved", 0},
    {"reserved", 0},
    {"reserved", 0},
    {"reserved", 0},
    {"reserved", 0},
    {"reserved", 0},
}};

// State of one call; the countdowns count the bytes still to come of a field.
struct Mpeg2Scan {
  uint32_t r = 0;  // the last four bytes, the newest in the low byte
  int32_t picture_count = 0;
  bool sequence_header_seen = false;
  bool done = false;  // the progressive flag has been reported
  int sequence_header_left = 0;
  int picture_header_left = 0;
  int extension_left = 0;
  int picture_coding_ext_left = 0;
  int sequence_ext_left = 0;
  int time_stamp_left = 0;
  uint32_t saved_pts = 0;
};

// Bytes 3, 4 and 7 of the sequence header (m = 4, 3 and 0 after the decrement).
void SequenceHeaderByte(Mpeg2Facts& facts, const Mpeg2Scan& s, int m, uint8_t b) {
  if (m == 4) {  // horizontal_size_value and vertical_size_value
    facts.records.push_back(Mpeg2Size{(s.r >> 12) & 0xFFF, s.r & 0xFFF});
  } else if (m == 3) {  // aspect_ratio_information and frame_rate_code
    facts.records.push_back(Mpeg2AspectAndFrameRate{uint32_t{b} >> 4, uint32_t{b} & 0xF});
  } else if (m == 0) {  // bit_rate_value, 18 bits
    facts.records.push_back(Mpeg2BitRate{(s.r & 0xFFFFC0) >> 6});
  }
}

// Byte 5 of a picture coding extension: the time stamp is reported at the
// second one after the first sequence header.
void PictureCodingExtensionByte(Mpeg2Facts& facts, Mpeg2Scan& s, uint32_t pts) {
  if (s.time_stamp_left == 0) return;
  if (s.time_stamp_left == 2) s.saved_pts = pts;
  if (--s.time_stamp_left == 0) facts.records.push_back(Mpeg2FirstPts{std::min(s.saved_pts, pts)});
}

// One byte of the chunk; the first case that applies takes it.
void TakeByte(Mpeg2Facts& facts, Mpeg2Scan& s, uint8_t b, uint32_t pts) {
  s.r = (s.r << 8) | b;
  if (s.r == kPictureStartCode) {
    s.picture_header_left = 2;
  } else if (s.r == kSequenceHeaderCode) {
    s.sequence_header_left = 7;
    if (!s.sequence_header_seen) {
      facts.records.push_back(Mpeg2FirstSequenceHeader{s.picture_count});
      s.sequence_header_seen = true;
      s.time_stamp_left = 2;
    }
    s.picture_count = 0;
  } else if (s.sequence_header_left > 0) {
    const int m = --s.sequence_header_left;
    if (!s.done) SequenceHeaderByte(facts, s, m, b);
  } else if (s.picture_header_left > 0) {
    if (--s.picture_header_left == 0) {
      const uint32_t type = (b >> 3) & 7;  // picture_coding_type
      if (type == 0 || type > kLastPictureCodingType) {
        facts.records.push_back(Mpeg2IllegalPictureType{type});
      }
    }
  } else if (s.r == kExtensionStartCode) {
    s.extension_left = 1;
  } else if (s.extension_left > 0) {
    --s.extension_left;
    const uint32_t id = b >> 4;  // extension_start_code_identifier
    if (id == kPictureCodingExtensionId) {
      ++s.picture_count;
      if (s.sequence_header_seen) s.picture_coding_ext_left = 5;
    } else if (id == kSequenceExtensionId) {
      s.sequence_ext_left = 1;
    }
  } else if (s.picture_coding_ext_left > 0) {
    if (--s.picture_coding_ext_left == 1) PictureCodingExtensionByte(facts, s, pts);
  } else if (s.sequence_ext_left > 0) {
    --s.sequence_ext_left;
    if (!s.done) {  // byte 2 of the sequence extension
      facts.records.push_back(Mpeg2ProgressiveSequence{(uint32_t{b} >> 3) & 1});
      s.done = true;
    }
  }
}

// The lines of one record.
struct Mpeg2Lines {
  std::vector<std::string>& lines;

  void operator()(const Mpeg2FirstSequenceHeader& r) {
    lines.push_back("   Sequence Header found");
    lines.push_back("   " + std::to_string(r.pictures_before) +
                    " frames before first Sequence Header");
  }
  void operator()(const Mpeg2Size& r) {
    lines.push_back("   size = " + std::to_string(r.width) + "x" + std::to_string(r.height));
  }
  void operator()(const Mpeg2AspectAndFrameRate& r) {
    lines.push_back(std::string("   Aspect ratio = ") +
                    kAspectRatioName[r.aspect_ratio_information & 0xF]);
    lines.push_back(std::string("   Frame rate = ") + kFrameRate[r.frame_rate_code & 0xF].name);
  }
  void operator()(const Mpeg2BitRate& r) {
    lines.push_back(
        "  Sequence header bitrate = " + std::to_string(r.bit_rate_value * kBitRateUnit) + " bps");
  }
  void operator()(const Mpeg2IllegalPictureType& r) {
    lines.push_back("   illegal picture_coding_type = " + std::to_string(r.picture_coding_type));
  }
  void operator()(const Mpeg2FirstPts& r) {
    lines.push_back("   First Video PTS = " + Hex8(r.pts));
  }
  void operator()(const Mpeg2ProgressiveSequence& r) {
    lines.push_back("   Progressive Sequence = " + std::to_string(r.progressive_sequence));
  }
};

}  // namespace

Mpeg2Facts ParseMpeg2(Chunk chunk, uint32_t pts) {
  Mpeg2Facts facts;
  Mpeg2Scan scan;
  for (uint8_t b : chunk.Bytes()) TakeByte(facts, scan, b, pts);
  return facts;
}

std::vector<std::string> FormatMpeg2(const Mpeg2Facts& facts) {
  std::vector<std::string> lines;
  for (const Mpeg2Record& record : facts.records) std::visit(Mpeg2Lines{lines}, record);
  return lines;
}

FieldList Mpeg2Facts::Fields() const {
  FieldList fields;
  if (const auto* r = FirstOf<Mpeg2FirstSequenceHeader>(records)) {
    fields.push_back({"frames_before_sequence_header", int64_t{r->pictures_before}});
  }
  if (const auto* r = FirstOf<Mpeg2Size>(records)) {
    fields.push_back({"width", int64_t{r->width}});
    fields.push_back({"height", int64_t{r->height}});
  }
  if (const auto* r = FirstOf<Mpeg2AspectAndFrameRate>(records)) {
    const FrameRate& rate = kFrameRate[r->frame_rate_code & 0xF];
    fields.push_back({"aspect_ratio_information", int64_t{r->aspect_ratio_information}});
    fields.push_back(
        {"aspect_ratio", std::string(kAspectRatioName[r->aspect_ratio_information & 0xF])});
    fields.push_back({"frame_rate_code", int64_t{r->frame_rate_code}});
    if (rate.hz != 0) fields.push_back({"frame_rate", rate.hz});
    fields.push_back({"frame_rate_text", std::string(rate.name)});
  }
  if (const auto* r = FirstOf<Mpeg2BitRate>(records)) {
    fields.push_back({"bit_rate", static_cast<int64_t>(r->bit_rate_value * kBitRateUnit)});
  }
  if (const auto* r = FirstOf<Mpeg2IllegalPictureType>(records)) {
    fields.push_back({"illegal_picture_coding_type", int64_t{r->picture_coding_type}});
  }
  if (const auto* r = FirstOf<Mpeg2FirstPts>(records)) {
    fields.push_back({"first_video_pts", int64_t{r->pts}});
  }
  if (const auto* r = FirstOf<Mpeg2ProgressiveSequence>(records)) {
    fields.push_back({"progressive_sequence", r->progressive_sequence != 0});
  }
  return fields;
}

}  // namespace vantrel
