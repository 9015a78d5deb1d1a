// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The table of vantrel-cli's commands and options: the one place where a
// command or an option is added. From it
//   - ParseArguments (cli/Arguments.cpp) takes each option after the
//     commands of its row, and nothing else;
//   - the help texts (cli/Help.cpp), and so the manual page that help2man
//     makes of them, show each row's help line in its section;
//   - the build writes the bash completion's lists of commands, options and
//     what each option's value is (cli/CompletionTables.cpp).

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "cli/Arguments.h"

namespace vantrel {

// What a command's ARGUMENT is.
enum class Argument {
  Source,    // an EVO or VOB file; with --title (mkv also --all) a DISC
  Disc,      // a disc folder or its playlist
  Playlist,  // a playlist file
};

// How the help and the usage errors call the argument.
constexpr std::string_view ArgumentName(Argument argument) {
  switch (argument) {
    case Argument::Source:
      return "SOURCE";
    case Argument::Disc:
      return "DISC";
    case Argument::Playlist:
      return "PLAYLIST";
  }
  return "";
}

struct CommandRow {
  Command command;
  std::string_view word;  // the command word: "read"
  Argument argument;
  std::string_view usage;  // its usage lines, as its help and a usage error begin
  std::string_view help;   // its lines in the program's help, wrapped as shown there
};

inline constexpr CommandRow kCommands[] = {
    {Command::Read, "read", Argument::Source,
     "Usage: vantrel-cli read SOURCE [OPTION]...\n"
     "  or:  vantrel-cli read DISC --title N [OPTION]...\n",
     "Read EVO: list the streams of an EVO (or VOB) file with\n"
     "their first time stamps and headers; count the frames"},
    {Command::Demux, "demux", Argument::Source,
     "Usage: vantrel-cli demux SOURCE [OPTION]...\n"
     "  or:  vantrel-cli demux DISC --title N [OPTION]...\n",
     "Read EVO, then write each ticked stream into a file of\n"
     "its own"},
    {Command::Rebuild, "rebuild", Argument::Source,
     "Usage: vantrel-cli rebuild SOURCE [OPTION]...\n"
     "  or:  vantrel-cli rebuild DISC --title N [OPTION]...\n",
     "Read EVO, then write a new EVO without the unticked\n"
     "streams"},
    {Command::Xpl, "xpl", Argument::Playlist, "Usage: vantrel-cli xpl PLAYLIST [OPTION]...\n",
     "Read XPL: the playlist's title that plays a source, its\n"
     "tracks and chapters"},
    {Command::Titles, "titles", Argument::Disc, "Usage: vantrel-cli titles DISC [--json]\n",
     "list the titles of a disc's playlist"},
    {Command::Chapters, "chapters", Argument::Disc,
     "Usage: vantrel-cli chapters DISC --title N [--format matroska|ogm] [-o FILE]\n",
     "write the chapters of a title as a Matroska or OGM\n"
     "chapter file"},
    {Command::Mkv, "mkv", Argument::Source,
     "Usage: vantrel-cli mkv SOURCE [OPTION]...\n"
     "  or:  vantrel-cli mkv DISC --title N [OPTION]...\n"
     "  or:  vantrel-cli mkv DISC --all [-o FOLDER] [--json] [--force]\n",
     "Read EVO, then make one Matroska file of the ticked video\n"
     "and audio streams with mkvmerge"},
};

constexpr const CommandRow& RowOf(Command command) {
  return kCommands[static_cast<int>(command)];
}

// The commands an option is taken after.
class CommandSet {
 public:
  constexpr CommandSet(std::initializer_list<Command> commands) {
    for (Command command : commands) bits_ |= Bit(command);
  }
  constexpr void Add(Command command) { bits_ |= Bit(command); }
  constexpr bool Has(Command command) const { return (bits_ & Bit(command)) != 0; }

