// SPDX-License-Identifier: GPL-2.0-or-later
// The VC-1 report: frames before the first sequence header, the fields of the
// sequence header and its display extension up to the frame rate, and the
// first time stamp.
#include "analysers/Vc1Report.h"

#include <algorithm>
#include <array>
#include <string>

#include "analysers/Text.h"

namespace vantrel {
namespace {

// frame start code, SMPTE 421M
constexpr uint32_t kFrameStartCode = 0x0000010D;
// sequence header start code, SMPTE 421M
constexpr uint32_t kSequenceHeaderCode = 0x0000010F;

// PROFILE of the Advanced profile, SMPTE 421M
constexpr uint32_t kAdvancedProfile = 3;
// Highest LEVEL defined for the Advanced profile (L4), SMPTE 421M
constexpr uint32_t kHighestLevel = 4;
// COLORDIFF_FORMAT of 4:2:0 sampling, SMPTE 421M
constexpr uint32_t kChroma420 = 1;

// sample aspect ratio ASPECT_RATIO, SMPTE 421M; 15 (explicit ASPECT_HORIZ_SIZE and
// ASPECT_VERT_SIZE) has no name.
constexpr std::array<const char*, 16> kVc1AspectName = {
    "unspecified",
    "1:1 (square samples)",
    "12:11 (704x576 4:3)",
    "10:11 (704x480 4:3)",
    "16:11 (704x576 16:9)",
    "40:33 (704x480 16:9)",
    "24:11 (352x576 4:3)",
    "20:11 (352x480 4:3)",
    "32:11 (352x576 16:9)",
    "80:33 (352x480 16:9)",
    "18:11 (480x576 4:3)",
    "15:11 (480x480 4:3)",
    "64:33 (528x576 16:9)",
    "160:99 (528x480 16:9)",
    "Reserved",
    "",
};

// Frame rate numerator by FRAMERATENR 1 to 7, SMPTE 421M (entry 0 forbidden)
constexpr std::array<int32_t, 8> kVc1RateNumerator = {0,     24000, 25000, 30000,
                                                      50000, 60000, 48000, 72000};
// Frame rate denominator by FRAMERATEDR 1 and 2, SMPTE 421M (entry 0 forbidden)
constexpr std::array<int32_t, 3> kVc1RateDenominator = {0, 1000, 1001};

// FRAMERATEEXP gives the rate in 1/32 Hz, less one.
constexpr double kFrameRateExpUnit = 32.0;

// A frame rate as the report shows it. A forbidden or reserved code leaves
// its part of the fraction 0; without a denominator the rate is 0.
struct Rate {
  int32_t numerator = 0;
  int32_t denominator = 0;
  double hz = 0;
};

Rate RateOf(const Vc1FrameRate& f) {
  Rate rate;
  if (f.framerate_ind) {
    rate.hz = (f.framerate_exp + 1) / kFrameRateExpUnit;
    return rate;
  }
  if (f.framerate_nr != 0 && f.framerate_nr < kVc1RateNumerator.size()) {
    rate.numerator = kVc1RateNumerator[f.framerate_nr];
  }
  if (f.framerate_dr != 0 && f.framerate_dr < kVc1RateDenominator.size()) {
    rate.denominator = kVc1RateDenominator[f.framerate_dr];
  }
  rate.hz = rate.denominator != 0 ? static_cast<double>(rate.numerator) / rate.denominator : 0.0;
  return rate;
}

// The line of a forbidden (0) or reserved code, or nothing.
void CodeCheck(std::vector<std::string>& lines, uint32_t code, std::size_t table_size) {
  if (code == 0) {
    lines.push_back("   Forbidden Frame Rate!");
  } else if (code >= table_size) {
    lines.push_back("   Reserved Frame Rate!");
  }
}

// Countdowns of one call: each counts the bytes still to come of its field.
struct Vc1Scan {
  uint32_t r = 0;  // the last four bytes, the newest in the low byte
  int32_t frame_count = 0;
  bool sequence_header_seen = false;
  bool done = false;  // the frame rate has been reported
  int frame_header_left = 0;
  int sequence_header_left = 0;
  int display_ext_left = 0;
  int aspect_left = 0;
  int frame_rate_left = 0;
  int time_stamp_left = 0;
  uint64_t saved_pts = 0;
};

// Bytes 1, 5 and 6 of the sequence header (m = 5, 1, 0 after the decrement).
void SequenceHeaderByte(Vc1Facts& facts, Vc1Scan& s, int m, uint8_t b) {
  if (m == 5) {
    facts.records.push_back(
        Vc1ProfileLevel{uint32_t{b} >> 6, (uint32_t{b} >> 3) & 7, (uint32_t{b} >> 1) & 3});
  } else if (m == 1) {
    // MAX_CODED_WIDTH and MAX_CODED_HEIGHT, in units of two pixels less one.
    facts.records.push_back(Vc1CodedSize{((s.r >> 12) & 0xFFF) * 2 + 2, (s.r & 0xFFF) * 2 + 2});
  } else if (m == 0) {
    facts.records.push_back(Vc1PulldownInterlace{uint32_t{b} >> 7, (uint32_t{b} >> 6) & 1});
    if (b & 2) s.display_ext_left = 4;  // DISPLAY_EXT
  }
}

// Bytes 8 and 10 of the sequence header (m = 2 and 0), in the display extension.
void DisplayExtensionByte(Vc1Facts& facts, Vc1Scan& s, int m) {
  if (m == 2) {
    facts.records.push_back(Vc1DisplayWidth{((s.r >> 3) & 0x3FFF) + 1});
  } else if (m == 0) {
    facts.records.push_back(Vc1DisplayHeight{((s.r >> 5) & 0x3FFF) + 1});
    if (s.r & 0x10) {  // ASPECT_RATIO_FLAG
      s.aspect_left = 1;
      facts.records.push_back(Vc1AspectRatio{s.r & 0xF});
    }
  }
}

// Byte 13 of the sequence header: FRAMERATEIND and the frame rate fields.
Vc1FrameRate FrameRateFields(uint32_t r) {
  Vc1FrameRate f;
  f.framerate_ind = (r & 0x400000) != 0;
  if (f.framerate_ind) {
    f.framerate_exp = (r >> 6) & 0xFFFF;
  } else {
    f.framerate_nr = (r >> 14) & 0xFF;
    f.framerate_dr = (r >> 10) & 0xF;
  }
  return f;
}

// One byte of the chunk; the first case that applies takes it.
void TakeByte(Vc1Facts& facts, Vc1Scan& s, uint8_t b, uint64_t pts) {
  s.r = (s.r << 8) | b;
  if (s.r == kFrameStartCode) {
    ++s.frame_count;
    if (s.sequence_header_seen) s.frame_header_left = 4;
  } else if (s.frame_header_left > 0) {
    // The time stamp is reported at byte 4 of the second frame after the
    // first sequence header.
    if (--s.frame_header_left == 0 && s.time_stamp_left > 0) {
      if (s.time_stamp_left == 2) s.saved_pts = pts;
      if (--s.time_stamp_left == 0)
        facts.records.push_back(Vc1FirstPts{std::min(s.saved_pts, pts)});
    }
  } else if (s.r == kSequenceHeaderCode) {
    if (!s.done) {
      facts.records.push_back(Vc1SequenceHeaderFound{});
      s.sequence_header_left = 6;
    }
    if (!s.sequence_header_seen) {
      facts.records.push_back(Vc1FramesBefore{s.frame_count});
      s.sequence_header_seen = true;
      s.time_stamp_left = 2;
    }
  } else if (s.sequence_header_left > 0) {
    const int m = --s.sequence_header_left;
    if (!s.done) SequenceHeaderByte(facts, s, m, b);
  } else if (s.display_ext_left > 0) {
    const int m = --s.display_ext_left;
    if (!s.done) DisplayExtensionByte(facts, s, m);
  } else if (s.aspect_left > 0) {
    --s.aspect_left;
    if (!s.done && (b & 0x80)) s.frame_rate_left = 2;  // FRAMERATE_FLAG
  } else if (s.frame_rate_left > 0) {
    if (--s.frame_rate_left == 0 && !s.done) {
      facts.records.push_back(FrameRateFields(s.r));
      s.done = true;
    }
  }
}

std::string Line(const char* label, uint32_t value) {
  return label + std::to_string(value);
}

// The lines of one record.
struct Vc1Lines {
  std::vector<std::string>& lines;

