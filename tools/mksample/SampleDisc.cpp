// SPDX-License-Identifier: GPL-2.0-or-later
#include "SampleDisc.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "Elementary.h"
#include "evobuild/EvoBuilder.h"

namespace vantrel::mksample {

namespace {

using fixture::EvoBuilder;
using fixture::Stream;
using fixture::Timing;

constexpr uint64_t kNoEnd = std::numeric_limits<uint64_t>::max();
constexpr int kEncodedSeconds = 7;  // covers both files without repeating
constexpr std::size_t kFlushBytes = 1 << 20;

// Display time of frame n at 24000/1001 frames per second, in 90 kHz ticks.
uint64_t FrameTime(uint64_t n) {
  return n * 375375 / 100;
}
constexpr uint64_t kFrameTicks = 3754;
// The SCR of a file's first pack lies this far before the first DTS.
constexpr uint64_t kScrLead = 45000;

// Time stamps of the bytes that follow.
struct Unit {
  Bytes bytes;
  uint64_t pts = 0;
  std::optional<uint64_t> dts;
  bool startsPacket = false;            // the packet before it ends where it starts
  bool navPack = false;                 // a navigation pack goes in front of it
  std::vector<std::size_t> startCodes;  // offsets that a packet end must not split
  uint64_t Time() const { return dts.value_or(pts); }
};

enum class Kind { Vc1, Coded, Lpcm, Mlp, Subpicture };

// Cuts a stream of units into packets of one pack each, the way a disc muxer
// does: packets are filled up, the PTS (and DTS) of a packet is that of the
// first unit that starts in it, and private stream 1 audio packets count the
// frames that start in them and point to the first.
class Packetizer {
 public:
  Packetizer(Kind kind, uint8_t id) : kind_(kind), id_(id) {}

  void Add(Unit unit) {
    const uint64_t offset = base_ + buffer_.size();
    starts_.push_back({offset, unit.pts, unit.dts, unit.startsPacket, unit.navPack});
    for (std::size_t code : unit.startCodes) codes_.push_back(offset + code);
    buffer_.insert(buffer_.end(), unit.bytes.begin(), unit.bytes.end());
  }

  std::size_t Pending() const { return buffer_.size() - head_; }

  // Time of the unit that holds the next byte.
  uint64_t Time() const {
    if (!starts_.empty() && starts_.front().offset == Head()) return starts_.front().Time();
    return currentTime_;
  }

  bool NavPackDue() const {
    return !navWritten_ && !starts_.empty() && starts_.front().offset == Head() &&
           starts_.front().navPack;
  }
  void NavPackWritten() { navWritten_ = true; }

  void WritePack(EvoBuilder& evo) {
    const uint64_t head = Head();
    const Start* first = starts_.empty() ? nullptr : &starts_.front();
    const Timing timing = first ? Timing(first->pts, first->dts) : Timing();
    const std::size_t timedCapacity = fixture::PackCapacity(MakeStream(0, 0), timing);
    std::size_t length;
    bool timed = first != nullptr && first->offset - head < timedCapacity;
    if (timed) {
      length = std::min(timedCapacity, Pending());
    } else {
      length = std::min(fixture::PackCapacity(MakeStream(0, 0)), Pending());
      // A unit that would start here could not have its time stamp.
      if (first != nullptr && first->offset - head < length) length = first->offset - head;
    }
    for (const Start& start : starts_) {
      if (start.offset >= head + length) break;
      if (start.startsPacket && start.offset > head) {
        length = start.offset - head;
        break;
      }
    }
    for (uint64_t code : codes_) {
      if (code >= head + length) break;
      if (code > head && code + 4 > head + length) {
        length = code - head;
        break;
      }
    }
    if (kind_ == Kind::Lpcm) length -= length % 4;  // whole sample pairs
    if (timed && first->offset >= head + length) timed = false;

    int frames = 0;
    for (const Start& start : starts_) {
      if (start.offset >= head + length) break;
      ++frames;
    }
    const uint16_t pointer = frames > 0 ? static_cast<uint16_t>(first->offset - head + 1) : 0;
    evo.Pack(MakeStream(frames, pointer), std::span<const uint8_t>(buffer_.data() + head_, length),
             timed ? timing : Timing{});
    Advance(length);
  }

