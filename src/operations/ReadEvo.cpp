// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/ReadEvo.h"

#include <span>
#include <utility>

#include "engine/Error.h"
#include "engine/FileNames.h"
#include "engine/Scanner.h"
#include "engine/StreamIds.h"
#include "operations/Frames.h"

namespace vantrel {

namespace {

// Pads to two digits: 5 gives "05", and 12 stays "12".
std::string TwoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

// Non-video streams are told apart by a private stream 1 substream id, and VC-1 by its stream id
// extension; other video uses the code's byte as the stream id itself and has no sub id.
FoundStream Found(Kind kind, int slot, StreamCode code) {
  FoundStream found{};
  found.kind = kind;
  found.slot = slot;
  found.code = code;
  const auto byte = static_cast<uint8_t>(code);
  if (kind != Kind::Video) {
    found.stream_id = kPrivateStream1;
    found.sub_id = byte;
  } else if (kVc1Ids.Contains(code)) {
    found.stream_id = kExtendedStreamId;
    found.sub_id = byte;
  } else {
    found.stream_id = byte;
  }
  found.type_name = kind == Kind::Video   ? VideoTypeName(code)
                    : kind == Kind::Audio ? AudioTypeName(code)
                                          : SubTypeName(code);
  found.label = StreamLabel(kind, slot, code);
  return found;
}

// A slot's first time stamp and header report, where a pass saw them.
template <typename Facts>
const Facts* FirstStamps(FoundStream& found, const std::optional<Facts>& facts) {
  // Copies the slot's first time stamps and returns its facts for the caller's report; returns
  // null when the pass never saw the slot, which leaves the stamps unset.
  if (!facts) return nullptr;
  found.first_pts = facts->first_pts;
  found.first_pts33 = facts->first_pts33;
  return &*facts;
}

void AddFacts(FoundStream& found, const AppState& state, std::size_t slot) {
  switch (found.kind) {
    case Kind::Video:
      if (const VideoSlotFacts* facts = FirstStamps(found, state.video_facts[slot])) {
        found.video_report = facts->report;
      }
      break;
    case Kind::Audio:
      if (const AudioSlotFacts* facts = FirstStamps(found, state.audio_facts[slot])) {
        found.audio_report = facts->report;
      }
      break;
    case Kind::Subpicture:
      // Subpictures have no header report, only stamps.
      FirstStamps(found, state.subpicture_facts[slot]);
      break;
  }
}

// The streams the stream table holds after the last pass, with their facts,
// kind by kind: the scanner fills video slots 0 and 1, audio slots 0 to 15
// and subpicture slots 0 to 31.
std::vector<FoundStream> StreamsFound(const AppState& state) {
  // Video and audio slots are cut to the number of facts entries, so a slot index never runs past
  // state.video_facts or state.audio_facts.
  const std::pair<Kind, std::span<const StreamCode>> kinds[] = {
      {Kind::Video, std::span(state.streams.video_slots).first(state.video_facts.size())},
      {Kind::Audio, std::span(state.streams.audio_slots).first(state.audio_facts.size())},
      {Kind::Subpicture, std::span(state.streams.subpicture_slots)},
  };
  std::vector<FoundStream> streams;
  for (const auto& [kind, codes] : kinds) {
    for (std::size_t slot = 0; slot < codes.size(); ++slot) {
      // A negative code marks an empty slot.
      if (codes[slot] < 0) continue;
      FoundStream& found =
          streams.emplace_back(Found(kind, static_cast<int>(slot), codes[slot]));
      AddFacts(found, state, slot);
    }
  }
  return streams;
}

}  // namespace

std::string StreamLabel(Kind kind, int slot, StreamCode code) {
  switch (kind) {
    case Kind::Video:
      return VideoTypeName(code) + "." + std::to_string(slot);
    case Kind::Audio:
      return AudioTypeName(code) + "." + TwoDigits(slot);
    case Kind::Subpicture:
      break;
  }
  // Subpicture falls out of the switch to here, as would any value outside the three kinds.
  return SubTypeName(code) + "." + TwoDigits(slot);
}

ReadEvoResult ReadEvo(AppState& state, const SourceSeries& series, const ReadOptions& options,
                      const Reporter& report) {
  // An empty series is refused before any file is opened.
  if (series.files.empty()) throw Error("No source file to read");
  state.frame_count = {0, 0};
  // Starts at the largest 32-bit value, which remains when no stream lowers it.
  state.smallest_first_pts = 0xFFFFFFFF;

  const std::string& first = series.files.front();
  report.log("Opening file " + NamePart(first));
  RunFiles files;
  InputFile& source = files.OpenSource(first);
  RefuseIrregularFiles(series);
  report.slog("Reading " + NamePart(first) + " ", 0);
  report.log(FileSizeLine(source.Size()));
  std::vector<std::vector<FoundStream>> file_streams;
  // Each pass demuxes one file in scan mode and then snapshots the stream table, so file_streams
  // gains one entry per file read, in order.
  auto pass = [&](InputFile& file) {
    demux(state, file, ScanMode::Scan, options, report);
    file_streams.push_back(StreamsFound(state));
  };
  pass(source);
  // ContinueSeries is handed the same pass for the files after the first.
  ContinueSeries(files, series, state, options, report, "Reading ", pass);
  files.Close();

  ReadEvoResult result;
  result.series = series;
  result.files = files.Sources();
  // Taken from the state after the last pass, so it describes the last file read.
  result.streams = StreamsFound(state);
  result.file_streams = std::move(file_streams);
  result.frame_count = state.frame_count;
  result.smallest_first_pts = state.smallest_first_pts;
  result.fast_check_stopped = state.fast_check_stopped;
  // A cancel request counts as a cancel only when the fast-check limit did not stop the read.
  result.cancelled = state.cancel_requested && !state.fast_check_stopped;

  LogDone(report);
  // A blank line follows only when FrameReport returns true.
  if (FrameReport(state.frame_count, FrameRate::Exact, report)) report.log("");
  return result;
}

}  // namespace vantrel
