// SPDX-License-Identifier: GPL-2.0-or-later
// vantrel-cli stopped by a signal or unable to write its log, run as a real
// process: the exit status, what stderr says is left incomplete, and the log
// on stdout up to the stop.
//
// The source is a few packs followed by a hole of a tebibyte (a sparse file):
// a pass over it has a progress report every 4 MiB and takes minutes, so a
// signal sent once a log line shows always lands in the pass, however loaded
// the machine; a cancelled pass ends at the next report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "evobuild/EvoBuilder.h"
#include "support/CliProcess.h"
#include "support/Commands.h"
#include "support/TempDir.h"

namespace vantrel {
namespace {

using fixture::Bytes;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kTimeout = fixture::CliProcess::kTimeout;

using fixture::CliProcess;
using fixture::Lines;
using fixture::OpenOrDie;
using fixture::ReadText;

// A video and an audio stream in a few packs.
Bytes Head() {
  Bytes payload(1500);
  for (std::size_t k = 0; k < payload.size(); ++k) payload[k] = static_cast<uint8_t>(k * 7 + 1);
  fixture::EvoBuilder evo;
  evo.NavPack(1, 1)
      .Pack(fixture::Vc1Video(0), payload, {90000, 86997})
      .Pack(fixture::AudioSubstream(0x80), payload, 90000);
  return evo.Data();
}

// Head() and then a hole up to one tebibyte.
std::string BigSource(const fixture::TempDir& dir) {
  const std::string path = dir.Write("BIG.EVO", Head());
  fs::resize_file(path, uintmax_t{1} << 40);
  return path;
}

// `vantrel-cli: cancelled; ` (or another lead) and the outputs as stderr
// lists them.
std::string IncompleteReport(const std::string& how, const std::vector<std::string>& outputs) {
  std::string text =
      "vantrel-cli: " + how + "; incomplete output" + (outputs.size() == 1 ? ": " : "s: ");
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    text += (i > 0 ? ", \"" : "\"") + outputs[i] + "\"";
  }
  return text + ".\n";
}

// The lines of Demux or Rebuild: from its "Opening file" line on.
std::vector<std::string> OperationLines(const std::vector<std::string>& log) {
  std::size_t from = log.size();
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].rfind("Opening file ", 0) == 0) from = i;
  }
  return {log.begin() + static_cast<std::ptrdiff_t>(std::min(from, log.size())), log.end()};
}

TEST(CliStopTest, OneSignalCancelsThePassAndNamesWhatIsIncomplete) {
  fixture::TempDir dir;
  const std::string source = BigSource(dir);
  const std::string out = dir.File("out");
  struct Case {
    int signal;
    std::string command;
    std::string wait_for;  // the log line after which the signal is sent
    int status;
    std::vector<std::string> outputs;  // created, then cut short
  };
  const std::vector<std::string> demuxed = {out + "/BIG.VC-1.stream.0.mpv",
                                            out + "/BIG.DD.stream.00.mpa"};
  const Case cases[] = {
      {SIGINT, "demux", "Creating ", 130, demuxed},
      {SIGTERM, "demux", "Creating ", 143, demuxed},
      {SIGHUP, "rebuild", "Creating ", 129, {out + "/BIG.rebuilt.EVO"}},
      // Stopped in the Read EVO that runs first: Demux never starts.
      {SIGTERM, "demux --no-fast-check", "It contains ", 143, {}},
      {SIGINT, "read --no-fast-check", "It contains ", 130, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " stopped by " + strsignal(c.signal));
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<std::string> args;
    std::istringstream words(c.command);
    for (std::string w; words >> w;) args.push_back(w);
    args.insert(args.end(), {source, "--no-details"});
    if (c.command != "read --no-fast-check") args.insert(args.end(), {"-o", out});
    CliProcess cli(args, dir);

    // The line is on disk while the pass runs: the log is written line by line.
    ASSERT_TRUE(cli.WaitForLine(cli.OutFile(), c.wait_for)) << cli.Out();
    cli.Signal(c.signal);
    EXPECT_EQ(cli.Wait(), c.status);

    const std::vector<std::string> log = Lines(cli.Out());
    ASSERT_GE(log.size(), 2u);
    if (c.outputs.empty()) {
      EXPECT_EQ(cli.Err(), "vantrel-cli: cancelled; no output was created.\n");
      EXPECT_TRUE(fs::is_empty(out));
    } else {
      EXPECT_EQ(cli.Err(), IncompleteReport("cancelled", c.outputs));
      // Demux's or Rebuild's whole log, closed as after Cancel in the window.
      std::vector<std::string> expected = {"Opening file BIG.EVO", "File size: 1048576 Mbytes."};
      for (const std::string& o : c.outputs) {
        expected.push_back("Creating " + o);
        EXPECT_TRUE(fs::exists(o)) << o;
      }
      expected.insert(expected.end(), {"Done.", ""});
      EXPECT_EQ(OperationLines(log), expected);
    }
    // The log of the step that was stopped ends as the window's does.
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"Done.", ""}));
  }
}

