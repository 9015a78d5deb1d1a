// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "host/Roles.h"

namespace vantrel {

// The frame report of video slots 0 and 1: "N frames (H:MM:SS s) count in
// video stream K." for each slot with frames. Returns true when a line was
// written. Read EVO takes 24000/1001 frames per second, Demux 23.976.
enum class FrameRate { Exact, Rounded };
bool FrameReport(const std::array<int32_t, 2>& frame_count, FrameRate rate, const Reporter& report);

}  // namespace vantrel
