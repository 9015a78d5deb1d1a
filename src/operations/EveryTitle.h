// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Every title of a disc as a Matroska file of its own, in title order, into
// one folder: what `vantrel-cli mkv DISC --all` and the window's "Make every
// title…" run. Each title is read and made as `mkv DISC --title N` makes it
// (ReadTitle, then MakeMatroska with all the title's tracks).

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/Options.h"
#include "engine/Run.h"
#include "host/Roles.h"
#include "operations/ReadSource.h"
#include "operations/Title.h"

namespace vantrel {

// The file name of a title's Matroska file: "Title 04 - Episodes 1-3.mkv",
// the number in two digits or more, the display name made fit for a file
// name as labels are (FileNameText); "Title 04.mkv" for a title without a
// name.
std::string TitleFileName(const PlaylistTitle& title);

// For each clip of the title, in order: true when its EVO file is not there.
std::vector<bool> MissingClips(const Disc& disc, const PlaylistTitle& title);

// What became of one title.
enum class TitleFileState {
  Made,       // the Matroska file was made
  Kept,       // the file was there already and was kept
  NotMade,    // a clip is missing or cannot be read, or the run failed
  Cancelled,  // a cancel stopped its run, or came before it
};

struct TitleFileReport {
  int number = 0;
  std::string name;    // the title's display name
  std::string output;  // the Matroska file, in the folder
  TitleFileState state = TitleFileState::NotMade;
  std::string message;                // why it was not made
  std::vector<std::string> warnings;  // mkvmerge's warnings
  // The mkv document of the file made (MatroskaDocument), when the request
  // asked for it; null otherwise.
  nlohmann::ordered_json file;
};

struct EveryTitleRequest {
  std::string disc;    // as OpenDisc takes it
  std::string folder;  // an existing folder; empty for the working directory
  bool force = false;  // make a title again although its file is there
  bool documents = false;  // fill each made title's TitleFileReport::file
  ReadOptions options;
};

// The roles of a run beyond the reporter's.
struct EveryTitleHooks {
  ReadHooks read;
  // Before each title is started: k of n (k from 1), and the bytes of the
  // clips of the titles made so far and of all titles to make.
  std::function<void(int k, int n, const PlaylistTitle& title, int64_t done_bytes,
                     int64_t total_bytes)>
      title_started;
  // After each title, with its report.
  std::function<void(const TitleFileReport& report)> title_finished;
};

// Makes the file of every title of the disc. A title whose clip is missing
// or cannot be opened is reported as not made, with the reason, before
// anything of it is read; a file that exists is kept unless `force`;
// a title whose run fails is reported and the next one started. A cancel
// ends the run: the title under way leaves no file and no later title
// starts. Throws Error as OpenDisc, and "Cannot make the titles' files in
// "<folder>". It is not a folder." for a folder that is none.
std::vector<TitleFileReport> MakeEveryTitle(AppState& state, const EveryTitleRequest& request,
                                            const Reporter& report, OutputWatcher* watcher,
                                            const EveryTitleHooks& hooks = {});

// The line that sums up one title:
//   Title 2 "Feature": made "out/Title 02 - Feature.mkv"
//   Title 4 "Episodes 1-3": kept "out/Title 04 - Episodes 1-3.mkv", which was there
//   Title 1: not made: Clip 2 of title 1 is missing: "disc/HVDVD_TS/X.EVO".
//   Title 3: cancelled, "out/Title 03.mkv" not made
// A made file mkvmerge warned about adds ", mkvmerge warned (N warnings)".
std::string TitleFileSummary(const TitleFileReport& report);

// The reports as a JSON array, one object per title: {"title", "name",
// "output", "state" ("made", "kept", "not made", "cancelled"), "message",
// "warnings", "file": the mkv document of the file made (MatroskaDocument),
// or null when the title was not made now or the request asked for none}.
nlohmann::ordered_json TitleFileReports(const std::vector<TitleFileReport>& reports);

}  // namespace vantrel
