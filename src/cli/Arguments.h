// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// vantrel-cli's arguments: the commands, their options, and the help texts
// that describe them (also the source of the manual pages).

#include <optional>
#include <string>

#include "operations/Chapters.h"
#include "operations/Demux.h"

namespace vantrel {

// A command line that cannot be run: exit status 2.
struct UsageError {
  std::string command;  // the command it was given for; empty when unknown
  std::string message;
};

struct Arguments {
  std::string command;
  std::string target;  // SOURCE, DISC, or PLAYLIST for xpl
  std::optional<std::string> xpl;
  std::optional<std::string> source;  // xpl --source
  std::optional<std::string> output;  // -o: a folder, the file of chapters, or the Matroska file
  std::optional<std::string> video_ext, audio_ext, sub_ext;
  std::optional<std::string> video, audio, sub;  // LISTs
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

// True for the name of a command.
bool IsCommand(const std::string& name);

// The help of a command, or for an empty or unknown command the program's:
// what `--help` prints.
std::string HelpText(const std::string& command);

// The usage lines of a command (or of the program) and where to read more:
// what follows a usage error on stderr.
std::string UsageHint(const std::string& command);

}  // namespace vantrel
