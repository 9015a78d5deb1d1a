// SPDX-License-Identifier: GPL-2.0-or-later
#include "Elementary.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "analysers/Ac3Report.h"
#include "evobuild/BitWriter.h"

namespace vantrel::mksample {

namespace {

// The stop bit that ends the payload of a VC-1 BDU, then zero bits to the
// byte boundary.
Bytes WithStopBit(BitWriter& w) {
  w.Put(1, 1).Align();
  return w.Data();
}

// Start code prefix and suffix of a VC-1 BDU, with emulation prevention: 0x03
// after two zero bytes when the next byte is 0 to 3.
Bytes Vc1Bdu(uint8_t suffix, const Bytes& payload) {
  Bytes out{0x00, 0x00, 0x01, suffix};
  int zeros = 0;
  for (uint8_t b : payload) {
    if (zeros >= 2 && b <= 0x03) {
      out.push_back(0x03);
      zeros = 0;
    }
    out.push_back(b);
    zeros = b == 0 ? zeros + 1 : 0;
  }
  return out;
}

// VC-1 BDU start code suffixes.
constexpr uint8_t kVc1Frame = 0x0D;
constexpr uint8_t kVc1EntryPoint = 0x0E;
constexpr uint8_t kVc1SequenceHeader = 0x0F;

// Filler for frame payloads: bytes 0x01 to 0xFF from a fixed xorshift sequence.
const Bytes& FillerPool() {
  static const Bytes pool = [] {
    Bytes bytes(128 * 1024);
    uint32_t state = 0x2545F491;
    for (uint8_t& b : bytes) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      b = static_cast<uint8_t>(state % 255 + 1);
    }
    return bytes;
  }();
  return pool;
}

// Run-length code of DVD subpictures: 2-bit pixels, runs in 4, 8, 12 or 16
// bits, each line padded to a byte.
class RleWriter {
 public:
  void Run(int length, int colour) {
    while (length > 255) {
      Run(255, colour);
      length -= 255;
    }
    const uint32_t code = static_cast<uint32_t>(length << 2 | colour);
    if (length < 4) {
      bits_.Put(code, 4);
    } else if (length < 16) {
      bits_.Put(code, 8);
    } else if (length < 64) {
      bits_.Put(code, 12);
    } else {
      bits_.Put(code, 16);
    }
  }
  // The rest of the line in one colour (a run length of 0), then alignment.
  void EndLine(int colour) { bits_.Put(static_cast<uint32_t>(colour), 16).Align(); }
  const Bytes& Data() const { return bits_.Data(); }

