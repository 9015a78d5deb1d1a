// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/Help.h"

#include <span>
#include <string_view>
#include <variant>

#include "cli/Options.h"

namespace vantrel {

namespace {

// A help text is pieces: text as it stands, the help lines of the command's
// options of a section (in the order of the table), or the list of commands.
struct CommandList {};
using Piece = std::variant<std::string_view, Section, CommandList>;

// Where the help lines begin: the program's help is narrower.
constexpr std::size_t kProgramColumn = 21;
// Option help lines start at this column in a command's help, and at kProgramColumn in the
// program's help. EveryRowShown checks at compile time that every option's names, and every
// command row, leave at least two spaces before their column.
constexpr std::size_t kCommandColumn = 25;

// --- Text that several helps share ---

constexpr char kProgramUsage[] = "Usage: vantrel-cli COMMAND ARGUMENT [OPTION]...\n";

// Shared by the helps of read, demux, rebuild and mkv, where it is followed by the Reading section
// and then the Help section.
constexpr char kReadingHeading[] =
    "Read options (as on the window's Options page, all on by default):\n";

// Placed right after the Streams section in the helps of demux, rebuild and mkv, the commands that
// take slot lists.
constexpr char kListText[] =
    "LIST is comma-separated slot numbers, or 'none'. A kind without a LIST keeps\n"
    "the slots that Read EVO (and Read XPL, or the title) ticked. A slot that holds\n"
    "no stream is a usage error.\n";

// Included in every command help that may be given a DISC (read, demux, rebuild, titles, chapters,
// mkv); the xpl help and the program help leave it out.
constexpr char kDiscText[] =
    "DISC is a disc folder, the one holding HVDVD_TS and ADV_OBJ (with or without\n"
    "a trailing '/'), or its playlist file ADV_OBJ/VPLST000.XPL. What the playlist\n"
    "describes badly (a title without a number, a clip without a time) is left\n"
    "out, and stderr says so, one line each beginning \"vantrel-cli: warning: \".\n";

// Left out of the titles and chapters helps; read, demux, rebuild, xpl and mkv include it.
constexpr char kLogNotes[] =
    "The message log goes to stdout, a line at a time, control characters shown as\n"
    "'?'; progress goes to stderr when it is a terminal; errors and warnings go to\n"
    "stderr, after \"vantrel-cli: \".\n"
    "'--' ends the options: a SOURCE or DISC after it may begin with '-'.\n"
    "Ctrl-C (SIGINT), SIGTERM and SIGHUP cancel the running pass at its next\n"
    "progress report: the log ends as in the window and stderr names the outputs\n"
    "left incomplete. A second such signal ends the program at once.\n";

// Ends the program help and every command help. The signal statuses are 128 plus the signal
// number, as Finish returns them: SIGINT 2 gives 130, SIGTERM 15 gives 143, SIGHUP 1 gives 129.
constexpr char kExitStatus[] =
    "Exit status:\n"
    "  0                  done\n"
    "  1                  an operation failed, or the log or output could not be\n"
    "                     written to stdout\n"
    "  2                  bad usage\n"
    "  130, 143, 129      stopped by SIGINT, SIGTERM, SIGHUP\n";

// --- The helps, each after its usage lines ---

constexpr Piece kProgramHelp[] = {
    "Take apart the EVO files of an HD DVD: Read EVO, Demux, Rebuild and Read XPL\n"
    "as the Vantrel window runs them, and the disc's titles from its playlist.\n"
    "\n"
    "Commands:\n",
    CommandList{},
    "read, demux, rebuild and mkv also take DISC --title N in place of SOURCE:\n"
    "the clips of title N, read one after the other. mkv DISC --all makes one\n"
    "Matroska file of every title.\n"
    "\n"
    "Options:\n",
    Section::Program,
    "\n"
    "'vantrel-cli COMMAND --help' shows the arguments and options of COMMAND.\n"
    "\n",
    kExitStatus,
};

// HelpText appends these pieces in order after the command's usage line. Each Section piece
// expands to only the options of that section that this command takes, so a section with none of
// them adds nothing.
constexpr Piece kReadHelp[] = {
    "Read EVO: scan SOURCE, an EVO (or VOB) file, and its follow-on file; announce\n"
    "each video, audio and subpicture stream in its slot with its first time\n"
    "stamp and header report, and count the video frames.\n"
    "\n"
    "Source:\n",
    Section::Source,
    "\n"
    "Output:\n",
    Section::Output,
    "\n",
    kReadingHeading,
    Section::Reading,
    Section::Help,
    "\n",
    kDiscText,
    "\n",
    kLogNotes,
    "\n",
    kExitStatus,
};

// Same layout as the rebuild help apart from its opening text; both put the Streams section and
// the slot-list note between Source and Output.
constexpr Piece kDemuxHelp[] = {
    "Demux: run Read EVO (and Read XPL with --xpl), then write the payload of each\n"
    "ticked stream into a file of its own in the output folder, named after the\n"
    "base name (the source's name without extension, joined with \"_\" to the\n"
    "further files' names), the stream's label and the extension of its kind:\n"
    "out/FEATURE_1_FEATURE_2.DD+.stream.00.mpa. With --title the title's chapters\n"
    "go beside them as a Matroska chapter file, BASE.chapters.xml.\n"
    "\n"
    "Source:\n",
    Section::Source,
    "\n"
    "Streams:\n",
    Section::Streams,
    kListText,
    "\n"
    "Output:\n",
    Section::Output,
    "\n",
    kReadingHeading,
    Section::Reading,
    Section::Help,
    "\n",
    kDiscText,
    "\n",
    kLogNotes,
    "\n",
    kExitStatus,
};

constexpr Piece kRebuildHelp[] = {
    "Rebuild: run Read EVO (and Read XPL with --xpl), then write a new EVO,\n"
    "BASE.rebuilt.EVO, with the source's packs in order but without those of\n"
    "the unticked streams; the kept streams are renumbered. For .EVO sources.\n"
    "\n"
    "Source:\n",
    Section::Source,
    "\n"
    "Streams:\n",
    Section::Streams,
    kListText,
    "\n"
    "Output:\n",
    Section::Output,
    "\n",
    kReadingHeading,
    Section::Reading,
    Section::Help,
    "\n",
    kDiscText,
    "\n",
    kLogNotes,
    "\n",
    kExitStatus,
};

// Has only the Options and Help sections and no DISC text, since the argument of this command is a
// PLAYLIST.
constexpr Piece kXplHelp[] = {
    "Read XPL: read PLAYLIST (a disc's ADV_OBJ/VPLST000.XPL), find the title that\n"
    "plays SOURCE and log its tracks with the labels Read XPL gives them.\n"
    "\n"
    "Options:\n",
    Section::Options,
    Section::Help,
    "\n",
    kLogNotes,
    "\n",
    kExitStatus,
};

// Like the chapters help, this help skips the log notes and keeps the DISC text.
constexpr Piece kTitlesHelp[] = {
    "List the titles of DISC's playlist, one line each: number, name, duration,\n"
    "clips, the tracks of each kind with their languages, and the chapters.\n"
    "\n"
    "Options:\n",
    Section::Options,
    Section::Help,
    "\n",
    kDiscText,
    "\n",
    kExitStatus,
};

constexpr Piece kChaptersHelp[] = {
    "Write the chapters of title N of DISC's playlist as a Matroska chapter file\n"
    "(XML, as mkvmerge --chapters takes it) or as OGM simple chapters\n"
    "(CHAPTER01=00:00:00.000 and CHAPTER01NAME=...), to stdout or to FILE.\n"
    "\n"
    "Options:\n",
    Section::Options,
    Section::Help,
    "\n",
    kDiscText,
    "\n",
    kExitStatus,
};

// The only help with the EveryTitle section, so the --all options appear only here. An option of
// that section that names another command fails the static_assert below.
constexpr Piece kMkvHelp[] = {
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
    "Source:\n",
    Section::Source,
    "\n"
    "Streams:\n",
    Section::Streams,
    kListText,
    "\n"
    "Output:\n",
    Section::Output,
    "\n",
    kReadingHeading,
    Section::Reading,
    Section::Help,
    "\n"
    "Every title (--all):\n",
    Section::EveryTitle,
    "The exit status is 1 when a title was not made or mkvmerge warned.\n"
    "\n",
    kDiscText,
    "\n"
    "mkvmerge's progress is the status line, with the remaining time. Its warnings\n"
    "and errors go to the log, after \"mkvmerge warning on OUT: \" or \"mkvmerge\n"
    "error on OUT: \"; a warning keeps the file but makes the exit status 1.\n"
    "\n",
    kLogNotes,
    "A cancel stops mkvmerge and leaves no Matroska file.\n"
    "\n",
    kExitStatus,
    "A run that mkvmerge warned about exits with 1 and keeps the Matroska file;\n"
    "so does a run whose file stays out of sync, with an error that names the\n"
    "tracks and their offsets.\n",
};

// Declared constexpr so that Shows, and through it EveryRowShown, can walk the layouts at compile
// time. Without a command it gives the program help.
constexpr std::span<const Piece> Layout(std::optional<Command> command) {
  if (!command) return kProgramHelp;
  switch (*command) {
    case Command::Read:
      return kReadHelp;
    case Command::Demux:
      return kDemuxHelp;
    case Command::Rebuild:
      return kRebuildHelp;
    case Command::Xpl:
      return kXplHelp;
    case Command::Titles:
      return kTitlesHelp;
    case Command::Chapters:
      return kChaptersHelp;
    case Command::Mkv:
      return kMkvHelp;
  }
  // Reached only for a Command value outside the cases above.
  return kProgramHelp;
}

// What an option's help line stands after: "  -o, --output DIR".
constexpr std::size_t NamesWidth(const Option& option) {
  // The 6 is two leading spaces plus "-o, ", or the six spaces that stand in for a missing short
  // name. This matches the string built in AppendOptions when the short name has two characters.
  // For "--output DIR": 6 + 8 + 1 + 3 = 18, leaving 7 spaces at column 25.
  return 6 + option.name.size() + (option.value_name.empty() ? 0 : 1 + option.value_name.size());
}

constexpr std::size_t ColumnOf(Section section) {
  return section == Section::Program ? kProgramColumn : kCommandColumn;
}

// True when the help of the command, or the program help for no command, contains this section as
// a piece.
constexpr bool Shows(std::optional<Command> command, Section section) {
  for (const Piece& piece : Layout(command)) {
    if (std::holds_alternative<Section>(piece) && std::get<Section>(piece) == section) return true;
  }
  return false;
}

// Each option's help line stands in the help of each command that takes it,
// with room before it for its names.
constexpr bool EveryRowShown() {
  for (const Option& option : kOptions) {
    // The two spare columns keep a gap before the help text. They also keep the padding count in
    // AppendLines from going below zero, which would wrap the unsigned size.
    if (NamesWidth(option) + 2 > ColumnOf(option.section)) return false;
    // Program options are listed only in the program help, whatever commands they name, so that is
    // the only help checked for them.
    if (option.section == Section::Program) {
      if (!Shows(std::nullopt, Section::Program)) return false;
      continue;
    }
    for (const CommandRow& row : kCommands) {
      // An option that a command takes but whose section that command's help never shows would
      // silently be missing from the help.
      if (option.commands.Has(row.command) && !Shows(row.command, option.section)) return false;
    }
  }
  for (const CommandRow& row : kCommands) {
    // Each command row is laid out as "  word ARGUMENT" in the program's command list and must fit
    // the narrower program column the same way.
    if (2 + row.word.size() + 1 + ArgumentName(row.argument).size() + 2 > kProgramColumn) {
      return false;
    }
  }
  return true;
}
// The build fails rather than print a help that drops an option or misaligns a column.
static_assert(EveryRowShown(),
              "every option row in a section that the help of each of its commands shows, and "
              "every name short enough for the column of the help lines");

// "first" padded to the column, then the help's lines, each further one
// indented to the column.
void AppendLines(std::string& text, std::string_view first, std::string_view help,
                 std::size_t column) {
  text += first;
  // Relies on first being shorter than column, which the static_assert guarantees for option and
  // command rows.
  text.append(column - first.size(), ' ');
  // Each line of the help text goes on its own output line, and each further line is indented to
  // the column. For help "a\nb" at column 21: first, padding, "a\n", then 21 spaces and "b\n".
  for (std::size_t pos = 0;;) {
    const std::size_t end = help.find('\n', pos);
    text += help.substr(pos, end - pos);
    text += '\n';
    // On the last line, end is npos, so substr above took the rest of the text.
    if (end == std::string_view::npos) break;
    pos = end + 1;
    text.append(column, ' ');
  }
}

// Filters on both the section and the command. Without a command, only Program options qualify,
// which matches OptionList in the completion generator.
void AppendOptions(std::string& text, std::optional<Command> command, Section section) {
  for (const Option& option : kOptions) {
    if (option.section != section) continue;
    if (command ? !option.commands.Has(*command) : section != Section::Program) continue;
    // Six spaces take the place of "  -o, " so that long names line up under those with a short
    // name.
    std::string names =
        option.short_name.empty() ? "      " : "  " + std::string(option.short_name) + ", ";
    names += option.name;
    if (!option.value_name.empty()) names += " " + std::string(option.value_name);
    AppendLines(text, names, option.help, ColumnOf(section));
  }
}

std::string_view Usage(std::optional<Command> command) {
  // A command's usage comes from its table row; the program usage is the shared text at the top of
  // this file.
  return command ? RowOf(*command).usage : kProgramUsage;
}

}  // namespace

// Starts with the usage line and then appends each piece of the layout: plain text as it stands, a
// Section as its option lines, and the command list as one line per table row.
std::string HelpText(std::optional<Command> command) {
  std::string text(Usage(command));
  for (const Piece& piece : Layout(command)) {
    if (const auto* plain = std::get_if<std::string_view>(&piece)) {
      text += *plain;
    } else if (const auto* section = std::get_if<Section>(&piece)) {
      AppendOptions(text, command, *section);
    } else {
      // Lists every command in table order at the program column, whichever help asked for the
      // list.
      for (const CommandRow& row : kCommands) {
        AppendLines(text,
                    "  " + std::string(row.word) + " " + std::string(ArgumentName(row.argument)),
                    row.help, kProgramColumn);
      }
    }
  }
  return text;
}

std::string UsageHint(std::optional<Command> command) {
  // For demux this gives the demux usage followed by "Try 'vantrel-cli demux --help' for more
  // information."
  const std::string help = command ? std::string(CommandWord(*command)) + " --help" : "--help";
  return std::string(Usage(command)) + "Try 'vantrel-cli " + help + "' for more information.\n";
}

}  // namespace vantrel
