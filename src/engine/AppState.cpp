// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/AppState.h"

namespace vantrel {

void StreamTable::Clear() {
  video_slots.fill(kNoStream);
  audio_slots.fill(kNoStream);
  subpicture_slots.fill(kNoStream);
}

// The trailing () zero-fills the buffer once, so any leftover bytes before the first read are
// zeros.
AppState::AppState() : read_buffer(new uint8_t[kReadBufferSize]()) {}

}  // namespace vantrel
