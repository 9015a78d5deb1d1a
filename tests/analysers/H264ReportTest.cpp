// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "analysers/ReportFixture.h"
#include "analysers/Reports.h"

namespace vantrel {
namespace {

// Places the bytes, parses a chunk of exactly their length and formats the records found.
Lines RunH264(ReportFixture& f, const std::vector<uint8_t>& bytes) {
  std::size_t start = f.Place(bytes);
  return FormatH264(ParseH264(f.At(start, bytes.size())));
}

constexpr uint32_t kConstraintSet3 = 0x04;  // the fourth of six flags, top one first

struct SpsCase {
  const char* name;
  H264SpsFields sps;
  Lines lines;
};

class H264Parameters : public testing::TestWithParam<SpsCase> {};

TEST_P(H264Parameters, ProfileAndLevel) {
  ReportFixture f;
  EXPECT_EQ(RunH264(f, H264Sps(GetParam().sps)), GetParam().lines);
}

// profile_idc 66, 77, 88, 100, 110, 122 and 144 have names, and others such as 244 give "Unknown
// Profile". Level 11 reads "1b" only with the constraint_set3 flag: 0x3B sets every other flag and
// leaves 11, and the flag with level 12 leaves 12. An SPS with nal_ref_idc 0 or 2 gives no lines.
INSTANTIATE_TEST_SUITE_P(
    Sets, H264Parameters,
    testing::Values(
        SpsCase{"high_41", Sps(100, 0, 41), {"   High Profile", "   Level = 41"}},
        SpsCase{"main_1b", Sps(77, kConstraintSet3, 11), {"   Main Profile", "   Level = 1b"}},
        SpsCase{"high_1b", Sps(100, kConstraintSet3, 11), {"   High Profile", "   Level = 1b"}},
        SpsCase{"level_11_without_flag", Sps(77, 0x3B, 11), {"   Main Profile", "   Level = 11"}},
        SpsCase{"flag_with_other_level",
                Sps(66, kConstraintSet3, 12),
                {"   Baseline Profile", "   Level = 12"}},
        SpsCase{"extended", Sps(88, 0, 30), {"   Extended Profile", "   Level = 30"}},
        SpsCase{"high10", Sps(110, 0, 51), {"   High 10 Profile", "   Level = 51"}},
        SpsCase{"high422", Sps(122, 0, 40), {"   High 4:2:2 Profile", "   Level = 40"}},
        SpsCase{"high444_old", Sps(144, 0, 0), {"   High 4:4:4 Profile", "   Level = 0"}},
        SpsCase{"unknown_244", Sps(244, 0, 255), {"   Unknown Profile", "   Level = 255"}},
        SpsCase{"nal_ref_idc_1", Sps(100, 0, 41, 1), {"   High Profile", "   Level = 41"}},
        SpsCase{"nal_ref_idc_2_ignored", Sps(100, 0, 41, 2), {}},
        SpsCase{"nal_ref_idc_0_ignored", Sps(100, 0, 41, 0), {}}),
    [](const testing::TestParamInfo<SpsCase>& info) { return info.param.name; });

TEST(H264Report, EveryParameterSetIsReported) {
  ReportFixture f;
  // Each SPS gives its two lines in stream order, and the delimiter with primary_pic_type 0 its
  // count line between them.
  EXPECT_EQ(RunH264(f, Join({H264Sps(Sps(100, 0, 41)), H264AccessUnitDelimiter(0),
                             H264Sps(Sps(77, kConstraintSet3, 11))})),
            (Lines{"   High Profile", "   Level = 41", "   0 frames before first I-frame",
                   "   Main Profile", "   Level = 1b"}));
}

TEST(H264Report, AccessUnitsBeforeTheFirstIOnlyOne) {
  struct Case {
    std::vector<uint8_t> bytes;
    Lines lines;
  };
  // The count is the number of delimiters before the first one of type 0: 1, 2, then 0 gives 2,
  // and the later 0 adds no second line. With no type 0, as with 7 and 5, nothing is reported.
  const Case cases[] = {
      {H264AccessUnitDelimiter(0), {"   0 frames before first I-frame"}},
      {Join({H264AccessUnitDelimiter(1), H264AccessUnitDelimiter(2), H264AccessUnitDelimiter(0),
             H264AccessUnitDelimiter(0)}),
       {"   2 frames before first I-frame"}},
      {Join({H264AccessUnitDelimiter(7), H264AccessUnitDelimiter(5)}), {}},
      // A delimiter written with nal_ref_idc 1 is not one.
      {{0x00, 0x00, 0x00, 0x01, 0x29, 0x10}, {}},
  };
  for (const Case& c : cases) {
    ReportFixture f;
    EXPECT_EQ(RunH264(f, c.bytes), c.lines);
  }
}

TEST(H264Report, FieldBeyondTheChunkIsNotReported) {
  ReportFixture f;
  std::vector<uint8_t> sps = H264Sps(Sps(100, 0, 41));
  // Unlike the DTS header, the level byte is not read past the chunk's end even though it lies in
  // the buffer.
  std::size_t start = f.Place(sps);
  // start code, header, profile, flags
  EXPECT_EQ(FormatH264(ParseH264(f.At(start, 5 + 2))), (Lines{"   High Profile"}));
  // Without the profile byte there is no record at all, not even an empty one.
  EXPECT_TRUE(ParseH264(f.At(start, 5)).records.empty());
}

}  // namespace
}  // namespace vantrel
