#include "engine/Scanner.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "analysers/Chunk.h"
#include "analysers/Reports.h"
#include "engine/AppState.h"
#include "engine/Format.h"
#include "engine/StreamOutput.h"
#include "host/Host.h"

namespace vantrel {

namespace {

// PES stream ids and start codes (ISO/IEC 13818-1).
constexpr uint32_t kStartMpeg2Video0 = 0x000001E0;
constexpr uint32_t kStartMpeg2Video1 = 0x000001E1;
constexpr uint32_t kStartH264Video0 = 0x000001E2;
constexpr uint32_t kStartH264Video1 = 0x000001E3;
constexpr uint32_t kStartExtendedStream = 0x000001FD;  // VC-1 behind the stream id extension
constexpr uint32_t kStartMpegAudioFirst = 0x000001C0;
constexpr uint32_t kStartMpegAudioLast = 0x000001CF;
constexpr uint32_t kStartPrivateStream1 = 0x000001BD;
constexpr uint32_t kStartProgramStreamMap = 0x000001BC;
constexpr uint32_t kStartPadding = 0x000001BE;
constexpr uint32_t kStartPrivateStream2 = 0x000001BF;

// Picture codes counted per video kind.
constexpr uint32_t kMpeg2PictureStart = 0x00000100;  // ISO/IEC 13818-2 picture_start_code
constexpr uint32_t kH264Delimiter = 0x00000109;      // access unit delimiter, nal_ref_idc 0
constexpr uint32_t kVc1FrameStart = 0x0000010D;      // SMPTE 421M frame start code

enum class ScanState { Idle, Video, Audio, Ignore, Skip, MpegAudio, PrivateStream1, Subpicture };
enum class VideoKind { Mpeg2, H264, Vc1 };
enum class AudioKind { Ac3, Eac3, Dts, Lpcm, Mlp };

struct ScannerState {
  uint32_t Window = 0;
  ScanState State = ScanState::Idle;
  bool InPayload = false;
  int32_t PacketRemaining = 0;
  int LengthBytesLeft = 0;
  int FlagBytesLeft = 0;
  uint8_t PesFlags = 0;
  uint8_t HeaderBytesLeft = 0;  // a byte: a header shorter than its fields wraps, as it always has
  int PtsBytesLeft = 0;
  int PtsDtsBytesLeft = 0;
  int ExtFlagsBytesLeft = 0;
  uint8_t ExtFlags = 0;
  int PstdBytesLeft = 0;
  int Ext2BytesLeft = 0;
  int32_t SkipBytesLeft = 0;
  int SubstreamBytesLeft = 0;
  int LpcmBytesLeft = 0;
  int MlpBytesLeft = 0;
  uint32_t TimeAccumulator = 0;
  uint32_t Pts = 0;
  uint32_t Dts = 0;
  uint32_t VideoPts = 0;
  uint32_t AudioPts = 0;
  // Bit 32 of the time stamps above, kept apart: only the slot facts use it.
  uint8_t TimeBit32 = 0;
  uint8_t PtsBit32 = 0;
  uint8_t VideoPtsBit32 = 0;
  uint8_t AudioPtsBit32 = 0;
  int VideoSlot = -1;
  int AudioSlot = -1;
  int SubpictureSlot = -1;
  uint8_t LastAudioId = 0;
  VideoKind Video = VideoKind::Mpeg2;
  AudioKind Audio = AudioKind::Ac3;
  double StartTime = 0;
  // The current packet's own header carried a PTS, not yet used for a .sup
  // record: the record header belongs to exactly that packet.
  bool PacketHasPts = false;
  uint32_t PacketPts = 0;

  // Outside any packet header, payload or skipped packet.
  bool Idle() const {
    // One OR over the counters: asked once a header byte, this is on the hot path.
    return !InPayload && SkipBytesLeft <= 0 &&
           (LengthBytesLeft | FlagBytesLeft | PtsBytesLeft | PtsDtsBytesLeft | ExtFlagsBytesLeft |
            PstdBytesLeft | Ext2BytesLeft | HeaderBytesLeft | SubstreamBytesLeft | LpcmBytesLeft |
            MlpBytesLeft) == 0;
  }

