// SPDX-License-Identifier: GPL-2.0-or-later
// The operations as a front end calls them: values in, results as data out,
// over a source series of any length, and the selection rules that
// vantrel-cli and the window share.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "evobuild/BitWriter.h"
#include "evobuild/EvoBuilder.h"
#include "operations/Api.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using fixture::Bytes;
using fixture::EvoBuilder;
using Lines = std::vector<std::string>;

// Each test gets a fresh AppState, a RecordingHost bound to it and its own temporary directory.
// The host is declared after state because its initializer takes state, and members are
// initialized in declaration order.
class ApiTest : public ::testing::Test {
 protected:
  AppState state;
  RecordingHost host{state};
  fixture::TempDir dir;
};

TEST_F(ApiTest, ReadEvoReturnsTheStreamsWithTheirIdsTimesAndReports) {
  // kBit32 sets the bit above the low 32 bits of a 33-bit PTS. Streams given it report it in
  // first_pts33, while first_pts keeps only the low 32 bits.
  constexpr uint64_t kBit32 = 1ull << 32;
  EvoBuilder evo;
  // The video pack is given two time values. Only the first, kBit32 | 0x9000, shows up below as
  // the video stream's first_pts33.
  evo.Pack(fixture::Vc1Video(0), Join({Vc1SequenceHeader({}), {0, 0, 1, 0x0D}}),
           {kBit32 | 0x9000, 0x8000})
      .Pack(fixture::AudioSubstream(0xC2), Eac3Frame({}), 0x7000)
      .Pack(fixture::AudioSubstream(0x81), Bytes(40, 0x5A), 0x7100)
      .Pack(fixture::SubpictureSubstream(0x21), Bytes(20, 1), kBit32 | 0x9500)
      .Pack(fixture::SubpictureSubstream(0x63), Bytes(20, 2), 0x9600)
      .Pack(fixture::SubpictureSubstream(0x35), Bytes(20, 3), 0x9700);
  const std::string path = dir.Write("HVDVD_TS/FEATURE_1.EVO", evo.Data());

  const ReadEvoResult read = ReadEvo(state, SourceSeries::Of({path}), host.options, host.Report());

  EXPECT_EQ(read.series.base_name, "FEATURE_1");
  ASSERT_EQ(read.files.size(), 1u);
  EXPECT_EQ(read.files[0].path, path);
  EXPECT_EQ(read.files[0].size, static_cast<int64_t>(evo.Data().size()));
  EXPECT_EQ(read.frame_count[0], 1);
  // The smallest is taken across every stream's first PTS. Here 0x7000 from the DD+ pack is below
  // 0x7100, 0x9600, 0x9700 and both values that carry kBit32.
  EXPECT_EQ(read.smallest_first_pts, 0x7000u);
  EXPECT_FALSE(read.cancelled || read.fast_check_stopped);

  struct Expected {
    Kind kind;
    int slot;
    uint8_t stream_id;
    std::optional<uint8_t> sub_id;
    const char* type_name;
    const char* label;
    std::optional<uint64_t> first_pts33;
  };
  // The expected order is by kind, video then audio then subpicture, and by slot within a kind,
  // not by pack order. For example, sub id 0xC2 is packed before 0x81 but lands in audio slot 2,
  // after 0x81 in slot 1. Video labels end in one digit and the others in two.
  const Expected expected[] = {
      {Kind::Video, 0, 0xFD, 0x55, "VC-1.stream", "VC-1.stream.0", kBit32 | 0x9000},
      {Kind::Audio, 1, 0xBD, 0x81, "DD.stream", "DD.stream.01", 0x7100},
      {Kind::Audio, 2, 0xBD, 0xC2, "DD+.stream", "DD+.stream.02", 0x7000},
      {Kind::Subpicture, 1, 0xBD, 0x21, "Subpicture", "Subpicture.01", kBit32 | 0x9500},
      {Kind::Subpicture, 3, 0xBD, 0x63, "Ext.Subpicture", "Ext.Subpicture.03", std::nullopt},
      // Slot 21 has no box and no type name, but it is a stream found.
      {Kind::Subpicture, 21, 0xBD, 0x35, "", ".21", 0x9700},
  };
  // The ASSERT stops the test before the loop could index past expected when ReadEvo finds a
  // different number of streams.
  ASSERT_EQ(read.streams.size(), std::size(expected));
  for (std::size_t k = 0; k < read.streams.size(); ++k) {
    const FoundStream& found = read.streams[k];
    const Expected& e = expected[k];
    SCOPED_TRACE(e.label);
    EXPECT_EQ(found.kind, e.kind);
    EXPECT_EQ(found.slot, e.slot);
    EXPECT_EQ(found.stream_id, e.stream_id);
    EXPECT_EQ(found.sub_id, e.sub_id);
    EXPECT_EQ(found.type_name, e.type_name);
    EXPECT_EQ(found.label, e.label);
    EXPECT_EQ(found.first_pts33, e.first_pts33);
    // The 32 bits the log shows.
    EXPECT_EQ(found.first_pts,
              e.first_pts33 ? std::optional<uint32_t>(uint32_t(*e.first_pts33)) : std::nullopt);
  }
  // Only the VC-1 video and the DD+ audio carry a report here, and DD+ reports as Ac3Facts.
  ASSERT_TRUE(read.streams[0].video_report.has_value());
  EXPECT_TRUE(std::holds_alternative<Vc1Facts>(*read.streams[0].video_report));
  ASSERT_TRUE(read.streams[2].audio_report.has_value());
  EXPECT_TRUE(std::holds_alternative<Ac3Facts>(*read.streams[2].audio_report));
  EXPECT_FALSE(read.streams[1].audio_report.has_value());  // Dolby Digital has no report
  // After ReadEvo returns, the source must not be left open.
  EXPECT_TRUE(fixture::IsUnlocked(path));
}

