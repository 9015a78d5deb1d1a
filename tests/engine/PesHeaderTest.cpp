// SPDX-License-Identifier: GPL-2.0-or-later
// The PES header decode: headers written by the fixture builder come back as
// the builder was told, and damaged headers (fields past the header data, a
// DTS without a PTS) decode to what the scanner relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/PesHeader.h"
#include "evobuild/EvoBuilder.h"

namespace vantrel {
namespace {

using fixture::Bytes;

// The header of a packet the builder writes: from the byte after the packet
// length to the end of the header data.
Bytes HeaderOf(const fixture::Stream& stream, const fixture::Timing& timing) {
  // The builder writes a whole packet around a two-byte payload; the header starts at offset 6,
  // after the start code, stream id and 16-bit packet length, and packet[8] is the header data
  // length, so the slice is the fixed part plus that many bytes.
  const Bytes packet = fixture::PesPacket(stream, Bytes{0x11, 0x22}, timing);
  const std::size_t begin = 6;
  return Bytes(packet.begin() + begin, packet.begin() + begin + kPesFixedSize + packet[8]);
}

// Splits a 33-bit value into its low 32 bits and bit 32: 0x1FFFFFFFF gives {0xFFFFFFFF, 1}.
TimeStamp Stamp(uint64_t value) {
  return {static_cast<uint32_t>(value), static_cast<uint8_t>(value >> 32 & 1)};
}

// The defaults describe an extension whose fields end the header data and stay inside it; the
// cases with stuffing or damage pass false or true.
PesExtension Extension(bool pstd, std::optional<uint8_t> id, bool ends_header = true,
                       bool overruns = false) {
  PesExtension extension;
  extension.pstd = pstd;
  extension.stream_id_extension = id;
  extension.overruns = overruns;
  extension.ends_header = ends_header;
  return extension;
}

PesHeader Header(std::optional<TimeStamp> pts, std::optional<TimeStamp> dts = {},
                 std::optional<PesExtension> extension = {}) {
  PesHeader header;
  header.pts = pts;
  header.dts = dts;
  header.extension = extension;
  return header;
}

PesHeader WithExtension(const PesExtension& extension) {
  return Header({}, {}, extension);
}

TEST(PesHeaderTest, DecodesWhatTheBuilderWrote) {
  fixture::Stream stuffed = fixture::Vc1Video(1);
  // Three stuffing bytes after the extension are why that case expects ends_header false.
  stuffed.stuffing = 3;
  fixture::Stream pstd_only = fixture::Mpeg2Video(0);
  pstd_only.pstd = true;
  fixture::Stream both = fixture::Vc1Video(0);
  both.pstd = true;
  fixture::Stream flagged = fixture::Vc1Video(0);
  // 0xD5 with its top bit cleared is 0x55, the id the case expects.
  flagged.streamIdExtension = 0xD5;  // stream_id_extension_flag set: masked off
  struct Case {
    const char* name;
    fixture::Stream stream;
    fixture::Timing timing;
    PesHeader want;
  } cases[] = {
      {"no time stamps", fixture::AudioSubstream(0x80), {}, {}},
      {"PTS", fixture::AudioSubstream(0x80), {0x12345678}, Header(Stamp(0x12345678))},
      {"PTS with bit 32", fixture::H264Video(0), {0x1FFFFFFFF}, Header(Stamp(0x1FFFFFFFF))},
      {"PTS and DTS",
       fixture::Mpeg2Video(0),
       {0x100000001, 0xABCDEF},
       Header(Stamp(0x100000001), Stamp(0xABCDEF))},
      {"VC-1 extension",
       fixture::Vc1Video(0),
       {90000},
       Header(Stamp(90000), {}, Extension(false, 0x55))},
      {"extension then stuffing",
       stuffed,
       {90000, 86000},
       Header(Stamp(90000), Stamp(86000), Extension(false, 0x56, false))},
      {"P-STD alone", pstd_only, {}, WithExtension(Extension(true, std::nullopt))},
      {"P-STD and VC-1", both, {}, WithExtension(Extension(true, 0x55))},
      {"flag bit of the id", flagged, {}, WithExtension(Extension(false, 0x55))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes header = HeaderOf(c.stream, c.timing);
    // The declared size must match the slice, so the fixed part plus the header data length is all
    // it counts.
    EXPECT_EQ(PesHeaderSize(header), header.size());
    EXPECT_EQ(ParsePesHeader(header), c.want);
    // Bytes past the header data are never looked at.
    Bytes longer = header;
    // These bytes look like the next packet's start code and stream id, so any read past the
    // declared length would change the result.
    longer.insert(longer.end(), {0x00, 0x00, 0x01, 0xBD, 0xFF});
    EXPECT_EQ(ParsePesHeader(longer), c.want);
  }
}

TEST(PesHeaderTest, DamagedHeaders) {
  PesHeader overrun;
  overrun.overruns = true;
  const Bytes pts = {0x21, 0x00, 0x01, 0x00, 0x03};  // PTS 1
  // Joins a fixed part, whose third byte is the declared data length, with the data bytes, so each
  // case can set a length that disagrees with the data.
  auto with = [](std::initializer_list<uint8_t> fixed, const Bytes& data) {
    Bytes header(fixed);
    header.insert(header.end(), data.begin(), data.end());
    return header;
  };
  // Fields that do not fit the declared data, or bytes missing from the fixed part, decode to
  // nothing but the overruns flag; a flags byte that marks a DTS alone gives an empty header with
  // no stamps.
  struct Case {
    const char* name;
    Bytes header;
    PesHeader want;
  } cases[] = {
      {"shorter than the fixed part", {0x81, 0x80}, overrun},
      {"shorter than its data length", {0x81, 0x00, 0x04, 0xFF}, overrun},
      {"PTS past the header data", with({0x81, 0x80, 0x04}, {0x21, 0, 3, 0}), overrun},
      {"DTS past the header data", with({0x81, 0xC0, 0x07}, {0x31, 0, 3, 0, 5, 0x11, 0}), overrun},
      {"a DTS without a PTS", with({0x81, 0x41, 0x06}, {0x11, 0, 3, 0, 5, 0x10}), {}},
      {"header ends with the PTS", with({0x81, 0x81, 0x05}, pts), Header(Stamp(1))},
      {"no data, extension flagged", {0x81, 0x01, 0x00}, {}},
      {"extension flag byte alone", {0x81, 0x01, 0x01, 0x00}, WithExtension(Extension(false, {}))},
      {"P-STD past the header data",
       {0x81, 0x01, 0x02, 0x10, 0x60},
       WithExtension(Extension(true, {}, false, true))},
      {"second extension past the header data",
       {0x81, 0x01, 0x02, 0x01, 0x81},
       WithExtension(Extension(false, {}, false, true))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Zero header data with the extension flagged is no overrun: that case wants an empty header,
    // not the overrun one.
    EXPECT_EQ(ParsePesHeader(c.header), c.want);
  }
}

}  // namespace
}  // namespace vantrel
