// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/MatroskaSync.h"

#include <algorithm>
#include <cmath>

#include "engine/FileNames.h"
#include "operations/Matroska.h"
#include "operations/StreamTimes.h"

namespace vantrel {

namespace {

// Kind and stream id must match. The sub id is compared only when the track has one. The first
// matching stream wins.
const FoundStream* StreamOf(const std::vector<FoundStream>& streams, const MatroskaTrack& track) {
  for (const FoundStream& stream : streams) {
    if (stream.kind == track.kind && stream.stream_id == track.stream_id &&
        (!track.sub_id || stream.sub_id == track.sub_id)) {
      return &stream;
    }
  }
  return nullptr;
}

std::string KindWord(Kind kind) {
  return kind == Kind::Video ? "Video" : kind == Kind::Audio ? "Audio" : "Subtitle";
}

// Joins numbers as in prose: {2} gives "2", {2, 3} gives "2 and 3", and {2, 3, 5} gives "2, 3 and
// 5".
std::string NumberList(const std::vector<int>& numbers) {
  std::string list;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    if (k > 0) list += k + 1 == numbers.size() ? " and " : ", ";
    list += std::to_string(numbers[k]);
  }
  return list;
}

std::string Ms(double ms) {
  return OffsetText(ms) + " ms";
}

// "10.0": the size of an offset, without its sign.
std::string Size(double ms) {
  const std::string text = OffsetText(std::abs(ms));
  // The absolute value is formatted and a leading '+' dropped, so both +10 and -10 give "10.0".
  return text.front() == '+' ? text.substr(1) : text;
}

// "1 ms": the tolerance as the messages give it.
std::string Tolerance() {
  // The cast truncates, so a tolerance with a fraction is shown rounded down.
  return std::to_string(static_cast<int>(kSyncToleranceMs)) + " ms";
}

}  // namespace

std::vector<CheckedTrack> CheckedTracks(const MatroskaJob& job) {
  std::vector<CheckedTrack> checked;
  // Without per-file stream facts for every file, nothing can be compared, so the result is empty.
  if (job.file_streams.size() != job.series.files.size()) return checked;
  bool video = false;
  for (std::size_t t = 0; t < job.tracks.size(); ++t) {
    const MatroskaTrack& track = job.tracks[t];
    // The first video track is the one the others are measured against.
    if (track.kind == Kind::Video && !video) {
      video = true;
      continue;
    }
    CheckedTrack& entry = checked.emplace_back();
    entry.number = static_cast<int>(t) + 1;
    entry.kind = track.kind;
    for (const std::vector<FoundStream>& streams : job.file_streams) {
      std::optional<double> ms;
      if (const FoundStream* stream = StreamOf(streams, track)) {
        if (const std::optional<int64_t> ticks = DelayTicks(streams, *stream)) {
          // DelayTicks counts the 90 kHz clock, so 900 ticks give 10.0 ms. A stream that is
          // absent, or has no delay, leaves nothing for that file.
          ms = static_cast<double>(*ticks) / 90.0;
        }
      }
      entry.source_ms.push_back(ms);
    }
  }
  // The reference must be job track 1. With tracks [Audio, Video, Audio], a video is found at
  // index 1, but the list is still cleared.
  if (!video || job.tracks.empty() || job.tracks.front().kind != Kind::Video) checked.clear();
  return checked;
}

std::string TrackTitle(const MatroskaTrack& track, int number, const std::string& codec) {
  return KindWord(track.kind) + " track " + std::to_string(number) + " (" + codec + ", " +
         track.name + ")";
}

std::string ClipPlace(const MatroskaJob& job, std::size_t clip) {
  if (clip == 0) return "at the start";
  std::string place = "at the join to clip " + std::to_string(clip + 1);
  // clip counts from 0, so clip 1 reads "at the join to clip 2". The file name is added only when
  // that file exists.
  if (clip < job.series.files.size()) place += " (" + NamePart(job.series.files[clip]) + ")";
  return place;
}