 private:
  struct Start {
    uint64_t offset;
    uint64_t pts;
    std::optional<uint64_t> dts;
    bool startsPacket;
    bool navPack;
    uint64_t Time() const { return dts.value_or(pts); }
  };

  uint64_t Head() const { return base_ + head_; }

  Stream MakeStream(int frames, uint16_t pointer) const {
    switch (kind_) {
      case Kind::Vc1:
        return fixture::Vc1Video(0);
      case Kind::Coded:
        return fixture::AudioSubstream(id_, static_cast<uint8_t>(frames), pointer);
      case Kind::Mlp:
        return fixture::MlpSubstream(id_, static_cast<uint8_t>(frames), pointer);
      case Kind::Lpcm: {
        fixture::LpcmFormat format;
        format.frameNumber = static_cast<uint8_t>(unitsDone_ % 20);
        return fixture::LpcmSubstream(id_, format, static_cast<uint8_t>(frames), pointer);
      }
      case Kind::Subpicture:
        return fixture::SubpictureSubstream(id_);
    }
    return Stream();
  }

  void Advance(std::size_t length) {
    head_ += length;
    navWritten_ = false;
    while (!starts_.empty() && starts_.front().offset < Head()) {
      currentTime_ = starts_.front().Time();
      starts_.pop_front();
      ++unitsDone_;
    }
    while (!codes_.empty() && codes_.front() < Head()) codes_.pop_front();
    if (head_ >= kFlushBytes) {
      buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
      base_ += head_;
      head_ = 0;
    }
  }

  Kind kind_;
  uint8_t id_;
  Bytes buffer_;
  std::size_t head_ = 0;
  uint64_t base_ = 0;  // stream offset of buffer_[0]
  std::deque<Start> starts_;
  std::deque<uint64_t> codes_;
  uint64_t currentTime_ = 0;
  uint64_t unitsDone_ = 0;
  bool navWritten_ = false;
};

// Produces the units of one stream up to the end of the current file.
class Generator {
 public:
  virtual ~Generator() = default;
  virtual std::optional<Unit> Next() = 0;
  // Frames of video and the end time of the other streams for the next file.
  virtual void SetEnd(uint64_t endFrame, uint64_t endTime) = 0;
};

class VideoGenerator : public Generator {
 public:
  // first: the display time of the first frame; frames are sizeDivisor times
  // smaller than the feature's. picturePerPacket: every picture starts its
  // own packet with its own PTS, the I and P pictures also a DTS (a B
  // picture's would equal its PTS), and a file opens with frames of the
  // usual sizes.
  explicit VideoGenerator(uint64_t first = kFirstPts, std::size_t sizeDivisor = 1,
                          bool picturePerPacket = false)
      : first_(first), sizeDivisor_(sizeDivisor), picturePerPacket_(picturePerPacket) {}

  std::optional<Unit> Next() override {
    // Display position of each frame of a group, in decode order.
    constexpr std::array<int, kFramesPerGroup> kDisplayOrder = {0, 3, 1, 2, 6,  4,
                                                                5, 9, 7, 8, 11, 10};
    if (position_ == 0 && group_ >= endFrame_) return std::nullopt;
    const int display = kDisplayOrder[position_];
    const uint64_t decode = group_ + position_;
    Unit unit;
    unit.pts = first_ + FrameTime(group_ + display);
    unit.dts = decode == 0 ? first_ - kFrameTicks : first_ + FrameTime(decode - 1);
    PictureType type = PictureType::B;
    std::size_t size = 18000;
    if (position_ == 0) {
      type = PictureType::I;
      size = 70000;
      unit.startsPacket = true;
      unit.navPack = true;
      const Bytes sequence = Vc1SequenceHeader();
      const Bytes entry = Vc1EntryPoint();
      unit.bytes = sequence;
      unit.bytes.insert(unit.bytes.end(), entry.begin(), entry.end());
      unit.startCodes = {0, sequence.size()};
    } else if (display % 3 == 0 || display == kFramesPerGroup - 1) {
      type = PictureType::P;
      size = 30000;
    }
    size += (decode * 7919) % 2000;
    size /= sizeDivisor_;
    if (picturePerPacket_) {
      unit.startsPacket = true;
      if (type == PictureType::B) unit.dts.reset();
    } else if (firstGroupOfFile_ && position_ <= 1) {
      // A file opens with a short I frame and a short P frame, so that its
      // first packet holds both whole.
      size = position_ == 0 ? 800 : 200;
    }
    unit.startCodes.push_back(unit.bytes.size());
    const Bytes frame = Vc1Frame(type, size, decode);
    unit.bytes.insert(unit.bytes.end(), frame.begin(), frame.end());
    if (++position_ == kFramesPerGroup) {
      position_ = 0;
      group_ += kFramesPerGroup;
      firstGroupOfFile_ = false;
    }
    return unit;
  }

