// SPDX-License-Identifier: GPL-2.0-or-later
// The measurement of a made Matroska file and the corrections it leads to,
// on the concert disc's title (two clips whose pictures each start a packet,
// audio at +10, -10, +30 and -20 ms): files that real mkvmerge made with a
// track shifted at the start or after the join are measured as shifted by
// that much and get the correction that undoes it; a title whose source says
// otherwise after the join is corrected by the fallback mux; one that cannot
// be corrected ends in an error that names the track, with the file kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/FileNames.h"
#include "operations/Api.h"
#include "operations/MatroskaCheck.h"
#include "operations/MatroskaSync.h"
#include "support/Commands.h"
#include "support/MatroskaProbe.h"
#include "support/RecordingHost.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

using fixture::Quote;

bool HaveTools() {
  return fixture::Installed({"mkvmerge", "mkvpropedit"});
}

// The concert's title as a front end hands it over: Read EVO over its clips,
// the streams ticked and named by the title, the job planned.
struct Concert {
  fixture::TempDir dir;
  std::vector<std::string> clips;
  AppState state;
  RecordingHost host{state};
  MatroskaRequest request;

  bool Make() {
    const std::string disc_folder = fixture::CopyConcertDisc(dir);
    if (disc_folder.empty()) return false;
    const Disc disc = OpenDisc(disc_folder);
    const TitleRun run = MakeTitleRun(disc, 1);
    clips = run.series.files;
    host.options.details = false;
    const ReadEvoResult found = ReadEvo(state, run.series, host.options, host.Report());
    StreamSelection selection;
    ResetSelection(selection);
    SelectListedTracks(selection, run.tracks);
    request.series = run.series;
    request.streams = found.streams;
    request.file_streams = found.file_streams;
    request.selection = selection.Ticked();
    request.labels = selection.LabelsOf();
    request.title = run.title;
    request.default_language = disc.model.default_language;
    fs::create_directories(dir.File("out"));
    request.output = dir.File("out/Concert.mkv");
    host.Clear();
    return true;
  }
};

// The concert's audio against the video, in both clips, in milliseconds.
const std::vector<double> kConcertAudio = {10, -10, 30, -20};

std::vector<CheckedTrack> ConcertTracks() {
  std::vector<CheckedTrack> tracks;
  for (std::size_t t = 0; t < kConcertAudio.size(); ++t) {
    tracks.push_back({static_cast<int>(t) + 2, Kind::Audio, {kConcertAudio[t], kConcertAudio[t]}});
  }
  return tracks;
}