// The rounded error is subtracted from the value already in sync_ms, so a second call adds to the
// first. An error of +10.4 ms moves the sync value by -10. Clips or tracks outside the table are
// skipped.
bool AddCorrections(const std::vector<TrackOffsets>& offsets, std::size_t clips,
                    MuxTweaks& tweaks) {
  bool added = false;
  for (const TrackOffsets& track : offsets) {
    for (std::size_t clip = 0; clip < clips; ++clip) {
      const std::optional<double> error = track.Error(clip);
      if (!error || std::abs(*error) <= kSyncToleranceMs) continue;
      const auto t = static_cast<std::size_t>(track.number - 1);
      if (clip >= tweaks.sync_ms.size() || t >= tweaks.sync_ms[clip].size()) continue;
      tweaks.sync_ms[clip][t] -= static_cast<int>(std::lround(*error));
      added = true;
    }
  }
  return added;
}

// Returns indices into offsets, not track numbers; each track is listed at most once.
std::vector<std::size_t> TracksOff(const std::vector<TrackOffsets>& offsets) {
  std::vector<std::size_t> off;
  for (std::size_t t = 0; t < offsets.size(); ++t) {
    for (std::size_t clip = 0; clip < offsets[t].in_file_ms.size(); ++clip) {
      const std::optional<double> error = offsets[t].Error(clip);
      if (error && std::abs(*error) > kSyncToleranceMs) {
        off.push_back(t);
        break;
      }
    }
  }
  return off;
}

std::vector<std::string> SyncLog(const MatroskaJob& job, const std::vector<TrackOffsets>& offsets,
                                 const MuxTweaks& tweaks) {
  std::vector<std::string> lines;
  std::vector<int> right;
  std::size_t joins = 0;
  for (const TrackOffsets& track : offsets) {
    const auto index = static_cast<std::size_t>(track.number - 1);
    const std::string title = TrackTitle(job.tracks[index], track.number, track.codec);
    // The number of joins is the largest number of measured clips minus one over all tracks.
    if (!track.in_file_ms.empty()) joins = std::max(joins, track.in_file_ms.size() - 1);
    bool corrected = false;
    for (std::size_t clip = 0; clip < tweaks.sync_ms.size(); ++clip) {
      // A positive sync value means mkvmerge had placed the track early, and the text says so. A
      // sync of 10 reads "placed 10.0 ms early by mkvmerge; corrected to " followed by Ms(10).
      const int sync = tweaks.sync_ms[clip][index];
      if (sync == 0) continue;
      corrected = true;
      std::string line = title + ": placed " + Size(sync) + " ms " + (sync > 0 ? "early" : "late") +
                         " by mkvmerge";
      if (clip > 0) line += " " + ClipPlace(job, clip);
      lines.push_back(line + "; corrected to " + Ms(sync));
    }
    const bool measured = std::any_of(track.in_file_ms.begin(), track.in_file_ms.end(),
                                      [](const auto& ms) { return ms.has_value(); });
    // A track counts as right only if it needed no correction, was measured at least once, and is
    // within the tolerance at every clip.
    if (!corrected && measured && TracksOff({track}).empty()) right.push_back(track.number);
  }
  if (!right.empty()) {
    std::string line = std::string(right.size() == 1 ? "Track " : "Tracks ") + NumberList(right) +
                       ": within " + Tolerance() + " of the source against the video at the start";
    if (joins == 1) line += " and after the join";
    if (joins > 1) line += " and after each of the " + std::to_string(joins) + " joins";
    lines.push_back(line + ".");
  }
  return lines;
}