 private:
  BitWriter bits_;
};

void AppendWord(Bytes& out, std::size_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

// One line of a subpicture: a frame of background around stripes.
void DrawLine(RleWriter& rle, int line, int width, bool dense) {
  constexpr int kMargin = 4;
  rle.Run(kMargin, 0);
  if (dense) {
    int x = kMargin;
    int colour = line % 3;
    while (x < width - kMargin) {
      const int run = std::min(3, width - kMargin - x);
      rle.Run(run, colour + 1);
      colour = (colour + 1) % 3;
      x += run;
    }
  } else {
    rle.Run(width - 2 * kMargin, line % 4 < 2 ? 1 : 2);
  }
  rle.EndLine(0);
}

}  // namespace

Bytes Vc1SequenceHeader() {
  BitWriter w;
  w.Put(3, 2);      // PROFILE: Advanced
  w.Put(3, 3);      // LEVEL
  w.Put(1, 2);      // COLORDIFF_FORMAT: 4:2:0
  w.Put(7, 3);      // FRMRTQ_POSTPROC
  w.Put(31, 5);     // BITRTQ_POSTPROC
  w.Put(0, 1);      // POSTPROCFLAG
  w.Put(959, 12);   // MAX_CODED_WIDTH: (1920 / 2) - 1
  w.Put(539, 12);   // MAX_CODED_HEIGHT: (1080 / 2) - 1
  w.Put(0, 1);      // PULLDOWN
  w.Put(0, 1);      // INTERLACE
  w.Put(0, 1);      // TFCNTRFLAG
  w.Put(0, 1);      // FINTERPFLAG
  w.Put(1, 1);      // reserved, always 1
  w.Put(0, 1);      // PSF
  w.Put(1, 1);      // DISPLAY_EXT
  w.Put(1919, 14);  // DISP_HORIZ_SIZE: width - 1
  w.Put(1079, 14);  // DISP_VERT_SIZE: height - 1
  w.Put(1, 1);      // ASPECT_RATIO_FLAG
  w.Put(1, 4);      // ASPECT_RATIO: 1:1
  w.Put(1, 1);      // FRAMERATE_FLAG
  w.Put(0, 1);      // FRAMERATEIND: numerator and denominator follow
  w.Put(1, 8);      // FRAMERATENR: 24000
  w.Put(2, 4);      // FRAMERATEDR: 1001
  w.Put(1, 1);      // COLOR_FORMAT_FLAG
  w.Put(1, 8);      // COLOR_PRIM: BT.709
  w.Put(1, 8);      // TRANSFER_CHAR: BT.709
  w.Put(1, 8);      // MATRIX_COEF: BT.709
  w.Put(0, 1);      // HRD_PARAM_FLAG
  return Vc1Bdu(kVc1SequenceHeader, WithStopBit(w));
}

Bytes Vc1EntryPoint() {
  BitWriter w;
  w.Put(0, 1);  // BROKEN_LINK
  w.Put(1, 1);  // CLOSED_ENTRY
  w.Put(0, 1);  // PANSCAN_FLAG
  w.Put(1, 1);  // REFDIST_FLAG
  w.Put(1, 1);  // LOOPFILTER
  w.Put(0, 1);  // FASTUVMC
  w.Put(0, 1);  // EXTENDED_MV
  w.Put(0, 2);  // DQUANT
  w.Put(1, 1);  // VSTRANSFORM
  w.Put(1, 1);  // OVERLAP
  w.Put(0, 2);  // QUANTIZER
  w.Put(0, 1);  // CODED_SIZE_FLAG
  w.Put(0, 1);  // RANGE_MAPY_FLAG
  w.Put(0, 1);  // RANGE_MAPUV_FLAG
  return Vc1Bdu(kVc1EntryPoint, WithStopBit(w));
}

Bytes Vc1Frame(PictureType type, std::size_t size, uint64_t seed) {
  // PTYPE of a progressive frame: I 110, P 0, B 10; the rest is filler.
  constexpr std::array<uint8_t, 3> kPictureType = {0xD5, 0x55, 0x95};
  Bytes frame{0x00, 0x00, 0x01, kVc1Frame, kPictureType[static_cast<int>(type)]};
  const Bytes& pool = FillerPool();
  const std::size_t filler = size > frame.size() ? size - frame.size() : 0;
  const std::size_t start = (seed * 2654435761u) % (pool.size() - filler);
  frame.insert(frame.end(), pool.begin() + static_cast<std::ptrdiff_t>(start),
               pool.begin() + static_cast<std::ptrdiff_t>(start + filler));
  return frame;
}

Bytes SubpictureUnit(int x, int y, int width, int height, bool dense, uint32_t displayTicks,
                     bool wideOffsets) {
  // The fields are coded one after the other: even lines, then odd lines.
  RleWriter top;
  RleWriter bottom;
  for (int line = 0; line < height; ++line) {
    DrawLine(line % 2 == 0 ? top : bottom, line, width, dense);
  }
  const std::size_t offsetSize = wideOffsets ? 4 : 2;
  auto appendOffset = [&](Bytes& out, std::size_t value) {
    if (wideOffsets) AppendWord(out, value >> 16);
    AppendWord(out, value & 0xFFFF);
  };
  // Size and offset of the control sequences, filled in at the end; a wide
  // unit's two zero bytes come first.
  Bytes spu(wideOffsets ? 10 : 4, 0);
  const std::size_t topOffset = spu.size();
  spu.insert(spu.end(), top.Data().begin(), top.Data().end());
  const std::size_t bottomOffset = spu.size();
  spu.insert(spu.end(), bottom.Data().begin(), bottom.Data().end());

  // First control sequence: show at once.
  const std::size_t first = spu.size();
  const std::size_t second = first + 18 + 3 * offsetSize;
  AppendWord(spu, 0);  // delay
  appendOffset(spu, second);
  spu.insert(spu.end(), {0x03, 0x32, 0x10});  // SET_COLOR: palette entries
  spu.insert(spu.end(), {0x04, 0xFF, 0xF0});  // SET_CONTR: background transparent
  const int endX = x + width - 1;
  const int endY = y + height - 1;
  spu.insert(spu.end(), {0x05, static_cast<uint8_t>(x >> 4),
                         static_cast<uint8_t>(((x & 0x0F) << 4) | (endX >> 8)),
                         static_cast<uint8_t>(endX & 0xFF), static_cast<uint8_t>(y >> 4),
                         static_cast<uint8_t>(((y & 0x0F) << 4) | (endY >> 8)),
                         static_cast<uint8_t>(endY & 0xFF)});  // SET_DAREA
  // SET_DSPXA, with 32-bit offsets in a wide unit
  spu.push_back(wideOffsets ? 0x86 : 0x06);
  appendOffset(spu, topOffset);
  appendOffset(spu, bottomOffset);
  spu.push_back(0x01);  // STA_DSP
  spu.push_back(0xFF);  // end of sequence
  if (spu.size() != second) throw std::logic_error("subpicture control sequence size");

  // Second control sequence: stop; it is the last, so it points to itself.
  // Its delay counts in units of 1,024 ticks of 90 kHz.
  AppendWord(spu, displayTicks / 1024);
  appendOffset(spu, second);
  spu.push_back(0x02);  // STP_DSP
  spu.push_back(0xFF);

  Bytes head;
  if (wideOffsets) AppendWord(head, 0);
  appendOffset(head, spu.size());
  appendOffset(head, first);
  std::copy(head.begin(), head.end(), spu.begin());
  return spu;
}

Bytes LpcmSecond() {
  constexpr int kRate = 48000;
  constexpr double kAmplitude = 8000.0;
  Bytes bytes;
  bytes.reserve(kRate * 4);
  for (int n = 0; n < kRate; ++n) {
    for (const double frequency : {1000.0, 500.0}) {
      const auto sample = static_cast<int16_t>(
          std::lround(kAmplitude * std::sin(2 * std::numbers::pi * frequency * n / kRate)));
      bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
      bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) & 0xFF));
    }
  }
  return bytes;
}

