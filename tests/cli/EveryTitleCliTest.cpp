// SPDX-License-Identifier: GPL-2.0-or-later
// vantrel-cli mkv DISC --all: every title of the sample disc as a Matroska
// file of its own; the titles whose clips are not on the disc reported and
// skipped; a second run keeps what the first made; the files equal, by
// mkvmerge's own reading, those of --title N.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Commands.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

using fixture::Lines;
using fixture::Quote;
using fixture::Result;

Result Shell(const std::string& args, const fixture::TempDir& dir) {
  return fixture::Capture("cd " + Quote(dir.Path()) + " && " + Quote(VANTREL_CLI) + " " + args,
                          dir);
}

// What mkvmerge says of a Matroska file, without what differs between any
// two files made of the same streams (file names, UIDs, dates).
nlohmann::json Reading(const std::string& mkv) {
  const nlohmann::json j = nlohmann::json::parse(fixture::Output("mkvmerge -J " + Quote(mkv)));
  nlohmann::json kept;
  kept["title"] = j["container"]["properties"].value("title", "");
  kept["chapters"] = j["chapters"];
  for (const auto& track : j["tracks"]) {
    const auto& p = track["properties"];
    kept["tracks"].push_back({track.value("codec", ""), p.value("track_name", ""),
                              p.value("language", ""), p.value("default_track", false),
                              p.value("codec_private_data", "")});
  }
  return kept;
}

const char kTitle2[] = "Title 02 - Feature Presentation.mkv";
const char kTitle4[] = "Title 04 - Episodes 1-3.mkv";

TEST(EveryTitleCliTest, EveryTitleThatCanBeMadeAndARunAgainKeepsThem) {
  if (!fixture::Installed({"mkvmerge"})) GTEST_SKIP() << "mkvmerge is missing";
  fixture::TempDir dir;
  if (fixture::CopySampleDisc(dir).empty()) GTEST_SKIP() << "the sample disc was not built";
  fs::create_directories(dir.File("out"));

  const Result r = Shell("mkv disc --all -o out --no-details", dir);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  const std::string hvdvd = "disc/HVDVD_TS/";
  EXPECT_EQ(r.err,
            "vantrel-cli: Title 1 \"Theatrical Trailer\": not made: Clip 1 of title 1 is "
            "missing: \"" +
                hvdvd +
                "TRAILER_1.EVO\".\n"
                "vantrel-cli: Title 3 \"Behind the Scenes\": not made: Clip 1 of title 3 is "
                "missing: \"" +
                hvdvd + "FEATURE_10.EVO\".\n");
  const std::vector<std::string> summary = {
      "Title 1 \"Theatrical Trailer\": not made: Clip 1 of title 1 is missing: \"" + hvdvd +
          "TRAILER_1.EVO\".",
      "Title 2 \"Feature Presentation\": made \"out/" + std::string(kTitle2) + "\"",
      "Title 3 \"Behind the Scenes\": not made: Clip 1 of title 3 is missing: \"" + hvdvd +
          "FEATURE_10.EVO\".",
      "Title 4 \"Episodes 1-3\": made \"out/" + std::string(kTitle4) + "\""};
  std::vector<std::string> log = Lines(r.out);
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()), summary);
  // Each title was read whole and labelled, as --title reads it.
  for (const char* heading : {"Title 2 \"Feature Presentation\" labels the streams:",
                              "Title 4 \"Episodes 1-3\" labels the streams:"}) {
    EXPECT_NE(std::find(log.begin(), log.end(), heading), log.end()) << heading;
  }
  std::vector<std::string> mkv_files;
  for (const auto& entry : fs::directory_iterator(dir.File("out"))) {
    if (entry.path().extension() == ".mkv") mkv_files.push_back(entry.path().filename());
  }
  std::sort(mkv_files.begin(), mkv_files.end());
  EXPECT_EQ(mkv_files, (std::vector<std::string>{kTitle2, kTitle4}));

  // The same file as --title 4 makes, by mkvmerge's reading.
  const Result one = Shell("mkv disc --title 4 --no-details -o title4.mkv", dir);
  ASSERT_EQ(one.exit_code, 0) << one.err;
  const nlohmann::json every = Reading(dir.File("out/") + kTitle4);
  EXPECT_EQ(every, Reading(dir.File("title4.mkv")));
  EXPECT_EQ(every["title"], "Episodes 1-3");
  EXPECT_EQ(every["tracks"].size(), 8u);  // video, five audio, two VobSub
  EXPECT_EQ(every["chapters"][0].value("num_entries", 0), 6);

  // Again: both files are kept as they are, the missing clips still said.
  const auto made_at = fs::last_write_time(dir.File("out/") + kTitle4);
  const Result again = Shell("mkv disc --all -o out", dir);
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.err, r.err);
  EXPECT_EQ(again.out, summary[0] + "\n" + "Title 2 \"Feature Presentation\": kept \"out/" +
                           kTitle2 + "\", which was there\n" + summary[2] + "\n" +
                           "Title 4 \"Episodes 1-3\": kept \"out/" + kTitle4 +
                           "\", which was there\n");
  EXPECT_EQ(fs::last_write_time(dir.File("out/") + kTitle4), made_at);

  // --force makes them again; --json reports each title instead of the log.
  const Result json = Shell("mkv disc --all -o out --force --json --no-details", dir);
  EXPECT_EQ(json.exit_code, 1);
  const nlohmann::json reports = nlohmann::json::parse(json.out);
  ASSERT_EQ(reports.size(), 4u);
  const char* states[] = {"not made", "made", "not made", "made"};
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(reports[k]["title"], k + 1);
    EXPECT_EQ(reports[k]["state"], states[k]) << k;
  }
  EXPECT_EQ(reports[3]["output"], std::string("out/") + kTitle4);
  EXPECT_NE(fs::last_write_time(dir.File("out/") + kTitle4), made_at);
  // The new files took the old ones' places; nothing else is left there.
  EXPECT_EQ(fixture::FolderNames(dir.File("out")), (std::vector<std::string>{kTitle2, kTitle4}));
}

// What --all does not take, and a folder that is none: usage errors (exit 2)
// and an error before anything is read (exit 1).
TEST(EveryTitleCliTest, WhatAllDoesNotTake) {
  if (!fixture::Installed({"mkvmerge"})) GTEST_SKIP() << "mkvmerge is missing";
  fixture::TempDir dir;
  if (fixture::CopySampleDisc(dir).empty()) GTEST_SKIP() << "the sample disc was not built";
  struct Case {
    std::string args;
    int exit_code;
    std::string err_start;
  };
  const Case cases[] = {
      {"mkv disc --all --title 2", 2,
       "vantrel-cli: --all has no meaning with --title: every title is made\n"},
      {"mkv disc --all --audio 0", 2, "vantrel-cli: --video, --audio and --sub have no meaning"},
      {"mkv disc --force", 2, "vantrel-cli: --force has a meaning only with --all\n"},
      {"mkv --all", 2, "vantrel-cli: missing DISC\n"},
      {"mkv disc --all -o nothing", 1,
       "vantrel-cli: Cannot make the titles' files in \"nothing\". It is not a folder.\n"},
  };
  for (const Case& c : cases) {
    const Result e = Shell(c.args, dir);
    EXPECT_EQ(e.exit_code, c.exit_code) << c.args;
    EXPECT_EQ(e.err.substr(0, c.err_start.size()), c.err_start) << c.args;
    EXPECT_EQ(e.out, "") << c.args;
  }
  EXPECT_FALSE(fs::exists(dir.File("nothing")));
}

}  // namespace
}  // namespace vantrel