  void SetEnd(uint64_t endFrame, uint64_t) override {
    endFrame_ = endFrame;
    firstGroupOfFile_ = true;
  }

 private:
  uint64_t first_;
  std::size_t sizeDivisor_;
  bool picturePerPacket_;
  uint64_t group_ = 0;  // first frame of the current group
  int position_ = 0;    // decode position in the group
  uint64_t endFrame_ = 0;
  bool firstGroupOfFile_ = true;
};

// Frames of an encoded elementary stream, repeated as long as asked.
class CodedAudioGenerator : public Generator {
 public:
  // first: the time of the first frame.
  CodedAudioGenerator(AudioCodec codec, Bytes es, uint64_t first = kFirstPts)
      : es_(std::move(es)), first_(first) {
    frames_ = SplitFrames(codec, es_);
    if (frames_.empty()) throw std::runtime_error("ffmpeg produced no audio frames");
    ticks_ = static_cast<uint64_t>(SamplesPerFrame(codec, frames_[0])) * 90000 / 48000;
  }

  std::optional<Unit> Next() override {
    const uint64_t pts = first_ + count_ * ticks_;
    if (pts >= endTime_) return std::nullopt;
    const auto frame = frames_[count_ % frames_.size()];
    ++count_;
    Unit unit;
    unit.bytes.assign(frame.begin(), frame.end());
    unit.pts = pts;
    return unit;
  }

  void SetEnd(uint64_t, uint64_t endTime) override { endTime_ = endTime; }

 private:
  Bytes es_;
  uint64_t first_;
  std::vector<std::span<const uint8_t>> frames_;
  uint64_t ticks_ = 0;
  uint64_t count_ = 0;
  uint64_t endTime_ = 0;
};

// LPCM frames of 1/600 second: 80 sample pairs.
class LpcmGenerator : public Generator {
 public:
  explicit LpcmGenerator(uint64_t first = kFirstPts) : first_(first) {}

  std::optional<Unit> Next() override {
    constexpr std::size_t kFrameBytes = 80 * 4;
    constexpr uint64_t kLpcmFrameTicks = 150;
    const uint64_t pts = first_ + count_ * kLpcmFrameTicks;
    if (pts >= endTime_) return std::nullopt;
    const std::size_t at = (count_ % (samples_.size() / kFrameBytes)) * kFrameBytes;
    ++count_;
    Unit unit;
    unit.bytes.assign(samples_.begin() + static_cast<std::ptrdiff_t>(at),
                      samples_.begin() + static_cast<std::ptrdiff_t>(at + kFrameBytes));
    unit.pts = pts;
    return unit;
  }

  void SetEnd(uint64_t, uint64_t endTime) override { endTime_ = endTime; }

 private:
  uint64_t first_;
  Bytes samples_ = LpcmSecond();
  uint64_t count_ = 0;
  uint64_t endTime_ = 0;
};

// One subpicture unit a second, shown for 0.8 seconds; every other one dense
// enough to need two packets.
class SubpictureGenerator : public Generator {
 public:
  SubpictureGenerator(uint64_t offset, int y, uint64_t first = kFirstPts, bool wide = false)
      : first_(first), offset_(offset), y_(y) {
    small_ = SubpictureUnit(160, y_, 400, 24, false, 72000, wide);
    large_ = SubpictureUnit(200, y_, 320, 56, true, 72000, wide);
  }

  std::optional<Unit> Next() override {
    const uint64_t pts = first_ + offset_ + count_ * 90000;
    if (pts >= endTime_) return std::nullopt;
    const bool dense = count_ % 2 == 1;
    ++count_;
    Unit unit;
    unit.bytes = dense ? large_ : small_;
    unit.pts = pts;
    unit.startsPacket = true;
    return unit;
  }

