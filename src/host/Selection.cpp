/*
 * Drives a Host's stream checkboxes and keeps Demux and Rebuild in step with the ticks. It also
 * gives the text for an error box. Each change to the ticks ends in cbVideoClick, which enables
 * Demux when any slot is ticked and, for an .EVO source only, Rebuild too.
 */
#include "host/Host.h"
#include "operations/FileNames.h"

namespace vantrel {

namespace {
constexpr Kind kKinds[] = {Kind::Video, Kind::Audio, Kind::Subpicture};
}

const char* ResetLabel(Kind kind) {
  switch (kind) {
    case Kind::Video:
      return "No video stream";
    case Kind::Audio:
      return "No audio stream";
    case Kind::Subpicture:
      return "No subpicture";
  }
  return "";
}

void Tick(Host& host, Kind kind, int slot, bool ticked) {
  host.SetTicked(kind, slot, ticked);
  cbVideoClick(host);
}

void Resetcbs(Host& host) {
  for (Kind kind : kKinds) {
    for (int slot = 0; slot < SlotCount(kind); ++slot) {
      host.SetSlotEnabled(kind, slot, false);
      host.SetLabel(kind, slot, ResetLabel(kind));
      host.SetTicked(kind, slot, false);
    }
  }
  cbVideoClick(host);
}

void cbVideoClick(Host& host) {
  bool any = false;
  for (Kind kind : kKinds) {
    for (int slot = 0; slot < SlotCount(kind) && !any; ++slot) any = host.IsTicked(kind, slot);
  }
  host.SetButtonEnabled(Button::Demux, any);
  if (UpperAscii(Extension(host.SourcePath())) == ".EVO") {
    host.SetButtonEnabled(Button::Rebuild, any);
  }
}

std::string ErrorBoxText(const std::string& message) {
  // Adds a full stop when the last byte sorts above '.': "Failed" becomes "Failed.", while text
  // ending in '.', '!' or a space stays as it is.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace vantrel
