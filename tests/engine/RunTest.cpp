// SPDX-License-Identifier: GPL-2.0-or-later
// The files of a run: the guard of a run closes every file it holds when it
// goes, with what was written out; a run that ends well closes them and hears
// of the first failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "engine/Run.h"
#include "support/FaultPlan.h"
#include "support/RecordingHost.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

class RunFilesTest : public ::testing::Test {
 protected:
  AppState state;
  RecordingHost host{state};
  fixture::TempDir dir;
};

// The guard of a run closes every file it holds when it goes; after an
// error the outputs it made are removed and an older file keeps what was
// written out. A run that ends well closes them and hears of the first
// failure, which names the file; the failed files it made are removed.
TEST_F(RunFilesTest, CloseEveryFileHoweverTheRunEnds) {
  const std::string source = dir.Write("FEATURE_1.EVO", Bytes(100, 7));
  const SourceSeries series = SourceSeries::Of({source});
  const Lines outputs = {dir.Write("a", Bytes(3, 1)), dir.File("b")};
  {
    RunFiles files;
    files.OpenSource(source);
    for (OutputFile* out : files.CreateOutputs(outputs, series, host.Report())) {
      out->Write(Bytes(5, 9));  // held in the output's buffer
    }
    EXPECT_EQ(files.Created(), outputs);
    EXPECT_FALSE(fixture::IsUnlocked(source));
  }  // an error would leave the run here
  for (const std::string& path : {source, outputs[0], outputs[1]}) {
    EXPECT_TRUE(fixture::IsUnlocked(path)) << path;
  }
  EXPECT_EQ(fixture::ReadBytes(outputs[0]), Bytes(5, 9));
  EXPECT_FALSE(fs::exists(outputs[1]));

  RunFiles files;
  files.OpenSource(source);
  files.CreateOutputs(outputs, series, host.Report());
  {
    fixture::FaultPlan faults({.fail_close = true});
    try {
      files.Close();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()),
                "Stream write error on \"" + outputs[0] + "\". Input/output error");
    }
  }
  for (const std::string& path : {source, outputs[0], outputs[1]}) {
    EXPECT_TRUE(fixture::IsUnlocked(path)) << path;
  }
  EXPECT_TRUE(fs::exists(outputs[0]));
  EXPECT_FALSE(fs::exists(outputs[1]));
}

}  // namespace
}  // namespace vantrel
