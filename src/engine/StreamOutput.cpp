// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/StreamOutput.h"

#include <span>

#include "engine/AppState.h"
#include "engine/File.h"

namespace vantrel {

namespace {

// The file of a slot, or null for a slot outside the table or not written.
template <typename T, std::size_t N>
T* FileOf(const std::array<T*, N>& files, int slot) {
  return slot >= 0 && slot < static_cast<int>(N) ? files[static_cast<std::size_t>(slot)] : nullptr;
}

}  // namespace

void MakeSupHeader(uint8_t (&header)[kSupHeaderSize], uint32_t pts, uint32_t base) {
  const uint32_t relative = pts - base;  // modulo 2^32
  header[0] = 'S';
  header[1] = 'P';
  for (int i = 0; i < 4; ++i) header[2 + i] = static_cast<uint8_t>(relative >> (8 * i));
  for (int i = 6; i < 10; ++i) header[i] = 0;
}

void WriteChunk(const AppState& state, const SlotOutputs& outputs, const ChunkTarget& target,
                std::size_t offset, std::size_t length) {
  const std::span<const uint8_t> chunk(state.Buffer() + offset, length);
  switch (target.kind) {
    case ChunkKind::Video:
      if (OutputFile* out = FileOf(outputs.video, target.slot)) out->Write(chunk);
      break;
    case ChunkKind::Audio:
      if (OutputFile* out = FileOf(outputs.audio, target.slot)) out->Write(chunk);
      break;
    case ChunkKind::MpegAudio:
      // MPEG audio packets have no slot of their own; appending them to the
      // file of whichever private stream 1 slot came last would corrupt it.
      break;
    case ChunkKind::Subpicture:
      if (SubpictureSink* sink = FileOf(outputs.subpicture_sinks, target.slot)) {
        sink->Chunk(target.starts_record, target.pts, chunk);
      } else if (OutputFile* out = FileOf(outputs.subpicture, target.slot)) {
        if (target.starts_record) {
          uint8_t header[kSupHeaderSize];
          MakeSupHeader(header, target.pts, state.smallest_first_pts);
          out->Write(header);
        }
        out->Write(chunk);
      }
      break;
  }
}

}  // namespace vantrel
