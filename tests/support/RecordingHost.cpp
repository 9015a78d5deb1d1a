#include "support/RecordingHost.h"

namespace vantrel {

RecordingHost::RecordingHost(AppState& state) : controls(state, *this, Reporter(*this)) {}

void RecordingHost::log(const std::string& text) {
  lines.push_back(text);
  transcript.push_back("log:" + text);
}

void RecordingHost::slog(const std::string& text, int panel) {
  status.at(static_cast<std::size_t>(panel)) = " " + text;
  transcript.push_back("status" + std::to_string(panel) + ":" + text);
}

void RecordingHost::HandBack() {
  ++handbacks;
  if (on_handback) on_handback();
}

void RecordingHost::Clear() {
  lines.clear();
  transcript.clear();
}

}  // namespace vantrel
