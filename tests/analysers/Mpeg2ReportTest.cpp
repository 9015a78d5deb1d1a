// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "analysers/ReportFixture.h"
#include "analysers/Reports.h"

namespace vantrel {
namespace {

// The pts argument is what the "First Video PTS" line prints, in eight hex digits as 0ABCDEF0.
Lines RunMpeg2(ReportFixture& f, const std::vector<uint8_t>& bytes, uint32_t pts = 0x0ABCDEF0) {
  std::size_t start = f.Place(bytes);
  return FormatMpeg2(ParseMpeg2(f.At(start, bytes.size()), pts));
}

// The four lines a default sequence header gives; note the bitrate line has two leading spaces,
// not three.
const Lines kFieldLines = {"   size = 1920x1080", "   Aspect ratio = 16:9", "   Frame rate = 29.97",
                           "  Sequence header bitrate = 30000000 bps"};

TEST(Mpeg2Report, TypicalFirstPacket) {
  ReportFixture f;
  // The two fixed lines come first, then the field lines, then the progressive flag of the
  // extension.
  EXPECT_EQ(RunMpeg2(f, Join({Mpeg2SequenceHeader({}), Mpeg2SequenceExtension(1)})),
            (Lines{"   Sequence Header found", "   0 frames before first Sequence Header",
                   "   size = 1920x1080", "   Aspect ratio = 16:9", "   Frame rate = 29.97",
                   "  Sequence header bitrate = 30000000 bps", "   Progressive Sequence = 1"}));
}

TEST(Mpeg2Report, FieldValuesAtTheirLimits) {
  Mpeg2SequenceFields s;
  s.horizontal_size = 4095;
  s.vertical_size = 1;
  // 0x3FFFF is 262143, all eighteen bits set, and the reported bitrate is 400 times it: 104857200.
  s.bit_rate_value = 0x3FFFF;
  ReportFixture f;
  Lines lines = RunMpeg2(f, Join({Mpeg2SequenceHeader(s), Mpeg2SequenceExtension(0)}));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "   size = 4095x1");
  EXPECT_EQ(lines[5], "  Sequence header bitrate = 104857200 bps");
  EXPECT_EQ(lines[6], "   Progressive Sequence = 0");
}

// The names at the ends of the tables and on both sides of their last named
// code.
TEST(Mpeg2Report, AspectAndFrameRateTables) {
  struct Spot {
    uint32_t code;
    const char* aspect;
    const char* rate;
  };
  const Spot spots[] = {{0, "forbidden", "forbidden"}, {1, "square samples", "23.976"},
                        {4, "2.21:1", "29.97"},        {5, "reserved", "30"},
                        {8, "reserved", "60"},         {9, "reserved", "reserved"},
                        {15, "reserved", "reserved"}};
  for (const Spot& spot : spots) {
    Mpeg2SequenceFields s;
    s.aspect_ratio = spot.code;
    s.frame_rate_code = spot.code;
    ReportFixture f;
    // With no extension the report is the two fixed lines and the four field lines, six in all.
    Lines lines = RunMpeg2(f, Mpeg2SequenceHeader(s));
    ASSERT_EQ(lines.size(), 6u) << spot.code;
    EXPECT_EQ(lines[3], std::string("   Aspect ratio = ") + spot.aspect);
    EXPECT_EQ(lines[4], std::string("   Frame rate = ") + spot.rate);
  }
}

TEST(Mpeg2Report, PicturesBeforeTheSequenceHeader) {
  const std::vector<uint8_t> picture = Join({Mpeg2PictureHeader(1), Mpeg2PictureCodingExtension()});
  ReportFixture f;
  // Each picture header before the sequence header counts as one frame: three here.
  Lines lines = RunMpeg2(f, Join({picture, picture, picture, Mpeg2SequenceHeader({})}));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "   3 frames before first Sequence Header");
}

TEST(Mpeg2Report, IllegalPictureCodingTypes) {
  for (uint32_t type = 0; type < 8; ++type) {
    ReportFixture f;
    Lines lines = RunMpeg2(f, Join({Mpeg2PictureHeader(type), Mpeg2PictureHeader(type)}));
    // Types 1 to 3 give no line; any other type gives a line for each picture header, so two here.
    if (type >= 1 && type <= 3) {
      EXPECT_TRUE(lines.empty()) << type;
    } else {
      // Every such picture header is reported.
      const std::string line = "   illegal picture_coding_type = " + std::to_string(type);
      EXPECT_EQ(lines, (Lines{line, line}));
    }
  }
}

TEST(Mpeg2Report, SequenceExtensionBeforeTheHeaderEndsTheFieldLines) {
  ReportFixture f;
  // An extension before any header gives its line at once; the header after it gives its two fixed
  // lines but no field lines, and the second extension adds nothing.
  EXPECT_EQ(RunMpeg2(f, Join({Mpeg2SequenceExtension(1), Mpeg2SequenceHeader({}),
                              Mpeg2SequenceExtension(0)})),
            (Lines{"   Progressive Sequence = 1", "   Sequence Header found",
                   "   0 frames before first Sequence Header"}));
}

TEST(Mpeg2Report, FieldLinesRepeatUntilTheSequenceExtension) {
  ReportFixture f;
  Lines expected = {"   Sequence Header found", "   0 frames before first Sequence Header"};
  expected.insert(expected.end(), kFieldLines.begin(), kFieldLines.end());
  expected.insert(expected.end(), kFieldLines.begin(), kFieldLines.end());
  expected.push_back("   Progressive Sequence = 1");
  // Each header before the first extension repeats the field lines, while the two fixed lines come
  // only once; after the extension neither the third header nor the second extension adds lines.
  EXPECT_EQ(
      RunMpeg2(f, Join({Mpeg2SequenceHeader({}), Mpeg2SequenceHeader({}), Mpeg2SequenceExtension(1),
                        Mpeg2SequenceHeader({}), Mpeg2SequenceExtension(0)})),
      expected);
}

TEST(Mpeg2Report, TimeStampAtTheSecondPictureAfterTheSequenceHeader) {
  const std::vector<uint8_t> head = Join({Mpeg2SequenceHeader({}), Mpeg2SequenceExtension(1)});
  const std::vector<uint8_t> picture = Join({Mpeg2PictureHeader(1), Mpeg2PictureCodingExtension()});
  // The second extension cut after its fifth byte, and after its fourth.
  std::vector<uint8_t> picture_to_byte5 = picture;
  // The picture header, the extension's four-byte start code and five bytes after it.
  picture_to_byte5.resize(Mpeg2PictureHeader(1).size() + 4 + 5);
  std::vector<uint8_t> picture_to_byte4 = picture_to_byte5;
  picture_to_byte4.pop_back();
  struct Case {
    std::vector<uint8_t> bytes;
    bool pts_line;
  };
  // The PTS line needs a second picture after the sequence header whose coding extension reaches
  // its fifth byte.
  const Case cases[] = {
      {Join({head, picture}), false},
      {Join({head, picture, picture}), true},
      {Join({head, picture, picture_to_byte5}), true},
      {Join({head, picture, picture_to_byte4}), false},
      // Pictures before the sequence header do not count.
      {Join({picture, picture, head, picture}), false},
  };
  for (const Case& c : cases) {
    ReportFixture f;
    Lines lines = RunMpeg2(f, c.bytes);
    // Each case holds a sequence header, so lines is never empty and back() is defined.
    EXPECT_EQ(lines.back() == "   First Video PTS = 0ABCDEF0", c.pts_line) << lines.back();
  }
}

}  // namespace
}  // namespace vantrel
