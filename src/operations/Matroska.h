// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A title, or a source with its follow-on file, as one Matroska file made by
// mkvmerge (MKVToolNix): the selected video and audio streams of every file
// of the series appended in order, with track names, languages, the default
// audio track, chapters and the segment title; the selected subpictures,
// which Matroska cannot carry, as .sup files beside it.
//
// mkvmerge reads the EVO files itself. It keeps each stream's first time
// stamp against the others in every file and, appending file after file,
// shifts all streams of a file by one amount, so each audio track's offset
// against the video stays the source's also after a join where the clock
// restarts or jumps. Vantrel's job is to choose the tracks, map its slots to
// mkvmerge's track ids, describe them, and run mkvmerge so that progress,
// warnings and a cancel reach the front end.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Options.h"
#include "engine/Run.h"
#include "engine/Selection.h"
#include "host/Roles.h"
#include "operations/Demux.h"
#include "operations/MatroskaCheck.h"
#include "operations/ReadEvo.h"
#include "playlist/PlaylistModel.h"

namespace vantrel {

struct AppState;

// The Debian package that holds mkvmerge, named in the error when it is
// missing.
inline constexpr char kMkvmergePackage[] = "mkvtoolnix";

// The mkvmerge program on the PATH. Throws Error "Cannot run mkvmerge. It is
// not on the PATH; install the Debian package "mkvtoolnix"." when there is
// none.
std::string FindMkvmerge();
// The same for mkvpropedit, of the same package.
std::string FindMkvpropedit();

// A video or audio stream as a Matroska track.
struct MatroskaTrack {
  Kind kind = Kind::Video;
  int slot = 0;
  // The PES stream id and, for private stream 1 and VC-1, the byte that tells
  // the stream apart: how the stream is found among mkvmerge's tracks.
  uint8_t stream_id = 0;
  std::optional<uint8_t> sub_id;
  std::string label;     // the slot's label, as Demux names its file
  std::string name;      // the track name
  std::string language;  // an ISO 639-1 code, or empty for none
  bool default_track = false;

