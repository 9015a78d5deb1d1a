// SPDX-License-Identifier: GPL-2.0-or-later
// The Matroska operation on the sample disc's "Episodes 1-3" title (three EVO
// files; the clock restarts at the second and jumps at the third), handed
// over as a front end does (OpenDisc, MakeTitleRun, Read EVO, a
// MatroskaRequest), with MKVToolNix and FFmpeg as the independent readers of
// the result: the tracks, names, languages, default flag, chapters and title
// mkvmerge -J lists; each audio track's offset against the video at the start
// and after each join; every audio byte; and what a cancel, an error or a
// warning of mkvmerge leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/FileNames.h"
#include "operations/Api.h"
#include "operations/Chapters.h"
#include "operations/Matroska.h"
#include "playlist/PlaylistModel.h"
#include "support/Commands.h"
#include "support/MatroskaProbe.h"
#include "support/RecordingHost.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using fixture::ReadText;

namespace fs = std::filesystem;

using fixture::Output;
using fixture::Quote;

bool HaveTools() {
  return std::system(
             "(command -v mkvmerge && command -v mkvextract && command -v ffprobe && "
             "command -v ffmpeg) >/dev/null 2>&1") == 0;
}

using fixture::FolderNames;

// Title 4 of a copy of the sample disc as the window hands it over: Read EVO
// over its clips, the streams labelled and ticked by the title's tracks, and
// the request for the Matroska file; and the job the request plans.
struct Episodes {
  fixture::TempDir dir;
  std::string folder;  // HVDVD_TS
  std::vector<std::string> clips;
  AppState state;
  RecordingHost host{state};
  ReadEvoResult found;
  MatroskaRequest request;
  MatroskaJob job;

  // False when the sample disc was not built.
  bool Make(const std::string& output_name) {
    const std::string feature = fixture::CopySampleDisc(dir);
    if (feature.empty()) return false;
    folder = FolderPart(feature);
    clips = {folder + "EPISODE_1.EVO", folder + "EPISODE_2.EVO", folder + "EPISODE_3.EVO"};
    const Disc disc = OpenDisc(dir.File("disc"));
    const TitleRun run = MakeTitleRun(disc, 4);
    EXPECT_EQ(run.series.files, clips);
    host.options.details = false;
    found = ReadEvo(state, run.series, host.options, host.Report());
    StreamSelection selection;
    ResetSelection(selection);
    SelectListedTracks(selection, run.tracks);
    request.series = run.series;
    request.streams = found.streams;
    request.selection = selection.Ticked();
    request.labels = selection.LabelsOf();
    request.title = run.title;
    request.default_language = disc.model.default_language;
    fs::create_directories(dir.File("out"));
    request.output = dir.File("out/" + output_name);
    job = PlanMatroska(request);
    host.Clear();
    return true;
  }
};

// The episodes' title as one Matroska file, made once for the tests that read it.
class MatroskaEpisodes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveTools()) return;
    episodes_ = new Episodes;
    if (!episodes_->Make("Episodes.mkv")) return;
    result_ = new MatroskaResult(MakeMatroska(episodes_->state, episodes_->request,
                                              episodes_->host.options, episodes_->host.Report()));
  }
  static void TearDownTestSuite() {
    delete result_;
    delete episodes_;
    result_ = nullptr;
    episodes_ = nullptr;
  }
  void SetUp() override {
    if (!HaveTools()) GTEST_SKIP() << "mkvmerge, mkvextract, ffprobe or ffmpeg is missing";
    if (result_ == nullptr) GTEST_SKIP() << "the sample disc was not built";
  }

  static Episodes* episodes_;
  static MatroskaResult* result_;
};
Episodes* MatroskaEpisodes::episodes_ = nullptr;
MatroskaResult* MatroskaEpisodes::result_ = nullptr;

