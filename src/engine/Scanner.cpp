// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/Scanner.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "analysers/Chunk.h"
#include "analysers/Reports.h"
#include "engine/AppState.h"
#include "engine/File.h"
#include "engine/Format.h"
#include "engine/PesHeader.h"
#include "engine/Progress.h"
#include "engine/StreamIds.h"
#include "engine/StreamOutput.h"

namespace vantrel {

namespace {

// The MPEG audio streams the scanner knows: numbers 0 to 15 of the range.
constexpr IdRange kScannedMpegAudioIds{kMpegAudioIds.first, 0xCF};

// PES_packet_length, between the stream id and the header.
constexpr std::size_t kPacketLengthSize = 2;

// Picture codes counted per video kind.
constexpr uint32_t kMpeg2PictureStart = 0x00000100;  // ISO/IEC 13818-2 picture_start_code
constexpr uint32_t kH264Delimiter = 0x00000109;      // access unit delimiter, nal_ref_idc 0
constexpr uint32_t kVc1FrameStart = 0x0000010D;      // SMPTE 421M frame start code

enum class ScanState { Idle, Video, Audio, Ignore, Skip, MpegAudio, PrivateStream1, Subpicture };
enum class VideoKind { Mpeg2, H264, Vc1 };
enum class AudioKind { Ac3, Eac3, Dts, Lpcm, Mlp };

// What the scanner gathers after a start code: the packet length field, then
// the PES header from its first flag byte to the end of its header data.
enum class Gathering { None, Length, Header };

struct ScannerState {
  uint32_t window = 0;
  ScanState state = ScanState::Idle;
  bool in_payload = false;
  int32_t packet_remaining = 0;
  Gathering gathering = Gathering::None;
  std::size_t gathered = 0;  // bytes of header in hand
  std::size_t wanted = 0;    // bytes the field or header has, as far as known
  std::array<uint8_t, kPesHeaderMaxSize> header{};
  int32_t skip_bytes_left = 0;
  int substream_bytes_left = 0;
  int lpcm_bytes_left = 0;
  int mlp_bytes_left = 0;
  uint32_t pts = 0;
  uint32_t video_pts = 0;
  uint32_t audio_pts = 0;
  // Bit 32 of the time stamps above, kept apart: only the slot facts use it.
  uint8_t pts_bit32 = 0;
  uint8_t video_pts_bit32 = 0;
  uint8_t audio_pts_bit32 = 0;
  int video_slot = -1;
  int audio_slot = -1;
  int subpicture_slot = -1;
  uint8_t last_audio_id = 0;
  VideoKind video = VideoKind::Mpeg2;
  AudioKind audio = AudioKind::Ac3;
  double start_time = 0;
  // The current packet's own header carried a PTS, not yet used for a .sup
  // record: the record header belongs to exactly that packet.
  bool packet_has_pts = false;
  uint32_t packet_pts = 0;

  // Outside any packet header, payload or skipped packet.
  bool Idle() const {
    // One OR over the counters: asked once a header byte, this is on the hot path.
    return !in_payload && skip_bytes_left <= 0 && gathering == Gathering::None &&
           (substream_bytes_left | lpcm_bytes_left | mlp_bytes_left) == 0;
  }

  void Gather(Gathering what, std::size_t size) {
    gathering = what;
    gathered = 0;
    wanted = size;
  }

  void ResetHeaderCounters() {
    gathering = Gathering::None;
    substream_bytes_left = lpcm_bytes_left = mlp_bytes_left = 0;
    skip_bytes_left = 0;
  }
};

// Keeps a slot's report in the state and hands it on to be formatted.
template <typename Report, typename Facts>
const Facts& Keep(std::optional<Report>& slot, Facts facts) {
  return std::get<Facts>(slot.emplace(std::move(facts)));
}

class Pass {
 public:
  Pass(AppState& state, InputFile& source, ScanMode mode, const ReadOptions& options,
       const Reporter& report, const SlotOutputs* outputs)
      : state_(state),
        source_(source),
        mode_(mode),
        options_(options),
        report_(report),
        outputs_(outputs),
        scan_(mode == ScanMode::Scan) {}

  void Run();

