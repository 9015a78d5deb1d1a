// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A disc title as a run of the operations: its clips, in playing order, are
// the source series; its tracks label the streams as Read XPL labels them;
// its chapters go beside the streams a Demux writes.

#include <string>
#include <vector>

#include "engine/Run.h"
#include "host/Roles.h"
#include "operations/Chapters.h"
#include "playlist/PlaylistModel.h"
#include "playlist/Xpl.h"

namespace vantrel {

// A disc's playlist, read into its model, and where the disc's files are.
struct Disc {
  DiscPaths paths;
  PlaylistModel model;
};

// The disc named by its folder (the one holding ADV_OBJ and HVDVD_TS, with or
// without a trailing '/') or by its playlist file, with its playlist read.
// Throws Error as LocateDisc and ReadPlaylist do.
Disc OpenDisc(const std::string& disc);

// The title with this titleNumber. Throws Error "Title N is not in playlist
// "<path>". It has titles 1, 2, 3." (or "It has no titles.").
const PlaylistTitle& FindDiscTitle(const Disc& disc, int number);

// A track's label as Read XPL gives it: the attribute item's codec, for
// audio "." and the channels and "ch" when the item gives channels, then
// ".stream." and the slot; for audio and subtitles the slot in two digits
// (from 10 on as it is) and "." and the description: "VC-1.stream.0",
// "DD+.6ch.stream.00.English", "2bitRLC.stream.01.Deutsch".
std::string TrackLabel(Kind kind, int slot, const PlaylistTrack& track);

// What a run over a whole title reads and how it labels the streams.
struct TitleRun {
  PlaylistTitle title;
  // ClipPath of each clip, in playing order; the base name joins the clips'
  // names with "_" (EPISODE_1_EPISODE_2_EPISODE_3).
  SourceSeries series;
  // The tracks as Read XPL lists them: video track N is video slot N - 1,
  // audio and subtitle streamNumber N slot N - 1, numbers 1 to 16 only; each
  // slot once, the first track kept. In order video, audio, subtitles, each
  // by track number.
  std::vector<ListedTrack> tracks;
  // One message for each track left without a slot (a number outside 1 to
  // 16, a slot taken by an earlier track), for the front end to show.
  std::vector<std::string> skipped;
};

// The run of title `number` of the disc. Throws Error as FindDiscTitle.
TitleRun MakeTitleRun(const Disc& disc, int number);

// Opens each clip's EVO file once, in order, and closes it again, so that a
// run over the title stops before it reads or creates anything when one is
// missing or cannot be read. Throws Error "Clip N of title T is missing:
// "<path>"." for a file that does not exist, else the file layer's error
// ("Cannot open file "<path>". <reason>").
void CheckClips(const TitleRun& run);

// The title that Read XPL selects for a source: it looks for the base name
// of the last run (job.base_name), then for the source's own base name
// (after a run over a follow-on file), as whole file names in the playlist's
// tag lines (NamesFile), and takes the title around the first line that
// names it. Here the names are looked for in the clips' src, title by title
// in playlist order, so the
// model title that plays the source is found: the same title on every disc
// whose playlist names its EVO files only in the clips (a name appearing
// first in a comment or another attribute can lead Read XPL elsewhere).
// nullptr when no title's clip names either name.
const PlaylistTitle* TitleOfSource(const PlaylistModel& model, const PlaylistJob& job);

// Writes the chapter file of `title` to `path` through the output layer:
// created or emptied, locked while written, logged as "Creating <path>"; a
// path that is the playlist or one of the title's clips (through links) is
// refused as an open source is ("Cannot create file "<path>". Resource
// temporarily unavailable"). Throws Error "Title N has no chapters." for a
// title without any, before anything is created.
void SaveChapterFile(const Disc& disc, const PlaylistTitle& title, ChapterFormat format,
                     const std::string& path, const Reporter& report);

}  // namespace vantrel
