// SPDX-License-Identifier: GPL-2.0-or-later
// The Matroska file's name is held for the whole run, and a full disk in the
// .sup step leaves no cut file: real mkvmerge runs on one clip of the sample
// disc.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/File.h"
#include "engine/FileFaults.h"
#include "operations/Matroska.h"
#include "support/Commands.h"
#include "support/FaultPlan.h"
#include "support/OneClip.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using fixture::ReadText;

#define REQUIRE_CLIP(c)                                                                    \
  if (!fixture::Installed({"mkvmerge"})) GTEST_SKIP() << "mkvmerge is not installed";      \
  if (!(c).Make("EPISODE_1.EVO")) GTEST_SKIP() << "the sample disc was not built"

// While a run makes the file, a second run onto the same name is refused at
// once with the reason, before it identifies anything; the first run goes on
// and makes its file. A name that another run holds from the start is
// refused too, and the older file there is left as it was.
TEST(MatroskaOutputTest, ASecondRunOntoTheSameNameIsRefused) {
  fixture::OneClip c;
  REQUIRE_CLIP(c);
  const std::string in_use =
      "Cannot create file \"" + c.job.output + "\". It is in use by another run.";
  int refused = 0;
  c.host.on_handback = [&] {
    if (!c.host.cancel_enabled || refused > 0) return;
    AppState other_state;
    RecordingHost other(other_state);
    try {
      MakeMatroska(other_state, c.job, other.options, other.Report());
      ADD_FAILURE() << "the second run was not refused";
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), in_use);
    }
    EXPECT_TRUE(other.lines.empty());
    ++refused;
  };
  const MatroskaResult made = MakeMatroska(c.state, c.job, c.host.options, c.host.Report());
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(made.output, c.job.output);
  EXPECT_GT(fs::file_size(c.job.output), 10000u);

  std::ofstream(c.job.output) << "an older file";
  OutputFile holder;  // another run's output of that name
  holder.Open(c.job.output);
  c.host.on_handback = nullptr;
  try {
    MakeMatroska(c.state, c.job, c.host.options, c.host.Report());
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.what(), in_use);
  }
  holder.Discard();
  EXPECT_EQ(ReadText(c.job.output), "an older file");
  EXPECT_EQ(fixture::FolderNames(c.dir.File("out")), std::vector<std::string>{"clip.mkv"});
}

// A full disk while the subpictures are written after the Matroska file: the
// error names the .sup file and why, the Matroska file stays whole, and the
// .sup file that could not be completed is gone.
TEST(MatroskaOutputTest, AFullDiskInTheSupStepLeavesNoCutFile) {
  fixture::OneClip c;
  REQUIRE_CLIP(c);
  c.job.subpictures[0] = true;
  c.job.labels.subpicture[0] = "Sub";
  const std::string sup = c.dir.File("out/clip.Sub.sup");

  int64_t written = 0;  // by Vantrel itself: the option file and the .sup file
  {
    fixture::FaultPlan faults;
    MakeMatroska(c.state, c.job, c.host.options, c.host.Report());
    written = faults->bytes_written;
  }
  const int64_t sup_size = static_cast<int64_t>(fs::file_size(sup));
  ASSERT_GT(sup_size, 100);
  fs::remove(sup);
  fs::remove(c.job.output);

  for (const int64_t room : {written - sup_size + 5, written - 1}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    fixture::FaultPlan faults({.fail_write_after_bytes = room});
    try {
      MakeMatroska(c.state, c.job, c.host.options, c.host.Report());
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), "Stream write error on \"" + sup + "\". No space left on device");
    }
    EXPECT_EQ(fixture::FolderNames(c.dir.File("out")), std::vector<std::string>{"clip.mkv"});
    EXPECT_GT(fs::file_size(c.job.output), 10000u);
    fs::remove(c.job.output);
  }
}

}  // namespace
}  // namespace vantrel
