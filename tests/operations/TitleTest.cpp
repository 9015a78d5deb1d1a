// SPDX-License-Identifier: GPL-2.0-or-later
// A disc title as a run: its clips as the series, its tracks labelled as
// Read XPL labels them, the title Read XPL selects for a source, the clips
// checked before a run, and the chapter file saved through the output layer.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "engine/FileNames.h"
#include "operations/Title.h"
#include "operations/StreamTimes.h"
#include "support/RecordingHost.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using fixture::ReadText;

namespace fs = std::filesystem;

// A copy of its own: the playlist is locked while it is read.
const std::string& kSamplePlaylist = fixture::SamplePlaylist();

void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A disc folder holding a copy of the sample playlist and, for each name, an
// EVO file of a few bytes in HVDVD_TS.
std::string SmallDisc(const fixture::TempDir& dir, const std::vector<std::string>& evo_names) {
  WriteText(dir.File("disc/ADV_OBJ/VPLST000.XPL"), ReadText(kSamplePlaylist));
  for (const std::string& name : evo_names) WriteText(dir.File("disc/HVDVD_TS/" + name), "EVO");
  return dir.File("disc");
}

using Tracks = std::vector<std::tuple<Kind, int, std::string>>;

Tracks Sorted(const std::vector<ListedTrack>& tracks) {
  Tracks sorted;
  for (const ListedTrack& t : tracks) sorted.emplace_back(t.kind, t.slot, t.label);
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

TEST(Title, TrackLabelsHaveReadXplsForm) {
  struct Case {
    Kind kind;
    int slot;
    std::string codec, channels, description, label;
  };
  const Case cases[] = {
      {Kind::Video, 0, "VC-1", "", "Main", "VC-1.stream.0"},
      {Kind::Video, 1, "VC-1", "", "", "VC-1.stream.1"},
      {Kind::Audio, 0, "DD+", "6", "English", "DD+.6ch.stream.00.English"},
      {Kind::Audio, 9, "LPCM", "", "Score", "LPCM.stream.09.Score"},
      {Kind::Audio, 15, "DTS", "6", "", "DTS.6ch.stream.15."},
      {Kind::Subpicture, 10, "2bitRLC", "2", "Deutsch", "2bitRLC.stream.10.Deutsch"},
      {Kind::Audio, 2, "", "", "Q&A <Live>", ".stream.02.Q&A <Live>"},
  };
  for (const Case& c : cases) {
    PlaylistTrack track;
    track.attributes.codec = c.codec;
    track.attributes.channels = c.channels;
    track.description = c.description;
    EXPECT_EQ(TrackLabel(c.kind, c.slot, track), c.label);
  }
}

// Each title of the sample disc run as a title, and Read XPL on the same
// playlist for the title's first clip: the same tracks, slots and labels, and
// TitleOfSource names the title Read XPL shows.
TEST(Title, RunsOfTheSampleTitlesAgreeWithReadXpl) {
  const Disc disc = OpenDisc(kSamplePlaylist);
  ASSERT_EQ(disc.model.titles.size(), 4u);
  for (const PlaylistTitle& title : disc.model.titles) {
    SCOPED_TRACE(title.number);
    const TitleRun run = MakeTitleRun(disc, title.number);
    EXPECT_TRUE(run.skipped.empty());
    ASSERT_EQ(run.series.files.size(), title.clips.size());
    for (std::size_t k = 0; k < title.clips.size(); ++k) {
      EXPECT_EQ(run.series.files[k], ClipPath(disc.paths, title.clips[k]));
    }

    AppState state;
    RecordingHost host(state);
    const std::string source = title.clips.front().evo;
    const PlaylistJob job{kSamplePlaylist, "VPLST000.XPL", CutExt(source), source};
    const ReadXplResult read = ReadXpl(state, job, host.Report());
    EXPECT_EQ(Sorted(run.tracks), Sorted(read.tracks));
    ASSERT_TRUE(read.tree);
    EXPECT_EQ(read.tree->nodes[0].children[1], "Name: " + title.name);
    EXPECT_EQ(TitleOfSource(disc.model, job), &title);
  }

  const TitleRun episodes = MakeTitleRun(disc, 4);
  EXPECT_EQ(episodes.series.base_name, "EPISODE_1_EPISODE_2_EPISODE_3");
  EXPECT_EQ(episodes.series.files.back(),
            (fs::path(fixture::SamplePlaylistRoot()) / "HVDVD_TS/EPISODE_3.EVO").string());
  std::vector<std::string> labels;
  for (const ListedTrack& track : episodes.tracks) labels.push_back(track.label);
  EXPECT_EQ(labels, (std::vector<std::string>{
                        "VC-1.stream.0", "DD+.6ch.stream.00.English", "DD.2ch.stream.01.Deutsch",
                        "DTS.6ch.stream.02.English", "LPCM.2ch.stream.03.Deutsch",
                        "MLP.6ch.stream.04.Commentary", "2bitRLC.stream.00.English",
                        "2bitRLC.stream.01.Deutsch"}));

  try {
    FindDiscTitle(disc, 7);
    ADD_FAILURE() << "title 7 was found";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Title 7 is not in playlist \"" + kSamplePlaylist + "\". It has titles 1, 2, 3, 4.");
  }
}

