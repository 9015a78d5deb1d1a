// SPDX-License-Identifier: GPL-2.0-or-later
// vantrel-cli mkv on every sample title, read back by ffprobe as the
// independent reader: each audio track's offset against the video at the
// start and after each join is the source's within 1 ms; the --json report
// follows its schema and the documented example.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Commands.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

using fixture::Quote;
using fixture::Result;

bool HaveTools() {
  return fixture::Installed({"mkvmerge", "mkvpropedit", "ffprobe"});
}

Result Shell(const std::string& command, const fixture::TempDir& dir) {
  return fixture::Capture("cd " + Quote(dir.Path()) + " && " + command, dir);
}

// One EVO file as ffprobe sees it: each stream's start in milliseconds by
// its id ("0xfd55", "0xc0"), and the video packets.
struct SourceClip {
  std::map<std::string, double> start_ms;
  std::string video;
  std::vector<std::string> audio;  // by slot: the substream id less its kind's first
  long frames = 0;
};

SourceClip ProbeSource(const std::string& evo) {
  SourceClip clip;
  std::vector<std::pair<int, std::string>> audio;
  for (const fixture::Record& r : fixture::FfprobeRecords(
           "stream=id,codec_type,start_time,nb_read_packets -count_packets", evo)) {
    if (r.at("section") != "stream" || r.at("start_time") == "N/A") continue;
    const std::string id = r.at("id");
    clip.start_ms[id] = std::stod(r.at("start_time")) * 1000.0;
    if (r.at("codec_type") == "video") {
      clip.video = id;
      clip.frames = std::stol(r.at("nb_read_packets"));
    } else if (r.at("codec_type") == "audio") {
      audio.emplace_back(std::stoi(id, nullptr, 16) & 0x07, id);
    }
  }
  std::sort(audio.begin(), audio.end());
  for (const auto& [slot, id] : audio) clip.audio.push_back(id);
  return clip;
}

// Each stream's time stamps in the Matroska file, in milliseconds, sorted.
std::vector<std::vector<double>> ProbeMatroska(const std::string& mkv) {
  std::vector<std::vector<double>> times;
  for (const fixture::Record& r :
       fixture::FfprobeRecords("packet=stream_index,pts_time,dts_time", mkv)) {
    if (r.at("section") != "packet") continue;
    const auto index = static_cast<std::size_t>(std::stoi(r.at("stream_index")));
    const std::string& time = r.at("pts_time") != "N/A" ? r.at("pts_time") : r.at("dts_time");
    if (time == "N/A") continue;
    if (times.size() <= index) times.resize(index + 1);
    times[index].push_back(std::stod(time) * 1000.0);
  }
  for (auto& stream : times) std::sort(stream.begin(), stream.end());
  return times;
}

struct SampleTitle {
  const char* disc;  // "disc" or "concert"
  int number;
  std::vector<const char*> clips;
};

TEST(SyncCliTest, EverySampleTitleIsInSyncAtTheStartAndAfterEachJoinAsFfprobeReadsIt) {
  if (!HaveTools()) GTEST_SKIP() << "mkvmerge, mkvpropedit or ffprobe is missing";
  fixture::TempDir dir;
  if (fixture::CopySampleDisc(dir).empty() || fixture::CopyConcertDisc(dir).empty()) {
    GTEST_SKIP() << "the sample discs were not built";
  }
  const SampleTitle titles[] = {
      {"concert", 1, {"CONCERT_1.EVO", "CONCERT_2.EVO"}},
      {"disc", 4, {"EPISODE_1.EVO", "EPISODE_2.EVO", "EPISODE_3.EVO"}},
      {"disc", 2, {"FEATURE_1.EVO", "FEATURE_2.EVO"}},
  };
  for (const SampleTitle& title : titles) {
    const std::string name = std::string(title.disc) + std::to_string(title.number) + ".mkv";
    SCOPED_TRACE(name);
    // Video and audio here; the subpictures' times are checked with their
    // VobSub tracks (MatroskaEpisodes).
    const Result r = Shell(Quote(VANTREL_CLI) + " mkv " + title.disc + " --title " +
                               std::to_string(title.number) + " --no-details --sub none -o " + name,
                           dir);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find(" of the source against the video at the start and after "),
              std::string::npos)
        << r.out;

    const std::vector<std::vector<double>> mkv = ProbeMatroska(dir.File(name));
    std::size_t frames_before = 0;
    for (std::size_t k = 0; k < title.clips.size(); ++k) {
      SCOPED_TRACE(title.clips[k]);
      const SourceClip source =
          ProbeSource(dir.File(std::string(title.disc) + "/HVDVD_TS/" + title.clips[k]));
      ASSERT_EQ(mkv.size(), source.audio.size() + 1);
      ASSERT_LT(frames_before, mkv[0].size());
      // The clip's first frame: the frames of the clips before come first.
      const double video = mkv[0][frames_before];
      const double video_source = source.start_ms.at(source.video);
      double earliest = 0;
      for (const std::string& id : source.audio) {
        earliest = std::min(earliest, source.start_ms.at(id) - video_source);
      }
      for (std::size_t a = 0; a < source.audio.size(); ++a) {
        const double in_source = source.start_ms.at(source.audio[a]) - video_source;
        // The clip's packets begin where the clips before end: at the
        // earliest stream's start.
        const double join = k == 0 ? -1e9 : video + earliest - 0.5;
        const auto first = std::lower_bound(mkv[a + 1].begin(), mkv[a + 1].end(), join);
        ASSERT_NE(first, mkv[a + 1].end());
        EXPECT_NEAR(*first - video, in_source, 1.0) << source.audio[a];
      }
      frames_before += static_cast<std::size_t>(source.frames);
    }
  }
}

TEST(SyncCliTest, TheJsonReportFollowsItsSchemaAndTheDocumentedExample) {
  if (!HaveTools() || !fixture::Installed({"python3"})) GTEST_SKIP() << "a tool is missing";
  fixture::TempDir dir;
  if (fixture::CopyConcertDisc(dir).empty()) GTEST_SKIP() << "the concert disc was not built";
  const Result r =
      Shell(Quote(VANTREL_CLI) + " mkv concert --title 1 -o Concert.mkv --audio 0,1 --json", dir);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string report = dir.File("report.json");
  {
    std::FILE* file = std::fopen(report.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(r.out.c_str(), file);
    std::fclose(file);
  }
  EXPECT_EQ(fixture::RunQuietly("/usr/bin/python3 -m jsonschema -i " + Quote(report) + " " +
                                Quote(std::string(VANTREL_SOURCE_DIR) + "/docs/mkv.schema.json")),
            0);
  // docs/json.md shows this document; its last ```json block.
  const std::string doc = fixture::ReadText(std::string(VANTREL_SOURCE_DIR) + "/docs/json.md");
  const std::size_t open = doc.rfind("```json\n");
  ASSERT_NE(open, std::string::npos);
  const std::size_t close = doc.find("```\n", open + 8);
  EXPECT_EQ(nlohmann::json::parse(doc.substr(open + 8, close - open - 8)),
            nlohmann::json::parse(r.out));
}

}  // namespace
}  // namespace vantrel