TEST_F(MatroskaEpisodes, MkvmergeListsTheTracksNamesLanguagesDefaultChaptersAndTitle) {
  const Episodes& e = *episodes_;
  const std::string mkv = e.job.output;
  EXPECT_EQ(result_->output, mkv);
  EXPECT_FALSE(result_->cancelled);
  EXPECT_TRUE(result_->warnings.empty());

  const nlohmann::json j = nlohmann::json::parse(Output("mkvmerge -J " + Quote(mkv)));
  EXPECT_EQ(j["container"]["properties"].value("title", ""), "Episodes 1-3");
  struct Expected {
    const char* type;
    const char* codec;
    const char* name;
    const char* language;  // mkvmerge's ISO 639-2 form
    bool default_track;
  };
  // Slot order: the video, then audio slots 0 to 4 with the playlist's
  // descriptions and languages; the first audio track is the default one.
  const Expected expected[] = {
      {"video", "VC-1", "VC-1.stream.0", "und", true},
      {"audio", "E-AC-3", "English", "eng", true},
      {"audio", "AC-3", "Deutsch", "ger", false},
      {"audio", "DTS", "English", "eng", false},
      {"audio", "PCM", "Deutsch", "ger", false},
      {"audio", "TrueHD", "Commentary", "eng", false},
      {"subtitles", "VobSub", "English", "eng", false},
      {"subtitles", "VobSub", "Deutsch", "ger", false},
  };
  ASSERT_EQ(j["tracks"].size(), std::size(expected));
  for (std::size_t t = 0; t < std::size(expected); ++t) {
    SCOPED_TRACE(expected[t].codec);
    const auto& track = j["tracks"][t];
    EXPECT_EQ(track["type"], expected[t].type);
    EXPECT_EQ(track["codec"], expected[t].codec);
    EXPECT_EQ(track["properties"].value("track_name", ""), expected[t].name);
    EXPECT_EQ(track["properties"].value("language", ""), expected[t].language);
    EXPECT_EQ(track["properties"].value("default_track", false), expected[t].default_track);
  }

  // The chapters, read back: the playlist's times at 60 frames a second, to
  // the nanosecond, and names.
  const std::string xml = Output("mkvextract " + Quote(mkv) + " chapters -");
  std::vector<std::string> chapters;
  for (std::size_t at = 0; (at = xml.find("<ChapterTimeStart>", at)) != std::string::npos;) {
    at += std::strlen("<ChapterTimeStart>");
    const std::size_t name = xml.find("<ChapterString>", at) + std::strlen("<ChapterString>");
    chapters.push_back(xml.substr(at, xml.find('<', at) - at) + " " +
                       xml.substr(name, xml.find('<', name) - name));
  }
  EXPECT_EQ(chapters, (std::vector<std::string>{
                          "00:00:00.000000000 Cold Open", "00:00:01.500000000 Arrival",
                          "00:00:02.116666667 The Letter", "00:00:03.000000000 Part Two",
                          "00:00:04.750000000 Q&amp;A &lt;Live&gt;",
                          "00:00:06.100000000 Straße nach Süden"}));

  // Nothing beside it: the subpictures are in it, and the private folder
  // with the VobSub pairs is gone.
  EXPECT_TRUE(result_->subpictures.empty());
  EXPECT_EQ(FolderNames(e.dir.File("out")), (std::vector<std::string>{"Episodes.mkv"}));
}

TEST_F(MatroskaEpisodes, TheLogNamesTheTracksAndProgressShowsTheRemainingTime) {
  const Episodes& e = *episodes_;
  const std::vector<std::string>& log = e.host.lines;
  const std::vector<std::string> head = {
      "Creating " + e.job.output,
      "Video track 1: VC-1.stream.0",
      "Audio track 2: DD+.6ch.stream.00.English \"English\" (en), default",
      "Audio track 3: DD.2ch.stream.01.Deutsch \"Deutsch\" (de)",
      "Audio track 4: DTS.6ch.stream.02.English \"English\" (en)",
      "Audio track 5: LPCM.2ch.stream.03.Deutsch \"Deutsch\" (de)",
      "Audio track 6: MLP.6ch.stream.04.Commentary \"Commentary\" (en)",
      "Subtitle track 7: 2bitRLC.stream.00.English \"English\" (en)",
      "Subtitle track 8: 2bitRLC.stream.01.Deutsch \"Deutsch\" (de)",
      "2bitRLC.stream.00.English: 8 subpicture units",
      "2bitRLC.stream.01.Deutsch: 7 subpicture units",
      "Done.",
      "",
  };
  EXPECT_EQ(log, head);

  // mkvmerge's percentages as the passes show progress, each followed by a
  // hand-back; the status ends as after any operation.
  int progress = 0;
  for (const std::string& entry : e.host.transcript) {
    if (entry.rfind("status1:", 0) == 0 &&
        entry.find(" Mbytes, Remaining time: ") != std::string::npos) {
      ++progress;
    }
  }
  EXPECT_GE(progress, 1);
  EXPECT_GE(e.host.handbacks, progress);
  EXPECT_FALSE(e.host.cancel_enabled);
  EXPECT_EQ(e.host.status[0], " Ready");
}

