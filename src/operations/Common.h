#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vantrel {

struct AppState;
class Host;

// The base name of the current source, with "_" and the follow-on file's
// base name when continuing; follow_on receives the follow-on path or "".
std::string BaseNameWithFollowOn(const AppState& state, Host& host, std::string& follow_on);

// Goes on with the follow-on file when there is one, the continue option is
// still on and the first pass was not cancelled: closes the source, opens the
// follow-on file in its place, logs "Continue on NAME", shows status + NAME
// in panel 0 and runs the pass again.
void ContinueWithFollowOn(AppState& state, Host& host, const std::string& follow_on,
                          const std::string& status, const std::function<void()>& pass);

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
