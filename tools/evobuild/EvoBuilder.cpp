// SPDX-License-Identifier: GPL-2.0-or-later
#include "evobuild/EvoBuilder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vantrel::fixture {

namespace {

// '10', not scrambled, no priority, no alignment, no copyright, original.
constexpr uint8_t kPesFlags1 = 0x81;
// The reserved '111' of the PES extension flag byte.
constexpr uint8_t kExtReserved = 0x0E;
// marker_bit and PES_extension_field_length 1 (the stream id extension alone).
constexpr uint8_t kExt2Length = 0x81;
// Bytes from the start code to the header data length field.
constexpr std::size_t kPesFixedHeader = 9;
// Smallest padding packet the packs use; fewer bytes become header stuffing.
constexpr std::size_t kMinPadding = 7;
// PCI and DSI payload sizes of a navigation pack.
constexpr std::size_t kPciSize = 980;
constexpr std::size_t kDsiSize = 1018;

// These three ids carry only the 6-byte start code and length prefix. PesOverhead and PesPacket
// both branch on this, so their sizes agree.
bool HasMpeg2Header(uint8_t streamId) {
  return streamId != kPaddingStream && streamId != kPrivateStream2 && streamId != kProgramStreamMap;
}

// Chooses the 1024-byte P-STD buffer scale in PesPacket, and the 128-byte scale otherwise.
bool IsVideo(uint8_t streamId) {
  constexpr IdRange kAnyVideoIds{0xE0, 0xEF};  // video stream numbers 0 to 15
  return kAnyVideoIds.Contains(streamId) || streamId == kExtendedStreamId;
}

// This is the PES_header_data_length that PesPacket writes, so it must match what it then emits.
// PTS alone takes 5 bytes and PTS with DTS 10; one flag byte follows when either P-STD or a stream
// id extension is present, plus 2 bytes for each; stuffing bytes are added on top. Example: PTS
// only with a VC-1 extension and no P-STD gives 5 + 1 + 2 = 8.
std::size_t OptionalFieldsSize(const Stream& stream, const Timing& timing) {
  std::size_t size = 0;
  if (timing.pts) size += timing.dts ? 10 : 5;
  if (stream.pstd || stream.streamIdExtension) {
    size += 1;
    if (stream.pstd) size += 2;
    if (stream.streamIdExtension) size += 2;
  }
  return size + static_cast<std::size_t>(stream.stuffing);
}

void Append(Bytes& out, std::span<const uint8_t> bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// Only a DTS without a PTS is rejected; a PTS alone or no timing passes.
void CheckTiming(const Timing& timing) {
  if (timing.dts && !timing.pts) throw std::invalid_argument("a DTS needs a PTS");
}

}  // namespace

// The real id goes into the extension byte after the extended stream id, slot counting up from
// kVc1Ids.first.
Stream Vc1Video(int slot) {
  Stream stream(kExtendedStreamId);
  stream.streamIdExtension = static_cast<uint8_t>(kVc1Ids.first + slot);
  return stream;
}

Stream Mpeg2Video(int slot) {
  return Stream(static_cast<uint8_t>(kMpeg2VideoIds.first + slot));
}

Stream H264Video(int slot) {
  return Stream(static_cast<uint8_t>(kH264VideoIds.first + slot));
}

Stream MpegAudio(int number) {
  return Stream(static_cast<uint8_t>(kMpegAudioIds.first + number));
}

// The four header bytes are the substream id, the frame count and the first access unit offset
// big-endian; for example 0x0123 becomes 0x01, 0x23.
Stream AudioSubstream(uint8_t id, uint8_t frames, uint16_t firstAccessUnit) {
  Stream stream(kPrivateStream1);
  stream.substreamHeader = {id, frames, static_cast<uint8_t>(firstAccessUnit >> 8),
                            static_cast<uint8_t>(firstAccessUnit & 0xFF)};
  return stream;
}

// Quantisation is (bits - 16) / 4, giving 0, 1 or 2 for 16, 20 or 24 bits. Example: 24-bit, 96 kHz
// stereo packs as (2 << 6) | (1 << 4) | 1 = 0x91. Any other sample rate codes as 0, and the header
// grows to 7 bytes.
Stream LpcmSubstream(uint8_t id, const LpcmFormat& format, uint8_t frames,
                     uint16_t firstAccessUnit) {
  Stream stream = AudioSubstream(id, frames, firstAccessUnit);
  // Emphasis off, mute off, reserved, audio frame number (5 bits).
  stream.substreamHeader.push_back(format.frameNumber & 0x1F);
  // Quantisation (2 bits: 16, 20, 24 bit), sample rate (2 bits: 48, 96 kHz),
  // reserved, number of channels less one (3 bits).
  const uint8_t quantisation = static_cast<uint8_t>((format.bitsPerSample - 16) / 4);
  const uint8_t rate = format.sampleRate == 96000 ? 1 : 0;
  stream.substreamHeader.push_back(
      static_cast<uint8_t>((quantisation << 6) | (rate << 4) | ((format.channels - 1) & 0x07)));
  stream.substreamHeader.push_back(format.dynamicRange);
  return stream;
}

// One zero byte after the common four, 5 bytes in all.
Stream MlpSubstream(uint8_t id, uint8_t frames, uint16_t firstAccessUnit) {
  Stream stream = AudioSubstream(id, frames, firstAccessUnit);
  stream.substreamHeader.push_back(0x00);
  return stream;
}

Stream SubpictureSubstream(uint8_t id) {
  Stream stream(kPrivateStream1);
  stream.substreamHeader = {id};
  return stream;
}

// The 33-bit value is split 3/15/15 with a marker bit closing each part; bits above 32 are
// dropped. The prefix nibble is 2 for a PTS alone, 3 for a PTS followed by a DTS and 1 for that
// DTS. Example: prefix 2, value 0 gives 0x21 0x00 0x01 0x00 0x01.
std::array<uint8_t, 5> EncodeTimestamp(uint8_t prefix, uint64_t value) {
  return {static_cast<uint8_t>((prefix << 4) | (((value >> 30) & 0x07) << 1) | 1),
          static_cast<uint8_t>(value >> 22),
          static_cast<uint8_t>((((value >> 15) & 0x7F) << 1) | 1), static_cast<uint8_t>(value >> 7),
          static_cast<uint8_t>(((value & 0x7F) << 1) | 1)};
}

// Ignores the prefix and markers, so decoding an encoded value below 2^33 returns it unchanged.
uint64_t DecodeTimestamp(std::span<const uint8_t, 5> field) {
  return (static_cast<uint64_t>((field[0] >> 1) & 0x07) << 30) |
         (static_cast<uint64_t>(field[1]) << 22) | (static_cast<uint64_t>(field[2] >> 1) << 15) |
         (static_cast<uint64_t>(field[3]) << 7) | (field[4] >> 1);
}

// The 27 MHz clock splits into a 90 kHz base (÷300, 33 bits) and a 0–299 extension. Example:
// 27,000,000 gives base 90000 and extension 0. The result is always 14 bytes, with no pack
// stuffing.
Bytes PackHeader(uint64_t scr27MHz, uint32_t muxRate) {
  const uint64_t base = (scr27MHz / 300) & 0x1FFFFFFFFULL;
  const uint64_t ext = scr27MHz % 300;
  return {kPackStartCode[0], kPackStartCode[1], kPackStartCode[2], kPackStartCode[3],
          // '01', SCR base 32..30, marker, SCR base 29..28.
          static_cast<uint8_t>(0x44 | ((base >> 27) & 0x38) | ((base >> 28) & 0x03)),
          static_cast<uint8_t>(base >> 20),
          // SCR base 19..15, marker, SCR base 14..13.
          static_cast<uint8_t>((((base >> 15) & 0x1F) << 3) | 0x04 | ((base >> 13) & 0x03)),
          static_cast<uint8_t>(base >> 5),
          // SCR base 4..0, marker, SCR extension 8..7.
          static_cast<uint8_t>(((base & 0x1F) << 3) | 0x04 | ((ext >> 7) & 0x03)),
          // SCR extension 6..0, marker.
          static_cast<uint8_t>(((ext & 0x7F) << 1) | 1), static_cast<uint8_t>(muxRate >> 14),
          static_cast<uint8_t>(muxRate >> 6),
          // Mux rate 5..0 and two markers.
          static_cast<uint8_t>(((muxRate & 0x3F) << 2) | 0x03),
          // Reserved bits and a pack stuffing length of 0.
          0xF8};
}

// The length field 0x0012 counts 6 fixed bytes plus four 3-byte stream entries, so the header is
// always 24 bytes. Only the bounds passed in vary; the buffer entries are constant.
Bytes SystemHeader(int videoBound, int audioBound, uint32_t rateBound) {
  return {0x00, 0x00, 0x01, kSystemHeaderId, 0x00, 0x12,
          // Marker, rate bound (22 bits), marker.
          static_cast<uint8_t>(0x80 | ((rateBound >> 15) & 0x7F)),
          static_cast<uint8_t>(rateBound >> 7), static_cast<uint8_t>(((rateBound & 0x7F) << 1) | 1),
          // Audio bound (6 bits), fixed_flag 0, CSPS_flag 0.
          static_cast<uint8_t>((audioBound & 0x3F) << kAudioBoundShift),
          // System audio and video lock, marker, video bound (5 bits).
          static_cast<uint8_t>(0xE0 | (videoBound & kVideoBoundMask)),
          // Packet rate restriction off, reserved.
          0x7F,
          // Stream entries: stream id, '11', buffer bound scale, size bound.
          0xB9, 0xE0, 0xE8,   // all video: 232 x 1024 bytes
          0xB8, 0xC0, 0x20,   // all audio: 32 x 128 bytes
          0xBD, 0xE0, 0x3A,   // private stream 1: 58 x 1024 bytes
          0xBF, 0xE0, 0x02};  // private stream 2: 2 x 1024 bytes
}

// Bytes before the payload. Example: a private stream 1 substream with a 4-byte header and a PTS
// only gives 9 + 5 + 4 = 18.
std::size_t PesOverhead(const Stream& stream, const Timing& timing) {
  if (!HasMpeg2Header(stream.streamId)) return 6;
  return kPesFixedHeader + OptionalFieldsSize(stream, timing) + stream.substreamHeader.size();
}

std::size_t PackCapacity(const Stream& stream, const Timing& timing) {
  return kPackSize - kPackHeaderSize - PesOverhead(stream, timing);
}

// PES_packet_length counts the bytes after the length field, hence the overhead less the 6-byte
// prefix, and it must fit 16 bits.
Bytes PesPacket(const Stream& stream, std::span<const uint8_t> payload, const Timing& timing) {
  CheckTiming(timing);
  const std::size_t length = PesOverhead(stream, timing) - 6 + payload.size();
  if (length > 0xFFFF) throw std::invalid_argument("PES packet longer than 65,535 bytes");
  Bytes out;
  out.reserve(length + 6);
  Append(out, std::array<uint8_t, 6>{0x00, 0x00, 0x01, stream.streamId,
                                     static_cast<uint8_t>(length >> 8),
                                     static_cast<uint8_t>(length & 0xFF)});
  // The extension flag is set when P-STD or a stream id extension is wanted; then the PTS/DTS
  // flags are added to the second flag byte.
  if (HasMpeg2Header(stream.streamId)) {
    const bool extension = stream.pstd || stream.streamIdExtension.has_value();
    uint8_t flags = extension ? kPesExtensionFlag : 0;
    if (timing.pts) flags |= timing.dts ? kPtsAndDts : kPtsOnly;
    out.push_back(kPesFlags1);
    out.push_back(flags);
    out.push_back(static_cast<uint8_t>(OptionalFieldsSize(stream, timing)));
    if (timing.pts && timing.dts) {
      Append(out, EncodeTimestamp(3, *timing.pts));
      Append(out, EncodeTimestamp(1, *timing.dts));
    } else if (timing.pts) {
      Append(out, EncodeTimestamp(2, *timing.pts));
    }
    if (extension) {
      out.push_back(static_cast<uint8_t>(kExtReserved | (stream.pstd ? kPstdBufferFlag : 0) |
                                         (stream.streamIdExtension ? kPesExtensionFlag2 : 0)));
      if (stream.pstd) {
        // '01', buffer scale (1024 bytes for video, 128 for audio), buffer size.
        if (IsVideo(stream.streamId)) {
          // 0x60 0xE8 is '01', scale 1 and size 232 (×1024 bytes); 0x40 0x3A is scale 0 and size
          // 58 (×128 bytes).
          Append(out, std::array<uint8_t, 2>{0x60, 0xE8});
        } else {
          Append(out, std::array<uint8_t, 2>{0x40, 0x3A});
        }
      }
      if (stream.streamIdExtension) {
        // Extension length 1 with its marker, then the stream id extension byte itself.
        out.push_back(kExt2Length);
        out.push_back(*stream.streamIdExtension);
      }
    }
    // Stuffing sits after the optional fields and before the substream header; it is inside the
    // header data length, since OptionalFieldsSize counts it.
    out.insert(out.end(), static_cast<std::size_t>(stream.stuffing), 0xFF);
    Append(out, stream.substreamHeader);
  }
  Append(out, payload);
  return out;
}

// totalSize includes the 6-byte prefix; for example 7 gives length 1 and one 0xFF.
Bytes PaddingPacket(std::size_t totalSize) {
  if (totalSize < 6) throw std::invalid_argument("padding packet shorter than 6 bytes");
  const std::size_t length = totalSize - 6;
  Bytes out{0x00,
            0x00,
            0x01,
            kPaddingStream,
            static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length & 0xFF)};
  out.insert(out.end(), length, 0xFF);
  return out;
}

