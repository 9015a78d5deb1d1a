// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The optional header of a PES packet (ISO/IEC 13818-1 2.4.3.6), decoded in
// one go once the scanner has gathered its bytes: from the first flag byte to
// the end of the header data. The scanner gathers the packet length field
// before it, and reads the substream header of private stream 1 after it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vantrel {

// The fixed part: the two flag bytes and PES_header_data_length.
constexpr std::size_t kPesFixedSize = 3;
// The longest header: the fixed part and 255 bytes of header data.
constexpr std::size_t kPesHeaderMaxSize = kPesFixedSize + 255;

// A 33-bit time stamp: the 32 low bits, which the log and the outputs use,
// and bit 32 apart, which only the slot facts use.
struct TimeStamp {
  uint32_t low = 0;
  uint8_t bit32 = 0;
  bool operator==(const TimeStamp&) const = default;
};

// The PES extension, where the header has its flag byte.
struct PesExtension {
  bool pstd = false;  // P-STD buffer field
  // stream_id_extension (its low seven bits), of the second extension.
  std::optional<uint8_t> stream_id_extension;
  // Its flagged fields run past the header data: the header is damaged.
  bool overruns = false;
  // Its fields end exactly where the header data ends (no stuffing after).
  bool ends_header = false;
  bool operator==(const PesExtension&) const = default;
};

struct PesHeader {
  // The flagged time stamps run past the header data: the header is damaged
  // and nothing else of it is decoded.
  bool overruns = false;
  std::optional<TimeStamp> pts;
  std::optional<TimeStamp> dts;
  // Looked for right after the time stamps; the fields that may stand between
  // (ESCR, ES rate, trick mode, copy information, CRC) are not looked for, and
  // neither are those that may stand before the P-STD buffer field in the
  // extension. A header that flags a DTS without a PTS is not read past its
  // flag bytes.
  std::optional<PesExtension> extension;
  bool operator==(const PesHeader&) const = default;
};

// The size of the header whose fixed part is given (at least kPesFixedSize
// bytes): the fixed part and PES_header_data_length bytes.
constexpr std::size_t PesHeaderSize(std::span<const uint8_t> fixed) {
  return kPesFixedSize + fixed[2];
}

// Decodes the header; bytes past PesHeaderSize are not looked at. A span
// shorter than that (or than the fixed part) is a damaged header: overruns,
// and nothing decoded.
PesHeader ParsePesHeader(std::span<const uint8_t> header);

}  // namespace vantrel
