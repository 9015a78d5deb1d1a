// FFmpeg and MKVToolNix as independent readers of the sample disc's episodes:
// every stream the playlist lists is there, of the codec it names, with its
// first PTS set off from the video's by the amount the disc tool gives it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace vantrel {
namespace {

const std::string kFolder = std::string(VANTREL_BINARY_DIR) + "/samples/disc/HVDVD_TS/";

std::string Output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string text;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
    text.append(buffer.data(), n);
  return text;
}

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
  if (std::system("command -v ffprobe >/dev/null && command -v mkvmerge >/dev/null") != 0) {
    GTEST_SKIP() << "ffprobe or mkvmerge is not installed";
  }
  // The first video frame of each file: the clock restarts, then jumps.
  const std::pair<const char*, double> files[] = {
      {"EPISODE_1.EVO", 1.0}, {"EPISODE_2.EVO", 0.7}, {"EPISODE_3.EVO", 600.0}};
  for (const auto& [name, video_start] : files) {
    SCOPED_TRACE(name);
    const std::string path = kFolder + name;
    const nlohmann::json probe = nlohmann::json::parse(
        Output("ffprobe -v error -count_packets -show_entries "
               "stream=id,codec_name,channels,start_time,nb_read_packets -of json '" +
               path + "'"));
    std::map<std::string, nlohmann::json> by_id;
    for (const auto& stream : probe["streams"]) by_id[stream["id"].get<std::string>()] = stream;

    const nlohmann::json tracks = nlohmann::json::parse(Output("mkvmerge -J '" + path + "'"));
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
