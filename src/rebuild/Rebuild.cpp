// SPDX-License-Identifier: GPL-2.0-or-later
#include "rebuild/Rebuild.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>

#include "engine/AppState.h"
#include "engine/File.h"
#include "engine/FileNames.h"
#include "engine/Format.h"
#include "engine/Progress.h"
#include "engine/StreamIds.h"

namespace vantrel {

namespace {

constexpr uint8_t kUnassigned = 0xFF;  // rebuild_id_map: no new id given yet

constexpr char kOutputSuffix[] = ".rebuilt.EVO";

// The streams Rebuild renumbers beside video and MPEG audio: Dolby Digital
// Plus up to 0xC8, DTS, and the subpictures of the selectable slots.
constexpr IdRange kRenumberedEac3Ids{kEac3Ids.first, 0xC8};
constexpr IdRange kRenumberedSubpictureIds{kSubpictureIds.first, 0x2F};
// The streams that keep their ids, each following its box when it has one:
// Dolby Digital, LPCM and TrueHD (0xA0 to 0xBF), Dolby Digital Plus from 0xC9;
// subpictures of slots 16 to 31 and the extended subpictures.
constexpr IdRange kKeptLpcmMlpIds{kLpcmIds.first, 0xBF};
constexpr IdRange kKeptEac3Ids{0xC9, kEac3Ids.last};
constexpr IdRange kKeptSubpictureIds{0x30, kSubpictureIds.last};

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

// Fills buffer[filled..kReadBufferSize) from the source: up to a full buffer,
// and less only at the end of the file. Short reads are read on, so the
// blocks, and with them the output, never depend on how the reads fall.
std::size_t FillBlock(InputFile& source, uint8_t* buffer, std::size_t filled) {
  while (filled < kReadBufferSize && source.Position() < source.Size()) {
    const auto left = static_cast<uint64_t>(source.Size() - source.Position());
    const std::size_t want =
        static_cast<std::size_t>(std::min<uint64_t>(kReadBufferSize - filled, left));
    filled += source.Read(std::span<uint8_t>(buffer + filled, want));
  }
  return filled;
}

bool IsPackStart(const uint8_t* p) {
  return std::memcmp(p, kPackStartCode, sizeof kPackStartCode) == 0;
}

// The offset of the first pack start code that lies wholly in
// buffer[from..end), or end when there is none.
std::size_t FindPackStart(const uint8_t* buffer, std::size_t from, std::size_t end) {
  constexpr std::size_t kLast = sizeof kPackStartCode - 1;
  std::size_t at = from;
  while (at + kLast < end) {
    const void* hit = std::memchr(buffer + at + kLast, kPackStartCode[kLast], end - at - kLast);
    if (hit == nullptr) break;
    at = static_cast<std::size_t>(static_cast<const uint8_t*>(hit) - buffer) - kLast;
    if (IsPackStart(buffer + at)) return at;
    ++at;
  }
  return end;
}

}  // namespace

bool DropVideo(AppState& state, const Selection& selection, uint8_t id) {
  const int slot = FindSlot(state.streams.video_slots, selection.video.size(), id);
  const bool drop = slot >= 0 && !selection.video[slot];
  if (!drop) {
    // VC-1 extensions count up from 0x55; MPEG ids keep their kind's bits.
    const uint8_t number = state.next_video_number;
    const uint8_t new_id =
        kVc1Ids.Contains(id) ? uint8_t(kVc1Ids.first + number) : uint8_t((id & 0xFE) | number);
    Assign(state.rebuild_id_map[id], new_id, state.next_video_number);
  }
  return drop;
}

bool DropAudio(AppState& state, const Selection& selection, uint8_t id) {
  const int slot = FindSlot(state.streams.audio_slots, selection.audio.size(), id);
  const bool drop = slot >= 0 && !selection.audio[slot];
  if (!drop) {
    // One counter for Dolby Digital Plus, DTS and MPEG audio; the number is
    // ORed into the kind's bits (0xC0 for DD+ and MPEG audio 0xC0-0xCF).
    const uint8_t kind_bits = (id & 0xF0) == 0xC0 ? (id & 0xF0) : (id & 0xF8);
    Assign(state.rebuild_id_map[id], uint8_t(state.next_audio_number | kind_bits),
           state.next_audio_number);
  }
  return drop;
}

bool DropSubpicture(AppState& state, const Selection& selection, uint8_t id) {
  const int slot = FindSlot(state.streams.subpicture_slots, selection.subpicture.size(), id);
  const bool drop = slot >= 0 && !selection.subpicture[slot];
  if (!drop) {
    Assign(state.rebuild_id_map[id], uint8_t((id & 0xE0) | state.next_subpicture_number),
           state.next_subpicture_number);
  }
  return drop;
}

bool IsKeptAudioId(uint8_t id) {
  return kAc3Ids.Contains(id) || kKeptLpcmMlpIds.Contains(id) || kKeptEac3Ids.Contains(id);
}

bool IsKeptSubpictureId(uint8_t id) {
  return kKeptSubpictureIds.Contains(id) || kExtSubpictureIds.Contains(id);
}

bool DropKeptAudio(const AppState& state, const Selection& selection, uint8_t id) {
  const int slot = FindSlot(state.streams.audio_slots, selection.audio.size(), id);
  return slot >= 0 && !selection.audio[slot];
}

bool DropKeptSubpicture(const AppState& state, const Selection& selection, uint8_t id) {
  const int slot = FindSlot(state.streams.subpicture_slots, selection.subpicture.size(), id);
  return slot >= 0 && !selection.subpicture[slot];
}

bool RebuildPack(AppState& state, const Selection& selection, uint8_t* pack) {
  const uint8_t c = pack[kFirstStreamIdAt];

  // Every system header carries the number of selected streams as its bounds.
  if (c == kSystemHeaderId) {
    pack[kVideoBoundAt] = uint8_t((pack[kVideoBoundAt] & kVideoBoundKeep) + selection.VideoCount());
    pack[kAudioBoundAt] = uint8_t((pack[kAudioBoundAt] & kAudioBoundKeep) +
                                  (selection.AudioCount() << kAudioBoundShift));
  }

  // q: the substream id of private stream 1, else the last header byte (the
  // stream id extension of 0xFD). The header is at most 255 bytes, so both
  // lie inside the pack.
  const std::size_t h = pack[kFirstHeaderLengthAt];
  const std::size_t q_at =
      c == kPrivateStream1 ? kFirstHeaderLengthAt + 1 + h : kFirstHeaderLengthAt + h;
  const uint8_t q = pack[q_at];

  // A pack without a pack header is left out.
  if (std::memcmp(pack, kPackStartCode, sizeof kPackStartCode) != 0) return false;

  // The first test that matches decides. The renumbered kinds come first.
  bool drop = false;
  bool renumbered = true;
  if (c == kPrivateStream1 && kRenumberedEac3Ids.Contains(q)) {
    drop = DropAudio(state, selection, q);
  } else if (c == kPrivateStream1 && kDtsIds.Contains(q)) {
    drop = DropAudio(state, selection, q);
  } else if (c == kPrivateStream1 && kRenumberedSubpictureIds.Contains(q)) {
    drop = DropSubpicture(state, selection, q);
  } else if (c == kExtendedStreamId && kVc1Ids.Contains(q)) {
    drop = DropVideo(state, selection, q);
  } else if (kMpegVideoIds.Contains(c)) {
    drop = DropVideo(state, selection, c);
  } else if (kMpegAudioIds.Contains(c)) {
    drop = DropAudio(state, selection, c);
  } else {
    renumbered = false;
    if (c == kPrivateStream1 && IsKeptAudioId(q)) {
      drop = DropKeptAudio(state, selection, q);
    } else if (c == kPrivateStream1 && IsKeptSubpictureId(q)) {
      drop = DropKeptSubpicture(state, selection, q);
    }
  }

  // The new ids go into every pack of a renumbered stream. Any other stream
  // keeps its own id: a reader finds it under the id it had.
  if (renumbered) {
    if (c == kPrivateStream1 || c == kExtendedStreamId) pack[q_at] = state.rebuild_id_map[q];
    if (kMpegVideoIds.Contains(c) || kMpegAudioIds.Contains(c)) {
      pack[kFirstStreamIdAt] = state.rebuild_id_map[c];
    }
  }
  return !drop;
}

void RebuildPass(AppState& state, InputFile& source, OutputFile& output, const Selection& selection,
                 const Reporter& report) {
  const CancelEnabled cancel(report);
  state.writing_output = true;
  state.cancel_requested = false;
  const double start_time = NowSeconds();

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

  // The pack judged last, as the rebuild rewrote it: a short last pack is
  // judged on a buffer whose bytes behind the data read still hold it. It is
  // kept aside whenever the buffer moves on. At the start it is what the
  // buffer holds from before: for a follow-on file, the first file's last pack.
  std::array<uint8_t, kPackSize> previous;
  std::memcpy(previous.data(), buffer, kPackSize);
  const uint8_t* last_pack = previous.data();

  // Progress is reported each time the position passes a multiple of the
  // interval; packs at multiples of kPackSize end exactly on each one.
  int64_t reported = source.Position();
  auto progress = [&](int64_t position) {
    if (position / kProgressInterval > reported / kProgressInterval) {
      report.slog(
          "Rebuilding " + name + " " + ProgressText(position, size, NowSeconds() - start_time), 1);
      report.HandBack();
    }
    reported = position;
  };

  int64_t block_position = source.Position();  // the file position of buffer[0]
  std::size_t filled = 0;
  std::size_t offset = 0;  // where the next pack should begin
  // Set when a pack without a pack header is the last whole one in the
  // buffer: whether the next pack stands right behind it shows after a read.
  bool look_behind = false;
  while (!state.cancel_requested) {
    std::size_t left = filled - offset;
    const bool read_on = source.Position() < size && (left < kPackSize || look_behind);
    look_behind = false;
    if (offset > 0 && (read_on || left < kPackSize)) {
      // The pack in front is not whole in the buffer: move what is left of it
      // to the start and read on behind it.
      flush_run();
      if (last_pack != previous.data()) {
        std::memcpy(previous.data(), last_pack, kPackSize);
        last_pack = previous.data();
      }
      std::memmove(buffer, buffer + offset, left);
      block_position += static_cast<int64_t>(offset);
      filled = left;
      offset = 0;
    }
    if (read_on) {
      filled = FillBlock(source, buffer, filled);
      left = filled;
    }
    if (left == 0) break;

    uint8_t* pack = buffer + offset;
    const std::size_t n = std::min(kPackSize, left);
    if (n < kPackSize) {
      // The last, short pack (now at the start of the buffer) is judged with
      // the bytes of the pack before it behind its own.
      std::memcpy(pack + n, last_pack + n, kPackSize - n);
    }

    if (!IsPackStart(pack)) {
      // Not where a pack should begin. A damaged pack among whole ones is
      // passed over as a whole when the next pack stands right behind it;
      // otherwise the bytes up to the next pack start code are passed over.
      // The last three bytes may begin one that the next block completes.
      const bool more = source.Position() < size;
      std::size_t next = offset + kPackSize;
      if (next + sizeof kPackStartCode > filled && more && offset > 0) {
        look_behind = true;
        continue;
      }
      if (next + sizeof kPackStartCode > filled || !IsPackStart(buffer + next)) {
        next = FindPackStart(buffer, offset + 1, filled);
      }
      if (next < filled) {
        offset = next;
      } else if (more) {
        offset = std::max(offset + 1, filled - (sizeof kPackStartCode - 1));
      } else {
        offset = filled;
      }
      progress(block_position + static_cast<int64_t>(offset));
      continue;
    }

    progress(block_position + static_cast<int64_t>(offset + n));
    if (RebuildPack(state, selection, pack)) {
      if (run_end != offset) {
        flush_run();
        run_begin = offset;
      }
      run_end = offset + n;
    }
    last_pack = pack;
    offset += n;
  }
  flush_run();

  // Leave the last pack at the start of the buffer, where a pass reading one
  // pack at a time would have it: a short first pack of a follow-on file is
  // then judged on it.
  if (last_pack != buffer) std::memmove(buffer, last_pack, kPackSize);
}

RebuildResult Rebuild(AppState& state, const RebuildJob& job, const ReadOptions& options,
                      const Reporter& report, OutputWatcher* watcher) {
  state.rebuild_id_map.fill(kUnassigned);
  state.next_video_number = 0;
  state.next_audio_number = 0;
  state.next_subpicture_number = 0;

  const SourceSeries& series = job.series;
  RebuildResult result;
  result.output = InFolder(job.output_folder, series.base_name + kOutputSuffix);

  RunFiles files(watcher);
  report.log("Opening file " + NamePart(series.files.front()));
  report.slog("Opening", 0);
  InputFile& source = files.OpenSource(series.files.front());
  report.log(FileSizeLine(source.Size()));
  OutputFile& output = *files.CreateOutputs({result.output}, series, report).front();
  const Reporter shown = files.Settling(report);

  shown.slog("Rebuilding " + NamePart(series.files.front()), 0);
  auto pass = [&](InputFile& file) { RebuildPass(state, file, output, job.selection, shown); };
  pass(source);
  ContinueSeries(files, series, state, options, shown, "Rebuilding ", pass);
  files.Close();  // a delayed write error is reported here

  LogDone(report);
  result.cancelled = state.cancel_requested;
  return result;
}

}  // namespace vantrel
