// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What every operation on streams begins with, as one operation that both
// front ends call: a source (with Read XPL on a playlist, if asked) or a
// disc's title read into its streams, labelled and ticked.
//
// For a title: the disc is opened and its playlist read, the title found,
// each of its clips checked, the clips become the series, Read EVO reads
// them whole and the title's labels are logged:
//
//   Title 4 "Episodes 1-3" labels the streams:
//      VC-1.stream.0
//      ...
//
// For a source: Read EVO reads it (and its follow-on file when the options
// say so), then Read XPL on the playlist, when one is given, labels the
// streams.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/Options.h"
#include "engine/Run.h"
#include "host/Roles.h"
#include "operations/ReadEvo.h"
#include "operations/Rules.h"
#include "operations/Title.h"

namespace vantrel {

struct ReadRequest {
  std::string target;               // SOURCE, or DISC when `title` is given
  std::optional<int> title;         // the title of the disc to read
  std::optional<std::string> xpl;   // a source's playlist: Read XPL after Read EVO
  ReadOptions options;              // a title's clips are always read whole
};

// What a front end is told between the steps: the warnings to show (a
// playlist entry left out, a track without a slot) and whether to go on
// after a step.
struct ReadHooks {
  // The text of one warning, such as "<playlist>: <what>".
  std::function<void(const std::string&)> warning;
  // True when no further step is to start; by default after a cancel.
  std::function<bool()> stopped;
};

struct ReadOutcome {
  std::optional<Disc> disc;       // for a title
  std::optional<TitleRun> title;  // for a title
  SourceSeries series;            // the files read
  ReadEvoResult found;
  // The tracks that labelled the streams (the title's, or Read XPL's); none
  // without either.
  std::vector<ListedTrack> listed;
  // The slots as Read EVO ticked them, or as the listed tracks tick them.
  StreamSelection selection;
  bool stopped = false;  // a step was cut short: what follows is not to run
};

// The disc's playlist warnings, each as "<playlist>: <warning>".
void WarnOfDisc(const Disc& disc, const ReadHooks& hooks);

// Reads the request's source or title, step after step as above. Throws
// Error as OpenDisc, FindDiscTitle, CheckClips, ReadEvo and ReadXpl do;
// nothing is read before every clip of a title was found.
ReadOutcome ReadSource(AppState& state, const ReadRequest& request, const Reporter& report,
                       const ReadHooks& hooks = {});

// The title-run steps of ReadSource on a disc already open: find the title,
// check its clips, Read EVO over them, log the labels.
ReadOutcome ReadTitle(AppState& state, const Disc& disc, int number, const ReadOptions& options,
                      const Reporter& report, const ReadHooks& hooks = {});

// The labels a title gives the streams, logged after its Read EVO.
void LogTitleLabels(const TitleRun& run, const Reporter& report);

}  // namespace vantrel