 private:
  static constexpr unsigned Bit(Command command) { return 1u << static_cast<unsigned>(command); }
  unsigned bits_ = 0;
};

// The commands that run Read EVO, those that go on to write the ticked
// streams, and all of them.
inline constexpr CommandSet kReading = {Command::Read, Command::Demux, Command::Rebuild,
                                        Command::Mkv};
inline constexpr CommandSet kWriting = {Command::Demux, Command::Rebuild, Command::Mkv};
inline constexpr CommandSet kEveryCommand = [] {
  CommandSet every = {};
  for (const CommandRow& row : kCommands) every.Add(row.command);
  return every;
}();

// What an option's value is, for one that takes the next word as its value;
// the completion offers what fits.
enum class Value {
  None,  // a flag
  Number,
  Text,
  Source,
  Playlist,
  Folder,
  File,
  ChapterFormat,
  SubpictureFormat,
  VideoSlots,  // a LIST of slots
  AudioSlots,
  SubpictureSlots,
};

// Where a help text shows an option's help line. Program rows are the
// options before a command, answered before the arguments are parsed
// (cli/main.cpp), as is Help.
enum class Section { Program, Source, Streams, Output, Reading, Options, Help, EveryTitle };

// What the options of a command line give, as spelled: the Arguments, and
// the values that are checked once every option has been read.
struct OptionValues : Arguments {
  std::optional<std::string> title_text, format_text, sub_format_text;
};

struct Option {
  std::string_view name = {};        // "--output"
  std::string_view short_name = {};  // "-o", or empty
  Value value = Value::None;
  std::string_view value_name = {};  // how the help calls the value: "DIR"
  CommandSet commands = {};          // empty for the program's own options
  Section section = Section::Options;
  std::string_view help = {};  // the help line, and the lines it continues on, as shown
  // What the option sets: a flag, or the text of its value.
  bool OptionValues::*flag = nullptr;
  std::optional<std::string> OptionValues::*text = nullptr;
};

// An option may have more than one row: one per wording of its help line
// (-o is a folder for demux, a file for chapters), or a row for each section
// of a help that shows it twice (mkv --json). Such rows set the same field.
inline constexpr Option kOptions[] = {
    // Before a command.
    {.name = "--help",
     .short_name = "-h",
     .commands = {},
     .section = Section::Program,
     .help = "show this help and exit; after a COMMAND, that\n"
             "command's help"},
    {.name = "--version",
     .commands = {},
     .section = Section::Program,
     .help = "show the version and exit"},

    {.name = "--title",
     .value = Value::Number,
     .value_name = "N",
     .commands = kReading,
     .section = Section::Source,
     .help = "read title N of DISC instead of a SOURCE: its clips'\n"
             "EVO files in playing order, each after a \"Continue\n"
             "on\" line; outputs named after all of them\n"
             "(EPISODE_1_EPISODE_2_EPISODE_3); the title's tracks\n"
             "label and tick the streams as Read XPL's do, and\n"
             "only those. A clip that is missing ends the run\n"
             "before anything is read",
     .text = &OptionValues::title_text},
    {.name = "--xpl",
     .value = Value::Playlist,
     .value_name = "PLAYLIST",
     .commands = {Command::Read, Command::Demux, Command::Rebuild},
     .section = Section::Source,
     .help = "after Read EVO, run Read XPL on PLAYLIST: the title\n"
             "that plays SOURCE labels and ticks the streams; not\n"
             "with --title",
     .text = &OptionValues::xpl},
    {.name = "--xpl",
     .value = Value::Playlist,
     .value_name = "PLAYLIST",
     .commands = {Command::Mkv},
     .section = Section::Source,
     .help = "after Read EVO, run Read XPL on PLAYLIST: the title\n"
             "that plays SOURCE labels and ticks the streams; when\n"
             "its clips are exactly the files read, it also gives\n"
             "the names, languages, chapters and title. Not with\n"
             "--title",
     .text = &OptionValues::xpl},

    {.name = "--video",
     .value = Value::VideoSlots,
     .value_name = "LIST",
     .commands = kWriting,
     .section = Section::Streams,
     .help = "tick exactly these video slots",
     .text = &OptionValues::video},
    {.name = "--audio",
     .value = Value::AudioSlots,
     .value_name = "LIST",
     .commands = kWriting,
     .section = Section::Streams,
     .help = "tick exactly these audio slots (0 to 15)",
     .text = &OptionValues::audio},
    {.name = "--sub",
     .value = Value::SubpictureSlots,
     .value_name = "LIST",
     .commands = kWriting,
     .section = Section::Streams,
     .help = "tick exactly these subpicture slots (0 to 15)",
     .text = &OptionValues::sub},

    {.name = "--output",
     .short_name = "-o",
     .value = Value::Folder,
     .value_name = "DIR",
     .commands = {Command::Demux, Command::Rebuild},
     .section = Section::Output,
     .help = "the output folder, which must exist (default: the\n"
             "working directory)",
     .text = &OptionValues::output},
    {.name = "--output",
     .short_name = "-o",
     .value = Value::File,
     .value_name = "OUT",
     .commands = {Command::Mkv},
     .section = Section::Output,
     .help = "the Matroska file, replaced if it exists; an existing\n"
             "folder takes BASE.mkv (default: BASE.mkv in the\n"
             "working directory)",
     .text = &OptionValues::output},
    {.name = "--json",
     .commands = {Command::Read},
     .section = Section::Output,
     .help = "instead of the log, one JSON document on stdout: the\n"
             "files read, every stream once with its ids, label,\n"
             "first PTS, delay against the video and header\n"
             "fields, and the frames counted (docs/json.md). With\n"
             "--no-details the header fields are left empty",
     .flag = &OptionValues::json},
    {.name = "--json",
     .commands = {Command::Mkv},
     .section = Section::Output,
     .help = "instead of the log, one JSON document on stdout: the\n"
             "file made, its title, each track with its source\n"
             "stream and offsets against the video in the source\n"
             "and in the file, the chapters and the warnings\n"
             "(docs/json.md)",
     .flag = &OptionValues::json},
    {.name = "--sup",
     .commands = {Command::Mkv},
     .section = Section::Output,
     .help = "also write the ticked subpictures as .sup files\n"
             "beside OUT, named after it\n"
             "(OUT.Subpicture.00.sup)",
     .flag = &OptionValues::sup},
    {.name = "--video-ext",
     .value = Value::Text,
     .value_name = "EXT",
     .commands = {Command::Demux},
     .section = Section::Output,
     .help = "extension of the video files (default: mpv)",
     .text = &OptionValues::video_ext},
    {.name = "--audio-ext",
     .value = Value::Text,
     .value_name = "EXT",
     .commands = {Command::Demux},
     .section = Section::Output,
     .help = "extension of the audio files (default: mpa)",
     .text = &OptionValues::audio_ext},
    {.name = "--sub-ext",
     .value = Value::Text,
     .value_name = "EXT",
     .commands = {Command::Demux},
     .section = Section::Output,
     .help = "extension of the subpicture files (default: sup)",
     .text = &OptionValues::sub_ext},
    {.name = "--sub-format",
     .value = Value::SubpictureFormat,
     .value_name = "FMT",
     .commands = {Command::Demux},
     .section = Section::Output,
     .help = "sup (the default): .sup records; vobsub: an .idx and\n"
             ".sub pair per subpicture stream, as other tools\n"
             "read them, in place of its .sup file",
     .text = &OptionValues::sub_format_text},

    {.name = "--no-continue",
     .commands = kReading,
     .section = Section::Reading,
     .help = "do not go on with the follow-on file (FEATURE_1.EVO\n"
             "is followed by FEATURE_2.EVO); not with --title,\n"
             "whose clips are always read whole",
     .flag = &OptionValues::no_continue},
    {.name = "--no-fast-check",
     .commands = kReading,
     .section = Section::Reading,
     .help = "read the whole source (fast check stops Read EVO\n"
             "after about 300 MB)",
     .flag = &OptionValues::no_fast_check},
    {.name = "--no-count-frames",
     .commands = kReading,
     .section = Section::Reading,
     .help = "do not count the video frames",
     .flag = &OptionValues::no_count_frames},
    {.name = "--no-details",
     .commands = kReading,
     .section = Section::Reading,
     .help = "leave out the first time stamps and header reports",
     .flag = &OptionValues::no_details},

    {.name = "--source",
     .value = Value::Source,
     .value_name = "SOURCE",
     .commands = {Command::Xpl},
     .section = Section::Options,
     .help = "the source whose title is looked for, by its name\n"
             "without extension; without it no title is selected",
     .text = &OptionValues::source},
    {.name = "--tags",
     .commands = {Command::Xpl},
     .section = Section::Options,
     .help = "print the tag lines: the title's, or every line of\n"
             "the file when no title plays the source",
     .flag = &OptionValues::tags},
    {.name = "--tree",
     .commands = {Command::Xpl},
     .section = Section::Options,
     .help = "print the title's tree: Info, Video, Audio,\n"
             "Subtitle, Chapter",
     .flag = &OptionValues::tree},
    {.name = "--json",
     .commands = {Command::Titles},
     .section = Section::Options,
     .help = "one JSON document instead (docs/json.md)",
     .flag = &OptionValues::json},
    {.name = "--title",
     .value = Value::Number,
     .value_name = "N",
     .commands = {Command::Chapters},
     .section = Section::Options,
     .help = "the title, by its number as 'titles' lists it",
     .text = &OptionValues::title_text},
    {.name = "--format",
     .value = Value::ChapterFormat,
     .value_name = "FORMAT",
     .commands = {Command::Chapters},
     .section = Section::Options,
     .help = "matroska (the default) or ogm",
     .text = &OptionValues::format_text},
    {.name = "--output",
     .short_name = "-o",
     .value = Value::File,
     .value_name = "FILE",
     .commands = {Command::Chapters},
     .section = Section::Options,
     .help = "write FILE instead of stdout: created or emptied,\n"
             "locked while written, and never the playlist or a\n"
             "clip of the title",
     .text = &OptionValues::output},

    {.name = "--help",
     .short_name = "-h",
     .commands = kEveryCommand,
     .section = Section::Help,
     .help = "show this help and exit"},

    {.name = "--all",
     .commands = {Command::Mkv},
     .section = Section::EveryTitle,
     .help = "make one Matroska file of each title of DISC, in title\n"
             "order, into the folder -o FOLDER names (which must\n"
             "exist; default: the working directory), each named\n"
             "\"Title NN - NAME.mkv\" (\"Title NN.mkv\" for a title\n"
             "without a name) and made as --title N makes it. A\n"
             "title with a missing or unreadable clip is reported\n"
             "and skipped; the others are still made. One line\n"
             "per title sums up the run",
     .flag = &OptionValues::all},
    {.name = "--force",
     .commands = {Command::Mkv},
     .section = Section::EveryTitle,
     .help = "make a title's file again although it exists; by\n"
             "default an existing file is kept, so a run that was\n"
             "stopped can be started again to finish the rest",
     .flag = &OptionValues::force},
    {.name = "--json",
     .commands = {Command::Mkv},
     .section = Section::EveryTitle,
     .help = "instead of the log and the summary, one JSON array\n"
             "on stdout: a report per title",
     .flag = &OptionValues::json},
};

// True when the option is answered before the arguments are parsed.
constexpr bool AnsweredFirst(const Option& option) {
  return option.section == Section::Program || option.section == Section::Help;
}

namespace option_checks {

// A word the completion can hold as it is: lower case letters, digits and
// "-".
constexpr bool PlainWord(std::string_view word) {
  if (word.empty()) return false;
  for (char c : word) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

constexpr bool PlainName(std::string_view name) {
  return name.size() >= 2 && name.front() == '-' && PlainWord(name);
}

constexpr bool RowsAgree() {
  for (std::size_t i = 0; i < std::size(kCommands); ++i) {
    if (static_cast<std::size_t>(kCommands[i].command) != i) return false;
    if (!PlainWord(kCommands[i].word) || kCommands[i].word.front() == '-') return false;
  }
  for (const Option& row : kOptions) {
    const bool takes_value = row.value != Value::None;
    if (!PlainName(row.name) ||
        (!row.short_name.empty() && (!PlainName(row.short_name) || row.short_name.size() != 2))) {
      return false;
    }
    if (takes_value == row.value_name.empty()) return false;
    if (AnsweredFirst(row)) {
      if (takes_value || row.flag || row.text) return false;
    } else if (takes_value ? (!row.text || row.flag) : (!row.flag || row.text)) {
      return false;
    }
    // Rows of one option set the same field and are spelled alike.
    for (const Option& other : kOptions) {
      if (other.name != row.name || AnsweredFirst(other) != AnsweredFirst(row)) continue;
      if (other.short_name != row.short_name || other.flag != row.flag || other.text != row.text) {
        return false;
      }
    }
  }
  return true;
}

static_assert(RowsAgree(),
              "each command row in its place; each option row with a plain name (a short one of "
              "two characters), a value name "
              "exactly when it takes a value, one field it sets, and the same as the option's "
              "other rows");

}  // namespace option_checks

}  // namespace vantrel
