#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel {

struct AppState;
class Host;

enum class ScanMode { Scan = 0, Demux = 1 };

// Block size of the pass and the intervals of its reports.
constexpr int64_t kProgressInterval = 4 * 1024 * 1024;  // progress + hand-back
constexpr int64_t kRepaintInterval = 64 * 1024 * 1024;  // immediate repaint
constexpr int64_t kFastCheckLimit = 300'000'000;        // Scan mode with fast check

// One pass of the pack and PES scanner over state.SourceStream, from its
// current position to its end or until state.CancelRequested is set. In Scan
// mode it fills the stream table, announces streams, reports first time stamps
// and headers and counts pictures; in Demux mode it appends payload of the
// slots whose output files are open. It opens and closes no file.
void demux(AppState& state, Host& host, ScanMode mode);

// Picture counting over one video chunk of the read buffer: counts the
// 32-bit code (0x00000100, 0x00000109 or 0x0000010D) with a register that
// starts at zero for the chunk.
int32_t CountPictures(const uint8_t* chunk, std::size_t length, uint32_t code);

// The progress text "N/M Mbytes, Remaining time: H:MM:SS".
std::string ProgressText(int64_t position, int64_t size, double elapsed_seconds);

}  // namespace vantrel
