// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "analysers/Chunk.h"
#include "analysers/Field.h"

namespace vantrel {

// The fields of one DTS core frame header the report shows, as coded.
struct DtsCoreHeader {
  uint32_t short_count = 0;  // SHORT: PCM core samples less one
  uint32_t nblks = 0;        // NBLKS: PCM sample blocks less one
  uint32_t fsize = 0;        // FSIZE: primary frame bytes less one
  uint32_t amode = 0;        // AMODE: audio channel arrangement
  uint32_t sfreq = 0;        // SFREQ: core audio sampling frequency
  uint32_t rate = 0;         // RATE: transmission bit rate
  uint32_t lff = 0;          // LFF: low frequency effects flag

  bool operator==(const DtsCoreHeader&) const = default;

  // The fields by name:
  //   pcm_core_samples, pcm_sample_blocks, frame_size (bytes, FSIZE + 1),
  //   amode (integers), channel_arrangement (text), sfreq (integer),
  //   sample_rate (integer Hz, only for a defined SFREQ), sample_rate_text,
  //   rate (integer), bit_rate (integer bit/s, only for a fixed RATE),
  //   bit_rate_text (kbit/s as the report shows it), lff (integer),
  //   lfe (text).
  FieldList Fields() const;
};

// A channel extension sync word (XChSYNC).
struct DtsChannelExtension {
  bool operator==(const DtsChannelExtension&) const = default;
};

using DtsRecord = std::variant<DtsCoreHeader, DtsChannelExtension>;

// Every core frame header and channel extension sync word of a stream's first
// payload chunk, in stream order.
struct DtsFacts {
  std::vector<DtsRecord> records;

  bool operator==(const DtsFacts&) const = default;

  // The fields of the first core header, then core_headers (the number of
  // them, integer) and channel_extension (bool, whether one was seen).
  FieldList Fields() const;
};

DtsFacts ParseDts(Chunk chunk);

std::vector<std::string> FormatDts(const DtsFacts& facts);

}  // namespace vantrel
