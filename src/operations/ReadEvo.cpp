// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/ReadEvo.h"

#include "engine/Error.h"
#include "engine/FileNames.h"
#include "engine/Scanner.h"
#include "engine/StreamIds.h"
#include "operations/Frames.h"

namespace vantrel {

namespace {

std::string TwoDigits(int n) {
  return (n < 10 ? "0" : "") + std::to_string(n);
}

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

// The streams the stream table holds after the last pass, with their facts.
std::vector<FoundStream> StreamsFound(const AppState& state) {
  std::vector<FoundStream> streams;
  for (int slot = 0; slot < 2; ++slot) {
    const StreamCode code = state.streams.video_slots[static_cast<std::size_t>(slot)];
    if (code < 0) continue;
    FoundStream& found = streams.emplace_back(Found(Kind::Video, slot, code));
    if (const auto& facts = state.video_facts[static_cast<std::size_t>(slot)]) {
      found.first_pts = facts->first_pts;
      found.first_pts33 = facts->first_pts33;
      found.video_report = facts->report;
    }
  }
  for (int slot = 0; slot < 16; ++slot) {
    const StreamCode code = state.streams.audio_slots[static_cast<std::size_t>(slot)];
    if (code < 0) continue;
    FoundStream& found = streams.emplace_back(Found(Kind::Audio, slot, code));
    if (const auto& facts = state.audio_facts[static_cast<std::size_t>(slot)]) {
      found.first_pts = facts->first_pts;
      found.first_pts33 = facts->first_pts33;
      found.audio_report = facts->report;
    }
  }
  for (int slot = 0; slot < 32; ++slot) {
    const StreamCode code = state.streams.subpicture_slots[static_cast<std::size_t>(slot)];
    if (code < 0) continue;
    FoundStream& found = streams.emplace_back(Found(Kind::Subpicture, slot, code));
    if (const auto& facts = state.subpicture_facts[static_cast<std::size_t>(slot)]) {
      found.first_pts = facts->first_pts;
      found.first_pts33 = facts->first_pts33;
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
  return SubTypeName(code) + "." + TwoDigits(slot);
}

ReadEvoResult ReadEvo(AppState& state, const SourceSeries& series, const ReadOptions& options,
                      const Reporter& report) {
  if (series.files.empty()) throw Error("No source file to read");
  state.frame_count = {0, 0};
  state.smallest_first_pts = 0xFFFFFFFF;

  const std::string& first = series.files.front();
  report.log("Opening file " + NamePart(first));
  RunFiles files;
  InputFile& source = files.OpenSource(first);
  RefuseIrregularFiles(series);
  report.slog("Reading " + NamePart(first) + " ", 0);
  report.log(FileSizeLine(source.Size()));
  std::vector<std::vector<FoundStream>> file_streams;
  auto pass = [&](InputFile& file) {
    demux(state, file, ScanMode::Scan, options, report);
    file_streams.push_back(StreamsFound(state));
  };
  pass(source);
  ContinueSeries(files, series, state, options, report, "Reading ", pass);
  files.Close();

  ReadEvoResult result;
  result.series = series;
  result.files = files.Sources();
  result.streams = StreamsFound(state);
  result.file_streams = std::move(file_streams);
  result.frame_count = state.frame_count;
  result.smallest_first_pts = state.smallest_first_pts;
  result.fast_check_stopped = state.fast_check_stopped;
  result.cancelled = state.cancel_requested && !state.fast_check_stopped;

  LogDone(report);
  if (FrameReport(state.frame_count, FrameRate::Exact, report)) report.log("");
  return result;
}

}  // namespace vantrel
