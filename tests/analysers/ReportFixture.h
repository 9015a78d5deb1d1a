#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "support/BitWriter.h"
#include "support/RecordingHost.h"

namespace vantrel {

// A read buffer with the AC-3 tables filled as a pass fills them, and a host
// that keeps the lines a report writes.
struct ReportFixture {
  // Where fixtures are placed unless a test says otherwise.
  static constexpr std::size_t kChunkStart = 0x1000;

  AppState state;
  RecordingHost host;

  ReportFixture() {
    state.Ac3SampleRate = {48000, 44100, 32000, 0};
    state.Ac3BitRate = {32000,  40000,  48000,  56000,  64000,  80000,  96000,
                        112000, 128000, 160000, 192000, 224000, 256000, 320000,
                        384000, 448000, 512000, 576000, 640000};
  }

  // Copies `bytes` into the read buffer at `offset`; returns the offset.
  std::size_t Place(const std::vector<uint8_t>& bytes, std::size_t offset = kChunkStart) {
    std::memcpy(state.Buffer() + offset, bytes.data(), bytes.size());
    return offset;
  }
};

}  // namespace vantrel
