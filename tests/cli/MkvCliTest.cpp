// SPDX-License-Identifier: GPL-2.0-or-later
// vantrel-cli mkv as a script uses it: a disc's title as one Matroska file,
// read back by mkvmerge and ffprobe; the Matroska file of a source and its
// follow-on file named after them in the working directory, with what the
// playlist says of its title; the error without mkvmerge; the exit status
// when mkvmerge warns.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/Commands.h"
#include "support/MatroskaProbe.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

using fixture::Lines;
using fixture::Quote;
using fixture::ReadText;
using fixture::Result;

// Runs a shell command line in `folder`; stdout and stderr kept apart.
Result Shell(const std::string& command, const fixture::TempDir& dir, const std::string& folder) {
  return fixture::Capture("cd " + Quote(folder) + " && " + command, dir);
}

bool HaveMkvmerge() {
  return fixture::Installed({"mkvmerge"});
}

using fixture::FolderNames;

TEST(MkvCliTest, WithoutMkvmergeOnThePathItSaysWhichPackageToInstall) {
  fixture::TempDir dir;
  const std::string feature = fixture::CopySampleDisc(dir);
  if (feature.empty()) GTEST_SKIP() << "the sample disc was not built";
  const std::string work = dir.File("work");
  fs::create_directories(work);
  const Result r =
      Shell("PATH=/nonexistent " + Quote(VANTREL_CLI) + " mkv " + Quote(feature), dir, work);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "vantrel-cli: Cannot run mkvmerge. It is not on the PATH; install the Debian package "
            "\"mkvtoolnix\".\n");
  EXPECT_EQ(r.out, "");  // said before anything is read
  EXPECT_TRUE(fs::is_empty(work));
}