// The names Read XPL looks for after a run over further files: the joined
// base name, then the source's own.
TEST(Title, TitleOfSourceLooksForTheBaseNameThenTheSourcesOwn) {
  const Disc disc = OpenDisc(kSamplePlaylist);
  struct Case {
    std::string base_name, source_name;
    int title;  // 0: none
  };
  const Case cases[] = {
      {"FEATURE_1_FEATURE_2", "FEATURE_1.EVO", 2},
      {"EPISODE_1_EPISODE_2_EPISODE_3", "EPISODE_1.EVO", 4},
      {"EPISODE_2_EPISODE_3", "EPISODE_2.EVO", 4},
      {"FEATURE_10", "FEATURE_10.EVO", 3},
      {"MOVIE", "MOVIE.EVO", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base_name);
    const PlaylistTitle* title =
        TitleOfSource(disc.model, PlaylistJob{kSamplePlaylist, "", c.base_name, c.source_name});
    EXPECT_EQ(title != nullptr ? title->number : 0, c.title);
  }

  // A longer name listed first is no match for the shorter one.
  const std::string xml = R"(<Playlist><TitleSet>
    <Title titleNumber="3"><PrimaryAudioVideoClip titleTimeBegin="00:00:00:00"
      titleTimeEnd="00:00:01:00" src="file:///dvddisc/HVDVD_TS/FEATURE_10.MAP"/></Title>
    <Title titleNumber="2"><PrimaryAudioVideoClip titleTimeBegin="00:00:00:00"
      titleTimeEnd="00:00:01:00" src="file:///dvddisc/HVDVD_TS/FEATURE_1.MAP"/></Title>
    </TitleSet></Playlist>)";
  const PlaylistModel model = ParsePlaylist(
      std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()), "VPLST000.XPL");
  for (const auto& [base_name, number] : {std::pair{"FEATURE_1", 2}, {"FEATURE_10", 3}}) {
    const PlaylistTitle* title =
        TitleOfSource(model, PlaylistJob{"", "", base_name, std::string(base_name) + ".EVO"});
    ASSERT_NE(title, nullptr) << base_name;
    EXPECT_EQ(title->number, number) << base_name;
  }
}

TEST(Title, TracksWithoutASlotAreSkippedWithAMessage) {
  const std::string xml = R"(<Playlist><MediaAttributeList>
      <AudioAttributeItem index="1" codec="DD" channels="2"/></MediaAttributeList>
    <TitleSet><Title titleNumber="5"><PrimaryAudioVideoClip titleTimeBegin="00:00:00:00"
        titleTimeEnd="00:00:01:00" src="file:///dvddisc/HVDVD_TS/A.MAP">
      <Video track="17" mediaAttr="1"/>
      <Audio track="1" streamNumber="16" mediaAttr="1" description="Last"/>
      <Audio track="2" streamNumber="17" mediaAttr="1" description="Beyond"/>
      <Audio track="3" streamNumber="16" mediaAttr="1" description="Again"/>
    </PrimaryAudioVideoClip></Title></TitleSet></Playlist>)";
  Disc disc;
  disc.paths = {"VPLST000.XPL", "HVDVD_TS"};
  disc.model = ParsePlaylist(std::span(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()),
                             "VPLST000.XPL");
  const TitleRun run = MakeTitleRun(disc, 5);
  ASSERT_EQ(run.tracks.size(), 1u);
  EXPECT_EQ(run.tracks[0].slot, 15);
  EXPECT_EQ(run.tracks[0].label, "DD.2ch.stream.15.Last");
  EXPECT_EQ(run.skipped, (std::vector<std::string>{
                             "Title 5: Video track 17: track 17 is outside 1 to 16, no stream "
                             "labelled",
                             "Title 5: Audio track 2: streamNumber 17 is outside 1 to 16, no "
                             "stream labelled",
                             "Title 5: Audio track 3: streamNumber 16 is listed by an earlier "
                             "track, which keeps it"}));
  EXPECT_EQ(run.series.files, std::vector<std::string>{"HVDVD_TS/A.EVO"});
}

