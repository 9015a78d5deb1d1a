// SPDX-License-Identifier: GPL-2.0-or-later
// Short streams encoded by FFmpeg, wrapped into an EVO and scanned: the header
// report lines must agree with what ffprobe, and FFmpeg's header trace, read
// from the same elementary streams, and the facts the scanner keeps must give
// the same lines and fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "analysers/Reports.h"
#include "engine/AppState.h"
#include "engine/File.h"
#include "engine/Scanner.h"
#include "evobuild/EvoBuilder.h"
#include "support/Commands.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using Fields = std::map<std::string, std::string>;
using Lines = std::vector<std::string>;

using fixture::Ffprobe;

// The suite skips rather than fails when either tool is missing from the path.
bool HaveFfmpeg() {
  return fixture::Installed({"ffmpeg", "ffprobe"});
}

// "key=value" lines, the first value of each key.
Fields KeyValues(const std::string& text) {
  // emplace leaves an existing key alone, so a repeated key keeps its first value; lines without
  // '=' are skipped, and a value may itself hold '='.
  Fields fields;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    auto eq = line.find('=');
    if (eq != std::string::npos) fields.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return fields;
}

// What ffprobe reads of the first stream, first packet and first frame.
Fields Probe(const std::string& path) {
  const std::string common = "-of default=noprint_wrappers=1 ";
  // Three ffprobe runs: stream entries, then the size of the first packet and the sample count of
  // the first frame. A key ffprobe does not print ends up as an empty string through operator[].
  Fields fields = KeyValues(Ffprobe(
      common + "-show_entries stream=sample_rate,bit_rate,channel_layout,width,height,r_frame_rate,"
               "profile,level,display_aspect_ratio",
      path));
  Fields first =
      KeyValues(Ffprobe(common + "-read_intervals %+#1 -show_entries packet=size", path));
  fields["packet_size"] = first["size"];
  first = KeyValues(Ffprobe(common + "-read_intervals %+#1 -show_entries frame=nb_samples", path));
  fields["nb_samples"] = first["nb_samples"];
  return fields;
}

// Header fields as FFmpeg's trace_headers filter prints them ("name ... = value"),
// the first value of each.
Fields TraceHeaders(const std::string& path) {
  Fields fields;
  std::istringstream lines(fixture::Output("ffmpeg -nostdin -hide_banner -v trace -i " +
                                           fixture::Quote(path) +
                                           " -c copy -bsf:v trace_headers -f null - 2>&1"));
  // Only trace_headers lines with a " = " are used; the last " = " on the line separates the
  // value.
  for (std::string line; std::getline(lines, line);) {
    if (line.find("[trace_headers") == std::string::npos) continue;
    auto eq = line.rfind(" = ");
    if (eq == std::string::npos) continue;
    std::istringstream words(line.substr(line.find(']') + 1, eq));
    std::string offset, name;
    // The text after the filter tag starts with an offset, then the field name; the first value of
    // each name is kept, as in KeyValues.
    words >> offset >> name;
    fields.emplace(name, line.substr(eq + 3));
  }
  return fields;
}

// The lines after an announcement up to the next line that is not a detail
// line, without the first-PTS line of the scanner.
Lines Section(const Lines& log, const std::string& announcement) {
  Lines section;
  auto it = std::find(log.begin(), log.end(), announcement);
  // A missing announcement gives a single line naming it, so a comparison fails with that text
  // rather than an empty list.
  if (it == log.end()) return {"(no \"" + announcement + "\")"};
  // Detail lines start with two spaces; the first line without them ends the section.
  for (++it; it != log.end() && it->rfind("  ", 0) == 0; ++it) {
    if (it->rfind("   First PTS = ", 0) != 0) section.push_back(*it);
  }
  return section;
}

// The Dolby channel mode of an FFmpeg channel layout.
std::string DolbyMode(const std::string& layout) {
  if (layout == "mono") return "1/0";
  if (layout == "stereo") return "2/0";
  // Prefix matches so that variants such as "5.1(side)" also give 3/2; any unknown layout comes
  // back as "?" and the layout, so a mismatch shows which one.
  if (layout.rfind("5.1", 0) == 0 || layout.rfind("5.0", 0) == 0) return "3/2";
  return "?" + layout;
}

