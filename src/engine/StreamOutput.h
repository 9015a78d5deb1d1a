#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel {

struct AppState;

// Where the scanner stands when it hands a payload chunk to the output.
enum class ChunkKind { Video, Audio, MpegAudio, Subpicture };

struct ChunkTarget {
  ChunkKind kind;
  int slot;  // VideoSlot, AudioSlot or SubpictureSlot of the scanner
  // Subpictures: the first chunk of a packet whose own PES header carried a
  // PTS opens a new .sup record with that PTS.
  bool starts_record = false;
  uint32_t pts = 0;
};

// The size of a .sup record header: "SP", PTS (LE32), DTS (LE32, always 0).
constexpr std::size_t kSupHeaderSize = 10;

// Appends one payload chunk of the read buffer to the output file of its slot,
// when the Demux created one for that slot. Video, audio: the bare payload.
// Subpictures: .sup records. MPEG audio has no slot of its own and is not
// written. Throws Error "Stream write error" when a write falls short.
void WriteChunk(AppState& state, const ChunkTarget& target, std::size_t offset, std::size_t length);

// Fills a .sup record header for a subpicture PTS: "SP", (pts - base) mod
// 2^32 little-endian, four zero bytes.
void MakeSupHeader(uint8_t (&header)[kSupHeaderSize], uint32_t pts, uint32_t base);

}  // namespace vantrel
