#include "rebuild/Rebuild.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <string>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "engine/Format.h"
#include "engine/Scanner.h"
#include "host/Host.h"
#include "operations/Common.h"
#include "operations/FileNames.h"

namespace vantrel {

namespace {

// Fixed places in a pack that starts with a 14-byte pack header (no stuffing),
// so that the first packet's start code prefix stands at byte 14.
constexpr uint8_t kPackStartCode[] = {0x00, 0x00, 0x01, 0xBA};
constexpr std::size_t kStreamIdAt = 17;      // stream id of the first packet
constexpr std::size_t kHeaderLengthAt = 22;  // PES header data length
constexpr std::size_t kAudioBoundAt = 23;    // system header: audio bound in bits 7 to 2
constexpr std::size_t kVideoBoundAt = 24;    // system header: video bound in bits 4 to 0

constexpr uint8_t kSystemHeader = 0xBB;
constexpr uint8_t kPrivateStream1 = 0xBD;    // first payload byte: substream id
constexpr uint8_t kExtendedStreamId = 0xFD;  // last header byte: stream id extension (VC-1)

constexpr uint8_t kUnassigned = 0xFF;  // RebuildIdMap: no new id given yet

constexpr char kOutputSuffix[] = ".rebuilt.EVO";

bool IsMpegVideo(int id) {
  return InRange(id, 0xE0, 0xE3);
}  // MPEG-2 and H.264
bool IsMpegAudio(int id) {
  return InRange(id, 0xC0, 0xDF);
}

// Gives a kept stream its new id, once: the first pack of a stream fixes it.
void Assign(uint8_t& entry, uint8_t new_id, uint8_t& next_number) {
  if (entry != kUnassigned) return;
  entry = new_id;
  ++next_number;
}

// The slot of `table` among the first `count` that holds id, or -1.
template <std::size_t N>
int FindSlot(const std::array<StreamCode, N>& table, std::size_t count, uint8_t id) {
  for (std::size_t k = 0; k < count; ++k) {
    if (table[k] == id) return static_cast<int>(k);
  }
  return -1;
}

// Disables Cancel when the pass ends, also when an error ends it.
class CancelEnabled {
 public:
  explicit CancelEnabled(Host& host) : host_(host) { host_.SetButtonEnabled(Button::Cancel, true); }
  ~CancelEnabled() { host_.SetButtonEnabled(Button::Cancel, false); }
  CancelEnabled(const CancelEnabled&) = delete;
  CancelEnabled& operator=(const CancelEnabled&) = delete;