// The DTS texts of a sample rate in Hz and a bit rate in bit/s.
std::string DtsRate(const std::string& hz) {
  if (hz == "48000") return "48 kHz";
  if (hz == "44100") return "44,1 kHz";
  if (hz == "32000") return "32 kHz";
  return "?" + hz;
}
// The thousands are the integer part and a single decimal is taken from the hundreds: 1411200
// gives "1411,2", 768000 gives "768" with no fraction.
std::string DtsKbits(const std::string& bits) {
  std::string k = std::to_string(std::stol(bits) / 1000);
  if (long rest = std::stol(bits) % 1000) k += "," + std::to_string(rest / 100);
  return k;
}

// ffprobe frame-rate fractions mapped to the scanner's texts; any other comes back as "?" and the
// fraction.
std::string Mpeg2FrameRate(const std::string& fraction) {
  const Fields names = {{"24000/1001", "23.976"}, {"24/1", "24"}, {"25/1", "25"},
                        {"30000/1001", "29.97"},  {"30/1", "30"}, {"50/1", "50"},
                        {"60000/1001", "59.94"},  {"60/1", "60"}};
  auto it = names.find(fraction);
  return it == names.end() ? "?" + fraction : it->second;
}

struct Encoded {
  std::string path;
  Fields probe;
  Fields trace;
};

class RealStreams : public testing::Test {
 protected:
  // Runs once for the whole suite: encodes each stream, probes it, wraps all five into one EVO and
  // scans it, keeping the log and the facts in static members the tests share.
  static void SetUpTestSuite() {
    if (!HaveFfmpeg()) return;
    dir_ = new fixture::TempDir;
    const std::string audio = "-f lavfi -i anullsrc=sample_rate=48000:channel_layout=";
    const std::string video = "-f lavfi -i testsrc=size=1920x1080:rate=";
    struct Job {
      const char* name;
      std::string arguments;  // of ffmpeg, before the output
    };
    const Job jobs[] = {
        {"a.eac3", audio + "5.1 -t 0.2 -c:a eac3 -b:a 384k -f eac3"},
        {"a.ac3", audio + "stereo -t 0.2 -c:a ac3 -b:a 448k -f ac3"},
        {"a.dts", audio + "5.1 -t 0.2 -c:a dca -strict -2 -f dts"},
        {"v.m2v", video + "30000/1001 -t 0.2 -c:v mpeg2video -b:v 15M -maxrate 20M -bufsize 9M "
                          "-f mpeg2video"},
        {"v.h264", video + "24000/1001 -t 0.2 -pix_fmt yuv420p -c:v libx264 -profile:v high "
                           "-level 4.1 -x264-params aud=1 -f h264"},
    };
    streams_ = new std::map<std::string, Encoded>;
    for (const Job& job : jobs) {
      Encoded e;
      e.path = dir_->File(job.name);
      // On a failed encode the error is recorded and setup stops; SetUp then fails every test with
      // that message.
      if (fixture::Ffmpeg(job.arguments, e.path) != 0) {
        encode_error_ = std::string("encoding ") + job.name + " failed";
        return;
      }
      e.probe = Probe(e.path);
      // Only the video files, whose names start with 'v', get a header trace.
      if (job.name[0] == 'v') e.trace = TraceHeaders(e.path);
      (*streams_)[job.name] = e;
    }

    fixture::EvoBuilder evo;
    // The tests expect the scanner to announce the E-AC-3, AC-3 and DTS packs as audio streams 0,
    // 1 and 2, and the MPEG-2 and H.264 packs as video streams 0 and 1.
    evo.NavPack(2, 3)
        .Packs(fixture::Mpeg2Video(0), fixture::ReadBytes(Path("v.m2v")), {90000, 87000})
        .Packs(fixture::AudioSubstream(0xC0), fixture::ReadBytes(Path("a.eac3")), 90000)
        .Packs(fixture::AudioSubstream(0xC1), fixture::ReadBytes(Path("a.ac3")), 90000)
        .Packs(fixture::AudioSubstream(0x8A), fixture::ReadBytes(Path("a.dts")), 90000)
        .Packs(fixture::H264Video(1), fixture::ReadBytes(Path("v.h264")), {90000, 87000});
    const std::string evo_path = dir_->Write("HVDVD_TS/FEATURE_1.EVO", evo.Data());

    AppState state;
    RecordingHost host{state};
    InputFile source;
    source.Open(evo_path);
    // A scan of the whole file; the recording host gathers every report line.
    demux(state, source, ScanMode::Scan, host.options, host.Report());
    log_ = new Lines(host.lines);
    // The facts arrays are copied out so they outlive the local state.
    audio_facts_ = new std::array<std::optional<AudioSlotFacts>, 16>(state.audio_facts);
    video_facts_ = new std::array<std::optional<VideoSlotFacts>, 2>(state.video_facts);
  }

