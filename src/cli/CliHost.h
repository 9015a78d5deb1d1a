// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Run.h"
#include "host/Roles.h"

namespace vantrel {

struct AppState;

// The text with every control character shown as '?' (tabs stay): a file
// name or a playlist label cannot forge a log line or drive the terminal.
std::string Printable(std::string_view text);

// vantrel-cli's side of the operations: log lines go to stdout exactly as the
// window's log shows them (control characters aside), each line written out
// at once; status texts go to stderr, redrawn in place, and only when stderr
// is a terminal. Ctrl-C, SIGTERM and SIGHUP are the Cancel control, seen at
// the next hand-back while it is enabled; a second one ends the process at
// once, after removing the scratch files of the run.
class CliHost : public Log,
                public Status,
                public EventLoop,
                public CancelControl,
                public OutputWatcher {
 public:
  explicit CliHost(AppState& state);
  ~CliHost() override;

  void log(const std::string& text) override;
  void slog(const std::string& text, int panel) override;
  void HandBack() override;
  void Repaint() override {}
  void SetCancelEnabled(bool enabled) override { cancel_enabled_ = enabled; }
  void OutputCreated(const std::string& path) override;
  void OutputComplete(const std::string& path) override;
  void OutputRemoved(const std::string& path) override;
  void ScratchMade(const std::string& folder, const std::vector<std::string>& files) override;
  void ScratchGone() override;

  // One line of the log on stdout; after a failed write the rest of the log
  // is dropped and Finish() reports the failure.
  void WriteLine(const std::string& text);
  // A document on stdout as it is (a JSON report, a chapter file), with the
  // same handling of a failed write.
  void WriteText(const std::string& text);
  // From now on the log is not written: stdout is kept for a document.
  // Status texts still go to a terminal.
  void HideLog() { log_shown_ = false; }
  // "vantrel-cli: " and the message on stderr, below the status line.
  void WriteError(const std::string& message);
  // The operation returned: its outputs are complete unless a stop cut its
  // pass short.
  void OperationFinished();
  // Reports a log that could not be written and what a stop signal left
  // incomplete; returns the exit status: `status` when it is not 0, else 1
  // for a lost log, 128 + the signal after a stop, else 0.
  int Finish(int status);

  // Installs the handlers of SIGINT, SIGTERM and SIGHUP (those not ignored
  // when the program started, so nohup still works) and ignores SIGPIPE: a
  // log that cannot be written is reported, not a silent death.
  static void InstallSignalHandlers();
  // The first stop signal that came, 0 before one came. After one, the
  // steps after the running one are not started.
  static int StopSignal();

 private:
  void ClearStatusLine();
  void DrawStatusLine();
  // "vantrel-cli: <how>; " and the outputs left incomplete.
  std::string StopReport(const char* how) const;
  // Keeps the report of an immediate end ready for the signal handler.
  void PrepareEndReport();

  AppState& state_;
  // The two status panels as the window shows them: a blank, then the text.
  std::array<std::string, 2> status_ = {" Ready", " Select or drop an EVO file to demux"};
  bool cancel_enabled_ = false;
  bool log_shown_ = true;
  bool status_to_terminal_;
  bool status_shown_ = false;
  int log_error_ = 0;  // errno of the first failed write of the log
  std::vector<std::string> outputs_;
  std::vector<std::string> complete_;  // outputs whole although the run went on
  bool cut_ = false;       // a stop signal cancelled a pass
  bool finished_ = false;  // the operation that created the outputs returned
};

}  // namespace vantrel