  void SetEnd(uint64_t, uint64_t endTime) override { endTime_ = endTime; }

 private:
  uint64_t first_;
  uint64_t offset_;
  int y_;
  Bytes small_;
  Bytes large_;
  uint64_t count_ = 0;
  uint64_t endTime_ = 0;
};

struct Track {
  std::unique_ptr<Generator> generator;
  Packetizer packetizer;
  int64_t lead;  // how far ahead of its time a stream is sent, in ticks
};

class SampleMux {
 public:
  // The streams of the feature, on one time line from kFirstPts.
  explicit SampleMux(const std::string& ffmpeg) {
    // The encoders run side by side while the other streams are set up.
    AudioEncoder eac3(ffmpeg, AudioCodec::Eac3, kEncodedSeconds);
    AudioEncoder dts(ffmpeg, AudioCodec::Dts, kEncodedSeconds);
    AudioEncoder ac3(ffmpeg, AudioCodec::Ac3, kEncodedSeconds);
    Add(std::make_unique<VideoGenerator>(), Kind::Vc1, 0, 22500);
    Add(std::make_unique<CodedAudioGenerator>(AudioCodec::Eac3, eac3.Finish()), Kind::Coded, 0xC0,
        0);
    Add(std::make_unique<CodedAudioGenerator>(AudioCodec::Dts, dts.Finish()), Kind::Coded, 0x89, 0);
    Add(std::make_unique<LpcmGenerator>(), Kind::Lpcm, 0xA2, 0);
    Add(std::make_unique<CodedAudioGenerator>(AudioCodec::Ac3, ac3.Finish()), Kind::Coded, 0x83, 0);
    Add(std::make_unique<SubpictureGenerator>(45000, 400), Kind::Subpicture, 0x20, 45000);
    Add(std::make_unique<SubpictureGenerator>(67500, 40), Kind::Subpicture, 0x61, 45000);
  }

  // Streams added by the caller; the video first. first: the display time of
  // the first video frame; audioBound: the audio bound of the navigation packs.
  SampleMux(uint64_t first, int audioBound) : first_(first), audioBound_(audioBound) {}

  void Add(std::unique_ptr<Generator> generator, Kind kind, uint8_t id, int64_t lead) {
    tracks_.push_back({std::move(generator), Packetizer(kind, id), lead});
  }

  // Writes one file: the streams up to endFrame video frames (and the time
  // they end at), or up to sizeLimit bytes when that is not 0.
  uint64_t WriteFile(const std::string& path, uint64_t endFrame, uint64_t sizeLimit) {
    const uint64_t endTime = endFrame == kNoEnd ? kNoEnd : first_ + FrameTime(endFrame);
    for (Track& track : tracks_) track.generator->SetEnd(endFrame, endTime);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot create " + path);
    try {
      EvoBuilder evo;
      bool firstPack = true;
      while (sizeLimit == 0 || evo.Size() < sizeLimit) {
        // A file starts with the navigation pack of a video group.
        Track* next = Choose();
        if (firstPack && Refill(tracks_[0]).packetizer.Pending() > 0) next = &tracks_[0];
        if (next == nullptr) break;
        if (firstPack) evo.ScrStart(next->packetizer.Time() - kScrLead);
        firstPack = false;
        if (next->packetizer.NavPackDue()) {
          evo.NavPack(1, audioBound_);
          next->packetizer.NavPackWritten();
        } else {
          next->packetizer.WritePack(evo);
        }
        if (evo.Data().size() >= kFlushBytes) fixture::WriteBytes(file, evo.Take());
      }
      fixture::WriteBytes(file, evo.Take());
      if (std::fclose(file) != 0) throw std::runtime_error("cannot write " + path);
      return evo.Size();
    } catch (...) {
      std::fclose(file);
      throw;
    }
  }

 private:
  Track& Refill(Track& track) {
    while (track.packetizer.Pending() < 4 * fixture::kPackSize) {
      std::optional<Unit> unit = track.generator->Next();
      if (!unit) break;
      track.packetizer.Add(std::move(*unit));
    }
    return track;
  }

  // The stream whose next byte is due first.
  Track* Choose() {
    Track* best = nullptr;
    int64_t bestKey = 0;
    for (Track& track : tracks_) {
      if (Refill(track).packetizer.Pending() == 0) continue;
      const int64_t key = static_cast<int64_t>(track.packetizer.Time()) - track.lead;
      if (best == nullptr || key < bestKey) {
        best = &track;
        bestKey = key;
      }
    }
    return best;
  }

