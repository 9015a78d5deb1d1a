// The VC-1 report: frames before the first sequence header, the fields of the
// sequence header and its display extension up to the frame rate, and the
// first time stamp.
#include <algorithm>
#include <array>
#include <string>

#include "analysers/Chunk.h"
#include "analysers/Reports.h"
#include "engine/AppState.h"
#include "engine/Format.h"
#include "host/Host.h"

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

std::string Line(const char* label, uint32_t value) {
  return label + std::to_string(value);
}

// Bytes 1, 5 and 6 of the sequence header (m = 5, 1, 0 after the decrement).
void SequenceHeaderByte(Host& host, Vc1Scan& s, int m, uint8_t b) {
  if (m == 5) {
    host.log(b >> 6 == kAdvancedProfile ? "   Advanced Profile" : "   Reserved Profile");
    const uint32_t level = (b >> 3) & 7;
    host.log(level > kHighestLevel ? std::string("   Level = Reserved")
                                   : Line("   Level = ", level));
    host.log(((b >> 1) & 3) == kChroma420 ? "   Chroma Format = 4:2:0"
                                          : "   Chroma Format = Reserved");
  } else if (m == 1) {
    // MAX_CODED_WIDTH and MAX_CODED_HEIGHT, in units of two pixels less one.
    host.log("   Size = " + std::to_string(((s.r >> 12) & 0xFFF) * 2 + 2) + "x" +
             std::to_string((s.r & 0xFFF) * 2 + 2));
  } else if (m == 0) {
    host.log(Line("   Pulldown = ", b >> 7));
    host.log(Line("   Interlace = ", (b >> 6) & 1));
    if (b & 2) s.display_ext_left = 4;  // DISPLAY_EXT
  }
}

// Bytes 8 and 10 of the sequence header (m = 2 and 0), in the display extension.
void DisplayExtensionByte(Host& host, Vc1Scan& s, int m) {
  if (m == 2) {
    host.log(Line("   Display Horizontal size = ", ((s.r >> 3) & 0x3FFF) + 1));
  } else if (m == 0) {
    host.log(Line("   Display Vertical size = ", ((s.r >> 5) & 0x3FFF) + 1));
    if (s.r & 0x10) {  // ASPECT_RATIO_FLAG
      s.aspect_left = 1;
      host.log(std::string("   Aspect ratio = ") + kVc1AspectName[s.r & 0xF]);
    }
  }
}

// Byte 13 of the sequence header: FRAMERATEIND and the frame rate fields.
void WriteFrameRate(Host& host, uint32_t r) {
  if (r & 0x400000) {  // FRAMERATEIND: FRAMERATEEXP gives the rate in 1/32 Hz, less one
    const double rate = (((r >> 6) & 0xFFFF) + 1) / 32.0;
    host.log("   Frame Rate =" + FormatReal(rate));
    return;
  }
  int32_t numerator = 0;
  int32_t denominator = 0;
  const uint32_t nr = (r >> 14) & 0xFF;  // FRAMERATENR
  if (nr == 0) {
    host.log("   Forbidden Frame Rate!");
  } else if (nr < kVc1RateNumerator.size()) {
    numerator = kVc1RateNumerator[nr];
  } else {
    host.log("   Reserved Frame Rate!");
  }
  const uint32_t dr = (r >> 10) & 0xF;  // FRAMERATEDR
  if (dr == 0) {
    host.log("   Forbidden Frame Rate!");
  } else if (dr < kVc1RateDenominator.size()) {
    denominator = kVc1RateDenominator[dr];
  } else {
    host.log("   Reserved Frame Rate!");
  }
  // Without a denominator there is no rate: it is shown as 0.
  const double rate = denominator != 0 ? static_cast<double>(numerator) / denominator : 0.0;
  host.log("   Frame Rate = " + FormatReal(rate) + " (" + std::to_string(numerator) + "/" +
           std::to_string(denominator) + ")");
}

// One byte of the chunk; the first case that applies takes it.
void TakeByte(Host& host, Vc1Scan& s, uint8_t b, uint64_t pts) {
  s.r = (s.r << 8) | b;
  if (s.r == kFrameStartCode) {
    ++s.frame_count;
    if (s.sequence_header_seen) s.frame_header_left = 4;
  } else if (s.frame_header_left > 0) {
    // The time stamp is reported at byte 4 of the second frame after the
    // first sequence header.
    if (--s.frame_header_left == 0 && s.time_stamp_left > 0) {
      if (s.time_stamp_left == 2) s.saved_pts = pts;
      if (--s.time_stamp_left == 0) {
        host.log("   First Video PTS = " + Hex16(std::min(s.saved_pts, pts)));
      }
    }
  } else if (s.r == kSequenceHeaderCode) {
    if (!s.done) {
      host.log("   Sequence Header found");
      s.sequence_header_left = 6;
    }
    if (!s.sequence_header_seen) {
      host.log("   " + std::to_string(s.frame_count) + " frames before first I-frame");
      s.sequence_header_seen = true;
      s.time_stamp_left = 2;
    }
  } else if (s.sequence_header_left > 0) {
    const int m = --s.sequence_header_left;
    if (!s.done) SequenceHeaderByte(host, s, m, b);
  } else if (s.display_ext_left > 0) {
    const int m = --s.display_ext_left;
    if (!s.done) DisplayExtensionByte(host, s, m);
  } else if (s.aspect_left > 0) {
    --s.aspect_left;
    if (!s.done && (b & 0x80)) s.frame_rate_left = 2;  // FRAMERATE_FLAG
  } else if (s.frame_rate_left > 0) {
    if (--s.frame_rate_left == 0 && !s.done) {
      WriteFrameRate(host, s.r);
      s.done = true;
    }
  }
}

}  // namespace

void ReportVc1(const AppState& state, Host& host, std::size_t start, std::size_t length,
               uint64_t /*dts*/, uint64_t pts) {
  Vc1Scan scan;
  for (uint8_t b : ChunkOf(state, start, length)) TakeByte(host, scan, b, pts);
}

}  // namespace vantrel
