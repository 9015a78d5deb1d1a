// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <utility>

#include "analysers/ReportFixture.h"
#include "analysers/Reports.h"

namespace vantrel {
namespace {

// The default time stamp; a PTS line shows it as 16 hex digits, "0000000012345678".
constexpr uint64_t kPts = 0x12345678;

// A sequence header as it stands in a stream: followed by an entry-point
// header, whose start code supplies the byte after the frame-rate fields.
std::vector<uint8_t> Header(const Vc1Fields& v = {}) {
  return Join({Vc1SequenceHeader(v), {0x00, 0x00, 0x01, 0x0E, 0x48, 0x00}});
}

// Each call places the bytes at kChunkStart and parses a chunk of exactly their length, so no zero
// bytes from the buffer are read after the fixture.
Lines RunVc1(ReportFixture& f, const std::vector<uint8_t>& bytes, uint64_t pts = kPts) {
  std::size_t start = f.Place(bytes);
  return FormatVc1(ParseVc1(f.At(start, bytes.size()), pts));
}

// The lines of a sequence header up to the display extension.
const Lines kHeadLines = {"   Sequence Header found",
                          "   0 frames before first I-frame",
                          "   Advanced Profile",
                          "   Level = 3",
                          "   Chroma Format = 4:2:0",
                          "   Size = 1920x1080",
                          "   Pulldown = 1",
                          "   Interlace = 0",
                          "   Display Horizontal size = 1920",
                          "   Display Vertical size = 1080"};

// The lines are taken by value, so kHeadLines itself is never changed.
Lines With(Lines lines, std::initializer_list<std::string> more) {
  lines.insert(lines.end(), more);
  return lines;
}

// The default fields give the head lines plus the aspect and frame-rate lines; no frames follow,
// so there is no PTS line.
TEST(Vc1Report, TypicalFirstPacket) {
  ReportFixture f;
  EXPECT_EQ(RunVc1(f, Header()),
            With(kHeadLines, {"   Aspect ratio = 1:1 (square samples)",
                              "   Frame Rate = 23.976023976024 (24000/1001)"}));
}

// ind selects exp over the nr and dr codes; all four are raw header values, not rates.
struct FrameRateCase {
  const char* name;
  bool ind;
  uint32_t nr, dr, exp;
  Lines tail;  // the lines after the aspect-ratio line
};

class Vc1FrameRates : public testing::TestWithParam<FrameRateCase> {};

TEST_P(Vc1FrameRates, FrameRateLines) {
  Vc1Fields v;
  v.framerate_ind = GetParam().ind;
  v.framerate_nr = GetParam().nr;
  v.framerate_dr = GetParam().dr;
  v.framerate_exp = GetParam().exp;
  ReportFixture f;
  Lines lines = RunVc1(f, Header(v));
  // ASSERT stops the test before the tail iterator could start past the end of a short output.
  ASSERT_GE(lines.size(), kHeadLines.size() + 1);
  // The tail starts one line after kHeadLines, skipping the aspect-ratio line.
  EXPECT_EQ(Lines(lines.begin() + kHeadLines.size() + 1, lines.end()), GetParam().tail);
}

// nr 1, 2, 3 and 7 give 24000, 25000, 30000 and 72000, and dr 1 and 2 give 1000 and 1001. A
// forbidden code (0) or a reserved one (nr 8, dr 15) adds a warning line and prints 0 in its place
// and as the rate; each bad code adds its own warning. The explicit form is printed as "=24", with
// no blank after the sign.
INSTANTIATE_TEST_SUITE_P(
    Codes, Vc1FrameRates,
    testing::Values(
        FrameRateCase{"film", false, 1, 2, 0, {"   Frame Rate = 23.976023976024 (24000/1001)"}},
        FrameRateCase{"whole_24", false, 1, 1, 0, {"   Frame Rate = 24 (24000/1000)"}},
        FrameRateCase{"ntsc", false, 3, 2, 0, {"   Frame Rate = 29.97002997003 (30000/1001)"}},
        FrameRateCase{"highest_numerator", false, 7, 1, 0, {"   Frame Rate = 72 (72000/1000)"}},
        FrameRateCase{"explicit_24", true, 0, 0, 767, {"   Frame Rate =24"}},
        FrameRateCase{"explicit_fraction", true, 0, 0, 0, {"   Frame Rate =0.03125"}},
        FrameRateCase{"forbidden_numerator",
                      false,
                      0,
                      1,
                      0,
                      {"   Forbidden Frame Rate!", "   Frame Rate = 0 (0/1000)"}},
        FrameRateCase{"reserved_numerator",
                      false,
                      8,
                      2,
                      0,
                      {"   Reserved Frame Rate!", "   Frame Rate = 0 (0/1001)"}},
        FrameRateCase{"forbidden_denominator",
                      false,
                      1,
                      0,
                      0,
                      {"   Forbidden Frame Rate!", "   Frame Rate = 0 (24000/0)"}},
        FrameRateCase{"reserved_denominator",
                      false,
                      2,
                      15,
                      0,
                      {"   Reserved Frame Rate!", "   Frame Rate = 0 (25000/0)"}},
        FrameRateCase{
            "both_forbidden",
            false,
            0,
            0,
            0,
            {"   Forbidden Frame Rate!", "   Forbidden Frame Rate!", "   Frame Rate = 0 (0/0)"}}),
    [](const testing::TestParamInfo<FrameRateCase>& info) { return info.param.name; });

// Twelve lines are the ten head lines plus the aspect and frame-rate lines; each reserved code
// changes only its own line.
TEST(Vc1Report, ReservedCodes) {
  Vc1Fields v;
  v.profile = 2;
  v.level = 5;
  v.colordiff_format = 2;
  v.aspect_ratio = 14;
  ReportFixture f;
  Lines lines = RunVc1(f, Header(v));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[2], "   Reserved Profile");
  EXPECT_EQ(lines[3], "   Level = Reserved");
  EXPECT_EQ(lines[4], "   Chroma Format = Reserved");
  EXPECT_EQ(lines[10], "   Aspect ratio = Reserved");
}

// The names at the ends of the table and of its named codes; 15, an explicit
// aspect, has no name.
TEST(Vc1Report, AspectRatioNamesAndExplicitAspect) {
  // Code 15 prints an empty name, so its line ends in the blank after "=".
  const std::pair<uint32_t, const char*> names[] = {{0, "unspecified"},
                                                    {1, "1:1 (square samples)"},
                                                    {13, "160:99 (528x480 16:9)"},
                                                    {14, "Reserved"},
                                                    {15, ""}};
  for (const auto& [code, name] : names) {
    Vc1Fields v;
    v.aspect_ratio = code;
    ReportFixture f;
    Lines lines = RunVc1(f, Header(v));
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[10], std::string("   Aspect ratio = ") + name) << code;
  }
}