  uint64_t first_ = kFirstPts;
  int audioBound_ = 4;
  std::vector<Track> tracks_;
};

// --- The episodes: one title in three EVO files, each on its own time line ---

struct EpisodeClip {
  const char* name;
  uint64_t first;  // display time of the first video frame
  uint64_t frames;
};
// The second file starts earlier than the first ended, as a disc's next file
// restarts its clock; the third jumps far ahead.
constexpr EpisodeClip kEpisodeClips[] = {
    {"EPISODE_1.EVO", 90000, 72},     // 1.0 s, 3.003 s long
    {"EPISODE_2.EVO", 63000, 48},     // 0.7 s, 2.002 s long
    {"EPISODE_3.EVO", 54000000, 60},  // 600.0 s, 2.5025 s long
};

struct EpisodeAudio {
  AudioCodec codec;  // unused for LPCM
  bool lpcm;
  uint8_t id;
  int64_t delay;  // first PTS against the video's, in 90 kHz ticks
  EncoderSettings settings;
};
constexpr EpisodeAudio kEpisodeAudio[] = {
    {AudioCodec::Eac3, false, 0xC0, 1080, {6, 384, 440}},  // +12 ms, English
    {AudioCodec::Ac3, false, 0x81, -945, {2, 192, 660}},   // -10.5 ms, German
    {AudioCodec::Dts, false, 0x8A, 2880, {6, 768, 550}},   // +32 ms, English
    {AudioCodec::Ac3, true, 0xA3, -450, {2, 0, 0}},        // -5 ms, German LPCM
    {AudioCodec::TrueHd, false, 0xB4, 1800, {6, 0, 330}},  // +20 ms, English
};
// Enough for the longest file and its latest audio stream.
constexpr int kEpisodeEncodedSeconds = 4;
// The episodes' video frames are this many times smaller than the feature's,
// so that each file stays near a mebibyte.
constexpr std::size_t kEpisodeSizeDivisor = 4;

struct TitleSubpicture {
  uint8_t id;
  uint64_t offset;  // first unit after the first video frame, in ticks
  int y;
  bool wideOffsets = false;  // HD DVD's units with 32-bit offsets
};

// The streams of a title's clips, each clip a file on its own time line.
struct TitleMix {
  std::span<const EpisodeClip> clips;
  std::span<const EpisodeAudio> audio;
  std::span<const TitleSubpicture> subpictures;
  int encodedSeconds;
  bool picturePerPacket;
};

void WriteTitle(const std::string& folder, const std::string& ffmpeg, const TitleMix& title) {
  std::vector<std::unique_ptr<AudioEncoder>> encoders;
  for (const EpisodeAudio& audio : title.audio) {
    encoders.push_back(audio.lpcm ? nullptr
                                  : std::make_unique<AudioEncoder>(
                                        ffmpeg, audio.codec, title.encodedSeconds, audio.settings));
  }
  std::vector<Bytes> streams;
  for (auto& encoder : encoders) streams.push_back(encoder ? encoder->Finish() : Bytes());

  for (const EpisodeClip& clip : title.clips) {
    SampleMux mux(clip.first, static_cast<int>(title.audio.size()));
    mux.Add(
        std::make_unique<VideoGenerator>(clip.first, kEpisodeSizeDivisor, title.picturePerPacket),
        Kind::Vc1, 0, 22500);
    for (std::size_t i = 0; i < title.audio.size(); ++i) {
      const EpisodeAudio& audio = title.audio[i];
      const uint64_t first = clip.first + static_cast<uint64_t>(audio.delay);
      if (audio.lpcm) {
        mux.Add(std::make_unique<LpcmGenerator>(first), Kind::Lpcm, audio.id, 0);
      } else {
        mux.Add(std::make_unique<CodedAudioGenerator>(audio.codec, streams[i], first),
                audio.codec == AudioCodec::TrueHd ? Kind::Mlp : Kind::Coded, audio.id, 0);
      }
    }
    for (const TitleSubpicture& sub : title.subpictures) {
      mux.Add(std::make_unique<SubpictureGenerator>(sub.offset, sub.y, clip.first, sub.wideOffsets),
              Kind::Subpicture, sub.id, 45000);
    }
    const std::string path = folder + "/" + clip.name;
    const uint64_t size = mux.WriteFile(path, clip.frames, 0);
    std::printf("%s: %llu bytes, %llu frames\n", path.c_str(),
                static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(clip.frames));
  }
}

constexpr TitleSubpicture kEpisodeSubpictures[] = {{0x20, 45000, 400}, {0x21, 67500, 360}};

void WriteEpisodes(const std::string& folder, const std::string& ffmpeg) {
  WriteTitle(folder, ffmpeg,
             {kEpisodeClips, kEpisodeAudio, kEpisodeSubpictures, kEpisodeEncodedSeconds, false});
}

// --- The concert: a title of two clips whose pictures each start a packet ---

// The second clip restarts the clock.
constexpr EpisodeClip kConcertClips[] = {
    {"CONCERT_1.EVO", 90000, 60},  // 1.0 s, 2.5025 s long
    {"CONCERT_2.EVO", 45000, 48},  // 0.5 s, 2.002 s long
};
constexpr EpisodeAudio kConcertAudio[] = {
    {AudioCodec::Eac3, false, 0xC0, 900, {6, 384, 440}},   // +10 ms, English
    {AudioCodec::Dts, false, 0x89, -900, {6, 768, 550}},   // -10 ms, Deutsch
    {AudioCodec::TrueHd, false, 0xB2, 2700, {6, 0, 330}},  // +30 ms, English
    {AudioCodec::Ac3, false, 0x83, -1800, {2, 192, 660}},  // -20 ms, Commentary
};
// Its units are HD DVD's with 32-bit offsets, as another muxer writes them.
constexpr TitleSubpicture kConcertSubpictures[] = {{0x20, 45000, 400, true}};

}  // namespace

void WriteConcert(const std::string& dir, const std::string& ffmpeg, const std::string& xpl) {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(dir) / "HVDVD_TS");
  WriteTitle((fs::path(dir) / "HVDVD_TS").string(), ffmpeg,
             {kConcertClips, kConcertAudio, kConcertSubpictures, kEpisodeEncodedSeconds, true});
  if (!xpl.empty() && fs::is_regular_file(xpl)) {
    fs::create_directories(fs::path(dir) / "ADV_OBJ");
    fs::copy_file(xpl, fs::path(dir) / "ADV_OBJ" / "VPLST000.XPL",
                  fs::copy_options::overwrite_existing);
  }
}