 private:
  void Entry();
  void ScanBlock(std::size_t n);
  void OtherByte(uint8_t b);  // a byte outside payload and skipped packets
  bool StartCode(uint8_t b);
  void GatherByte(uint8_t b);
  void PesHeaderDone();
  void SubstreamByte(uint8_t b);
  void EndOfHeader();
  void SubpictureTest(uint8_t b);
  void AudioTest(uint8_t d);
  std::size_t PayloadStep(std::size_t i, std::size_t n);
  void FirstPtsAndReports(std::size_t offset, std::size_t length);
  void LogLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) report_.log(line);
  }
  void Announce(const char* name, int slot) {
    if (scan_) report_.log(name + std::to_string(slot) + " found!");
  }
  uint32_t PictureCode() const {
    switch (s_.video) {
      case VideoKind::H264:
        return kH264Delimiter;
      case VideoKind::Vc1:
        return kVc1FrameStart;
      case VideoKind::Mpeg2:
        break;
    }
    return kMpeg2PictureStart;
  }

  AppState& state_;
  InputFile& source_;
  const ScanMode mode_;
  const ReadOptions& options_;  // read where each one matters: they may change at a hand-back
  const Reporter& report_;
  const SlotOutputs* outputs_;  // Demux mode: where each slot's payload goes
  const bool scan_;
  ScannerState s_;
};

void Pass::Entry() {
  state_.cancel_requested = false;
  state_.writing_output = mode_ == ScanMode::Demux;
  state_.fast_check_stopped = false;
  s_ = ScannerState{};
  s_.start_time = NowSeconds();
  state_.streams.Clear();
  state_.audio_facts.fill(std::nullopt);
  state_.video_facts.fill(std::nullopt);
  state_.subpicture_facts.fill(std::nullopt);
}

void Pass::Run() {
  const CancelEnabled cancel(report_);
  Entry();

  InputFile& source = source_;
  uint8_t* buffer = state_.Buffer();
  while (source.Position() < source.Size() && !state_.cancel_requested) {
    const std::size_t n = source.Read({buffer, kReadBufferSize});
    if (n == 0) break;  // the file ended early; Read throws on a real error
    const int64_t p = source.Position();
    if (p % kProgressInterval == 0) {
      report_.slog(ProgressText(p, source.Size(), NowSeconds() - s_.start_time), 1);
      report_.HandBack();
    }
    if (scan_ && p > kFastCheckLimit && options_.fast_check) {
      state_.cancel_requested = true;
      state_.fast_check_stopped = true;
    }
    if (p % kRepaintInterval == 0) report_.Repaint();
    if (scan_ && p == static_cast<int64_t>(kReadBufferSize) &&
        buffer[kFirstStreamIdAt - 1] == 0x01 && buffer[kFirstStreamIdAt] == kSystemHeaderId) {
      // The first pack: a 14-byte pack header, then the system header.
      const int video = buffer[kVideoBoundAt] & kVideoBoundMask;
      const int audio = buffer[kAudioBoundAt] >> kAudioBoundShift;
      report_.log("It contains " + std::to_string(video) + " video stream" +
                  (video > 1 ? "s" : "") + " and " + std::to_string(audio) + " audio stream" +
                  (audio > 1 ? "s." : "."));
    }
    ScanBlock(n);
  }
  if (state_.cancel_requested) state_.frame_count = {0, 0};
}

