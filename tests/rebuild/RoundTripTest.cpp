// SPDX-License-Identifier: GPL-2.0-or-later
// Rebuilt files read back by an independent reader and by our own: ffprobe
// lists exactly the kept streams under their ids, and Demux of the rebuilt
// file gives, stream by stream, the same payload bytes as Demux of the source.
// For every kind of stream, on encoded streams wrapped into an EVO, and on the
// sample disc.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/AppState.h"
#include "evobuild/EvoBuilder.h"
#include "operations/Demux.h"
#include "operations/ReadEvo.h"
#include "rebuild/Rebuild.h"
#include "support/Commands.h"
#include "support/RecordingHost.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using Slot = std::pair<Kind, int>;

bool HaveFfmpeg() {
  return fixture::Installed({"ffmpeg", "ffprobe"});
}

// "codec id" per stream, sorted, without the navigation packets: "dts 0x88".
std::vector<std::string> ProbeStreams(const std::string& path) {
  std::vector<std::string> streams;
  for (std::string text :
       fixture::Lines(fixture::Ffprobe("-show_entries stream=codec_name,id -of csv=p=0", path))) {
    while (!text.empty() && text.back() == '\r') text.pop_back();
    std::replace(text.begin(), text.end(), ',', ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();  // empty fields
    // Side data of a stream comes on lines of its own, empty in csv.
    if (!text.empty() && text.rfind("dvd_nav_packet", 0) != 0) streams.push_back(text);
  }
  std::sort(streams.begin(), streams.end());
  return streams;
}

const char* KindName(Kind kind) {
  return kind == Kind::Video ? "video" : kind == Kind::Audio ? "audio" : "subpicture";
}

// The payload of every ticked slot, by Demux into its own folder.
std::map<Slot, Bytes> DemuxTicked(RecordingHost& host, const std::string& folder) {
  fs::create_directories(folder);
  host.output_folder = folder;
  host.bDemuxClick();
  std::map<Slot, Bytes> payload;
  for (Kind kind : {Kind::Video, Kind::Audio, Kind::Subpicture}) {
    const std::string ext = kind == Kind::Video   ? host.extensions.video
                            : kind == Kind::Audio ? host.extensions.audio
                                                  : host.extensions.subpicture;
    for (int slot = 0; slot < (kind == Kind::Video ? 2 : 16); ++slot) {
      if (!host.Slot(kind, slot).ticked) continue;
      payload[{kind, slot}] = fixture::ReadBytes(OutputFileName(
          folder, host.controls.Names().output_base_name, host.Slot(kind, slot).label, ext));
    }
  }
  return payload;
}

// A stream kept by the rebuild: its slot in the source and in the rebuilt file.
struct Kept {
  Kind kind;
  int from;
  int to;
};

// One round trip: Read EVO over the source (and its follow-on file when
// continuing), only the given slots ticked, Rebuild, and Demux of the source;
// then Read EVO of the rebuilt file, which ticks every stream it finds, and
// Demux of it. Checks that the rebuilt file holds exactly the kept streams,
// with the same payload, and returns the rebuilt file's path.
std::string RoundTrip(const fixture::TempDir& dir, const std::string& source,
                      const std::vector<Slot>& ticks, const std::vector<Kept>& kept,
                      bool continue_option) {
  AppState state;
  RecordingHost host{state};
  host.options.continue_series = continue_option;
  host.controls.EVOadj(source);
  host.bCheckClick();
  for (Kind kind : {Kind::Video, Kind::Audio, Kind::Subpicture}) {
    for (int slot = 0; slot < SlotCount(kind); ++slot) {
      const bool ticked = std::find(ticks.begin(), ticks.end(), Slot{kind, slot}) != ticks.end();
      if (ticked) {
        EXPECT_TRUE(host.Slot(kind, slot).enabled) << KindName(kind) << " " << slot;
      }
      host.controls.Tick(kind, slot, ticked);
    }
  }
  fs::create_directories(dir.File("rebuilt"));
  host.output_folder = dir.File("rebuilt");
  host.bRebuildClick();
  const std::string rebuilt =
      dir.File("rebuilt/" + host.controls.Names().output_base_name + ".rebuilt.EVO");
  const std::map<Slot, Bytes> original = DemuxTicked(host, dir.File("demux"));

  host.options.continue_series = false;
  host.controls.EVOadj(rebuilt);
  host.bCheckClick();
  const std::map<Slot, Bytes> again = DemuxTicked(host, dir.File("demux-rebuilt"));

  std::vector<Slot> expected_slots;
  for (const Kept& k : kept) expected_slots.push_back({k.kind, k.to});
  std::sort(expected_slots.begin(), expected_slots.end());
  std::vector<Slot> found_slots;
  for (const auto& [slot, bytes] : again) found_slots.push_back(slot);
  EXPECT_EQ(found_slots, expected_slots) << "the streams Read EVO finds in the rebuilt file";
  for (const Kept& k : kept) {
    SCOPED_TRACE(std::string(KindName(k.kind)) + " slot " + std::to_string(k.from) + " to " +
                 std::to_string(k.to));
    const auto a = original.find({k.kind, k.from});
    const auto b = again.find({k.kind, k.to});
    if (a == original.end() || b == again.end()) {
      ADD_FAILURE() << "no Demux output";
      continue;
    }
    EXPECT_FALSE(a->second.empty());
    EXPECT_TRUE(a->second == b->second)
        << a->second.size() << " bytes against " << b->second.size();
  }
  return rebuilt;
}

// ---------------------------------------------------------------------------
// Every kind on its own: two streams of one kind (or a disc of two kinds),
// some ticked.

// Elementary streams encoded by FFmpeg, two of each codec (a second tone or
// picture, so the two streams of a case differ); the sample disc's VC-1; and
// made-up payloads for LPCM and subpictures, whose kind readers take from the
// stream id.
class Payloads {
 public:
  static Payloads& Get() {
    static Payloads payloads;
    return payloads;
  }
  const std::string& Error() const { return error_; }
  const Bytes& operator[](const std::string& name) { return payloads_[name]; }

 private:
  Payloads() {
    if (!HaveFfmpeg()) {
      error_ = "ffmpeg or ffprobe is missing";
      return;
    }
    const std::string video = "-f lavfi -i testsrc=rate=25:size=";
    const std::string audio = "-f lavfi -i sine=sample_rate=48000:frequency=";
    struct Job {
      std::string name, arguments;  // ffmpeg's, before the output
    };
    std::vector<Job> jobs;
    for (int k : {0, 1}) {
      const std::string n = std::to_string(k);
      const std::string size = k == 0 ? "176x144" : "160x128";
      const std::string tone = k == 0 ? "440" : "660";
      jobs.push_back({"mpeg2." + n, video + size + " -t 0.5 -c:v mpeg2video -f mpeg2video"});
      jobs.push_back({"h264." + n, video + size +
                                       " -t 0.5 -pix_fmt yuv420p -c:v libx264 -preset ultrafast "
                                       "-f h264"});
      jobs.push_back({"ac3." + n, audio + tone + " -t 0.5 -c:a ac3 -f ac3"});
      jobs.push_back({"eac3." + n, audio + tone + " -t 0.5 -c:a eac3 -f eac3"});
      jobs.push_back({"dts." + n, audio + tone + " -t 0.5 -c:a dca -strict -2 -f dts"});
      jobs.push_back(
          {"truehd." + n, audio + tone + " -t 0.5 -ac 2 -c:a truehd -strict -2 -f truehd"});
    }
    for (const Job& job : jobs) {
      const std::string path = dir_.File(job.name);
      if (fixture::Ffmpeg(job.arguments, path) != 0) {
        error_ = "encoding " + job.name + " failed";
        return;
      }
      payloads_[job.name] = fixture::ReadBytes(path);
    }
    for (int k : {0, 1}) {
      const std::string n = std::to_string(k);
      Bytes made(6000);
      for (std::size_t i = 0; i < made.size(); ++i) made[i] = uint8_t(0x40 + (i * (7 + k)) % 0x80);
      payloads_["made." + n] = made;  // no zero byte, so no start code inside
    }
    // FFmpeg writes no VC-1: the sample disc's stream, cut at two lengths.
    const std::string disc =
        std::string(VANTREL_BINARY_DIR) + "/samples/disc/HVDVD_TS/FEATURE_1.EVO";
    const std::string vc1 = dir_.File("vc1");
    if (fs::exists(disc) && fixture::FfmpegCopy(disc, "0:v:0", vc1) == 0) {
      const Bytes es = fixture::ReadBytes(vc1);
      payloads_["vc1.0"] = Bytes(es.begin(), es.begin() + std::min<std::size_t>(es.size(), 120000));
      payloads_["vc1.1"] = Bytes(es.begin(), es.begin() + std::min<std::size_t>(es.size(), 80000));
    }
  }

  fixture::TempDir dir_;
  std::map<std::string, Bytes> payloads_;
  std::string error_;
};

struct Source {
  fixture::Stream stream;
  std::string payload;  // a name of Payloads
};

struct KindCase {
  const char* name;
  std::vector<Source> streams;
  std::vector<Slot> ticked;
  std::vector<Kept> kept;
  std::vector<std::string> probe;  // ffprobe of the rebuilt file
};

void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.name;
}