  void operator()(const Vc1SequenceHeaderFound&) { lines.push_back("   Sequence Header found"); }
  void operator()(const Vc1FramesBefore& r) {
    lines.push_back("   " + std::to_string(r.frames) + " frames before first I-frame");
  }
  void operator()(const Vc1ProfileLevel& r) {
    lines.push_back(r.profile == kAdvancedProfile ? "   Advanced Profile" : "   Reserved Profile");
    lines.push_back(r.level > kHighestLevel ? std::string("   Level = Reserved")
                                            : Line("   Level = ", r.level));
    lines.push_back(r.colordiff_format == kChroma420 ? "   Chroma Format = 4:2:0"
                                                     : "   Chroma Format = Reserved");
  }
  void operator()(const Vc1CodedSize& r) {
    lines.push_back("   Size = " + std::to_string(r.width) + "x" + std::to_string(r.height));
  }
  void operator()(const Vc1PulldownInterlace& r) {
    lines.push_back(Line("   Pulldown = ", r.pulldown));
    lines.push_back(Line("   Interlace = ", r.interlace));
  }
  void operator()(const Vc1DisplayWidth& r) {
    lines.push_back(Line("   Display Horizontal size = ", r.width));
  }
  void operator()(const Vc1DisplayHeight& r) {
    lines.push_back(Line("   Display Vertical size = ", r.height));
  }
  void operator()(const Vc1AspectRatio& r) {
    lines.push_back(std::string("   Aspect ratio = ") + kVc1AspectName[r.aspect_ratio & 0xF]);
  }
  void operator()(const Vc1FrameRate& r) {
    const Rate rate = RateOf(r);
    if (r.framerate_ind) {
      lines.push_back("   Frame Rate =" + FormatReal(rate.hz));
      return;
    }
    CodeCheck(lines, r.framerate_nr, kVc1RateNumerator.size());
    CodeCheck(lines, r.framerate_dr, kVc1RateDenominator.size());
    lines.push_back("   Frame Rate = " + FormatReal(rate.hz) + " (" +
                    std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator) + ")");
  }
  void operator()(const Vc1FirstPts& r) { lines.push_back("   First Video PTS = " + Hex16(r.pts)); }
};

}  // namespace

