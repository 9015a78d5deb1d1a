// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// vantrel-cli's arguments: the command, and what its options give. The
// options themselves are the rows of cli/Options.h.

#include <optional>
#include <string>
#include <string_view>

#include "operations/Chapters.h"
#include "operations/Demux.h"

namespace vantrel {

// The commands, in the order the program's help lists them.
enum class Command { Read, Demux, Rebuild, Xpl, Titles, Chapters, Mkv };

// The command a word names, if it names one.
std::optional<Command> ParseCommand(std::string_view word);

// The word of a command: "read".
std::string_view CommandWord(Command command);

// A command line that cannot be run: exit status 2.
struct UsageError {
  std::optional<Command> command;  // the command it was given for, if known
  std::string message;
};

struct Arguments {
  Command command = Command::Read;
  std::string target;  // SOURCE, DISC, or PLAYLIST for xpl
  std::optional<std::string> xpl;
  std::optional<std::string> source;  // xpl --source
  std::optional<std::string> output;  // -o: a folder, the file of chapters, or the Matroska file
  std::optional<std::string> video_ext, audio_ext, sub_ext;
  std::optional<std::string> video, audio, sub;         // LISTs
  SubpictureFormat sub_format = SubpictureFormat::Sup;  // demux --sub-format
  bool sup = false;                                     // mkv --sup
  std::optional<int> title;
  ChapterFormat format = ChapterFormat::Matroska;
  bool no_continue = false, no_fast_check = false, no_count_frames = false, no_details = false;
  bool tree = false, tags = false;
  bool json = false;
  bool all = false, force = false;  // mkv --all, --force
};

// The command's arguments; throws UsageError.
Arguments ParseArguments(int argc, char** argv);

}  // namespace vantrel
