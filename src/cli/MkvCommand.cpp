/*
 * Runs the `mkv` command on its own. MkvMain answers --help, and otherwise ParseMkv turns the
 * words after "mkv" into MkvOptions. RunMkv then reads the source series with Read EVO, and with
 * --xpl it also reads the playlist's tracks and the title that plays the series. It applies any
 * --video, --audio and --sub LISTs to that selection, then builds a MatroskaJob for mkvmerge. A
 * stop signal is checked after each read, so a signal ends the run before the Matroska step
 * starts.
 */
#include "cli/MkvCommand.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliHost.h"
#include "engine/FileNames.h"
#include "operations/Api.h"
#include "operations/Chapters.h"
#include "operations/Matroska.h"
#include "playlist/PlaylistModel.h"

namespace vantrel {

namespace {

// Printed to stdout for --help and to stderr after every usage error.
constexpr char kMkvUsage[] =
    "usage:\n"
    "  vantrel-cli mkv SOURCE [read options] [--xpl PLAYLIST] [-o OUT.mkv|DIR]\n"
    "                         [--video LIST] [--audio LIST] [--sub LIST]\n"
    "\n"
    "Makes one Matroska file with mkvmerge (Debian package mkvtoolnix) of the\n"
    "source and, with the follow-on rule, its follow-on file: the selected video\n"
    "and audio streams of each file appended in order, each audio track's offset\n"
    "against the video as in the source. Track names are the stream labels; with\n"
    "--xpl, Read XPL's labels, and when a title of the playlist plays exactly\n"
    "these files its track descriptions, languages, chapters and name. The first\n"
    "audio track is the default one. Selected subpictures are written as .sup\n"
    "files beside the Matroska file.\n"
    "\n"
    "'--' ends the options.\n"
    "read options: --no-continue --no-fast-check --no-count-frames --no-details\n"
    "LIST: comma-separated slot numbers, or 'none'. A kind without a LIST keeps\n"
    "the slots that Read EVO (and Read XPL) ticked.\n"
    "OUT: the Matroska file; an existing folder takes BASE.mkv. Default: BASE.mkv\n"
    "in the working directory, BASE the base name of the files (FEATURE_1_FEATURE_2).\n"
    "Progress goes to stderr when it is a terminal; Ctrl-C (SIGINT), SIGTERM and\n"
    "SIGHUP stop mkvmerge and leave no Matroska file.\n"
    "Exit status: 0 done; 1 failed, or mkvmerge warned (the file is kept and the\n"
    "warnings are logged); 2 bad usage; 130, 143, 129 stopped by SIGINT, SIGTERM,\n"
    "SIGHUP.\n";

// Thrown by ParseMkv and ListedSlots only; MkvMain turns it into the message, the usage and exit
// status 2.
struct MkvUsageError {
  std::string message;
};

struct MkvOptions {
  std::string source;
  std::optional<std::string> xpl;
  std::optional<std::string> output;
  std::optional<std::string> video, audio, sub;  // LISTs
  bool no_continue = false, no_fast_check = false, no_count_frames = false, no_details = false;
};

// Starts at argv[2] because argv[1] is "mkv". A lone "-" and any word not starting with "-" is the
// SOURCE, and a second one is an error. A repeated value option keeps its last value. Example:
// `mkv a.evo --audio 0,2` gives source "a.evo" and audio "0,2".
MkvOptions ParseMkv(int argc, char** argv) {
  MkvOptions o;
  bool options_ended = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      if (!o.source.empty()) throw MkvUsageError{"unexpected argument '" + arg + "'"};
      o.source = arg;
      continue;
    }
    // Takes the next word as the value even when it starts with "-", so `--audio --sub` sets audio
    // to "--sub".
    auto value = [&](std::optional<std::string>& into) {
      if (i + 1 >= argc) throw MkvUsageError{"option " + arg + " needs a value"};
      into = argv[++i];
    };
    if (arg == "--") {
      options_ended = true;
    } else if (arg == "--no-continue") {
      o.no_continue = true;
    } else if (arg == "--no-fast-check") {
      o.no_fast_check = true;
    } else if (arg == "--no-count-frames") {
      o.no_count_frames = true;
    } else if (arg == "--no-details") {
      o.no_details = true;
    } else if (arg == "--xpl") {
      value(o.xpl);
    } else if (arg == "-o" || arg == "--output") {
      value(o.output);
    } else if (arg == "--video") {
      value(o.video);
    } else if (arg == "--audio") {
      value(o.audio);
    } else if (arg == "--sub") {
      value(o.sub);
    } else {
      throw MkvUsageError{"unknown option '" + arg + "' for mkv"};
    }
  }
  if (o.source.empty()) throw MkvUsageError{"missing SOURCE"};
  return o;
}

