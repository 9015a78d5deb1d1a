#include "engine/AppState.h"

namespace vantrel {

void StreamTable::Clear() {
  video_slots.fill(kNoStream);
  audio_slots.fill(kNoStream);
  subpicture_slots.fill(kNoStream);
}

std::string VideoTypeName(StreamCode code) {
  if (code == -1) return "No video stream";
  if (code == 0x55 || code == 0x56) return "VC-1.stream";
  if (code == 0xE0 || code == 0xE1) return "MPEG-2.stream";
  if (code == 0xE2 || code == 0xE3) return "H.264.stream";
  return "";
}

std::string AudioTypeName(StreamCode code) {
  if (code == -1) return "No audio stream";
  if (code >= 0x80 && code <= 0x87) return "DD.stream";
  if (code >= 0x88 && code <= 0x8F) return "DTSHD.stream";
  if (code >= 0xA0 && code <= 0xA7) return "LPCM.stream";
  if (code >= 0xB0 && code <= 0xB7) return "MLP.stream";
  if (code >= 0xC0 && code <= 0xCF) return "DD+.stream";
  return "";
}

std::string SubTypeName(StreamCode code) {
  if (code == -1) return "No subpicture stream";
  if (code >= 0x20 && code <= 0x2F) return "Subpicture";
  if (code >= 0x60 && code <= 0x6F) return "Ext.Subpicture";
  return "";
}

AppState::AppState() : read_buffer(new uint8_t[kReadBufferSize]()) {}

}  // namespace vantrel
