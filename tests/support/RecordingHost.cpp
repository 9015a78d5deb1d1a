#include "support/RecordingHost.h"

namespace vantrel {

void RecordingHost::log(const std::string& text) {
  lines.push_back(text);
  transcript.push_back("log:" + text);
}

void RecordingHost::slog(const std::string& text, int panel) {
  PlainHost::slog(text, panel);
  transcript.push_back("status" + std::to_string(panel) + ":" + text);
}

void RecordingHost::Clear() {
  lines.clear();
  transcript.clear();
}

}  // namespace vantrel