void Pass::ScanBlock(std::size_t n) {
  const uint8_t* buffer = state_.Buffer();
  std::size_t i = 0;
  while (i < n) {
    const uint8_t b = buffer[i];
    s_.window = (s_.window << 8) | b;
    if (s_.in_payload) {
      if (s_.packet_remaining > 0) {
        i = PayloadStep(i, n);
        continue;
      }
      // The declared length did not even cover the headers: the packet ends
      // with no payload, and this byte is looked at as any other.
      s_.in_payload = false;
      s_.ResetHeaderCounters();
    }
    if (s_.skip_bytes_left > 0) {
      // Step over the rest of the skipped packet within this block at once;
      // the window ends up holding its last bytes.
      const std::size_t run = std::min<std::size_t>(s_.skip_bytes_left, n - i);
      for (std::size_t k = std::max<std::size_t>(i + 1, i + run > 4 ? i + run - 4 : 0); k < i + run;
           ++k) {
        s_.window = (s_.window << 8) | buffer[k];
      }
      s_.skip_bytes_left -= static_cast<int32_t>(run);
      s_.packet_remaining -= static_cast<int32_t>(run);
      i += run;
      continue;
    }
    OtherByte(b);
    ++i;
    if (s_.Idle() && i < n && (s_.window & 0xFF) != 0x01) {
      // Between packets only a start code can change anything, and a byte
      // can end a start code only after a 0x01: jump to the next 0x01, with
      // the window holding the bytes passed over.
      const void* next = std::memchr(buffer + i, 0x01, n - i);
      const std::size_t q = next ? static_cast<const uint8_t*>(next) - buffer : n;
      for (std::size_t k = std::max(i, q >= 4 ? q - 4 : 0); k < q; ++k) {
        s_.window = (s_.window << 8) | buffer[k];
      }
      i = q;
    }
  }
}

void Pass::OtherByte(uint8_t b) {
  // A start code also within a header: the packet before it was cut short.
  if ((s_.window & 0xFFFFFF00u) == 0x00000100u && StartCode(b)) return;
  if (s_.gathering != Gathering::None) {
    GatherByte(b);
  } else {
    SubstreamByte(b);
  }
}

// The window holds a start code prefix and b, the stream id after it.
bool Pass::StartCode(uint8_t b) {
  if (kMpegVideoIds.Contains(b)) {
    const bool mpeg2 = kMpeg2VideoIds.Contains(b);
    s_.video_slot = b & 1;
    if (state_.streams.video_slots[s_.video_slot] == kNoStream) {
      state_.streams.video_slots[s_.video_slot] = b;
      Announce(mpeg2 ? "MPEG-2 video stream " : "H.264 video stream ", s_.video_slot);
      if (mpeg2) {
        s_.video_pts = s_.pts;
        s_.video_pts_bit32 = s_.pts_bit32;
      }
    }
    s_.video = mpeg2 ? VideoKind::Mpeg2 : VideoKind::H264;
    s_.state = ScanState::Video;
  } else if (b == kExtendedStreamId) {
    s_.video = VideoKind::Vc1;
    s_.state = ScanState::Video;
  } else if (kScannedMpegAudioIds.Contains(b)) {
    s_.state = ScanState::MpegAudio;
  } else if (b == kPrivateStream1) {
    s_.state = ScanState::PrivateStream1;
  } else if (b == kProgramStreamMap || b == kPaddingStream || b == kPrivateStream2) {
    s_.state = ScanState::Skip;
  } else {
    return false;
  }
  s_.ResetHeaderCounters();
  s_.Gather(Gathering::Length, kPacketLengthSize);
  s_.packet_has_pts = false;
  return true;
}

void Pass::GatherByte(uint8_t b) {
  s_.header[s_.gathered++] = b;
  if (s_.gathered < s_.wanted) return;
  if (s_.gathering == Gathering::Length) {
    s_.packet_remaining = s_.header[0] << 8 | s_.header[1];
    if (s_.state == ScanState::Skip) {
      s_.gathering = Gathering::None;
      s_.skip_bytes_left = s_.packet_remaining;
    } else {
      s_.Gather(Gathering::Header, kPesFixedSize);
    }
    return;
  }
  // The header's size is known after its fixed part.
  if (s_.gathered == kPesFixedSize) s_.wanted = PesHeaderSize(s_.header);
  if (s_.gathered < s_.wanted) return;
  s_.gathering = Gathering::None;
  // The header is read whole even where the declared packet length does not
  // cover it; such a packet then ends with no payload.
  s_.packet_remaining -= static_cast<int32_t>(s_.gathered);
  PesHeaderDone();
}

