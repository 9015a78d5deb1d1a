// Read EVO over an arbitrary file: the scanner in Scan mode with every report
// on, through the real file layer. The first byte chooses a read size; the
// file is scanned once with whole reads and once with reads of that size, and
// both scans must find the same streams: a block end never changes what the
// scanner sees.
#include <cstring>

#include "FuzzSupport.h"
#include "engine/Error.h"
#include "engine/FileFaults.h"
#include "host/Host.h"
#include "operations/ReadEvo.h"

namespace vantrel::fuzz {
namespace {

StreamTable ReadEvo(const std::string& path, uint8_t options, std::size_t read_size) {
  AppState state;
  PlainHost host;
  host.source_path = path;
  host.continue_option = false;
  host.details = (options & 1) == 0;
  host.count_frames = (options & 2) == 0;
  EVOadj(state, host);

  faults::Plan plan;
  plan.short_read_max = read_size;
  faults::Install(&plan);
  try {
    bCheckClick(state, host);
  } catch (const Error&) {
    abort();  // nothing can fail on a readable file
  }
  faults::Install(nullptr);

  VANTREL_FUZZ_CHECK(AllClosed(state));
  VANTREL_FUZZ_CHECK(host.read_evo_enabled);
  VANTREL_FUZZ_CHECK(!host.cancel_enabled);
  // Every box an operation shows carries a type name.
  for (int slot = 0; slot < 2; ++slot) {
    if (state.Streams.VideoSlots[slot] >= 0)
      VANTREL_FUZZ_CHECK(!VideoTypeName(state.Streams.VideoSlots[slot]).empty());
  }
  for (int slot = 0; slot < 16; ++slot) {
    if (state.Streams.AudioSlots[slot] >= 0)
      VANTREL_FUZZ_CHECK(!AudioTypeName(state.Streams.AudioSlots[slot]).empty());
    if (state.Streams.SubpictureSlots[slot] >= 0)
      VANTREL_FUZZ_CHECK(!SubTypeName(state.Streams.SubpictureSlots[slot]).empty());
  }
  return state.Streams;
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
  VANTREL_FUZZ_CHECK(whole.VideoSlots == pieces.VideoSlots);
  VANTREL_FUZZ_CHECK(whole.AudioSlots == pieces.AudioSlots);
  VANTREL_FUZZ_CHECK(whole.SubpictureSlots == pieces.SubpictureSlots);
  VANTREL_FUZZ_CHECK(Unlocked(path));
  return 0;
}
