// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysers/Chunk.h"
#include "analysers/Field.h"

namespace vantrel {

// sample rate in Hz by fscod, ATSC A/52 table 5.6; 0 for the reserved code
inline constexpr std::array<int32_t, 4> kAc3SampleRate = {48000, 44100, 32000, 0};

// nominal bit rate in bit/s by frmsizecod / 2, ATSC A/52 table 5.18
inline constexpr std::array<int32_t, 19> kAc3BitRate = {
    32000,  40000,  48000,  56000,  64000,  80000,  96000,  112000, 128000, 160000,
    192000, 224000, 256000, 320000, 384000, 448000, 512000, 576000, 640000};

// One sync frame header as the Dolby Digital Plus report read it. bsid 11 to
// 16 is the E-AC-3 syntax, anything else AC-3; the fields of the other syntax
// stay 0.
struct Ac3Header {
  bool eac3 = false;
  uint32_t bsid = 0;
  uint32_t bsmod = 0;       // AC-3
  uint32_t acmod = 0;       // audio coding mode, both syntaxes
  uint32_t lfeon = 0;       // E-AC-3
  uint32_t frame_size = 0;  // E-AC-3: bytes, (frmsiz + 1) * 2
  int32_t block_count = 0;  // E-AC-3: audio blocks per frame
  int32_t sample_rate = 0;  // Hz; 0 for the reserved code
  int32_t bit_rate = 0;     // bit/s; 0 where there is no nominal rate

  bool operator==(const Ac3Header&) const = default;

  // The fields by name:
  //   eac3 (bool), bsid, acmod (integers), mode (text, "3/2"),
  //   sample_rate, bit_rate (integers, 0 when unknown);
  //   AC-3 only: bsmod; E-AC-3 only: frame_size (bytes), blocks_per_frame,
  //   lfe_on (bool).
  FieldList Fields() const;
};

// The first AC-3 or E-AC-3 sync frame of a stream's first payload chunk. A
// header that lacks a rate re-arms the search, so a later frame may follow it.
struct Ac3Facts {
  std::vector<Ac3Header> headers;  // in stream order; the last one is where the search stopped

  bool operator==(const Ac3Facts&) const = default;

  // The fields of the last header (none when there is none).
  FieldList Fields() const;
};

Ac3Facts ParseAc3(Chunk chunk);

// The report lines of audio slot `slot`.
std::vector<std::string> FormatAc3(const Ac3Facts& facts, int slot);

}  // namespace vantrel