void Pass::PesHeaderDone() {
  const PesHeader header = ParsePesHeader({s_.header.data(), s_.gathered});
  // A damaged header gives no payload: the packet's bytes are scanned for
  // start codes.
  if (header.overruns) return;
  if (header.pts) {
    s_.pts = header.pts->low;
    s_.pts_bit32 = header.pts->bit32;
    s_.packet_has_pts = true;
    s_.packet_pts = s_.pts;
    // A video packet's own PTS is its time stamp, also when it carries no
    // DTS: without this an MPEG-2 stream would report the PTS of an earlier
    // packet and an H.264 stream 0 as its first PTS, and that value would
    // become the time base of the subpicture files. A PTS with a DTS counts
    // as a video time stamp in any packet.
    if (s_.state == ScanState::Video || header.dts) {
      s_.video_pts = s_.pts;
      s_.video_pts_bit32 = s_.pts_bit32;
    }
  }
  // After time stamps the extension counts only in video packets.
  if (!header.extension || (header.pts && s_.state != ScanState::Video)) {
    EndOfHeader();
    return;
  }
  const PesExtension& extension = *header.extension;
  if (extension.overruns) return;
  if (const std::optional<uint8_t> x = extension.stream_id_extension) {
    if (kVc1Ids.Contains(*x)) {
      s_.video_slot = *x - kVc1Ids.first;
      if (state_.streams.video_slots[s_.video_slot] == kNoStream) {
        state_.streams.video_slots[s_.video_slot] = *x;
        Announce("VC-1 video stream ", s_.video_slot);
        s_.video_pts = s_.pts;
        s_.video_pts_bit32 = s_.pts_bit32;
      }
      s_.state = ScanState::Video;
    } else {
      s_.state = ScanState::Ignore;
    }
  }
  if (!extension.ends_header) {
    EndOfHeader();  // stuffing follows
  } else if (extension.pstd || extension.stream_id_extension) {
    // The payload follows at once, in private stream 1 as well: no substream
    // header is looked for.
    s_.in_payload = true;
  }
  // A header that ends with the extension flag byte alone gives no payload.
}

void Pass::SubstreamByte(uint8_t b) {
  if (s_.substream_bytes_left > 0) {
    --s_.packet_remaining;
    --s_.substream_bytes_left;
    if (s_.substream_bytes_left == 3) {
      SubpictureTest(b);
    } else if (s_.substream_bytes_left == 0) {
      AudioTest(static_cast<uint8_t>(s_.window >> 24));
    }
  } else if (s_.lpcm_bytes_left > 0) {
    --s_.packet_remaining;
    if (--s_.lpcm_bytes_left == 0) {
      s_.in_payload = true;
      s_.state = ScanState::Audio;
    }
  } else if (s_.mlp_bytes_left > 0) {
    --s_.packet_remaining;
    if (--s_.mlp_bytes_left == 0) {
      s_.in_payload = true;
      s_.state = ScanState::Audio;
    }
  }
  // Otherwise the byte is passed over: pack headers, system headers and
  // packets of other stream ids.
}

void Pass::EndOfHeader() {
  if (s_.state == ScanState::PrivateStream1) {
    s_.substream_bytes_left = 4;
  } else {
    s_.in_payload = true;
  }
}

void Pass::SubpictureTest(uint8_t b) {
  const bool plain = kSubpictureIds.Contains(b);
  const bool extended = kExtSubpictureIds.Contains(b);
  if (!plain && !extended) return;
  s_.subpicture_slot = b & 0x1F;
  if (state_.streams.subpicture_slots[s_.subpicture_slot] == kNoStream) {
    state_.streams.subpicture_slots[s_.subpicture_slot] = b;
    Announce(plain ? "Subpicture stream " : "Extended subpicture stream ", s_.subpicture_slot);
    if (plain && scan_) {
      state_.subpicture_facts[s_.subpicture_slot] =
          SubpictureSlotFacts{s_.pts, uint64_t{s_.pts_bit32} << 32 | s_.pts};
      if (options_.details) report_.log("   First PTS = " + Hex8(s_.pts));
    }
  }
  if (plain && scan_) s_.pts = s_.pts_bit32 = 0;
  // The payload starts with the byte after the substream id.
  s_.substream_bytes_left = 0;
  s_.state = ScanState::Subpicture;
  s_.in_payload = true;
}

