// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Keeping a Matroska file in sync with its source. mkvmerge does not always
// place a track where the source has it (on VC-1 whose pictures each start a
// packet, some versions put the video of the first clip late), so the file is
// measured (MatroskaCheck.h) and a track that is off is corrected with
// mkvmerge's own "--sync TID:ms":
// 1. a probe mux of the first seconds of the first clip finds the
//    corrections before the long mux, so a long title is muxed once;
// 2. the whole file is muxed with them and measured at the start and at the
//    first frame of every further clip;
// 3. a track still off is corrected in a second mux, the fallback;
// 4. a track still off then leaves the file out of sync: an error.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Run.h"
#include "operations/MatroskaCheck.h"

namespace vantrel {

struct MatroskaJob;
struct MatroskaTrack;

// What a mux asks of mkvmerge beyond the job.
struct MuxTweaks {
  // "--sync TID:ms" for each file of the series and each job track; 0 none.
  std::vector<std::vector<int>> sync_ms;
  // mkvmerge marks where each appended file begins with a chapter
  // ("--generate-chapters when-appending"); the job's chapters are set
  // afterwards (mkvpropedit).
  bool mark_clips = false;
  // More than 0: the first file alone, its first this many seconds.
  int probe_seconds = 0;
};

// How long the probe mux runs into the first clip.
inline constexpr int kProbeSeconds = 5;

// The job's tracks as the check compares them: track number t + 1 for job
// track t, with each stream's first PTS against the video's in each file of
// the series (job.file_streams). Empty when the job has no video track or
// Read EVO's facts per file are not there: then nothing can be measured.
std::vector<CheckedTrack> CheckedTracks(const MatroskaJob& job);

// The track as the log names it: "Audio track 2 (E-AC-3, Deutsch)".
std::string TrackTitle(const MatroskaTrack& track, int number, const std::string& codec);

// Where a clip begins, for the log: "at the start", "at the join to clip 2
// (CONCERT_2.EVO)".
std::string ClipPlace(const MatroskaJob& job, std::size_t clip);

// Adds to `tweaks.sync_ms` the correction of every track that the
// measurement finds more than kSyncToleranceMs off at a clip below `clips`;
// a correction of clip 0 belongs to the first file's track, that of clip k to
// the k-th file's. True when any was added.
bool AddCorrections(const std::vector<TrackOffsets>& offsets, std::size_t clips, MuxTweaks& tweaks);

// The tracks more than kSyncToleranceMs off at any clip.
std::vector<std::size_t> TracksOff(const std::vector<TrackOffsets>& offsets);

// The log lines of a measured file: one per correction applied, as
// "Audio track 2 (E-AC-3, Deutsch): placed 10.0 ms early by mkvmerge;
// corrected to +10.0 ms", and one line for the tracks that were right.
std::vector<std::string> SyncLog(const MatroskaJob& job, const std::vector<TrackOffsets>& offsets,
                                 const MuxTweaks& tweaks);

// The error of a file left out of sync, naming each track that is off and its
// offsets where it is.
std::string OutOfSyncMessage(const MatroskaJob& job, const std::vector<TrackOffsets>& offsets);

// What MuxInSync made.
struct SyncOutcome {
  std::vector<TrackOffsets> offsets;      // as the file has them; empty when not measured
  std::vector<std::vector<int>> sync_ms;  // the corrections applied (MuxTweaks::sync_ms)
  bool in_sync = true;                    // every measured track within the tolerance
};

// Work done while mkvmerge runs, once, right after it starts: true lets it
// go on; false stops it, and its run returns false.
using WhileMuxing = std::function<bool()>;
// One run of mkvmerge: the job (or its first file alone, for a probe) with
// mkvmerge's track ids of each file, into a file, with the tweaks, and what
// is done meanwhile (may be empty). False after a cancel or when `meanwhile`
// stopped it; throws Error when mkvmerge fails.
using MuxRun = std::function<bool(const MatroskaJob&, const std::vector<std::vector<int>>&,
                                  const std::string&, const MuxTweaks&, const WhileMuxing&)>;
// Sets the job's chapters (or none) in a made file in place of those
// mkvmerge marked the clips with. False after a cancel.
using ChapterSetter = std::function<bool(const std::string&)>;

// Makes `made` in sync as the steps above say: a probe into `probe` when the
// job can be measured, the mux, its measurement, the fallback mux; logs what
// was measured and done. The probe runs while the mux of the whole file
// starts as it would without corrections: that mux goes on when the probe
// finds nothing to correct, and starts again with the corrections when it
// does, so the file is made once either way. Nothing after a cancel.
std::optional<SyncOutcome> MuxInSync(const MatroskaJob& job,
                                     const std::vector<std::vector<int>>& ids,
                                     const std::string& made, const std::string& probe,
                                     const MuxRun& run, const ChapterSetter& set_chapters,
                                     const Reporter& report);

}  // namespace vantrel
