// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include <utility>

#include "analysers/ReportFixture.h"
#include "analysers/Reports.h"

namespace vantrel {
namespace {

// Places the bytes in the fixture's read buffer, parses a chunk of exactly their length from where
// they landed, and formats the result under the given stream number, which shows only in the first
// line.
Lines RunAc3(ReportFixture& f, const std::vector<uint8_t>& bytes, int slot = 0) {
  std::size_t start = f.Place(bytes);
  return FormatAc3(ParseAc3(f.At(start, bytes.size())), slot);
}

// One case: the test name, the frame bytes, the stream number to report under, and the exact lines
// expected.
struct Ac3Case {
  const char* name;
  std::vector<uint8_t> bytes;
  int slot;
  Lines lines;
};

class Ac3Reports : public testing::TestWithParam<Ac3Case> {};

// Each case runs on a fresh fixture, so no bytes from an earlier case lie in the buffer.
TEST_P(Ac3Reports, FrameGivesItsLines) {
  ReportFixture f;
  EXPECT_EQ(RunAc3(f, GetParam().bytes, GetParam().slot), GetParam().lines);
}

// Builds an E-AC-3 header description from the six fields the report shows; the rest keep their
// defaults. In the cases the frame size is (frmsiz + 1) x 2 bytes, so 767 gives 1536 and 127 gives
// 256, and numblkscod 0, 1, 2, 3 gives 1, 2, 3, 6 blocks.
Eac3Fields Eac3(uint32_t frmsiz, uint32_t fscod, uint32_t numblkscod, uint32_t acmod,
                uint32_t lfeon, uint32_t bsid) {
  Eac3Fields e;
  e.frmsiz = frmsiz;
  e.fscod = fscod;
  e.numblkscod = numblkscod;
  e.acmod = acmod;
  e.lfeon = lfeon;
  e.bsid = bsid;
  return e;
}

// Builds an AC-3 header description; frmsizecod picks the nominal bit rate in pairs of codes, so 0
// gives 32000, 30 gives 448000 and 37, the last entry, gives 640000.
Ac3Fields Ac3(uint32_t fscod, uint32_t frmsizecod, uint32_t bsid, uint32_t bsmod, uint32_t acmod) {
  Ac3Fields a;
  a.fscod = fscod;
  a.frmsizecod = frmsizecod;
  a.bsid = bsid;
  a.bsmod = bsmod;
  a.acmod = acmod;
  return a;
}

// The E-AC-3 bit rates fit frame bytes x 8 x 48000 / (blocks x 256): 1536 x 8 x 48000 / (6 x 256)
// = 384000, and 256 bytes in one block give the same. fscod 0, 1, 2 give 48000, 44100, 32000. A
// bsid of 17 in an AC-3 frame still gives the Dolby Digital report.
INSTANTIATE_TEST_SUITE_P(
    Frames, Ac3Reports,
    testing::Values(
        Ac3Case{
            "eac3_51_384k",
            Eac3Frame(Eac3(767, 0, 3, 7, 1, 16)),
            0,
            {"   Stream 0 is Dolby Digital Plus",
             "   frame size = 1536, number of blocks per frame = 6",
             "   bitrate = 384000, sampling rate = 48000", "   mode = 3/2, bsid = 16, lfe on =1"}},
        Ac3Case{
            "eac3_one_block",
            Eac3Frame(Eac3(127, 0, 0, 2, 0, 16)),
            5,
            {"   Stream 5 is Dolby Digital Plus",
             "   frame size = 256, number of blocks per frame = 1",
             "   bitrate = 384000, sampling rate = 48000", "   mode = 2/0, bsid = 16, lfe on =0"}},
        Ac3Case{
            "eac3_bsid_11_three_blocks_44k",
            Eac3Frame(Eac3(99, 1, 2, 0, 0, 11)),
            15,
            {"   Stream 15 is Dolby Digital Plus",
             "   frame size = 200, number of blocks per frame = 3",
             // (750 / 3) x 16 x 100 / 4; the sample rate does not enter
             "   bitrate = 100000, sampling rate = 44100", "   mode = 1+1, bsid = 11, lfe on =0"}},
        Ac3Case{"ac3_20_448k",
                Ac3Frame(Ac3(0, 30, 8, 0, 2)),
                3,
                {"   Stream 3 is Dolby Digital", "   bitrate = 448000, sampling rate = 48000",
                 "   mode = 2/0, bsid = 8, bsmod =0"}},
        Ac3Case{"ac3_last_table_entry_32k",
                Ac3Frame(Ac3(2, 37, 6, 7, 7)),
                1,
                {"   Stream 1 is Dolby Digital", "   bitrate = 640000, sampling rate = 32000",
                 "   mode = 3/2, bsid = 6, bsmod =7"}},
        Ac3Case{"bsid_17_is_ac3",
                Ac3Frame(Ac3(0, 0, 17, 1, 1)),
                2,
                {"   Stream 2 is Dolby Digital", "   bitrate = 32000, sampling rate = 48000",
                 "   mode = 1/0, bsid = 17, bsmod =1"}},
        // frmsizecod 38 lies beyond the nominal rates: bit rate 0.
        Ac3Case{"ac3_frmsizecod_beyond_table",
                Ac3Frame(Ac3(1, 38, 8, 0, 4)),
                0,
                {"   Stream 0 is Dolby Digital", "   bitrate = 0, sampling rate = 44100",
                 "   mode = 2/1, bsid = 8, bsmod =0"}},
        // fscod 3: byte 3 is 0xFF, its rate index 31 is beyond the table.
        Ac3Case{"eac3_reserved_sample_rate",
                Eac3Frame(Eac3(767, 3, 3, 7, 1, 16)),
                0,
                {"   Stream 0 is Dolby Digital Plus",
                 "   frame size = 1536, number of blocks per frame = 6",
                 "   bitrate = 0, sampling rate = 0", "   mode = 3/2, bsid = 16, lfe on =1"}},
        // fscod 3, byte 3 0xDE: the E-AC-3 bit rate is the table entry of 0x1E / 2.
        Ac3Case{"eac3_reserved_sample_rate_table_bit_rate",
                Eac3Frame(Eac3(767, 3, 1, 7, 0, 16)),
                0,
                {"   Stream 0 is Dolby Digital Plus",
                 "   frame size = 1536, number of blocks per frame = 2",
                 "   bitrate = 448000, sampling rate = 0", "   mode = 3/2, bsid = 16, lfe on =0"}},
        // Header bytes 1 and 2 are 0x0B 0x77: the 0x77 is passed over.
        Ac3Case{"sync_pattern_inside_header",
                {0x0B, 0x77, 0x0B, 0x77, 0x00, 0x1E, 0x40, 0x40, 0x00},
                0,
                {"   Stream 0 is Dolby Digital", "   bitrate = 448000, sampling rate = 48000",
                 "   mode = 2/0, bsid = 8, bsmod =0"}}),
    [](const testing::TestParamInfo<Ac3Case>& info) { return info.param.name; });

// The mode names at the ends of the table, mono and stereo.
TEST(Ac3Report, ModeNamesFollowAcmod) {
  // Only acmod changes; rate, bsid and bsmod stay fixed, so only the third line may differ.
  const std::pair<uint32_t, const char*> names[] = {{0, "1+1"}, {1, "1/0"}, {2, "2/0"}, {7, "3/2"}};
  for (const auto& [acmod, name] : names) {
    ReportFixture f;
    Lines lines = RunAc3(f, Ac3Frame(Ac3(0, 30, 8, 0, acmod)));
    // An AC-3 report is three lines, one fewer than E-AC-3, which adds the frame size line.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], std::string("   mode = ") + name + ", bsid = 8, bsmod =0");
  }
}

TEST(Ac3Report, OnlyTheFirstOfTwoGoodFramesIsReported) {
  ReportFixture f;
  // Once a frame with nonzero rates is reported, later frames in the chunk add nothing: four
  // lines, not eight.
  Lines lines =
      RunAc3(f, Join({Eac3Frame(Eac3(767, 0, 3, 7, 1, 16)), Eac3Frame(Eac3(127, 0, 0, 2, 0, 16))}));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "   frame size = 1536, number of blocks per frame = 6");
}

TEST(Ac3Report, ZeroRateReArmsForTheNextFrame) {
  {
    // A frame whose bit rate or sample rate comes out 0 is reported, and the search goes on to the
    // next frame.
    ReportFixture f;  // E-AC-3 with the reserved sample-rate code, then a good frame
    Lines lines = RunAc3(
        f, Join({Eac3Frame(Eac3(767, 3, 3, 7, 1, 16)), Eac3Frame(Eac3(127, 0, 0, 2, 0, 16))}));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "   bitrate = 0, sampling rate = 0");
    EXPECT_EQ(lines[6], "   bitrate = 384000, sampling rate = 48000");
  }
  {
    ReportFixture f;  // AC-3 without a nominal bit rate, then a good AC-3 frame
    // frmsizecod 40 gives bit rate 0, so the 448000 frame after it is reported too; that one ends
    // the search, and the third frame, frmsizecod 20, adds no lines: six, not nine.
    Lines lines = RunAc3(f, Join({Ac3Frame(Ac3(0, 40, 8, 0, 2)), Ac3Frame(Ac3(0, 30, 8, 0, 2)),
                                  Ac3Frame(Ac3(0, 20, 8, 0, 2))}));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "   bitrate = 0, sampling rate = 48000");
    EXPECT_EQ(lines[4], "   bitrate = 448000, sampling rate = 48000");
  }
}

