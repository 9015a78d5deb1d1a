// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The roles through which the engine and the operations reach whoever runs
// them: the window, vantrel-cli or a test. Each of them plays all four; the
// layers below know them only by these roles.

#include <concepts>
#include <string>

namespace vantrel {

// The message log: each call appends one line, an empty text an empty line.
class Log {
 public:
  virtual ~Log() = default;
  virtual void log(const std::string& text) = 0;
};

// The two status panels: 0 tells what runs ("Reading FEATURE_1.EVO"), 1 the
// progress of the pass.
class Status {
 public:
  virtual ~Status() = default;
  virtual void slog(const std::string& text, int panel) = 0;
};

// The event loop. A long pass lets it run once after each progress report,
// which is where a click on Cancel is seen, and has the whole window repainted
// more rarely still.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  virtual void HandBack() = 0;
  virtual void Repaint() = 0;
};

// The Cancel control: enabled exactly while a pass runs that it can stop.
class CancelControl {
 public:
  virtual ~CancelControl() = default;
  virtual void SetCancelEnabled(bool enabled) = 0;
};

// The four roles as a pass or an operation takes them.
class Reporter {
 public:
  Reporter(Log& log, Status& status, EventLoop& loop, CancelControl& cancel)
      : log_(&log), status_(&status), loop_(&loop), cancel_(&cancel) {}
  // One object that plays every role.
  template <typename Host>
  requires std::derived_from<Host, Log> && std::derived_from<Host, Status> &&
      std::derived_from<Host, EventLoop> && std::derived_from<Host, CancelControl>
  explicit Reporter(Host& host) : Reporter(host, host, host, host) {}

  void log(const std::string& text) const { log_->log(text); }
  void slog(const std::string& text, int panel) const { status_->slog(text, panel); }
  void HandBack() const { loop_->HandBack(); }
  void Repaint() const { loop_->Repaint(); }
  void SetCancelEnabled(bool enabled) const { cancel_->SetCancelEnabled(enabled); }

 private:
  Log* log_;
  Status* status_;
  EventLoop* loop_;
  CancelControl* cancel_;
};

}  // namespace vantrel
