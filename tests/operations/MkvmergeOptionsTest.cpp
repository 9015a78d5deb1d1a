// SPDX-License-Identifier: GPL-2.0-or-later
// Names from a playlist and from file names reach mkvmerge as values only:
// the arguments the option file holds for a table of hostile names, and a
// real mkvmerge run whose title asks for an option file that would attach a
// local file and rename the segment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/FileNames.h"
#include "operations/Api.h"
#include "operations/Matroska.h"
#include "operations/MkvmergeOptions.h"
#include "support/Commands.h"
#include "support/RecordingHost.h"
#include "support/OneClip.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using fixture::Output;
using fixture::Quote;

// mkvmerge's own options that it takes wherever they stand, even as the value
// of another option (found by trying each name of its --help as a title).
const char* const kGlobalOptions[] = {"-o", "--output", "--redirect-output", "-r", "-J",
                                      "--identify", "-i", "--ui-language", "--gui-mode",
                                      "--debug", "--engage", "-q", "-v", "-h", "--version"};

// The job of a title, two files and two tracks all named `name`.
MatroskaJob NamedJob(const std::string& name, const std::string& title) {
  MatroskaJob job;
  job.title = title;
  job.series = SourceSeries::Of({"/disc/" + name + ".EVO", "/disc/" + name + "/B.EVO"});
  job.tracks = {{Kind::Video, 0, 0xE0, {}, "MPEG-2.stream.0", name, "", false},
                {Kind::Audio, 0, 0xBD, 0x80, "DD.stream.00", name, "en", true}};
  return job;
}

std::vector<std::string> ArgumentsOf(const MatroskaJob& job) {
  std::vector<std::string> sources;
  for (std::size_t k = 0; k < job.series.files.size(); ++k) {
    sources.push_back(SourceArgument(job.series.files[k], k));
  }
  return MkvmergeArguments(job, {{0, 1}, {0, 1}}, sources, true);
}

// Each hostile name against a plain one: the arguments have the same shape,
// and differ only in the values that carry the name (the title, "ID:" track
// names, the sources' absolute paths or their links); none of mkvmerge's
// global options appears after the first five arguments.
TEST(MkvmergeOptionsTest, HostileNamesAreOnlyEverValues) {
  const std::string bad_utf8 = "b\xff\xfe";
  const std::string hostile[] = {"@/tmp/opts.json", "-x", "--x", "+", "(", ")", "-o",
                                 "--redirect-output", "line one\nline two", bad_utf8, "@", "="};
  for (const std::string& name : hostile) {
    SCOPED_TRACE(name);
    const bool later = TitleSetAfterwards(name);
    EXPECT_EQ(later, name.starts_with('-'));
    const std::vector<std::string> args = ArgumentsOf(NamedJob(name, name));
    const std::vector<std::string> plain = ArgumentsOf(NamedJob("Plain", later ? "" : "Plain"));
    ASSERT_EQ(args.size(), plain.size());
    for (std::size_t k = 0; k < args.size(); ++k) {
      if (args[k] == plain[k]) continue;
      const std::string& p = plain[k];
      const bool title = p == "Plain" && plain[k - 1] == "--title";
      const bool track_name = p == "0:Plain" || p == "1:Plain";
      const bool source = p.starts_with("/disc/Plain");
      EXPECT_TRUE(title || track_name || source) << p << " became " << args[k];
      // A path that is no UTF-8 is named by the link the run makes.
      if (source) {
        EXPECT_EQ(args[k], IsUtf8(name) ? "/disc/" + name + p.substr(11)
                                        : (p.ends_with("B.EVO") ? "source-2.EVO" : "source-1.EVO"));
      }
    }
    // Past the first five ("--ui-language en_US --gui-mode -o matroska.mkv").
    EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 5),
              (std::vector<std::string>{"--ui-language", "en_US", "--gui-mode", "-o",
                                        kMadeFileName}));
    for (std::size_t k = 5; k < args.size(); ++k) {
      for (const char* option : kGlobalOptions) EXPECT_NE(args[k], option);
    }
    // The option file holds exactly the arguments, as valid JSON whatever the
    // bytes.
    const nlohmann::json file = nlohmann::json::parse(OptionFileText(args));
    ASSERT_EQ(file.size(), args.size());
    for (std::size_t k = 0; k < args.size(); ++k) {
      if (IsUtf8(args[k])) {
        EXPECT_EQ(file[k], args[k]);
      }
    }
    EXPECT_EQ(TitleArguments(name).back(), "title=" + name);
  }
}

// A real mkvmerge (and mkvpropedit) run for titles that mkvmerge would read
// as an option file or as its own options, and for a source whose name is no
// UTF-8: the title is the text, nothing is attached, only the file is made.
TEST(MkvmergeOptionsTest, MkvmergeTakesHostileTitlesAsText) {
  if (!fixture::Installed({"mkvmerge", "mkvpropedit"})) GTEST_SKIP() << "MKVToolNix is missing";
  fixture::OneClip c;
  if (!c.Make("-\xff@clip.EVO")) GTEST_SKIP() << "the sample disc was not built";
  const std::string options = c.dir.File("opts.json");
  std::ofstream(options) << nlohmann::json({"--attach-file", options, "--title", "Hijacked"});
  const std::string titles[] = {"@" + options, "--redirect-output", "-o", "Two\nlines"};
  for (const std::string& title : titles) {
    SCOPED_TRACE(title);
    c.job.title = title;
    const MatroskaResult result = MakeMatroska(c.state, c.job, c.host.options, c.host.Report());
    EXPECT_EQ(result.output, c.job.output);
    const nlohmann::json j = nlohmann::json::parse(Output("mkvmerge -J " + Quote(c.job.output)));
    EXPECT_EQ(j["container"]["properties"].value("title", ""), title);
    EXPECT_TRUE(j.value("attachments", nlohmann::json::array()).empty());
    EXPECT_EQ(j["tracks"].size(), 2u);
    EXPECT_EQ(fixture::FolderNames(c.dir.File("out")), std::vector<std::string>{"clip.mkv"});
  }
}

}  // namespace
}  // namespace vantrel
