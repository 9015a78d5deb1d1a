// SPDX-License-Identifier: GPL-2.0-or-later
// No writing command writes over a file its run reads: the playlist, a clip,
// the follow-on file, and in mkv and --title runs every EVO file of the disc,
// named directly as the output or reached through a link where an output's
// name falls. Each is refused before anything is made, and the disc stays
// byte for byte as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/Commands.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using fixture::Capture;
using fixture::Quote;
using fixture::ReadText;
using fixture::Result;

std::map<std::string, std::string> Contents(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().string()] = ReadText(entry.path().string());
  }
  return files;
}

TEST(OutputGuardCliTest, EveryWritingCommandRefusesAFileItsRunReads) {
  fixture::TempDir dir;
  if (fixture::CopySampleDisc(dir).empty()) GTEST_SKIP() << "the sample disc was not built";
  const bool mkvmerge = fixture::Installed({"mkvmerge"});
  const std::string disc = dir.File("disc");
  const std::string playlist = disc + "/ADV_OBJ/VPLST000.XPL";
  const std::string evo = disc + "/HVDVD_TS/";
  const std::string out = dir.File("out");

  struct Case {
    const char* what = "";
    std::string args{};     // after "vantrel-cli"
    std::string output{};   // the output refused
    std::string link_to{};  // when set, `output` is first made a link to this file
    bool needs_mkvmerge = false;
  };
  const std::string episodes = out + "/EPISODE_1_EPISODE_2_EPISODE_3";
  const Case cases[] = {
      {"mkv -o the playlist", "mkv " + Quote(disc) + " --title 4 -o " + Quote(playlist), playlist,
       "", true},
      {"mkv -o a clip of another title",
       "mkv " + Quote(disc) + " --title 4 -o " + Quote(evo + "FEATURE_1.EVO"),
       evo + "FEATURE_1.EVO", "", true},
      {"mkv of a source -o the EVO beside it",
       "mkv " + Quote(evo + "EPISODE_1.EVO") + " --no-continue -o " + Quote(evo + "EPISODE_2.EVO"),
       evo + "EPISODE_2.EVO", "", true},
      {"mkv -o a link to the follow-on file",
       "mkv " + Quote(evo + "FEATURE_1.EVO") + " -o " + Quote(out + "/f.mkv"), out + "/f.mkv",
       evo + "FEATURE_2.EVO", true},
      {"mkv --xpl, -o a link to the playlist",
       "mkv " + Quote(evo + "FEATURE_1.EVO") + " --xpl " + Quote(playlist) + " -o " +
           Quote(out + "/f.mkv"),
       out + "/f.mkv", playlist, true},
      {"demux --title, the chapter file a link to the playlist",
       "demux " + Quote(disc) + " --title 4 --audio none --video none --sub 0 -o " + Quote(out),
       episodes + ".chapters.xml", playlist},
      {"demux --title, a stream file a link to a clip of another title",
       "demux " + Quote(disc) + " --title 4 --audio 0 --video none --sub none -o " + Quote(out),
       episodes + ".DD+.6ch.stream.00.English.mpa", evo + "FEATURE_2.EVO"},
      {"demux --xpl, a stream file a link to the playlist",
       "demux " + Quote(evo + "EPISODE_1.EVO") +
           " --no-continue --audio 0 --video none --sub none --xpl " + Quote(playlist) + " -o " +
           Quote(out),
       out + "/EPISODE_1.DD+.6ch.stream.00.English.mpa", playlist},
      {"rebuild --title, the rebuilt file a link to a clip of another title",
       "rebuild " + Quote(disc) + " --title 4 -o " + Quote(out), episodes + ".rebuilt.EVO",
       evo + "FEATURE_1.EVO"},
      {"rebuild --xpl, the rebuilt file a link to the playlist",
       "rebuild " + Quote(evo + "FEATURE_2.EVO") + " --xpl " + Quote(playlist) + " -o " +
           Quote(out),
       out + "/FEATURE_2.rebuilt.EVO", playlist},
      {"chapters -o a clip of another title",
       "chapters " + Quote(disc) + " --title 4 -o " + Quote(evo + "FEATURE_1.EVO"),
       evo + "FEATURE_1.EVO"},
      {"chapters -o a link to the playlist",
       "chapters " + Quote(disc) + " --title 4 -o " + Quote(out + "/c.xml"), out + "/c.xml",
       playlist},
  };
  const std::map<std::string, std::string> before = Contents(disc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_mkvmerge && !mkvmerge) continue;
    fs::remove_all(out);
    fs::create_directories(out);
    if (!c.link_to.empty()) fs::create_symlink(c.link_to, c.output);
    const Result r = Capture(Quote(VANTREL_CLI) + " " + c.args, dir);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_EQ(r.err, "vantrel-cli: Cannot create file \"" + c.output +
                         "\". It is a source of this run.\n");
    EXPECT_EQ(r.out.find("Creating "), std::string::npos) << r.out;
    EXPECT_EQ(fixture::FolderNames(out).size(), c.link_to.empty() ? 0u : 1u);
    EXPECT_TRUE(Contents(disc) == before);
  }
}

// A limit on the file size stands for a full disk (writes past it fail with
// "File too large"): the error names the file, the outputs the run made are
// removed, and an older file it had emptied is named as incomplete.
TEST(OutputGuardCliTest, AFullDiskNamesTheFileAndLeavesNoCutFileUnnamed) {
  fixture::TempDir dir;
  if (fixture::CopySampleDisc(dir).empty()) GTEST_SKIP() << "the sample disc was not built";
  const std::string disc = dir.File("disc");
  const std::string out = dir.File("out");
  // The log and the errors go through a pipe, which the limit does not touch;
  // stderr after stdout.
  auto limited = [&](int kib, const std::string& args) {
    return Capture("sh -c " + Quote("(trap '' XFSZ; ulimit -f " + std::to_string(kib) + "; exec " +
                                    Quote(VANTREL_CLI) + " " + args + ") 2>&1 >/dev/null | cat"),
                   dir);
  };

  fs::create_directories(out);
  const std::string base = out + "/EPISODE_1_EPISODE_2_EPISODE_3.";
  const std::string older = base + "DD+.6ch.stream.00.English.mpa";
  std::ofstream(older) << "an older file";
  Result r = limited(64, "demux " + Quote(disc) + " --title 4 --video 0 --audio 0 --sub 0 -o " +
                             Quote(out));
  EXPECT_EQ(r.out.rfind("vantrel-cli: Stream write error on \"" + base, 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\". File too large.\nvantrel-cli: failed; incomplete output: \"" + older +
                       "\".\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(fixture::FolderNames(out), std::vector<std::string>{fs::path(older).filename()});

  fs::remove_all(out);
  fs::create_directories(out);
  r = limited(0, "chapters " + Quote(disc) + " --title 4 -o " + Quote(out + "/c.xml"));
  EXPECT_EQ(r.out, "vantrel-cli: Stream write error on \"" + out + "/c.xml\". File too large.\n");
  EXPECT_TRUE(fs::is_empty(out));
}

}  // namespace
}  // namespace vantrel