// Each audio track against the video: at the start of the file and at the
// first frame of each further clip, against the difference of ffprobe's start
// times of the two streams in that clip's EVO file.
TEST_F(MatroskaEpisodes, EachAudioTrackKeepsItsOffsetAtTheStartAndAfterEachJoin) {
  const Episodes& e = *episodes_;
  const std::vector<fixture::ClipOffset> offsets =
      fixture::EpisodeOffsets(e.job.output, e.clips, e.dir.Path());
  EXPECT_EQ(offsets.size(), 15u);  // five audio tracks in each of three clips
  for (const fixture::ClipOffset& o : offsets) {
    EXPECT_NEAR(o.in_matroska, o.in_source, 0.001 + 1e-9) << o.clip << " " << o.codec;
  }
}

// Both subpicture streams: FFmpeg decodes every unit into a bitmap; the
// units copied out of the file are the source's, one for one; and each
// unit stands against the video where it does in its clip, also after each
// join (the clock restarts at the second clip and jumps at the third).
TEST_F(MatroskaEpisodes, EverySubpictureUnitDecodesArrivesUnchangedAndKeepsItsTime) {
  const Episodes& e = *episodes_;
  for (const auto& [stream, units] : {std::pair{0, 8u}, std::pair{1, 7u}}) {
    SCOPED_TRACE(stream);
    const std::vector<std::string> rects = fixture::Lines(Output(
        "ffprobe -v error -select_streams s:" + std::to_string(stream) +
        " -show_frames -show_entries subtitle=num_rects -of csv=p=0 " + Quote(e.job.output)));
    EXPECT_EQ(rects.size(), units);
    for (const std::string& count : rects) EXPECT_GE(std::stoi(count), 1);
  }

  const std::vector<fixture::UnitTime> times = fixture::EpisodeUnitTimes(e.job.output, e.clips);
  EXPECT_EQ(times.size(), 15u);
  std::set<std::string> clips_seen;
  for (const fixture::UnitTime& t : times) {
    EXPECT_NEAR(t.in_matroska, t.in_source, 0.001 + 1e-9) << t.clip << " " << t.stream;
    clips_seen.insert(t.clip);
  }
  EXPECT_EQ(clips_seen.size(), 3u);
}

