// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/CliHost.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "engine/AppState.h"

namespace vantrel {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Shared with the signal handler, which only reads and writes these.
volatile std::sig_atomic_t g_stop_signal = 0;   // the first stop signal
volatile std::sig_atomic_t g_status_shown = 0;  // a status line stands on the terminal
// What an immediate end writes to stderr, made ready beforehand: the handler
// writes the buffer g_end_current names, and only the other one is ever
// rewritten. Never freed, so a signal during exit still finds it.
std::string* const g_end_report = new std::string[2];
volatile std::sig_atomic_t g_end_current = 0;
// The scratch files and then their folder, removed by an immediate end: a
// list of paths each ended by a NUL, made ready the same way.
std::string* const g_scratch = new std::string[2];
volatile std::sig_atomic_t g_scratch_current = 0;

void PrepareScratch(std::string paths) {
  const int next = 1 - g_scratch_current;
  g_scratch[next] = std::move(paths);
  std::atomic_signal_fence(std::memory_order_release);
  g_scratch_current = next;
}

void WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Async-signal-safe: the first stop signal is only noted; a second one writes
// the prepared report and ends the process with its own status.
void OnStopSignal(int signal) {
  if (g_stop_signal == 0) {
    g_stop_signal = signal;
    return;
  }
  std::atomic_signal_fence(std::memory_order_acquire);
  if (g_status_shown) WriteAll(STDERR_FILENO, "\r\033[K", 4);
  const std::string& scratch = g_scratch[g_scratch_current];
  for (std::size_t at = 0; at < scratch.size();) {
    const char* path = scratch.c_str() + at;
    const std::size_t length = std::strlen(path);
    // Files first; the folder, last in the list, is removed once empty.
    if (at + length + 1 < scratch.size()) {
      unlink(path);
    } else {
      rmdir(path);
    }
    at += length + 1;
  }
  const std::string& report = g_end_report[g_end_current];
  WriteAll(STDERR_FILENO, report.data(), report.size());
  _exit(128 + signal);
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if ((c < 0x20 && c != '\t') || c == 0x7F) {
      shown += '?';
    } else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
      shown += '?';  // U+0080 to U+009F in UTF-8: the C1 controls, CSI among them
      ++i;
    } else {
      shown += text[i];
    }
  }
  return shown;
}

CliHost::CliHost(AppState& state) : state_(state), status_to_terminal_(isatty(STDERR_FILENO)) {
  PrepareEndReport();
}

CliHost::~CliHost() {
  ClearStatusLine();
}

void CliHost::InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  // A log or status write that a signal interrupts goes on afterwards.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int s : kStopSignals) sigaddset(&action.sa_mask, s);
  for (int s : kStopSignals) {
    struct sigaction current {};
    if (sigaction(s, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

int CliHost::StopSignal() {
  return g_stop_signal;
}

void CliHost::ClearStatusLine() {
  if (!status_shown_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  status_shown_ = false;
  g_status_shown = 0;
}

void CliHost::DrawStatusLine() {
  if (!status_to_terminal_) return;
  status_shown_ = true;
  g_status_shown = 1;
  std::fputs(("\r\033[K" + Printable(status_[0] + " |" + status_[1])).c_str(), stderr);
  std::fflush(stderr);
}

void CliHost::WriteLine(const std::string& text) {
  WriteText(Printable(text) + '\n');
}

void CliHost::WriteText(const std::string& text) {
  if (log_error_ != 0) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    log_error_ = errno != 0 ? errno : EIO;
  }
}

void CliHost::WriteError(const std::string& message) {
  ClearStatusLine();
  std::fputs(("vantrel-cli: " + Printable(message) + "\n").c_str(), stderr);
}

void CliHost::log(const std::string& text) {
  if (!log_shown_) return;
  ClearStatusLine();
  WriteLine(text);
  DrawStatusLine();
}

void CliHost::slog(const std::string& text, int panel) {
  status_.at(static_cast<std::size_t>(panel)) = " " + text;
  DrawStatusLine();
}

void CliHost::HandBack() {
  if (g_stop_signal != 0 && cancel_enabled_) {
    state_.cancel_requested = true;
    cut_ = true;
  }
}

void CliHost::OutputCreated(const std::string& path) {
  outputs_.push_back(path);
  PrepareEndReport();
}

void CliHost::OutputComplete(const std::string& path) {
  complete_.push_back(path);
  PrepareEndReport();
}

void CliHost::OutputRemoved(const std::string& path) {
  std::erase(outputs_, path);
  PrepareEndReport();
}

void CliHost::ScratchMade(const std::string& folder, const std::vector<std::string>& files) {
  std::string paths;
  for (const std::string& file : files) paths += file + '\0';
  PrepareScratch(paths + folder + '\0');
}

void CliHost::ScratchGone() {
  PrepareScratch({});
}

void CliHost::OperationFinished() {
  finished_ = true;
  PrepareEndReport();
}

std::string CliHost::StopReport(const char* how) const {
  std::string text = std::string("vantrel-cli: ") + how + "; ";
  if (outputs_.empty()) return text + "no output was created.\n";
  std::vector<std::string> incomplete;
  if (!finished_ || cut_) {
    for (const std::string& output : outputs_) {
      if (std::find(complete_.begin(), complete_.end(), output) == complete_.end()) {
        incomplete.push_back(output);
      }
    }
  }
  if (incomplete.empty()) return text + "no output is incomplete.\n";
  text += incomplete.size() == 1 ? "incomplete output: " : "incomplete outputs: ";
  for (std::size_t i = 0; i < incomplete.size(); ++i) {
    if (i > 0) text += ", ";
    text += "\"" + Printable(incomplete[i]) + "\"";
  }
  return text + ".\n";
}

void CliHost::PrepareEndReport() {
  const int next = 1 - g_end_current;
  g_end_report[next] = StopReport("ended at once");
  std::atomic_signal_fence(std::memory_order_release);
  g_end_current = next;
}

int CliHost::Finish(int status) {
  ClearStatusLine();
  errno = 0;
  if (std::fflush(stdout) != 0 && log_error_ == 0) log_error_ = errno != 0 ? errno : EIO;
  if (log_error_ != 0) {
    WriteError(std::string("cannot write the log: ") + std::strerror(log_error_) + ".");
    if (status == 0) status = 1;
  }
  if (g_stop_signal != 0) {
    std::fputs(StopReport("cancelled").c_str(), stderr);
    if (status == 0) status = 128 + g_stop_signal;
  } else if (status != 0 && !finished_) {
    // An error ended the run: older files it had emptied are cut.
    const std::string report = StopReport("failed");
    if (report.find("incomplete output") != std::string::npos) std::fputs(report.c_str(), stderr);
  }
  return status;
}

}  // namespace vantrel
