/*
 * Gives the window-free host its opening slot labels and status texts, and maps the slot and
 * button enums onto the plain fields the header declares. Every slot getter and setter goes
 * through SlotOf, so all of them share its bounds check.
 */
#include "host/PlainHost.h"

namespace vantrel {

PlainHost::PlainHost() {
  for (auto& s : video) s.label = "Video stream";
  for (auto& s : audio) s.label = "Audio stream";
  for (auto& s : sub) s.label = "Subpicture";
  status = {" Ready", " Select or drop an EVO file to demux"};
  xpl_tree.nodes = {{"Video", {}}, {"Audio", {}}, {"Subpicture", {}}, {"Chapter", {}}};
}

// Subpicture breaks out of the switch, so the closing return also covers a Kind outside the listed
// cases. at() throws std::out_of_range past slot 7 for video and past 15 for audio or subpicture.
PlainHost::Slot& PlainHost::SlotOf(Kind kind, int slot) {
  switch (kind) {
    case Kind::Video:
      return video.at(slot);
    case Kind::Audio:
      return audio.at(slot);
    case Kind::Subpicture:
      break;
  }
  return sub.at(slot);
}

// The text is dropped; only the status panels keep their texts.
void PlainHost::log(const std::string&) {}

void PlainHost::slog(const std::string& text, int panel) {
  // A leading blank is added, as the panels show it; at() throws for a panel other than 0 or 1.
  status.at(panel) = " " + text;
}

void PlainHost::SetButtonEnabled(Button button, bool enabled) {
  switch (button) {
    case Button::ReadEvo:
      read_evo_enabled = enabled;
      break;
    case Button::ReadXpl:
      read_xpl_enabled = enabled;
      break;
    case Button::Demux:
      demux_enabled = enabled;
      break;
    case Button::Rebuild:
      rebuild_enabled = enabled;
      break;
    case Button::Cancel:
      cancel_enabled = enabled;
      break;
  }
}

bool PlainHost::IsButtonEnabled(Button button) {
  switch (button) {
    case Button::ReadEvo:
      return read_evo_enabled;
    case Button::ReadXpl:
      return read_xpl_enabled;
    case Button::Demux:
      return demux_enabled;
    case Button::Rebuild:
      return rebuild_enabled;
    case Button::Cancel:
      return cancel_enabled;
  }
  return false;
}

}  // namespace vantrel
