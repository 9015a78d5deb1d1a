// SPDX-License-Identifier: GPL-2.0-or-later
// The DTS report: every core frame header and channel-extension sync word of
// a stream's first payload chunk.
#include "analysers/DtsReport.h"

#include <array>
#include <string>

#include "analysers/BitReader.h"

namespace vantrel {
namespace {

// SYNC, the core frame sync word, ETSI TS 102 114
constexpr uint32_t kCoreSyncWord = 0x7FFE8001;
// XChSYNC, the sync word of the channel extension, ETSI TS 102 114
constexpr uint32_t kChannelExtensionSyncWord = 0x5A5A5A5A;

// Bytes after the core sync word that the header takes: four loaded at once
// and seven fed in as the 56 bits of the fields are read.
constexpr std::size_t kHeaderBytes = 11;

// audio channel arrangement AMODE, ETSI TS 102 114; codes from 16 up are user defined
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

// A coded value as the report names it, and its number (0 where there is none).
struct Named {
  const char* name;
  int32_t value;
};

// core audio sampling frequency SFREQ in Hz, ETSI TS 102 114
constexpr std::array<Named, 16> kDtsSampleRate = {{
    {"Invalid", 0},
    {"8 kHz", 8000},
    {"16 kHz", 16000},
    {"32 kHz", 32000},
    {"Invalid", 0},
    {"Invalid", 0},
    {"11,025 kHz", 11025},
    {"22,05 kHz", 22050},
    {"44,1 kHz", 44100},
    {"Invalid", 0},
    {"Invalid", 0},
    {"12 kHz", 12000},
    {"24 kHz", 24000},
    {"48 kHz", 48000},
    {"Invalid", 0},
    {"Invalid", 0},
}};

// transmission bit rate RATE, named in kbit/s and valued in bit/s, ETSI TS 102 114
constexpr std::array<Named, 32> kDtsBitRate = {{
    {"32", 32000},     {"56", 56000},     {"64", 64000},       {"96", 96000},     {"112", 112000},
    {"128", 128000},   {"192", 192000},   {"224", 224000},     {"256", 256000},   {"320", 320000},
    {"384", 384000},   {"448", 448000},   {"512", 512000},     {"576", 576000},   {"640", 640000},
    {"768", 768000},   {"960", 960000},   {"1024", 1024000},   {"1152", 1152000}, {"1280", 1280000},
    {"1344", 1344000}, {"1408", 1408000}, {"1411,2", 1411200}, {"1472", 1472000}, {"1536", 1536000},
    {"1920", 1920000}, {"2048", 2048000}, {"3072", 3072000},   {"3840", 3840000}, {"open", 0},
    {"Variable", 0},   {"Loss-less", 0},
}};

// low frequency effects flag LFF, ETSI TS 102 114
constexpr std::array<const char*, 4> kDtsLfeName = {"not present", "present (IF:128)",
                                                    "present (IF:64)", "invalid"};

const char* ChannelName(uint32_t amode) {
  return amode < kDtsChannelName.size() ? kDtsChannelName[amode] : "User defined";
}

// Reads the core frame header that follows a sync word.
DtsCoreHeader ReadCoreHeader(BitReader& reader) {
  DtsCoreHeader h;
  reader.LoadWindow();
  reader.SkipBits(1);                                       // FTYPE
  h.short_count = reader.GetBits(5);                        // SHORT
  reader.SkipBits(1);                                       // CPF
  h.nblks = reader.GetBits(7);                              // NBLKS
  h.fsize = reader.GetBits(14);                             // FSIZE
  h.amode = reader.GetBits(6);                              // AMODE
  h.sfreq = reader.GetBits(4);                              // SFREQ
  h.rate = reader.GetBits(5);                               // RATE
  for (int flag = 0; flag < 5; ++flag) reader.SkipBits(1);  // fixed bit, DYNF, TIMEF, AUXF, HDCD
  reader.SkipBits(3);                                       // EXT_AUDIO_ID
  reader.SkipBits(1);                                       // EXT_AUDIO
  reader.SkipBits(1);                                       // ASPF
  h.lff = reader.GetBits(2);                                // LFF
  reader.SkipBits(1);                                       // HFLAG
  return h;
}

void AppendLines(std::vector<std::string>& lines, const DtsCoreHeader& h) {
  lines.push_back("   PCM core samples = " + std::to_string(h.short_count + 1));
  lines.push_back("   PCM sample blocks = " + std::to_string(h.nblks + 1));
  lines.push_back("   Primary frame byte size = " + std::to_string(h.fsize));
  lines.push_back(std::string("   Audio channel arrangement = ") + ChannelName(h.amode));
  lines.push_back(std::string("   Core audio sampling frequency = ") +
                  kDtsSampleRate[h.sfreq & 15].name);
  lines.push_back(std::string("   Transmission bitrate = ") + kDtsBitRate[h.rate & 31].name +
                  " kbit/s");
  lines.push_back(std::string("   LFE present = ") + kDtsLfeName[h.lff & 3]);
}

}  // namespace

DtsFacts ParseDts(Chunk chunk) {
  DtsFacts facts;
  const std::span<const uint8_t> bytes = chunk.to_buffer_end;
  // The last byte of the chunk is never examined.
  const std::size_t end = chunk.length == 0 ? 0 : chunk.length - 1;
  uint32_t search = 0;
  std::size_t position = 0;
  while (position < end) {
    search = (search << 8) | bytes[position++];
    if (search == kCoreSyncWord) {
      // The header is read on past the chunk's end, but never past the buffer's.
      if (position + kHeaderBytes > bytes.size()) continue;
      BitReader reader(bytes, position);
      facts.records.push_back(ReadCoreHeader(reader));
      // The reader's window and position carry on as the search.
      search = reader.Window();
      position = reader.Position();
    } else if (search == kChannelExtensionSyncWord) {
      facts.records.push_back(DtsChannelExtension{});
    }
  }
  return facts;
}

std::vector<std::string> FormatDts(const DtsFacts& facts) {
  std::vector<std::string> lines;
  for (const DtsRecord& record : facts.records) {
    if (const auto* core = std::get_if<DtsCoreHeader>(&record)) {
      AppendLines(lines, *core);
    } else {
      lines.push_back("   Channel extension");
    }
  }
  return lines;
}

FieldList DtsCoreHeader::Fields() const {
  const Named& sample_rate = kDtsSampleRate[sfreq & 15];
  const Named& bit_rate = kDtsBitRate[rate & 31];
  FieldList fields = {
      {"pcm_core_samples", int64_t{short_count} + 1},
      {"pcm_sample_blocks", int64_t{nblks} + 1},
      {"frame_size", int64_t{fsize} + 1},
      {"amode", int64_t{amode}},
      {"channel_arrangement", std::string(ChannelName(amode))},
      {"sfreq", int64_t{sfreq}},
  };
  if (sample_rate.value != 0) fields.push_back({"sample_rate", int64_t{sample_rate.value}});
  fields.push_back({"sample_rate_text", std::string(sample_rate.name)});
  fields.push_back({"rate", int64_t{rate}});
  if (bit_rate.value != 0) fields.push_back({"bit_rate", int64_t{bit_rate.value}});
  fields.push_back({"bit_rate_text", std::string(bit_rate.name)});
  fields.push_back({"lff", int64_t{lff}});
  fields.push_back({"lfe", std::string(kDtsLfeName[lff & 3])});
  return fields;
}

FieldList DtsFacts::Fields() const {
  const DtsCoreHeader* first = FirstOf<DtsCoreHeader>(records);
  FieldList fields = first ? first->Fields() : FieldList{};
  int64_t core_headers = 0;
  for (const DtsRecord& record : records)
    core_headers += std::holds_alternative<DtsCoreHeader>(record);
  fields.push_back({"core_headers", core_headers});
  fields.push_back({"channel_extension", core_headers < static_cast<int64_t>(records.size())});
  return fields;
}

}  // namespace vantrel
