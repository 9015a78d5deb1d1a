// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The elementary streams of the sample disc: VC-1 headers and frames, DVD
// subpicture units, LPCM samples, and Dolby and DTS frames encoded by ffmpeg.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "evobuild/EvoBuilder.h"

namespace vantrel::mksample {

using fixture::Bytes;

// --- VC-1 Advanced Profile (SMPTE 421M) ---

// Sequence header BDU: level 3, 4:2:0, 1920x1080, display extension 1920x1080
// with aspect ratio code 1 (square samples) and frame rate 24000/1001
// (FRAMERATENR 1, FRAMERATEDR 2), colour format BT.709, no HRD parameters.
Bytes Vc1SequenceHeader();
// Entry point BDU: closed entry, loop filter, overlap, no coded size.
Bytes Vc1EntryPoint();
enum class PictureType { I, P, B };
// Frame BDU of `size` bytes: the frame start code 00 00 01 0D, a picture type
// and filler bytes without any zero byte, so no start code can appear inside.
Bytes Vc1Frame(PictureType type, std::size_t size, uint64_t seed);

// --- DVD subpicture units ---

// A subpicture unit: SPU size, offset of the control sequences, run-length
// coded top and bottom fields of a width x height picture at (x, y), a
// control sequence that sets colours, contrast, area and field offsets and
// starts the display, and one that stops it after `displayTicks`.
// `dense` draws short runs, so the unit is a few kilobytes long.
//
// The sizes and offsets are DVD's 16-bit words, or with `wideOffsets` the
// 32-bit ones of HD DVD's 2-bit units: the unit begins with two zero bytes,
// then its size and the control sequences' offset in 32 bits each; the
// control sequences' own offsets are 32-bit too, and the fields' offsets
// are set by command 0x86 instead of 0x06.
Bytes SubpictureUnit(int x, int y, int width, int height, bool dense, uint32_t displayTicks,
                     bool wideOffsets = false);

// --- LPCM ---

// One second of 48 kHz 16-bit stereo big-endian samples (a tone of whole
// periods per channel), so it repeats without a break.
Bytes LpcmSecond();

// --- Audio encoded by ffmpeg ---

enum class AudioCodec { Ac3, Eac3, Dts, TrueHd };

// What ffmpeg is asked for: channels, bit rate (ignored by the lossless
// TrueHD encoder) and the frequency of the sine tone.
struct EncoderSettings {
  int channels;
  int kbps;
  int tone;
};
// The settings of the feature's streams: E-AC-3 5.1 at 384 kbit/s, DTS 5.1 at
// 768 kbit/s, AC-3 2/0 at 448 kbit/s; and TrueHD 5.1, which it lacks.
EncoderSettings FeatureSettings(AudioCodec codec);

// Runs ffmpeg in the background to encode `seconds` of a sine tone into an
// elementary stream; several encoders run at once. Throws std::runtime_error
// when ffmpeg cannot be started or fails.
class AudioEncoder {
 public:
  AudioEncoder(const std::string& ffmpeg, AudioCodec codec, int seconds);
  AudioEncoder(const std::string& ffmpeg, AudioCodec codec, int seconds,
               const EncoderSettings& settings);
  ~AudioEncoder();
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;
  // Waits for ffmpeg and returns its output.
  Bytes Finish();

 private:
  std::string command_;
  void* pipe_ = nullptr;  // FILE* of popen
};

// Splits an elementary stream into frames at their sync words (TrueHD: access
// units by their length, the first one a major sync); throws
// std::runtime_error when a frame does not start with one.
std::vector<std::span<const uint8_t>> SplitFrames(AudioCodec codec, std::span<const uint8_t> es);
// Samples per frame at 48 kHz.
int SamplesPerFrame(AudioCodec codec, std::span<const uint8_t> frame);

}  // namespace vantrel::mksample
