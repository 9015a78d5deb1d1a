// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/Arguments.h"

#include <algorithm>
#include <utility>

#include "engine/Numbers.h"

namespace vantrel {

namespace {

constexpr const char* kCommands[] = {"read", "demux", "rebuild", "xpl", "titles", "chapters", "mkv"};

// --- Help texts, section by section ---

constexpr char kProgramHelp[] =
    "Usage: vantrel-cli COMMAND ARGUMENT [OPTION]...\n"
    "Take apart the EVO files of an HD DVD: Read EVO, Demux, Rebuild and Read XPL\n"
    "as the Vantrel window runs them, and the disc's titles from its playlist.\n"
    "\n"
    "Commands:\n"
    "  read SOURCE        Read EVO: list the streams of an EVO (or VOB) file with\n"
    "                     their first time stamps and headers; count the frames\n"
    "  demux SOURCE       Read EVO, then write each ticked stream into a file of\n"
    "                     its own\n"
    "  rebuild SOURCE     Read EVO, then write a new EVO without the unticked\n"
    "                     streams\n"
    "  xpl PLAYLIST       Read XPL: the playlist's title that plays a source, its\n"
    "                     tracks and chapters\n"
    "  titles DISC        list the titles of a disc's playlist\n"
    "  chapters DISC      write the chapters of a title as a Matroska or OGM\n"
    "                     chapter file\n"
    "  mkv SOURCE         Read EVO, then make one Matroska file of the ticked video\n"
    "                     and audio streams with mkvmerge\n"
    "read, demux, rebuild and mkv also take DISC --title N in place of SOURCE:\n"
    "the clips of title N, read one after the other. mkv DISC --all makes one\n"
    "Matroska file of every title.\n"
    "\n"
    "Options:\n"
    "  -h, --help         show this help and exit; after a COMMAND, that\n"
    "                     command's help\n"
    "      --version      show the version and exit\n"
    "\n"
    "'vantrel-cli COMMAND --help' shows the arguments and options of COMMAND.\n";

constexpr char kTitleOption[] =
    "      --title N          read title N of DISC instead of a SOURCE: its clips'\n"
    "                         EVO files in playing order, each after a \"Continue\n"
    "                         on\" line; outputs named after all of them\n"
    "                         (EPISODE_1_EPISODE_2_EPISODE_3); the title's tracks\n"
    "                         label and tick the streams as Read XPL's do, and\n"
    "                         only those. A clip that is missing ends the run\n"
    "                         before anything is read\n";

constexpr char kXplOption[] =
    "      --xpl PLAYLIST     after Read EVO, run Read XPL on PLAYLIST: the title\n"
    "                         that plays SOURCE labels and ticks the streams; not\n"
    "                         with --title\n";

constexpr char kReadOptions[] =
    "Read options (as on the window's Options page, all on by default):\n"
    "      --no-continue      do not go on with the follow-on file (FEATURE_1.EVO\n"
    "                         is followed by FEATURE_2.EVO); not with --title,\n"
    "                         whose clips are always read whole\n"
    "      --no-fast-check    read the whole source (fast check stops Read EVO\n"
    "                         after about 300 MB)\n"
    "      --no-count-frames  do not count the video frames\n"
    "      --no-details       leave out the first time stamps and header reports\n";

// The output folder of demux and rebuild.
constexpr char kOutputFolder[] =
    "Output:\n"
    "  -o, --output DIR       the output folder, which must exist (default: the\n"
    "                         working directory)\n";
constexpr char kHelpOption[] =
    "  -h, --help             show this help and exit\n";

constexpr char kStreamOptions[] =
    "Streams:\n"
    "      --video LIST       tick exactly these video slots\n"
    "      --audio LIST       tick exactly these audio slots (0 to 15)\n"
    "      --sub LIST         tick exactly these subpicture slots (0 to 15)\n"
    "LIST is comma-separated slot numbers, or 'none'. A kind without a LIST keeps\n"
    "the slots that Read EVO (and Read XPL, or the title) ticked. A slot that holds\n"
    "no stream is a usage error.\n";

constexpr char kDiscText[] =
    "DISC is a disc folder, the one holding HVDVD_TS and ADV_OBJ (with or without\n"
    "a trailing '/'), or its playlist file ADV_OBJ/VPLST000.XPL. What the playlist\n"
    "describes badly (a title without a number, a clip without a time) is left\n"
    "out, and stderr says so, one line each beginning \"vantrel-cli: warning: \".\n";

constexpr char kLogNotes[] =
    "The message log goes to stdout, a line at a time, control characters shown as\n"
    "'?'; progress goes to stderr when it is a terminal; errors and warnings go to\n"
    "stderr, after \"vantrel-cli: \".\n"
    "'--' ends the options: a SOURCE or DISC after it may begin with '-'.\n"
    "Ctrl-C (SIGINT), SIGTERM and SIGHUP cancel the running pass at its next\n"
    "progress report: the log ends as in the window and stderr names the outputs\n"
    "left incomplete. A second such signal ends the program at once.\n";

constexpr char kExitStatus[] =
    "Exit status:\n"
    "  0                  done\n"
    "  1                  an operation failed, or the log or output could not be\n"
    "                     written to stdout\n"
    "  2                  bad usage\n"
    "  130, 143, 129      stopped by SIGINT, SIGTERM, SIGHUP\n";

constexpr char kReadUsage[] =
    "Usage: vantrel-cli read SOURCE [OPTION]...\n"
    "  or:  vantrel-cli read DISC --title N [OPTION]...\n";
constexpr char kDemuxUsage[] =
    "Usage: vantrel-cli demux SOURCE [OPTION]...\n"
    "  or:  vantrel-cli demux DISC --title N [OPTION]...\n";
constexpr char kRebuildUsage[] =
    "Usage: vantrel-cli rebuild SOURCE [OPTION]...\n"
    "  or:  vantrel-cli rebuild DISC --title N [OPTION]...\n";
constexpr char kXplUsage[] = "Usage: vantrel-cli xpl PLAYLIST [OPTION]...\n";
constexpr char kTitlesUsage[] = "Usage: vantrel-cli titles DISC [--json]\n";
constexpr char kChaptersUsage[] =
    "Usage: vantrel-cli chapters DISC --title N [--format matroska|ogm] [-o FILE]\n";
constexpr char kMkvUsage[] =
    "Usage: vantrel-cli mkv SOURCE [OPTION]...\n"
    "  or:  vantrel-cli mkv DISC --title N [OPTION]...\n"
    "  or:  vantrel-cli mkv DISC --all [-o FOLDER] [--json] [--force]\n";
constexpr char kProgramUsage[] = "Usage: vantrel-cli COMMAND ARGUMENT [OPTION]...\n";

std::string ReadHelp() {
  return std::string(kReadUsage) +
         "Read EVO: scan SOURCE, an EVO (or VOB) file, and its follow-on file; announce\n"
         "each video, audio and subpicture stream in its slot with its first time\n"
         "stamp and header report, and count the video frames.\n"
         "\n"
         "Source:\n" +
         kTitleOption + kXplOption +
         "\n"
         "Output:\n"
         "      --json             instead of the log, one JSON document on stdout: the\n"
         "                         files read, every stream once with its ids, label,\n"
         "                         first PTS, delay against the video and header\n"
         "                         fields, and the frames counted (docs/json.md). With\n"
         "                         --no-details the header fields are left empty\n"
         "\n" +
         kReadOptions + kHelpOption + "\n" + kDiscText + "\n" + kLogNotes + "\n" + kExitStatus;
}

std::string DemuxHelp() {
  return std::string(kDemuxUsage) +
         "Demux: run Read EVO (and Read XPL with --xpl), then write the payload of each\n"
         "ticked stream into a file of its own in the output folder, named after the\n"
         "base name (the source's name without extension, joined with \"_\" to the\n"
         "further files' names), the stream's label and the extension of its kind:\n"
         "out/FEATURE_1_FEATURE_2.DD+.stream.00.mpa. With --title the title's chapters\n"
         "go beside them as a Matroska chapter file, BASE.chapters.xml.\n"
         "\n"
         "Source:\n" +
         kTitleOption + kXplOption + "\n" + kStreamOptions +
         "\n" +
         kOutputFolder +
         "      --video-ext EXT    extension of the video files (default: mpv)\n"
         "      --audio-ext EXT    extension of the audio files (default: mpa)\n"
         "      --sub-ext EXT      extension of the subpicture files (default: sup)\n"
         "      --sub-format FMT   sup (the default): .sup records; vobsub: an .idx and\n"
         "                         .sub pair per subpicture stream, as other tools\n"
         "                         read them, in place of its .sup file\n"
         "\n" +
         kReadOptions + kHelpOption + "\n" + kDiscText + "\n" + kLogNotes + "\n" + kExitStatus;
}

std::string RebuildHelp() {
  return std::string(kRebuildUsage) +
         "Rebuild: run Read EVO (and Read XPL with --xpl), then write a new EVO,\n"
         "BASE.rebuilt.EVO, with the source's packs in order but without those of\n"
         "the unticked streams; the kept streams are renumbered. For .EVO sources.\n"
         "\n"
         "Source:\n" +
         kTitleOption + kXplOption + "\n" + kStreamOptions +
         "\n" +
         kOutputFolder +
         "\n" +
         kReadOptions + kHelpOption + "\n" + kDiscText + "\n" + kLogNotes + "\n" + kExitStatus;
}

std::string XplHelp() {
  return std::string(kXplUsage) +
         "Read XPL: read PLAYLIST (a disc's ADV_OBJ/VPLST000.XPL), find the title that\n"
         "plays SOURCE and log its tracks with the labels Read XPL gives them.\n"
         "\n"
         "Options:\n"
         "      --source SOURCE    the source whose title is looked for, by its name\n"
         "                         without extension; without it no title is selected\n"
         "      --tags             print the tag lines: the title's, or every line of\n"
         "                         the file when no title plays the source\n"
         "      --tree             print the title's tree: Info, Video, Audio,\n"
         "                         Subtitle, Chapter\n" +
         std::string(kHelpOption) + "\n" +
         kLogNotes + "\n" + kExitStatus;
}

std::string TitlesHelp() {
  return std::string(kTitlesUsage) +
         "List the titles of DISC's playlist, one line each: number, name, duration,\n"
         "clips, the tracks of each kind with their languages, and the chapters.\n"
         "\n"
         "Options:\n"
         "      --json             one JSON document instead (docs/json.md)\n" +
         std::string(kHelpOption) + "\n" +
         kDiscText + "\n" + kExitStatus;
}

std::string ChaptersHelp() {
  return std::string(kChaptersUsage) +
         "Write the chapters of title N of DISC's playlist as a Matroska chapter file\n"
         "(XML, as mkvmerge --chapters takes it) or as OGM simple chapters\n"
         "(CHAPTER01=00:00:00.000 and CHAPTER01NAME=...), to stdout or to FILE.\n"
         "\n"
         "Options:\n"
         "      --title N          the title, by its number as 'titles' lists it\n"
         "      --format FORMAT    matroska (the default) or ogm\n"
         "  -o, --output FILE      write FILE instead of stdout: created or emptied,\n"
         "                         locked while written, and never the playlist or a\n"
         "                         clip of the title\n" +
         std::string(kHelpOption) + "\n" +
         kDiscText + "\n" + kExitStatus;
}

std::string MkvHelp() {
  return std::string(kMkvUsage) +
         "Matroska: run Read EVO (and Read XPL with --xpl), then make one Matroska\n"
         "file with mkvmerge (Debian package mkvtoolnix) of the ticked video and audio\n"
         "streams: each file of the series (or clip of the title) appended in playing\n"
         "order, one track per stream, each audio track's offset against the video\n"
         "as in the source, also after each join. Tracks are named by the title's\n"
         "track descriptions, else by their labels; their languages are the title's;\n"
         "the first audio track is the default one; the title's chapters and name\n"
         "become the file's chapters and segment title. The ticked subpictures become\n"
         "VobSub tracks after them, named and with languages like the others, none the\n"
         "default track, each unit at its time against the video as in the source.\n"
         "The file is made in a private folder beside OUT and moved into place when\n"
         "mkvmerge is done.\n"
         "\n"
         "Before that the file is measured: each audio track's offset against the\n"
         "video at the start and after each join is read back and compared with the\n"
         "source's. A track more than 1 ms off is corrected with mkvmerge's --sync,\n"
         "found by a probe mux of the first seconds (a second mux when that is not\n"
         "enough); the log says what was measured and done.\n"
         "\n"
         "Source:\n" +
         kTitleOption +
         "      --xpl PLAYLIST     after Read EVO, run Read XPL on PLAYLIST: the title\n"
         "                         that plays SOURCE labels and ticks the streams; when\n"
         "                         its clips are exactly the files read, it also gives\n"
         "                         the names, languages, chapters and title. Not with\n"
         "                         --title\n"
         "\n" +
         kStreamOptions +
         "\n"
         "Output:\n"
         "  -o, --output OUT       the Matroska file, replaced if it exists; an existing\n"
         "                         folder takes BASE.mkv (default: BASE.mkv in the\n"
         "                         working directory)\n"
         "      --json             instead of the log, one JSON document on stdout: the\n"
         "                         file made, its title, each track with its source\n"
         "                         stream and offsets against the video in the source\n"
         "                         and in the file, the chapters and the warnings\n"
         "                         (docs/json.md)\n"
         "      --sup              also write the ticked subpictures as .sup files\n"
         "                         beside OUT, named after it\n"
         "                         (OUT.Subpicture.00.sup)\n"
         "\n" +
         kReadOptions + kHelpOption +
         "\n"
         "Every title (--all):\n"
         "      --all              make one Matroska file of each title of DISC, in title\n"
         "                         order, into the folder -o FOLDER names (which must\n"
         "                         exist; default: the working directory), each named\n"
         "                         \"Title NN - NAME.mkv\" (\"Title NN.mkv\" for a title\n"
         "                         without a name) and made as --title N makes it. A\n"
         "                         title with a missing or unreadable clip is reported\n"
         "                         and skipped; the others are still made. One line\n"
         "                         per title sums up the run\n"
         "      --force            make a title's file again although it exists; by\n"
         "                         default an existing file is kept, so a run that was\n"
         "                         stopped can be started again to finish the rest\n"
         "      --json             instead of the log and the summary, one JSON array\n"
         "                         on stdout: a report per title\n"
         "The exit status is 1 when a title was not made or mkvmerge warned.\n"
         "\n" + kDiscText +
         "\n"
         "mkvmerge's progress is the status line, with the remaining time. Its warnings\n"
         "and errors go to the log, after \"mkvmerge warning on OUT: \" or \"mkvmerge\n"
         "error on OUT: \"; a warning keeps the file but makes the exit status 1.\n"
         "\n" +
         kLogNotes +
         "A cancel stops mkvmerge and leaves no Matroska file.\n"
         "\n" +
         kExitStatus +
         "A run that mkvmerge warned about exits with 1 and keeps the Matroska file;\n"
         "so does a run whose file stays out of sync, with an error that names the\n"
         "tracks and their offsets.\n";
}

// A title number: decimal digits, 1 or more, for a value from 1 that fits an
// int.
std::optional<int> TitleNumber(const std::string& text) {
  const std::optional<unsigned> value = ParseInteger<unsigned>(text);
  if (!value || *value < 1 || !std::in_range<int>(*value)) return std::nullopt;
  return static_cast<int>(*value);
}

// mkv --all makes every title with all its tracks, into a folder.
template <typename Fail>
void CheckEveryTitle(const Arguments& a, Fail fail) {
  if (!a.all) {
    if (a.force) fail("--force has a meaning only with --all");
    return;
  }
  if (a.title) fail("--all has no meaning with --title: every title is made");
  if (a.xpl) fail("--xpl has no meaning with --all: each title's tracks label the streams");
  if (a.no_continue) fail("--no-continue has no meaning with --all: a title is read whole");
  if (a.video || a.audio || a.sub) {
    fail("--video, --audio and --sub have no meaning with --all: every title keeps all its tracks");
  }
}

}  // namespace

bool IsCommand(const std::string& name) {
  return std::find(std::begin(kCommands), std::end(kCommands), name) != std::end(kCommands);
}

std::string HelpText(const std::string& command) {
  if (command == "read") return ReadHelp();
  if (command == "demux") return DemuxHelp();
  if (command == "rebuild") return RebuildHelp();
  if (command == "xpl") return XplHelp();
  if (command == "titles") return TitlesHelp();
  if (command == "chapters") return ChaptersHelp();
  if (command == "mkv") return MkvHelp();
  return std::string(kProgramHelp) + "\n" + kExitStatus;
}

std::string UsageHint(const std::string& command) {
  const char* usage = command == "read"       ? kReadUsage
                      : command == "demux"    ? kDemuxUsage
                      : command == "rebuild"  ? kRebuildUsage
                      : command == "xpl"      ? kXplUsage
                      : command == "titles"   ? kTitlesUsage
                      : command == "chapters" ? kChaptersUsage
                      : command == "mkv"      ? kMkvUsage
                                              : kProgramUsage;
  const std::string help = IsCommand(command) ? command + " --help" : "--help";
  return std::string(usage) + "Try 'vantrel-cli " + help + "' for more information.\n";
}

Arguments ParseArguments(int argc, char** argv) {
  if (argc < 2) throw UsageError{"", "missing command"};
  Arguments a;
  a.command = argv[1];
  if (!IsCommand(a.command)) throw UsageError{"", "unknown command '" + a.command + "'"};
  auto fail = [&](const std::string& message) { throw UsageError{a.command, message}; };

  const bool demux = a.command == "demux";
  const bool output = demux || a.command == "rebuild" || a.command == "mkv";
  const bool reads = output || a.command == "read";
  const bool titles = a.command == "titles";
  const bool chapters = a.command == "chapters";
  const bool mkv = a.command == "mkv";
  bool options_ended = false;
  std::optional<std::string> title, format, sub_format;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      if (!a.target.empty()) fail("unexpected argument '" + arg + "'");
      a.target = arg;
      continue;
    }
    auto value = [&](std::optional<std::string>& into) {
      if (i + 1 >= argc) fail("option " + arg + " needs a value");
      into = argv[++i];
    };
    if (arg == "--") {
      options_ended = true;
    } else if (reads && arg == "--no-continue") {
      a.no_continue = true;
    } else if (reads && arg == "--no-fast-check") {
      a.no_fast_check = true;
    } else if (reads && arg == "--no-count-frames") {
      a.no_count_frames = true;
    } else if (reads && arg == "--no-details") {
      a.no_details = true;
    } else if (reads && arg == "--xpl") {
      value(a.xpl);
    } else if ((reads || chapters) && arg == "--title") {
      value(title);
    } else if ((a.command == "read" || a.command == "mkv" || titles) && arg == "--json") {
      a.json = true;
    } else if (mkv && arg == "--all") {
      a.all = true;
    } else if (mkv && arg == "--force") {
      a.force = true;
    } else if ((output || chapters) && (arg == "-o" || arg == "--output")) {
      value(a.output);
    } else if (output && arg == "--video") {
      value(a.video);
    } else if (output && arg == "--audio") {
      value(a.audio);
    } else if (output && arg == "--sub") {
      value(a.sub);
    } else if (demux && arg == "--video-ext") {
      value(a.video_ext);
    } else if (demux && arg == "--audio-ext") {
      value(a.audio_ext);
    } else if (demux && arg == "--sub-ext") {
      value(a.sub_ext);
    } else if (demux && arg == "--sub-format") {
      value(sub_format);
    } else if (a.command == "mkv" && arg == "--sup") {
      a.sup = true;
    } else if (a.command == "xpl" && arg == "--source") {
      value(a.source);
    } else if (a.command == "xpl" && arg == "--tree") {
      a.tree = true;
    } else if (a.command == "xpl" && arg == "--tags") {
      a.tags = true;
    } else if (chapters && arg == "--format") {
      value(format);
    } else {
      fail("unknown option '" + arg + "' for " + a.command);
    }
  }

  if (title) {
    a.title = TitleNumber(*title);
    if (!a.title) fail("--title: '" + *title + "' is not a title number");
  }
  if (format) {
    const std::optional<ChapterFormat> parsed = ParseChapterFormat(*format);
    if (!parsed) fail("--format: '" + *format + "' is neither matroska nor ogm");
    a.format = *parsed;
  }
  if (sub_format) {
    if (*sub_format == "vobsub") {
      a.sub_format = SubpictureFormat::VobSub;
    } else if (*sub_format != "sup") {
      fail("--sub-format: '" + *sub_format + "' is neither sup nor vobsub");
    }
  }
  if (a.target.empty()) {
    fail(a.command == "xpl"                  ? "missing PLAYLIST"
         : titles || chapters || a.title || a.all ? "missing DISC"
                                             : "missing SOURCE");
  }
  if (chapters && !a.title) fail("missing --title N");
  if (a.title && a.xpl) fail("--xpl has no meaning with --title: the title's tracks label the streams");
  if (mkv) CheckEveryTitle(a, fail);
  if (a.title && a.no_continue) {
    fail("--no-continue has no meaning with --title: a title is read whole, clip after clip");
  }
  return a;
}

}  // namespace vantrel