namespace {

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

EncoderSettings FeatureSettings(AudioCodec codec) {
  switch (codec) {
    case AudioCodec::Eac3:
      return {6, 384, 440};
    case AudioCodec::Dts:
      return {6, 768, 550};
    case AudioCodec::Ac3:
      return {2, 448, 660};
    case AudioCodec::TrueHd:
      return {6, 0, 330};
  }
  return {2, 192, 440};
}

AudioEncoder::AudioEncoder(const std::string& ffmpeg, AudioCodec codec, int seconds)
    : AudioEncoder(ffmpeg, codec, seconds, FeatureSettings(codec)) {}

AudioEncoder::AudioEncoder(const std::string& ffmpeg, AudioCodec codec, int seconds,
                           const EncoderSettings& settings) {
  const std::string rate = " -b:a " + std::to_string(settings.kbps) + "k";
  std::string options = "-ac " + std::to_string(settings.channels);
  switch (codec) {
    case AudioCodec::Eac3:
      options += " -c:a eac3" + rate + " -f eac3";
      break;
    case AudioCodec::Dts:
      options += " -c:a dca -strict -2" + rate + " -f dts";
      break;
    case AudioCodec::Ac3:
      options += " -c:a ac3" + rate + " -f ac3";
      break;
    case AudioCodec::TrueHd:
      // ffmpeg's TrueHD encoder is marked experimental.
      options += " -c:a truehd -strict -2 -f truehd";
      break;
  }
  const int frequency = settings.tone;
  command_ = Quote(ffmpeg) + " -nostdin -hide_banner -v error -f lavfi -i sine=frequency=" +
             std::to_string(frequency) + ":sample_rate=48000:duration=" + std::to_string(seconds) +
             " -fflags +bitexact -flags:a +bitexact " + options + " -";
  pipe_ = popen(command_.c_str(), "r");
  if (pipe_ == nullptr) throw std::runtime_error("cannot run " + command_);
}

AudioEncoder::~AudioEncoder() {
  if (pipe_ != nullptr) pclose(static_cast<std::FILE*>(pipe_));
}

Bytes AudioEncoder::Finish() {
  auto* pipe = static_cast<std::FILE*>(pipe_);
  Bytes out;
  std::array<uint8_t, 65536> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
  }
  const int status = pclose(pipe);
  pipe_ = nullptr;
  if (status != 0 || out.empty()) {
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    throw std::runtime_error("ffmpeg failed (exit code " + std::to_string(code) + "): " + command_ +
                             (code == 127 ? "\nIs ffmpeg installed?" : ""));
  }
  return out;
}