EvoBuilder& EvoBuilder::ScrStart(uint64_t ticks90k) {
  scrStart_ = ticks90k;
  return *this;
}

// The start time ×300, plus the time needed to send the bytes so far at the mux rate, counted in
// 50-byte/s units: bytes × 27,000,000 / (kMuxRate × 50). Each pack header therefore follows from
// its own offset.
uint64_t EvoBuilder::Scr27MHz() const {
  return scrStart_ * 300 + Size() * 27'000'000 / (uint64_t{kMuxRate} * 50);
}

// 14 (pack header) + 24 (system header) + 986 (PCI packet) + 1024 (DSI packet) = 2048 bytes. The
// first payload byte tells the two private stream 2 packets apart: 0 for PCI, 1 for DSI.
EvoBuilder& EvoBuilder::NavPack(int videoBound, int audioBound) {
  PackHeader();
  Append(data_, SystemHeader(videoBound, audioBound));
  Bytes pci(kPciSize, 0x00);  // substream 0: presentation control
  Bytes dsi(kDsiSize, 0x00);
  dsi[0] = 0x01;  // substream 1: data search
  Append(data_, PesPacket(Stream(kPrivateStream2), pci));
  Append(data_, PesPacket(Stream(kPrivateStream2), dsi));
  return *this;
}

