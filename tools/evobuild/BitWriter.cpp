// SPDX-License-Identifier: GPL-2.0-or-later
#include "evobuild/BitWriter.h"

namespace vantrel {

// Bits go from position count-1 down to 0. A fresh zero byte is appended whenever bit_count_ sits
// on a byte boundary, and a set bit is ORed in at 0x80 >> (bit_count_ % 8). Example: Put(5, 3) on
// an empty writer writes 1, 0, 1, giving byte 0xA0 and bit_count_ 3. Bits of value above count are
// ignored, and count 0 writes nothing.
BitWriter& BitWriter::Put(uint64_t value, int count) {
  for (int bit = count - 1; bit >= 0; --bit) {
    if (bit_count_ % 8 == 0) data_.push_back(0);
    if ((value >> bit) & 1) data_.back() |= static_cast<uint8_t>(0x80 >> (bit_count_ % 8));
    ++bit_count_;
  }
  return *this;
}

// Each byte goes through Put, so it lands correctly even when the writer is not byte-aligned.
BitWriter& BitWriter::Bytes(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) Put(b, 8);
  return *this;
}

BitWriter& BitWriter::Bytes(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) Put(b, 8);
  return *this;
}

// No-op when already on a byte boundary.
BitWriter& BitWriter::Align() {
  while (bit_count_ % 8 != 0) Put(0, 1);
  return *this;
}

namespace {

// Only pads: a header longer than size is returned whole, not cut.
std::vector<uint8_t> PadTo(BitWriter& w, std::size_t size) {
  w.Align();
  std::vector<uint8_t> bytes = w.Data();
  if (bytes.size() < size) bytes.resize(size, 0);
  return bytes;
}

}  // namespace

// The header fields total 51 bits, so Align makes 7 bytes, which are then zero-extended to
// frame_bytes (16 by default).
std::vector<uint8_t> Ac3Frame(const Ac3Fields& f) {
  BitWriter w;
  w.Put(0x0B77, 16).Put(f.crc1, 16).Put(f.fscod, 2).Put(f.frmsizecod, 6);
  w.Put(f.bsid, 5).Put(f.bsmod, 3).Put(f.acmod, 3);
  return PadTo(w, f.frame_bytes);
}

// The fields total 50 bits, so the header is 7 bytes before padding to frame_bytes.
std::vector<uint8_t> Eac3Frame(const Eac3Fields& f) {
  BitWriter w;
  w.Put(0x0B77, 16).Put(f.strmtyp, 2).Put(f.substreamid, 3).Put(f.frmsiz, 11);
  w.Put(f.fscod, 2).Put(f.numblkscod, 2).Put(f.acmod, 3).Put(f.lfeon, 1);
  w.Put(f.bsid, 5).Put(f.dialnorm, 5);
  return PadTo(w, f.frame_bytes);
}

// The fields from SYNC to HFLAG total 88 bits, exactly 11 bytes, so Align adds nothing before the
// zero padding.
std::vector<uint8_t> DtsCoreFrame(const DtsFields& f) {
  BitWriter w;
  w.Put(0x7FFE8001, 32).Put(f.ftype, 1).Put(f.short_count, 5).Put(f.cpf, 1).Put(f.nblks, 7);
  w.Put(f.fsize, 14).Put(f.amode, 6).Put(f.sfreq, 4).Put(f.rate, 5).Put(f.flags, 5);
  w.Put(f.ext_audio_id, 3).Put(f.ext_audio, 1).Put(f.aspf, 1).Put(f.lff, 2).Put(f.hflag, 1);
  return PadTo(w, f.frame_bytes);
}

// Each optional part's flag bit is always written, and its fields follow only when the flag is
// set. The aspect sizes appear only for aspect_ratio 15, and framerate_ind picks the 16-bit
// exponent form over the 8-bit numerator plus 4-bit denominator. With the defaults the header
// comes to exactly 128 bits (16 bytes), so the final Align adds nothing.
std::vector<uint8_t> Vc1SequenceHeader(const Vc1Fields& f) {
  BitWriter w;
  w.Put(0x0000010F, 32);
  w.Put(f.profile, 2).Put(f.level, 3).Put(f.colordiff_format, 2);
  w.Put(7, 3).Put(31, 5).Put(0, 1);  // FRMRTQ_POSTPROC, BITRTQ_POSTPROC, POSTPROCFLAG
  w.Put(f.max_coded_width, 12).Put(f.max_coded_height, 12);
  w.Put(f.pulldown, 1).Put(f.interlace, 1);
  w.Put(0, 1).Put(0, 1).Put(1, 1).Put(0, 1);  // TFCNTRFLAG, FINTERPFLAG, reserved, PSF
  w.Put(f.display_ext ? 1 : 0, 1);
  if (f.display_ext) {
    w.Put(f.disp_horiz_size, 14).Put(f.disp_vert_size, 14);
    w.Put(f.aspect_ratio_flag ? 1 : 0, 1);
    if (f.aspect_ratio_flag) {
      w.Put(f.aspect_ratio, 4);
      if (f.aspect_ratio == 15) w.Put(f.aspect_horiz_size, 8).Put(f.aspect_vert_size, 8);
    }
    w.Put(f.framerate_flag ? 1 : 0, 1);
    if (f.framerate_flag) {
      w.Put(f.framerate_ind ? 1 : 0, 1);
      if (f.framerate_ind) {
        w.Put(f.framerate_exp, 16);
      } else {
        w.Put(f.framerate_nr, 8).Put(f.framerate_dr, 4);
      }
    }
    w.Put(0, 1);  // COLOR_FORMAT_FLAG
  }
  w.Put(0, 1);  // HRD_PARAM_FLAG
  w.Align();
  return w.Data();
}