// mkvextract's audio tracks are Vantrel's own demux of the three files; the
// PCM track decodes to what FFmpeg decodes from the LPCM of the sources.
TEST_F(MatroskaEpisodes, EveryAudioFrameArrivesUnchanged) {
  Episodes& e = *episodes_;
  const std::string mkv = e.job.output;
  const std::string demuxed = e.dir.File("demux");
  fs::create_directories(demuxed);
  DemuxJob demux;
  demux.series = e.job.series;
  demux.selection.audio = {true, true, true, true, true};
  demux.labels = e.job.labels;
  demux.output_folder = demuxed;
  const DemuxResult d = Demux(e.state, demux, e.host.options, e.host.Report());
  ASSERT_EQ(d.outputs.size(), 5u);
  const std::string base = demuxed + "/EPISODE_1_EPISODE_2_EPISODE_3.";
  const std::pair<int, std::string> coded[] = {{1, base + "DD+.6ch.stream.00.English.mpa"},
                                               {2, base + "DD.2ch.stream.01.Deutsch.mpa"},
                                               {3, base + "DTS.6ch.stream.02.English.mpa"},
                                               {5, base + "MLP.6ch.stream.04.Commentary.mpa"}};
  for (const auto& [track, file] : coded) {
    SCOPED_TRACE(file);
    const std::string extracted = e.dir.File("track" + std::to_string(track));
    Output("mkvextract " + Quote(mkv) + " tracks " + std::to_string(track) + ":" +
           Quote(extracted) + " >/dev/null");
    const std::string bytes = ReadText(extracted);
    EXPECT_GT(bytes.size(), 10000u);
    EXPECT_TRUE(bytes == ReadText(file));
  }

  std::string source_pcm;
  for (const std::string& clip : e.clips) {
    source_pcm += Output("ffmpeg -v error -i " + Quote(clip) + " -map 0:i:0xa3 -f s16le -");
  }
  const std::string track_pcm = Output("ffmpeg -v error -i " + Quote(mkv) + " -map 0:4 -f s16le -");
  EXPECT_EQ(source_pcm.size(), 1444800u);  // 7.525 s of 48 kHz 16-bit stereo
  EXPECT_TRUE(track_pcm == source_pcm);
  const nlohmann::json j = nlohmann::json::parse(Output("mkvmerge -J " + Quote(mkv)));
  EXPECT_EQ(j["tracks"][4]["properties"].value("codec_id", ""), "A_PCM/INT/LIT");
}

// A cancel while mkvmerge identifies the files or while it muxes: mkvmerge is
// stopped, an older file of the name is left as it was, the private folder is
// gone, and the log ends as after a cancel.
TEST(MatroskaTest, ACancelStopsMkvmergeAndLeavesTheOlderFileAndNoScratch) {
  if (!HaveTools()) GTEST_SKIP() << "mkvmerge is not installed";
  Episodes e;
  if (!e.Make("Episodes.mkv")) GTEST_SKIP() << "the sample disc was not built";

  class Watcher : public OutputWatcher {
   public:
    void OutputCreated(const std::string& path) override { created.push_back(path); }
    void ScratchMade(const std::string& folder, const std::vector<std::string>& files) override {
      scratch = folder;
      scratch_files = files;
      EXPECT_TRUE(fs::is_directory(folder));
    }
    void ScratchGone() override { gone = true; }
    std::vector<std::string> created, scratch_files;
    std::string scratch;
    bool gone = false;
  };
  // The steps: mkvmerge identifying the files, its first run (the video and
  // audio), and its second (with the subpicture units cut in between).
  enum Step { kIdentifying, kMuxing, kSecondRun };
  for (const Step step : {kIdentifying, kMuxing, kSecondRun}) {
    const bool muxing = step != kIdentifying;
    SCOPED_TRACE(step);
    std::ofstream(e.job.output) << "an older file";
    e.host.Clear();
    Watcher watcher;
    int running = 0;  // hand-backs while the Cancel control was on
    e.host.on_handback = [&] {
      if (!e.host.cancel_enabled) return;
      ++running;
      const bool created = !e.host.lines.empty() && e.host.lines[0].rfind("Creating ", 0) == 0;
      const bool cut = std::any_of(e.host.lines.begin(), e.host.lines.end(), [](const auto& line) {
        return line.ends_with(" subpicture units");
      });
      // A click on Cancel at the first hand-back of the step.
      if (created == muxing && cut == (step == kSecondRun)) e.state.cancel_requested = true;
    };
    const MatroskaResult result =
        MakeMatroska(e.state, e.job, e.host.options, e.host.Report(), &watcher);
    EXPECT_GE(running, 1);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(result.subpictures.empty());
    EXPECT_EQ(ReadText(e.job.output), "an older file");
    EXPECT_EQ(FolderNames(e.dir.File("out")), std::vector<std::string>{"Episodes.mkv"});
    EXPECT_TRUE(watcher.created.empty());
    if (muxing) {
      EXPECT_EQ(FolderPart(watcher.scratch), e.dir.File("out/"));
      std::vector<std::string> files;
      for (const char* name :
           {"chapters.xml", "options.json", "probe-options.json", "matroska.mkv", "probe.mkv",
            "video-audio.mkv", "file-starts.txt", "vobsub.2bitRLC.stream.00.English.idx",
            "vobsub.2bitRLC.stream.00.English.sub", "vobsub.2bitRLC.stream.00.English.mkv",
            "vobsub.2bitRLC.stream.01.Deutsch.idx", "vobsub.2bitRLC.stream.01.Deutsch.sub",
            "vobsub.2bitRLC.stream.01.Deutsch.mkv"}) {
        files.push_back(watcher.scratch + "/" + name);
      }
      EXPECT_EQ(watcher.scratch_files, files);
      EXPECT_TRUE(watcher.gone);
    } else {
      EXPECT_EQ(watcher.scratch, "");
    }
    ASSERT_GE(e.host.lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(e.host.lines.end() - 2, e.host.lines.end()),
              (std::vector<std::string>{"Cancelled: " + e.job.output +
                                            " was not made; the older file of that name was kept.",
                                        ""}));
    EXPECT_FALSE(e.host.cancel_enabled);
    EXPECT_FALSE(e.state.writing_output);
  }
}