void Pass::AudioTest(uint8_t d) {
  struct Row {
    IdRange ids;
    AudioKind kind;
    uint8_t slot_mask;
    const char* name;
  };
  static constexpr Row kRows[] = {
      {kAc3Ids, AudioKind::Ac3, 7, "Dolby Digital audio stream "},
      {kDtsIds, AudioKind::Dts, 7, "DTS HD (DTS) audio stream "},
      {kEac3Ids, AudioKind::Eac3, 15, "Dolby Digital Plus audio stream "},
      {kLpcmIds, AudioKind::Lpcm, 15, "LPCM audio stream "},
      {kMlpIds, AudioKind::Mlp, 7, "Dolby TrueHD (MLP) audio stream "},
  };
  s_.audio_slot = d & 0x0F;
  for (const Row& row : kRows) {
    if (!row.ids.Contains(d)) continue;
    s_.audio = row.kind;
    s_.last_audio_id = d;
    s_.audio_slot = d & row.slot_mask;
    if (state_.streams.audio_slots[s_.audio_slot] < 0) {
      state_.streams.audio_slots[s_.audio_slot] = d;
      Announce(row.name, s_.audio_slot);
      s_.audio_pts = s_.pts;
      s_.audio_pts_bit32 = s_.pts_bit32;
    }
    break;
  }
  switch (s_.audio) {
    case AudioKind::Mlp:
      if (d == (kMlpIds.first | s_.audio_slot)) {
        s_.mlp_bytes_left = 1;  // the payload starts after five substream header bytes
      } else {
        s_.state = ScanState::Ignore;
        s_.in_payload = true;
      }
      break;
    case AudioKind::Lpcm:
      if (d == (kLpcmIds.first | s_.audio_slot)) {
        s_.lpcm_bytes_left = 3;  // the payload starts after seven bytes
      } else {
        s_.state = ScanState::Ignore;
        s_.in_payload = true;
      }
      break;
    case AudioKind::Ac3:
    case AudioKind::Eac3:
    case AudioKind::Dts:
      s_.state = d == (s_.audio_slot | s_.last_audio_id) ? ScanState::Audio : ScanState::Ignore;
      s_.in_payload = true;
      break;
  }
  s_.pts = s_.pts_bit32 = 0;
}

std::size_t Pass::PayloadStep(std::size_t i, std::size_t n) {
  const std::size_t length = std::min<std::size_t>(s_.packet_remaining, n - i);
  const ScanState st = s_.state;
  const bool video = st == ScanState::Video && s_.video_slot >= 0;
  if (video || st == ScanState::Audio || st == ScanState::MpegAudio ||
      st == ScanState::Subpicture) {
    if (video && options_.count_frames && (scan_ || outputs_->video[s_.video_slot] != nullptr)) {
      state_.frame_count[s_.video_slot] +=
          CountPictures(state_.Buffer() + i, length, PictureCode());
    }
    if (scan_) {
      FirstPtsAndReports(i, length);
    } else {
      ChunkTarget target{ChunkKind::MpegAudio, s_.audio_slot};
      if (video) {
        target = {ChunkKind::Video, s_.video_slot};
      } else if (st == ScanState::Audio) {
        target = {ChunkKind::Audio, s_.audio_slot};
      } else if (st == ScanState::Subpicture) {
        target = {ChunkKind::Subpicture, s_.subpicture_slot, s_.packet_has_pts, s_.packet_pts};
        s_.packet_has_pts = false;  // one record header per packet
      }
      WriteChunk(state_, *outputs_, target, i, length);
    }
  }
  // The window holds the chunk's last bytes, as if they had been shifted in
  // one by one: a start code that begins inside the payload of a damaged
  // packet is then seen the same wherever the reads happen to end.
  const std::size_t end = i + length;
  const uint8_t* buffer = state_.Buffer();
  for (std::size_t k = std::max(i + 1, end >= 4 ? end - 4 : 0); k < end; ++k) {
    s_.window = (s_.window << 8) | buffer[k];
  }
  s_.packet_remaining -= static_cast<int32_t>(length);
  if (s_.packet_remaining == 0) s_.in_payload = false;
  return end;
}

