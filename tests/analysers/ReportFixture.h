// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "analysers/Chunk.h"
#include "analysers/Reports.h"
#include "engine/AppState.h"
#include "evobuild/BitWriter.h"

namespace vantrel {

using Lines = std::vector<std::string>;

// A read buffer of the scanner's size, zero where no fixture was placed, in
// which chunks are handed to the reports as the scanner hands them.
struct ReportFixture {
  // Where fixtures are placed unless a test says otherwise.
  static constexpr std::size_t kChunkStart = 0x1000;

  std::vector<uint8_t> buffer = std::vector<uint8_t>(kReadBufferSize);

  // Copies `bytes` into the read buffer at `offset`; returns the offset.
  std::size_t Place(const std::vector<uint8_t>& bytes, std::size_t offset = kChunkStart) {
    std::memcpy(buffer.data() + offset, bytes.data(), bytes.size());
    return offset;
  }

  // The chunk of `length` bytes at `start`, cut at the buffer's end.
  Chunk At(std::size_t start, std::size_t length) const { return ChunkIn(buffer, start, length); }
};

// The value of a named field, or nothing when the list lacks it.
inline std::optional<Field::Value> FieldValue(const FieldList& fields, const std::string& name) {
  for (const Field& field : fields) {
    if (field.name == name) return field.value;
  }
  return std::nullopt;
}

// The fields of an H.264 sequence parameter set.
inline H264SpsFields Sps(uint32_t profile_idc, uint32_t constraint_flags, uint32_t level_idc,
                         uint32_t nal_ref_idc = 3) {
  H264SpsFields s;
  s.profile_idc = profile_idc;
  s.constraint_flags = constraint_flags;
  s.level_idc = level_idc;
  s.nal_ref_idc = nal_ref_idc;
  return s;
}

}  // namespace vantrel
