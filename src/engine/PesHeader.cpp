// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/PesHeader.h"

#include "engine/StreamIds.h"

namespace vantrel {

namespace {

constexpr std::size_t kTimeStampSize = 5;
constexpr std::size_t kPstdSize = 2;  // P-STD_buffer_scale and _size
constexpr std::size_t kExtension2Size = 2;  // field length, stream_id_extension

// A time stamp: four prefix bits, bits 32 to 30, marker, bits 29 to 15,
// marker, bits 14 to 0, marker. The markers are dropped.
TimeStamp DecodeTimeStamp(std::span<const uint8_t, kTimeStampSize> b) {
  return {static_cast<uint32_t>(b[0] & 0x06) << 29 | static_cast<uint32_t>(b[1]) << 22 |
              static_cast<uint32_t>(b[2] & 0xFE) << 14 | static_cast<uint32_t>(b[3]) << 7 |
              static_cast<uint32_t>(b[4] & 0xFE) >> 1,
          static_cast<uint8_t>((b[0] >> 3) & 1)};
}

PesExtension DecodeExtension(std::span<const uint8_t> rest) {
  // rest begins with the extension flag byte and ends with the header data.
  const uint8_t flags = rest[0];
  std::size_t at = 1;
  PesExtension extension;
  if (flags & kPstdBufferFlag) {
    extension.pstd = true;
    at += kPstdSize;
  }
  if (flags & kPesExtensionFlag2) {
    if (at + kExtension2Size <= rest.size()) {
      extension.stream_id_extension = rest[at + 1] & kStreamIdExtensionMask;
    }
    at += kExtension2Size;
  }
  extension.overruns = at > rest.size();
  extension.ends_header = at == rest.size();
  return extension;
}

}  // namespace

PesHeader ParsePesHeader(std::span<const uint8_t> header) {
  PesHeader result;
  if (header.size() < kPesFixedSize || header.size() < PesHeaderSize(header)) {
    result.overruns = true;
    return result;
  }
  const uint8_t flags = header[1];
  const std::span<const uint8_t> data = header.subspan(kPesFixedSize, header[2]);
  std::size_t at = 0;
  const auto stamp = [&]() -> std::optional<TimeStamp> {
    if (at + kTimeStampSize > data.size()) return std::nullopt;
    at += kTimeStampSize;
    return DecodeTimeStamp(data.subspan(at - kTimeStampSize).first<kTimeStampSize>());
  };
  switch (flags & kPtsDtsFlags) {
    case kPtsOnly:
      result.pts = stamp();
      result.overruns = !result.pts;
      break;
    case kPtsAndDts:
      result.pts = stamp();
      result.dts = stamp();
      result.overruns = !result.dts;
      if (result.overruns) result.pts.reset();
      break;
    case 0:
      break;
    default:
      return result;  // a DTS without a PTS
  }
  if (result.overruns) return result;
  // A header that ends with its time stamps has no extension, whatever the flag.
  if ((flags & kPesExtensionFlag) && at < data.size()) {
    result.extension = DecodeExtension(data.subspan(at));
  }
  return result;
}

}  // namespace vantrel