  // Pointers are reset after deletion so that a later run of the suite starts from null.
  static void TearDownTestSuite() {
    delete log_;
    delete streams_;
    delete dir_;
    delete audio_facts_;
    delete video_facts_;
    audio_facts_ = nullptr;
    video_facts_ = nullptr;
    log_ = nullptr;
    streams_ = nullptr;
    dir_ = nullptr;
  }

  void SetUp() override {
    // Must match the check in SetUpTestSuite, which leaves the log null when the tools are
    // missing.
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
    ASSERT_TRUE(encode_error_.empty()) << encode_error_;
    ASSERT_NE(log_, nullptr);
  }

  // operator[] inserts an empty entry for an unknown name, so a mistyped name gives an empty path
  // or empty fields rather than an error.
  static std::string Path(const std::string& name) { return (*streams_)[name].path; }
  static const Fields& ProbeOf(const std::string& name) { return (*streams_)[name].probe; }
  static const Fields& TraceOf(const std::string& name) { return (*streams_)[name].trace; }

  static inline fixture::TempDir* dir_ = nullptr;
  static inline std::map<std::string, Encoded>* streams_ = nullptr;
  static inline Lines* log_ = nullptr;
  static inline std::array<std::optional<AudioSlotFacts>, 16>* audio_facts_ = nullptr;
  static inline std::array<std::optional<VideoSlotFacts>, 2>* video_facts_ = nullptr;
  static inline std::string encode_error_;
};

TEST_F(RealStreams, DolbyDigitalPlus51) {
  const Fields& p = ProbeOf("a.eac3");
  // Each block holds 256 samples, so a first frame of 1536 samples gives 6 blocks.
  const int blocks = std::stoi(p.at("nb_samples")) / 256;
  Lines lines = Section(*log_, "Dolby Digital Plus audio stream 0 found!");
  ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "   Stream 0 is Dolby Digital Plus");
  EXPECT_EQ(lines[1], "   frame size = " + p.at("packet_size") +
                          ", number of blocks per frame = " + std::to_string(blocks));
  EXPECT_EQ(lines[2],
            "   bitrate = " + p.at("bit_rate") + ", sampling rate = " + p.at("sample_rate"));
  // The bsid is not compared, only the mode before it and the LFE flag after it.
  const std::string mode = "   mode = " + DolbyMode(p.at("channel_layout")) + ", bsid = ";
  const std::string lfe = ", lfe on =1";
  EXPECT_EQ(lines[3].rfind(mode, 0), 0u) << lines[3];
  EXPECT_TRUE(lines[3].size() > lfe.size() &&
              lines[3].compare(lines[3].size() - lfe.size(), lfe.size(), lfe) == 0)
      << lines[3];
  EXPECT_EQ(p.at("bit_rate"), "384000");  // the fixture is what it is meant to be
}