TEST(MatroskaSyncTest, AShiftedTrackIsMeasuredWhereItIsAndGetsTheCorrectionThatUndoesIt) {
  if (!HaveTools()) GTEST_SKIP() << "mkvmerge or mkvpropedit is missing";
  Concert concert;
  if (!concert.Make()) GTEST_SKIP() << "the concert disc was not built";
  // mkvmerge's ids in each clip: 0 video, 1 AC-3, 2 DTS, 3 TrueHD, 4 E-AC-3;
  // written in the title's order E-AC-3, DTS, TrueHD, AC-3.
  const std::string order = " --track-order 0:0,0:4,0:2,0:3,0:1";
  struct Case {
    const char* what;
    std::string first, second;  // options in front of each clip
    std::size_t track;          // the shifted track, an index into kConcertAudio
    std::size_t clip;
    double shift;
  };
  const Case cases[] = {
      {"E-AC-3 late at the start", "--sync 4:10 ", "", 0, 0, 10},
      {"DTS early at the start", "--sync 2:-6 ", "", 1, 0, -6},
      {"TrueHD late after the join", "", "--sync 3:25 ", 2, 1, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string mkv = concert.dir.File("out/shifted.mkv");
    ASSERT_EQ(fixture::RunQuietly("mkvmerge -o " + Quote(mkv) +
                                  " --generate-chapters when-appending --append-mode file "
                                  "--no-subtitles " +
                                  c.first + Quote(concert.clips[0]) + " + --no-subtitles " +
                                  c.second + Quote(concert.clips[1]) + order),
              0);
    const std::vector<TrackOffsets> offsets = MeasureOffsets(mkv, 1, ConcertTracks(), 2);
    ASSERT_EQ(offsets.size(), 4u);
    const char* codecs[] = {"E-AC-3", "DTS", "TrueHD", "AC-3"};
    for (std::size_t t = 0; t < offsets.size(); ++t) {
      EXPECT_EQ(offsets[t].codec, codecs[t]);
      for (std::size_t clip = 0; clip < 2; ++clip) {
        ASSERT_TRUE(offsets[t].Error(clip)) << t << " " << clip;
        const double expected = t == c.track && clip == c.clip ? c.shift : 0;
        EXPECT_NEAR(*offsets[t].Error(clip), expected, kSyncToleranceMs) << t << " " << clip;
      }
    }
    EXPECT_EQ(TracksOff(offsets), std::vector<std::size_t>{c.track});

    MuxTweaks tweaks;
    tweaks.sync_ms.assign(2, std::vector<int>(5, 0));
    EXPECT_TRUE(AddCorrections(offsets, 2, tweaks));
    std::vector<std::vector<int>> expected(2, std::vector<int>(5, 0));
    expected[c.clip][c.track + 1] = -static_cast<int>(c.shift);
    EXPECT_EQ(tweaks.sync_ms, expected);
  }
}

// The title as the window or vantrel-cli makes it: every track in place, one
// summary line, the file's offsets in the result.
TEST(MatroskaSyncTest, TheConcertIsMeasuredInSyncAndSaysSoInOneLine) {
  if (!HaveTools()) GTEST_SKIP() << "mkvmerge or mkvpropedit is missing";
  Concert concert;
  if (!concert.Make()) GTEST_SKIP() << "the concert disc was not built";
  const MatroskaResult made =
      MakeMatroska(concert.state, concert.request, concert.host.options, concert.host.Report());
  ASSERT_EQ(made.output, concert.request.output);
  const std::vector<std::string>& lines = concert.host.lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Tracks 2, 3, 4 and 5: within 1 ms of the source against the video at "
                      "the start and after the join."),
            lines.end());
  ASSERT_EQ(made.offsets.size(), 4u);
  for (std::size_t t = 0; t < 4; ++t) {
    for (std::size_t clip = 0; clip < 2; ++clip) {
      ASSERT_TRUE(made.offsets[t].in_source_ms[clip]);
      EXPECT_NEAR(*made.offsets[t].in_source_ms[clip], kConcertAudio[t], 0.01);
      EXPECT_NEAR(*made.offsets[t].Error(clip), 0, kSyncToleranceMs);
    }
  }
  // The playlist's chapters, not the marks of the clips the check used.
  const MatroskaFacts facts = ReadMatroskaFacts(made.output);
  ASSERT_EQ(facts.chapters.size(), 2u);
  EXPECT_EQ(facts.chapters[0].name, "Overture");
  EXPECT_EQ(facts.chapters[1].name, "Encore");

  // The subpicture units are HD DVD's with 32-bit offsets, which begin with
  // two zero bytes: each arrives whole, decodes and keeps its time, also
  // after the join.
  EXPECT_TRUE(made.warnings.empty()) << made.warnings.front();
  const std::vector<std::string> rects = fixture::Lines(
      fixture::Output("ffprobe -v error -select_streams s:0 -show_frames -show_entries "
                      "subtitle=num_rects -of csv=p=0 " +
                      fixture::Quote(made.output)));
  EXPECT_EQ(rects.size(), 5u);
  for (const std::string& count : rects) EXPECT_GE(std::stoi(count), 1);
  const std::vector<fixture::UnitTime> times =
      fixture::UnitTimes(made.output, concert.clips, {{5, "0x20"}});
  EXPECT_EQ(times.size(), 5u);
  for (const fixture::UnitTime& t : times) {
    EXPECT_NEAR(t.in_matroska, t.in_source, 0.001 + 1e-9) << t.clip;
  }
  EXPECT_NE(times.back().clip, times.front().clip);
}

// The source says the DTS of the first clip starts 12 ms later than mkvmerge
// puts it: the probe, muxed while the whole file is, finds that; the mux of
// the file is stopped and made once more with the correction, and no second
// mux after the measurement is needed.
TEST(MatroskaSyncTest, ATrackOffAtTheStartIsFoundByTheProbeAndMuxedOnceMore) {
  if (!HaveTools()) GTEST_SKIP() << "mkvmerge or mkvpropedit is missing";
  Concert concert;
  if (!concert.Make()) GTEST_SKIP() << "the concert disc was not built";
  for (FoundStream& stream : concert.request.file_streams[0]) {
    if (stream.kind == Kind::Audio && stream.slot == 1) *stream.first_pts33 += 1080;
  }
  const MatroskaResult made =
      MakeMatroska(concert.state, concert.request, concert.host.options, concert.host.Report());
  const std::vector<std::string>& lines = concert.host.lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Audio track 3 (DTS, Deutsch): placed 12.0 ms early by mkvmerge; corrected "
                      "to +12.0 ms"),
            lines.end())
      << ::testing::PrintToString(lines);
  EXPECT_EQ(std::find(lines.begin(), lines.end(),
                      "The tracks are placed otherwise than the first seconds showed: muxing "
                      "again."),
            lines.end());
  ASSERT_EQ(made.sync_ms.size(), 2u);
  EXPECT_EQ(made.sync_ms[0][2], 12);
  ASSERT_EQ(made.offsets.size(), 4u);
  EXPECT_NEAR(*made.offsets[1].in_file_ms[0], 2, kSyncToleranceMs);
  EXPECT_NEAR(*made.offsets[1].Error(1), 0, kSyncToleranceMs);
  EXPECT_EQ(fixture::FolderNames(concert.dir.File("out")), std::vector<std::string>{"Concert.mkv"});
}

