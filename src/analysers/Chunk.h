#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/AppState.h"

namespace vantrel {

// The payload chunk a report is handed, as it lies in the read buffer. A
// chunk that would reach past the buffer's end is cut there, so a report
// never reads outside the buffer whatever it is handed.
inline std::span<const uint8_t> ChunkOf(const AppState& state, std::size_t start,
                                        std::size_t length) {
  if (start >= kReadBufferSize) return {};
  if (length > kReadBufferSize - start) length = kReadBufferSize - start;
  return {state.Buffer() + start, length};
}

}  // namespace vantrel
