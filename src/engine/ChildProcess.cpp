// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/Error.h"

namespace vantrel {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

void CloseQuietly(int fd) {
  if (fd >= 0) close(fd);
}

// Tells the parent why the child could not start, and ends it.
[[noreturn]] void ChildFailed(int report) {
  const int error = errno;
  (void)!write(report, &error, sizeof error);
  _exit(127);
}

// In the child between fork and exec: only async-signal-safe calls. Reports
// errno through `report` and ends when something fails.
[[noreturn]] void ExecChild(const char* program, char* const* argv, const char* folder,
                            int output, int report, pid_t parent) {
  setpgid(0, 0);
  // Ended with this process, and not left running when that happened
  // before the request took effect.
  if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(127);
  // A signal this process ignores (vantrel-cli ignores SIGPIPE) would stay
  // ignored across exec; the child gets the defaults and no blocked signal.
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP}) sigaction(s, &defaults, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null < 0 || dup2(null, STDIN_FILENO) < 0) ChildFailed(report);
  if (dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0) ChildFailed(report);
  if (*folder != '\0' && chdir(folder) != 0) ChildFailed(report);
  execv(program, argv);
  ChildFailed(report);
}

}  // namespace

std::optional<std::string> FindProgram(const std::string& name,
                                       const std::optional<std::string>& path_variable) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) {
    if (IsExecutableFile(name)) return name;
    return std::nullopt;
  }
  // An unset PATH searches the system's default folders, as execvp does.
  const std::string path = path_variable.value_or("/usr/local/bin:/usr/bin:/bin");
  std::size_t begin = 0;
  while (begin <= path.size()) {
    const std::size_t end = std::min(path.find(':', begin), path.size());
    // An empty entry names the working directory.
    const std::string folder = end == begin ? "." : path.substr(begin, end - begin);
    const std::string candidate = folder + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    begin = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  return FindProgram(name, path != nullptr ? std::optional<std::string>(path) : std::nullopt);
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& working_folder) {
  auto failure = [&program](int error) {
    return Error("Cannot run \"" + program + "\". " + std::strerror(error));
  };
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0) throw failure(errno);
  int report[2];  // closed by exec: nothing arrives when the program started
  if (pipe2(report, O_CLOEXEC) != 0) {
    const int error = errno;
    CloseQuietly(output[0]);
    CloseQuietly(output[1]);
    throw failure(error);
  }
  // A relative program is found from this process's folder, not the child's.
  std::string path = program;
  if (!working_folder.empty() && !path.starts_with('/')) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (!error) path = absolute.string();
  }
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) {
    ExecChild(path.c_str(), argv.data(), working_folder.c_str(), output[1], report[1], parent);
  }
  const int fork_error = errno;
  CloseQuietly(output[1]);
  CloseQuietly(report[1]);
  if (pid_ < 0) {
    CloseQuietly(output[0]);
    CloseQuietly(report[0]);
    throw failure(fork_error);
  }
  output_ = output[0];
  int child_error = 0;
  ssize_t n;
  do {
    n = read(report[0], &child_error, sizeof child_error);
  } while (n < 0 && errno == EINTR);
  CloseQuietly(report[0]);
  if (n == static_cast<ssize_t>(sizeof child_error)) {
    Wait();
    CloseQuietly(output_);
    output_ = -1;
    throw failure(child_error);
  }
}

ChildProcess::~ChildProcess() {
  if (!reaped_) Terminate();
  CloseQuietly(output_);
}

bool ChildProcess::ReadLines(int timeout_ms, std::vector<std::string>& lines) {
  if (ended_) return false;
  pollfd watch{output_, POLLIN, 0};
  const int ready = poll(&watch, 1, timeout_ms);
  if (ready <= 0) return true;  // nothing yet, or a signal came: the caller looks at it
  char buffer[65536];
  ssize_t n;
  do {
    n = read(output_, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    ended_ = true;
    if (!pending_.empty()) lines.push_back(std::move(pending_));
    pending_.clear();
    return false;
  }
  for (ssize_t i = 0; i < n; ++i) {
    const char c = buffer[i];
    if (c == '\n') {
      if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
      lines.push_back(std::move(pending_));
      pending_.clear();
    } else if (pending_.size() < kMaxLine) {
      pending_ += c;
    }
  }
  return true;
}

int ChildProcess::Wait() {
  if (reaped_) return status_;
  int raw = 0;
  pid_t done;
  do {
    done = waitpid(pid_, &raw, 0);
  } while (done < 0 && errno == EINTR);
  reaped_ = true;
  if (done < 0) {
    status_ = 127;
  } else if (WIFSIGNALED(raw)) {
    status_ = 128 + WTERMSIG(raw);
  } else {
    status_ = WEXITSTATUS(raw);
  }
  return status_;
}

void ChildProcess::Terminate() {
  if (reaped_) return;
  // The whole group: the child and anything it started.
  if (kill(-pid_, SIGTERM) != 0) kill(pid_, SIGTERM);
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(2);
  while (Clock::now() < deadline) {
    int raw = 0;
    const pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      status_ = WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : WEXITSTATUS(raw);
      return;
    }
    if (done < 0 && errno != EINTR) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (kill(-pid_, SIGKILL) != 0) kill(pid_, SIGKILL);
  Wait();
}

}  // namespace vantrel