// Every pack is filled to exactly its capacity. A gap of 7 or more bytes becomes a padding packet;
// a smaller gap becomes 0xFF stuffing in the PES header, which raises the overhead by the same
// amount. Example: 3 spare bytes give stuffing 3 and no padding packet.
void EvoBuilder::AppendPack(const Stream& stream, std::span<const uint8_t> payload,
                            const Timing& timing) {
  const std::size_t capacity = PackCapacity(stream, timing);
  if (payload.size() > capacity) throw std::invalid_argument("payload does not fit one pack");
  const std::size_t left = capacity - payload.size();
  PackHeader();
  if (left >= kMinPadding) {
    Append(data_, PesPacket(stream, payload, timing));
    Append(data_, PaddingPacket(left));
  } else {
    Stream stuffed = stream;
    stuffed.stuffing += static_cast<int>(left);
    Append(data_, PesPacket(stuffed, payload, timing));
  }
}

EvoBuilder& EvoBuilder::Pack(const Stream& stream, std::span<const uint8_t> payload,
                             const Timing& timing) {
  AppendPack(stream, payload, timing);
  return *this;
}

EvoBuilder& EvoBuilder::Pack(const Stream& stream, std::initializer_list<uint8_t> payload,
                             const Timing& timing) {
  return Pack(stream, std::span<const uint8_t>(payload.begin(), payload.size()), timing);
}