// Title 4 as a user names it, with -o an existing folder: the file is named
// after the clips; the log says which labels the title gives and which tracks
// go in; mkvmerge lists the descriptions, languages, default flag, chapters
// and title; the subpictures are VobSub tracks in it, and nothing lies beside
// it; and each audio track starts
// where it does against the video in the source, at the start and after both
// joins (the clock restarts at the second clip and jumps at the third).
TEST(MkvCliTest, ADiscTitleAsOneMatroskaFile) {
  if (std::system("(command -v mkvmerge && command -v ffprobe && command -v ffmpeg) >/dev/null") !=
      0) {
    GTEST_SKIP() << "mkvmerge, ffprobe or ffmpeg is missing";
  }
  fixture::TempDir dir;
  if (fixture::CopySampleDisc(dir).empty()) GTEST_SKIP() << "the sample disc was not built";
  const std::string out = dir.File("out");
  fs::create_directories(out);
  const Result r =
      Shell(Quote(VANTREL_CLI) + " mkv disc --title 4 --no-details -o out", dir, dir.Path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string base = "EPISODE_1_EPISODE_2_EPISODE_3";
  EXPECT_EQ(FolderNames(out), (std::vector<std::string>{base + ".mkv"}));
  const std::vector<std::string> log = Lines(r.out);
  const std::vector<std::string> tracks = {
      "Creating out/" + base + ".mkv",
      "Video track 1: VC-1.stream.0",
      "Audio track 2: DD+.6ch.stream.00.English \"English\" (en), default",
      "Audio track 3: DD.2ch.stream.01.Deutsch \"Deutsch\" (de)",
      "Audio track 4: DTS.6ch.stream.02.English \"English\" (en)",
      "Audio track 5: LPCM.2ch.stream.03.Deutsch \"Deutsch\" (de)",
      "Audio track 6: MLP.6ch.stream.04.Commentary \"Commentary\" (en)",
      "Subtitle track 7: 2bitRLC.stream.00.English \"English\" (en)",
      "Subtitle track 8: 2bitRLC.stream.01.Deutsch \"Deutsch\" (de)",
      "Tracks 2, 3, 4, 5 and 6: within 1 ms of the source against the video at the start and "
      "after each of the 2 joins.",
      "2bitRLC.stream.00.English: 8 subpicture units",
      "2bitRLC.stream.01.Deutsch: 7 subpicture units",
      "Done.",
  };
  EXPECT_NE(std::search(log.begin(), log.end(), tracks.begin(), tracks.end()), log.end()) << r.out;
  EXPECT_NE(std::find(log.begin(), log.end(), "Title 4 \"Episodes 1-3\" labels the streams:"),
            log.end());

  const std::string mkv = out + "/" + base + ".mkv";
  const nlohmann::json j = nlohmann::json::parse(fixture::Output("mkvmerge -J " + Quote(mkv)));
  EXPECT_EQ(j["container"]["properties"].value("title", ""), "Episodes 1-3");
  const std::vector<std::string> expected = {"VC-1 VC-1.stream.0 und 1", "E-AC-3 English eng 1",
                                             "AC-3 Deutsch ger 0",       "DTS English eng 0",
                                             "PCM Deutsch ger 0",        "TrueHD Commentary eng 0",
                                             "VobSub English eng 0",     "VobSub Deutsch ger 0"};
  std::vector<std::string> listed;
  for (const auto& track : j["tracks"]) {
    const auto& p = track["properties"];
    listed.push_back(track.value("codec", "") + " " + p.value("track_name", "") + " " +
                     p.value("language", "") + " " + (p.value("default_track", false) ? "1" : "0"));
  }
  EXPECT_EQ(listed, expected);
  ASSERT_EQ(j["chapters"].size(), 1u);
  EXPECT_EQ(j["chapters"][0].value("num_entries", 0), 6);

  // ffprobe reads every track and the chapters.
  const nlohmann::json probe = nlohmann::json::parse(
      fixture::Output("ffprobe -v error -show_streams -show_chapters -of json " + Quote(mkv)));
  EXPECT_EQ(probe["streams"].size(), 8u);
  EXPECT_EQ(probe["chapters"].size(), 6u);

  const std::string hvdvd = dir.File("disc/HVDVD_TS/");
  const std::vector<fixture::ClipOffset> offsets = fixture::EpisodeOffsets(
      mkv, {hvdvd + "EPISODE_1.EVO", hvdvd + "EPISODE_2.EVO", hvdvd + "EPISODE_3.EVO"}, dir.Path());
  EXPECT_EQ(offsets.size(), 15u);
  for (const fixture::ClipOffset& o : offsets) {
    EXPECT_NEAR(o.in_matroska, o.in_source, 0.001 + 1e-9) << o.clip << " " << o.codec;
  }
}

// A title of 30 clips, each a link to one EVO file: the names joined would be
// too long for a file name, so the outputs are named after the first clip and
// the number of the others, which the log says; mkvmerge identifies the first
// clip only, since Read EVO found the same streams in all of them.
TEST(MkvCliTest, ATitleOfManyClipsIsNamedAfterItsFirstAndIdentifiedOnce) {
  if (!HaveMkvmerge()) GTEST_SKIP() << "mkvmerge is not installed";
  fixture::TempDir dir;
  if (fixture::CopySampleDisc(dir).empty()) GTEST_SKIP() << "the sample disc was not built";
  const std::string disc = dir.File("many");
  fs::create_directories(disc + "/ADV_OBJ");
  fs::create_directories(disc + "/HVDVD_TS");
  std::string playlist = R"(<Playlist><MediaAttributeList>
    <VideoAttributeItem index="1" codec="VC-1"/>
    <AudioAttributeItem index="1" codec="DD+" channels="6"/></MediaAttributeList>
    <TitleSet timeBase="60Hz"><Title titleNumber="1" displayName="Parts">)";
  constexpr int kClips = 30;
  for (int k = 1; k <= kClips; ++k) {
    const std::string name = "EPISODE_PART_" + std::string(k < 10 ? "0" : "") + std::to_string(k);
    fs::create_hard_link(dir.File("disc/HVDVD_TS/EPISODE_1.EVO"),
                         disc + "/HVDVD_TS/" + name + ".EVO");
    playlist += "<PrimaryAudioVideoClip titleTimeBegin=\"00:00:" + std::to_string(10 + k) +
                ":00\" titleTimeEnd=\"00:00:" + std::to_string(11 + k) +
                ":00\" src=\"file:///dvddisc/HVDVD_TS/" + name +
                ".MAP\"><Video track=\"1\" mediaAttr=\"1\"/><Audio track=\"1\" "
                "streamNumber=\"1\" mediaAttr=\"1\" description=\"English\"/>"
                "</PrimaryAudioVideoClip>";
  }
  std::ofstream(disc + "/ADV_OBJ/VPLST000.XPL") << playlist + "</Title></TitleSet></Playlist>";
  // mkvmerge as found on the PATH, each run written down on one line, with
  // the arguments of its option file when it is given one.
  const std::string bin = dir.File("bin");
  fs::create_directories(bin);
  std::ofstream(bin + "/mkvmerge")
      << "#!/bin/sh\n{ echo \"$*\"; case \"$1\" in @*) tr '\\n' ' ' < \"${1#@}\";; esac; echo; } "
         "| tr -d '\\n' >> " +
             Quote(dir.File("runs")) + "\necho >> " + Quote(dir.File("runs")) + "\nexec " +
             fixture::Output("command -v mkvmerge | tr -d '\\n'") + " \"$@\"\n";
  fs::permissions(bin + "/mkvmerge", fs::perms::owner_all);
  const std::string out = dir.File("out");
  fs::create_directories(out);

  const std::string base = "EPISODE_PART_01_and_29_more";
  const std::string note =
      "The names of the 30 files joined would make a base name of 479 bytes, too long for file "
      "names: the outputs are named after " +
      base + ".";
  const Result r = Shell("PATH=" + Quote(bin) + ":\"$PATH\" " + Quote(VANTREL_CLI) +
                             " mkv many --title 1 --no-details -o out",
                         dir, dir.Path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(FolderNames(out), (std::vector<std::string>{base + ".mkv"}));
  const std::vector<std::string> made = {note, "Creating out/" + base + ".mkv"};
  const std::vector<std::string> log = Lines(r.out);
  EXPECT_NE(std::search(log.begin(), log.end(), made.begin(), made.end()), log.end()) << r.out;
  const std::vector<std::string> runs = Lines(ReadText(dir.File("runs")));
  // Identified once; then the whole mux and, beside it, the probe of the
  // first seconds (which of the two logs its start first is up to the
  // scheduler).
  ASSERT_EQ(runs.size(), 3u);
  const auto probes = std::count_if(runs.begin() + 1, runs.end(), [](const std::string& run) {
    return run.find("\"parts:-5s\"") != std::string::npos;
  });
  EXPECT_EQ(probes, 1) << runs[1] << "\n" << runs[2];
  EXPECT_NE(runs[0].find(" -J "), std::string::npos);
  EXPECT_NE(runs[0].find("EPISODE_PART_01.EVO"), std::string::npos);
  const nlohmann::json j =
      nlohmann::json::parse(fixture::Output("mkvmerge -J " + Quote(out + "/" + base + ".mkv")));
  EXPECT_EQ(j["tracks"].size(), 2u);

  // Demux names its files the same way, after the same line.
  const Result demux =
      Shell(Quote(VANTREL_CLI) + " demux many --title 1 --no-details -o out", dir, dir.Path());
  ASSERT_EQ(demux.exit_code, 0) << demux.err;
  const std::vector<std::string> demuxed = {
      note, "Creating out/" + base + ".VC-1.stream.0.mpv",
      "Creating out/" + base + ".DD+.6ch.stream.00.English.mpa"};
  const std::vector<std::string> demux_log = Lines(demux.out);
  EXPECT_NE(std::search(demux_log.begin(), demux_log.end(), demuxed.begin(), demuxed.end()),
            demux_log.end())
      << demux.out;
}

// What stops a title before anything is read or made: a title the playlist
// does not have, a missing clip (exit 1), options that have no meaning with a
// title (exit 2, as for demux).
TEST(MkvCliTest, ATitleThatCannotBeMadeLeavesNothing) {
  if (!HaveMkvmerge()) GTEST_SKIP() << "mkvmerge is not installed";
  fixture::TempDir dir;
  if (fixture::CopySampleDisc(dir).empty()) GTEST_SKIP() << "the sample disc was not built";
  const std::string work = dir.File("work");
  fs::create_directories(work);
  const std::string disc = dir.File("disc");
  fs::rename(dir.File("disc/HVDVD_TS/EPISODE_2.EVO"), dir.File("EPISODE_2.EVO"));
  struct Case {
    std::string args;
    int exit_code;
    std::string error;  // the first line on stderr
  };
  const Case cases[] = {
      {"--title 9", 1,
       "vantrel-cli: Title 9 is not in playlist \"" + disc +
           "/ADV_OBJ/VPLST000.XPL\". It has titles 1, 2, 3, 4."},
      {"--title 4", 1,
       "vantrel-cli: Clip 2 of title 4 is missing: \"" + disc + "/HVDVD_TS/EPISODE_2.EVO\"."},
      {"--title 4 --no-continue", 2,
       "vantrel-cli: --no-continue has no meaning with --title: a title is read whole, clip "
       "after clip"},
      {"--title 4 --xpl x.xpl", 2,
       "vantrel-cli: --xpl has no meaning with --title: the title's tracks label the streams"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = Shell(Quote(VANTREL_CLI) + " mkv " + Quote(disc) + " " + c.args, dir, work);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.error);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(fs::is_empty(work));
  }
}

// FEATURE_1.EVO goes on to FEATURE_2.EVO, and title 2 of the playlist plays
// exactly these two files: its descriptions, languages, chapters and name go
// into the file, which is named after both in the working directory; with
// --sup the subpicture is also written beside it.
TEST(MkvCliTest, ASourceWithItsPlaylistTitleInTheWorkingDirectory) {
  if (!HaveMkvmerge()) GTEST_SKIP() << "mkvmerge is not installed";
  fixture::TempDir dir;
  const std::string feature = fixture::CopySampleDisc(dir);
  if (feature.empty()) GTEST_SKIP() << "the sample disc was not built";
  const std::string work = dir.File("work");
  fs::create_directories(work);
  const std::string playlist = dir.File("disc/ADV_OBJ/VPLST000.XPL");
  const Result r = Shell(Quote(VANTREL_CLI) + " mkv " + Quote(feature) + " --no-details --xpl " +
                             Quote(playlist) + " --audio 1,3 --sub 0 --sup",
                         dir, work);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(FolderNames(work),
            (std::vector<std::string>{"FEATURE_1_FEATURE_2.2bitRLC.stream.00.English.sup",
                                      "FEATURE_1_FEATURE_2.mkv"}));
  const std::vector<std::string> log = Lines(r.out);
  const std::vector<std::string> tracks = {
      "Creating FEATURE_1_FEATURE_2.mkv",
      "Video track 1: VC-1.stream.0 \"Main\"",
      "Audio track 2: DTS.6ch.stream.01.English \"English\" (en), default",
      "Audio track 3: DD.2ch.stream.03.Commentary \"Commentary\" (en)",
      "Subtitle track 4: 2bitRLC.stream.00.English \"English\" (en)",
      "Tracks 2 and 3: within 1 ms of the source against the video at the start and after the "
      "join.",
      "2bitRLC.stream.00.English: 6 subpicture units",
      "Done.",
      "",
      "Opening file FEATURE_1.EVO",
  };
  const auto at = std::search(log.begin(), log.end(), tracks.begin(), tracks.end());
  EXPECT_NE(at, log.end()) << r.out;

  const nlohmann::json j =
      nlohmann::json::parse(Shell("mkvmerge -J FEATURE_1_FEATURE_2.mkv", dir, work).out);
  EXPECT_EQ(j["container"]["properties"].value("title", ""), "Feature Presentation");
  ASSERT_EQ(j["tracks"].size(), 4u);
  EXPECT_EQ(j["tracks"][0]["properties"].value("track_name", ""), "Main");
  EXPECT_EQ(j["tracks"][3]["codec"], "VobSub");
  EXPECT_FALSE(j["tracks"][3]["properties"].value("default_track", true));
  EXPECT_EQ(j["tracks"][1]["codec"], "DTS");
  EXPECT_EQ(j["tracks"][1]["properties"].value("track_name", ""), "English");
  EXPECT_EQ(j["tracks"][2]["codec"], "AC-3");
  EXPECT_EQ(j["tracks"][2]["properties"].value("track_name", ""), "Commentary");
  EXPECT_EQ(j["tracks"][2]["properties"].value("language", ""), "eng");
  EXPECT_FALSE(j["tracks"][2]["properties"].value("default_track", true));
  ASSERT_EQ(j["chapters"].size(), 1u);
  EXPECT_EQ(j["chapters"][0].value("num_entries", 0), 6);
}

// mkvmerge warns about damaged audio: the file is made and kept, the warnings
// are in the log with the file named, and the exit status says so.
TEST(MkvCliTest, AWarningOfMkvmergeIsNoSilentSuccess) {
  if (!HaveMkvmerge()) GTEST_SKIP() << "mkvmerge is not installed";
  fixture::TempDir dir;
  const std::string feature = fixture::CopySampleDisc(dir);
  if (feature.empty()) GTEST_SKIP() << "the sample disc was not built";
  std::string damaged = ReadText(dir.File("disc/HVDVD_TS/EPISODE_1.EVO"));
  uint32_t seed = 1;
  for (std::size_t i = 600000; i < 800000; ++i) {
    seed = seed * 1103515245 + 12345;
    damaged[i] = static_cast<char>(seed >> 16);
  }
  const std::string source = dir.File("DAMAGED.EVO");
  std::ofstream(source, std::ios::binary) << damaged;
  const std::string work = dir.File("work");
  fs::create_directories(work);
  const Result r =
      Shell(Quote(VANTREL_CLI) + " mkv " + Quote(source) + " --no-details --sub none -o out.mkv",
            dir, work);
  EXPECT_EQ(r.exit_code, 1);
  int warnings = 0;
  for (const std::string& line : Lines(r.out)) {
    if (line.rfind("mkvmerge warning on out.mkv: '" + source + "' track ", 0) == 0) ++warnings;
  }
  EXPECT_GE(warnings, 1) << r.out;
  EXPECT_EQ(r.err, "vantrel-cli: mkvmerge warned (" + std::to_string(warnings) +
                       (warnings == 1 ? " warning" : " warnings") +
                       ", in the log); the Matroska file was made.\n");
  EXPECT_EQ(FolderNames(work), std::vector<std::string>{"out.mkv"});
}

// An output folder named like one of FFmpeg's protocols ("async:"), given
// relative: the made file and the subtitle tracks are read and written by
// FFmpeg as the files they are, not through that protocol.
TEST(MkvCliTest, AFolderNamedLikeAProtocolIsAFolder) {
  if (!HaveMkvmerge()) GTEST_SKIP() << "mkvmerge is not installed";
  fixture::TempDir dir;
  if (fixture::CopyConcertDisc(dir).empty()) GTEST_SKIP() << "the concert disc was not built";
  fs::create_directories(dir.File("async:out"));
  const Result r = Shell(Quote(VANTREL_CLI) + " mkv concert --title 1 --no-details -o async:out/",
                         dir, dir.Path());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("2bitRLC.stream.00.English: 5 subpicture units\nDone.\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(FolderNames(dir.File("async:out")),
            std::vector<std::string>{"CONCERT_1_CONCERT_2.mkv"});
}

}  // namespace
}  // namespace vantrel