TEST(Ac3Report, SyncWordSplitAtChunkStartIsNotFound) {
  ReportFixture f;
  std::vector<uint8_t> frame = Ac3Frame(Ac3(0, 30, 8, 0, 2));
  std::size_t start = f.Place(frame);
  // The chunk starts on the 0x77: the 0x0B before it belongs to the previous chunk.
  EXPECT_TRUE(ParseAc3(f.At(start + 1, frame.size() - 1)).headers.empty());
}

TEST(Ac3Report, HeaderCutByChunkEndGivesNothing) {
  ReportFixture f;
  std::vector<uint8_t> frame = Ac3Frame(Ac3(0, 30, 8, 0, 2));
  std::size_t start = f.Place(frame);
  // Six bytes leave the header short, so no header is parsed; the seventh byte completes it and
  // the full three-line report appears.
  EXPECT_TRUE(ParseAc3(f.At(start, 6)).headers.empty());  // sync word and four header bytes
  EXPECT_EQ(FormatAc3(ParseAc3(f.At(start, 7)), 0).size(), 3u);
}

TEST(Ac3Report, FrameEndingAtTheBufferEnd) {
  ReportFixture f;
  std::vector<uint8_t> frame = Ac3Frame(Ac3(0, 30, 8, 0, 2));
  frame.resize(7);
  // The seven-byte header takes up the buffer's last seven bytes, so nothing past kReadBufferSize
  // is needed to report it.
  std::size_t start = f.Place(frame, kReadBufferSize - frame.size());
  EXPECT_EQ(FormatAc3(ParseAc3(f.At(start, frame.size())), 0).size(), 3u);
}

}  // namespace
}  // namespace vantrel
