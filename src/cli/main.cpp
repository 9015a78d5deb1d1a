// SPDX-License-Identifier: GPL-2.0-or-later
// vantrel-cli: the operations of the window, for scripts.
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Arguments.h"
#include "cli/CliHost.h"
#include "cli/EveryTitle.h"
#include "cli/Help.h"
#include "engine/FileNames.h"
#include "engine/Numbers.h"
#include "operations/Api.h"
#include "playlist/PlaylistModel.h"

namespace {

using namespace vantrel;

// A slot number of a LIST: decimal digits, after blanks and a sign if any.
std::optional<int> SlotNumber(std::string_view item) {
  while (!item.empty() && std::isspace(static_cast<unsigned char>(item.front()))) {
    item.remove_prefix(1);
  }
  if (item.starts_with('+')) item.remove_prefix(1);
  return ParseInteger<int>(item);
}

// The slots a LIST names: none for "none"; a number that names no slot shown,
// or a slot that holds no stream, is a usage error.
std::vector<int> ListedSlots(const StreamSelection& selection, Kind kind, const char* option,
                             const std::string& list, Command command) {
  std::vector<int> slots;
  if (list == "none") return slots;
  std::size_t pos = 0;
  while (pos <= list.size()) {
    const std::size_t comma = std::min(list.find(',', pos), list.size());
    const std::string item = list.substr(pos, comma - pos);
    const std::optional<int> slot = SlotNumber(item);
    if (!slot || *slot < 0 || *slot >= SlotCount(kind)) {
      throw UsageError{command, std::string(option) + ": '" + item + "' is not a slot number"};
    }
    if (!CanTick(selection, kind, *slot)) {
      throw UsageError{command, std::string(option) + ": slot " + item + " holds no stream"};
    }
    slots.push_back(*slot);
    pos = comma + 1;
  }
  return slots;
}

void PrintTree(CliHost& host, const XplTree& tree) {
  for (const auto& node : tree.nodes) {
    host.WriteLine(node.text);
    for (const auto& child : node.children) host.WriteLine("  " + child);
  }
}

// The playlist job of `xpl` and `--xpl`: the title is found by the base name
// of the source series read before, if any, and by the source's own name.
PlaylistJob PlaylistJobFor(const std::string& playlist, const std::string& base_name,
                           const std::string& source) {
  return {playlist, NamePart(playlist), base_name, NamePart(source)};
}

// What the operations warn of goes to stderr, each marked as a warning; a
// stop signal ends the run after the step under way.
ReadHooks CliHooks(CliHost& host) {
  ReadHooks hooks;
  hooks.warning = [&host](const std::string& text) { host.WriteError("warning: " + text); };
  hooks.stopped = [] { return CliHost::StopSignal() != 0; };
  return hooks;
}

Disc OpenDiscWarned(const std::string& path, CliHost& host) {
  Disc disc = OpenDisc(path);
  WarnOfDisc(disc, CliHooks(host));
  return disc;
}

// titles: the summary lines, or the JSON document.
void RunTitles(const Arguments& a, CliHost& host) {
  Disc disc = OpenDiscWarned(a.target, host);
  ReadHooks hooks = CliHooks(host);
  for (const std::string& warning : MarkMissingClips(disc.model, disc.paths)) {
    hooks.warning(disc.paths.playlist + ": " + warning);
  }
  if (a.json) {
    host.WriteText(TitlesJson(disc.model));
  } else {
    for (const PlaylistTitle& title : disc.model.titles) host.WriteLine(TitleSummary(title));
  }
}

// chapters: the chapter file on stdout, or written to -o FILE.
void RunChapters(const Arguments& a, CliHost& host, const Reporter& report) {
  const Disc disc = OpenDiscWarned(a.target, host);
  const PlaylistTitle& title = FindDiscTitle(disc, *a.title);
  if (a.output) {
    SaveChapterFile(disc, title, a.format, *a.output, report);
  } else {
    host.WriteText(ChapterFile(disc.model, title, a.format));
  }
}

// mkv, after Read EVO and the labels: the Matroska file of the ticked
// streams. Returns mkvmerge's warnings.
std::vector<std::string> RunMkv(const Arguments& a, const ReadOutcome& read,
                                const StreamSelection& selection, AppState& state,
                                const ReadOptions& options, CliHost& host, const Reporter& report) {
  const SourceSeries& series = read.series;
  MatroskaRequest request;
  request.series = series;
  request.streams = read.found.streams;
  request.file_streams = read.found.file_streams;
  request.selection = selection.Ticked();
  request.labels = selection.LabelsOf();
  request.output = a.output.value_or("");
  request.sup = a.sup;
  if (read.title) {
    request.title = read.title->title;
    request.default_language = read.disc->model.default_language;
  } else if (a.xpl) {
    // The playlist's names, chapters and title belong to a title that plays
    // exactly these files.
    const PlaylistModel model = ReadPlaylist(*a.xpl);
    if (const PlaylistTitle* played = TitleOfSeries(model, series)) {
      request.title = *played;
      request.default_language = model.default_language;
    } else {
      report.log("No playlist title plays exactly " + NamePart(series.files.front()) +
                 (series.files.size() > 1 ? " and its follow-on files" : "") +
                 ": the stream labels name the tracks.");
    }
  }
  const MatroskaJob job = PlanMatroska(request);
  const MatroskaResult made = MakeMatroska(state, job, options, report, &host);
  host.OperationFinished();
  if (a.json && !made.cancelled && !made.output.empty()) host.WriteText(MatroskaJson(job, made));
  return made.warnings;
}

// read, demux, rebuild and mkv; returns the exit status of a run that did
// not fail: 1 when mkvmerge warned, else 0. After a stop signal the step
// under way ends as a cancel does in the window, and no later step starts.
int RunOperation(const Arguments& a, AppState& state, CliHost& host, const Reporter& report) {
  ReadOptions options;
  options.continue_series = !a.no_continue;
  options.fast_check = !a.no_fast_check;
  options.count_frames = !a.no_count_frames;
  options.details = !a.no_details;
  if (a.json) host.HideLog();
  // Before anything is read: without mkvmerge there is nothing to do.
  if (a.command == Command::Mkv) FindMkvmerge();
  if (a.all) return RunEveryTitle(a, options, CliHooks(host), state, host, report);

  const ReadOutcome read =
      ReadSource(state, ReadRequest{a.target, a.title, a.xpl, options}, report, CliHooks(host));
  if (read.stopped) return 0;
  const SourceSeries& series = read.series;
  const std::optional<TitleRun>& title = read.title;
  StreamSelection selection = read.selection;
  if (a.command == Command::Read) {
    if (a.json) host.WriteText(ReadJson(read.found, read.listed));
    return 0;
  }

  const std::pair<Kind, const char*> kinds[] = {
      {Kind::Video, "--video"}, {Kind::Audio, "--audio"}, {Kind::Subpicture, "--sub"}};
  const std::optional<std::string>* lists[] = {&a.video, &a.audio, &a.sub};
  for (std::size_t k = 0; k < 3; ++k) {
    if (!*lists[k]) continue;
    const auto [kind, option] = kinds[k];
    TickOnly(selection, kind, ListedSlots(selection, kind, option, **lists[k], a.command));
  }

  if (a.command == Command::Mkv) {
    const std::vector<std::string> warnings =
        RunMkv(a, read, selection, state, options, host, report);
    if (warnings.empty()) return 0;
    host.WriteError("mkvmerge warned (" + std::to_string(warnings.size()) +
                    (warnings.size() == 1 ? " warning" : " warnings") +
                    ", in the log); the Matroska file was made.");
    return 1;
  }
  const std::string folder = a.output.value_or("");
  if (a.command == Command::Demux) {
    if (const std::string why = DemuxRefusal(selection); !why.empty()) throw Error(why);
    DemuxJob job;
    job.series = series;
    job.selection = selection.Ticked();
    job.labels = selection.LabelsOf();
    if (a.video_ext) job.extensions.video = *a.video_ext;
    if (a.audio_ext) job.extensions.audio = *a.audio_ext;
    if (a.sub_ext) job.extensions.subpicture = *a.sub_ext;
    job.subpicture_format = a.sub_format;
    if (title) job.subpicture_languages = SubpictureLanguages(title->title);
    job.output_folder = folder;
    if (title && !title->title.chapters.empty()) {
      job.chapters = MatroskaChapters(title->title, read.disc->model.default_language);
    } else if (title) {
      report.log("Title " + std::to_string(title->title.number) +
                 " has no chapters: no chapter file is written.");
    }
    Demux(state, job, options, report, &host);
  } else {
    if (const std::string why = RebuildRefusal(selection, series.files.front()); !why.empty()) {
      throw Error(why);
    }
    Rebuild(state, RebuildJob{series, selection.Ticked(), folder}, options, report, &host);
  }
  host.OperationFinished();
  return 0;
}

// Runs the command; returns the exit status of a run that did not fail.
int Run(const Arguments& a, AppState& state, CliHost& host) {
  const Reporter report(host);
  switch (a.command) {
    case Command::Titles:
      RunTitles(a, host);
      return 0;
    case Command::Chapters:
      RunChapters(a, host, report);
      return 0;
    case Command::Xpl: {
      const std::string source = a.source.value_or("");
      const ReadXplResult read =
          ReadXpl(state, PlaylistJobFor(a.target, CutExt(NamePart(source)), source), report);
      if (CliHost::StopSignal() != 0) return 0;
      if (a.tags) {
        for (const auto& line : read.lines) host.WriteLine(line);
      }
      if (a.tree) PrintTree(host, read.tree.value_or(StartTree()));
      return 0;
    }
    case Command::Read:
    case Command::Demux:
    case Command::Rebuild:
    case Command::Mkv:
      break;
  }
  return RunOperation(a, state, host, report);
}

// A standard descriptor that the caller closed would go to the first file
// opened, and the log would be written into a source or an output. Each
// closed one is held by /dev/null; stdout read-only, so that writing the log
// fails and is reported.
void HoldClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = open("/dev/null", fd == STDERR_FILENO ? O_WRONLY : O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

// What --help and --version print, when one of them comes before "--":
// the help of the command given first, or the program's; and what it is,
// for the error when it cannot be written.
struct Information {
  std::string text;
  const char* what;
};

std::optional<Information> InformationAsked(int argc, char** argv) {
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      return Information{std::string("vantrel-cli ") + VANTREL_VERSION + "\n", "version"};
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      return Information{HelpText(argc > 1 ? ParseCommand(argv[1]) : std::nullopt), "usage"};
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  std::setlocale(LC_ALL, "");
  if (const std::optional<Information> information = InformationAsked(argc, argv)) {
    std::fputs(information->text.c_str(), stdout);
    if (std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "vantrel-cli: cannot write the %s: %s.\n", information->what,
                 std::strerror(errno));
    return 1;
  }
  AppState state;
  CliHost host(state);
  CliHost::InstallSignalHandlers();
  int status = 0;
  try {
    status = Run(ParseArguments(argc, argv), state, host);
  } catch (const UsageError& e) {
    host.WriteError(e.message);
    std::fputs(UsageHint(e.command).c_str(), stderr);
    status = 2;
  } catch (const std::exception& e) {
    host.WriteError(ErrorBoxText(e.what()));
    status = 1;
  }
  return host.Finish(status);
}
