// SPDX-License-Identifier: GPL-2.0-or-later
// The fixture builder: whole packs, and FFmpeg as an independent reader of
// its stream ids and time stamps.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "evobuild/BitWriter.h"
#include "evobuild/EvoBuilder.h"
#include "support/Commands.h"
#include "support/TempDir.h"

namespace vantrel::fixture {
namespace {

// Walks packs as a demuxer would: every pack starts with a 14-byte pack
// header, its packets fill it exactly, and the payload of the packets of one
// stream joins up again. Returns the payload and the PTS flags per packet.
struct Walked {
  Bytes payload;
  std::vector<bool> hasPts;
};

Walked WalkPacks(const Bytes& evo, std::size_t substreamBytes) {
  Walked walked;
  EXPECT_EQ(evo.size() % kPackSize, 0u);
  for (std::size_t pack = 0; pack + kPackSize <= evo.size(); pack += kPackSize) {
    EXPECT_EQ(Bytes(evo.begin() + pack, evo.begin() + pack + 4), (Bytes{0, 0, 1, 0xBA}));
    std::size_t at = pack + kPackHeaderSize;
    while (at < pack + kPackSize) {
      EXPECT_EQ(Bytes(evo.begin() + at, evo.begin() + at + 3), (Bytes{0, 0, 1}));
      const uint8_t id = evo[at + 3];
      const std::size_t length = evo[at + 4] << 8 | evo[at + 5];
      if (id != 0xBE) {
        const std::size_t payload = at + 9 + evo[at + 8] + substreamBytes;
        walked.hasPts.push_back((evo[at + 7] & 0x80) != 0);
        walked.payload.insert(walked.payload.end(), evo.begin() + payload,
                              evo.begin() + at + 6 + length);
      }
      at += 6 + length;
    }
    EXPECT_EQ(at, pack + kPackSize) << "pack at " << pack;
  }
  return walked;
}

TEST(EvoBuilder, SplitsPayloadIntoWholePacks) {
  struct Case {
    const char* name;
    Stream stream;
    Timing timing;
  };
  const std::vector<Case> cases = {
      {"vc1", Vc1Video(1), {90000, 86246}},
      {"ac3", AudioSubstream(0x80), {90000}},
      {"lpcm", LpcmSubstream(0xA0), {90000}},
      {"subpicture", SubpictureSubstream(0x20), {90000}},
  };
  for (const Case& c : cases) {
    const std::size_t capacity = PackCapacity(c.stream, c.timing);
    // Sizes around the point where a padding packet no longer fits, and
    // across a pack boundary.
    for (std::size_t size : {std::size_t{0}, capacity - 7, capacity - 6, capacity - 1, capacity,
                             capacity + 1, 3 * capacity}) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(size));
      Bytes payload(size);
      for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<uint8_t>(i * 7 + 1);
      EvoBuilder evo;
      evo.Packs(c.stream, payload, c.timing);
      const Walked walked = WalkPacks(evo.Data(), c.stream.substreamHeader.size());
      EXPECT_EQ(walked.payload, payload);
      ASSERT_FALSE(walked.hasPts.empty());
      EXPECT_TRUE(walked.hasPts[0]);
      for (std::size_t i = 1; i < walked.hasPts.size(); ++i) EXPECT_FALSE(walked.hasPts[i]);
    }
  }
}

TEST(EvoBuilder, FfprobeReadsStreamIdsAndTimeStamps) {
  if (!Installed({"ffprobe"})) GTEST_SKIP() << "ffprobe is not installed";
  // Time stamps whose bits alternate, bit 32 included in the first.
  constexpr uint64_t kVideoPts = 0x155555555;
  constexpr uint64_t kVideoDts = 0x155555555 - 3754;
  constexpr uint64_t kAudioPts = 0x0AAAAAAAA;
  // FFmpeg's decoder needs an entry point after the sequence header: closed
  // entry, reference distance, loop filter, variable-size transform, overlap.
  const Bytes entryPoint = {0x00, 0x00, 0x01, 0x0E, 0x58, 0x60, 0x80};
  const Bytes video = Join({Vc1SequenceHeader({}), entryPoint, Vc1Frame(64), Vc1Frame(64)});
  Bytes lpcm(1000, 0);
  EvoBuilder evo;
  evo.NavPack()
      .Pack(Vc1Video(0), video, {kVideoPts, kVideoDts})
      .Pack(LpcmSubstream(0xA2), lpcm, kAudioPts);
  TempDir dir;
  const std::string path = dir.Write("T.EVO", evo.Data());

  // ffprobe lists the packets before the streams.
  const std::vector<Record> records =
      FfprobeRecords("stream=index,id,codec_name:packet=stream_index,pts,dts", path);
  std::map<std::string, std::string> codecById;
  std::map<std::string, std::string> idByIndex;
  for (const Record& record : records) {
    if (record.at("section") == "stream") {
      codecById[record.at("id")] = record.at("codec_name");
      idByIndex[record.at("index")] = record.at("id");
    }
  }
  std::map<std::string, Record> firstPacketById;
  for (const Record& record : records) {
    if (record.at("section") == "packet") {
      firstPacketById.try_emplace(idByIndex[record.at("stream_index")], record);
    }
  }
  // The stream id extension byte is 0x55, not 0xD5: FFmpeg ignores an
  // extension whose top bit is set.
  EXPECT_EQ(codecById["0xfd55"], "vc1");
  EXPECT_EQ(codecById["0xa2"], "pcm_dvd");
  // FFmpeg may shift a 33-bit time stamp by 2^33 to unwrap it.
  const auto as33 = [](const std::string& text) {
    return static_cast<uint64_t>(std::stoll(text)) & 0x1FFFFFFFFULL;
  };
  ASSERT_TRUE(firstPacketById.contains("0xfd55"));
  ASSERT_TRUE(firstPacketById.contains("0xa2"));
  EXPECT_EQ(as33(firstPacketById["0xfd55"]["pts"]), kVideoPts);
  EXPECT_EQ(as33(firstPacketById["0xfd55"]["dts"]), kVideoDts);
  EXPECT_EQ(as33(firstPacketById["0xa2"]["pts"]), kAudioPts);
}

}  // namespace
}  // namespace vantrel::fixture
