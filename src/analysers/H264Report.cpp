// The H.264 report: access units before the first one of I slices only, and
// the profile and level of every sequence parameter set.
#include <string>

#include "analysers/Chunk.h"
#include "analysers/Reports.h"
#include "engine/AppState.h"
#include "host/Host.h"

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
const char* ProfileLine(uint32_t profile_idc) {
  switch (profile_idc) {
    case 66:
      return "   Baseline Profile";
    case 77:
      return "   Main Profile";
    case 88:
      return "   Extended Profile";
    case 100:
      return "   High Profile";
    case 110:
      return "   High 10 Profile";
    case 122:
      return "   High 4:2:2 Profile";
    case 144:
      return "   High 4:4:4 Profile";
    default:
      return "   Unknown Profile";
  }
}

// State of one call; the countdowns count the bytes still to come of a field.
struct H264Scan {
  uint32_t r = 0;  // the last four bytes, the newest in the low byte
  int32_t access_units = 0;
  bool i_seen = false;
  int delimiter_left = 0;
  int parameter_set_left = 0;
  uint32_t constraint_set3 = 0;
};

// Bytes 1 to 3 of a sequence parameter set (m = 3, 2, 1 after the decrement).
void ParameterSetByte(Host& host, H264Scan& s, int m, uint8_t b) {
  if (m == 3) {
    host.log(ProfileLine(b));
  } else if (m == 2) {
    s.constraint_set3 = (b >> 4) & 1;
  } else if (m == 1) {
    host.log(b == kLevel1bIdc && s.constraint_set3 == 1 ? std::string("   Level = 1b")
                                                        : "   Level = " + std::to_string(b));
  }
}

// One byte of the chunk; the first case that applies takes it.
void TakeByte(Host& host, H264Scan& s, uint8_t b) {
  s.r = (s.r << 8) | b;
  if (s.r == kAccessUnitDelimiter) {
    s.delimiter_left = 1;
  } else if (s.delimiter_left > 0) {
    --s.delimiter_left;
    if (!s.i_seen && (b >> 5) == kPrimaryPicTypeI) {
      host.log("   " + std::to_string(s.access_units) + " frames before first I-frame");
      s.i_seen = true;
    }
    ++s.access_units;
  } else if (s.r == kSequenceParameterSet1 || s.r == kSequenceParameterSet3) {
    s.parameter_set_left = 4;
  } else if (s.parameter_set_left > 0) {
    const int m = --s.parameter_set_left;
    ParameterSetByte(host, s, m, b);
  }
}

}  // namespace

void ReportH264(const AppState& state, Host& host, std::size_t start, std::size_t length,
                uint32_t /*pts*/, uint32_t /*dts*/) {
  H264Scan scan;
  for (uint8_t b : ChunkOf(state, start, length)) TakeByte(host, scan, b);
}

}  // namespace vantrel
