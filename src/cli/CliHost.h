#pragma once

#include <string>

#include "host/PlainHost.h"

namespace vantrel {

struct AppState;

// The Host of vantrel-cli: log lines go to stdout exactly as the window's log
// shows them; status texts go to stderr, redrawn in place, and only when
// stderr is a terminal. Ctrl-C is the Cancel button, seen at the next
// hand-back; a second Ctrl-C ends the process.
class CliHost : public PlainHost {
 public:
  explicit CliHost(AppState& state);
  ~CliHost() override;

  void log(const std::string& text) override;
  void slog(const std::string& text, int panel) override;
  void HandBack() override;

  // Installs the SIGINT handler.
  static void InstallInterruptHandler();
  // A Ctrl-C came: the steps after the cancelled one are not started.
  static bool Interrupted();

 private:
  void ClearStatusLine();
  void DrawStatusLine();

  AppState& state_;
  bool status_to_terminal_;
  bool status_shown_ = false;
};

}  // namespace vantrel