// Without the aspect-ratio flag neither an aspect nor a frame-rate line is written, only the head
// lines.
TEST(Vc1Report, NoAspectRatioFlagMeansNoFrameRate) {
  Vc1Fields v;
  v.aspect_ratio_flag = false;
  ReportFixture f;
  EXPECT_EQ(RunVc1(f, Header(v)), kHeadLines);
}

// Without the display extension the two display-size lines are missing; a second header repeats
// the found line and the profile to size lines, but not the frame count.
TEST(Vc1Report, WithoutDisplayExtensionEverySequenceHeaderIsReported) {
  Vc1Fields v;
  v.display_ext = false;
  ReportFixture f;
  Lines head(kHeadLines.begin(), kHeadLines.end() - 2);
  // again drops the found and frame-count lines, and the found line is put back at its front.
  Lines again(kHeadLines.begin() + 2, kHeadLines.end() - 2);
  again.insert(again.begin(), "   Sequence Header found");
  Lines expected = head;
  expected.insert(expected.end(), again.begin(), again.end());
  EXPECT_EQ(RunVc1(f, Join({Header(v), Header(v)})), expected);
}

// Once the frame rate has been written, the second header adds no lines; only the PTS line follows
// the frames.
TEST(Vc1Report, OnceTheFrameRateIsReportedOnlyTheTimeStampFollows) {
  ReportFixture f;
  Lines lines = RunVc1(f, Join({Header(), Vc1Frame(), Header(), Vc1Frame(), Vc1Frame()}));
  EXPECT_EQ(lines, With(kHeadLines, {"   Aspect ratio = 1:1 (square samples)",
                                     "   Frame Rate = 23.976023976024 (24000/1001)",
                                     "   First Video PTS = 0000000012345678"}));
}

TEST(Vc1Report, FramesBeforeTheSequenceHeaderAndTheTimeStamp) {
  Vc1Fields v;
  v.display_ext = false;
  std::vector<uint8_t> header = Vc1SequenceHeader(v);
  struct Case {
    std::vector<uint8_t> bytes;
    std::string frames_line;
    bool pts_line;
  };
  const Case cases[] = {
      {Join({header, Vc1Frame()}), "   0 frames before first I-frame", false},
      {Join({Vc1Frame(), Vc1Frame(), Vc1Frame(), header, Vc1Frame(), Vc1Frame()}),
       "   3 frames before first I-frame", true},
      // The second frame's fourth byte lies beyond the chunk.
      {Join({header, Vc1Frame(), Vc1Frame(3)}), "   0 frames before first I-frame", false},
      {Join({header, Vc1Frame(), Vc1Frame(4)}), "   0 frames before first I-frame", true},
  };
  for (const Case& c : cases) {
    ReportFixture f;
    // This time stamp needs 33 bits and is printed in full as "00000001FFFFFFFF".
    Lines lines = RunVc1(f, c.bytes, 0x1FFFFFFFFull);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.frames_line);
    // A header followed by one frame gives no PTS line, while three frames before the header are
    // counted as 3.
    EXPECT_EQ(lines.back() == "   First Video PTS = 00000001FFFFFFFF", c.pts_line) << lines.back();
  }
}

TEST(Vc1Report, FieldBeyondTheChunkIsNotReported) {
  std::vector<uint8_t> header = Header();
  ReportFixture f;
  // The whole header is placed but the chunk is cut to 8 bytes, so the size byte is present in the
  // buffer yet lies outside the chunk the report may read.
  std::size_t start = f.Place(header);
  // Start code and bytes 1 to 4: the size lies in byte 5.
  EXPECT_EQ(FormatVc1(ParseVc1(f.At(start, 4 + 4), 0)),
            Lines(kHeadLines.begin(), kHeadLines.begin() + 5));
}

}  // namespace
}  // namespace vantrel
