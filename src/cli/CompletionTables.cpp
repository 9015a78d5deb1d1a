// SPDX-License-Identifier: GPL-2.0-or-later
// vantrel-cli-completion: writes the bash completion of vantrel-cli, at
// build time, from the table that its parser and help texts read
// (cli/Options.h), so that Tab offers exactly what the program takes.
//   vantrel-cli-completion TEMPLATE OUTPUT
// TEMPLATE is the hand-written script; its line that begins with kMarker
// becomes the lists of commands and options and what each option's value
// is. OUTPUT is written beside itself and then renamed into place.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/Options.h"
#include "operations/Rules.h"

namespace {

using namespace vantrel;

constexpr std::string_view kMarker = "# @TABLES@";

// The word the completion's _vantrel_cli_complete knows a value by.
std::string ValueWord(Value value) {
  switch (value) {
    case Value::None:
      return "";
    case Value::Number:
      return "number";
    case Value::Text:
      return "text";
    case Value::Source:
      return "source";
    case Value::Playlist:
      return "playlist";
    case Value::Folder:
      return "folder";
    case Value::File:
      return "file";
    case Value::ChapterFormat:
      return "format";
    case Value::SubpictureFormat:
      return "subformat";
    case Value::VideoSlots:
      return "slots" + std::to_string(SlotCount(Kind::Video));
    case Value::AudioSlots:
      return "slots" + std::to_string(SlotCount(Kind::Audio));
    case Value::SubpictureSlots:
      return "slots" + std::to_string(SlotCount(Kind::Subpicture));
  }
  return "";
}

// "a | b | c", for a case pattern.
std::string Alternatives(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " | ") + word;
  return text;
}

// An option's names as typed: "-o --output".
std::vector<std::string> Names(const Option& option) {
  std::vector<std::string> names;
  if (!option.short_name.empty()) names.emplace_back(option.short_name);
  names.emplace_back(option.name);
  return names;
}

// The options a command (or, without one, the program) takes, each once,
// in the order of the table.
std::string OptionList(std::optional<Command> command) {
  std::vector<std::string> seen;
  std::string list;
  for (const Option& option : kOptions) {
    if (command ? !option.commands.Has(*command) : option.section != Section::Program) continue;
    for (const std::string& name : Names(option)) {
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
      seen.push_back(name);
      list += (list.empty() ? "" : " ") + name;
    }
  }
  return list;
}

// _vantrel_cli_value: by the option's name, whatever the command; an option
// whose value differs by command says so for each command but those of its
// first row.
void WriteValues(std::ostream& out) {
  out << "# What the value of option $2 of command $1 is, for an option that takes the\n"
         "# next word as its value; nothing for one that takes none.\n"
         "_vantrel_cli_value() {\n"
         "  case $2 in\n";
  std::vector<std::string_view> done;
  for (const Option& first : kOptions) {
    if (first.value == Value::None ||
        std::find(done.begin(), done.end(), first.name) != done.end()) {
      continue;
    }
    done.push_back(first.name);
    std::vector<std::pair<Value, std::vector<std::string>>> others;
    for (const Option& row : kOptions) {
      if (row.name != first.name || row.value == first.value) continue;
      auto kind = std::find_if(others.begin(), others.end(),
                               [&](const auto& other) { return other.first == row.value; });
      if (kind == others.end()) {
        others.emplace_back(row.value, std::vector<std::string>{});
        kind = std::prev(others.end());
      }
      for (const CommandRow& command : kCommands) {
        if (row.commands.Has(command.command)) kind->second.emplace_back(command.word);
      }
    }
    out << "    " << Alternatives(Names(first)) << ")";
    if (others.empty()) {
      out << " echo " << ValueWord(first.value) << " ;;\n";
      continue;
    }
    out << "\n      case $1 in\n";
    for (const auto& [value, commands] : others) {
      out << "        " << Alternatives(commands) << ") echo " << ValueWord(value) << " ;;\n";
    }
    out << "        *) echo " << ValueWord(first.value) << " ;;\n"
        << "      esac\n"
           "      ;;\n";
  }
  out << "  esac\n"
         "}\n";
}

// _vantrel_cli_target: a SOURCE, a DISC or a PLAYLIST by the command; a
// word that is no command is taken for one with a SOURCE.
void WriteTargets(std::ostream& out) {
  out << "# What the argument of command $1 is. $title is set when --title was given,\n"
         "# $all when --all was: a command that takes a SOURCE then takes a DISC.\n"
         "_vantrel_cli_target() {\n"
         "  case $1 in\n";
  for (const auto& [argument, word] :
       {std::pair{Argument::Playlist, "playlist"}, std::pair{Argument::Disc, "disc"}}) {
    std::vector<std::string> commands;
    for (const CommandRow& row : kCommands) {
      if (row.argument == argument) commands.emplace_back(row.word);
    }
    if (!commands.empty()) out << "    " << Alternatives(commands) << ") echo " << word << " ;;\n";
  }
  out << "    *) [[ -n $title || -n $all ]] && echo disc || echo source ;;\n"
         "  esac\n"
         "}\n";
}

void WriteTables(std::ostream& out) {
  std::vector<std::string> words;
  for (const CommandRow& row : kCommands) words.emplace_back(row.word);
  std::string commands;
  for (const std::string& word : words) commands += (commands.empty() ? "" : " ") + word;
  out << "# Written by the build from the table of commands and options that\n"
         "# vantrel-cli's parser and help read (src/cli/Options.h).\n"
         "_vantrel_cli_commands='"
      << commands
      << "'\n"
         "\n"
         "# The options before a command.\n"
         "_vantrel_cli_program_options='"
      << OptionList(std::nullopt)
      << "'\n"
         "\n"
         "# The options of command $1.\n"
         "_vantrel_cli_options() {\n"
         "  case $1 in\n";
  for (const CommandRow& row : kCommands) {
    out << "    " << row.word << ") echo '" << OptionList(row.command) << "' ;;\n";
  }
  out << "  esac\n"
         "}\n"
         "\n";
  WriteValues(out);
  out << "\n";
  WriteTargets(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vantrel-cli-completion TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "vantrel-cli-completion: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream script;
  int markers = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(kMarker)) {
      ++markers;
      WriteTables(script);
    } else {
      script << line << "\n";
    }
  }
  if (in.bad() || markers != 1) {
    std::cerr << "vantrel-cli-completion: " << argv[1] << ": "
              << (in.bad() ? "cannot read it" : "not exactly one line beginning \"# @TABLES@\"")
              << "\n";
    return 1;
  }
  const std::string output = argv[2];
  const std::string written = output + ".tmp";
  std::ofstream out(written, std::ios::trunc);
  out << script.str();
  out.close();
  std::error_code error;
  if (out) std::filesystem::rename(written, output, error);
  if (!out || error) {
    std::cerr << "vantrel-cli-completion: cannot write " << output << "\n";
    std::remove(written.c_str());
    return 1;
  }
  return 0;
}