// A failure of mkvmerge (here a language it does not know) ends the run with
// its message and the file named; nothing is left. A warning (here damaged
// audio) is logged with the file named and returned, and the file is kept.
TEST(MatroskaTest, MkvmergeErrorsFailTheRunAndWarningsAreLoggedAndReturned) {
  if (!HaveTools()) GTEST_SKIP() << "mkvmerge is not installed";
  Episodes e;
  if (!e.Make("Episodes.mkv")) GTEST_SKIP() << "the sample disc was not built";
  MatroskaJob job = e.job;
  job.tracks[1].language = "xx";
  try {
    MakeMatroska(e.state, job, e.host.options, e.host.Report());
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(
        std::string(error.what())
            .rfind("Cannot create file \"" + job.output + "\". mkvmerge: 'xx' is not a valid", 0),
        0u)
        << error.what();
  }
  EXPECT_TRUE(fs::is_empty(e.dir.File("out")));
  EXPECT_EQ(e.host.lines.back().rfind("mkvmerge error on " + job.output + ": 'xx' is not", 0), 0u)
      << e.host.lines.back();
  EXPECT_FALSE(e.host.cancel_enabled);

  // Random bytes over 200 KB in the middle of the first file: packets of the
  // audio streams there hold no valid frame.
  std::string damaged = ReadText(e.clips[0]);
  uint32_t seed = 1;
  for (std::size_t i = 600000; i < 800000; ++i) {
    seed = seed * 1103515245 + 12345;
    damaged[i] = static_cast<char>(seed >> 16);
  }
  const std::string copy = e.dir.File("DAMAGED.EVO");
  std::ofstream(copy, std::ios::binary) << damaged;
  job = e.job;
  job.series = SourceSeries::Of({copy});
  job.subpictures = {};
  job.output = e.dir.File("out/damaged.mkv");
  e.host.Clear();
  const MatroskaResult result = MakeMatroska(e.state, job, e.host.options, e.host.Report());
  EXPECT_EQ(result.output, job.output);
  ASSERT_FALSE(result.warnings.empty());
  EXPECT_NE(result.warnings.front().find("invalid data"), std::string::npos);
  int logged = 0;
  for (const std::string& line : e.host.lines) {
    if (line.rfind("mkvmerge warning on " + job.output + ": '" + copy + "' track ", 0) == 0) {
      ++logged;
    }
  }
  EXPECT_EQ(logged, static_cast<int>(result.warnings.size()));
  EXPECT_EQ(FolderNames(e.dir.File("out")), std::vector<std::string>{"damaged.mkv"});
}

