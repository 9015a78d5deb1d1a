// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Where a made Matroska file places each track against the video, read back
// with FFmpeg's libavformat: at the start, and at the first frame of every
// further clip of the series. Only the packets around those points are read;
// the cues lead to each join. What the source says (each stream's first PTS
// against the video's, file by file) is compared with what the file holds.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/Selection.h"

namespace vantrel {

// How far a track may stand from its source's offset: Matroska keeps time
// stamps in whole milliseconds, so two tracks' rounding alone may part them
// by up to this much.
inline constexpr double kSyncToleranceMs = 1.0;

// A track of the file as the check is told of it.
struct CheckedTrack {
  int number = 0;  // the Matroska track number (TrackNumber, 1 for the first)
  Kind kind = Kind::Audio;
  // The stream's first PTS less the video's in each file of the series, in
  // milliseconds; nothing where the file lacks the stream or a time stamp.
  // The video track's are 0.
  std::vector<std::optional<double>> source_ms;
};

// A track's offsets against the video, at the start (clip 0) and at the first
// frame of each further clip: as the source has them and as the file does.
struct TrackOffsets {
  int number = 0;
  Kind kind = Kind::Audio;
  std::string codec;  // "E-AC-3", "DTS", "TrueHD", "VC-1", "VobSub", ...
  std::vector<std::optional<double>> in_source_ms;
  std::vector<std::optional<double>> in_file_ms;  // nothing where it was not found

  // The file's offset less the source's at clip k; nothing where either is
  // unknown.
  std::optional<double> Error(std::size_t clip) const;
};

// Where the clips begin in the file: the first video frame of each, in
// milliseconds, as mkvmerge marks it with the chapters it generates when
// appending ("--generate-chapters when-appending").
struct ClipStarts {
  std::vector<double> video_ms;
};

// Measures the tracks of `path`, a Matroska file of `clips` clips whose
// video is track `video` and whose chapters (when clips > 1) are those
// mkvmerge generated at each appended file. Throws Error "Cannot read file
// "<path>". <reason>" when libavformat cannot open it, a track is not in it,
// or its chapters do not mark the clips.
std::vector<TrackOffsets> MeasureOffsets(const std::string& path, int video,
                                         const std::vector<CheckedTrack>& tracks,
                                         std::size_t clips);

// What a Matroska file says of itself, from its header: each track (in the
// order of their numbers) and the chapters.
struct MatroskaFacts {
  struct Track {
    std::string codec;  // as TrackOffsets::codec
    bool default_track = false;
  };
  struct Chapter {
    double start_ms = 0;
    std::string name;
  };
  std::vector<Track> tracks;
  std::vector<Chapter> chapters;
};

// Reads the facts of `path`. Throws Error "Cannot read file "<path>".
// <reason>" as MeasureOffsets.
MatroskaFacts ReadMatroskaFacts(const std::string& path);

// The offsets as one line of text, "+10.0 ms" (one decimal, signed unless 0).
std::string OffsetText(double ms);

}  // namespace vantrel