  void ResetHeaderCounters() {
    LengthBytesLeft = FlagBytesLeft = PtsBytesLeft = PtsDtsBytesLeft = 0;
    ExtFlagsBytesLeft = PstdBytesLeft = Ext2BytesLeft = 0;
    SubstreamBytesLeft = LpcmBytesLeft = MlpBytesLeft = 0;
    HeaderBytesLeft = 0;
    SkipBytesLeft = 0;
  }
};

// Keeps a slot's report in the state and hands it on to be formatted.
template <typename Report, typename Facts>
const Facts& Keep(std::optional<Report>& slot, Facts facts) {
  return std::get<Facts>(slot.emplace(std::move(facts)));
}

// Adds one byte of a five-byte time stamp, by the countdown after its
// decrement (4 for the first byte, 0 for the last). The marker bits are
// dropped; bit 32 goes to bit32, apart from the 32 bits the log and the
// outputs use.
inline void AddTimeStampByte(uint32_t& acc, uint8_t& bit32, int countdown, uint8_t b) {
  switch (countdown) {
    case 4:
      acc = static_cast<uint32_t>(b & 0x06) << 29;
      bit32 = (b >> 3) & 1;
      break;
    case 3:
      acc |= static_cast<uint32_t>(b) << 22;
      break;
    case 2:
      acc |= static_cast<uint32_t>(b & 0xFE) << 14;
      break;
    case 1:
      acc |= static_cast<uint32_t>(b) << 7;
      break;
    case 0:
      acc |= static_cast<uint32_t>(b & 0xFE) >> 1;
      break;
  }
}

class Pass {
 public:
  Pass(AppState& state, Host& host, ScanMode mode)
      : state_(state), host_(host), mode_(mode), scan_(mode == ScanMode::Scan) {}

  void Run();