// A run reads N files in order, named after all of them, with "Continue on"
// before each further file; the pair FEATURE_1/FEATURE_2 is the case N = 2.
TEST_F(ApiTest, ASeriesOfThreeFilesIsOneRunForEveryOperation) {
  // Each file holds one pack of audio sub id 0xC0 with ten bytes of value k and PTS 1000·k.
  // payload gathers the bare bytes Demux should write, and packs gathers the whole files that
  // Rebuild should reproduce.
  std::vector<std::string> files;
  Bytes payload, packs;
  for (int k = 1; k <= 3; ++k) {
    EvoBuilder evo;
    evo.Pack(fixture::AudioSubstream(0xC0), Bytes(10, uint8_t(k)), 1000 * k);
    files.push_back(dir.Write("PART_" + std::to_string(k) + ".EVO", evo.Data()));
    payload.insert(payload.end(), 10, uint8_t(k));
    packs.insert(packs.end(), evo.Data().begin(), evo.Data().end());
  }
  const SourceSeries series = SourceSeries::Of(files);
  // The series base name joins the stems of all files with "_".
  EXPECT_EQ(series.base_name, "PART_1_PART_2_PART_3");
  const std::string out = dir.File("out");
  fs::create_directories(out);

  const ReadEvoResult read = ReadEvo(state, series, host.options, host.Report());
  EXPECT_EQ(read.files.size(), 3u);
  // 000007D0 is 2000, the second file's PTS, shown as eight hex digits. The first five transcript
  // entries belong to the first file, so the slice starts at index 5.
  const Lines continued = {"log:Continue on PART_2.EVO",
                           "status0:Reading PART_2.EVO",
                           "log:Dolby Digital Plus audio stream 0 found!",
                           "log:   First PTS = 000007D0",
                           "log:Continue on PART_3.EVO",
                           "status0:Reading PART_3.EVO"};
  ASSERT_GE(host.transcript.size(), 11u);
  EXPECT_EQ(Lines(host.transcript.begin() + 5, host.transcript.begin() + 11), continued);

  // The job ticks audio slot 0 and reuses the label that ReadEvo reported for it. The output name
  // is built from that label.
  DemuxJob job;
  job.series = series;
  job.selection.audio[0] = true;
  job.labels.audio[0] = read.streams.at(0).label;
  job.output_folder = out;
  const DemuxResult demuxed = Demux(state, job, host.options, host.Report());
  ASSERT_EQ(demuxed.outputs, Lines{out + "/PART_1_PART_2_PART_3.DD+.stream.00.mpa"});
  EXPECT_EQ(fixture::ReadBytes(demuxed.outputs[0]), payload);
  EXPECT_FALSE(demuxed.cancelled);

  // Every pack belongs to the selected stream, so the rebuilt file must equal the three inputs
  // joined byte for byte.
  const RebuildResult rebuilt =
      Rebuild(state, RebuildJob{series, job.selection, out}, host.options, host.Report());
  EXPECT_EQ(rebuilt.output, out + "/PART_1_PART_2_PART_3.rebuilt.EVO");
  EXPECT_EQ(fixture::ReadBytes(rebuilt.output), packs);

  // A cancel in the second file leaves the third unread.
  host.Clear();
  host.CancelAt(1);
  EvoBuilder long_file;
  long_file.Pack(fixture::AudioSubstream(0xC0), Bytes(10, 2), 2000).FillTo(4 * 1024 * 1024 + 1);
  // The new content is written beside the file and renamed over it, so the series keeps the same
  // path while the whole file is swapped. The file is made larger than 4 MiB with filler after its
  // audio pack.
  fixture::WriteBytes(files[1] + ".new", long_file.Data());
  fs::rename(files[1] + ".new", files[1]);
  const DemuxResult cut = Demux(state, job, host.options, host.Report());
  EXPECT_TRUE(cut.cancelled);
  EXPECT_EQ(std::count(host.lines.begin(), host.lines.end(), "Continue on PART_3.EVO"), 0);
  // The output keeps the first file's ten bytes and the ten bytes of the second file's audio pack,
  // and nothing from the third file.
  EXPECT_EQ(fixture::ReadBytes(cut.outputs.at(0)), Join({Bytes(10, 1), Bytes(10, 2)}));
}

