#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantrel {

struct AppState;
class Host;
class OutputFile;

// The base name of the current source, with "_" and the follow-on file's
// base name when continuing; follow_on receives the follow-on path or "".
std::string BaseNameWithFollowOn(const AppState& state, Host& host, std::string& follow_on);

// Goes on with the follow-on file when there is one, the continue option is
// still on and the first pass was not cancelled: closes the source, opens the
// follow-on file in its place, logs "Continue on NAME", shows status + NAME
// in panel 0 and runs the pass again.
void ContinueWithFollowOn(AppState& state, Host& host, const std::string& follow_on,
                          const std::string& status, const std::function<void()>& pass);

// Refuses a follow-on file that is no regular file (a FIFO, a device), so
// that the run stops before it writes anything rather than after the first
// file. Nothing for an empty path.
void RefuseIrregularFollowOn(const std::string& follow_on);

// One output of an operation: its file and the path it is made under.
struct PlannedOutput {
  OutputFile* file;
  std::string path;
};

// Makes the outputs of an operation, in their order, before the pass writes:
// 1. refuses an output that is the source or its follow-on file, through
//    symbolic and hard links ("Cannot create file "<path>". Resource
//    temporarily unavailable", as the lock on an open source says), and a
//    follow-on file that is no regular file;
// 2. opens every output, creating the missing ones and locking each;
// 3. only then empties each in turn and logs "Creating " + its path: the one
//    place where an output becomes known to the user.
// When an output cannot be opened, nothing has been emptied: the outputs
// opened so far are closed, those that this run made are removed again, and
// the error names the file.
void CreateOutputs(const std::vector<PlannedOutput>& outputs, const std::string& source,
                   const std::string& follow_on, Host& host);

// "File size: N Mbytes." for a size in bytes.
std::string FileSizeLine(int64_t size);

// The frame report of video slots 0 and 1: "N frames (H:MM:SS s) count in
// video stream K." for each slot with frames. Returns true when a line was
// written. Read EVO takes 24000/1001 frames per second, Demux 23.976.
enum class FrameRate { Exact, Rounded };
bool FrameReport(const AppState& state, Host& host, FrameRate rate);

// The closing lines of an operation: "Done.", an empty line, "Ready", and
// an empty progress panel.
void LogDone(Host& host);

}  // namespace vantrel
