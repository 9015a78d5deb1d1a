// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/Arguments.h"

#include <utility>

#include "cli/Options.h"
#include "engine/Numbers.h"

namespace vantrel {

namespace {

// A title number: decimal digits, 1 or more, for a value from 1 that fits an
// int.
std::optional<int> TitleNumber(const std::string& text) {
  const std::optional<unsigned> value = ParseInteger<unsigned>(text);
  // Zero and any value above the int range are refused, so "0" and "4294967295" both give no
  // title.
  if (!value || *value < 1 || !std::in_range<int>(*value)) return std::nullopt;
  return static_cast<int>(*value);
}

// The row of the option that `arg` names after `command`, if it takes one.
const Option* FindOption(Command command, const std::string& arg) {
  for (const Option& option : kOptions) {
    // Rows that AnsweredFirst picks out, and rows not listed for this command, never match, so
    // their words read as unknown options here.
    if (AnsweredFirst(option) || !option.commands.Has(command)) continue;
    // An empty short_name is skipped, so a row without one is matched by its long name only.
    if (arg == option.name || (!option.short_name.empty() && arg == option.short_name)) {
      return &option;
    }
  }
  return nullptr;
}

// mkv --all makes every title with all its tracks, into a folder.
template <typename Fail>
void CheckEveryTitle(const Arguments& a, Fail fail) {
  if (!a.all) {
    // --force alone is refused here. With the throwing fail of ParseArguments, only the first
    // conflict in this order is reported.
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

std::optional<Command> ParseCommand(std::string_view word) {
  for (const CommandRow& row : kCommands) {
    // The first row whose word matches exactly names the command; the match is case-sensitive.
    if (row.word == word) return row.command;
  }
  return std::nullopt;
}

std::string_view CommandWord(Command command) {
  return RowOf(command).word;
}

Arguments ParseArguments(int argc, char** argv) {
  // No command word is known yet, so the error carries no command.
  if (argc < 2) throw UsageError{std::nullopt, "missing command"};
  const std::optional<Command> command = ParseCommand(argv[1]);
  if (!command) throw UsageError{std::nullopt, "unknown command '" + std::string(argv[1]) + "'"};
  const std::string word(CommandWord(*command));
  auto fail = [&](const std::string& message) { throw UsageError{command, message}; };

  OptionValues a;
  a.command = *command;
  bool options_ended = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    // A lone "-", any word not starting with '-', and everything after "--" is the target; a
    // second such word fails.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      if (!a.target.empty()) fail("unexpected argument '" + arg + "'");
      a.target = arg;
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    const Option* option = FindOption(*command, arg);
    if (!option) fail("unknown option '" + arg + "' for " + word);
    if (option->flag) {
      // Each row sets either a bool flag or a text value through its member pointer. A text option
      // takes the next word even if it starts with '-', so "-o --json" sets output to "--json".
      a.*(option->flag) = true;
    } else {
      if (i + 1 >= argc) fail("option " + arg + " needs a value");
      a.*(option->text) = argv[++i];
    }
  }

  // Text values are checked only after the loop, so option order does not matter and a repeated
  // option keeps its last value.
  if (a.title_text) {
    a.title = TitleNumber(*a.title_text);
    if (!a.title) fail("--title: '" + *a.title_text + "' is not a title number");
  }
  if (a.format_text) {
    const std::optional<ChapterFormat> parsed = ParseChapterFormat(*a.format_text);
    if (!parsed) fail("--format: '" + *a.format_text + "' is neither matroska nor ogm");
    a.format = *parsed;
  }
  if (a.sub_format_text) {
    if (*a.sub_format_text == "vobsub") {
      a.sub_format = SubpictureFormat::VobSub;
    } else if (*a.sub_format_text != "sup") {
      fail("--sub-format: '" + *a.sub_format_text + "' is neither sup nor vobsub");
    }
  }
  if (a.target.empty()) {
    const Argument argument = RowOf(*command).argument;
    // When --title or --all is given, a SOURCE argument is named DISC in the message, as in "mkv
    // --title 2" with no target.
    const bool disc = argument == Argument::Source && (a.title || a.all);
    fail("missing " + std::string(ArgumentName(disc ? Argument::Disc : argument)));
  }
  // This is checked after the target, so a missing target is reported first.
  if (*command == Command::Chapters && !a.title) fail("missing --title N");
  if (a.title && a.xpl) {
    fail("--xpl has no meaning with --title: the title's tracks label the streams");
  }
  if (*command == Command::Mkv) CheckEveryTitle(a, fail);
  if (a.title && a.no_continue) {
    fail("--no-continue has no meaning with --title: a title is read whole, clip after clip");
  }
  // The extra fields of OptionValues are dropped; only the Arguments part is moved out.
  return std::move(static_cast<Arguments&>(a));
}

}  // namespace vantrel