// The slots a LIST names, as for demux: none for "none"; a number that names
// no slot shown, or a slot that holds no stream, is a usage error.
std::vector<int> ListedSlots(const StreamSelection& selection, Kind kind, const char* option,
                             const std::string& list) {
  std::vector<int> slots;
  if (list == "none") return slots;
  std::size_t pos = 0;
  // The `<=` lets a trailing or doubled comma produce an empty item, which is rejected. Trace of
  // "0,2": the item "0" ends at comma 1, then pos is 2 and the next item runs to the end as "2",
  // then pos 4 exceeds the size 3 and the loop stops.
  while (pos <= list.size()) {
    const std::size_t comma = std::min(list.find(',', pos), list.size());
    const std::string item = list.substr(pos, comma - pos);
    char* end = nullptr;
    const long slot = std::strtol(item.c_str(), &end, 10);
    // The *end check rejects trailing text such as "2a". The range check keeps the later int cast
    // and CanTick within the slots of the kind.
    if (item.empty() || *end != '\0' || slot < 0 || slot >= SlotCount(kind)) {
      throw MkvUsageError{std::string(option) + ": '" + item + "' is not a slot number"};
    }
    if (!CanTick(selection, kind, static_cast<int>(slot))) {
      throw MkvUsageError{std::string(option) + ": slot " + item + " holds no stream"};
    }
    slots.push_back(static_cast<int>(slot));
    pos = comma + 1;
  }
  return slots;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The Matroska file: -o as given, or BASE.mkv in the folder it names, or in
// the working directory without -o.
std::string OutputName(const std::optional<std::string>& output, const SourceSeries& series) {
  if (!output) return DefaultMatroskaName("", series);
  // Checked when called: a path that is not an existing folder, including a nonexistent one, is
  // used as the file name.
  if (IsFolder(*output)) return DefaultMatroskaName(*output, series);
  return *output;
}

// Runs the command; returns the warnings of mkvmerge. After a stop signal the
// step under way ends as a cancel does, and no later step starts.
std::vector<std::string> RunMkv(const MkvOptions& o, AppState& state, CliHost& host) {
  // Before anything is read: without mkvmerge there is nothing to do.
  FindMkvmerge();
  ReadOptions options;
  options.continue_series = !o.no_continue;
  options.fast_check = !o.no_fast_check;
  options.count_frames = !o.no_count_frames;
  options.details = !o.no_details;
  const Reporter report(host);

  StreamSelection selection;
  ResetSelection(selection);
  const ReadEvoResult found =
      ReadEvo(state, FollowOnSeries(o.source, options.continue_series), options, report);
  SelectFoundStreams(selection, found.streams);
  // A stop during the read returns no warnings, so the status is left to host.Finish.
  if (CliHost::StopSignal() != 0) return {};

  const SourceSeries series = FollowOnSeries(o.source, options.continue_series);
  std::optional<PlaylistModel> model;
  const PlaylistTitle* title = nullptr;
  if (o.xpl) {
    const ReadXplResult read = ReadXpl(
        state, {*o.xpl, NamePart(*o.xpl), found.series.base_name, NamePart(o.source)}, report);
    // With a playlist, its tracks replace the ticks from Read EVO instead of adding to them.
    ResetSelection(selection);
    SelectListedTracks(selection, read.tracks);
    if (CliHost::StopSignal() != 0) return {};
    model = ReadPlaylist(*o.xpl);
    // Null when no title plays exactly these files; the job then has no title name or chapters,
    // and the tracks keep the stream labels.
    title = TitleOfSeries(*model, series);
  }

  // Applied after both reads so an explicit LIST overrides Read EVO's and Read XPL's ticks.
  // ListedSlots checks each slot against the selection as it stands at that point.
  const std::pair<Kind, const char*> kinds[] = {
      {Kind::Video, "--video"}, {Kind::Audio, "--audio"}, {Kind::Subpicture, "--sub"}};
  const std::optional<std::string>* lists[] = {&o.video, &o.audio, &o.sub};
  for (std::size_t k = 0; k < 3; ++k) {
    if (!*lists[k]) continue;
    const auto [kind, option] = kinds[k];
    TickOnly(selection, kind, ListedSlots(selection, kind, option, **lists[k]));
  }

  MatroskaJob job;
  job.series = series;
  job.labels = selection.LabelsOf();
  const Selection ticked = selection.Ticked();
  job.tracks = MatroskaTracks(found.streams, ticked, job.labels, title);
  job.subpictures = ticked.subpicture;
  if (title != nullptr) {
    job.title = title->name;
    // The model is set here because a non-null title only comes from it.
    if (!title->chapters.empty()) job.chapters = MatroskaChapters(*title, model->default_language);
  }
  job.output = OutputName(o.output, series);
  const MatroskaResult made = MakeMatroska(state, job, options, report, &host);
  // Called before returning, so the finish happens even when mkvmerge warned.
  host.OperationFinished();
  return made.warnings;
}

}  // namespace

bool IsMkvCommand(int argc, char** argv) {
  return argc > 1 && std::strcmp(argv[1], "mkv") == 0;
}

int MkvMain(int argc, char** argv) {
  // The scan stops at "--", so a "--help" after it is taken as an argument, not as a request for
  // help.
  for (int i = 2; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "-h") != 0) continue;
    std::fputs(kMkvUsage, stdout);
    // A failed flush, for example when stdout is closed or full, exits 1 with the reason on
    // stderr.
    if (std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "vantrel-cli: cannot write the usage: %s.\n", std::strerror(errno));
    return 1;
  }
  AppState state;
  CliHost host(state);
  // Installed before parsing, so a signal during Read EVO already stops the run.
  CliHost::InstallSignalHandlers();
  int status = 0;
  try {
    const std::vector<std::string> warnings = RunMkv(ParseMkv(argc, argv), state, host);
    if (!warnings.empty()) {
      host.WriteError("mkvmerge warned (" + std::to_string(warnings.size()) +
                      (warnings.size() == 1 ? " warning" : " warnings") +
                      ", in the log); the Matroska file was made.");
      // The Matroska file is kept, but the run still exits 1 so scripts notice the warnings.
      status = 1;
    }
  } catch (const MkvUsageError& e) {
    host.WriteError(e.message);
    std::fputs(kMkvUsage, stderr);
    status = 2;
  } catch (const std::exception& e) {
    // Any other failure, from reading, the playlist or mkvmerge, is reported through ErrorBoxText
    // with status 1.
    host.WriteError(ErrorBoxText(e.what()));
    status = 1;
  }
  return host.Finish(status);
}

}  // namespace vantrel
