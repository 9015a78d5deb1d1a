// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The independent readers and writers the tests run as commands: FFmpeg
// (ffmpeg, ffprobe), MKVToolNix, python3, and vantrel-cli itself.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace vantrel::fixture {

// text as one word of a shell command line.
std::string Quote(const std::string& text);

// Runs a shell command line, its output going where the test's goes; returns
// its exit status, -1 when it did not exit.
int Run(const std::string& command);
// Runs a shell command line with its output thrown away; the same status.
int RunQuietly(const std::string& command);
// The standard output of a shell command line ("" when it cannot start).
std::string Output(const std::string& command);

struct Result {
  int exit_code;  // -1 when it did not exit
  std::string out, err;
};
// Runs a shell command line; its stdout and stderr are kept apart, in files
// of dir.
Result Capture(const std::string& command, const TempDir& dir);

// True when every program is found on the PATH.
bool Installed(std::initializer_list<const char*> programs);

// The lines of a text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// ffmpeg with `arguments` writing `output` ("ffmpeg -nostdin -v error -y
// ARGUMENTS OUTPUT"); its exit status.
int Ffmpeg(const std::string& arguments, const std::string& output);
// FFmpeg's stream copy of the stream `map` ("0:3", "0:v:0") of source, as raw
// data; its exit status.
int FfmpegCopy(const std::string& source, const std::string& map, const std::string& output);
// What ffprobe prints for `arguments` on path ("ffprobe -v error ARGUMENTS
// PATH").
std::string Ffprobe(const std::string& arguments, const std::string& path);
// ffprobe's -show_entries `entries` of path, one record per section in the
// order printed: the section name under "section", then its fields.
using Record = std::map<std::string, std::string>;
std::vector<Record> FfprobeRecords(const std::string& entries, const std::string& path);

}  // namespace vantrel::fixture
