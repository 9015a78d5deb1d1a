// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// vantrel-cli as a real process the test can watch and signal: started with
// its output on given descriptors or captured into files, the stop signals
// at their defaults whatever the test runner ignores.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace vantrel::fixture {

// Opens path with open(2) and O_CLOEXEC (mode 0644 when it creates it); a
// test failure and -1 when it cannot.
int OpenOrDie(const std::string& path, int flags);

class CliProcess {
 public:
  // Only reached when something is wrong.
  static constexpr std::chrono::seconds kTimeout{120};

  // stdout and stderr on the given descriptors (an out_fd of -1: stdin and
  // stdout closed); the caller closes its own copies.
  CliProcess(const std::vector<std::string>& args, int out_fd, int err_fd);
  // stdout and stderr into OutFile() and ErrFile(), stdout.txt and
  // stderr.txt of dir, emptied first.
  CliProcess(const std::vector<std::string>& args, const TempDir& dir);
  // Kills and waits for a process still running.
  ~CliProcess();
  CliProcess(const CliProcess&) = delete;
  CliProcess& operator=(const CliProcess&) = delete;

  bool Running();

  // Waits until `file` holds a whole line that starts with `prefix`, calling
  // `meanwhile` between looks; false when the process ended first.
  bool WaitForLine(
      const std::string& file, const std::string& prefix,
      const std::function<void()>& meanwhile = [] {});

  void Signal(int signal);
  pid_t Pid() const { return pid_; }

  // Whether `signal` is still waiting to be handled.
  bool Pending(int signal);

  // The exit status, or 1000 + the signal that killed it, or -1 when it did
  // not end in time.
  int Wait(const std::function<void()>& meanwhile = [] {});

  // The captured output (the second constructor): the files and what they hold.
  const std::string& OutFile() const { return out_file_; }
  const std::string& ErrFile() const { return err_file_; }
  std::string Out() const { return ReadText(out_file_); }
  std::string Err() const { return ReadText(err_file_); }

 private:
  void Start(const std::vector<std::string>& args, int out_fd, int err_fd);

  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
  std::string out_file_, err_file_;
};

}  // namespace vantrel::fixture
