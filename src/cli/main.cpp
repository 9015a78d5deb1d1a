// vantrel-cli: the operations of the window, for scripts.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliHost.h"
#include "cli/MkvCommand.h"
#include "engine/FileNames.h"
#include "operations/Api.h"

namespace {

using namespace vantrel;

constexpr char kUsage[] =
    "usage:\n"
    "  vantrel-cli read    SOURCE   [read options] [--xpl PLAYLIST]\n"
    "  vantrel-cli demux   SOURCE   [read options] [--xpl PLAYLIST] [-o DIR]\n"
    "                               [--video LIST] [--audio LIST] [--sub LIST]\n"
    "                               [--video-ext EXT] [--audio-ext EXT] [--sub-ext EXT]\n"
    "  vantrel-cli rebuild SOURCE   [read options] [--xpl PLAYLIST] [-o DIR]\n"
    "                               [--video LIST] [--audio LIST] [--sub LIST]\n"
    "  vantrel-cli xpl     PLAYLIST [--source SOURCE] [--tree] [--tags]\n"
    "  vantrel-cli mkv     SOURCE   [options]   (vantrel-cli mkv --help)\n"
    "\n"
    "'--' ends the options: a SOURCE or PLAYLIST after it may begin with '-'.\n"
    "read options: --no-continue --no-fast-check --no-count-frames --no-details\n"
    "LIST: comma-separated slot numbers, or 'none'. A kind without a LIST keeps\n"
    "the slots that Read EVO (and Read XPL) ticked.\n"
    "Defaults: continue, fast check, count frames and details on; extensions\n"
    "mpv, mpa, sup; output folder: the working directory.\n"
    "The message log goes to stdout, a line at a time, control characters shown\n"
    "as '?'; progress to stderr when it is a terminal.\n"
    "Ctrl-C (SIGINT), SIGTERM and SIGHUP cancel the running pass at its next\n"
    "progress report: the log ends as in the window and stderr names the outputs\n"
    "left incomplete. A second such signal ends the program at once.\n"
    "Exit status: 0 done; 1 an operation failed or the log could not be written;\n"
    "2 bad usage; 130, 143, 129 stopped by SIGINT, SIGTERM, SIGHUP.\n";

struct UsageError {
  std::string message;
};

struct Options {
  std::string command;
  std::string target;  // SOURCE, or PLAYLIST for xpl
  std::optional<std::string> xpl;
  std::optional<std::string> source;  // xpl --source
  std::optional<std::string> output_folder;
  std::optional<std::string> video_ext, audio_ext, sub_ext;
  std::optional<std::string> video, audio, sub;  // LISTs
  bool no_continue = false, no_fast_check = false, no_count_frames = false, no_details = false;
  bool tree = false, tags = false;
};

Options Parse(int argc, char** argv) {
  if (argc < 2) throw UsageError{"missing command"};
  Options o;
  o.command = argv[1];
  if (o.command != "read" && o.command != "demux" && o.command != "rebuild" && o.command != "xpl") {
    throw UsageError{"unknown command '" + o.command + "'"};
  }
  const bool demux = o.command == "demux";
  const bool output = demux || o.command == "rebuild";
  const bool reads = o.command != "xpl";
  bool options_ended = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      if (!o.target.empty()) throw UsageError{"unexpected argument '" + arg + "'"};
      o.target = arg;
      continue;
    }
    auto value = [&](std::optional<std::string>& into) {
      if (i + 1 >= argc) throw UsageError{"option " + arg + " needs a value"};
      into = argv[++i];
    };
    if (arg == "--") {
      options_ended = true;
    } else if (reads && arg == "--no-continue") {
      o.no_continue = true;
    } else if (reads && arg == "--no-fast-check") {
      o.no_fast_check = true;
    } else if (reads && arg == "--no-count-frames") {
      o.no_count_frames = true;
    } else if (reads && arg == "--no-details") {
      o.no_details = true;
    } else if (reads && arg == "--xpl") {
      value(o.xpl);
    } else if (output && (arg == "-o" || arg == "--output")) {
      value(o.output_folder);
    } else if (output && arg == "--video") {
      value(o.video);
    } else if (output && arg == "--audio") {
      value(o.audio);
    } else if (output && arg == "--sub") {
      value(o.sub);
    } else if (demux && arg == "--video-ext") {
      value(o.video_ext);
    } else if (demux && arg == "--audio-ext") {
      value(o.audio_ext);
    } else if (demux && arg == "--sub-ext") {
      value(o.sub_ext);
    } else if (!reads && arg == "--source") {
      value(o.source);
    } else if (!reads && arg == "--tree") {
      o.tree = true;
    } else if (!reads && arg == "--tags") {
      o.tags = true;
    } else {
      throw UsageError{"unknown option '" + arg + "' for " + o.command};
    }
  }
  if (o.target.empty()) {
    throw UsageError{o.command == "xpl" ? "missing PLAYLIST" : "missing SOURCE"};
  }
  return o;
}

