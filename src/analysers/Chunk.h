// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vantrel {

// The payload chunk a report is handed, as it lies in the read buffer: the
// bytes from the chunk's first byte to the buffer's end, of which the first
// `length` are the chunk's own. A report reads the chunk; only the DTS report
// reads a header on past it, never past the buffer.
struct Chunk {
  std::span<const uint8_t> to_buffer_end;
  std::size_t length = 0;  // never more than to_buffer_end.size()

  std::span<const uint8_t> Bytes() const { return to_buffer_end.first(length); }
};

// The chunk of `length` bytes at `start` in `buffer`. A chunk that would reach
// past the buffer's end is cut there, so a report never reads outside the
// buffer whatever it is handed.
inline Chunk ChunkIn(std::span<const uint8_t> buffer, std::size_t start, std::size_t length) {
  if (start >= buffer.size()) return {};
  const std::span<const uint8_t> rest = buffer.subspan(start);
  return {rest, std::min(length, rest.size())};
}

}  // namespace vantrel