// The first signal is seen at the next progress report; stderr on a terminal
// whose output is stopped holds the process at that report (the status line
// is drawn before the cancel is looked at), so the second signal surely comes
// before the first could end the run.
TEST(CliStopTest, ASecondSignalEndsAtOnceWithItsOwnStatus) {
  fixture::TempDir dir;
  const std::string source = BigSource(dir);
  const std::string out = dir.File("out");
  fs::create_directories(out);

  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = OpenOrDie(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  termios raw{};
  ASSERT_EQ(::tcgetattr(terminal, &raw), 0);
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(terminal, TCSANOW, &raw), 0);
  ASSERT_EQ(::fcntl(master, F_SETFL, O_NONBLOCK), 0);
  std::string err;
  auto drain = [&] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) err.append(buffer, n);
  };

  const std::string out_file = dir.File("stdout.txt");
  const int out_fd = OpenOrDie(out_file, O_WRONLY | O_CREAT | O_TRUNC);
  CliProcess cli({"demux", source, "--no-details", "-o", out}, out_fd, terminal);
  ::close(out_fd);

  ASSERT_TRUE(cli.WaitForLine(out_file, "Creating ", drain)) << ReadText(out_file);
  ASSERT_EQ(::tcflow(terminal, TCOOFF), 0);
  cli.Signal(SIGINT);
  const auto end = std::chrono::steady_clock::now() + kTimeout;
  while (cli.Pending(SIGINT) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_FALSE(cli.Pending(SIGINT));
  cli.Signal(SIGTERM);
  ASSERT_EQ(::tcflow(terminal, TCOON), 0);
  EXPECT_EQ(cli.Wait(drain), 143);
  drain();
  ::close(terminal);
  ::close(master);

  // Ended at once: no closing lines, yet every line up to the stop is there.
  const std::vector<std::string> outputs = {out + "/BIG.VC-1.stream.0.mpv",
                                            out + "/BIG.DD.stream.00.mpa"};
  EXPECT_EQ(OperationLines(Lines(ReadText(out_file))),
            (std::vector<std::string>{"Opening file BIG.EVO", "File size: 1048576 Mbytes.",
                                      "Creating " + outputs[0], "Creating " + outputs[1]}));
  // Behind the status lines, cleared, the report.
  const std::string report = IncompleteReport("ended at once", outputs);
  ASSERT_GE(err.size(), report.size() + 4);
  EXPECT_EQ(err.substr(err.size() - report.size() - 4), "\r\033[K" + report);
}

// A log that cannot be written fails the run, after the work is done: the
// outputs are those of a run with a working log.
TEST(CliStopTest, ALogThatCannotBeWrittenFailsTheRun) {
  fixture::TempDir dir;
  const std::string source = dir.Write("SMALL.EVO", Head());
  const std::string reference = dir.File("reference");
  fs::create_directories(reference);
  {
    const int out_fd = OpenOrDie(dir.File("log.txt"), O_WRONLY | O_CREAT | O_TRUNC);
    CliProcess cli({"demux", source, "-o", reference}, out_fd, STDERR_FILENO);
    ::close(out_fd);
    ASSERT_EQ(cli.Wait(), 0);
  }
  ASSERT_EQ(std::distance(fs::directory_iterator(reference), fs::directory_iterator()), 2);

  int closed_pipe[2];
  ASSERT_EQ(::pipe2(closed_pipe, O_CLOEXEC), 0);
  ::close(closed_pipe[0]);
  struct Case {
    const char* what;
    int out_fd;
    std::string reason;
  };
  const Case cases[] = {
      {"a full disk", OpenOrDie("/dev/full", O_WRONLY), "No space left on device"},
      {"a pipe nobody reads", closed_pipe[1], "Broken pipe"},
      // Not written into the source or an output that took its descriptor.
      {"a closed stdout", -1, "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string out = dir.File("out");
    fs::remove_all(out);
    fs::create_directories(out);
    const std::string err_file = dir.File("stderr.txt");
    const int err_fd = OpenOrDie(err_file, O_WRONLY | O_CREAT | O_TRUNC);
    CliProcess cli({"demux", source, "-o", out}, c.out_fd, err_fd);
    if (c.out_fd >= 0) ::close(c.out_fd);
    ::close(err_fd);
    EXPECT_EQ(cli.Wait(), 1);
    EXPECT_EQ(ReadText(err_file), "vantrel-cli: cannot write the log: " + c.reason + ".\n");
    for (const auto& entry : fs::directory_iterator(reference)) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(ReadText(out + "/" + name), ReadText(entry.path().string())) << name;
    }
  }
}

// --- mkv: mkvmerge runs as a child of vantrel-cli ---