using fixture::AudioSubstream;
using fixture::H264Video;
using fixture::LpcmSubstream;
using fixture::MlpSubstream;
using fixture::Mpeg2Video;
using fixture::SubpictureSubstream;
using fixture::Vc1Video;
constexpr Kind kVideo = Kind::Video;
constexpr Kind kAudio = Kind::Audio;
constexpr Kind kSub = Kind::Subpicture;

const KindCase kKindCases[] = {
    {"vc1_renumbered",
     {{Vc1Video(0), "vc1.0"}, {Vc1Video(1), "vc1.1"}},
     {{kVideo, 1}},
     {{kVideo, 1, 0}},
     {"vc1 0xfd55"}},
    {"mpeg2_renumbered",
     {{Mpeg2Video(0), "mpeg2.0"}, {Mpeg2Video(1), "mpeg2.1"}},
     {{kVideo, 1}},
     {{kVideo, 1, 0}},
     {"mpeg2video 0x1e0"}},
    {"h264_renumbered",
     {{H264Video(0), "h264.0"}, {H264Video(1), "h264.1"}},
     {{kVideo, 1}},
     {{kVideo, 1, 0}},
     {"h264 0x1e2"}},
    {"ac3_keeps_its_id",
     {{AudioSubstream(0x80), "ac3.0"}, {AudioSubstream(0x81), "ac3.1"}},
     {{kAudio, 1}},
     {{kAudio, 1, 1}},
     {"ac3 0x81"}},
    {"eac3_renumbered",
     {{AudioSubstream(0xC0), "eac3.0"}, {AudioSubstream(0xC1), "eac3.1"}},
     {{kAudio, 1}},
     {{kAudio, 1, 0}},
     {"eac3 0xc0"}},
    {"eac3_above_0xc8_keeps_its_id",
     {{AudioSubstream(0xCA), "eac3.0"}, {AudioSubstream(0xCB), "eac3.1"}},
     {{kAudio, 11}},
     {{kAudio, 11, 11}},
     {"eac3 0xcb"}},
    {"dts_renumbered",
     {{AudioSubstream(0x88), "dts.0"}, {AudioSubstream(0x89), "dts.1"}},
     {{kAudio, 1}},
     {{kAudio, 1, 0}},
     {"dts 0x88"}},
    {"lpcm_keeps_its_id",
     {{LpcmSubstream(0xA2), "made.0"}, {LpcmSubstream(0xA3), "made.1"}},
     {{kAudio, 3}},
     {{kAudio, 3, 3}},
     {"pcm_dvd 0xa3"}},
    {"truehd_keeps_its_id",
     {{MlpSubstream(0xB0), "truehd.0"}, {MlpSubstream(0xB1), "truehd.1"}},
     {{kAudio, 1}},
     {{kAudio, 1, 1}},
     {"truehd 0xb1"}},
    {"subpicture_renumbered",
     {{SubpictureSubstream(0x20), "made.0"}, {SubpictureSubstream(0x21), "made.1"}},
     {{kSub, 1}},
     {{kSub, 1, 0}},
     {"dvd_subtitle 0x20"}},
    // FFmpeg does not know extended subpictures: only Demux can tell.
    {"extended_subpicture_keeps_its_id",
     {{SubpictureSubstream(0x60), "made.0"}, {SubpictureSubstream(0x61), "made.1"}},
     {{kSub, 1}},
     {{kSub, 1, 1}},
     {}},
    {"h264_and_ac3_all_kept",
     {{H264Video(0), "h264.0"}, {AudioSubstream(0x80), "ac3.0"}},
     {{kVideo, 0}, {kAudio, 0}},
     {{kVideo, 0, 0}, {kAudio, 0, 0}},
     {"ac3 0x80", "h264 0x1e2"}},
};