TEST(Title, CheckClipsNamesTheClipThatCannotBeRead) {
  fixture::TempDir dir;
  const std::string disc_path = SmallDisc(dir, {"EPISODE_1.EVO", "EPISODE_3.EVO"});
  const TitleRun run = MakeTitleRun(OpenDisc(disc_path), 4);
  const std::string second = disc_path + "/HVDVD_TS/EPISODE_2.EVO";
  try {
    CheckClips(run);
    ADD_FAILURE() << "a missing clip passed";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Clip 2 of title 4 is missing: \"" + second + "\".");
  }
  ASSERT_EQ(mkfifo(second.c_str(), 0600), 0);
  try {
    CheckClips(run);
    ADD_FAILURE() << "a FIFO clip passed";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), NotRegularFileMessage(second));
  }
  fs::remove(second);
  WriteText(second, "EVO");
  EXPECT_NO_THROW(CheckClips(run));
  for (const std::string& file : run.series.files) EXPECT_TRUE(fixture::IsUnlocked(file));
}

TEST(Title, SaveChapterFileWritesThroughTheOutputLayer) {
  fixture::TempDir dir;
  const std::string disc_path = SmallDisc(dir, {"EPISODE_1.EVO"});
  const Disc disc = OpenDisc(disc_path + "/");
  const PlaylistTitle& episodes = FindDiscTitle(disc, 4);
  AppState state;
  RecordingHost host(state);

  const std::string ogm = dir.File("episodes.txt");
  WriteText(ogm, std::string(5000, 'x'));  // an older, longer file is emptied first
  SaveChapterFile(disc, episodes, ChapterFormat::Ogm, ogm, host.Report());
  EXPECT_EQ(ReadText(ogm), OgmChapters(episodes));
  EXPECT_EQ(host.lines, std::vector<std::string>{"Creating " + ogm});
  EXPECT_TRUE(fixture::IsUnlocked(ogm));

  // The playlist and a clip, also through a link, are never written over.
  const std::string playlist = disc.paths.playlist;
  const std::string link = dir.File("clip-link.xml");
  fs::create_symlink(disc_path + "/HVDVD_TS/EPISODE_1.EVO", link);
  for (const std::string& target : {playlist, link}) {
    SCOPED_TRACE(target);
    EXPECT_THROW(SaveChapterFile(disc, episodes, ChapterFormat::Matroska, target, host.Report()),
                 Error);
  }
  EXPECT_EQ(ReadText(playlist), ReadText(kSamplePlaylist));
  EXPECT_EQ(ReadText(disc_path + "/HVDVD_TS/EPISODE_1.EVO"), "EVO");

  // No chapters: the error comes before any file is made.
  const std::string none = dir.File("trailer.xml");
  EXPECT_THROW(SaveChapterFile(disc, FindDiscTitle(disc, 1), ChapterFormat::Matroska, none,
                               host.Report()),
               Error);
  EXPECT_FALSE(fs::exists(none));
}

// What the window takes for its delay tooltips and "Save chapters…": the
// Controls model keeps the last Read EVO's streams and the Read XPL job that
// selected a title.
TEST(Title, ControlsKeepTheStreamsAndTheTitleTheWindowNeeds) {
  fixture::TempDir dir;
  if (fixture::CopySampleDisc(dir).empty()) GTEST_SKIP() << "the sample disc was not built";
  AppState state;
  RecordingHost host(state);
  EXPECT_TRUE(host.controls.FoundStreams().empty());
  host.controls.EVOadj(dir.File("disc/HVDVD_TS/EPISODE_1.EVO"));
  host.bCheckClick();  // on to EPISODE_2.EVO, whose clock restarts at 0.7 s
  const std::vector<FoundStream>& streams = host.controls.FoundStreams();
  const std::pair<int, const char*> audio[] = {
      {0, "delay +12.0 ms"}, {1, "delay -10.5 ms"}, {2, "delay +32.0 ms"},
      {3, "delay -5.0 ms"},  {4, "delay +20.0 ms"}, {5, ""}};
  for (const auto& [slot, tooltip] : audio) {
    EXPECT_EQ(DelayTooltip(streams, Kind::Audio, slot), tooltip) << slot;
  }
  EXPECT_EQ(DelayTooltip(streams, Kind::Subpicture, 1), "delay +750.0 ms");

  EXPECT_FALSE(host.controls.SelectedTitleJob());
  host.bReadXPLClick();
  ASSERT_TRUE(host.controls.SelectedTitleJob());
  const PlaylistJob& job = *host.controls.SelectedTitleJob();
  EXPECT_EQ(job.base_name, "EPISODE_1_EPISODE_2");
  const Disc disc = OpenDisc(job.path);
  const PlaylistTitle* title = TitleOfSource(disc.model, job);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->number, 4);
  EXPECT_EQ(host.xpl_tree.nodes[0].children[1], "Name: " + title->name);
  const std::string file = dir.File("episodes.xml");
  SaveChapterFile(disc, *title, ChapterFormat::Matroska, file, host.Report());
  EXPECT_EQ(ReadText(file), MatroskaChapters(*title, "en"));

  // A playlist that names no title of the source selects none.
  host.controls.EVOadj(dir.File("disc/HVDVD_TS/MOVIE.EVO"));
  host.bReadXPLClick();
  EXPECT_FALSE(host.controls.SelectedTitleJob());
}

}  // namespace
}  // namespace vantrel