// Checking timing first stops a stray pack header being appended before PesPacket throws. Only the
// first pack carries the timing. Capacity is recomputed each round because dropping the PTS frees
// 5 bytes. The do-while writes one padded pack even for an empty payload.
EvoBuilder& EvoBuilder::Packs(const Stream& stream, std::span<const uint8_t> payload,
                              const Timing& timing) {
  CheckTiming(timing);
  Timing current = timing;
  do {
    const std::size_t size = std::min(payload.size(), PackCapacity(stream, current));
    AppendPack(stream, payload.first(size), current);
    payload = payload.subspan(size);
    current = {};
  } while (!payload.empty());
  return *this;
}

EvoBuilder& EvoBuilder::Packs(const Stream& stream, std::initializer_list<uint8_t> payload,
                              const Timing& timing) {
  return Packs(stream, std::span<const uint8_t>(payload.begin(), payload.size()), timing);
}

// The whole pack after its header is one padding packet.
EvoBuilder& EvoBuilder::PaddingPack() {
  PackHeader();
  Append(data_, PaddingPacket(kPackSize - kPackHeaderSize));
  return *this;
}

EvoBuilder& EvoBuilder::PackHeader() {
  Append(data_, fixture::PackHeader(Scr27MHz()));
  return *this;
}

// Appends one PES packet with no pack header or padding, so pack alignment is up to the caller.
EvoBuilder& EvoBuilder::Packet(const Stream& stream, std::span<const uint8_t> payload,
                               const Timing& timing) {
  Append(data_, PesPacket(stream, payload, timing));
  return *this;
}