namespace {

// The size of an AC-3 frame at 48 kHz: 1,536 samples at the nominal bit rate
// of its frmsizecod.
std::size_t Ac3FrameBytes(uint8_t frmsizecod) {
  return static_cast<std::size_t>(kAc3BitRate.at(frmsizecod >> 1)) * 1536 / 48000 / 8;
}

std::size_t FrameSize(AudioCodec codec, std::span<const uint8_t> at) {
  if (at.size() < 8) throw std::runtime_error("audio stream ends inside a frame header");
  switch (codec) {
    case AudioCodec::Ac3:
      if (at[0] != 0x0B || at[1] != 0x77 || (at[4] >> 6) != 0) break;
      return Ac3FrameBytes(at[4] & 0x3F);
    case AudioCodec::Eac3:
      if (at[0] != 0x0B || at[1] != 0x77) break;
      // frmsiz: 11 bits, frame size in words less one.
      return 2 * ((static_cast<std::size_t>(at[2] & 0x07) << 8 | at[3]) + 1);
    case AudioCodec::Dts:
      if (at[0] != 0x7F || at[1] != 0xFE || at[2] != 0x80 || at[3] != 0x01) break;
      // FSIZE: 14 bits, frame size in bytes less one.
      return (static_cast<std::size_t>(at[5] & 0x03) << 12 | static_cast<std::size_t>(at[6]) << 4 |
              at[7] >> 4) +
             1;
    case AudioCodec::TrueHd: {
      // access_unit_length: 12 bits after the check nibble, in 16-bit words.
      const std::size_t size = 2 * (static_cast<std::size_t>(at[0] & 0x0F) << 8 | at[1]);
      if (size >= 4) return size;
      break;
    }
  }
  throw std::runtime_error("audio frame without a sync word");
}

}  // namespace

// The major sync of a TrueHD access unit, after its four header bytes.
constexpr std::array<uint8_t, 4> kTrueHdMajorSync = {0xF8, 0x72, 0x6F, 0xBA};

std::vector<std::span<const uint8_t>> SplitFrames(AudioCodec codec, std::span<const uint8_t> es) {
  if (codec == AudioCodec::TrueHd &&
      (es.size() < 8 || !std::equal(kTrueHdMajorSync.begin(), kTrueHdMajorSync.end(), &es[4]))) {
    throw std::runtime_error("TrueHD stream without a major sync in front");
  }
  std::vector<std::span<const uint8_t>> frames;
  while (!es.empty()) {
    const std::size_t size = FrameSize(codec, es);
    if (size > es.size()) break;  // a cut last frame is dropped
    frames.push_back(es.first(size));
    es = es.subspan(size);
  }
  return frames;
}

int SamplesPerFrame(AudioCodec codec, std::span<const uint8_t> frame) {
  switch (codec) {
    case AudioCodec::Ac3:
      return 1536;
    case AudioCodec::Eac3: {
      // numblkscod: 1, 2, 3 or 6 blocks of 256 samples.
      constexpr std::array<int, 4> kBlocks = {1, 2, 3, 6};
      return 256 * kBlocks[(frame[4] >> 4) & 0x03];
    }
    case AudioCodec::Dts:
      // NBLKS + 1 blocks of 32 samples.
      return 32 * ((((frame[4] & 0x01) << 6) | (frame[5] >> 2)) + 1);
    case AudioCodec::TrueHd:
      return 40;  // an access unit lasts 1/1200 second at 48 kHz
  }
  return 0;
}

}  // namespace vantrel::mksample
