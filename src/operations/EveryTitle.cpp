// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/EveryTitle.h"

#include <sys/stat.h>

#include <cerrno>

#include "engine/Error.h"
#include "engine/FileNames.h"
#include "operations/Matroska.h"
#include "operations/MatroskaJson.h"

namespace vantrel {

namespace {

// lstat does not follow a link, so a dangling link also counts as existing and its file is kept
// unless force is set.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// A clip whose stat fails adds nothing, so the byte total only estimates progress.
int64_t ClipBytes(const Disc& disc, const PlaylistTitle& title) {
  int64_t bytes = 0;
  for (const PlaylistClip& clip : title.clips) {
    struct stat st {};
    if (::stat(ClipPath(disc.paths, clip).c_str(), &st) == 0) bytes += st.st_size;
  }
  return bytes;
}

std::string Heading(const TitleFileReport& report) {
  std::string text = "Title " + std::to_string(report.number);
  if (!report.name.empty()) text += " \"" + report.name + "\"";
  return text;
}

// NotMade breaks out to the closing return, so it gives "not made", like any value outside the
// four.
const char* StateName(TitleFileState state) {
  switch (state) {
    case TitleFileState::Made:
      return "made";
    case TitleFileState::Kept:
      return "kept";
    case TitleFileState::NotMade:
      break;
    case TitleFileState::Cancelled:
      return "cancelled";
  }
  return "not made";
}

// Reads and makes one title whose clips are all there.
void MakeTitle(AppState& state, const Disc& disc, const EveryTitleRequest& request,
               const Reporter& report, OutputWatcher* watcher, const EveryTitleHooks& hooks,
               TitleFileReport& made) {
  const ReadOutcome read = ReadTitle(state, disc, made.number, request.options, report, hooks.read);
  // A stopped or cancelled read makes no Matroska file; the caller sees Cancelled and starts no
  // later title.
  if (read.stopped || read.found.cancelled) {
    made.state = TitleFileState::Cancelled;
    return;
  }
  MatroskaRequest matroska;
  matroska.series = read.series;
  matroska.streams = read.found.streams;
  matroska.file_streams = read.found.file_streams;
  // Every track the read selection has ticked goes into the file, with the labels of that
  // selection.
  matroska.selection = read.selection.Ticked();
  matroska.labels = read.selection.LabelsOf();
  matroska.title = read.title->title;
  matroska.default_language = disc.model.default_language;
  matroska.output = made.output;
  const MatroskaJob job = PlanMatroska(matroska);
  const MatroskaResult result = MakeMatroska(state, job, request.options, report, watcher);
  if (result.cancelled) {
    made.state = TitleFileState::Cancelled;
    return;
  }
  made.state = TitleFileState::Made;
  made.warnings = result.warnings;
  // When no documents are asked for, file keeps its default null JSON value.
  if (request.documents) made.file = MatroskaDocument(job, result);
}

}  // namespace

std::string TitleFileName(const PlaylistTitle& title) {
  // Numbers below 10 get a leading zero: 4 gives "04", while 12 and 123 stay as they are.
  std::string number = std::to_string(title.number);
  if (number.size() < 2) number.insert(0, "0");
  if (title.name.empty()) return "Title " + number + ".mkv";
  return "Title " + number + " - " + FileNameText(title.name) + ".mkv";
}

std::vector<bool> MissingClips(const Disc& disc, const PlaylistTitle& title) {
  std::vector<bool> missing;
  for (const PlaylistClip& clip : title.clips) {
    struct stat st {};
    // A clip counts as missing only when stat fails with ENOENT; other failures, such as a denied
    // permission, give false here.
    missing.push_back(::stat(ClipPath(disc.paths, clip).c_str(), &st) != 0 && errno == ENOENT);
  }
  return missing;
}

std::vector<TitleFileReport> MakeEveryTitle(AppState& state, const EveryTitleRequest& request,
                                            const Reporter& report, OutputWatcher* watcher,
                                            const EveryTitleHooks& hooks) {
  // An empty folder means the working directory and is not checked.
  if (!request.folder.empty()) {
    struct stat st {};
    if (::stat(request.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      throw Error("Cannot make the titles' files in \"" + request.folder +
                  "\". It is not a folder.");
    }
  }
  const Disc disc = OpenDisc(request.disc);
  WarnOfDisc(disc, hooks.read);

  // The total is taken before any title is made; a clip shared by several titles counts once for
  // each of them.
  int64_t total = 0;
  for (const PlaylistTitle& title : disc.model.titles) total += ClipBytes(disc, title);
  int64_t done = 0;
  const int count = static_cast<int>(disc.model.titles.size());
  std::vector<TitleFileReport> reports;
  bool cancelled = false;
  for (int k = 0; k < count; ++k) {
    const PlaylistTitle& title = disc.model.titles[static_cast<std::size_t>(k)];
    TitleFileReport made;
    made.number = title.number;
    made.name = title.name;
    made.output = InFolder(request.folder, TitleFileName(title));
    // After a cancel each later title is reported as Cancelled without being started, and
    // title_finished still runs for it.
    if (cancelled) {
      made.state = TitleFileState::Cancelled;
    } else {
      if (hooks.title_started) hooks.title_started(k + 1, count, title, done, total);
      try {
        // The clips are checked before the existing file, so a title with a missing clip is
        // NotMade even when its file is there.
        CheckClips(MakeTitleRun(disc, title.number));
        if (!request.force && Exists(made.output)) {
          made.state = TitleFileState::Kept;
        } else {
          MakeTitle(state, disc, request, report, watcher, hooks, made);
        }
      } catch (const Error& e) {
        made.state = TitleFileState::NotMade;
        made.message = e.what();
      }
      // Only a Cancelled state ends the run; NotMade and Kept go on to the next title.
      cancelled = made.state == TitleFileState::Cancelled;
      // The title's bytes count as done whatever its state, so the progress reaches the total at
      // the end.
      done += ClipBytes(disc, title);
    }
    if (hooks.title_finished) hooks.title_finished(made);
    reports.push_back(std::move(made));
  }
  return reports;
}

std::string TitleFileSummary(const TitleFileReport& report) {
  const std::string file = "\"" + report.output + "\"";
  switch (report.state) {
    case TitleFileState::Made: {
      std::string line = Heading(report) + ": made " + file;
      // The count is written with "warning" for one and "warnings" for more.
      if (!report.warnings.empty()) {
        line += ", mkvmerge warned (" + std::to_string(report.warnings.size()) +
                (report.warnings.size() == 1 ? " warning)" : " warnings)");
      }
      return line;
    }
    case TitleFileState::Kept:
      return Heading(report) + ": kept " + file + ", which was there";
    case TitleFileState::NotMade:
      return Heading(report) + ": not made: " + report.message;
    case TitleFileState::Cancelled:
      break;
  }
  return Heading(report) + ": cancelled, " + file + " not made";
}

// Every entry has all seven keys, so readers need not test whether one is present; file is null
// unless a document was made.
nlohmann::ordered_json TitleFileReports(const std::vector<TitleFileReport>& reports) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const TitleFileReport& report : reports) {
    nlohmann::ordered_json entry;
    entry["title"] = report.number;
    entry["name"] = report.name;
    entry["output"] = report.output;
    entry["state"] = StateName(report.state);
    entry["message"] = report.message;
    entry["warnings"] = report.warnings;
    entry["file"] = report.file;
    array.push_back(std::move(entry));
  }
  return array;
}

}  // namespace vantrel