void Pass::FirstPtsAndReports(std::size_t offset, std::size_t length) {
  // The smallest first PTS is the time base of the .sup files, so it is kept
  // whether or not details are shown; the option decides only what is logged.
  const bool details = options_.details;
  const Chunk chunk = ChunkIn({state_.Buffer(), kReadBufferSize}, offset, length);
  if (s_.state == ScanState::Audio) {
    if (s_.audio_slot < 0 || state_.audio_facts[s_.audio_slot]) return;
    AudioSlotFacts& facts = state_.audio_facts[s_.audio_slot].emplace();
    facts.first_pts = s_.audio_pts;
    facts.first_pts33 = uint64_t{s_.audio_pts_bit32} << 32 | s_.audio_pts;
    state_.smallest_first_pts = std::min(state_.smallest_first_pts, s_.audio_pts);
    if (!details) return;
    report_.log("   First PTS = " + Hex8(s_.audio_pts));
    if (s_.audio == AudioKind::Eac3) {
      LogLines(FormatAc3(Keep(facts.report, ParseAc3(chunk)), s_.audio_slot));
    } else if (s_.audio == AudioKind::Dts) {
      LogLines(FormatDts(Keep(facts.report, ParseDts(chunk))));
    }
  } else if (s_.state == ScanState::Video) {
    if (state_.video_facts[s_.video_slot]) return;
    VideoSlotFacts& facts = state_.video_facts[s_.video_slot].emplace();
    facts.first_pts = s_.video_pts;
    facts.first_pts33 = uint64_t{s_.video_pts_bit32} << 32 | s_.video_pts;
    state_.smallest_first_pts = std::min(state_.smallest_first_pts, s_.video_pts);
    if (!details) return;
    report_.log("   First PTS = " + Hex8(s_.video_pts));
    switch (s_.video) {
      case VideoKind::Vc1:
        LogLines(FormatVc1(Keep(facts.report, ParseVc1(chunk, s_.video_pts))));
        break;
      case VideoKind::Mpeg2:
        LogLines(FormatMpeg2(Keep(facts.report, ParseMpeg2(chunk, s_.video_pts))));
        break;
      case VideoKind::H264:
        LogLines(FormatH264(Keep(facts.report, ParseH264(chunk))));
        break;
    }
  }
}

}  // namespace

void demux(AppState& state, InputFile& source, ScanMode mode, const ReadOptions& options,
           const Reporter& report, const SlotOutputs* outputs) {
  static const SlotOutputs kNoOutputs;
  Pass(state, source, mode, options, report, outputs != nullptr ? outputs : &kNoOutputs).Run();
}

int32_t CountPictures(const uint8_t* chunk, std::size_t length, uint32_t code) {
  // A match is a 0x01 byte followed by the code's last byte, with two zero
  // bytes in front of it; bytes before the chunk count as zero, because the
  // register starts at zero for every chunk. The codes that begin at the
  // chunk's first two bytes are looked at first; every other match begins
  // with a pair of zero bytes inside the chunk, which is rare in coded video:
  // the pairs are looked for 32 bytes at a time.
  const uint8_t last = static_cast<uint8_t>(code);
  const uint8_t* c = chunk;
  int32_t count = 0;
  if (length >= 2 && c[0] == 0x01 && c[1] == last) ++count;
  if (length >= 3 && c[0] == 0 && c[1] == 0x01 && c[2] == last) ++count;
  auto match_at = [&](std::size_t k) {  // the zero pair at k, k + 1 begins a code
    return c[k] == 0 && c[k + 1] == 0 && c[k + 2] == 0x01 && c[k + 3] == last;
  };
  std::size_t k = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; k + 33 <= length; k += 32) {
    const __m128i low = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k + 1)));
    const __m128i high =
        _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k + 16)),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + k + 17)));
    const int pairs = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(low, zero), _mm_cmpeq_epi8(high, zero)));
    if (pairs == 0) continue;
    // Some pair of zeros begins in these 32 bytes: each is looked at.
    const std::size_t end = std::min(k + 32, length >= 3 ? length - 3 : 0);
    for (std::size_t j = k; j < end; ++j) count += match_at(j);
  }
#endif
  for (; k + 3 < length; ++k) count += match_at(k);
  return count;
}

}  // namespace vantrel