Vc1Facts ParseVc1(Chunk chunk, uint64_t pts) {
  Vc1Facts facts;
  Vc1Scan scan;
  for (uint8_t b : chunk.Bytes()) TakeByte(facts, scan, b, pts);
  return facts;
}

std::vector<std::string> FormatVc1(const Vc1Facts& facts) {
  std::vector<std::string> lines;
  for (const Vc1Record& record : facts.records) std::visit(Vc1Lines{lines}, record);
  return lines;
}

FieldList Vc1Facts::Fields() const {
  FieldList fields;
  if (const auto* r = FirstOf<Vc1FramesBefore>(records)) {
    fields.push_back({"frames_before_sequence_header", int64_t{r->frames}});
  }
  if (const auto* r = FirstOf<Vc1ProfileLevel>(records)) {
    fields.push_back({"profile", int64_t{r->profile}});
    fields.push_back({"level", int64_t{r->level}});
    fields.push_back({"colordiff_format", int64_t{r->colordiff_format}});
  }
  if (const auto* r = FirstOf<Vc1CodedSize>(records)) {
    fields.push_back({"coded_width", int64_t{r->width}});
    fields.push_back({"coded_height", int64_t{r->height}});
  }
  if (const auto* r = FirstOf<Vc1PulldownInterlace>(records)) {
    fields.push_back({"pulldown", r->pulldown != 0});
    fields.push_back({"interlace", r->interlace != 0});
  }
  if (const auto* r = FirstOf<Vc1DisplayWidth>(records)) {
    fields.push_back({"display_width", int64_t{r->width}});
  }
  if (const auto* r = FirstOf<Vc1DisplayHeight>(records)) {
    fields.push_back({"display_height", int64_t{r->height}});
  }
  if (const auto* r = FirstOf<Vc1AspectRatio>(records)) {
    fields.push_back({"aspect_ratio", int64_t{r->aspect_ratio}});
    fields.push_back({"aspect_ratio_text", std::string(kVc1AspectName[r->aspect_ratio & 0xF])});
  }
  if (const auto* r = FirstOf<Vc1FrameRate>(records)) {
    const Rate rate = RateOf(*r);
    fields.push_back({"frame_rate", rate.hz});
    fields.push_back({"frame_rate_text", FormatReal(rate.hz)});
    if (!r->framerate_ind) {
      fields.push_back({"frame_rate_numerator", int64_t{rate.numerator}});
      fields.push_back({"frame_rate_denominator", int64_t{rate.denominator}});
    }
  }
  if (const auto* r = FirstOf<Vc1FirstPts>(records)) {
    fields.push_back({"first_video_pts", static_cast<int64_t>(r->pts)});
  }
  return fields;
}

}  // namespace vantrel
