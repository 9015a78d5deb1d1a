#include "engine/StreamOutput.h"

#include <span>

#include "engine/AppState.h"

namespace vantrel {

void MakeSupHeader(uint8_t (&header)[kSupHeaderSize], uint32_t pts, uint32_t base) {
  const uint32_t relative = pts - base;  // modulo 2^32
  header[0] = 'S';
  header[1] = 'P';
  for (int i = 0; i < 4; ++i) header[2 + i] = static_cast<uint8_t>(relative >> (8 * i));
  for (int i = 6; i < 10; ++i) header[i] = 0;
}

void WriteChunk(AppState& state, const ChunkTarget& target, std::size_t offset,
                std::size_t length) {
  const std::span<const uint8_t> chunk(state.Buffer() + offset, length);
  switch (target.kind) {
    case ChunkKind::Video:
      if (target.slot >= 0 && target.slot < 2 && state.VideoOutput[target.slot].IsOpen()) {
        state.VideoOutput[target.slot].Write(chunk);
      }
      break;
    case ChunkKind::Audio:
      if (target.slot >= 0 && target.slot < 16 && state.AudioOutput[target.slot].IsOpen()) {
        state.AudioOutput[target.slot].Write(chunk);
      }
      break;
    case ChunkKind::MpegAudio:
      // MPEG audio packets have no slot of their own; appending them to the
      // file of whichever private stream 1 slot came last would corrupt it.
      break;
    case ChunkKind::Subpicture:
      if (target.slot >= 0 && target.slot < 16 && state.SubpictureOutput[target.slot].IsOpen()) {
        OutputFile& out = state.SubpictureOutput[target.slot];
        if (target.starts_record) {
          uint8_t header[kSupHeaderSize];
          MakeSupHeader(header, target.pts, state.SmallestFirstPts);
          out.Write(header);
        }
        out.Write(chunk);
      }
      break;
  }
}

}  // namespace vantrel
