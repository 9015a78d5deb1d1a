// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Builds EVO input for tests and for the sample disc tool: MPEG-2 program
// stream packs of 2,048 bytes, system headers, PES packets of every kind the
// scanner knows, and raw bytes for damaged input.
//
//   EvoBuilder evo;
//   evo.NavPack(1, 4)
//       .Packs(Vc1Video(0), vc1Payload, {90000, 86246})
//       .Pack(AudioSubstream(0xC0), eac3Frame, 90000);
//   dir.Write("HVDVD_TS/FEATURE_1.EVO", evo.Data());
//
// Packs are padded to exactly 2,048 bytes: a padding packet (0xBE) at the end
// of the pack when 7 or more bytes are left over, PES header stuffing bytes
// when fewer are. Packet(), PackHeader() and Raw() write a plain byte stream
// without packs, so a test can place a packet at an exact offset (FillTo).

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/StreamIds.h"

namespace vantrel::fixture {

using Bytes = std::vector<uint8_t>;

// Packs of 2,048 bytes, each led by a pack header of 14 bytes: pack start
// code, SCR, mux rate and a stuffing length of 0.
using vantrel::kPackHeaderSize;
using vantrel::kPackSize;
// Mux rate in units of 50 bytes per second: 30.24 Mbit/s.
constexpr uint32_t kMuxRate = 75600;
// Nominal clock of time stamps.
constexpr uint64_t kTicksPerSecond = 90000;

// Time stamps of one PES header, 33-bit values in 90 kHz units (higher bits
// are dropped): {} none, {pts}, or {pts, dts}.
struct Timing {
  Timing() = default;
  Timing(uint64_t ptsValue) : pts(ptsValue) {}
  Timing(uint64_t ptsValue, uint64_t dtsValue) : pts(ptsValue), dts(dtsValue) {}
  Timing(std::optional<uint64_t> ptsValue, std::optional<uint64_t> dtsValue)
      : pts(ptsValue), dts(dtsValue) {}

  std::optional<uint64_t> pts;
  std::optional<uint64_t> dts;  // written only together with a PTS
};

// The stream a PES packet belongs to and the bytes in front of its payload.
struct Stream {
  explicit Stream(uint8_t id = 0) : streamId(id) {}

  uint8_t streamId;
  // Written as the stream_id_extension byte of the second PES extension (VC-1
  // video). ISO/IEC 13818-1 puts stream_id_extension_flag 0 in bit 7 and the
  // extension in bits 6..0, so the byte for VC-1 slot 0 is 0x55; pass 0xD5 to
  // write a byte with the flag bit set (the scanner masks it with 0x7F).
  std::optional<uint8_t> streamIdExtension;
  // Writes the P-STD buffer field in the PES extension.
  bool pstd = false;
  // Private stream 1: the substream id and the header bytes after it, repeated
  // at the start of the payload of every packet.
  Bytes substreamHeader;
  // Extra PES header stuffing bytes (0xFF) counted in the header data length.
  int stuffing = 0;
};

// VC-1 video: stream id 0xFD with stream id extension 0x55 + slot.
Stream Vc1Video(int slot = 0);
// MPEG-2 video 0xE0 + slot, H.264 video 0xE2 + slot.
Stream Mpeg2Video(int slot = 0);
Stream H264Video(int slot = 0);
// MPEG audio, stream id 0xC0 + number.
Stream MpegAudio(int number = 0);
// Private stream 1 audio of the four-byte header kind (AC-3, E-AC-3, DTS): the
// substream id, the number of frames that start in the packet and the first
// access unit pointer (the offset of the first frame start, counted from the
// last pointer byte, so 1 is the first payload byte).
Stream AudioSubstream(uint8_t id, uint8_t frames = 1, uint16_t firstAccessUnit = 1);

// The three bytes of the DVD LPCM header that follow the pointer.
struct LpcmFormat {
  int bitsPerSample = 16;  // 16, 20 or 24
  int sampleRate = 48000;  // 48000 or 96000
  int channels = 2;        // 1 to 8
  uint8_t frameNumber = 0;
  uint8_t dynamicRange = 0x80;
};
// LPCM: seven bytes (the four above and the LPCM header).
Stream LpcmSubstream(uint8_t id, const LpcmFormat& format = {}, uint8_t frames = 1,
                     uint16_t firstAccessUnit = 1);
// Dolby TrueHD (MLP): five bytes (the four above and one more).
Stream MlpSubstream(uint8_t id, uint8_t frames = 1, uint16_t firstAccessUnit = 1);
// Subpicture and extended subpicture: the substream id byte alone.
Stream SubpictureSubstream(uint8_t id);

// A PTS or DTS field: the 4-bit prefix (2 = PTS only, 3 = PTS before a DTS,
// 1 = the DTS) and the 33-bit value with its three marker bits.
std::array<uint8_t, 5> EncodeTimestamp(uint8_t prefix, uint64_t value);
// The inverse, marker bits ignored; for checks in tests.
uint64_t DecodeTimestamp(std::span<const uint8_t, 5> field);

// The 14-byte MPEG-2 pack header; scr in 27 MHz units.
Bytes PackHeader(uint64_t scr27MHz, uint32_t muxRate = kMuxRate);
// A system header of 24 bytes with entries for all video (0xB9), all audio
// (0xB8), private stream 1 and private stream 2, as in navigation packs. The
// audio bound lands in byte 9 bits 7..2 and the video bound in byte 10 bits
// 4..0 (bytes 23 and 24 of a pack that starts with it after a pack header).
Bytes SystemHeader(int videoBound, int audioBound, uint32_t rateBound = kMuxRate);
// A whole PES packet. Throws std::invalid_argument when it would be longer
// than the 16-bit packet length allows or when a DTS comes without a PTS.
Bytes PesPacket(const Stream& stream, std::span<const uint8_t> payload, const Timing& timing = {});
// A padding packet (0xBE) of totalSize bytes, 6 or more, filled with 0xFF.
Bytes PaddingPacket(std::size_t totalSize);
// Bytes of a PES packet in front of its payload: start code, length, header
// and substream header.
std::size_t PesOverhead(const Stream& stream, const Timing& timing = {});
// Payload bytes of this stream that one pack holds beside the pack header.
std::size_t PackCapacity(const Stream& stream, const Timing& timing = {});

class EvoBuilder {
 public:
  // The SCR of each pack is taken from its byte offset at the mux rate,
  // starting at this value (90 kHz units).
  EvoBuilder& ScrStart(uint64_t ticks90k);