 private:
  void Entry();
  void ScanBlock(std::size_t n);
  void OtherByte(uint8_t b);  // a byte outside payload and skipped packets
  bool StartCode(uint8_t b);
  void HeaderByte(uint8_t b);
  void EndOfHeader();
  void SubpictureTest(uint8_t b);
  void AudioTest(uint8_t d);
  std::size_t PayloadStep(std::size_t i, std::size_t n);
  void FirstPtsAndReports(std::size_t offset, std::size_t length);
  void LogLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) host_.log(line);
  }
  void Announce(const char* name, int slot) {
    if (scan_) host_.log(name + std::to_string(slot) + " found!");
  }
  uint32_t PictureCode() const {
    switch (s_.Video) {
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
  Host& host_;
  const ScanMode mode_;
  const bool scan_;
  ScannerState s_;
};

void Pass::Entry() {
  host_.SetButtonEnabled(Button::Cancel, true);
  state_.CancelRequested = false;
  state_.WritingOutput = mode_ == ScanMode::Demux;
  s_ = ScannerState{};
  s_.StartTime = NowSeconds();
  state_.Streams.Clear();
  state_.AudioFacts.fill(std::nullopt);
  state_.VideoFacts.fill(std::nullopt);
}

void Pass::Run() {
  Entry();
  // The Cancel control goes off again however the pass ends.
  struct CancelOff {
    Host& host;
    ~CancelOff() { host.SetButtonEnabled(Button::Cancel, false); }
  } cancel_off{host_};

  InputFile& source = state_.SourceStream;
  uint8_t* buffer = state_.Buffer();
  while (source.Position() < source.Size() && !state_.CancelRequested) {
    const std::size_t n = source.Read({buffer, kReadBufferSize});
    if (n == 0) break;  // the file ended early; Read throws on a real error
    const int64_t p = source.Position();
    if (p % kProgressInterval == 0) {
      host_.slog(ProgressText(p, source.Size(), NowSeconds() - s_.StartTime), 1);
      host_.HandBack();
    }
    if (scan_ && p > kFastCheckLimit && host_.FastCheck()) state_.CancelRequested = true;
    if (p % kRepaintInterval == 0) host_.Repaint();
    if (scan_ && p == static_cast<int64_t>(kReadBufferSize) && buffer[16] == 0x01 &&
        buffer[17] == 0xBB) {
      // The first pack: a 14-byte pack header, then the system header.
      const int video = buffer[24] & 0x1F;  // video_bound
      const int audio = buffer[23] >> 2;    // audio_bound
      host_.log("It contains " + std::to_string(video) + " video stream" + (video > 1 ? "s" : "") +
                " and " + std::to_string(audio) + " audio stream" + (audio > 1 ? "s." : "."));
    }
    ScanBlock(n);
  }
  if (state_.CancelRequested) state_.FrameCount = {0, 0};
}

void Pass::ScanBlock(std::size_t n) {
  const uint8_t* buffer = state_.Buffer();
  std::size_t i = 0;
  while (i < n) {
    const uint8_t b = buffer[i];
    s_.Window = (s_.Window << 8) | b;
    if (s_.InPayload) {
      if (s_.PacketRemaining > 0) {
        i = PayloadStep(i, n);
        continue;
      }
      // The declared length did not even cover the headers: the packet ends
      // with no payload, and this byte is looked at as any other.
      s_.InPayload = false;
      s_.ResetHeaderCounters();
    }
    if (s_.SkipBytesLeft > 0) {
      // Step over the rest of the skipped packet within this block at once;
      // the window ends up holding its last bytes.
      const std::size_t run = std::min<std::size_t>(s_.SkipBytesLeft, n - i);
      for (std::size_t k = std::max<std::size_t>(i + 1, i + run > 4 ? i + run - 4 : 0); k < i + run;
           ++k) {
        s_.Window = (s_.Window << 8) | buffer[k];
      }
      s_.SkipBytesLeft -= static_cast<int32_t>(run);
      s_.PacketRemaining -= static_cast<int32_t>(run);
      i += run;
      continue;
    }
    OtherByte(b);
    ++i;
    if (s_.Idle() && i < n && (s_.Window & 0xFF) != 0x01) {
      // Between packets only a start code can change anything, and a byte
      // can end a start code only after a 0x01: jump to the next 0x01, with
      // the window holding the bytes passed over.
      const void* next = std::memchr(buffer + i, 0x01, n - i);
      const std::size_t q = next ? static_cast<const uint8_t*>(next) - buffer : n;
      for (std::size_t k = std::max(i, q >= 4 ? q - 4 : 0); k < q; ++k) {
        s_.Window = (s_.Window << 8) | buffer[k];
      }
      i = q;
    }
  }
}

void Pass::OtherByte(uint8_t b) {
  if ((s_.Window & 0xFFFFFF00u) == 0x00000100u && StartCode(b)) return;
  HeaderByte(b);
}

bool Pass::StartCode(uint8_t b) {
  const uint32_t code = s_.Window;
  if (code == kStartMpeg2Video0 || code == kStartMpeg2Video1 || code == kStartH264Video0 ||
      code == kStartH264Video1) {
    const bool mpeg2 = code <= kStartMpeg2Video1;
    s_.VideoSlot = b & 1;
    if (state_.Streams.VideoSlots[s_.VideoSlot] == kNoStream) {
      state_.Streams.VideoSlots[s_.VideoSlot] = b;
      Announce(mpeg2 ? "MPEG-2 video stream " : "H.264 video stream ", s_.VideoSlot);
      if (mpeg2) {
        s_.VideoPts = s_.Pts;
        s_.VideoPtsBit32 = s_.PtsBit32;
      }
    }
    s_.Video = mpeg2 ? VideoKind::Mpeg2 : VideoKind::H264;
    s_.State = ScanState::Video;
  } else if (code == kStartExtendedStream) {
    s_.Video = VideoKind::Vc1;
    s_.State = ScanState::Video;
  } else if (code >= kStartMpegAudioFirst && code <= kStartMpegAudioLast) {
    s_.State = ScanState::MpegAudio;
  } else if (code == kStartPrivateStream1) {
    s_.State = ScanState::PrivateStream1;
  } else if (code == kStartProgramStreamMap || code == kStartPadding ||
             code == kStartPrivateStream2) {
    s_.State = ScanState::Skip;
  } else {
    return false;
  }
  s_.LengthBytesLeft = 2;
  s_.PacketHasPts = false;
  return true;
}

void Pass::HeaderByte(uint8_t b) {
  if (s_.LengthBytesLeft == 2) {
    s_.LengthBytesLeft = 1;
  } else if (s_.LengthBytesLeft == 1) {
    s_.LengthBytesLeft = 0;
    s_.PacketRemaining = static_cast<int32_t>(s_.Window & 0xFFFF);
    if (s_.State == ScanState::Skip) {
      s_.SkipBytesLeft = s_.PacketRemaining;
    } else {
      s_.FlagBytesLeft = 3;
    }
  } else if (s_.FlagBytesLeft > 0) {
    --s_.PacketRemaining;
    --s_.FlagBytesLeft;
    if (s_.FlagBytesLeft == 1) {
      s_.PesFlags = b;
    } else if (s_.FlagBytesLeft == 0) {
      s_.HeaderBytesLeft = b;
      if ((s_.PesFlags & 0xC0) == 0x80) s_.PtsBytesLeft = 5;
      if ((s_.PesFlags & 0xC0) == 0xC0) s_.PtsDtsBytesLeft = 10;
      if ((s_.PesFlags & 0xC1) == 0x01) s_.ExtFlagsBytesLeft = 1;
      if (s_.HeaderBytesLeft == 0) EndOfHeader();
    }
  } else if (s_.PtsBytesLeft > 0) {
    --s_.PacketRemaining;
    --s_.PtsBytesLeft;
    --s_.HeaderBytesLeft;
    AddTimeStampByte(s_.TimeAccumulator, s_.TimeBit32, s_.PtsBytesLeft, b);
    if (s_.PtsBytesLeft == 0) {
      s_.Pts = s_.TimeAccumulator;
      s_.PtsBit32 = s_.TimeBit32;
      s_.PacketHasPts = true;
      s_.PacketPts = s_.Pts;
      // A video packet's own PTS is its time stamp, also when it carries no
      // DTS: without this an MPEG-2 stream would report the PTS of an earlier
      // packet and an H.264 stream 0 as its first PTS, and that value would
      // become the time base of the subpicture files.
      if (s_.State == ScanState::Video) {
        s_.VideoPts = s_.Pts;
        s_.VideoPtsBit32 = s_.PtsBit32;
      }
      if (s_.HeaderBytesLeft == 0) {
        EndOfHeader();
      } else if (s_.State == ScanState::Video && (s_.PesFlags & 0x01)) {
        s_.ExtFlagsBytesLeft = 1;
      }
    }
  } else if (s_.PtsDtsBytesLeft > 0) {
    --s_.PacketRemaining;
    --s_.PtsDtsBytesLeft;
    --s_.HeaderBytesLeft;
    const int left = s_.PtsDtsBytesLeft;
    AddTimeStampByte(s_.TimeAccumulator, s_.TimeBit32, left >= 5 ? left - 5 : left, b);
    if (left == 5) {
      s_.Pts = s_.VideoPts = s_.TimeAccumulator;
      s_.PtsBit32 = s_.VideoPtsBit32 = s_.TimeBit32;
      s_.PacketHasPts = true;
      s_.PacketPts = s_.Pts;
    } else if (left == 0) {
      s_.Dts = s_.TimeAccumulator;
      if (s_.HeaderBytesLeft == 0) {
        EndOfHeader();
      } else if (s_.State == ScanState::Video && (s_.PesFlags & 0x01)) {
        s_.ExtFlagsBytesLeft = 1;
      }
    }
  } else if (s_.ExtFlagsBytesLeft > 0) {
    --s_.PacketRemaining;
    --s_.ExtFlagsBytesLeft;
    --s_.HeaderBytesLeft;
    s_.ExtFlags = b;
    if (b & 0x10) {
      s_.PstdBytesLeft = 2;  // P-STD buffer field
    } else if (b & 0x01) {
      s_.Ext2BytesLeft = 2;  // second extension: length byte, stream id extension
    }
  } else if (s_.PstdBytesLeft > 0) {
    --s_.PacketRemaining;
    --s_.PstdBytesLeft;
    --s_.HeaderBytesLeft;
    if (s_.PstdBytesLeft == 0) {
      if (s_.ExtFlags & 0x01) {
        s_.Ext2BytesLeft = 2;
      } else if (s_.HeaderBytesLeft == 0) {
        s_.InPayload = true;
      }
    }
  } else if (s_.Ext2BytesLeft > 0) {
    --s_.PacketRemaining;
    --s_.Ext2BytesLeft;
    --s_.HeaderBytesLeft;
    if (s_.Ext2BytesLeft == 0) {
      const int x = b & 0x7F;
      if (x == 0x55 || x == 0x56) {
        s_.VideoSlot = x - 0x55;
        if (state_.Streams.VideoSlots[s_.VideoSlot] == kNoStream) {
          state_.Streams.VideoSlots[s_.VideoSlot] = x;
          Announce("VC-1 video stream ", s_.VideoSlot);
          s_.VideoPts = s_.Pts;
          s_.VideoPtsBit32 = s_.PtsBit32;
        }
        s_.State = ScanState::Video;
      } else {
        s_.State = ScanState::Ignore;
      }
      if (s_.HeaderBytesLeft == 0) s_.InPayload = true;
    }
  } else if (s_.HeaderBytesLeft > 0) {
    --s_.PacketRemaining;
    --s_.HeaderBytesLeft;
    if (s_.HeaderBytesLeft == 0) EndOfHeader();
  } else if (s_.SubstreamBytesLeft > 0) {
    --s_.PacketRemaining;
    --s_.SubstreamBytesLeft;
    if (s_.SubstreamBytesLeft == 3) {
      SubpictureTest(b);
    } else if (s_.SubstreamBytesLeft == 0) {
      AudioTest(static_cast<uint8_t>(s_.Window >> 24));
    }
  } else if (s_.LpcmBytesLeft > 0) {
    --s_.PacketRemaining;
    if (--s_.LpcmBytesLeft == 0) {
      s_.InPayload = true;
      s_.State = ScanState::Audio;
    }
  } else if (s_.MlpBytesLeft > 0) {
    --s_.PacketRemaining;
    if (--s_.MlpBytesLeft == 0) {
      s_.InPayload = true;
      s_.State = ScanState::Audio;
    }
  }
  // Otherwise the byte is passed over: pack headers, system headers and
  // packets of other stream ids.
}

void Pass::EndOfHeader() {
  if (s_.State == ScanState::PrivateStream1) {
    s_.SubstreamBytesLeft = 4;
  } else {
    s_.InPayload = true;
  }
}

void Pass::SubpictureTest(uint8_t b) {
  const bool plain = (b & 0xE0) == 0x20;
  const bool extended = (b & 0xE0) == 0x60;
  if (!plain && !extended) return;
  s_.SubpictureSlot = b & 0x1F;
  if (state_.Streams.SubpictureSlots[s_.SubpictureSlot] == kNoStream) {
    state_.Streams.SubpictureSlots[s_.SubpictureSlot] = b;
    Announce(plain ? "Subpicture stream " : "Extended subpicture stream ", s_.SubpictureSlot);
    if (plain && scan_ && host_.Details()) host_.log("   First PTS = " + Hex8(s_.Pts));
  }
  if (plain && scan_) s_.Pts = s_.PtsBit32 = 0;
  // The payload starts with the byte after the substream id.
  s_.SubstreamBytesLeft = 0;
  s_.State = ScanState::Subpicture;
  s_.InPayload = true;
}

void Pass::AudioTest(uint8_t d) {
  struct Row {
    uint8_t mask, value;
    AudioKind kind;
    uint8_t slot_mask;
    const char* name;
  };
  static constexpr Row kRows[] = {
      {0xF8, 0x80, AudioKind::Ac3, 7, "Dolby Digital audio stream "},
      {0xF8, 0x88, AudioKind::Dts, 7, "DTS HD (DTS) audio stream "},
      {0xF0, 0xC0, AudioKind::Eac3, 15, "Dolby Digital Plus audio stream "},
      {0xF8, 0xA0, AudioKind::Lpcm, 15, "LPCM audio stream "},
      {0xF8, 0xB0, AudioKind::Mlp, 7, "Dolby TrueHD (MLP) audio stream "},
  };
  s_.AudioSlot = d & 0x0F;
  for (const Row& row : kRows) {
    if ((d & row.mask) != row.value) continue;
    s_.Audio = row.kind;
    s_.LastAudioId = d;
    s_.AudioSlot = d & row.slot_mask;
    if (state_.Streams.AudioSlots[s_.AudioSlot] < 0) {
      state_.Streams.AudioSlots[s_.AudioSlot] = d;
      Announce(row.name, s_.AudioSlot);
      s_.AudioPts = s_.Pts;
      s_.AudioPtsBit32 = s_.PtsBit32;
    }
    break;
  }
  switch (s_.Audio) {
    case AudioKind::Mlp:
      if (d == (0xB0 | s_.AudioSlot)) {
        s_.MlpBytesLeft = 1;  // the payload starts after five substream header bytes
      } else {
        s_.State = ScanState::Ignore;
        s_.InPayload = true;
      }
      break;
    case AudioKind::Lpcm:
      if (d == (0xA0 | s_.AudioSlot)) {
        s_.LpcmBytesLeft = 3;  // the payload starts after seven bytes
      } else {
        s_.State = ScanState::Ignore;
        s_.InPayload = true;
      }
      break;
    case AudioKind::Ac3:
    case AudioKind::Eac3:
    case AudioKind::Dts:
      s_.State = d == (s_.AudioSlot | s_.LastAudioId) ? ScanState::Audio : ScanState::Ignore;
      s_.InPayload = true;
      break;
  }
  s_.Pts = s_.PtsBit32 = 0;
}

std::size_t Pass::PayloadStep(std::size_t i, std::size_t n) {
  const std::size_t length = std::min<std::size_t>(s_.PacketRemaining, n - i);
  const ScanState st = s_.State;
  const bool video = st == ScanState::Video && s_.VideoSlot >= 0;
  if (video || st == ScanState::Audio || st == ScanState::MpegAudio ||
      st == ScanState::Subpicture) {
    if (video && host_.CountFrames() && (scan_ || state_.VideoOutput[s_.VideoSlot].IsOpen())) {
      state_.FrameCount[s_.VideoSlot] += CountPictures(state_.Buffer() + i, length, PictureCode());
    }
    if (scan_) {
      FirstPtsAndReports(i, length);
    } else {
      ChunkTarget target{ChunkKind::MpegAudio, s_.AudioSlot};
      if (video) {
        target = {ChunkKind::Video, s_.VideoSlot};
      } else if (st == ScanState::Audio) {
        target = {ChunkKind::Audio, s_.AudioSlot};
      } else if (st == ScanState::Subpicture) {
        target = {ChunkKind::Subpicture, s_.SubpictureSlot, s_.PacketHasPts, s_.PacketPts};
        s_.PacketHasPts = false;  // one record header per packet
      }
      WriteChunk(state_, target, i, length);
    }
  }
  // The window holds the chunk's last bytes, as if they had been shifted in
  // one by one: a start code that begins inside the payload of a damaged
  // packet is then seen the same wherever the reads happen to end.
  const std::size_t end = i + length;
  const uint8_t* buffer = state_.Buffer();
  for (std::size_t k = std::max(i + 1, end >= 4 ? end - 4 : 0); k < end; ++k) {
    s_.Window = (s_.Window << 8) | buffer[k];
  }
  s_.PacketRemaining -= static_cast<int32_t>(length);
  if (s_.PacketRemaining == 0) s_.InPayload = false;
  return end;
}

void Pass::FirstPtsAndReports(std::size_t offset, std::size_t length) {
  // The smallest first PTS is the time base of the .sup files, so it is kept
  // whether or not details are shown; the option decides only what is logged.
  const bool details = host_.Details();
  const Chunk chunk = ChunkIn({state_.Buffer(), kReadBufferSize}, offset, length);
  if (s_.State == ScanState::Audio) {
    if (s_.AudioSlot < 0 || state_.AudioFacts[s_.AudioSlot]) return;
    AudioSlotFacts& facts = state_.AudioFacts[s_.AudioSlot].emplace();
    facts.FirstPts = s_.AudioPts;
    facts.FirstPts33 = uint64_t{s_.AudioPtsBit32} << 32 | s_.AudioPts;
    state_.SmallestFirstPts = std::min(state_.SmallestFirstPts, s_.AudioPts);
    if (!details) return;
    host_.log("   First PTS = " + Hex8(s_.AudioPts));
    if (s_.Audio == AudioKind::Eac3) {
      LogLines(FormatAc3(Keep(facts.Report, ParseAc3(chunk)), s_.AudioSlot));
    } else if (s_.Audio == AudioKind::Dts) {
      LogLines(FormatDts(Keep(facts.Report, ParseDts(chunk))));
    }
  } else if (s_.State == ScanState::Video) {
    if (state_.VideoFacts[s_.VideoSlot]) return;
    VideoSlotFacts& facts = state_.VideoFacts[s_.VideoSlot].emplace();
    facts.FirstPts = s_.VideoPts;
    facts.FirstPts33 = uint64_t{s_.VideoPtsBit32} << 32 | s_.VideoPts;
    state_.SmallestFirstPts = std::min(state_.SmallestFirstPts, s_.VideoPts);
    if (!details) return;
    host_.log("   First PTS = " + Hex8(s_.VideoPts));
    switch (s_.Video) {
      case VideoKind::Vc1:
        LogLines(FormatVc1(Keep(facts.Report, ParseVc1(chunk, s_.VideoPts))));
        break;
      case VideoKind::Mpeg2:
        LogLines(FormatMpeg2(Keep(facts.Report, ParseMpeg2(chunk, s_.VideoPts))));
        break;
      case VideoKind::H264:
        LogLines(FormatH264(Keep(facts.Report, ParseH264(chunk))));
        break;
    }
  }
}

}  // namespace

void demux(AppState& state, Host& host, ScanMode mode) {
  Pass(state, host, mode).Run();
}

int32_t CountPictures(const uint8_t* chunk, std::size_t length, uint32_t code) {
  // A match is a 0x01 byte followed by the code's last byte, with two zero
  // bytes in front of it; bytes before the chunk count as zero, because the
  // register starts at zero for every chunk.
  const uint8_t last = static_cast<uint8_t>(code);
  int32_t count = 0;
  const uint8_t* end = chunk + length;
  const uint8_t* p = chunk;
  while (p + 1 < end) {
    p = static_cast<const uint8_t*>(std::memchr(p, 0x01, static_cast<std::size_t>(end - 1 - p)));
    if (p == nullptr) break;
    if (p[1] == last && (p - chunk < 1 || p[-1] == 0) && (p - chunk < 2 || p[-2] == 0)) ++count;
    ++p;
  }
  return count;
}

std::string ProgressText(int64_t position, int64_t size, double elapsed_seconds) {
  constexpr int64_t kMebibyte = 1024 * 1024;
  constexpr double kSecondsPerDay = 86400.0;
  const double elapsed = elapsed_seconds / kSecondsPerDay;
  double remaining = 1.0 / kSecondsPerDay;
  if (position > 0) {
    remaining += elapsed * static_cast<double>(size) / static_cast<double>(position) - elapsed;
  }
  return std::to_string(position / kMebibyte) + "/" + std::to_string(size / kMebibyte) +
         " Mbytes, Remaining time: " + FormatTimeOfDay(remaining);
}

}  // namespace vantrel
