// SPDX-License-Identifier: GPL-2.0-or-later
// Demux over an arbitrary file, with outputs created for every other slot of
// each kind, through the real file layer. The first byte chooses a read size;
// the file is demuxed once with whole reads and once with reads of that size,
// and the outputs must be byte-identical.
#include <algorithm>
#include <filesystem>
#include <vector>

#include "FuzzSupport.h"
#include "engine/Error.h"
#include "operations/Demux.h"
#include "support/FaultPlan.h"
#include "support/RecordingHost.h"

namespace vantrel::fuzz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The contents of every file in folder, by name.
std::vector<std::pair<std::string, Bytes>> Outputs(const std::string& folder) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files.emplace_back(entry.path().filename().string(), fixture::ReadBytes(entry.path().string()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::pair<std::string, Bytes>> Demux(const std::string& path, uint8_t options,
                                                 std::size_t read_size, uint64_t source_size) {
  const std::string out = Scratch().File(read_size == 0 ? "whole" : "pieces");
  fs::remove_all(out);
  fs::create_directories(out);

  AppState state;
  RecordingHost host(state);
  host.options.continue_series = false;
  host.options.count_frames = (options & 1) == 0;
  host.output_folder = out;
  host.controls.EVOadj(path);
  state.smallest_first_pts = options & 2 ? 0 : 0x12345678;  // the base of .sup time stamps
  for (int slot = 0; slot < 2; slot += 2) host.controls.Tick(Kind::Video, slot, true);
  for (int slot = 0; slot < 16; slot += 2) {
    host.SetLabel(Kind::Audio, slot, "A" + std::to_string(slot));
    host.controls.Tick(Kind::Audio, slot, true);
    host.SetLabel(Kind::Subpicture, slot, "S" + std::to_string(slot));
    host.controls.Tick(Kind::Subpicture, slot, true);
  }

  {
    fixture::FaultPlan faults({.short_read_max = read_size});
    try {
      host.bDemuxClick();
    } catch (const Error&) {
      std::abort();  // nothing can fail on a readable file and a writable folder
    }
  }

  VANTREL_FUZZ_CHECK(host.Enabled(Button::Demux));
  VANTREL_FUZZ_CHECK(!host.cancel_enabled);
  auto files = Outputs(out);
  VANTREL_FUZZ_CHECK(files.size() == 1 + 8 + 8);
  for (const auto& [name, bytes] : files) {
    // Video and audio files hold payload bytes of the source only.
    if (name.find(".S") == std::string::npos) VANTREL_FUZZ_CHECK(bytes.size() <= source_size);
    VANTREL_FUZZ_CHECK(Closed(out + "/" + name));
  }
  return files;
}

}  // namespace
}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vantrel;
  using namespace vantrel::fuzz;
  if (size < 2) return 0;
  const std::string path =
      Scratch().Write("HVDVD_TS/FEATURE_1.EVO", std::span<const uint8_t>(data + 2, size - 2));
  const auto whole = Demux(path, data[1], 0, size - 2);
  const auto pieces = Demux(path, data[1], ShortReadSize(data[0] | 1), size - 2);
  VANTREL_FUZZ_CHECK(whole == pieces);
  VANTREL_FUZZ_CHECK(Closed(path));
  return 0;
}