  // --- Packs of exactly 2,048 bytes ---

  // Pack header, system header and the two private stream 2 packets of a
  // navigation pack (PCI, DSI), so bytes 16 and 17 are 0x01 0xBB.
  EvoBuilder& NavPack(int videoBound = 1, int audioBound = 4);
  // One PES packet in one pack; throws std::invalid_argument when the payload
  // is larger than PackCapacity(stream, timing).
  EvoBuilder& Pack(const Stream& stream, std::span<const uint8_t> payload,
                   const Timing& timing = {});
  EvoBuilder& Pack(const Stream& stream, std::initializer_list<uint8_t> payload,
                   const Timing& timing = {});
  // Payload of any length split over as many packs as needed; the first packet
  // carries the timing, every packet the stream id extension and substream
  // header.
  EvoBuilder& Packs(const Stream& stream, std::span<const uint8_t> payload,
                    const Timing& timing = {});
  EvoBuilder& Packs(const Stream& stream, std::initializer_list<uint8_t> payload,
                    const Timing& timing = {});
  // A pack holding one padding packet.
  EvoBuilder& PaddingPack();

  // --- A plain byte stream ---

  // A 14-byte pack header at the current offset.
  EvoBuilder& PackHeader();
  // One PES packet, not aligned to packs and not padded.
  EvoBuilder& Packet(const Stream& stream, std::span<const uint8_t> payload,
                     const Timing& timing = {});
  EvoBuilder& Packet(const Stream& stream, std::initializer_list<uint8_t> payload,
                     const Timing& timing = {});
  EvoBuilder& Raw(std::span<const uint8_t> bytes);
  EvoBuilder& Raw(std::initializer_list<uint8_t> bytes);
  // Appends fill bytes until Size() is offset (nothing when it is already
  // there); throws std::invalid_argument when Size() is past offset. 0xFF
  // never forms a start code.
  EvoBuilder& FillTo(uint64_t offset, uint8_t fill = 0xFF);

  // Bytes written so far, including those handed out by Take().
  uint64_t Size() const { return taken_ + data_.size(); }
  // Bytes not yet taken.
  const Bytes& Data() const { return data_; }
  // Hands out the bytes not yet taken (for writing a large file in pieces).
  Bytes Take();
  // Writes Data() to a new file; throws std::runtime_error on failure.
  void WriteFile(const std::string& path) const;

 private:
  void AppendPack(const Stream& stream, std::span<const uint8_t> payload, const Timing& timing);
  uint64_t Scr27MHz() const;

  Bytes data_;
  uint64_t taken_ = 0;
  uint64_t scrStart_ = 0;
};

// Writes bytes to path (a new file); throws std::runtime_error on failure.
void WriteBytes(const std::string& path, std::span<const uint8_t> bytes);
// Writes bytes to an open stdio file; throws std::runtime_error on failure.
void WriteBytes(std::FILE* file, std::span<const uint8_t> bytes);

}  // namespace vantrel::fixture
