// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/CliProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

// Declared here because POSIX headers need not declare it; it is passed to posix_spawn so the CLI
// inherits the test's environment.
extern char** environ;

namespace vantrel::fixture {

using namespace std::chrono_literals;

int OpenOrDie(const std::string& path, int flags) {
  // O_CLOEXEC keeps the descriptor out of any other program started meanwhile; the copy that Start
  // dup2s onto stdout or stderr does not carry the flag, so the CLI still gets it.
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) ADD_FAILURE() << path << ": " << std::strerror(errno);
  return fd;
}

CliProcess::CliProcess(const std::vector<std::string>& args, int out_fd, int err_fd) {
  Start(args, out_fd, err_fd);
}

CliProcess::CliProcess(const std::vector<std::string>& args, const TempDir& dir)
    : out_file_(dir.File("stdout.txt")), err_file_(dir.File("stderr.txt")) {
  // Both files are truncated, so Out() and Err() show only this run, and they exist even when the
  // CLI writes nothing.
  const int out_fd = OpenOrDie(out_file_, O_WRONLY | O_CREAT | O_TRUNC);
  const int err_fd = OpenOrDie(err_file_, O_WRONLY | O_CREAT | O_TRUNC);
  // Start returns once the child holds its own dup2'd copies, so the parent's descriptors are
  // closed right after.
  Start(args, out_fd, err_fd);
  ::close(out_fd);
  ::close(err_fd);
}

void CliProcess::Start(const std::vector<std::string>& args, int out_fd, int err_fd) {
  std::vector<std::string> all = {VANTREL_CLI};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into `all`, which lives until posix_spawn has taken the arguments; argv[0] and the
  // program path are both VANTREL_CLI.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (out_fd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
  } else {
    // With no out_fd, stdin is closed as well as stdout, so the CLI runs with neither.
    posix_spawn_file_actions_addclose(&actions, STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
  }
  posix_spawn_file_actions_adddup2(&actions, err_fd, STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, and a blocked one stays blocked; resetting these
  // four to default and clearing the mask lets tests stop the CLI with them.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  const int error = posix_spawn(&pid_, VANTREL_CLI, &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    ADD_FAILURE() << "cannot start vantrel-cli: " << std::strerror(error);
    // A pid_ of -1 makes Running() false, so the destructor and Wait leave it alone.
    pid_ = -1;
  }
}

CliProcess::~CliProcess() {
  // Running reaps a child that has exited; one still running is killed and reaped here, so no
  // zombie outlives the test.
  if (Running()) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool CliProcess::Running() {
  if (pid_ <= 0 || ended_) return false;
  // A reaped pid cannot be waited for again, so ended_ keeps that fact and status_ keeps the
  // status for Wait.
  if (::waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
  return !ended_;
}

bool CliProcess::WaitForLine(const std::string& file, const std::string& prefix,
                             const std::function<void()>& meanwhile) {
  const auto end = std::chrono::steady_clock::now() + kTimeout;
  while (std::chrono::steady_clock::now() < end) {
    const std::string text = ReadText(file);
    // A match counts only at a line start and only once a newline follows it, so a line still
    // being written is not taken; ++at searches past a match that failed.
    for (std::size_t at = 0; (at = text.find(prefix, at)) != std::string::npos; ++at) {
      if ((at == 0 || text[at - 1] == '\n') && text.find('\n', at) != std::string::npos)
        return true;
    }
    // A process that ended without the line gives false at once instead of waiting out kTimeout.
    if (!Running()) return false;
    meanwhile();
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

void CliProcess::Signal(int signal) {
  // ASSERT_EQ in a void function records a fatal failure and returns from Signal only; the calling
  // test goes on.
  ASSERT_EQ(::kill(pid_, signal), 0);
}

bool CliProcess::Pending(int signal) {
  // Reads the per-thread (SigPnd) and shared (ShdPnd) pending masks, hex, from Linux's /proc;
  // signal n is bit n-1, e.g. SIGTERM (15) is bit 14, 0x4000.
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
    if (std::stoull(line.substr(7), nullptr, 16) & (1ull << (signal - 1))) return true;
  }
  return false;
}

int CliProcess::Wait(const std::function<void()>& meanwhile) {
  const auto end = std::chrono::steady_clock::now() + kTimeout;
  while (Running() && std::chrono::steady_clock::now() < end) {
    meanwhile();
    std::this_thread::sleep_for(5ms);
  }
  if (!ended_) return -1;
  // Exit codes pass through; death by SIGKILL (9) gives 1009; -1 means it still ran after kTimeout
  // and is left for the destructor to kill.
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 1000 + WTERMSIG(status_);
}

}  // namespace vantrel::fixture
