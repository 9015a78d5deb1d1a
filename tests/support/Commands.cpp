// SPDX-License-Identifier: GPL-2.0-or-later
#include "support/Commands.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace vantrel::fixture {

namespace {

// std::system gives -1 when it cannot make the child, and a shell killed by a signal is not
// WIFEXITED; both become -1.
int ExitCode(int status) {
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
  // 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

int Run(const std::string& command) {
  return ExitCode(std::system(command.c_str()));
}

int RunQuietly(const std::string& command) {
  // The redirection is appended at the end of the line, so it binds to the last command in it.
  return Run(command + " >/dev/null 2>&1");
}

std::string Output(const std::string& command) {
  // pclose as the deleter closes the pipe and reaps the shell on every return path.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return "";
  std::string text;
  std::array<char, 4096> buffer;
  // Reads until fread gives 0, at the end of output or on a read error, keeping whatever came
  // before.
  while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) {
    text.append(buffer.data(), n);
  }
  return text;
}

Result Capture(const std::string& command, const TempDir& dir) {
  const std::string out = dir.File("stdout.txt"), err = dir.File("stderr.txt");
  // Each call overwrites these two files of dir.
  const int code = Run(command + " >" + Quote(out) + " 2>" + Quote(err));
  return {code, ReadText(out), ReadText(err)};
}

bool Installed(std::initializer_list<const char*> programs) {
  for (const char* program : programs) {
    // command -v is the shell's own lookup; the loop stops at the first program not found.
    if (RunQuietly(std::string("command -v ") + program) != 0) return false;
  }
  return true;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline drops the '\n' but keeps a '\r'; a last line with no line end is still kept, and empty
  // text gives no lines.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

int Ffmpeg(const std::string& arguments, const std::string& output) {
  // -nostdin keeps ffmpeg off the test's stdin; -y overwrites an existing output.
  return Run("ffmpeg -nostdin -v error -y " + arguments + " " + Quote(output));
}

int FfmpegCopy(const std::string& source, const std::string& map, const std::string& output) {
  // -c copy -f data writes the stream's packets as they are, one after another, with no container.
  return Ffmpeg("-i " + Quote(source) + " -map " + map + " -c copy -f data", output);
}

std::string Ffprobe(const std::string& arguments, const std::string& path) {
  return Output("ffprobe -v error " + arguments + " " + Quote(path));
}

std::vector<Record> FfprobeRecords(const std::string& entries, const std::string& path) {
  std::vector<Record> records;
  for (const std::string& line :
       Lines(Ffprobe("-show_entries " + entries + " -of compact", path))) {
    Record record;
    std::istringstream fields(line);
    std::string field;
    // Compact lines read section|key=value|...: the first field is the section name, a field
    // without '=' is dropped, and a value keeps any later '='.
    std::getline(fields, record["section"], '|');
    while (std::getline(fields, field, '|')) {
      const auto eq = field.find('=');
      if (eq != std::string::npos) record[field.substr(0, eq)] = field.substr(eq + 1);
    }
    records.push_back(record);
  }
  return records;
}

}  // namespace vantrel::fixture
