// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/EveryTitle.h"

namespace vantrel {

// Each title that was not made is reported on stderr as soon as its report comes back, while later
// titles are still being made; made titles are only summarised at the end.
int RunEveryTitle(const Arguments& a, const ReadOptions& options, const ReadHooks& hooks,
                  AppState& state, CliHost& host, const Reporter& report) {
  EveryTitleRequest request{a.target, a.output.value_or(""), a.force, a.json, options};
  EveryTitleHooks every;
  every.read = hooks;
  every.title_finished = [&host](const TitleFileReport& made) {
    if (made.state == TitleFileState::NotMade) host.WriteError(TitleFileSummary(made));
  };
  const std::vector<TitleFileReport> reports = MakeEveryTitle(state, request, report, &host, every);
  // Called before the summaries go to stdout. From here on, Finish reports as incomplete only the
  // outputs that a stop signal cut short.
  host.OperationFinished();
  if (a.json) {
    host.WriteText(TitleFileReports(reports).dump(2) + "\n");
  } else {
    for (const TitleFileReport& made : reports) host.WriteLine(TitleFileSummary(made));
  }
  // After a stop signal the exit status tells of the signal.
  if (CliHost::StopSignal() != 0) return 0;
  // A warning counts as a failure too, so a file that mkvmerge warned about is kept but the status
  // is 1. An empty list of reports gives 0.
  for (const TitleFileReport& made : reports) {
    if (made.state == TitleFileState::NotMade || !made.warnings.empty()) return 1;
  }
  return 0;
}

}  // namespace vantrel