// vantrel-cli refuses a Demux or Rebuild by the same rules that enable the
// window's buttons.
TEST_F(ApiTest, TheRefusalsFollowTheButtonRule) {
  // Each case gives a source path, whether audio slot 4 is ticked, and the expected refusal
  // messages for Demux and Rebuild. An empty message means the operation is allowed.
  struct Case {
    const char* source;
    bool ticked;
    const char* demux;
    const char* rebuild;
  };
  // The cases show that the .EVO check ignores letter case, that no tick refuses both operations,
  // and that a .VOB source may be demuxed but not rebuilt.
  const Case cases[] = {
      {"/d/FEATURE_1.EVO", true, "", ""},
      {"/d/feature_1.evo", true, "", ""},
      {"/d/FEATURE_1.EVO", false, "No stream is selected: nothing to demux",
       "No stream is selected: nothing to rebuild"},
      {"/d/VTS_01_1.VOB", true, "", "Rebuild works on .EVO sources only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source) + (c.ticked ? " ticked" : ""));
    StreamSelection selection;
    // The selection is reset first, so slot 4 is the only slot that is enabled.
    ResetSelection(selection);
    selection.audio[4].enabled = true;
    selection.audio[4].ticked = c.ticked;
    EXPECT_EQ(DemuxRefusal(selection), c.demux);
    EXPECT_EQ(RebuildRefusal(selection, c.source), c.rebuild);

    // A separate window host per case shows the same slot. After cbVideoClick, its Demux and
    // Rebuild buttons must be enabled exactly when the matching refusal text is empty.
    RecordingHost window(state);
    window.controls.EVOadj(c.source);
    window.controls.SetSlot(Kind::Audio, 4, selection.audio[4]);
    window.controls.cbVideoClick();
    EXPECT_EQ(window.Enabled(Button::Demux), DemuxRefusal(selection).empty());
    EXPECT_EQ(window.Enabled(Button::Rebuild), RebuildRefusal(selection, c.source).empty());
  }
}

}  // namespace
}  // namespace vantrel
