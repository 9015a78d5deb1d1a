// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a command and prints its wall time in seconds and its peak resident
// set size in KiB: "SECONDS KIB". The command's own output is discarded
// unless --keep-output is given first.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  int first = 1;
  bool keep_output = false;
  if (argc > 1 && std::strcmp(argv[1], "--keep-output") == 0) {
    keep_output = true;
    ++first;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: vantrel-measure [--keep-output] COMMAND [ARGS...]\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    if (!keep_output) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    execvp(argv[first], argv + first);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) < 0) return 1;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%.3f %ld\n", seconds, usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
