// The Matroska operation as a front end calls it, on the sample disc's
// "Episodes 1-3" title (three EVO files; the clock restarts at the second and
// jumps at the third), with MKVToolNix and FFmpeg as the independent readers
// of the result: the tracks, names, languages, default flag, chapters and
// title mkvmerge -J lists; each audio track's offset against the video at the
// start and after each join; every audio byte; and what a cancel, an error or
// a warning of mkvmerge leaves.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileNames.h"
#include "operations/Api.h"
#include "operations/Chapters.h"
#include "operations/Matroska.h"
#include "playlist/PlaylistModel.h"
#include "support/RecordingHost.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The standard output of a shell command line.
std::string Output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return {};
  std::string text;
  std::array<char, 65536> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0) {
    text.append(buffer.data(), n);
  }
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool HaveTools() {
  return std::system(
             "(command -v mkvmerge && command -v mkvextract && command -v ffprobe && "
             "command -v ffmpeg) >/dev/null 2>&1") == 0;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The episodes of a copy of the sample disc, Read EVO over them, and the job a
// front end makes of title 4 with every stream selected.
struct Episodes {
  fixture::TempDir dir;
  std::string folder;  // HVDVD_TS
  std::vector<std::string> clips;
  PlaylistModel model;
  AppState state;
  RecordingHost host{state};
  ReadEvoResult found;
  MatroskaJob job;

  // False when the sample disc was not built.
  bool Make(const std::string& output_name) {
    const std::string feature = fixture::CopySampleDisc(dir);
    if (feature.empty()) return false;
    folder = FolderPart(feature);
    clips = {folder + "EPISODE_1.EVO", folder + "EPISODE_2.EVO", folder + "EPISODE_3.EVO"};
    model = ReadPlaylist(dir.Path() + "/disc/ADV_OBJ/VPLST000.XPL");
    const SourceSeries series = SourceSeries::Of(clips);
    host.options.details = false;
    found = ReadEvo(state, series, host.options, host.Report());
    StreamSelection selection;
    ResetSelection(selection);
    SelectFoundStreams(selection, found.streams);
    const PlaylistTitle* title = TitleOfSeries(model, series);
    EXPECT_EQ(title, model.FindTitle(4));
    job.series = series;
    job.labels = selection.LabelsOf();
    job.tracks = MatroskaTracks(found.streams, selection.Ticked(), job.labels, title);
    job.subpictures = selection.Ticked().subpicture;
    job.title = title->name;
    job.chapters = MatroskaChapters(*title, model.default_language);
    fs::create_directories(dir.File("out"));
    job.output = dir.File("out/" + output_name);
    host.Clear();
    return true;
  }
};

// One packet of the Matroska file as ffprobe reads it.
struct Packet {
  double time;  // seconds: pts, or dts for the video, which has no pts here
  int64_t size;
};

// ffprobe's packets of each stream of a file, in file order.
std::map<int, std::vector<Packet>> Packets(const std::string& file) {
  std::map<int, std::vector<Packet>> packets;
  const std::string csv = Output("ffprobe -v error -show_entries packet=stream_index,pts_time,"
                                 "dts_time,size -of csv=p=0 " +
                                 Quote(file));
  for (const std::string& line : Lines(csv)) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    if (fields.size() < 4) continue;
    // A VC-1 track in Matroska's VfW mode has its block times as dts only.
    const std::string& time = fields[1] != "N/A" ? fields[1] : fields[2];
    packets[std::stoi(fields[0])].push_back({std::stod(time), std::stoll(fields[3])});
  }
  return packets;
}

