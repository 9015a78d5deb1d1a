// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// FFmpeg's tools as independent readers of a Matroska file made of the sample
// disc's "Episodes 1-3" title: where each audio track stands against the
// video at the start and after each join, compared with the source.

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::fixture {

// What mkvmerge reads of a Matroska file (mkvmerge -J), without what differs
// from one run to the next or names the file: file names, UIDs and dates.
nlohmann::json MkvmergeReading(const std::string& mkv);

// An audio track's start against the video in one clip: in the Matroska file
// (its first packet of the clip less the video's first packet of the clip)
// and in the clip's EVO file (the difference of ffprobe's start times).
struct ClipOffset {
  std::string clip;
  std::string codec;       // ffprobe's codec of the stream in the EVO file
  double in_matroska = 0;  // seconds
  double in_source = 0;    // seconds
};

// The offsets of the five audio tracks of title 4 in `mkv`, which holds the
// video and then audio slots 0 to 4 of `clips`, appended in order. A clip's
// first packet of a track is found by the bytes (audio: as FFmpeg copies the
// stream, LPCM as the PCM it decodes to) and frames (video) the clips before
// hold; a packet that spans a join, or packets left over at the end, are
// test failures. `scratch` is a folder for FFmpeg's copies.
std::vector<ClipOffset> EpisodeOffsets(const std::string& mkv,
                                       const std::vector<std::string>& clips,
                                       const std::string& scratch);

// A subpicture unit of title 4 in the Matroska file: its time against the
// video's first packet of its clip there, and in the clip's EVO file (the
// unit's PTS less the video's start time, as ffprobe reads them).
struct UnitTime {
  std::string clip;
  std::string stream;      // ffprobe's id in the EVO: "0x20" or "0x21"
  double in_matroska = 0;  // seconds
  double in_source = 0;    // seconds
};

// The units of the subpicture streams `streams` in `mkv`, each given as the
// stream index of its track there (the video is stream 0, the subtitle
// tracks come last and in this order) and ffprobe's id of its stream in the
// clips ("0x20"). Each track's packets must be the units FFmpeg reads from
// the clips, one for one with the same sizes, and its bytes copied out
// ("ffmpeg -map 0:s:N -c copy -f data") those it copies out of the clips;
// otherwise test failures.
std::vector<UnitTime> UnitTimes(const std::string& mkv, const std::vector<std::string>& clips,
                                const std::vector<std::pair<int, std::string>>& streams);

// UnitTimes of title 4's two subpicture streams (0x20, 0x21), whose
// subtitle tracks follow the video and the five audio tracks.
std::vector<UnitTime> EpisodeUnitTimes(const std::string& mkv,
                                       const std::vector<std::string>& clips);

}  // namespace vantrel::fixture
