// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The identifying bytes of an HD DVD program stream and the fixed places of a
// pack (ISO/IEC 13818-1 with the HD DVD extensions), defined once for the
// scanner, Rebuild, the fixture builder and the tests.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel {

// --- Packs ---

constexpr std::size_t kPackSize = 2048;
// pack_start_code
constexpr uint8_t kPackStartCode[] = {0x00, 0x00, 0x01, 0xBA};
// A pack header without stuffing: start code, SCR, mux rate, stuffing length.
constexpr std::size_t kPackHeaderSize = 14;
// In a pack that begins with such a header the first packet's start code
// prefix stands at byte 14:
constexpr std::size_t kFirstStreamIdAt = 17;      // its stream id
constexpr std::size_t kFirstHeaderLengthAt = 22;  // its PES_header_data_length
// A system header in that place (stream id 0xBB, as in a navigation pack):
constexpr uint8_t kSystemHeaderId = 0xBB;
constexpr std::size_t kAudioBoundAt = 23;  // audio_bound in bits 7 to 2
constexpr int kAudioBoundShift = 2;
constexpr uint8_t kAudioBoundKeep = 0x03;  // fixed_flag, CSPS_flag
constexpr std::size_t kVideoBoundAt = 24;  // video_bound in bits 4 to 0
constexpr uint8_t kVideoBoundMask = 0x1F;
constexpr uint8_t kVideoBoundKeep = 0xE0;  // system_audio_lock_flag, system_video_lock_flag, marker

// --- PES stream ids ---

constexpr uint8_t kProgramStreamMap = 0xBC;
constexpr uint8_t kPrivateStream1 = 0xBD;  // its first payload byte is the substream id
constexpr uint8_t kPaddingStream = 0xBE;
constexpr uint8_t kPrivateStream2 = 0xBF;
constexpr uint8_t kExtendedStreamId = 0xFD;  // VC-1, told apart by the stream id extension

// --- PES header flags ---

// The second flag byte: PTS_DTS_flags in bits 7 and 6, PES_extension_flag.
constexpr uint8_t kPtsDtsFlags = 0xC0;
constexpr uint8_t kPtsOnly = 0x80;
constexpr uint8_t kPtsAndDts = 0xC0;
constexpr uint8_t kPesExtensionFlag = 0x01;
// The PES extension flag byte: P-STD_buffer_flag, PES_extension_flag_2.
constexpr uint8_t kPstdBufferFlag = 0x10;
constexpr uint8_t kPesExtensionFlag2 = 0x01;
// stream_id_extension is the low seven bits of its byte.
constexpr uint8_t kStreamIdExtensionMask = 0x7F;

// --- The streams, by identifying byte ---

// An inclusive range of ids.
struct IdRange {
  uint8_t first;
  uint8_t last;
  constexpr bool Contains(int id) const { return first <= id && id <= last; }
};

// Video: PES stream ids, and the stream id extensions of 0xFD.
constexpr IdRange kMpeg2VideoIds{0xE0, 0xE1};
constexpr IdRange kH264VideoIds{0xE2, 0xE3};
constexpr IdRange kMpegVideoIds{0xE0, 0xE3};  // MPEG-2 and H.264
constexpr IdRange kVc1Ids{0x55, 0x56};
// MPEG audio: PES stream ids.
constexpr IdRange kMpegAudioIds{0xC0, 0xDF};
// Private stream 1 substreams.
constexpr IdRange kAc3Ids{0x80, 0x87};
constexpr IdRange kDtsIds{0x88, 0x8F};
constexpr IdRange kLpcmIds{0xA0, 0xA7};
constexpr IdRange kMlpIds{0xB0, 0xB7};
constexpr IdRange kEac3Ids{0xC0, 0xCF};
constexpr IdRange kSubpictureIds{0x20, 0x3F};     // slots 0 to 31
constexpr IdRange kExtSubpictureIds{0x60, 0x7F};  // slots 0 to 31

// The identifying byte of a stream in the stream table: PES stream id, VC-1
// stream id extension or private stream 1 substream id. -1: the slot is
// empty. The playlist reader marks listed tracks with 1, which is no stream
// code.
using StreamCode = int32_t;
constexpr StreamCode kNoStream = -1;

// A range of codes and the type name that labels its streams.
struct TypeName {
  IdRange codes;
  const char* name;
};
inline constexpr TypeName kVideoTypeNames[] = {
    {kVc1Ids, "VC-1.stream"}, {kMpeg2VideoIds, "MPEG-2.stream"}, {kH264VideoIds, "H.264.stream"}};
inline constexpr TypeName kAudioTypeNames[] = {{kAc3Ids, "DD.stream"},
                                               {kDtsIds, "DTSHD.stream"},
                                               {kLpcmIds, "LPCM.stream"},
                                               {kMlpIds, "MLP.stream"},
                                               {kEac3Ids, "DD+.stream"}};
// Only the subpictures of slots 0 to 15, which can be selected, have names.
inline constexpr TypeName kSubpictureTypeNames[] = {{{0x20, 0x2F}, "Subpicture"},
                                                    {{0x60, 0x6F}, "Ext.Subpicture"}};

// Type names by stream code; for -1 the text of an empty slot, and the empty
// text for a code outside the table.
std::string VideoTypeName(StreamCode code);
std::string AudioTypeName(StreamCode code);
std::string SubTypeName(StreamCode code);

}  // namespace vantrel
