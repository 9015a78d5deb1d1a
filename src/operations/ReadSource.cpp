// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/ReadSource.h"

#include "engine/FileNames.h"
#include "playlist/Xpl.h"

namespace vantrel {

namespace {

void Warn(const ReadHooks& hooks, const std::string& text) {
  if (hooks.warning) hooks.warning(text);
}

bool Stopped(const ReadHooks& hooks, const ReadOutcome& outcome) {
  return hooks.stopped ? hooks.stopped() : outcome.found.cancelled;
}

}  // namespace

void WarnOfDisc(const Disc& disc, const ReadHooks& hooks) {
  for (const std::string& warning : disc.model.warnings) {
    Warn(hooks, disc.paths.playlist + ": " + warning);
  }
}

void LogTitleLabels(const TitleRun& run, const Reporter& report) {
  std::string heading = "Title " + std::to_string(run.title.number);
  if (!run.title.name.empty()) heading += " \"" + run.title.name + "\"";
  report.log(heading + " labels the streams:");
  for (const ListedTrack& track : run.tracks) report.log("   " + track.label);
  report.log("");
}

namespace {

// Read EVO over the outcome's series, then the labels of its title or of
// Read XPL on `xpl`.
void ReadSeries(AppState& state, const ReadOptions& options, const std::optional<std::string>& xpl,
                const std::string& target, const Reporter& report, const ReadHooks& hooks,
                ReadOutcome& outcome) {
  ResetSelection(outcome.selection);
  outcome.found = ReadEvo(state, outcome.series, options, report);
  SelectFoundStreams(outcome.selection, outcome.found.streams);
  if (Stopped(hooks, outcome)) {
    outcome.stopped = true;
    return;
  }
  if (outcome.title) {
    outcome.listed = outcome.title->tracks;
    LogTitleLabels(*outcome.title, report);
  } else if (xpl) {
    // The title is found by the base name of the series just read, and by
    // the source's own name.
    const PlaylistJob job{*xpl, NamePart(*xpl), outcome.found.series.base_name, NamePart(target)};
    outcome.listed = ReadXpl(state, job, report).tracks;
    if (Stopped(hooks, outcome)) {
      outcome.stopped = true;
      return;
    }
  }
  if (outcome.title || xpl) {
    ResetSelection(outcome.selection);
    SelectListedTracks(outcome.selection, outcome.listed);
  }
}

}  // namespace

ReadOutcome ReadTitle(AppState& state, const Disc& disc, int number, const ReadOptions& options,
                      const Reporter& report, const ReadHooks& hooks) {
  // A title is read whole: its clips are the series, and every one must be
  // there before anything is read.
  ReadOutcome outcome;
  outcome.disc = disc;
  outcome.title = MakeTitleRun(disc, number);
  for (const std::string& skipped : outcome.title->skipped) Warn(hooks, skipped);
  CheckClips(*outcome.title);
  outcome.series = outcome.title->series;
  ReadOptions whole = options;
  whole.continue_series = true;
  ReadSeries(state, whole, std::nullopt, disc.paths.playlist, report, hooks, outcome);
  return outcome;
}

ReadOutcome ReadSource(AppState& state, const ReadRequest& request, const Reporter& report,
                       const ReadHooks& hooks) {
  if (request.title) {
    const Disc disc = OpenDisc(request.target);
    WarnOfDisc(disc, hooks);
    return ReadTitle(state, disc, *request.title, request.options, report, hooks);
  }
  ReadOutcome outcome;
  outcome.series = FollowOnSeries(request.target, request.options.continue_series);
  if (request.xpl) outcome.series.also_read.push_back(*request.xpl);  // never an output of the run
  ReadSeries(state, request.options, request.xpl, request.target, report, hooks, outcome);
  return outcome;
}

}  // namespace vantrel
