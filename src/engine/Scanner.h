// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Options.h"
#include "host/Roles.h"

namespace vantrel {

struct AppState;
class InputFile;
struct SlotOutputs;

enum class ScanMode { Scan = 0, Demux = 1 };

// A Read EVO pass stops once it has read this far, when fast check is on.
constexpr int64_t kFastCheckLimit = 300'000'000;

// One pass of the pack and PES scanner over source, from its current position
// to its end or until state.cancel_requested is set. In Scan mode it fills the
// stream table, announces streams, reports first time stamps and headers and
// counts pictures; in Demux mode it appends the payload of each slot that
// `outputs` gives a file. It opens and closes no file: the operation that
// runs it owns them. The Cancel control is on while it runs.
void demux(AppState& state, InputFile& source, ScanMode mode, const ReadOptions& options,
           const Reporter& report, const SlotOutputs* outputs = nullptr);

// Picture counting over one video chunk of the read buffer: counts the
// 32-bit code (0x00000100, 0x00000109 or 0x0000010D) with a register that
// starts at zero for the chunk.
int32_t CountPictures(const uint8_t* chunk, std::size_t length, uint32_t code);

}  // namespace vantrel