// The slots a LIST names: none for "none"; a number that names no slot shown,
// or a slot that holds no stream, is a usage error.
std::vector<int> ListedSlots(const StreamSelection& selection, Kind kind, const char* option,
                             const std::string& list) {
  std::vector<int> slots;
  if (list == "none") return slots;
  std::size_t pos = 0;
  while (pos <= list.size()) {
    const std::size_t comma = std::min(list.find(',', pos), list.size());
    const std::string item = list.substr(pos, comma - pos);
    char* end = nullptr;
    const long slot = std::strtol(item.c_str(), &end, 10);
    if (item.empty() || *end != '\0' || slot < 0 || slot >= SlotCount(kind)) {
      throw UsageError{std::string(option) + ": '" + item + "' is not a slot number"};
    }
    if (!CanTick(selection, kind, static_cast<int>(slot))) {
      throw UsageError{std::string(option) + ": slot " + item + " holds no stream"};
    }
    slots.push_back(static_cast<int>(slot));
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

// Runs the command. After a stop signal the step under way ends as a cancel
// does in the window, and no later step starts.
void Run(const Options& o, AppState& state, CliHost& host) {
  ReadOptions options;
  options.continue_series = !o.no_continue;
  options.fast_check = !o.no_fast_check;
  options.count_frames = !o.no_count_frames;
  options.details = !o.no_details;
  const Reporter report(host);

  if (o.command == "xpl") {
    const std::string source = o.source.value_or("");
    const ReadXplResult read =
        ReadXpl(state, PlaylistJobFor(o.target, CutExt(NamePart(source)), source), report);
    if (CliHost::StopSignal() != 0) return;
    if (o.tags) {
      for (const auto& line : read.lines) host.WriteLine(line);
    }
    if (o.tree) PrintTree(host, read.tree.value_or(StartTree()));
    return;
  }

  StreamSelection selection;
  ResetSelection(selection);
  const ReadEvoResult found =
      ReadEvo(state, FollowOnSeries(o.target, options.continue_series), options, report);
  SelectFoundStreams(selection, found.streams);
  if (CliHost::StopSignal() != 0) return;
  if (o.xpl) {
    const ReadXplResult read =
        ReadXpl(state, PlaylistJobFor(*o.xpl, found.series.base_name, o.target), report);
    ResetSelection(selection);
    SelectListedTracks(selection, read.tracks);
    if (CliHost::StopSignal() != 0) return;
  }
  if (o.command == "read") return;

  const std::pair<Kind, const char*> kinds[] = {
      {Kind::Video, "--video"}, {Kind::Audio, "--audio"}, {Kind::Subpicture, "--sub"}};
  const std::optional<std::string>* lists[] = {&o.video, &o.audio, &o.sub};
  for (std::size_t k = 0; k < 3; ++k) {
    if (!*lists[k]) continue;
    const auto [kind, option] = kinds[k];
    TickOnly(selection, kind, ListedSlots(selection, kind, option, **lists[k]));
  }

  const SourceSeries series = FollowOnSeries(o.target, options.continue_series);
  const std::string folder = o.output_folder.value_or("");
  if (o.command == "demux") {
    if (const std::string why = DemuxRefusal(selection); !why.empty()) throw Error(why);
    DemuxJob job;
    job.series = series;
    job.selection = selection.Ticked();
    job.labels = selection.LabelsOf();
    if (o.video_ext) job.extensions.video = *o.video_ext;
    if (o.audio_ext) job.extensions.audio = *o.audio_ext;
    if (o.sub_ext) job.extensions.subpicture = *o.sub_ext;
    job.output_folder = folder;
    Demux(state, job, options, report, &host);
  } else {
    if (const std::string why = RebuildRefusal(selection, o.target); !why.empty()) {
      throw Error(why);
    }
    Rebuild(state, RebuildJob{series, selection.Ticked(), folder}, options, report, &host);
  }
  host.OperationFinished();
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

}  // namespace

int main(int argc, char** argv) {
  HoldClosedStandardDescriptors();
  std::setlocale(LC_ALL, "");
  if (IsMkvCommand(argc, argv)) return MkvMain(argc, argv);
  for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--help") != 0 && std::strcmp(argv[i], "-h") != 0) continue;
    std::fputs(kUsage, stdout);
    if (std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "vantrel-cli: cannot write the usage: %s.\n", std::strerror(errno));
    return 1;
  }
  AppState state;
  CliHost host(state);
  CliHost::InstallSignalHandlers();
  int status = 0;
  try {
    Run(Parse(argc, argv), state, host);
  } catch (const UsageError& e) {
    host.WriteError(e.message);
    std::fputs(kUsage, stderr);
    status = 2;
  } catch (const std::exception& e) {
    host.WriteError(ErrorBoxText(e.what()));
    status = 1;
  }
  return host.Finish(status);
}
