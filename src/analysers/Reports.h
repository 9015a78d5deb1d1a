// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The five header reports. Each is a parser that reads a payload chunk into
// a struct of the header fields it found, and a formatter that writes the
// report lines from that struct; the lines are the log's, the fields (by
// name) are for other writers. Reports read nothing but the chunk (a DTS
// header runs on past it, up to the read buffer's end) and keep no state
// between calls.

#include <variant>

#include "analysers/Ac3Report.h"
#include "analysers/DtsReport.h"
#include "analysers/H264Report.h"
#include "analysers/Mpeg2Report.h"
#include "analysers/Vc1Report.h"

namespace vantrel {

// The report of an audio stream: Dolby Digital Plus or DTS.
using AudioReport = std::variant<Ac3Facts, DtsFacts>;
// The report of a video stream.
using VideoReport = std::variant<Vc1Facts, Mpeg2Facts, H264Facts>;

}  // namespace vantrel
