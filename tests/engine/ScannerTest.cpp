// SPDX-License-Identifier: GPL-2.0-or-later
// The pack and PES scanner in Scan mode: announcements, slot rules, first time
// stamps, the system header line, progress, fast check, cancel, and damaged
// input; and its picture count over a chunk.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/File.h"
#include "engine/Scanner.h"
#include "evobuild/EvoBuilder.h"
#include "support/FaultPlan.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using fixture::Bytes;
using fixture::EvoBuilder;

class ScannerTest : public ::testing::Test {
 protected:
  // Writes the bytes as a source file, opens it and runs one pass.
  void Scan(const Bytes& bytes, ScanMode mode = ScanMode::Scan) {
    path_ = dir_.Write("HVDVD_TS/FEATURE_1.EVO", bytes);
    source.Open(path_);
    demux(state, source, mode, host.options, host.Report());
    source.Close();
  }
  Bytes Payload(std::size_t size, uint8_t value = 0x5A) { return Bytes(size, value); }

  fixture::TempDir dir_;
  std::string path_;
  AppState state;
  // The host's hand-back can run a test's action, as a click during the
  // pass's hand-back to the event loop would.
  RecordingHost host{state};
  InputFile source;
};

// Video packets whose headers carry a PTS alone: each stream's first PTS is
// its own, whatever came before, and it is what the subpicture times count from.
TEST_F(ScannerTest, PtsOnlyVideoHeadersGiveTheirOwnFirstPts) {
  struct Case {
    const char* name;
    fixture::Stream video;
    const char* announcement;
  };
  const Case cases[] = {
      {"MPEG-2", fixture::Mpeg2Video(0), "MPEG-2 video stream 0 found!"},
      {"H.264", fixture::H264Video(0), "H.264 video stream 0 found!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    state.smallest_first_pts = 0xFFFFFFFF;
    host.lines.clear();
    EvoBuilder evo;
    evo.Pack(fixture::AudioSubstream(0x80), Payload(100), 0x9000)
        .Pack(c.video, Payload(100), 0xA000)
        .Pack(c.video, Payload(100), 0xB000);
    Scan(evo.Data());
    ASSERT_GE(host.lines.size(), 4u);
    EXPECT_EQ(host.lines[2], c.announcement);
    EXPECT_EQ(host.lines[3], "   First PTS = 0000A000");
    EXPECT_EQ(state.smallest_first_pts, 0x9000u);
    ASSERT_TRUE(state.video_facts[0].has_value());
    EXPECT_EQ(state.video_facts[0]->first_pts, 0xA000u);
  }
}

TEST_F(ScannerTest, AnnouncesEachStreamOnceWithItsSlotAndFirstPts) {
  state.smallest_first_pts = 0xFFFFFFFF;
  EvoBuilder evo;
  evo.Pack(fixture::Vc1Video(0), Payload(100), {0x40000000, 0x3FFFF000})
      .Pack(fixture::Vc1Video(0), Payload(100), {0x40001000, 0x40000000})
      .Pack(fixture::AudioSubstream(0xC9), Payload(100), 0x1000)  // DD+ slot 9
      .Pack(fixture::AudioSubstream(0x81), Payload(100), 0x2000)  // AC-3 slot 1
      .Pack(fixture::AudioSubstream(0x89), Payload(100), 0x3000)  // DTS, slot 1 taken
      .Pack(fixture::LpcmSubstream(0xA2), Payload(96), 0x4000)
      .Pack(fixture::MlpSubstream(0xB3), Payload(100), 0x5000)
      .Pack(fixture::SubpictureSubstream(0x35), Payload(50), 0x6000)  // slot 21
      .Pack(fixture::SubpictureSubstream(0x61), Payload(50), 0x7000)
      .Pack(fixture::Mpeg2Video(1), Payload(50), 0x8000)
      .Pack(fixture::MpegAudio(0), Payload(50), 0x9000);  // never announced
  Scan(evo.Data());
  const std::vector<std::string> expected = {
      "VC-1 video stream 0 found!",
      "   First PTS = 40000000",
      "Dolby Digital Plus audio stream 9 found!",
      "   First PTS = 00001000",
      "Dolby Digital audio stream 1 found!",
      "   First PTS = 00002000",
      "LPCM audio stream 2 found!",
      "   First PTS = 00004000",
      "Dolby TrueHD (MLP) audio stream 3 found!",
      "   First PTS = 00005000",
      "Subpicture stream 21 found!",
      "   First PTS = 00006000",
      "Extended subpicture stream 1 found!",
      // A PTS-only header gives the video packet its own first PTS, not the
      // latest one seen before (0x7000, the extended subpicture's).
      "MPEG-2 video stream 1 found!",
      "   First PTS = 00008000",
  };
  EXPECT_EQ(host.lines, expected);
  EXPECT_EQ(state.streams.video_slots[0], 0x55);
  EXPECT_EQ(state.streams.video_slots[1], 0xE1);
  EXPECT_EQ(state.streams.audio_slots[1], 0x81);
  EXPECT_EQ(state.streams.audio_slots[9], 0xC9);
  EXPECT_EQ(state.streams.subpicture_slots[21], 0x35);
  EXPECT_EQ(state.streams.audio_slots[0], kNoStream);
  // Subpicture time stamps do not count; the smallest audio/video one does.
  EXPECT_EQ(state.smallest_first_pts, 0x1000u);
}

// The smallest first PTS is still kept: it is the time base of the .sup files.
TEST_F(ScannerTest, WithoutDetailsOnlyTheAnnouncements) {
  host.options.details = false;
  state.smallest_first_pts = 0xFFFFFFFF;
  EvoBuilder evo;
  evo.Pack(fixture::AudioSubstream(0xC0), Payload(10), 0x1000)
      .Pack(fixture::SubpictureSubstream(0x20), Payload(10), 0x2000);
  Scan(evo.Data());
  EXPECT_EQ(host.lines, (std::vector<std::string>{"Dolby Digital Plus audio stream 0 found!",
                                                  "Subpicture stream 0 found!"}));
  EXPECT_EQ(state.smallest_first_pts, 0x1000u);
}

TEST_F(ScannerTest, PtsWithOrWithoutDtsGivesTheSameFirstPts) {
  for (bool with_dts : {false, true}) {
    AppState s;
    RecordingHost h(s);
    EvoBuilder evo;
    fixture::Timing timing =
        with_dts ? fixture::Timing(1ull << 30, (1ull << 30) - 3003) : fixture::Timing(1ull << 30);
    evo.Pack(fixture::Vc1Video(0), Payload(20), timing);
    const std::string path = dir_.Write(with_dts ? "a.evo" : "b.evo", evo.Data());
    InputFile file;
    file.Open(path);
    demux(s, file, ScanMode::Scan, h.options, h.Report());
    EXPECT_EQ(h.lines,
              (std::vector<std::string>{"VC-1 video stream 0 found!", "   First PTS = 40000000"}))
        << with_dts;
  }
}

TEST_F(ScannerTest, SystemHeaderLineOnlyWhenTheFirstReadFillsTheBuffer) {
  struct Case {
    uint64_t size;
    int video, audio;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {kReadBufferSize, 1, 3, {"It contains 1 video stream and 3 audio streams."}},
      {kReadBufferSize, 2, 1, {"It contains 2 video streams and 1 audio stream."}},
      {kReadBufferSize - 2048, 1, 3, {}},
  };
  for (const Case& c : cases) {
    host.Clear();
    EvoBuilder evo;
    evo.NavPack(c.video, c.audio).FillTo(c.size, 0x00);
    Scan(evo.Data());
    EXPECT_EQ(host.lines, c.expected) << c.size;
    EXPECT_EQ(host.handbacks, 0);  // no progress report below 4 MiB
  }
}

TEST_F(ScannerTest, ProgressEvery4MiBThenHandBack) {
  EvoBuilder evo;
  evo.NavPack().FillTo(9 * 1024 * 1024 + 5, 0x00);
  Scan(evo.Data());
  ASSERT_EQ(host.handbacks, 2);  // at 4 and 8 MiB; none for the short last block
  std::vector<std::string> progress;
  for (const auto& entry : host.transcript) {
    if (entry.rfind("status1:", 0) == 0) progress.push_back(entry.substr(8, 11));
  }
  EXPECT_EQ(progress, (std::vector<std::string>{"4/9 Mbytes,", "8/9 Mbytes,"}));
  EXPECT_EQ(host.lines,
            (std::vector<std::string>{"It contains 1 video stream and 4 audio streams."}));
  EXPECT_NE(host.transcript.at(1).find(" Mbytes, Remaining time: 0:00:0"), std::string::npos);
  EXPECT_FALSE(host.cancel_enabled);
}

TEST_F(ScannerTest, CancelAtAHandBackStopsAfterTheBlockInHand) {
  EvoBuilder evo;
  evo.Pack(fixture::Vc1Video(0), {0, 0, 1, 0x0D, 1}, 0x100)
      .FillTo(4 * 1024 * 1024 - 2048)
      .Pack(fixture::Vc1Video(0), {0, 0, 1, 0x0D, 2}, 0x200)  // in the block read before
      .FillTo(6 * 1024 * 1024)
      .Pack(fixture::Vc1Video(0), {0, 0, 1, 0x0D, 3}, 0x300);  // never read
  host.CancelAt(1);
  host.on_handback = [&] {
    EXPECT_TRUE(host.cancel_enabled);
    EXPECT_FALSE(state.writing_output);
  };
  Scan(evo.Data());
  EXPECT_TRUE(state.cancel_requested);  // still set after the pass
  EXPECT_EQ(state.frame_count[0], 0);   // a stopped pass reports no frames
  EXPECT_EQ(host.handbacks, 1);
}

TEST_F(ScannerTest, CountsPicturesPerSlotAndKind) {
  EvoBuilder evo;
  evo.Pack(fixture::Vc1Video(0), {0, 0, 1, 0x0D, 7, 0, 0, 1, 0x0D}, 1)
      .Pack(fixture::Vc1Video(1), {0, 0, 1, 0x0D}, 2)
      .Pack(fixture::Mpeg2Video(0), {0, 0, 1, 0, 9, 0, 0, 1, 0}, 3)  // slot 0 again
      .Pack(fixture::H264Video(1), {0, 0, 1, 0x09, 0x10, 0, 0, 1, 0x29}, 4)
      // A packet of 0xFD without a stream id extension keeps the last slot.
      .Pack(fixture::Stream(0xFD), {0, 0, 1, 0x0D}, 5);
  Scan(evo.Data());
  EXPECT_EQ(state.frame_count[0], 2 + 2);
  EXPECT_EQ(state.frame_count[1], 1 + 1 + 1);

  host.options.count_frames = false;
  state.frame_count = {0, 0};
  Scan(evo.Data());
  EXPECT_EQ(state.frame_count[0] + state.frame_count[1], 0);
}

TEST_F(ScannerTest, FastCheckStopsAfter300MB) {
  // A sparse file of 320 MB: the pass reads 1,145 blocks (300,154,880 bytes).
  EvoBuilder evo;
  evo.Pack(fixture::Vc1Video(0), {0, 0, 1, 0x0D}, 1);
  path_ = dir_.Write("big.evo", evo.Data());
  ASSERT_EQ(truncate(path_.c_str(), 320'000'000), 0);
  source.Open(path_);
  demux(state, source, ScanMode::Scan, host.options, host.Report());
  EXPECT_EQ(source.Position(), 1145 * static_cast<int64_t>(kReadBufferSize));
  EXPECT_TRUE(state.cancel_requested);
  EXPECT_TRUE(state.fast_check_stopped);
  EXPECT_EQ(state.frame_count[0], 0);

  host.options.fast_check = false;
  source.Close();
  source.Open(path_);
  demux(state, source, ScanMode::Scan, host.options, host.Report());
  EXPECT_EQ(source.Position(), 320'000'000);
  EXPECT_FALSE(state.cancel_requested);
  EXPECT_FALSE(state.fast_check_stopped);
  EXPECT_EQ(state.frame_count[0], 1);
}

TEST_F(ScannerTest, DamagedHeadersEndThePacketWithoutPayload) {
  EvoBuilder evo;
  // A PES header whose extension flag byte is the last header byte and sets
  // neither flag: the payload is never started, so the bytes of the packet
  // are scanned for start codes and its own announcement is all we get.
  evo.Raw({0, 0, 1, 0xFD, 0, 8, 0x81, 0x01, 1, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
  // A declared length shorter than the header: no payload, no crash, and
  // the next packet is read as usual.
  evo.Raw({0, 0, 1, 0xBD, 0x00, 0x02, 0x81, 0x80, 0x05, 0x21, 0, 1, 0, 1, 0xFF, 0xFF});
  evo.Packet(fixture::AudioSubstream(0xC2), {1, 2, 3}, 0x77);
  Scan(evo.Data());
  EXPECT_EQ(host.lines, (std::vector<std::string>{"Dolby Digital Plus audio stream 2 found!",
                                                  "   First PTS = 00000077"}));
}

TEST_F(ScannerTest, APacketCrossingTheBlockBoundaryIsOneStream) {
  EvoBuilder evo;
  evo.FillTo(kReadBufferSize - 9)
      .Packet(fixture::AudioSubstream(0x80), Payload(300), 0x1234)
      .Packet(fixture::AudioSubstream(0x80), Payload(300));
  Scan(evo.Data());
  EXPECT_EQ(host.lines, (std::vector<std::string>{"Dolby Digital audio stream 0 found!",
                                                  "   First PTS = 00001234"}));
}

TEST_F(ScannerTest, AReadThatYieldsNothingBeforeTheEndIsAnError) {
  EvoBuilder evo;
  evo.NavPack().FillTo(3 * kReadBufferSize, 0);
  path_ = dir_.Write("x.evo", evo.Data());
  source.Open(path_);
  {
    fixture::FaultPlan faults({.fail_read_after = 1});  // the second read returns nothing
    try {
      demux(state, source, ScanMode::Scan, host.options, host.Report());
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot read file \"" + path_ + "\". Input/output error");
    }
  }
  EXPECT_FALSE(host.cancel_enabled);
}

// ---------------------------------------------------------------------------
// Picture counting over a chunk.

struct CountCase {
  const char* name;
  std::vector<uint8_t> chunk;
  uint32_t code;
  int32_t expected;
};

class CountPicturesTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountPicturesTest, CountsWithARegisterThatStartsAtZero) {
  const CountCase& c = GetParam();
  EXPECT_EQ(CountPictures(c.chunk.data(), c.chunk.size(), c.code), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountPicturesTest,
    ::testing::Values(CountCase{"mpeg2_twice", {0, 0, 1, 0, 9, 9, 0, 0, 1, 0}, 0x100, 2},
                      CountCase{"mpeg2_back_to_back", {0, 0, 1, 0, 0, 1, 0}, 0x100, 2},
                      CountCase{"vc1_frame", {7, 0, 0, 1, 0x0D, 0}, 0x10D, 1},
                      CountCase{"vc1_other_start_code", {0, 0, 1, 0x0F, 0, 0, 1, 0x0E}, 0x10D, 0},
                      CountCase{"h264_delimiter", {0, 0, 0, 1, 0x09, 0xF0}, 0x109, 1},
                      CountCase{"h264_delimiter_with_ref_idc", {0, 0, 1, 0x29, 0xF0}, 0x109, 0},
                      // A code split over two chunks is counted only when the new chunk
                      // completes it on its own: 01 00 or 00 01 00 at its start.
                      CountCase{"chunk_starts_01_00", {1, 0, 5}, 0x100, 1},
                      CountCase{"chunk_starts_00_01_00", {0, 1, 0}, 0x100, 1},
                      CountCase{"chunk_starts_with_last_byte", {0, 5, 5}, 0x100, 0},
                      CountCase{"ends_with_00_00_01", {5, 0, 0, 1}, 0x100, 0},
                      CountCase{"nonzero_before_prefix", {5, 0, 1, 0}, 0x100, 0},
                      CountCase{"empty", {}, 0x100, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The count as a 32-bit register that starts at zero and shifts in one byte
// at a time, matched after each byte that has one more behind it.
int32_t RegisterCount(const std::vector<uint8_t>& chunk, uint32_t code) {
  int32_t count = 0;
  uint32_t window = 0;
  for (std::size_t k = 0; k + 1 < chunk.size(); ++k) {
    window = (window << 8) | chunk[k];
    if ((window << 8 | chunk[k + 1]) == code) ++count;
  }
  return count;
}

// Chunks of every length up to a few hundred bytes, at every offset of the
// bytes before, rich in zeros and codes, give the register's count: the
// blockwise search misses no code at a block's edges.
TEST(CountPicturesTest, AgreesWithAByteRegisterAtEveryLengthAndOffset) {
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
  };
  for (uint32_t code : {0x100u, 0x109u, 0x10Du}) {
    for (int round = 0; round < 40; ++round) {
      std::vector<uint8_t> bytes(300);
      for (uint8_t& b : bytes) {
        const uint32_t r = next();
        b = r < 128 ? 0 : r < 192 ? 1 : r < 224 ? static_cast<uint8_t>(code) : static_cast<uint8_t>(r);
      }
      for (std::size_t offset = 0; offset < 3; ++offset) {
        for (std::size_t length = 0; length + offset <= bytes.size(); length += 1 + length / 16) {
          const std::vector<uint8_t> chunk(bytes.begin() + offset, bytes.begin() + offset + length);
          ASSERT_EQ(CountPictures(chunk.data(), chunk.size(), code), RegisterCount(chunk, code))
              << "code " << code << ", length " << length;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vantrel