class KindRoundTrip : public ::testing::TestWithParam<KindCase> {
 protected:
  fixture::TempDir dir;
};

TEST_P(KindRoundTrip, KeptStreamsReadBackTheSame) {
  const KindCase& c = GetParam();
  Payloads& payloads = Payloads::Get();
  if (!payloads.Error().empty()) GTEST_SKIP() << payloads.Error();
  fixture::EvoBuilder evo;
  evo.NavPack(1, 2);
  for (const Source& s : c.streams) {
    if (payloads[s.payload].empty()) GTEST_SKIP() << "no " << s.payload << " (the sample disc)";
    evo.Packs(s.stream, payloads[s.payload], 90000);
  }
  const std::string source = dir.Write("HVDVD_TS/FEATURE_1.EVO", evo.Data());

  const std::string rebuilt = RoundTrip(dir, source, c.ticked, c.kept, false);
  EXPECT_EQ(ProbeStreams(rebuilt), c.probe);
}

INSTANTIATE_TEST_SUITE_P(Rebuild, KindRoundTrip, ::testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The sample disc, over FEATURE_1.EVO and its follow-on file.

class SampleDiscRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy of its own: a source is locked while it is read.
    source_ = fixture::CopySampleDisc(dir);
    if (source_.empty()) GTEST_SKIP() << "the sample disc was not built (it needs ffmpeg)";
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffprobe is missing";
  }

  fixture::TempDir dir;
  std::string source_;
};

