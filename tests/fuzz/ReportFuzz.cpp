// One header report over an arbitrary chunk placed anywhere in the read
// buffer, often flush with its end so that any read past the chunk lands
// outside the buffer. Built once per report; VANTREL_FUZZ_REPORT picks it
// (0 AC-3/E-AC-3, 1 DTS, 2 VC-1, 3 MPEG-2, 4 H.264).
//
// Input: mode byte, two offset bytes, one parameter byte, then the chunk.
// Mode bit 0: the chunk ends at the buffer's last byte; else it starts at the
// offset. Bits 1 to 7: the length handed over runs that many 64-byte units
// past the chunk (cut at the buffer's end, as the scanner's chunks are).
#include <cstring>

#include "FuzzSupport.h"
#include "analysers/Reports.h"

#ifndef VANTREL_FUZZ_REPORT
#error "VANTREL_FUZZ_REPORT selects the report"
#endif

namespace vantrel::fuzz {
namespace {

struct Fixture {
  AppState state;
  PlainHost host;
  Fixture() {
    state.Ac3SampleRate = {48000, 44100, 32000, 0};
    state.Ac3BitRate = {32000,  40000,  48000,  56000,  64000,  80000,  96000,
                        112000, 128000, 160000, 192000, 224000, 256000, 320000,
                        384000, 448000, 512000, 576000, 640000};
  }
};

}  // namespace
}  // namespace vantrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vantrel;
  static fuzz::Fixture f;
  if (size < 4) return 0;
  const uint8_t mode = data[0];
  const std::size_t offset_seed = data[1] | (data[2] << 8);
  const uint8_t parameter = data[3];
  const std::size_t n = std::min(size - 4, kReadBufferSize);

  const std::size_t start =
      mode & 1 ? kReadBufferSize - n : (offset_seed * 4 + parameter) % (kReadBufferSize - n + 1);
  const std::size_t length = n + static_cast<std::size_t>(mode >> 1) * 64;
  std::memcpy(f.state.Buffer() + start, data + 4, n);

  [[maybe_unused]] const int slot = parameter & 15;
  [[maybe_unused]] const uint32_t pts = 0x01020304u * parameter;
  [[maybe_unused]] const uint32_t dts = pts - 3003;
#if VANTREL_FUZZ_REPORT == 0
  ReportAc3(f.state, f.host, start, length, slot);
#elif VANTREL_FUZZ_REPORT == 1
  ReportDts(f.state, f.host, start, length, slot);
#elif VANTREL_FUZZ_REPORT == 2
  ReportVc1(f.state, f.host, start, length, dts, pts);
#elif VANTREL_FUZZ_REPORT == 3
  ReportMpeg2(f.state, f.host, start, length, pts, dts);
#else
  ReportH264(f.state, f.host, start, length, pts, dts);
#endif

  // The next input finds a clean buffer again.
  std::memset(f.state.Buffer() + start, 0, n);
  return 0;
}
