// SPDX-License-Identifier: GPL-2.0-or-later
// The H.264 report: access units before the first one of I slices only, and
// the profile and level of every sequence parameter set.
#include "analysers/H264Report.h"

#include <string>

namespace vantrel {
namespace {

// Start code prefix and the NAL unit header of an access unit delimiter
// (nal_unit_type 9, nal_ref_idc 0), ISO/IEC 14496-10 table 7-1
constexpr uint32_t kAccessUnitDelimiter = 0x00000109;
// The same for a sequence parameter set (nal_unit_type 7) with nal_ref_idc 1 and 3
constexpr uint32_t kSequenceParameterSet1 = 0x00000127;
constexpr uint32_t kSequenceParameterSet3 = 0x00000167;

// primary_pic_type of access units of I slices only, ISO/IEC 14496-10 table 7-5
constexpr uint32_t kPrimaryPicTypeI = 0;

// level_idc 11 with constraint_set3_flag is level 1b, ISO/IEC 14496-10 annex A
constexpr uint32_t kLevel1bIdc = 11;

// profile_idc, ISO/IEC 14496-10 annex A
const char* ProfileName(uint32_t profile_idc) {
  switch (profile_idc) {
    case 66:
      return "Baseline";
    case 77:
      return "Main";
    case 88:
      return "Extended";
    case 100:
      return "High";
    case 110:
      return "High 10";
    case 122:
      return "High 4:2:2";
    case 144:
      return "High 4:4:4";
    default:
      return "Unknown";
  }
}

std::string LevelText(const H264Level& level) {
  return level.level_idc == kLevel1bIdc && level.constraint_set3 ? "1b"
                                                                 : std::to_string(level.level_idc);
}

// State of one call; the countdowns count the bytes still to come of a field.
struct H264Scan {
  uint32_t r = 0;  // the last four bytes, the newest in the low byte
  int32_t access_units = 0;
  bool i_seen = false;
  int delimiter_left = 0;
  int parameter_set_left = 0;
  bool constraint_set3 = false;
};

// Bytes 1 to 3 of a sequence parameter set (m = 3, 2, 1 after the decrement).
void ParameterSetByte(H264Facts& facts, H264Scan& s, int m, uint8_t b) {
  if (m == 3) {
    facts.records.push_back(H264Profile{b});
  } else if (m == 2) {
    s.constraint_set3 = ((b >> 4) & 1) != 0;
  } else if (m == 1) {
    facts.records.push_back(H264Level{b, s.constraint_set3});
  }
}

// One byte of the chunk; the first case that applies takes it.
void TakeByte(H264Facts& facts, H264Scan& s, uint8_t b) {
  s.r = (s.r << 8) | b;
  if (s.r == kAccessUnitDelimiter) {
    s.delimiter_left = 1;
  } else if (s.delimiter_left > 0) {
    --s.delimiter_left;
    if (!s.i_seen && (b >> 5) == kPrimaryPicTypeI) {
      facts.records.push_back(H264FramesBeforeI{s.access_units});
      s.i_seen = true;
    }
    ++s.access_units;
  } else if (s.r == kSequenceParameterSet1 || s.r == kSequenceParameterSet3) {
    s.parameter_set_left = 4;
  } else if (s.parameter_set_left > 0) {
    const int m = --s.parameter_set_left;
    ParameterSetByte(facts, s, m, b);
  }
}

// The lines of one record.
struct H264Lines {
  std::vector<std::string>& lines;

  void operator()(const H264FramesBeforeI& r) {
    lines.push_back("   " + std::to_string(r.access_units) + " frames before first I-frame");
  }
  void operator()(const H264Profile& r) {
    lines.push_back(std::string("   ") + ProfileName(r.profile_idc) + " Profile");
  }
  void operator()(const H264Level& r) { lines.push_back("   Level = " + LevelText(r)); }
};

}  // namespace

H264Facts ParseH264(Chunk chunk) {
  H264Facts facts;
  H264Scan scan;
  for (uint8_t b : chunk.Bytes()) TakeByte(facts, scan, b);
  return facts;
}

std::vector<std::string> FormatH264(const H264Facts& facts) {
  std::vector<std::string> lines;
  for (const H264Record& record : facts.records) std::visit(H264Lines{lines}, record);
  return lines;
}

FieldList H264Facts::Fields() const {
  FieldList fields;
  if (const auto* r = FirstOf<H264FramesBeforeI>(records)) {
    fields.push_back({"frames_before_i_frame", int64_t{r->access_units}});
  }
  if (const auto* r = FirstOf<H264Profile>(records)) {
    fields.push_back({"profile_idc", int64_t{r->profile_idc}});
    fields.push_back({"profile", std::string(ProfileName(r->profile_idc))});
  }
  if (const auto* r = FirstOf<H264Level>(records)) {
    fields.push_back({"level_idc", int64_t{r->level_idc}});
    fields.push_back({"level", LevelText(*r)});
  }
  return fields;
}

}  // namespace vantrel