// The episodes' title as one Matroska file, made once for the tests that read it.
class MatroskaEpisodes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!HaveTools()) return;
    episodes_ = new Episodes;
    if (!episodes_->Make("Episodes.mkv")) return;
    result_ = new MatroskaResult(MakeMatroska(episodes_->state, episodes_->job,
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

  // The subpictures beside it, and nothing else: the private folder is gone.
  EXPECT_EQ(result_->subpictures,
            (std::vector<std::string>{e.dir.File("out/Episodes.Subpicture.00.sup"),
                                      e.dir.File("out/Episodes.Subpicture.01.sup")}));
  EXPECT_EQ(FolderNames(e.dir.File("out")),
            (std::vector<std::string>{"Episodes.Subpicture.00.sup", "Episodes.Subpicture.01.sup",
                                      "Episodes.mkv"}));
}

TEST_F(MatroskaEpisodes, TheLogNamesTheTracksAndProgressShowsTheRemainingTime) {
  const Episodes& e = *episodes_;
  const std::vector<std::string>& log = e.host.lines;
  const std::vector<std::string> head = {
      "Creating " + e.job.output,
      "Video track 1: VC-1.stream.0",
      "Audio track 2: DD+.stream.00 \"English\" (en), default",
      "Audio track 3: DD.stream.01 \"Deutsch\" (de)",
      "Audio track 4: DTSHD.stream.02 \"English\" (en)",
      "Audio track 5: LPCM.stream.03 \"Deutsch\" (de)",
      "Audio track 6: MLP.stream.04 \"Commentary\" (en)",
      "Done.",
      "",
      "Matroska has no codec for HD DVD subpictures: they are written beside " + e.job.output +
          ".",
      "Opening file EPISODE_1.EVO",
  };
  ASSERT_GE(log.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + head.size()), head);
  EXPECT_EQ(log.back(), "");

  // mkvmerge's percentages as the passes show progress, each followed by a
  // hand-back; the status ends as after any operation.
  int progress = 0;
  for (const std::string& entry : e.host.transcript) {
    if (entry.rfind("status1:", 0) == 0 && entry.find(" Mbytes, Remaining time: ") != std::string::npos) {
      ++progress;
    }
  }
  EXPECT_GE(progress, 1);
  EXPECT_GE(e.host.handbacks, progress);
  EXPECT_FALSE(e.host.cancel_enabled);
  EXPECT_EQ(e.host.status[0], " Ready");
}