// The pid of the child of `parent` whose command line holds `word`, or 0.
pid_t ChildWith(pid_t parent, const std::string& word) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadText(entry.path().string() + "/stat");
    // pid (comm) state ppid ...: the name may hold blanks, the ')' ends it.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    pid_t ppid = 0;
    fields >> state >> ppid;
    if (ppid != parent) continue;
    std::string cmdline = ReadText(entry.path().string() + "/cmdline");
    std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
    if (cmdline.find(word) != std::string::npos) return std::stoi(name);
  }
  return 0;
}

// A process that has ended is gone, or a zombie its new parent has not yet
// waited for.
bool ProcessRuns(pid_t pid) {
  const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

// A real EVO of 64 MiB from the sample-disc maker: mkvmerge takes a while
// over it, and is held still (SIGSTOP) once it muxes, so that every signal
// surely lands while it runs.
std::string MuxSource(const fixture::TempDir& dir) {
  const std::string path = dir.File("BIG.EVO");
  const std::string maker = std::string(VANTREL_BINARY_DIR) + "/tools/mksample/vantrel-mksample";
  if (std::system(("'" + maker + "' --big 64 '" + path + "' >/dev/null 2>&1").c_str()) != 0) {
    return {};
  }
  return path;
}

bool HaveMkvmerge() {
  return fixture::Installed({"mkvmerge"});
}

// Waits for vantrel-cli's mkvmerge that muxes (not the one that identifies)
// and stops it; 0 when vantrel-cli ended first.
pid_t HoldMkvmerge(CliProcess& cli, pid_t cli_pid) {
  const auto end = std::chrono::steady_clock::now() + kTimeout;
  while (std::chrono::steady_clock::now() < end && cli.Running()) {
    if (const pid_t mkvmerge = ChildWith(cli_pid, "--gui-mode")) {
      ::kill(mkvmerge, SIGSTOP);
      return mkvmerge;
    }
    std::this_thread::sleep_for(1ms);
  }
  return 0;
}

TEST(CliStopTest, MkvStopsMkvmergeAndLeavesNoMatroskaFile) {
  if (!HaveMkvmerge()) GTEST_SKIP() << "mkvmerge is not installed";
  fixture::TempDir dir;
  const std::string source = MuxSource(dir);
  if (source.empty()) GTEST_SKIP() << "the sample-disc maker needs ffmpeg";
  const std::string out = dir.File("out");
  const std::pair<int, int> cases[] = {{SIGINT, 130}, {SIGHUP, 129}};
  for (const auto& [signal, status] : cases) {
    SCOPED_TRACE(strsignal(signal));
    fs::remove_all(out);
    fs::create_directories(out);
    CliProcess cli({"mkv", source, "--no-details", "-o", out}, dir);
    const pid_t mkvmerge = HoldMkvmerge(cli, cli.Pid());
    ASSERT_NE(mkvmerge, 0) << cli.Out() << cli.Err();
    // Its file is being made in the private folder.
    ASSERT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
    cli.Signal(signal);
    EXPECT_EQ(cli.Wait(), status);
    EXPECT_EQ(cli.Err(), "vantrel-cli: cancelled; no output was created.\n");
    EXPECT_TRUE(fs::is_empty(out));
    // Stopped and waited for: held still, it took SIGKILL.
    EXPECT_FALSE(ProcessRuns(mkvmerge));
    const std::vector<std::string> log = Lines(cli.Out());
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"Cancelled: " + out + "/BIG.mkv was not made.", ""}));
  }
}

// The first signal makes vantrel-cli stop mkvmerge, which, held still, takes
// two seconds to give up; the second ends vantrel-cli at once. The private
// folder is removed all the same, and mkvmerge ends with its parent.
TEST(CliStopTest, MkvEndedAtOnceRemovesItsScratchAndMkvmergeEnds) {
  if (!HaveMkvmerge()) GTEST_SKIP() << "mkvmerge is not installed";
  fixture::TempDir dir;
  const std::string source = MuxSource(dir);
  if (source.empty()) GTEST_SKIP() << "the sample-disc maker needs ffmpeg";
  const std::string out = dir.File("out");
  fs::create_directories(out);
  CliProcess cli({"mkv", source, "--no-details", "-o", out}, dir);
  const pid_t mkvmerge = HoldMkvmerge(cli, cli.Pid());
  ASSERT_NE(mkvmerge, 0) << cli.Out() << cli.Err();
  cli.Signal(SIGINT);
  const auto end = std::chrono::steady_clock::now() + kTimeout;
  while (cli.Pending(SIGINT) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(1ms);
  }
  cli.Signal(SIGTERM);
  EXPECT_EQ(cli.Wait(), 143);
  EXPECT_EQ(cli.Err(), "vantrel-cli: ended at once; no output was created.\n");
  EXPECT_TRUE(fs::is_empty(out));
  // Its parent gone, mkvmerge has a SIGTERM waiting; let it go.
  ::kill(mkvmerge, SIGCONT);
  while (ProcessRuns(mkvmerge) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_FALSE(ProcessRuns(mkvmerge));
}

}  // namespace
}  // namespace vantrel
