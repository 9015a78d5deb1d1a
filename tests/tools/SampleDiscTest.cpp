// SPDX-License-Identifier: GPL-2.0-or-later
// FFmpeg and MKVToolNix as independent readers of the sample disc: the
// feature's two files hold the streams the disc tool writes, and in the
// episodes every stream the playlist lists is there, of the codec it names,
// with its first PTS set off from the video's by the amount the disc tool
// gives it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Commands.h"

namespace vantrel {
namespace {

const std::string kFolder = std::string(VANTREL_BINARY_DIR) + "/samples/disc/HVDVD_TS/";

using fixture::Record;

// --- The feature ---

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
  if (!fixture::Installed({"ffprobe"})) GTEST_SKIP() << "ffprobe is not installed";
  for (const char* name : {"FEATURE_1.EVO", "FEATURE_2.EVO"}) {
    SCOPED_TRACE(name);
    const std::string path = kFolder + name;
    ASSERT_TRUE(std::filesystem::exists(path));
    std::map<std::string, Record> byId;
    for (Record& record : fixture::FfprobeRecords(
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

// --- The episodes ---

struct EpisodeStream {
  const char* ffprobe_id;
  const char* ffprobe_codec;
  int channels;                // 0: not audio
  double offset_ms;            // first PTS against the video's
  const char* mkvmerge_codec;  // nullptr: mkvmerge lists no track for it
};

const EpisodeStream kStreams[] = {
    {"0xfd55", "vc1", 0, 0.0, "VC-1"},           {"0xc0", "eac3", 6, 12.0, "E-AC-3"},
    {"0x81", "ac3", 2, -10.5, "AC-3"},           {"0x8a", "dts", 6, 32.0, "DTS"},
    {"0xa3", "pcm_dvd", 2, -5.0, "PCM"},         {"0xb4", "truehd", 6, 20.0, "TrueHD"},
    {"0x20", "dvd_subtitle", 0, 500.0, nullptr}, {"0x21", "dvd_subtitle", 0, 750.0, nullptr},
};

TEST(SampleEpisodes, FfprobeAndMkvmergeReadEveryStream) {
  if (!std::filesystem::exists(kFolder + "EPISODE_1.EVO")) {
    GTEST_SKIP() << "the sample disc was not built (it needs ffmpeg)";
  }
  if (!fixture::Installed({"ffprobe", "mkvmerge"})) {
    GTEST_SKIP() << "ffprobe or mkvmerge is not installed";
  }
  // The first video frame of each file: the clock restarts, then jumps.
  const std::pair<const char*, double> files[] = {
      {"EPISODE_1.EVO", 1.0}, {"EPISODE_2.EVO", 0.7}, {"EPISODE_3.EVO", 600.0}};
  for (const auto& [name, video_start] : files) {
    SCOPED_TRACE(name);
    const std::string path = kFolder + name;
    const nlohmann::json probe = nlohmann::json::parse(fixture::Ffprobe(
        "-count_packets -show_entries stream=id,codec_name,channels,start_time,nb_read_packets "
        "-of json",
        path));
    std::map<std::string, nlohmann::json> by_id;
    for (const auto& stream : probe["streams"]) by_id[stream["id"].get<std::string>()] = stream;

    const nlohmann::json tracks =
        nlohmann::json::parse(fixture::Output("mkvmerge -J " + fixture::Quote(path)));
    EXPECT_TRUE(tracks["errors"].empty());
    std::map<int, std::string> mkv_codecs;  // by substream id, or 0x55 for the video
    for (const auto& track : tracks["tracks"]) {
      const auto& properties = track["properties"];
      mkv_codecs[properties.value("sub_stream_id", 0)] = track["codec"].get<std::string>();
    }

    for (const EpisodeStream& s : kStreams) {
      SCOPED_TRACE(s.ffprobe_id);
      ASSERT_TRUE(by_id.contains(s.ffprobe_id));
      const nlohmann::json& stream = by_id[s.ffprobe_id];
      EXPECT_EQ(stream["codec_name"], s.ffprobe_codec);
      if (s.channels > 0) {
        EXPECT_EQ(stream["channels"], s.channels);
      }
      EXPECT_GT(std::stoi(stream["nb_read_packets"].get<std::string>()), 1);
      const double start = std::stod(stream["start_time"].get<std::string>());
      EXPECT_NEAR((start - video_start) * 1000.0, s.offset_ms, 0.02);
      if (s.mkvmerge_codec != nullptr) {
        const int sub = std::stoi(std::string(s.ffprobe_id), nullptr, 16) & 0xFF;
        EXPECT_EQ(mkv_codecs[sub], s.mkvmerge_codec);
      }
    }
  }
}

}  // namespace
}  // namespace vantrel
