// The DTS report: every core frame header and channel-extension sync word of
// a stream's first payload chunk.
#include <array>
#include <string>

#include "analysers/BitReader.h"
#include "analysers/Chunk.h"
#include "analysers/Reports.h"
#include "engine/AppState.h"
#include "host/Host.h"

namespace vantrel {
namespace {

// SYNC, the core frame sync word, ETSI TS 102 114
constexpr uint32_t kCoreSyncWord = 0x7FFE8001;
// XChSYNC, the sync word of the channel extension, ETSI TS 102 114
constexpr uint32_t kChannelExtensionSyncWord = 0x5A5A5A5A;

// Bytes after the core sync word that the header takes: four loaded at once
// and seven fed in as the 56 bits of the fields are read.
constexpr std::size_t kHeaderBytes = 11;

// audio channel arrangement AMODE, ETSI TS 102 114
constexpr std::array<const char*, 16> kDtsChannelName = {
    "A (mono)",
    "A+B (dual mono)",
    "L + R (stereo)",
    "(L+R) + (L-R) (sum-difference)",
    "LT + RT (left and right total)",
    "C + L + R",
    "L + R + S",
    "C + L + R + S",
    "L + R + LR + SR",
    "C + L + R + LR + SR",
    "CL + CR + L + R + LR + SR",
    "C + L + R + LR + RR + OV",
    "CF + CR + LF + RF + LR + RR",
    "CL + C + CR + L + R + LR + SR",
    "CL + CR + L + R + SL1 + SL2 + SR1 + SR2",
    "CL + C + CR + R + LR + SL + S + SR",
};

// core audio sampling frequency SFREQ, ETSI TS 102 114
constexpr std::array<const char*, 16> kDtsSampleRateName = {
    "Invalid",  "8 kHz",   "16 kHz",  "32 kHz", "Invalid", "Invalid", "11,025 kHz", "22,05 kHz",
    "44,1 kHz", "Invalid", "Invalid", "12 kHz", "24 kHz",  "48 kHz",  "Invalid",    "Invalid",
};

// transmission bit rate RATE in kbit/s, ETSI TS 102 114
constexpr std::array<const char*, 32> kDtsBitRateName = {
    "32",   "56",   "64",   "96",   "112",  "128",  "192",      "224",
    "256",  "320",  "384",  "448",  "512",  "576",  "640",      "768",
    "960",  "1024", "1152", "1280", "1344", "1408", "1411,2",   "1472",
    "1536", "1920", "2048", "3072", "3840", "open", "Variable", "Loss-less",
};

// low frequency effects flag LFF, ETSI TS 102 114
constexpr std::array<const char*, 4> kDtsLfeName = {"not present", "present (IF:128)",
                                                    "present (IF:64)", "invalid"};

// Reads the core frame header that follows a sync word and writes its lines.
void ReadCoreHeader(Host& host, BitReader& reader) {
  reader.LoadWindow();
  reader.SkipBits(1);                                                              // FTYPE
  host.log("   PCM core samples = " + std::to_string(reader.GetBits(5) + 1));      // SHORT
  reader.SkipBits(1);                                                              // CPF
  host.log("   PCM sample blocks = " + std::to_string(reader.GetBits(7) + 1));     // NBLKS
  host.log("   Primary frame byte size = " + std::to_string(reader.GetBits(14)));  // FSIZE
  const uint32_t amode = reader.GetBits(6);
  host.log(std::string("   Audio channel arrangement = ") +
           (amode < kDtsChannelName.size() ? kDtsChannelName[amode] : "User defined"));
  host.log(std::string("   Core audio sampling frequency = ") +
           kDtsSampleRateName[reader.GetBits(4)]);  // SFREQ
  host.log(std::string("   Transmission bitrate = ") + kDtsBitRateName[reader.GetBits(5)] +
           " kbit/s");                                      // RATE
  for (int flag = 0; flag < 5; ++flag) reader.SkipBits(1);  // fixed bit, DYNF, TIMEF, AUXF, HDCD
  reader.SkipBits(3);                                       // EXT_AUDIO_ID
  reader.SkipBits(1);                                       // EXT_AUDIO
  reader.SkipBits(1);                                       // ASPF
  host.log(std::string("   LFE present = ") + kDtsLfeName[reader.GetBits(2)]);  // LFF
  reader.SkipBits(1);                                                           // HFLAG
}

}  // namespace

void ReportDts(const AppState& state, Host& host, std::size_t start, std::size_t length,
               int /*slot*/) {
  const std::span<const uint8_t> buffer(state.Buffer(), kReadBufferSize);
  const std::span<const uint8_t> chunk = ChunkOf(state, start, length);
  // The last byte of the chunk is never examined.
  const std::size_t end = start + (chunk.empty() ? 0 : chunk.size() - 1);
  uint32_t search = 0;
  std::size_t position = start;
  while (position < end) {
    search = (search << 8) | buffer[position++];
    if (search == kCoreSyncWord) {
      // The header is read on past the chunk's end, but never past the buffer's.
      if (position + kHeaderBytes > buffer.size()) continue;
      BitReader reader(buffer, position);
      ReadCoreHeader(host, reader);
      // The reader's window and position carry on as the search.
      search = reader.Window();
      position = reader.Position();
    } else if (search == kChannelExtensionSyncWord) {
      host.log("   Channel extension");
    }
  }
}

}  // namespace vantrel