// VC-1 0, DTS (audio slot 1) and subpicture 0: Dolby Digital Plus 0xC0 is
// gone, DTS 0x89 is the first audio stream now, and the streams of the kinds
// that keep their ids (LPCM, Dolby Digital, the extended subpicture) are
// left out with their boxes.
TEST_F(SampleDiscRoundTrip, TheSelectedStreamsUnderNewIds) {
  const std::vector<std::string> original = ProbeStreams(source_);
  ASSERT_NE(std::find(original.begin(), original.end(), "eac3 0xc0"), original.end());
  const std::string rebuilt = RoundTrip(dir, source_, {{kVideo, 0}, {kAudio, 1}, {kSub, 0}},
                                        {{kVideo, 0, 0}, {kAudio, 1, 0}, {kSub, 0, 0}}, true);
  EXPECT_EQ(ProbeStreams(rebuilt),
            (std::vector<std::string>{"dts 0x88", "dvd_subtitle 0x20", "vc1 0xfd55"}));
}

// Everything ticked: the rebuilt disc holds every stream of the original, the
// Dolby Digital, LPCM and extended subpicture streams under their own ids.
TEST_F(SampleDiscRoundTrip, EveryStreamTickedKeepsEveryStream) {
  const std::vector<Slot> all = {{kVideo, 0}, {kAudio, 0}, {kAudio, 1}, {kAudio, 2},
                                 {kAudio, 3}, {kSub, 0},   {kSub, 1}};
  std::vector<Kept> kept;
  for (const auto& [kind, slot] : all) kept.push_back({kind, slot, slot});
  const std::string rebuilt = RoundTrip(dir, source_, all, kept, true);
  EXPECT_EQ(ProbeStreams(rebuilt), ProbeStreams(source_));
  EXPECT_EQ(ProbeStreams(rebuilt).size(), 6u);
}

}  // namespace
}  // namespace vantrel
