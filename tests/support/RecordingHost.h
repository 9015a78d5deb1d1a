#pragma once

#include <string>
#include <vector>

#include "host/PlainHost.h"

namespace vantrel {

// A PlainHost that keeps what an operation tells the user: every log line,
// and every log and status text in call order ("log:TEXT", "status0:TEXT",
// "status1:TEXT"; status texts as passed, without the blank the panel adds).
class RecordingHost : public PlainHost {
 public:
  std::vector<std::string> lines;
  std::vector<std::string> transcript;

  void log(const std::string& text) override;
  void slog(const std::string& text, int panel) override;

  // Clears both records.
  void Clear();
};

}  // namespace vantrel
