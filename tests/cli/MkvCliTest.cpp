// vantrel-cli mkv as a script uses it: the Matroska file of a source and its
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

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Result {
  int exit_code;
  std::string out, err;
};

// Runs a shell command line in `folder`; stdout and stderr kept apart.
Result Shell(const std::string& command, const fixture::TempDir& dir, const std::string& folder) {
  const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
  const int status = std::system(("cd " + Quote(folder) + " && " + command + " >" + Quote(out) +
                                  " 2>" + Quote(err))
                                     .c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(out), ReadText(err)};
}

bool HaveMkvmerge() {
  return std::system("command -v mkvmerge >/dev/null 2>&1") == 0;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MkvCliTest, WithoutMkvmergeOnThePathItSaysWhichPackageToInstall) {
  fixture::TempDir dir;
  const std::string feature = fixture::CopySampleDisc(dir);
  if (feature.empty()) GTEST_SKIP() << "the sample disc was not built";
  const std::string work = dir.File("work");
  fs::create_directories(work);
  const Result r = Shell("PATH=/nonexistent " + Quote(VANTREL_CLI) + " mkv " + Quote(feature),
                         dir, work);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err,
            "vantrel-cli: Cannot run mkvmerge. It is not on the PATH; install the Debian package "
            "\"mkvtoolnix\".\n");
  EXPECT_EQ(r.out, "");  // said before anything is read
  EXPECT_TRUE(fs::is_empty(work));
}

// FEATURE_1.EVO goes on to FEATURE_2.EVO, and title 2 of the playlist plays
// exactly these two files: its descriptions, languages, chapters and name go
// into the file, which is named after both in the working directory.
TEST(MkvCliTest, ASourceWithItsPlaylistTitleInTheWorkingDirectory) {
  if (!HaveMkvmerge()) GTEST_SKIP() << "mkvmerge is not installed";
  fixture::TempDir dir;
  const std::string feature = fixture::CopySampleDisc(dir);
  if (feature.empty()) GTEST_SKIP() << "the sample disc was not built";
  const std::string work = dir.File("work");
  fs::create_directories(work);
  const std::string playlist = dir.File("disc/ADV_OBJ/VPLST000.XPL");
  const Result r = Shell(Quote(VANTREL_CLI) + " mkv " + Quote(feature) + " --no-details --xpl " +
                             Quote(playlist) + " --audio 1,3 --sub 0",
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
      "Done.",
  };
  const auto at = std::search(log.begin(), log.end(), tracks.begin(), tracks.end());
  EXPECT_NE(at, log.end()) << r.out;

  const nlohmann::json j =
      nlohmann::json::parse(Shell("mkvmerge -J FEATURE_1_FEATURE_2.mkv", dir, work).out);
  EXPECT_EQ(j["container"]["properties"].value("title", ""), "Feature Presentation");
  ASSERT_EQ(j["tracks"].size(), 3u);
  EXPECT_EQ(j["tracks"][0]["properties"].value("track_name", ""), "Main");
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
  const Result r = Shell(Quote(VANTREL_CLI) + " mkv " + Quote(source) +
                             " --no-details --sub none -o out.mkv",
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

}  // namespace
}  // namespace vantrel
