// SPDX-License-Identifier: GPL-2.0-or-later
// The VobSub side of a Matroska run on arbitrary input: mkvextract's simple
// chapters are either refused or give one start per CHAPTERnn line, each of
// which reads back the same when written out again; and any unit, whatever
// its bytes, comes back whole out of the packs that carry it, every pack
// 2,048 bytes, the PTS on the first packet only.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/VobSub.h"
#include "operations/MatroskaSubtitles.h"

namespace {

std::string SimpleTime(int64_t ns) {
  char text[64];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%09lld",
                static_cast<long long>(ns / 3'600'000'000'000),
                static_cast<long long>(ns / 60'000'000'000 % 60),
                static_cast<long long>(ns / 1'000'000'000 % 60),
                static_cast<long long>(ns % 1'000'000'000));
  return text;
}

// The payload of the private stream 1 packets of the packs and how many
// carried a PTS; false when a pack is malformed.
bool Unpack(const std::vector<uint8_t>& packs, std::vector<uint8_t>& payload, int& with_pts) {
  if (packs.size() % vantrel::kVobSubPackSize != 0) return false;
  for (std::size_t at = 0; at < packs.size(); at += vantrel::kVobSubPackSize) {
    const uint8_t* p = packs.data() + at;
    if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA) return false;
    std::size_t k = 14;
    while (k + 6 <= vantrel::kVobSubPackSize) {
      if (p[k] != 0 || p[k + 1] != 0 || p[k + 2] != 1) return false;
      const std::size_t end = k + 6 + (std::size_t{p[k + 4]} << 8 | p[k + 5]);
      if (end > vantrel::kVobSubPackSize) return false;
      if (p[k + 3] == 0xBD) {
        if (p[k + 7] & 0x80) ++with_pts;
        const std::size_t data = k + 9 + p[k + 8];
        if (data >= end || p[data] != vantrel::kVobSubSubstream) return false;
        payload.insert(payload.end(), p + data + 1, p + end);
      } else if (p[k + 3] != 0xBE) {
        return false;
      }
      k = end;
    }
    if (k != vantrel::kVobSubPackSize) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace vantrel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (const auto starts = ParseSimpleChapters(text)) {
    std::string again;
    for (std::size_t k = 0; k < starts->size(); ++k) {
      VANTREL_FUZZ_CHECK((*starts)[k] >= 0);
      char number[16];
      std::snprintf(number, sizeof number, "%02zu", k + 1);
      again += std::string("CHAPTER") + number + "=" + SimpleTime((*starts)[k]) + "\n";
    }
    VANTREL_FUZZ_CHECK(ParseSimpleChapters(again) == starts);
  }

  const std::span<const uint8_t> unit(data, size);
  const std::vector<uint8_t> packs = VobSubPacks(unit, size * 1234567u);
  std::vector<uint8_t> payload;
  int with_pts = 0;
  VANTREL_FUZZ_CHECK(Unpack(packs, payload, with_pts));
  VANTREL_FUZZ_CHECK(payload == std::vector<uint8_t>(unit.begin(), unit.end()));
  VANTREL_FUZZ_CHECK(with_pts == (size > 0 ? 1 : 0));
  return 0;
}