// The source says the E-AC-3 of the second clip starts 30 ms later than
// mkvmerge puts it: the probe of the first clip cannot see that, so the
// whole file is muxed again with the correction for the second clip's track.
TEST(MatroskaSyncTest, ATrackOffAfterTheJoinIsCorrectedByASecondMux) {
  if (!HaveTools()) GTEST_SKIP() << "mkvmerge or mkvpropedit is missing";
  Concert concert;
  if (!concert.Make()) GTEST_SKIP() << "the concert disc was not built";
  for (FoundStream& stream : concert.request.file_streams[1]) {
    if (stream.kind == Kind::Audio && stream.slot == 0) *stream.first_pts33 += 2700;
  }
  const MatroskaResult made =
      MakeMatroska(concert.state, concert.request, concert.host.options, concert.host.Report());
  const std::vector<std::string>& lines = concert.host.lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Audio track 2 (E-AC-3, English): placed 30.0 ms early by mkvmerge at the "
                      "join to clip 2 (CONCERT_2.EVO); corrected to +30.0 ms"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Tracks 3, 4 and 5: within 1 ms of the source against the video at the "
                      "start and after the join."),
            lines.end());
  ASSERT_EQ(made.sync_ms.size(), 2u);
  EXPECT_EQ(made.sync_ms[1][1], 30);
  EXPECT_NEAR(*made.offsets[0].in_file_ms[1], 40, kSyncToleranceMs);
}

// A source whose commentary starts five seconds before the picture: mkvmerge
// cannot place it so (a track cannot start before the file does), the error
// names the track and its offsets, and the file is kept under its name.
TEST(MatroskaSyncTest, ATrackThatCannotBeCorrectedEndsInAnErrorAndTheFileIsKept) {
  if (!HaveTools()) GTEST_SKIP() << "mkvmerge or mkvpropedit is missing";
  Concert concert;
  if (!concert.Make()) GTEST_SKIP() << "the concert disc was not built";
  for (FoundStream& stream : concert.request.file_streams[0]) {
    if (stream.kind == Kind::Audio && stream.slot == 3) *stream.first_pts33 -= 450000;
  }
  try {
    MakeMatroska(concert.state, concert.request, concert.host.options, concert.host.Report());
    FAIL() << "no error";
  } catch (const Error& e) {
    const std::string text = e.what();
    EXPECT_EQ(text.rfind("The Matroska file \"" + concert.request.output +
                             "\" is out of sync: Audio track 5 (AC-3, Commentary) at the start: ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("the source -5020.0 ms"), std::string::npos) << text;
    EXPECT_NE(text.find("the file is kept as it is."), std::string::npos) << text;
  }
  EXPECT_TRUE(fs::is_regular_file(concert.request.output));
  // Nothing else is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(concert.dir.File("out"))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"Concert.mkv"});
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

// Read XPL on the sample disc selects the feature's title for FEATURE_1.EVO;
// a FEATURE_1.EVO of another disc, without a playlist, chosen afterwards gets
// none of it, though its file names are the same; a source of the same disc
// keeps it.
TEST(MatroskaSyncTest, APlaylistReadForAnotherDiscsSourceNamesNoTrack) {
  fixture::TempDir dir;
  const std::string feature = fixture::CopySampleDisc(dir);
  if (feature.empty()) GTEST_SKIP() << "the sample disc was not built";
  const std::string other = dir.File("other/HVDVD_TS/FEATURE_1.EVO");
  fs::create_directories(FolderPart(other));
  fs::copy_file(feature, other);
  fs::copy_file(FolderPart(feature) + "FEATURE_2.EVO", FolderPart(other) + "FEATURE_2.EVO");

  AppState state;
  RecordingHost host(state);
  host.controls.EVOadj(feature);
  host.bReadXPLClick();
  ASSERT_TRUE(host.controls.SelectedTitleJob());
  EXPECT_TRUE(host.controls.TitleJobFor(feature));
  EXPECT_TRUE(host.controls.TitleJobFor(FolderPart(feature) + "EPISODE_1.EVO"));

  host.controls.EVOadj(other);
  EXPECT_FALSE(host.controls.TitleJobFor(other));
}

}  // namespace
}  // namespace vantrel
