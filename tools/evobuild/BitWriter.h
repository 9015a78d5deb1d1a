// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vantrel {

// Builds byte strings bit by bit, most significant bit first: the fixtures of
// elementary-stream headers, and the sample disc's VC-1 headers and
// subpicture run-length code.
class BitWriter {
 public:
  // Appends the low `count` bits of `value` (count 0 to 64), top bit first.
  BitWriter& Put(uint64_t value, int count);
  // Appends whole bytes.
  BitWriter& Bytes(std::initializer_list<uint8_t> bytes);
  BitWriter& Bytes(const std::vector<uint8_t>& bytes);
  // Pads with zero bits up to the next byte boundary.
  BitWriter& Align();

  std::size_t BitCount() const { return bit_count_; }
  // The bytes written so far, the last one padded with zero bits.
  const std::vector<uint8_t>& Data() const { return data_; }

 private:
  std::vector<uint8_t> data_;
  std::size_t bit_count_ = 0;
};

// --- AC-3 and E-AC-3 sync frames (ATSC A/52, ETSI TS 102 366 annex E) ---

struct Ac3Fields {
  uint32_t crc1 = 0;
  uint32_t fscod = 0;
  uint32_t frmsizecod = 30;  // 448 kbit/s
  uint32_t bsid = 8;
  uint32_t bsmod = 0;
  uint32_t acmod = 2;
  std::size_t frame_bytes = 16;  // the frame is padded with zeros to this size
};
// syncword, crc1, fscod, frmsizecod, bsid, bsmod, acmod, then zeros.
std::vector<uint8_t> Ac3Frame(const Ac3Fields& f);

struct Eac3Fields {
  uint32_t strmtyp = 0;
  uint32_t substreamid = 0;
  uint32_t frmsiz = 767;
  uint32_t fscod = 0;
  uint32_t numblkscod = 3;
  uint32_t acmod = 7;
  uint32_t lfeon = 1;
  uint32_t bsid = 16;
  uint32_t dialnorm = 31;
  std::size_t frame_bytes = 16;
};
// syncword, strmtyp, substreamid, frmsiz, fscod, numblkscod, acmod, lfeon,
// bsid, dialnorm, then zeros.
std::vector<uint8_t> Eac3Frame(const Eac3Fields& f);

// --- DTS core frame header (ETSI TS 102 114) ---

struct DtsFields {
  uint32_t ftype = 1;
  uint32_t short_count = 31;  // SHORT
  uint32_t cpf = 0;
  uint32_t nblks = 15;
  uint32_t fsize = 2012;
  uint32_t amode = 9;
  uint32_t sfreq = 13;
  uint32_t rate = 24;
  uint32_t flags = 0;  // fixed bit, DYNF, TIMEF, AUXF, HDCD, top one first
  uint32_t ext_audio_id = 0;
  uint32_t ext_audio = 0;
  uint32_t aspf = 1;
  uint32_t lff = 1;
  uint32_t hflag = 0;
  std::size_t frame_bytes = 16;
};
// SYNC 0x7FFE8001 and the core header fields up to HFLAG, then zeros.
std::vector<uint8_t> DtsCoreFrame(const DtsFields& f);

// --- VC-1 Advanced profile (SMPTE 421M) ---

struct Vc1Fields {
  uint32_t profile = 3;
  uint32_t level = 3;
  uint32_t colordiff_format = 1;
  uint32_t max_coded_width = 959;
  uint32_t max_coded_height = 539;
  uint32_t pulldown = 1;
  uint32_t interlace = 0;
  bool display_ext = true;
  uint32_t disp_horiz_size = 1919;
  uint32_t disp_vert_size = 1079;
  bool aspect_ratio_flag = true;
  uint32_t aspect_ratio = 1;
  uint32_t aspect_horiz_size = 0;  // written for ASPECT_RATIO 15
  uint32_t aspect_vert_size = 0;
  bool framerate_flag = true;
  bool framerate_ind = false;
  uint32_t framerate_nr = 1;
  uint32_t framerate_dr = 2;
  uint32_t framerate_exp = 0;
};
// Start code 0x0000010F, the sequence header and, when asked, its display
// extension; HRD_PARAM_FLAG 0; zero padding to a byte boundary.
std::vector<uint8_t> Vc1SequenceHeader(const Vc1Fields& f);
// Frame start code 0x0000010D and `payload_bytes` bytes of an I frame header.
std::vector<uint8_t> Vc1Frame(std::size_t payload_bytes = 8);

// --- MPEG-2 video (ISO/IEC 13818-2) ---

struct Mpeg2SequenceFields {
  uint32_t horizontal_size = 1920;
  uint32_t vertical_size = 1080;
  uint32_t aspect_ratio = 3;
  uint32_t frame_rate_code = 4;
  uint32_t bit_rate_value = 75000;
};
std::vector<uint8_t> Mpeg2SequenceHeader(const Mpeg2SequenceFields& f);
std::vector<uint8_t> Mpeg2SequenceExtension(uint32_t progressive_sequence);
std::vector<uint8_t> Mpeg2PictureHeader(uint32_t picture_coding_type);
std::vector<uint8_t> Mpeg2PictureCodingExtension();

// --- H.264 NAL units with four-byte start codes (ISO/IEC 14496-10) ---

std::vector<uint8_t> H264AccessUnitDelimiter(uint32_t primary_pic_type);
struct H264SpsFields {
  uint32_t nal_ref_idc = 3;
  uint32_t profile_idc = 100;
  uint32_t constraint_flags = 0;  // constraint_set0_flag to constraint_set5_flag, top one first
  uint32_t level_idc = 41;
};
std::vector<uint8_t> H264Sps(const H264SpsFields& f);

// Concatenates byte strings.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts);

}  // namespace vantrel
