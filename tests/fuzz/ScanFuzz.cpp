// SPDX-License-Identifier: GPL-2.0-or-later
// Read EVO over an arbitrary file: the scanner in Scan mode with every report
// on, through the real file layer. The first byte chooses a read size; the
// file is scanned once with whole reads and once with reads of that size, and
// both scans must find the same streams: a block end never changes what the
// scanner sees.
#include <cstring>

#include "FuzzSupport.h"
#include "engine/Error.h"
#include "operations/ReadEvo.h"
#include "support/FaultPlan.h"
#include "support/RecordingHost.h"

namespace vantrel::fuzz {
namespace {

StreamTable ReadEvo(const std::string& path, uint8_t options, std::size_t read_size) {
  AppState state;
  RecordingHost host(state);
  host.options.continue_series = false;
  host.options.details = (options & 1) == 0;
  host.options.count_frames = (options & 2) == 0;
  host.controls.EVOadj(path);

  {
    fixture::FaultPlan faults({.short_read_max = read_size});
    try {
      host.bCheckClick();
    } catch (const Error&) {
      std::abort();  // nothing can fail on a readable file
    }
  }

  VANTREL_FUZZ_CHECK(Closed(path));
  VANTREL_FUZZ_CHECK(host.Enabled(Button::ReadEvo));
  VANTREL_FUZZ_CHECK(!host.cancel_enabled);
  // Every box an operation shows carries a type name.
  for (int slot = 0; slot < 2; ++slot) {
    if (state.streams.video_slots[slot] >= 0)
      VANTREL_FUZZ_CHECK(!VideoTypeName(state.streams.video_slots[slot]).empty());
  }
  for (int slot = 0; slot < 16; ++slot) {
    if (state.streams.audio_slots[slot] >= 0)
      VANTREL_FUZZ_CHECK(!AudioTypeName(state.streams.audio_slots[slot]).empty());
    if (state.streams.subpicture_slots[slot] >= 0)
      VANTREL_FUZZ_CHECK(!SubTypeName(state.streams.subpicture_slots[slot]).empty());
  }
  return state.streams;
}

}  // namespace
}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vantrel;
  using namespace vantrel::fuzz;
  if (size < 2) return 0;
  const std::string path =
      Scratch().Write("HVDVD_TS/FEATURE_1.EVO", std::span<const uint8_t>(data + 2, size - 2));
  const StreamTable whole = ReadEvo(path, data[1], 0);
  const StreamTable pieces = ReadEvo(path, data[1], ShortReadSize(data[0] | 1));
  VANTREL_FUZZ_CHECK(whole.video_slots == pieces.video_slots);
  VANTREL_FUZZ_CHECK(whole.audio_slots == pieces.audio_slots);
  VANTREL_FUZZ_CHECK(whole.subpicture_slots == pieces.subpicture_slots);
  VANTREL_FUZZ_CHECK(Closed(path));
  return 0;
}
