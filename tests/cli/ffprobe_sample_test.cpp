// FFmpeg as an independent reader: the sample disc and the fixture builder
// mean what they claim.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "evobuild/BitWriter.h"
#include "evobuild/EvoBuilder.h"
#include "support/TempDir.h"

namespace vantrel::fixture {
namespace {

using Record = std::map<std::string, std::string>;

bool HaveFfprobe() {
  return std::system("command -v ffprobe >/dev/null 2>&1") == 0;
}

// Runs ffprobe with -of compact and returns one record per line: the section
// name under "section", then its key=value fields.
std::vector<Record> Probe(const std::string& entries, const std::string& path) {
  const std::string command =
      "ffprobe -v error -show_entries " + entries + " -of compact '" + path + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string output;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    output.append(buffer.data(), n);
  pclose(pipe);
  std::vector<Record> records;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    Record record;
    std::istringstream fields(line);
    std::string field;
    std::getline(fields, record["section"], '|');
    while (std::getline(fields, field, '|')) {
      const auto eq = field.find('=');
      if (eq != std::string::npos) record[field.substr(0, eq)] = field.substr(eq + 1);
    }
    records.push_back(record);
  }
  return records;
}

// --- The sample disc ---

struct ExpectedStream {
  const char* id;
  Record fields;
};

// FFmpeg creates no stream for the extended subpicture 0x61: its demuxer
// knows only 0x20 to 0x3F as DVD subtitles, so the table has no row for it.
// The navigation packs appear as a data stream (0x1bf), which is not checked.
const std::vector<ExpectedStream> kSampleStreams = {
    {"0xfd55", {{"codec_name", "vc1"}, {"width", "1920"}, {"height", "1080"}}},
    {"0xc0",
     {{"codec_name", "eac3"}, {"channels", "6"}, {"sample_rate", "48000"}, {"bit_rate", "384000"}}},
    {"0x89", {{"codec_name", "dts"}, {"channels", "6"}, {"sample_rate", "48000"}}},
    {"0xa2", {{"codec_name", "pcm_dvd"}, {"channels", "2"}, {"sample_rate", "48000"}}},
    {"0x83",
     {{"codec_name", "ac3"}, {"channels", "2"}, {"sample_rate", "48000"}, {"bit_rate", "448000"}}},
    {"0x20", {{"codec_name", "dvd_subtitle"}}},
};

TEST(FfprobeSample, ListsTheStreamsOfBothFiles) {
  if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
  for (const char* name : {"FEATURE_1.EVO", "FEATURE_2.EVO"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(VANTREL_BINARY_DIR "/samples/disc/HVDVD_TS/") + name;
    ASSERT_TRUE(std::filesystem::exists(path));
    std::map<std::string, Record> byId;
    for (Record& record : Probe(
             "stream=id,codec_type,codec_name,width,height,channels,sample_rate,bit_rate", path)) {
      if (record["codec_type"] != "data") byId[record["id"]] = record;
    }
    EXPECT_EQ(byId.size(), kSampleStreams.size());
    for (const ExpectedStream& expected : kSampleStreams) {
      SCOPED_TRACE(expected.id);
      ASSERT_TRUE(byId.contains(expected.id));
      for (const auto& [key, value] : expected.fields)
        EXPECT_EQ(byId[expected.id][key], value) << key;
    }
  }
}

// --- The builder ---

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
  if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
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
      Probe("stream=index,id,codec_name:packet=stream_index,pts,dts", path);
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