void WriteDisc(const std::string& dir, const std::string& ffmpeg, const std::string& xpl) {
  namespace fs = std::filesystem;
  SampleMux mux(ffmpeg);
  fs::create_directories(fs::path(dir) / "HVDVD_TS");
  const std::string feature1 = (fs::path(dir) / "HVDVD_TS" / "FEATURE_1.EVO").string();
  const std::string feature2 = (fs::path(dir) / "HVDVD_TS" / "FEATURE_2.EVO").string();
  const uint64_t size1 = mux.WriteFile(feature1, kFeature1Frames, 0);
  const uint64_t size2 = mux.WriteFile(feature2, kFeature1Frames + kFeature2Frames, 0);
  std::printf("%s: %llu bytes, %d frames\n", feature1.c_str(),
              static_cast<unsigned long long>(size1), kFeature1Frames);
  std::printf("%s: %llu bytes, %d frames\n", feature2.c_str(),
              static_cast<unsigned long long>(size2), kFeature2Frames);
  WriteEpisodes((fs::path(dir) / "HVDVD_TS").string(), ffmpeg);
  if (!xpl.empty() && fs::is_regular_file(xpl)) {
    fs::create_directories(fs::path(dir) / "ADV_OBJ");
    fs::copy_file(xpl, fs::path(dir) / "ADV_OBJ" / "VPLST000.XPL",
                  fs::copy_options::overwrite_existing);
  }
}

void WriteBig(const std::string& path, uint64_t sizeMiB, const std::string& ffmpeg) {
  SampleMux mux(ffmpeg);
  const uint64_t size = mux.WriteFile(path, kNoEnd, sizeMiB << 20);
  std::printf("%s: %llu bytes\n", path.c_str(), static_cast<unsigned long long>(size));
}

}  // namespace vantrel::mksample
