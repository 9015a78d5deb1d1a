// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/RecordingHost.h"

#include "engine/Error.h"

namespace vantrel {

// The model gets this host both as its view and, through a Reporter, as its log, status, event
// loop and cancel control; state_ is kept so that HandBack can raise the cancel request itself.
RecordingHost::RecordingHost(AppState& state)
    : controls(state, *this, Reporter(*this)), state_(state) {}

// A value outside the four buttons clicks nothing.
void RecordingHost::Click(Button button) {
  switch (button) {
    case Button::ReadEvo:
      bCheckClick();
      return;
    case Button::ReadXpl:
      bReadXPLClick();
      return;
    case Button::Demux:
      bDemuxClick();
      return;
    case Button::Rebuild:
      bRebuildClick();
      return;
  }
}

// Only Error is caught and turned into its text; any other exception reaches the test.
std::string RecordingHost::Run(Button button) {
  try {
    Click(button);
  } catch (const Error& e) {
    return e.what();
  }
  return "";
}

void RecordingHost::SetLabel(Kind kind, int slot, const std::string& label) {
  SlotChoice choice = controls.Slot(kind, slot);
  choice.label = label;
  controls.SetSlot(kind, slot, choice);
}

void RecordingHost::log(const std::string& text) {
  lines.push_back(text);
  transcript.push_back("log:" + text);
}

// status.at throws for a panel other than 0 or 1; the panel's copy gets the leading blank, the
// transcript's does not.
void RecordingHost::slog(const std::string& text, int panel) {
  status.at(static_cast<std::size_t>(panel)) = " " + text;
  transcript.push_back("status" + std::to_string(panel) + ":" + text);
}

// on_handback runs first, so what it does is seen by the Cancel record and the cancel check. With
// CancelAt(2) called at handbacks 3, cancel_at_ is 5 and the request is set on the second
// hand-back after; cancel_at_ 0 never matches because handbacks is at least 1 here.
void RecordingHost::HandBack() {
  ++handbacks;
  if (on_handback) on_handback();
  cancel_was_enabled = cancel_enabled;
  if (handbacks == cancel_at_) state_.cancel_requested = true;
}

// Status texts, counters and the page are left as they are.
void RecordingHost::Clear() {
  lines.clear();
  transcript.clear();
}

// Rebuild breaks out to the return after the switch, so any value outside the enum also reads
// "Rebuild".
const char* Caption(Button button) {
  switch (button) {
    case Button::ReadEvo:
      return "Read EVO";
    case Button::ReadXpl:
      return "Read XPL";
    case Button::Demux:
      return "Demux";
    case Button::Rebuild:
      break;
  }
  return "Rebuild";
}

}  // namespace vantrel
