// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vantrel {

struct AppState;
class OutputFile;

// Where the scanner stands when it hands a payload chunk to the output.
enum class ChunkKind { Video, Audio, MpegAudio, Subpicture };

struct ChunkTarget {
  ChunkKind kind;
  int slot;  // the scanner's video, audio or subpicture slot
  // Subpictures: the first chunk of a packet whose own PES header carried a
  // PTS opens a new .sup record with that PTS.
  bool starts_record = false;
  uint32_t pts = 0;
};

// Takes a subpicture slot's payload chunks in place of a .sup file: each
// chunk as it comes, and whether it opens a new unit, with that unit's PTS.
class SubpictureSink {
 public:
  virtual ~SubpictureSink() = default;
  virtual void Chunk(bool starts_unit, uint32_t pts, std::span<const uint8_t> chunk) = 0;
};

// The output file of each selectable slot during a Demux pass; null where the
// slot is not written. The files belong to the operation. A subpicture slot
// with a sink is written through it rather than to a .sup file.
struct SlotOutputs {
  std::array<OutputFile*, 2> video{};
  std::array<OutputFile*, 16> audio{};
  std::array<OutputFile*, 16> subpicture{};
  std::array<SubpictureSink*, 16> subpicture_sinks{};
};

// The size of a .sup record header: "SP", PTS (LE32), DTS (LE32, always 0).
constexpr std::size_t kSupHeaderSize = 10;

// Appends one payload chunk of the read buffer to the output file of its slot,
// when there is one. Video, audio: the bare payload. Subpictures: .sup
// records, their time stamps counted from state.smallest_first_pts. MPEG audio
// has no slot of its own and is not written. Throws Error "Stream write
// error" when a write falls short.
void WriteChunk(const AppState& state, const SlotOutputs& outputs, const ChunkTarget& target,
                std::size_t offset, std::size_t length);

// Fills a .sup record header for a subpicture PTS: "SP", (pts - base) mod
// 2^32 little-endian, four zero bytes.
void MakeSupHeader(uint8_t (&header)[kSupHeaderSize], uint32_t pts, uint32_t base);

}  // namespace vantrel
