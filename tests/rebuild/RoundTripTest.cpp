// The rebuilt sample disc read back by independent and by our own readers:
// ffprobe lists exactly the kept streams under their new ids, and Demux of the
// rebuilt file gives the same elementary streams as Demux of the original.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "host/Host.h"
#include "operations/Demux.h"
#include "operations/ReadEvo.h"
#include "rebuild/Rebuild.h"
#include "support/RecordingHost.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

bool HaveFfprobe() {
  return std::system("ffprobe -version >/dev/null 2>&1") == 0;
}

// "codec id" per stream, sorted: "dts 0x88".
std::vector<std::string> ProbeStreams(const std::string& path) {
  const std::string command =
      "ffprobe -v error -show_entries stream=codec_name,id -of csv=p=0 '" + path + "'";
  std::vector<std::string> streams;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return streams;
  char line[256];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::replace(text.begin(), text.end(), ',', ' ');
    streams.push_back(text);
  }
  pclose(pipe);
  std::sort(streams.begin(), streams.end());
  return streams;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy of its own: a source is locked while it is read.
    const std::string feature1 = fixture::CopySampleDisc(dir);
    if (feature1.empty()) GTEST_SKIP() << "the sample disc was not built (it needs ffmpeg)";
    disc_ = feature1.substr(0, feature1.rfind('/') + 1);
    if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is missing";
  }

  // Read EVO over the source and its follow-on file, then the selection:
  // VC-1 0, DTS (audio slot 1) and subpicture 0.
  void ReadAndSelect(const std::string& source) {
    host.SetSourcePath(source);
    EVOadj(state, host);
    bCheckClick(state, host);
    for (int slot = 0; slot < 16; ++slot) {
      Tick(host, Kind::Audio, slot, slot == 1);
      Tick(host, Kind::Subpicture, slot, slot == 0);
    }
  }

  fixture::TempDir dir;
  std::string disc_;  // the copy's HVDVD_TS folder
  AppState state;
  RecordingHost host;
};

TEST_F(RoundTripTest, RebuiltDiscKeepsTheSelectedStreamsUnderNewIds) {
  fs::create_directories(dir.File("rebuilt"));
  fs::create_directories(dir.File("demux"));
  fs::create_directories(dir.File("demux-rebuilt"));

  ReadAndSelect(disc_ + "FEATURE_1.EVO");
  ASSERT_EQ(state.Streams.AudioSlots[1], 0x89);
  host.output_folder = dir.File("rebuilt");
  bRebuildClick(state, host);
  const std::string rebuilt = dir.File("rebuilt/FEATURE_1_FEATURE_2.rebuilt.EVO");
  ASSERT_TRUE(fs::exists(rebuilt));

  // Dolby Digital Plus 0xC0 is gone, DTS 0x89 is the first audio stream now,
  // and the kinds the rebuild does not renumber (LPCM, Dolby Digital, the
  // extended subpicture) carry substream 0xFF, which no reader takes up.
  const std::vector<std::string> original = ProbeStreams(disc_ + "FEATURE_1.EVO");
  ASSERT_NE(std::find(original.begin(), original.end(), "eac3 0xc0"), original.end());
  EXPECT_EQ(ProbeStreams(rebuilt), (std::vector<std::string>{"dts 0x88", "dvd_nav_packet 0x1bf",
                                                             "dvd_subtitle 0x20", "vc1 0xfd55"}));

  // Demux of the original's selected streams over both files.
  host.output_folder = dir.File("demux");
  bDemuxClick(state, host);

  // Demux of the rebuilt file, after Read EVO found its streams.
  host.continue_option = false;
  host.SetSourcePath(rebuilt);
  EVOadj(state, host);
  bCheckClick(state, host);
  EXPECT_EQ(state.Streams.AudioSlots[0], 0x88);
  EXPECT_EQ(state.Streams.AudioSlots[1], -1);
  host.output_folder = dir.File("demux-rebuilt");
  bDemuxClick(state, host);

  const std::pair<std::string, std::string> pairs[] = {
      {"FEATURE_1_FEATURE_2.VC-1.stream.0.mpv", "FEATURE_1_FEATURE_2.rebuilt.VC-1.stream.0.mpv"},
      {"FEATURE_1_FEATURE_2.DTSHD.stream.01.mpa",
       "FEATURE_1_FEATURE_2.rebuilt.DTSHD.stream.00.mpa"},
      {"FEATURE_1_FEATURE_2.Subpicture.00.sup", "FEATURE_1_FEATURE_2.rebuilt.Subpicture.00.sup"},
  };
  for (const auto& [from_original, from_rebuilt] : pairs) {
    SCOPED_TRACE(from_original);
    const std::string a = ReadText(dir.File("demux/" + from_original));
    const std::string b = ReadText(dir.File("demux-rebuilt/" + from_rebuilt));
    EXPECT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << a.size() << " bytes against " << b.size();
  }
}

}  // namespace
}  // namespace vantrel
