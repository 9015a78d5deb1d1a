// The Dolby Digital Plus report: the first AC-3 or E-AC-3 sync frame of a
// stream's first payload chunk.
#include <array>
#include <string>

#include "analysers/Chunk.h"
#include "analysers/Reports.h"
#include "engine/AppState.h"
#include "host/Host.h"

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
constexpr int kFirstEac3Bsid = 11;
constexpr int kLastEac3Bsid = 16;

// Four times the audio blocks per second at 48 kHz (48000 / 256 samples). The
// bit rate is the frame's bits times the frames per second, that is this
// value over the blocks per frame, the factor 4 shifted out at the end.
constexpr uint32_t kEac3BlockRate = 750;

struct Ac3Header {
  uint32_t frame_size_code = 0;  // frmsiz of E-AC-3 (11 bits)
  int32_t sample_rate = 0;
  int32_t bit_rate = 0;
  int32_t block_count = 1;
  uint32_t eac3_mode = 0;  // acmod of E-AC-3
  uint32_t eac3_lfe = 0;   // lfeon of E-AC-3
  uint32_t bsid = 0;
  uint32_t bsmod = 0;
};

// Takes header byte k (1 to 4) after the sync word; both syntaxes at once.
void TakeHeaderByte(const AppState& state, Ac3Header& h, int k, uint8_t b) {
  switch (k) {
    case 1:
      h.frame_size_code = static_cast<uint32_t>(b & 7) << 8;
      break;
    case 2:
      h.frame_size_code |= b;
      break;
    case 3: {
      h.sample_rate = state.Ac3SampleRate[b >> 6];
      // frmsizecod / 2; the codes from 38 up have no nominal rate.
      std::size_t rate_index = (b & 0x3F) >> 1;
      h.bit_rate = rate_index < state.Ac3BitRate.size() ? state.Ac3BitRate[rate_index] : 0;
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

// Writes the report at header byte 5; returns whether the search stays armed.
bool WriteReport(Host& host, Ac3Header& h, int slot, uint8_t b) {
  const std::string stream = "   Stream " + std::to_string(slot);
  if (h.bsid >= kFirstEac3Bsid && h.bsid <= kLastEac3Bsid) {
    bool armed = h.sample_rate != 0;
    if (armed) {
      uint32_t bits_per_frame =
          (kEac3BlockRate / static_cast<uint32_t>(h.block_count)) * 16 * (h.frame_size_code + 1);
      h.bit_rate = static_cast<int32_t>(bits_per_frame >> 2);
    }
    host.log(stream + " is Dolby Digital Plus");
    host.log("   frame size = " + std::to_string((h.frame_size_code + 1) * 2) +
             ", number of blocks per frame = " + std::to_string(h.block_count));
    host.log("   bitrate = " + std::to_string(h.bit_rate) +
             ", sampling rate = " + std::to_string(h.sample_rate));
    host.log(std::string("   mode = ") + kAc3ModeName[h.eac3_mode] +
             ", bsid = " + std::to_string(h.bsid) + ", lfe on =" + std::to_string(h.eac3_lfe));
    return armed;
  }
  const uint32_t mode = b >> 5;  // acmod at the head of the byte after bsid and bsmod
  host.log(stream + " is Dolby Digital");
  host.log("   bitrate = " + std::to_string(h.bit_rate) +
           ", sampling rate = " + std::to_string(h.sample_rate));
  host.log(std::string("   mode = ") + kAc3ModeName[mode] + ", bsid = " + std::to_string(h.bsid) +
           ", bsmod =" + std::to_string(h.bsmod));
  return h.sample_rate != 0 && h.bit_rate != 0;
}

}  // namespace

void ReportAc3(const AppState& state, Host& host, std::size_t start, std::size_t length, int slot) {
  uint32_t search = 0;
  bool armed = false;
  int header_left = 0;
  Ac3Header header;
  for (uint8_t b : ChunkOf(state, start, length)) {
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
      TakeHeaderByte(state, header, k, b);
    } else {
      armed = WriteReport(host, header, slot, b);
    }
  }
}

}  // namespace vantrel
