// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "host/Roles.h"

namespace vantrel {

// The intervals at which a long pass reports: progress and a hand-back to the
// event loop, and an immediate repaint of the window.
constexpr int64_t kProgressInterval = 4 * 1024 * 1024;
constexpr int64_t kRepaintInterval = 64 * 1024 * 1024;

// The progress text "N/M Mbytes, Remaining time: H:MM:SS".
std::string ProgressText(int64_t position, int64_t size, double elapsed_seconds);

// Enables the Cancel control for as long as it lives. A pass makes one, so the
// control goes off again however the pass ends.
class CancelEnabled {
 public:
  explicit CancelEnabled(const Reporter& report) : report_(report) {
    report_.SetCancelEnabled(true);
  }
  ~CancelEnabled() { report_.SetCancelEnabled(false); }
  CancelEnabled(const CancelEnabled&) = delete;
  CancelEnabled& operator=(const CancelEnabled&) = delete;

 private:
  Reporter report_;
};

}  // namespace vantrel
