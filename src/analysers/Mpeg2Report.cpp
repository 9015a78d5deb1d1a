// The MPEG-2 video report: pictures before the first sequence header, the
// fields of the sequence header, the progressive flag of the sequence
// extension, illegal picture coding types and the first time stamp.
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
constexpr std::array<const char*, 16> kAspectRatioLine = {
    "   Aspect ratio = forbidden", "   Aspect ratio = square samples", "   Aspect ratio = 4:3",
    "   Aspect ratio = 16:9",      "   Aspect ratio = 2.21:1",         "   Aspect ratio = reserved",
    "   Aspect ratio = reserved",  "   Aspect ratio = reserved",       "   Aspect ratio = reserved",
    "   Aspect ratio = reserved",  "   Aspect ratio = reserved",       "   Aspect ratio = reserved",
    "   Aspect ratio = reserved",  "   Aspect ratio = reserved",       "   Aspect ratio = reserved",
    "   Aspect ratio = reserved",
};

// frame_rate_code, ISO/IEC 13818-2 table 6-4
constexpr std::array<const char*, 16> kFrameRateLine = {
    "   Frame rate = forbidden", "   Frame rate = 23.976",   "   Frame rate = 24",
    "   Frame rate = 25",        "   Frame rate = 29.97",    "   Frame rate = 30",
    "   Frame rate = 50",        "   Frame rate = 59.94",    "   Frame rate = 60",
    "   Frame rate = reserved",  "   Frame rate = reserved", "   Frame rate = reserved",
    "   Frame rate = reserved",  "   Frame rate = reserved", "   Frame rate = reserved",
    "   Frame rate = reserved",
};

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
void SequenceHeaderByte(Host& host, const Mpeg2Scan& s, int m, uint8_t b) {
  if (m == 4) {  // horizontal_size_value and vertical_size_value
    host.log("   size = " + std::to_string((s.r >> 12) & 0xFFF) + "x" +
             std::to_string(s.r & 0xFFF));
  } else if (m == 3) {  // aspect_ratio_information and frame_rate_code
    host.log(kAspectRatioLine[b >> 4]);
    host.log(kFrameRateLine[b & 0xF]);
  } else if (m == 0) {  // bit_rate_value, 18 bits
    host.log("  Sequence header bitrate = " +
             std::to_string(((s.r & 0xFFFFC0) >> 6) * kBitRateUnit) + " bps");
  }
}

// Byte 5 of a picture coding extension: the time stamp is reported at the
// second one after the first sequence header.
void PictureCodingExtensionByte(Host& host, Mpeg2Scan& s, uint32_t pts) {
  if (s.time_stamp_left == 0) return;
  if (s.time_stamp_left == 2) s.saved_pts = pts;
  if (--s.time_stamp_left == 0) {
    host.log("   First Video PTS = " + Hex8(std::min(s.saved_pts, pts)));
  }
}

// One byte of the chunk; the first case that applies takes it.
void TakeByte(Host& host, Mpeg2Scan& s, uint8_t b, uint32_t pts) {
  s.r = (s.r << 8) | b;
  if (s.r == kPictureStartCode) {
    s.picture_header_left = 2;
  } else if (s.r == kSequenceHeaderCode) {
    s.sequence_header_left = 7;
    if (!s.sequence_header_seen) {
      host.log("   Sequence Header found");
      host.log("   " + std::to_string(s.picture_count) + " frames before first Sequence Header");
      s.sequence_header_seen = true;
      s.time_stamp_left = 2;
    }
    s.picture_count = 0;
  } else if (s.sequence_header_left > 0) {
    const int m = --s.sequence_header_left;
    if (!s.done) SequenceHeaderByte(host, s, m, b);
  } else if (s.picture_header_left > 0) {
    if (--s.picture_header_left == 0) {
      const uint32_t type = (b >> 3) & 7;  // picture_coding_type
      if (type == 0 || type > kLastPictureCodingType) {
        host.log("   illegal picture_coding_type = " + std::to_string(type));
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
    if (--s.picture_coding_ext_left == 1) PictureCodingExtensionByte(host, s, pts);
  } else if (s.sequence_ext_left > 0) {
    --s.sequence_ext_left;
    if (!s.done) {  // byte 2 of the sequence extension
      host.log("   Progressive Sequence = " + std::to_string((b >> 3) & 1));
      s.done = true;
    }
  }
}

}  // namespace

void ReportMpeg2(const AppState& state, Host& host, std::size_t start, std::size_t length,
                 uint32_t pts, uint32_t /*dts*/) {
  Mpeg2Scan scan;
  for (uint8_t b : ChunkOf(state, start, length)) TakeByte(host, scan, b, pts);
}

}  // namespace vantrel
