// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What Read EVO found, as a JSON document for programs: the files read, each
// stream once with its ids, label, first time stamp, delay against the video
// and header fields, and the frames counted.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "operations/ReadEvo.h"
#include "playlist/Xpl.h"

namespace vantrel {

// The read document (docs/json.md, schema docs/read.schema.json), keys in the
// documented order:
//   {"files": [{"name", "size"}], "streams": [{"kind", "slot", "stream_id",
//   "substream_id", "type", "label", "first_pts", "delay_ms", "details"}],
//   "frames", "duration_s"}
// The streams are SeriesStreams(result): every stream of every file read,
// once, as it first appeared, with its delay measured within that file. A
// stream's label is that of the listed track of its kind and slot, when
// `listed` (from Read XPL or a title) has one, else Read EVO's. `type` is
// the type name of Read EVO's label ("VC-1", "DD+", "DTSHD", "Subpicture");
// `substream_id` the private stream 1 substream id or, for VC-1 (stream id
// 0xFD), its stream id extension; null for MPEG-2 and H.264 video.
// `frames` is the count of the first video slot that counted any, and
// `duration_s` those frames at that stream's frame rate from its header
// report (24000/1001 frames per second when there is none, as the log's frame
// report takes), in seconds rounded to the microsecond.
nlohmann::ordered_json ReadDocument(const ReadEvoResult& result,
                                    const std::vector<ListedTrack>& listed = {});

// ReadDocument as text, indented by two blanks, with a final newline.
std::string ReadJson(const ReadEvoResult& result, const std::vector<ListedTrack>& listed = {});

}  // namespace vantrel