TEST_F(RealStreams, DolbyDigitalStereoInAPlusStream) {
  const Fields& p = ProbeOf("a.ac3");
  Lines lines = Section(*log_, "Dolby Digital Plus audio stream 1 found!");
  ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "   Stream 1 is Dolby Digital");
  EXPECT_EQ(lines[1],
            "   bitrate = " + p.at("bit_rate") + ", sampling rate = " + p.at("sample_rate"));
  EXPECT_EQ(lines[2].rfind("   mode = " + DolbyMode(p.at("channel_layout")) + ", bsid = ", 0), 0u)
      << lines[2];
  EXPECT_EQ(p.at("bit_rate"), "448000");
}

TEST_F(RealStreams, DtsCore) {
  const Fields& p = ProbeOf("a.dts");
  Lines lines = Section(*log_, "DTS HD (DTS) audio stream 2 found!");
  // Every core frame whose sync word lies in the first chunk is reported alike.
  ASSERT_GE(lines.size(), 7u) << testing::PrintToString(lines);
  // Each reported core frame is seven lines, so the count must be a multiple of seven.
  ASSERT_EQ(lines.size() % 7, 0u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "   PCM core samples = 32");
  EXPECT_EQ(lines[1],
            "   PCM sample blocks = " + std::to_string(std::stoi(p.at("nb_samples")) / 32));
  EXPECT_EQ(lines[2],
            "   Primary frame byte size = " + std::to_string(std::stoi(p.at("packet_size")) - 1));
  EXPECT_EQ(lines[3], p.at("channel_layout").rfind("5.1", 0) == 0
                          ? "   Audio channel arrangement = C + L + R + LR + SR"
                          : "   Audio channel arrangement = ?" + p.at("channel_layout"));
  EXPECT_EQ(lines[4], "   Core audio sampling frequency = " + DtsRate(p.at("sample_rate")));
  EXPECT_EQ(lines[5], "   Transmission bitrate = " + DtsKbits(p.at("bit_rate")) + " kbit/s");
  EXPECT_EQ(lines[6].rfind("   LFE present = present (IF:", 0), 0u) << lines[6];
  // Every later frame's lines must equal the matching line of the first frame.
  for (std::size_t i = 7; i < lines.size(); ++i) EXPECT_EQ(lines[i], lines[i % 7]);
}

TEST_F(RealStreams, Mpeg2Video) {
  const Fields& p = ProbeOf("v.m2v");
  const Fields& t = TraceOf("v.m2v");
  ASSERT_TRUE(t.count("bit_rate_value") && t.count("progressive_sequence"));
  EXPECT_EQ(Section(*log_, "MPEG-2 video stream 0 found!"),
            (Lines{"   Sequence Header found", "   0 frames before first Sequence Header",
                   "   size = " + p.at("width") + "x" + p.at("height"),
                   "   Aspect ratio = " + p.at("display_aspect_ratio"),
                   "   Frame rate = " + Mpeg2FrameRate(p.at("r_frame_rate")),
                   "  Sequence header bitrate = " +
                       std::to_string(std::stol(t.at("bit_rate_value")) * 400) + " bps",
                   "   Progressive Sequence = " + t.at("progressive_sequence")}));
  EXPECT_EQ(p.at("width") + "x" + p.at("height") + " " + p.at("r_frame_rate"),
            "1920x1080 30000/1001");
}

TEST_F(RealStreams, H264HighProfileWithDelimiters) {
  const Fields& p = ProbeOf("v.h264");
  const Fields& t = TraceOf("v.h264");
  ASSERT_EQ(t.count("primary_pic_type"), 1u);
  // primary_pic_type 0 on the first delimiter is why the expected count line reads 0 frames.
  ASSERT_EQ(t.at("primary_pic_type"), "0");  // the stream starts with an I-only access unit
  EXPECT_EQ(Section(*log_, "H.264 video stream 1 found!"),
            (Lines{"   0 frames before first I-frame", "   " + p.at("profile") + " Profile",
                   "   Level = " + p.at("level")}));
  EXPECT_EQ(p.at("profile") + " " + p.at("level"), "High 41");
}