std::string OutOfSyncMessage(const MatroskaJob& job, const std::vector<TrackOffsets>& offsets) {
  std::string tracks;
  // Only clips beyond the tolerance are named; each named clip gives the measured offset in the
  // file and the offset in the source.
  for (std::size_t t : TracksOff(offsets)) {
    const TrackOffsets& track = offsets[t];
    const auto index = static_cast<std::size_t>(track.number - 1);
    for (std::size_t clip = 0; clip < track.in_file_ms.size(); ++clip) {
      const std::optional<double> error = track.Error(clip);
      if (!error || std::abs(*error) <= kSyncToleranceMs) continue;
      tracks += (tracks.empty() ? "" : "; ") +
                TrackTitle(job.tracks[index], track.number, track.codec) + " " +
                ClipPlace(job, clip) + ": " + Ms(*track.in_file_ms[clip]) +
                " against the video, the source " + Ms(*track.in_source_ms[clip]);
    }
  }
  return "The Matroska file \"" + job.output + "\" is out of sync: " + tracks +
         ". mkvmerge's placement could not be corrected to within " + Tolerance() +
         "; the file is kept as it is.";
}

}  // namespace vantrel

namespace vantrel {

std::optional<SyncOutcome> MuxInSync(const MatroskaJob& job,
                                     const std::vector<std::vector<int>>& ids,
                                     const std::string& made, const std::string& probe,
                                     const MuxRun& run, const ChapterSetter& set_chapters,
                                     const Reporter& report) {
  const std::size_t files = job.series.files.size();
  MuxTweaks tweaks;
  tweaks.sync_ms.assign(files, std::vector<int>(job.tracks.size(), 0));
  const std::vector<CheckedTrack> checked = CheckedTracks(job);
  SyncOutcome outcome;
  // When nothing can be measured, there is one plain mux: offsets stay empty and in_sync stays
  // true.
  if (checked.empty()) {
    if (!run(job, ids, made, tweaks, {})) return std::nullopt;
    outcome.sync_ms = tweaks.sync_ms;
    return outcome;
  }
  // The first seconds of the first clip show how mkvmerge places the tracks
  // at the start. They are muxed and measured while the whole file is muxed
  // without corrections, mostly the right way.
  MatroskaJob head = job;
  // The probe uses the first file alone, without title or chapters, because its file only serves
  // the measurement.
  head.series.files.resize(1);
  head.file_streams.resize(1);
  head.title.clear();
  head.chapters.clear();
  // probing is copied before any correction is added, so the probe shows mkvmerge's own placement.
  MuxTweaks probing = tweaks;
  probing.probe_seconds = kProbeSeconds;
  std::vector<CheckedTrack> first_clip = checked;
  for (CheckedTrack& track : first_clip) track.source_ms.resize(1);
  bool correct_first = false;
  // Runs inside the first mux of the whole file. Returning false stops that mux, either because
  // the probe was cancelled or because it found corrections. correct_first tells the two cases
  // apart.
  auto probe_first = [&] {
    if (!run(head, {ids.front()}, probe, probing, {})) return false;  // cancelled
    correct_first = AddCorrections(MeasureOffsets(probe, 1, first_clip, 1), 1, tweaks);
    return !correct_first;
  };

  // The joins are found by the chapters mkvmerge marks them with.
  tweaks.mark_clips = files > 1;
  // A stopped mux with corrections found is restarted with them. Without corrections found, the
  // stop was a cancel.
  if (!run(job, ids, made, tweaks, probe_first)) {
    if (!correct_first) return std::nullopt;  // cancelled
    if (!run(job, ids, made, tweaks, {})) return std::nullopt;
  }
  outcome.offsets = MeasureOffsets(made, 1, checked, files);
  // The fallback mux runs only if some track is off and a correction could really be added.
  // Otherwise the file is kept as it is.
  if (!TracksOff(outcome.offsets).empty() && AddCorrections(outcome.offsets, files, tweaks)) {
    report.log("The tracks are placed otherwise than the first seconds showed: muxing again.");
    if (!run(job, ids, made, tweaks, {})) return std::nullopt;
    outcome.offsets = MeasureOffsets(made, 1, checked, files);
  }
  // The chapters marking the joins are replaced only after all measuring is done, since the
  // measurement relies on them.
  if (tweaks.mark_clips && !set_chapters(made)) return std::nullopt;
  for (const std::string& line : SyncLog(job, outcome.offsets, tweaks)) report.log(line);
  outcome.sync_ms = tweaks.sync_ms;
  outcome.in_sync = TracksOff(outcome.offsets).empty();
  return outcome;
}

}  // namespace vantrel
