// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The subpictures of a Matroska file as VobSub tracks.
//
// mkvmerge cannot read HD DVD subpictures out of the EVO files, so Vantrel
// cuts their units itself (Demux, as VobSub pairs in the run's private
// folder), and mkvmerge reads them as Matroska files of one track each made
// from the pairs (SubtitleMatroska.h). A pair's times must put each unit
// where it stands against the video in the source, also after each join,
// where mkvmerge shifts every file by an amount only it knows. So the
// Matroska file is made in two runs of mkvmerge:
//  1. the video and audio of the series, as without subpictures, with a
//     chapter generated at the start of each appended file: its time is
//     that of the file's first video frame (or, without video, its first
//     audio frame) in the Matroska file;
//  2. that file with the subtitle tracks, whose times are the chapter of each unit's
//     file plus the unit's distance in the source from the first frame of
//     that track in that file; the title's chapters and name are added here.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "operations/Matroska.h"

namespace vantrel {

// The language of each subpicture slot: that of the title's Subtitle track
// of the slot, when mkvmerge knows it as an ISO 639-1 code; else empty.
std::array<std::string, 16> SubpictureLanguages(const PlaylistTitle& title);

// The VobSub tracks of the ticked subpicture slots: those the title lists,
// in the order of its Subtitle tracks, then the others in slot order. Each
// is named by its Subtitle track's description, else by its label, and has
// that track's language (as SubpictureLanguages); none is the default track.
std::vector<MatroskaTrack> SubpictureTracks(const Selection& selection, const Labels& labels,
                                            const PlaylistTitle* title);

// The starts of the files in a Matroska file, as mkvextract writes chapters
// in the simple format ("CHAPTER01=00:00:03.051", one name line after each):
// the times in nanoseconds, in order. Nothing when a line is neither a time
// nor a name, or the numbers do not run 01, 02, ...
std::optional<std::vector<int64_t>> ParseSimpleChapters(const std::string& text);

// A unit's time in the Matroska file, in milliseconds rounded to the
// nearest: the start of its file there (ns) plus the unit's PTS less that
// file's anchor PTS (the low 32 bits, as a signed distance).
int64_t UnitMilliseconds(int64_t file_start_ns, uint32_t unit_pts, uint32_t anchor_pts);

// The VobSub side of one Matroska run; it lives through the run.
class VobSubTracks {
 public:
  // Names its files in the run's private folder through `scratch_file`
  // (which returns the path of a file name there, removed with the folder).
  VobSubTracks(const MatroskaJob& job,
               const std::function<std::string(const std::string&)>& scratch_file);

  // The file of mkvmerge's first run.
  const std::string& FirstRun() const { return first_run_; }
  // What mkvmerge's first run also needs: a chapter at each file's start.
  static std::vector<std::string> FirstRunArguments();

  // After the first run: cuts the units (Demux into the private folder),
  // reads the files' starts (mkvextract), writes the .idx files and turns
  // each pair into a Matroska file of its track (SubtitleMatroska.h: mkvmerge
  // would rewrite HD DVD's units out of a pair). A track in which no unit
  // begins is left out, and the log says so ("LABEL: no subpicture unit
  // begins in these files; the track is left out."). Returns mkvmerge's
  // arguments for the second run into `output` (the private file); nothing
  // after a cancel. Throws Error "Cannot create file "<output>". REASON" when
  // mkvextract fails, the starts cannot be matched to the files or a track
  // cannot be written.
  std::optional<std::vector<std::string>> Prepare(AppState& state, const ReadOptions& options,
                                                  const Reporter& report, const std::string& output,
                                                  const std::string& chapter_file);

 private:
  const MatroskaJob& job_;
  std::string first_run_;
  std::string starts_;                // mkvextract's chapters of the first run
  std::vector<std::string> indexes_;  // per subtitle track
  std::vector<std::string> tracks_;   // per subtitle track, its Matroska file
  std::string folder_;
};

}  // namespace vantrel