// The report of a slot the scanner kept, of the kind expected.
template <typename Facts, typename SlotFacts>
const Facts& Kept(const std::optional<SlotFacts>& slot) {
  // A static default lets a failed lookup still return a reference the caller can read.
  static const Facts none{};
  if (!slot || !slot->report || !std::holds_alternative<Facts>(*slot->report)) {
    ADD_FAILURE() << "no report of the expected kind";
    return none;
  }
  // The scanner keeps the PTS in two forms, and both must equal the 90000 the packs were given.
  EXPECT_EQ(slot->first_pts, 90000u);  // every stream's first packet is stamped 90000
  EXPECT_EQ(slot->first_pts33, 90000u);
  return std::get<Facts>(*slot->report);
}

std::string Text(const FieldList& fields, const std::string& name) {
  // The first field with the name decides: a string is returned as is and an int64 in decimal; if
  // no field of that name holds either, a marker naming the field is returned.
  for (const Field& field : fields) {
    if (field.name != name) continue;
    if (const auto* text = std::get_if<std::string>(&field.value)) return *text;
    if (const auto* number = std::get_if<int64_t>(&field.value)) return std::to_string(*number);
  }
  return "(no " + name + ")";
}

// The facts kept for each slot, formatted again, are the lines the scan
// logged; their fields say what ffprobe says.
TEST_F(RealStreams, KeptFactsGiveTheLoggedLinesAndTheProbedValues) {
  const auto& audio = *audio_facts_;
  const auto& video = *video_facts_;
  const Ac3Facts& eac3 = Kept<Ac3Facts>(audio[0]);
  const Ac3Facts& ac3 = Kept<Ac3Facts>(audio[1]);
  const DtsFacts& dts = Kept<DtsFacts>(audio[2]);
  const Mpeg2Facts& mpeg2 = Kept<Mpeg2Facts>(video[0]);
  const H264Facts& h264 = Kept<H264Facts>(video[1]);
  // Formatting the kept facts again under the same stream numbers must rebuild each section of the
  // log exactly.
  EXPECT_EQ(FormatAc3(eac3, 0), Section(*log_, "Dolby Digital Plus audio stream 0 found!"));
  EXPECT_EQ(FormatAc3(ac3, 1), Section(*log_, "Dolby Digital Plus audio stream 1 found!"));
  EXPECT_EQ(FormatDts(dts), Section(*log_, "DTS HD (DTS) audio stream 2 found!"));
  EXPECT_EQ(FormatMpeg2(mpeg2), Section(*log_, "MPEG-2 video stream 0 found!"));
  EXPECT_EQ(FormatH264(h264), Section(*log_, "H.264 video stream 1 found!"));

  for (const auto& [facts, name] : {std::pair{&eac3, "a.eac3"}, std::pair{&ac3, "a.ac3"}}) {
    EXPECT_EQ(Text(facts->Fields(), "bit_rate"), ProbeOf(name).at("bit_rate")) << name;
    EXPECT_EQ(Text(facts->Fields(), "sample_rate"), ProbeOf(name).at("sample_rate")) << name;
  }
  EXPECT_EQ(Text(dts.Fields(), "sample_rate"), ProbeOf("a.dts").at("sample_rate"));
  EXPECT_EQ(Text(dts.Fields(), "frame_size"), ProbeOf("a.dts").at("packet_size"));
  EXPECT_EQ(Text(mpeg2.Fields(), "width") + "x" + Text(mpeg2.Fields(), "height"),
            ProbeOf("v.m2v").at("width") + "x" + ProbeOf("v.m2v").at("height"));
  EXPECT_EQ(Text(h264.Fields(), "profile"), ProbeOf("v.h264").at("profile"));
  EXPECT_EQ(Text(h264.Fields(), "level_idc"), ProbeOf("v.h264").at("level"));
  // Slots without a stream keep nothing.
  EXPECT_FALSE(audio[3].has_value());
}

}  // namespace
}  // namespace vantrel