// Each audio track against the video: at the start of the file and at the
// first frame of each further clip, found by the bytes (audio) and frames
// (video) the clips before hold. The source's offset is the difference of
// ffprobe's start times of the two streams in that clip's EVO file.
TEST_F(MatroskaEpisodes, EachAudioTrackKeepsItsOffsetAtTheStartAndAfterEachJoin) {
  const Episodes& e = *episodes_;
  const auto packets = Packets(e.job.output);
  struct Stream {
    int index;          // in the Matroska file
    const char* id;     // ffprobe's id in the EVO
    const char* codec;  // ffprobe's codec in the EVO
  };
  const Stream audio[] = {{1, "0xc0", "eac3"},
                          {2, "0x81", "ac3"},
                          {3, "0x8a", "dts"},
                          {4, "0xa3", "pcm_dvd"},
                          {5, "0xb4", "truehd"}};
  std::map<int, std::size_t> first;  // the packet where the clip starts, per stream
  std::map<int, int64_t> bytes_before;
  for (std::size_t k = 0; k < e.clips.size(); ++k) {
    SCOPED_TRACE(e.clips[k]);
    const std::string& clip = e.clips[k];
    const nlohmann::json probe = nlohmann::json::parse(
        Output("ffprobe -v error -count_packets -show_entries stream=id,start_time,"
               "nb_read_packets -of json " +
               Quote(clip)));
    std::map<std::string, nlohmann::json> streams;
    for (const auto& s : probe["streams"]) streams[s.value("id", "")] = s;
    const double video_start = std::stod(streams["0xfd55"]["start_time"].get<std::string>());

    // The bytes this clip adds to each track: the stream as FFmpeg copies it
    // (LPCM as the PCM it decodes to, which is what the Matroska track holds).
    std::string command = "ffmpeg -v error -y -i " + Quote(clip);
    for (const Stream& s : audio) {
      command += std::string(" -map 0:i:") + s.id +
                 (std::string(s.codec) == "pcm_dvd" ? " -f s16le " : " -c copy -f data ") +
                 Quote(e.dir.File(std::string("clip.") + s.id));
    }
    Output(command);
    std::map<int, int64_t> clip_bytes;
    for (const Stream& s : audio) {
      clip_bytes[s.index] = static_cast<int64_t>(fs::file_size(e.dir.File(std::string("clip.") + s.id)));
    }
    const double video_at = packets.at(0).at(first[0]).time;
    for (const Stream& s : audio) {
      SCOPED_TRACE(s.codec);
      // Skip the packets of the clips before.
      const auto& list = packets.at(s.index);
      std::size_t at = 0;
      int64_t sum = 0;
      while (at < list.size() && sum < bytes_before[s.index]) sum += list[at++].size;
      ASSERT_EQ(sum, bytes_before[s.index]) << "a packet spans the join";
      ASSERT_LT(at, list.size());
      const double source = std::stod(streams[s.id]["start_time"].get<std::string>()) - video_start;
      EXPECT_NEAR(list[at].time - video_at, source, 0.001 + 1e-9);
      bytes_before[s.index] += clip_bytes[s.index];
    }
    first[0] += std::stoul(streams["0xfd55"]["nb_read_packets"].get<std::string>());
  }
  // Every packet of every stream accounted for.
  EXPECT_EQ(first[0], packets.at(0).size());
  for (const Stream& s : audio) {
    int64_t total = 0;
    for (const Packet& p : packets.at(s.index)) total += p.size;
    EXPECT_EQ(total, bytes_before[s.index]) << s.codec;
  }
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
  const std::pair<int, std::string> coded[] = {{1, base + "DD+.stream.00.mpa"},
                                               {2, base + "DD.stream.01.mpa"},
                                               {3, base + "DTSHD.stream.02.mpa"},
                                               {5, base + "MLP.stream.04.mpa"}};
  for (const auto& [track, file] : coded) {
    SCOPED_TRACE(file);
    const std::string extracted = e.dir.File("track" + std::to_string(track));
    Output("mkvextract " + Quote(mkv) + " tracks " + std::to_string(track) + ":" +
           Quote(extracted) + " >/dev/null");
    const std::string bytes = ReadFile(extracted);
    EXPECT_GT(bytes.size(), 10000u);
    EXPECT_TRUE(bytes == ReadFile(file));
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
  for (const bool muxing : {false, true}) {
    SCOPED_TRACE(muxing ? "muxing" : "identifying");
    std::ofstream(e.job.output) << "an older file";
    e.host.Clear();
    Watcher watcher;
    int running = 0;  // hand-backs while the Cancel control was on
    e.host.on_handback = [&] {
      if (!e.host.cancel_enabled) return;
      ++running;
      const bool created = !e.host.lines.empty() && e.host.lines[0].rfind("Creating ", 0) == 0;
      // A click on Cancel at the first hand-back of the step.
      if (created == muxing) e.state.cancel_requested = true;
    };
    const MatroskaResult result =
        MakeMatroska(e.state, e.job, e.host.options, e.host.Report(), &watcher);
    EXPECT_GE(running, 1);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(result.subpictures.empty());
    EXPECT_EQ(ReadFile(e.job.output), "an older file");
    EXPECT_EQ(FolderNames(e.dir.File("out")), std::vector<std::string>{"Episodes.mkv"});
    EXPECT_TRUE(watcher.created.empty());
    if (muxing) {
      EXPECT_EQ(FolderPart(watcher.scratch), e.dir.File("out/"));
      EXPECT_EQ(watcher.scratch_files,
                (std::vector<std::string>{watcher.scratch + "/chapters.xml",
                                          watcher.scratch + "/matroska.mkv"}));
      EXPECT_TRUE(watcher.gone);
    } else {
      EXPECT_EQ(watcher.scratch, "");
    }
    ASSERT_GE(e.host.lines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(e.host.lines.end() - 2, e.host.lines.end()),
              (std::vector<std::string>{"Cancelled: " + e.job.output + " was not made.", ""}));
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
    EXPECT_EQ(std::string(error.what()).rfind("Cannot create file \"" + job.output +
                                                  "\". mkvmerge: 'xx' is not a valid",
                                              0),
              0u)
        << error.what();
  }
  EXPECT_TRUE(fs::is_empty(e.dir.File("out")));
  EXPECT_EQ(e.host.lines.back().rfind("mkvmerge error on " + job.output + ": 'xx' is not", 0), 0u)
      << e.host.lines.back();
  EXPECT_FALSE(e.host.cancel_enabled);

  // Random bytes over 200 KB in the middle of the first file: packets of the
  // audio streams there hold no valid frame.
  std::string damaged = ReadFile(e.clips[0]);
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
       "Cannot create file \"" + link + "\". Resource temporarily unavailable"},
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
       [&](MatroskaJob& j) { j.series = SourceSeries::Of({e.clips[0], feature}); },
       "Cannot read file \"" + feature + "\". mkvmerge finds no DD.stream.01 in it."},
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
  EXPECT_EQ(tracks[0], (MatroskaTrack{Kind::Video, 0, 0xFD, 0x55, "VC-1.stream.0",
                                      "VC-1.stream.0", "", false}));
  EXPECT_EQ(tracks[1], (MatroskaTrack{Kind::Audio, 2, 0xBD, 0x8A, "DTSHD.stream.02", "English",
                                      "en", true}));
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