 private:
  Host& host_;
};

// Fills the buffer from the source: whole packs, up to a full buffer, and less
// only at the end of the file. Short reads are read on, so a pack is always
// the next kPackSize bytes of the file or what is left of it.
std::size_t FillBlock(InputFile& source, uint8_t* buffer) {
  std::size_t filled = 0;
  while (filled < kReadBufferSize && source.Position() < source.Size()) {
    const auto left = static_cast<uint64_t>(source.Size() - source.Position());
    const std::size_t want =
        static_cast<std::size_t>(std::min<uint64_t>(kReadBufferSize - filled, left));
    filled += source.Read(std::span<uint8_t>(buffer + filled, want));
  }
  return filled;
}

// The same file (device and inode) under two paths; false when either is
// missing.
bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {
  }, sb{};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string OutputPath(const std::string& folder, const std::string& base_name) {
  if (folder.empty()) return base_name + kOutputSuffix;
  return (folder.back() == '/' ? folder : folder + '/') + base_name + kOutputSuffix;
}

}  // namespace

RebuildSelection RebuildSelection::FromHost(Host& host) {
  RebuildSelection s;
  for (int k = 0; k < 2; ++k) s.video[k] = host.IsTicked(Kind::Video, k);
  for (int k = 0; k < 16; ++k) s.audio[k] = host.IsTicked(Kind::Audio, k);
  for (int k = 0; k < 16; ++k) s.subpicture[k] = host.IsTicked(Kind::Subpicture, k);
  return s;
}

int RebuildSelection::VideoCount() const {
  return static_cast<int>(std::count(video.begin(), video.end(), true));
}

int RebuildSelection::AudioCount() const {
  return static_cast<int>(std::count(audio.begin(), audio.end(), true));
}

bool DropVideo(AppState& state, const RebuildSelection& selection, uint8_t id) {
  const int slot = FindSlot(state.Streams.VideoSlots, selection.video.size(), id);
  const bool drop = slot >= 0 && !selection.video[slot];
  if (!drop) {
    // VC-1 extensions count up from 0x55; MPEG ids keep their kind's bits.
    const uint8_t number = state.NextVideoNumber;
    const uint8_t new_id =
        InRange(id, 0x55, 0x56) ? uint8_t(0x55 + number) : uint8_t((id & 0xFE) | number);
    Assign(state.RebuildIdMap[id], new_id, state.NextVideoNumber);
  }
  return drop;
}

bool DropAudio(AppState& state, const RebuildSelection& selection, uint8_t id) {
  const int slot = FindSlot(state.Streams.AudioSlots, selection.audio.size(), id);
  const bool drop = slot >= 0 && !selection.audio[slot];
  if (!drop) {
    // One counter for Dolby Digital Plus, DTS and MPEG audio; the number is
    // ORed into the kind's bits (0xC0 for DD+ and MPEG audio 0xC0-0xCF).
    const uint8_t kind_bits = (id & 0xF0) == 0xC0 ? (id & 0xF0) : (id & 0xF8);
    Assign(state.RebuildIdMap[id], uint8_t(state.NextAudioNumber | kind_bits),
           state.NextAudioNumber);
  }
  return drop;
}

bool DropSubpicture(AppState& state, const RebuildSelection& selection, uint8_t id) {
  const int slot = FindSlot(state.Streams.SubpictureSlots, selection.subpicture.size(), id);
  const bool drop = slot >= 0 && !selection.subpicture[slot];
  if (!drop) {
    Assign(state.RebuildIdMap[id], uint8_t((id & 0xE0) | state.NextSubpictureNumber),
           state.NextSubpictureNumber);
  }
  return drop;
}

bool RebuildPack(AppState& state, const RebuildSelection& selection, uint8_t* pack) {
  const uint8_t c = pack[kStreamIdAt];

  // Every system header carries the number of selected streams as its bounds.
  if (c == kSystemHeader) {
    pack[kVideoBoundAt] = uint8_t((pack[kVideoBoundAt] & 0xE0) + selection.VideoCount());
    pack[kAudioBoundAt] = uint8_t((pack[kAudioBoundAt] & 0x03) + 4 * selection.AudioCount());
  }

  // q: the substream id of private stream 1, else the last header byte (the
  // stream id extension of 0xFD). The header is at most 255 bytes, so both
  // lie inside the pack.
  const std::size_t h = pack[kHeaderLengthAt];
  const std::size_t q_at = c == kPrivateStream1 ? kHeaderLengthAt + 1 + h : kHeaderLengthAt + h;
  const uint8_t q = pack[q_at];

  // A pack without a pack header is left out.
  if (std::memcmp(pack, kPackStartCode, sizeof kPackStartCode) != 0) return false;

  // The first test that matches decides.
  bool drop = false;
  if (c == kPrivateStream1 && InRange(q, 0xC0, 0xC8)) {  // Dolby Digital Plus
    drop = DropAudio(state, selection, q);
  } else if (c == kPrivateStream1 && InRange(q, 0x88, 0x8F)) {  // DTS
    drop = DropAudio(state, selection, q);
  } else if (c == kPrivateStream1 && InRange(q, 0x20, 0x2F)) {  // subpicture
    drop = DropSubpicture(state, selection, q);
  } else if (c == kExtendedStreamId && InRange(q, 0x55, 0x56)) {  // VC-1
    drop = DropVideo(state, selection, q);
  } else if (IsMpegVideo(c)) {
    drop = DropVideo(state, selection, c);
  } else if (IsMpegAudio(c)) {
    drop = DropAudio(state, selection, c);
  }

  // The new ids go into every such pack; an id never assigned is written as
  // 0xFF.
  if (c == kPrivateStream1 || c == kExtendedStreamId) pack[q_at] = state.RebuildIdMap[q];
  if (IsMpegVideo(c) || IsMpegAudio(c)) pack[kStreamIdAt] = state.RebuildIdMap[c];
  return !drop;
}

void Rebuild(AppState& state, Host& host, const RebuildSelection& selection) {
  CancelEnabled cancel(host);
  state.WritingOutput = true;
  state.CancelRequested = false;
  const double start_time = NowSeconds();

  InputFile& source = state.SourceStream;
  OutputFile& output = state.VideoOutput[0];
  uint8_t* const buffer = state.Buffer();
  const int64_t size = source.Size();
  const std::string name = NamePart(source.Path());

  // The packs are walked inside blocks of the read buffer; each run of
  // consecutive kept packs goes out with one write.
  std::size_t run_begin = 0;
  std::size_t run_end = 0;
  auto flush_run = [&] {
    if (run_end > run_begin)
      output.Write(std::span<const uint8_t>(buffer + run_begin, run_end - run_begin));
    run_begin = run_end = 0;
  };

  const uint8_t* last_pack = nullptr;  // the pack judged last, in the buffer
  bool stopped = false;
  while (!stopped && source.Position() < size) {
    const int64_t block_position = source.Position();
    const std::size_t filled = FillBlock(source, buffer);

    for (std::size_t offset = 0; offset < filled;) {
      uint8_t* pack = buffer + offset;
      const std::size_t n = std::min(kPackSize, filled - offset);
      if (n < kPackSize && last_pack != nullptr) {
        // The last, short pack is judged on a buffer whose bytes behind the
        // data read still hold the pack before it, as that was rewritten.
        std::memcpy(pack + n, last_pack + n, kPackSize - n);
      }

      const int64_t position = block_position + static_cast<int64_t>(offset + n);
      if (position % kProgressInterval == 0) {
        host.slog(
            "Rebuilding " + name + " " + ProgressText(position, size, NowSeconds() - start_time),
            1);
        host.HandBack();
      }

      if (RebuildPack(state, selection, pack)) {
        if (run_end != offset) {
          flush_run();
          run_begin = offset;
        }
        run_end = offset + n;
      }
      last_pack = pack;
      offset += n;
      if (state.CancelRequested) {
        stopped = true;
        break;
      }
    }
    flush_run();
  }

  // Leave the last pack at the start of the buffer, where a pass reading one
  // pack at a time would have it: a short first pack of a follow-on file is
  // then judged on it.
  if (last_pack != nullptr && last_pack != buffer) std::memcpy(buffer, last_pack, kPackSize);
}

void bRebuildClick(AppState& state, Host& host) {
  host.SetButtonEnabled(Button::Demux, false);
  host.SetButtonEnabled(Button::Rebuild, false);
  host.ShowPage(Page::Status);

  state.RebuildIdMap.fill(kUnassigned);
  state.NextVideoNumber = 0;
  state.NextAudioNumber = 0;
  state.NextSubpictureNumber = 0;

  const std::string source_path = host.SourcePath();
  std::string follow_on;
  state.OutputBaseName = BaseNameWithFollowOn(state, host, follow_on);
  const std::string output_path = OutputPath(host.OutputFolder(), state.OutputBaseName);
  const RebuildSelection selection = RebuildSelection::FromHost(host);

  InputFile& source = state.SourceStream;
  OutputFile& output = state.VideoOutput[0];
  try {
    host.log("Opening file " + state.SourceName);
    host.slog("Opening", 0);
    source.Open(source_path);
    host.log(FileSizeLine(source.Size()));

    // The source is locked, so creating the output over it fails before it is
    // emptied. The follow-on file is not open yet: refuse it by hand.
    if (!follow_on.empty() && IsSameFile(output_path, follow_on)) {
      throw Error("Cannot create file \"" + output_path + "\". " + std::strerror(EWOULDBLOCK));
    }
    output.Create(output_path);
    host.log("Creating " + output_path);
    host.OutputCreated(output_path);

    host.slog("Rebuilding " + NamePart(source_path), 0);
    auto pass = [&] { Rebuild(state, host, selection); };
    pass();
    ContinueWithFollowOn(state, host, follow_on, "Rebuilding ", pass);

    source.Close();
    output.Close();  // a delayed write error is reported here
  } catch (...) {
    source.Close();
    try {
      output.Close();
    } catch (...) {
    }
    throw;
  }

  LogDone(host);
  host.SetButtonEnabled(Button::Rebuild, true);
  host.SetButtonEnabled(Button::Demux, true);
}

}  // namespace vantrel
