// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Another program run by an operation (mkvmerge): started without a shell,
// its output read through a pipe a few lines at a time, so that the operation
// keeps handing back to the event loop and sees a cancel while it runs.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// The program's path: `name` itself when it holds a '/', else the first
// executable regular file of that name in a folder of the PATH. Nothing when
// there is none.
std::optional<std::string> FindProgram(const std::string& name,
                                       const std::optional<std::string>& path_variable);
// The same with the PATH of this process.
std::optional<std::string> FindProgram(const std::string& name);

class ChildProcess {
 public:
  // Starts `program` (a path) with `arguments` (argv[0] first). Its standard
  // input is /dev/null; standard output and standard error go into one pipe.
  // The child runs in its own process group, so a Ctrl-C at the terminal
  // reaches only this process, which stops the child itself, and it gets
  // SIGTERM when this process ends first (an immediate end). It runs in
  // `working_folder` when one is given (a relative `program` is still found
  // from here). Throws Error "Cannot run "<program>". <reason>" when it
  // cannot be started.
  ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& working_folder = "");
  // Stops the child (Terminate) when it still runs.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits at most timeout_ms for output and appends each complete line read
  // (without its "\n"; a "\r" before it removed) to `lines`. Returns false
  // once the output has ended; the last line then counts as complete even
  // without its "\n". A line longer than kMaxLine is cut there.
  bool ReadLines(int timeout_ms, std::vector<std::string>& lines);

  // Waits for the child to end and returns its exit status, or 128 + the
  // signal that ended it.
  int Wait();

  // Sends SIGTERM, waits up to two seconds, then sends SIGKILL, and waits
  // for the child to end.
  void Terminate();

  static constexpr std::size_t kMaxLine = 64 * 1024;

 private:
  pid_t pid_ = -1;
  int output_ = -1;  // the reading end of the pipe
  std::string pending_;
  bool ended_ = false;    // the output reached its end
  bool reaped_ = false;   // the child has been waited for
  int status_ = 0;
};

}  // namespace vantrel
