// SPDX-License-Identifier: GPL-2.0-or-later
// Read XPL over an arbitrary playlist file, through the real file layer. The
// run either ends with "Done." or fails with a message; either way the
// playlist is closed and Read XPL is enabled again.
#include <algorithm>

#include "FuzzSupport.h"
#include "engine/Error.h"
#include "playlist/Xpl.h"
#include "support/RecordingHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vantrel;
  using namespace vantrel::fuzz;
  const std::string path = Scratch().Write("ADV_OBJ/VPLST000.XPL", std::span(data, size));

  AppState state;
  RecordingHost host(state);
  host.controls.XPLadj(path);
  host.controls.Names().output_base_name = "FEATURE_1";
  bool failed = false;
  try {
    host.bReadXPLClick();
  } catch (const Error& e) {
    failed = true;
    VANTREL_FUZZ_CHECK(*e.what() != '\0');
  }
  const bool done = std::find(host.lines.begin(), host.lines.end(), "Done.") != host.lines.end();
  VANTREL_FUZZ_CHECK(failed != done);
  VANTREL_FUZZ_CHECK(host.Enabled(Button::ReadXpl));
  VANTREL_FUZZ_CHECK(Closed(path));
  // A listed track marks its slot with 1; nothing else lands in the table.
  if (failed) return 0;
  for (StreamCode c : state.streams.audio_slots) VANTREL_FUZZ_CHECK(c == kNoStream || c == 1);
  for (StreamCode c : state.streams.subpicture_slots) VANTREL_FUZZ_CHECK(c == kNoStream || c == 1);
  for (StreamCode c : state.streams.video_slots) VANTREL_FUZZ_CHECK(c == kNoStream || c == 1);
  return 0;
}
