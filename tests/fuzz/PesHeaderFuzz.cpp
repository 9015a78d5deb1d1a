// SPDX-License-Identifier: GPL-2.0-or-later
// The PES header decode on arbitrary bytes: it reads nothing past the header
// data (the sanitizers see the input's end), bytes after the header never
// change what it gives, and whatever it decodes lies inside the header.
#include <vector>

#include "FuzzSupport.h"
#include "engine/PesHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vantrel;
  const std::span<const uint8_t> input(data, size);
  const PesHeader header = ParsePesHeader(input);
  if (size < kPesFixedSize || size < PesHeaderSize(input)) {
    VANTREL_FUZZ_CHECK(header.overruns && !header.pts && !header.dts && !header.extension);
    return 0;
  }
  const std::size_t own = PesHeaderSize(input);
  // Exactly the header, in a buffer of its own size.
  const std::vector<uint8_t> exact(data, data + own);
  VANTREL_FUZZ_CHECK(ParsePesHeader(exact) == header);
  if (header.overruns) {
    VANTREL_FUZZ_CHECK(!header.pts && !header.dts && !header.extension);
    return 0;
  }
  // A DTS comes only with a PTS; each stamp takes five bytes of the data.
  VANTREL_FUZZ_CHECK(!header.dts || header.pts);
  const std::size_t stamps = header.dts ? 10 : header.pts ? 5 : 0;
  VANTREL_FUZZ_CHECK(kPesFixedSize + stamps <= own);
  if (header.extension) {
    VANTREL_FUZZ_CHECK(kPesFixedSize + stamps < own);
    VANTREL_FUZZ_CHECK(!(header.extension->overruns && header.extension->ends_header));
    if (header.extension->stream_id_extension) {
      VANTREL_FUZZ_CHECK(*header.extension->stream_id_extension <= 0x7F);
    }
  }
  return 0;
}