// What is refused before mkvmerge runs, with the file named; nothing is made.
TEST(MatroskaTest, RefusesOutputsAndStreamsItCannotTake) {
  if (!HaveTools()) GTEST_SKIP() << "mkvmerge is not installed";
  Episodes e;
  if (!e.Make("Episodes.mkv")) GTEST_SKIP() << "the sample disc was not built";
  const std::string out = e.dir.File("out");
  const std::string link = out + "/link.mkv";
  fs::create_hard_link(e.clips[1], link);
  const std::string fifo = out + "/fifo.mkv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  fs::create_directories(out + "/folder.mkv");
  const std::string feature = e.folder + "FEATURE_1.EVO";

  struct Case {
    const char* what;
    std::function<void(MatroskaJob&)> change;
    std::string message;
  };
  const Case cases[] = {
      {"an output that is a source", [&](MatroskaJob& j) { j.output = link; },
       SourceAsOutputMessage(link)},
      {"a FIFO", [&](MatroskaJob& j) { j.output = fifo; },
       "Cannot open file \"" + fifo + "\". Not a regular file."},
      {"a folder", [&](MatroskaJob& j) { j.output = out + "/folder.mkv"; },
       "Cannot create file \"" + out + "/folder.mkv\". Is a directory"},
      {"a missing folder", [&](MatroskaJob& j) { j.output = out + "/none/x.mkv"; },
       "Cannot create file \"" + out + "/none/x.mkv\". No such file or directory"},
      {"no video or audio stream", [](MatroskaJob& j) { j.tracks.clear(); },
       "No video or audio stream is selected: a Matroska file needs one."},
      // FEATURE_1.EVO has its Dolby Digital on 0x83, not 0x81: nothing to append.
      {"a file without a selected stream",
       [&](MatroskaJob& j) {
         j.series = SourceSeries::Of({e.clips[0], feature});
       },
       "Cannot read file \"" + feature + "\". mkvmerge finds no DD.2ch.stream.01.Deutsch in it."},
  };
  const std::vector<std::string> before = FolderNames(out);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MatroskaJob job = e.job;
    c.change(job);
    try {
      MakeMatroska(e.state, job, e.host.options, e.host.Report());
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), c.message);
    }
    EXPECT_EQ(FolderNames(out), before);
  }
  EXPECT_TRUE(e.host.lines.empty());
}

// The tracks a selection gives: names from the playlist's descriptions, else
// the labels; languages only where mkvmerge knows the code; the first audio
// track the default one.
TEST(MatroskaTest, TracksTakeNamesAndLanguagesFromThePlaylist) {
  std::vector<FoundStream> found(3);
  found[0].kind = Kind::Video;
  found[0].slot = 0;
  found[0].stream_id = 0xFD;
  found[0].sub_id = 0x55;
  found[0].label = "VC-1.stream.0";
  found[1].kind = Kind::Audio;
  found[1].slot = 2;
  found[1].stream_id = 0xBD;
  found[1].sub_id = 0x8A;
  found[1].label = "DTSHD.stream.02";
  found[2] = found[1];
  found[2].slot = 5;
  found[2].sub_id = 0x85;
  found[2].label = "DD.stream.05";
  PlaylistTitle title;
  title.audio.resize(2);
  title.audio[0].stream_number = 3;  // slot 2
  title.audio[0].description = "English";
  title.audio[0].language = "en";
  title.audio[1].stream_number = 6;  // slot 5
  title.audio[1].language = "xx";    // two letters, but no language
  Selection selection;
  selection.video[0] = true;
  selection.audio[2] = selection.audio[5] = true;
  Labels labels;
  labels.audio[5] = "DD.2ch.stream.05.Commentary";

  const std::vector<MatroskaTrack> tracks = MatroskaTracks(found, selection, labels, &title);
  ASSERT_EQ(tracks.size(), 3u);
  EXPECT_EQ(tracks[0], (MatroskaTrack{Kind::Video, 0, 0xFD, 0x55, "VC-1.stream.0", "VC-1.stream.0",
                                      "", false}));
  EXPECT_EQ(tracks[1],
            (MatroskaTrack{Kind::Audio, 2, 0xBD, 0x8A, "DTSHD.stream.02", "English", "en", true}));
  EXPECT_EQ(tracks[2], (MatroskaTrack{Kind::Audio, 5, 0xBD, 0x85, "DD.2ch.stream.05.Commentary",
                                      "DD.2ch.stream.05.Commentary", "", false}));

  selection.audio[7] = true;
  try {
    MatroskaTracks(found, selection, labels, &title);
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_STREQ(error.what(), "No stream was found in audio slot 7.");
  }
}

}  // namespace
}  // namespace vantrel
