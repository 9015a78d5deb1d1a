// SPDX-License-Identifier: GPL-2.0-or-later
// Rebuild over an arbitrary file, through the real file layer: Read EVO fills
// the stream table and ticks what it found, the first input bytes untick some
// of it, then Rebuild writes the new file. Run once with whole reads and once
// with short reads: the rebuilt files must be byte-identical, no longer than
// the source, and every file closed.
//
// Input: four bytes of selection (a set bit unticks: video 0-1, audio 0-15,
// subpicture 0-13), one flags byte (bit 0: the second half of the data is the
// follow-on file FEATURE_2.EVO), one read-size byte, then the data.
#include <filesystem>
#include <vector>

#include "FuzzSupport.h"
#include "engine/Error.h"
#include "operations/ReadEvo.h"
#include "rebuild/Rebuild.h"
#include "support/FaultPlan.h"
#include "support/RecordingHost.h"

namespace vantrel::fuzz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes RebuildOnce(const std::string& source, bool follow_on, uint32_t untick,
                  std::size_t read_size) {
  const std::string out = Scratch().File("out");
  fs::remove_all(out);
  fs::create_directories(out);

  AppState state;
  RecordingHost host(state);
  host.options.continue_series = follow_on;
  host.options.details = false;
  host.output_folder = out;
  host.controls.EVOadj(source);
  host.bCheckClick();

  int bit = 0;
  for (int slot = 0; slot < 2; ++slot, ++bit)
    if (untick & (1u << bit)) host.controls.Tick(Kind::Video, slot, false);
  for (int slot = 0; slot < 16; ++slot, ++bit)
    if (untick & (1u << bit)) host.controls.Tick(Kind::Audio, slot, false);
  for (int slot = 0; slot < 14; ++slot, ++bit)
    if (untick & (1u << bit)) host.controls.Tick(Kind::Subpicture, slot, false);

  {
    fixture::FaultPlan faults({.short_read_max = read_size});
    try {
      host.bRebuildClick();
    } catch (const Error&) {
      std::abort();  // nothing can fail on readable sources and a writable folder
    }
  }

  VANTREL_FUZZ_CHECK(host.Enabled(Button::Rebuild) && host.Enabled(Button::Demux));
  VANTREL_FUZZ_CHECK(!host.cancel_enabled);
  const std::string rebuilt = out + "/" + host.controls.Names().output_base_name + ".rebuilt.EVO";
  VANTREL_FUZZ_CHECK(Closed(rebuilt));
  return fixture::ReadBytes(rebuilt);
}

}  // namespace
}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vantrel;
  using namespace vantrel::fuzz;
  if (size < 6) return 0;
  const uint32_t untick = data[0] | (data[1] << 8) | (data[2] << 16) | (uint32_t(data[3]) << 24);
  const bool follow_on = data[4] & 1;
  const std::size_t read_size = ShortReadSize(data[5] | 1);
  std::span<const uint8_t> bytes(data + 6, size - 6);

  std::span<const uint8_t> first = bytes;
  const std::string second = Scratch().File("HVDVD_TS/FEATURE_2.EVO");
  std::filesystem::remove(second);
  if (follow_on) {
    first = bytes.first(bytes.size() / 2);
    Scratch().Write("HVDVD_TS/FEATURE_2.EVO", bytes.subspan(bytes.size() / 2));
  }
  const std::string source = Scratch().Write("HVDVD_TS/FEATURE_1.EVO", first);

  const Bytes whole = RebuildOnce(source, follow_on, untick, 0);
  const Bytes pieces = RebuildOnce(source, follow_on, untick, read_size);
  VANTREL_FUZZ_CHECK(whole == pieces);
  VANTREL_FUZZ_CHECK(whole.size() <= bytes.size());
  VANTREL_FUZZ_CHECK(Closed(source));
  return 0;
}
