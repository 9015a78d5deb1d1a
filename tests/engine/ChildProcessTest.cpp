// SPDX-License-Identifier: GPL-2.0-or-later
// Another program run by an operation: found on the PATH, started without a
// shell, its lines read, and stopped when asked.
#include "engine/ChildProcess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

std::vector<std::string> AllLines(ChildProcess& child) {
  std::vector<std::string> lines;
  while (child.ReadLines(1000, lines)) {
  }
  return lines;
}

TEST(ChildProcessTest, FindsAProgramOnlyWhereThePathSays) {
  fixture::TempDir dir;
  const std::string program = dir.File("tool");
  std::ofstream(program) << "#!/bin/sh\n";
  const std::string plain = dir.File("plain");
  std::ofstream(plain) << "not executable\n";
  chmod(program.c_str(), 0755);
  EXPECT_EQ(FindProgram("tool", "/nonexistent:" + dir.Path()), program);
  EXPECT_EQ(FindProgram("tool", std::string("/nonexistent")), std::nullopt);
  EXPECT_EQ(FindProgram("plain", dir.Path()), std::nullopt);
  EXPECT_EQ(FindProgram(program, std::string("")), program);  // a path is taken as it is
  EXPECT_EQ(FindProgram(dir.Path(), dir.Path()), std::nullopt);  // a folder is no program
}

TEST(ChildProcessTest, ReadsLinesOfBothOutputsAndTheExitStatus) {
  // Arguments are passed as they are: no shell splits or expands them.
  ChildProcess child("/bin/sh", {"sh", "-c", "printf 'one\\r\\ntwo\\n'; printf \"$1\" >&2; exit 3",
                                 "sh", "three $HOME *"});
  EXPECT_EQ(AllLines(child), (std::vector<std::string>{"one", "two", "three $HOME *"}));
  EXPECT_EQ(child.Wait(), 3);
}

// In a working folder of its own: a relative program is still found from
// this process's folder, and a folder that cannot be entered stops the start.
TEST(ChildProcessTest, RunsInItsWorkingFolder) {
  fixture::TempDir dir;
  const std::string folder = dir.File("work");
  std::filesystem::create_directories(folder);
  const std::string program = std::filesystem::relative("/bin/pwd").string();
  ChildProcess child(program, {"pwd"}, folder);
  EXPECT_EQ(AllLines(child), std::vector<std::string>{folder});
  EXPECT_EQ(child.Wait(), 0);
  try {
    ChildProcess missing("/bin/pwd", {"pwd"}, dir.File("none"));
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot run \"/bin/pwd\". No such file or directory");
  }
}

TEST(ChildProcessTest, AProgramThatCannotStartIsAnErrorNamingIt) {
  fixture::TempDir dir;
  const std::string missing = dir.File("missing");
  try {
    ChildProcess child(missing, {"missing"});
    ADD_FAILURE() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot run \"" + missing + "\". No such file or directory");
  }
}

TEST(ChildProcessTest, TerminateStopsTheProgramAndWhatItStarted) {
  {
    ChildProcess child("/bin/sleep", {"sleep", "60"});
    std::vector<std::string> lines;
    EXPECT_TRUE(child.ReadLines(50, lines));  // nothing yet: still running
    child.Terminate();
    EXPECT_EQ(child.Wait(), 128 + SIGTERM);
  }
  {
    // Going out of scope stops it too: a shell and its sleep that ignore
    // SIGTERM get SIGKILL.
    ChildProcess child("/bin/sh", {"sh", "-c", "trap '' TERM; echo ready; sleep 60"});
    std::vector<std::string> lines;
    while (lines.empty() && child.ReadLines(1000, lines)) {
    }
    EXPECT_EQ(lines, std::vector<std::string>{"ready"});
  }
}

}  // namespace
}  // namespace vantrel