  bool operator==(const MatroskaTrack&) const = default;
};

// The tracks of a selection, in the order they are written: the selected
// video slots, then the selected audio slots, each in slot order. Each is
// named by the playlist track of its slot in `title` when that has a
// description, else by its label; its language is that track's when it is
// an ISO 639-1 code that mkvmerge knows (none otherwise). The first
// audio track is the default one. Throws Error "No stream was found in audio
// slot N." for a selected slot that Read EVO found no stream in.
std::vector<MatroskaTrack> MatroskaTracks(const std::vector<FoundStream>& found,
                                          const Selection& selection, const Labels& labels,
                                          const PlaylistTitle* title);

// The title whose clips are the files of the series, in order (compared by
// file name, ignoring case), or nullptr.
const PlaylistTitle* TitleOfSeries(const PlaylistModel& model, const SourceSeries& series);

// What the Matroska operation makes.
struct MatroskaJob {
  SourceSeries series;                // the files, in playing order
  std::vector<MatroskaTrack> tracks;  // video and audio, in the order written
  // What Read EVO found in each file (ReadEvoResult::file_streams), when
  // known: files with the same streams are identified once, and each
  // stream's first PTS is what the made file is measured against. Empty:
  // every file is identified, and the file is not measured.
  std::vector<std::vector<FoundStream>> file_streams;
  // The subpicture slots written as .sup files beside the Matroska file, and
  // their labels (labels.subpicture) and extension.
  std::array<bool, 16> subpictures{};
  Labels labels;
  std::string subpicture_extension = "sup";
  std::string chapters;  // a Matroska chapter file (XML); empty for none
  std::string title;     // the segment title; empty for none
  std::optional<int> title_number;  // the playlist title's number, when one plays the files
  std::string output;    // the Matroska file
};

// The Matroska file of a series when none is named: the series' base name and
// ".mkv" in `folder` (the working directory when empty).
std::string DefaultMatroskaName(const std::string& folder, const SourceSeries& series);

struct MatroskaResult {
  std::string output;                    // the Matroska file; empty after a cancel
  std::vector<std::string> subpictures;  // the .sup files created
  std::vector<std::string> warnings;     // mkvmerge's warnings, as logged
  bool cancelled = false;
  // The made file measured: each track but the first video's offsets at the
  // start and at each join (MatroskaCheck.h), and the "--sync" correction
  // applied to each job track in each file of the series (0 for none).
  std::vector<TrackOffsets> offsets;
  std::vector<std::vector<int>> sync_ms;
};

// What a front end asks for, as values: the Matroska file of a source's
// series or of a disc's title, with the streams it ticked. The window and
// vantrel-cli fill it after Read EVO (and Read XPL, or a title's labels):
//
//   source:     series = FollowOnSeries(source, options.continue_series),
//               title = the title whose clips are exactly those files
//               (TitleOfSeries), if any
//   disc title: series = TitleRun::series, title = TitleRun::title
//
// and hand it to MakeMatroska below with the same roles as Demux.
struct MatroskaRequest {
  SourceSeries series;  // the files, in playing order
  // The streams Read EVO found (ReadEvoResult::streams, what the slots show):
  // how each ticked slot is found among mkvmerge's tracks.
  std::vector<FoundStream> streams;
  // What it found in each file (ReadEvoResult::file_streams); may be empty,
  // then mkvmerge identifies every file and the made file is not measured.
  std::vector<std::vector<FoundStream>> file_streams;
  Selection selection;  // the ticked slots (StreamSelection::Ticked())
  Labels labels;        // their labels (StreamSelection::LabelsOf())
  // The title that plays the series: track names and languages, chapters
  // (named in the playlist's default language) and the segment title.
  std::optional<PlaylistTitle> title;
  std::string default_language;
  // The Matroska file; an existing folder, or empty for the working
  // directory, takes the series' base name and ".mkv".
  std::string output;
};

// The job of a request: its tracks (MatroskaTracks), subpictures, chapters,
// title and output file. Throws Error as MatroskaTracks.
MatroskaJob PlanMatroska(const MatroskaRequest& request);

// The operation as a front end runs it: MakeMatroska of PlanMatroska's job.
MatroskaResult MakeMatroska(AppState& state, const MatroskaRequest& request,
                            const ReadOptions& options, const Reporter& report,
                            OutputWatcher* watcher = nullptr);

// Makes the Matroska file of the job:
// 1. refuses an output that is a file of the series or no regular file, and
//    a selected stream that mkvmerge does not find in a file of the series
//    (mkvmerge identifies each file, panel 0 "Identifying NAME", apart from
//    a file in which Read EVO found the same streams as in one identified
//    before: it has the same track ids);
// 2. runs mkvmerge (no shell) into a private folder inside the output's
//    folder, logging "Creating <output>" and one line per track; its
//    progress goes to status panel 1 as "N/M Mbytes, Remaining time:
//    H:MM:SS". While mkvmerge runs the Cancel control is on and the event
//    loop runs (HandBack) after each progress report and at least every
//    tenth of a second: a cancel stops mkvmerge (SIGTERM, SIGKILL after two
//    seconds), logs "Cancelled: <output> was not made." and leaves nothing
//    behind;
// 3. moves the finished file into place over any older one, so the output
//    never holds a part of a file (the watcher hears of it as created and
//    complete, and of the private folder while it exists);
// 4. writes the selected subpictures through Demux, named after the
//    Matroska file ("Episodes.mkv": "Episodes.Subpicture.00.sup").
// With Read EVO's facts of each file (job.file_streams) and a video track,
// the placement of every other track is measured and corrected
// (MatroskaSync.h) before the file is moved into place; a file that stays
// out of sync is kept, and Error tells which tracks are off.
// mkvmerge's warnings are logged ("mkvmerge warning: <output>: TEXT") and
// returned; the file is kept. Throws Error "Cannot create file "<output>".
// mkvmerge: TEXT" when mkvmerge fails; the private folder is removed however
// the run ends.
MatroskaResult MakeMatroska(AppState& state, const MatroskaJob& job, const ReadOptions& options,
                            const Reporter& report, OutputWatcher* watcher = nullptr);

}  // namespace vantrel
