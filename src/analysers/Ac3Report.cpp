// SPDX-License-Identifier: GPL-2.0-or-later
// The Dolby Digital Plus report: the first AC-3 or E-AC-3 sync frame of a
// stream's first payload chunk.
#include "analysers/Ac3Report.h"

#include <array>
#include <string>

namespace vantrel {
namespace {

// syncword, ATSC A/52
constexpr uint32_t kAc3SyncWord = 0x0B77;

// The five bytes after the sync word that the report reads.
constexpr int kHeaderBytes = 5;

// audio blocks per syncframe by numblkscod, ETSI TS 102 366 annex E
constexpr std::array<int32_t, 4> kEac3BlockCount = {1, 2, 3, 6};

// audio coding mode acmod, ATSC A/52 table 5.8
constexpr std::array<const char*, 8> kAc3ModeName = {"1+1", "1/0", "2/0", "3/0",
                                                     "2/1", "3/1", "2/2", "3/2"};

// bsid values of E-AC-3 frames, ETSI TS 102 366 annex E
constexpr uint32_t kFirstEac3Bsid = 11;
constexpr uint32_t kLastEac3Bsid = 16;

// Four times the audio blocks per second at 48 kHz (48000 / 256 samples). The
// bit rate is the frame's bits times the frames per second, that is this
// value over the blocks per frame, the factor 4 shifted out at the end.
constexpr uint32_t kEac3BlockRate = 750;

// The header bytes as they are read, before the syntax is known: both
// syntaxes are taken at once.
struct RawHeader {
  uint32_t frame_size_code = 0;  // frmsiz of E-AC-3 (11 bits)
  int32_t sample_rate = 0;
  int32_t bit_rate = 0;  // the AC-3 table entry of byte 3
  int32_t block_count = 1;
  uint32_t eac3_mode = 0;  // acmod of E-AC-3
  uint32_t eac3_lfe = 0;   // lfeon of E-AC-3
  uint32_t bsid = 0;
  uint32_t bsmod = 0;
};

// Takes header byte k (1 to 4) after the sync word.
void TakeHeaderByte(RawHeader& h, int k, uint8_t b) {
  switch (k) {
    case 1:
      h.frame_size_code = static_cast<uint32_t>(b & 7) << 8;
      break;
    case 2:
      h.frame_size_code |= b;
      break;
    case 3: {
      h.sample_rate = kAc3SampleRate[b >> 6];
      // frmsizecod / 2; the codes from 38 up have no nominal rate.
      const std::size_t rate_index = (b & 0x3F) >> 1;
      h.bit_rate = rate_index < kAc3BitRate.size() ? kAc3BitRate[rate_index] : 0;
      h.block_count = kEac3BlockCount[(b >> 4) & 3];
      h.eac3_mode = (b >> 1) & 7;
      h.eac3_lfe = b & 1;
      break;
    }
    case 4:
      h.bsid = b >> 3;
      h.bsmod = b & 7;
      break;
    default:
      break;
  }
}

// The header at byte 5, which holds the acmod of AC-3 at its head.
Ac3Header Complete(const RawHeader& h, uint8_t b) {
  Ac3Header header;
  header.bsid = h.bsid;
  header.sample_rate = h.sample_rate;
  header.bit_rate = h.bit_rate;
  header.eac3 = h.bsid >= kFirstEac3Bsid && h.bsid <= kLastEac3Bsid;
  if (!header.eac3) {
    header.bsmod = h.bsmod;
    header.acmod = b >> 5;
    return header;
  }
  header.acmod = h.eac3_mode;
  header.lfeon = h.eac3_lfe;
  header.frame_size = (h.frame_size_code + 1) * 2;
  header.block_count = h.block_count;
  // Without a sample rate the bit rate stays the table entry of byte 3.
  if (h.sample_rate != 0) {
    const uint32_t bits_per_frame =
        (kEac3BlockRate / static_cast<uint32_t>(h.block_count)) * 16 * (h.frame_size_code + 1);
    header.bit_rate = static_cast<int32_t>(bits_per_frame >> 2);
  }
  return header;
}

// Whether the search stops at this header: it has the rates the report shows.
bool HasRates(const Ac3Header& h) {
  return h.eac3 ? h.sample_rate != 0 : h.sample_rate != 0 && h.bit_rate != 0;
}

}  // namespace

Ac3Facts ParseAc3(Chunk chunk) {
  Ac3Facts facts;
  uint32_t search = 0;
  bool armed = false;
  int header_left = 0;
  RawHeader raw;
  for (uint8_t b : chunk.Bytes()) {
    search = (search << 8) | b;
    if ((search & 0xFFFF) == kAc3SyncWord) {
      // A byte that completes a sync word is never a header byte.
      if (!armed) {
        header_left = kHeaderBytes;
        armed = true;
      }
      continue;
    }
    if (header_left == 0) continue;
    --header_left;
    const int k = kHeaderBytes - header_left;
    if (k < kHeaderBytes) {
      TakeHeaderByte(raw, k, b);
    } else {
      facts.headers.push_back(Complete(raw, b));
      armed = HasRates(facts.headers.back());
    }
  }
  return facts;
}

std::vector<std::string> FormatAc3(const Ac3Facts& facts, int slot) {
  std::vector<std::string> lines;
  const std::string stream = "   Stream " + std::to_string(slot);
  for (const Ac3Header& h : facts.headers) {
    const std::string rates = "   bitrate = " + std::to_string(h.bit_rate) +
                              ", sampling rate = " + std::to_string(h.sample_rate);
    const std::string mode = std::string("   mode = ") + kAc3ModeName[h.acmod & 7] +
                             ", bsid = " + std::to_string(h.bsid);
    if (h.eac3) {
      lines.push_back(stream + " is Dolby Digital Plus");
      lines.push_back("   frame size = " + std::to_string(h.frame_size) +
                      ", number of blocks per frame = " + std::to_string(h.block_count));
      lines.push_back(rates);
      lines.push_back(mode + ", lfe on =" + std::to_string(h.lfeon));
    } else {
      lines.push_back(stream + " is Dolby Digital");
      lines.push_back(rates);
      lines.push_back(mode + ", bsmod =" + std::to_string(h.bsmod));
    }
  }
  return lines;
}

FieldList Ac3Header::Fields() const {
  FieldList fields = {
      {"eac3", eac3},
      {"bsid", int64_t{bsid}},
      {"acmod", int64_t{acmod}},
      {"mode", std::string(kAc3ModeName[acmod & 7])},
      {"sample_rate", int64_t{sample_rate}},
      {"bit_rate", int64_t{bit_rate}},
  };
  if (eac3) {
    fields.push_back({"frame_size", int64_t{frame_size}});
    fields.push_back({"blocks_per_frame", int64_t{block_count}});
    fields.push_back({"lfe_on", lfeon != 0});
  } else {
    fields.push_back({"bsmod", int64_t{bsmod}});
  }
  return fields;
}

FieldList Ac3Facts::Fields() const {
  return headers.empty() ? FieldList{} : headers.back().Fields();
}

}  // namespace vantrel