EvoBuilder& EvoBuilder::Packet(const Stream& stream, std::initializer_list<uint8_t> payload,
                               const Timing& timing) {
  return Packet(stream, std::span<const uint8_t>(payload.begin(), payload.size()), timing);
}

EvoBuilder& EvoBuilder::Raw(std::span<const uint8_t> bytes) {
  Append(data_, bytes);
  return *this;
}

EvoBuilder& EvoBuilder::Raw(std::initializer_list<uint8_t> bytes) {
  return Raw(std::span<const uint8_t>(bytes.begin(), bytes.size()));
}

// The offset is measured in Size() terms; reaching it exactly adds nothing, and going past it
// throws.
EvoBuilder& EvoBuilder::FillTo(uint64_t offset, uint8_t fill) {
  if (Size() > offset) throw std::invalid_argument("FillTo: already past the offset");
  data_.insert(data_.end(), static_cast<std::size_t>(offset - Size()), fill);
  return *this;
}

// Hands the buffered bytes out and leaves data_ empty, while taken_ keeps the running total handed
// out.
Bytes EvoBuilder::Take() {
  taken_ += data_.size();
  Bytes out;
  out.swap(data_);
  return out;
}

// Writes only the bytes still in data_, not those already taken.
void EvoBuilder::WriteFile(const std::string& path) const {
  WriteBytes(path, data_);
}

// An empty span writes nothing and succeeds; a short write throws with the errno text.
void WriteBytes(std::FILE* file, std::span<const uint8_t> bytes) {
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    throw std::runtime_error(std::string("write failed: ") + std::strerror(errno));
  }
}

// The file is closed before a write error is rethrown. A failing fclose is reported as well, since
// buffered data is flushed there.
void WriteBytes(const std::string& path, std::span<const uint8_t> bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  }
  try {
    WriteBytes(file, bytes);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  if (std::fclose(file) != 0) {
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  }
}

}  // namespace vantrel::fixture
