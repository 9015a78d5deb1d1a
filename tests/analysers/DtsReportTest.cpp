// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "analysers/ReportFixture.h"
#include "analysers/Reports.h"

namespace vantrel {
namespace {

// Places the bytes, parses a chunk of their length and formats every report found there.
Lines RunDts(ReportFixture& f, const std::vector<uint8_t>& bytes) {
  std::size_t start = f.Place(bytes);
  return FormatDts(ParseDts(f.At(start, bytes.size())));
}

// Parses a chunk given by position and length, for cases where the chunk must differ from the
// placed bytes.
Lines DtsAt(const ReportFixture& f, std::size_t start, std::size_t length) {
  return FormatDts(ParseDts(f.At(start, length)));
}

// The seven lines of one core header in their fixed order; " kbit/s" is appended here, so the
// cases pass only the number or name.
Lines DtsLines(const char* samples, const char* blocks, const char* size, const char* channels,
               const char* rate, const char* bitrate, const char* lfe) {
  return {std::string("   PCM core samples = ") + samples,
          std::string("   PCM sample blocks = ") + blocks,
          std::string("   Primary frame byte size = ") + size,
          std::string("   Audio channel arrangement = ") + channels,
          std::string("   Core audio sampling frequency = ") + rate,
          std::string("   Transmission bitrate = ") + bitrate + " kbit/s",
          std::string("   LFE present = ") + lfe};
}

struct DtsCase {
  const char* name;
  DtsFields fields;
  Lines lines;
};

// The expected lines show samples as short_count + 1 and blocks as nblks + 1, while fsize is
// printed as encoded: 31 and 15 give 32 and 16.
DtsFields Fields(uint32_t short_count, uint32_t nblks, uint32_t fsize, uint32_t amode,
                 uint32_t sfreq, uint32_t rate, uint32_t lff) {
  DtsFields d;
  d.short_count = short_count;
  d.nblks = nblks;
  d.fsize = fsize;
  d.amode = amode;
  d.sfreq = sfreq;
  d.rate = rate;
  d.lff = lff;
  return d;
}

class DtsReports : public testing::TestWithParam<DtsCase> {};

TEST_P(DtsReports, CoreHeaderGivesSevenLines) {
  ReportFixture f;
  EXPECT_EQ(RunDts(f, DtsCoreFrame(GetParam().fields)), GetParam().lines);
}

// Decimal fractions are written with a comma, as "44,1 kHz" and "1411,2". Some codes give names
// instead of numbers: rate 31 "Loss-less", 29 "open", 30 "Variable", sfreq 0 and 15 "Invalid", lff
// 3 "invalid", and amode 16 and 63, both ends of the range tested, "User defined".
INSTANTIATE_TEST_SUITE_P(
    Headers, DtsReports,
    testing::Values(DtsCase{"five_one_48k", Fields(31, 15, 2012, 9, 13, 15, 1),
                            DtsLines("32", "16", "2012", "C + L + R + LR + SR", "48 kHz", "768",
                                     "present (IF:128)")},
                    DtsCase{"largest_fields", Fields(31, 127, 16383, 15, 15, 31, 3),
                            DtsLines("32", "128", "16383", "CL + C + CR + R + LR + SL + S + SR",
                                     "Invalid", "Loss-less", "invalid")},
                    DtsCase{"smallest_fields", Fields(0, 0, 0, 0, 0, 0, 0),
                            DtsLines("1", "1", "0", "A (mono)", "Invalid", "32", "not present")},
                    DtsCase{"cd_rate", Fields(7, 15, 4095, 2, 8, 22, 2),
                            DtsLines("8", "16", "4095", "L + R (stereo)", "44,1 kHz", "1411,2",
                                     "present (IF:64)")},
                    DtsCase{"user_defined_arrangement", Fields(31, 15, 1000, 16, 7, 29, 0),
                            DtsLines("32", "16", "1000", "User defined", "22,05 kHz", "open",
                                     "not present")},
                    DtsCase{"last_user_defined_arrangement", Fields(31, 15, 1000, 63, 6, 30, 0),
                            DtsLines("32", "16", "1000", "User defined", "11,025 kHz", "Variable",
                                     "not present")}),
    [](const testing::TestParamInfo<DtsCase>& info) { return info.param.name; });

// Every other field set to all ones, so a field read one bit off shows.
TEST(DtsReport, SkippedFieldsDoNotLeakIntoReportedOnes) {
  // 0x1555 is the 14-bit pattern 01010101010101, so fsize read one bit off would change the number
  // reported, 5461.
  DtsFields d = Fields(4, 9, 0x1555, 3, 12, 27, 0);
  d.ftype = 1;
  d.cpf = 1;
  d.flags = 0x1F;
  d.ext_audio_id = 7;
  d.ext_audio = 1;
  d.aspf = 1;
  d.hflag = 1;
  ReportFixture f;
  EXPECT_EQ(RunDts(f, DtsCoreFrame(d)),
            DtsLines("5", "10", "5461", "(L+R) + (L-R) (sum-difference)", "24 kHz", "3072",
                     "not present"));
}

TEST(DtsReport, EveryFrameAndChannelExtensionInOrder) {
  ReportFixture f;
  std::vector<uint8_t> frame1 = DtsCoreFrame(Fields(31, 15, 2012, 9, 13, 15, 1));
  std::vector<uint8_t> frame2 = DtsCoreFrame(Fields(31, 15, 2012, 2, 8, 22, 0));
  // Unlike AC-3, every core frame gets its seven lines and the channel-extension sync word its one
  // line, in stream order: 7 + 1 + 7 = 15.
  Lines lines = RunDts(f, Join({frame1, {0x5A, 0x5A, 0x5A, 0x5A, 0x00}, frame2}));
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[3], "   Audio channel arrangement = C + L + R + LR + SR");
  EXPECT_EQ(lines[7], "   Channel extension");
  EXPECT_EQ(lines[11], "   Audio channel arrangement = L + R (stereo)");
}

TEST(DtsReport, SyncWordsInsideTheHeaderAreNotSeen) {
  ReportFixture f;
  // Bytes 2 to 5 after the core sync word are another core sync word, bytes 8
  // to 11 a channel-extension sync word: the header reader takes them all.
  std::vector<uint8_t> frame = DtsCoreFrame(Fields(31, 15, 2012, 9, 13, 15, 1));
  // Keeps the four-byte sync word and eleven header bytes; header byte i sits at index 3 + i.
  frame.resize(4 + 11);
  const uint8_t core_sync[] = {0x7F, 0xFE, 0x80, 0x01};
  for (int i = 2; i <= 5; ++i) frame[3 + i] = core_sync[i - 2];
  for (int i = 8; i <= 11; ++i) frame[3 + i] = 0x5A;
  // The appended 0x00 keeps the last header byte off the chunk's last position, which is never
  // examined.
  Lines lines = RunDts(f, Join({frame, {0x00}}));
  EXPECT_EQ(lines.size(), 7u);
  // The scan goes on with byte 12: a sync word ending there is seen.
  lines = RunDts(f, Join({frame, {0x5A, 0x00}}));
  // The added 0x5A joins header bytes 9 to 11 in a sync word ending at byte 12, giving one
  // extension line after the seven core lines.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[7], "   Channel extension");
}

TEST(DtsReport, LastByteOfTheChunkIsNeverExamined) {
  ReportFixture f;
  std::vector<uint8_t> frame = DtsCoreFrame(Fields(31, 15, 2012, 9, 13, 15, 1));
  std::size_t start = f.Place(frame);
  EXPECT_TRUE(DtsAt(f, start, 4).empty());  // the sync word ends on the chunk's last byte
  // A channel-extension sync word alone, at a place of its own; with a chunk length of 4 its last
  // byte is again the chunk's last, so nothing is reported.
  f.Place({0x5A, 0x5A, 0x5A, 0x5A}, 0x3000);
  EXPECT_TRUE(DtsAt(f, 0x3000, 4).empty());
  // One more byte in the chunk: the header is read on past the chunk's end.
  EXPECT_EQ(DtsAt(f, start, 5), DtsLines("32", "16", "2012", "C + L + R + LR + SR", "48 kHz", "768",
                                         "present (IF:128)"));
}

TEST(DtsReport, SyncWordSplitAtChunkStartIsNotFound) {
  ReportFixture f;
  std::vector<uint8_t> frame = DtsCoreFrame(Fields(31, 15, 2012, 9, 13, 15, 1));
  std::size_t start = f.Place(frame);
  EXPECT_TRUE(DtsAt(f, start + 1, frame.size() - 1).empty());
}

TEST(DtsReport, HeaderRunningPastTheBufferEndGivesNothing) {
  std::vector<uint8_t> frame = DtsCoreFrame(Fields(31, 15, 2012, 9, 13, 15, 1));
  frame.resize(4 + 11);
  {
    ReportFixture f;  // all eleven header bytes are the buffer's last ones: reported
    // Placed so that the frame's last byte is the buffer's last byte.
    std::size_t start = f.Place(frame, kReadBufferSize - frame.size());
    EXPECT_EQ(DtsAt(f, start, frame.size()).size(), 7u);
  }
  {
    ReportFixture f;  // the eleventh header byte would lie past the buffer
    // pop_back shortens the frame shared by both blocks, so this block must run second: fourteen
    // bytes at the buffer end leave the eleventh header byte outside it.
    frame.pop_back();
    std::size_t start = f.Place(frame, kReadBufferSize - frame.size());
    EXPECT_TRUE(DtsAt(f, start, frame.size()).empty());
  }
}

}  // namespace
}  // namespace vantrel
