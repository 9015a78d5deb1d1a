#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel {

struct AppState;
class Host;

// The five header reports. Each reads `length` bytes of the read buffer from
// `start` (a payload chunk the scanner hands over), writes its lines through
// host.log and changes nothing else.

// Dolby Digital Plus streams: the first AC-3 or E-AC-3 sync frame.
void ReportAc3(const AppState& state, Host& host, std::size_t start, std::size_t length,
               int slot);
// DTS streams: every core frame header and channel-extension sync word.
void ReportDts(const AppState& state, Host& host, std::size_t start, std::size_t length,
               int slot);
// VC-1: frames before the first sequence header, its fields, the first PTS.
void ReportVc1(const AppState& state, Host& host, std::size_t start, std::size_t length,
               uint64_t dts, uint64_t pts);
// MPEG-2: frames before the first sequence header, its fields, the first PTS.
void ReportMpeg2(const AppState& state, Host& host, std::size_t start, std::size_t length,
                 uint32_t pts, uint32_t dts);
// H.264: access units before the first I-only one, profile and level of SPSs.
void ReportH264(const AppState& state, Host& host, std::size_t start, std::size_t length,
                uint32_t pts, uint32_t dts);

}  // namespace vantrel