// Everything is whole bytes, so the result is always 4 + payload_bytes bytes of 0x55 after the
// start code.
std::vector<uint8_t> Vc1Frame(std::size_t payload_bytes) {
  BitWriter w;
  w.Put(0x0000010D, 32);
  for (std::size_t i = 0; i < payload_bytes; ++i) w.Put(0x55, 8);
  return w.Data();
}

// 96 bits, exactly 12 bytes, so no Align is needed.
std::vector<uint8_t> Mpeg2SequenceHeader(const Mpeg2SequenceFields& f) {
  BitWriter w;
  w.Put(0x000001B3, 32).Put(f.horizontal_size, 12).Put(f.vertical_size, 12);
  w.Put(f.aspect_ratio, 4).Put(f.frame_rate_code, 4).Put(f.bit_rate_value, 18);
  w.Put(1, 1).Put(112, 10).Put(0, 1);  // marker_bit, vbv_buffer_size_value, constrained flag
  w.Put(0, 1).Put(0, 1);               // load_intra / load_non_intra_quantiser_matrix
  return w.Data();
}

// 80 bits, exactly 10 bytes, ending with frame_rate_extension_n and _d.
std::vector<uint8_t> Mpeg2SequenceExtension(uint32_t progressive_sequence) {
  BitWriter w;
  w.Put(0x000001B5, 32).Put(1, 4).Put(0x44, 8);  // identifier, Main profile at High level
  w.Put(progressive_sequence, 1).Put(1, 2);      // chroma_format 4:2:0
  w.Put(0, 2).Put(0, 2).Put(0, 12).Put(1, 1);    // size and bit rate extensions, marker_bit
  w.Put(0, 8).Put(0, 1).Put(0, 2).Put(0, 5);     // vbv extension, low_delay, frame rate ext
  return w.Data();
}

// 64 bits, exactly 8 bytes; picture_coding_type takes 3 bits, so values above 7 lose their high
// bits.
std::vector<uint8_t> Mpeg2PictureHeader(uint32_t picture_coding_type) {
  BitWriter w;
  w.Put(0x00000100, 32).Put(0, 10).Put(picture_coding_type, 3).Put(0xFFFF, 16);
  w.Put(0, 1).Put(0, 2);  // extra_bit_picture, padding
  return w.Data();
}

// 70 bits, which Align rounds up to 9 bytes.
std::vector<uint8_t> Mpeg2PictureCodingExtension() {
  BitWriter w;
  w.Put(0x000001B5, 32).Put(8, 4).Put(0xFFFF, 16);  // identifier, f_codes
  w.Put(0, 2).Put(3, 2);                            // intra_dc_precision, frame picture
  w.Put(0, 8).Put(0, 1).Put(0, 1).Put(0, 1);        // flags up to progressive_frame
  w.Put(0, 1).Put(0, 1).Put(0, 1).Align();
  return w.Data();
}

// The single 1 bit after primary_pic_type is the RBSP stop bit; start code, NAL header and 4 bits
// pad to 6 bytes.
std::vector<uint8_t> H264AccessUnitDelimiter(uint32_t primary_pic_type) {
  BitWriter w;
  w.Put(0x00000001, 32).Put(0x09, 8).Put(primary_pic_type, 3).Put(1, 1).Align();
  return w.Data();
}

// 66 bits pad to 9 bytes.
std::vector<uint8_t> H264Sps(const H264SpsFields& f) {
  BitWriter w;
  w.Put(0x00000001, 32).Put(0, 1).Put(f.nal_ref_idc, 2).Put(7, 5);
  w.Put(f.profile_idc, 8).Put(f.constraint_flags, 6).Put(0, 2).Put(f.level_idc, 8);
  w.Put(1, 1).Put(1, 1).Align();  // seq_parameter_set_id 0, and the next field
  return w.Data();
}

// Concatenates in list order; an empty list gives an empty vector.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace vantrel
