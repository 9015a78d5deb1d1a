// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// When each stream starts against the video: the delay a muxer needs to
// keep sound and picture together, from the first time stamps Read EVO kept.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Selection.h"
#include "operations/ReadEvo.h"

namespace vantrel {

// The first PTS of `stream` less that of the first video stream (the lowest
// video slot with a first PTS) among `file_streams`, the streams of one file,
// in 90 kHz ticks. Time stamps are 33-bit and wrap: the difference is taken
// modulo 2^33, into -2^32 to 2^32 - 1, so a video starting just after the
// wrap and audio just before it are 1 tick apart, not 26 hours. Nothing when
// either stream has no first PTS (an extended subpicture, a file without
// video). Only streams of one file can be compared: each file of a series
// may start its clock anew.
std::optional<int64_t> DelayTicks(const std::vector<FoundStream>& file_streams,
                                  const FoundStream& stream);

// 90 kHz ticks as milliseconds to one decimal, rounded half away from zero,
// with a sign unless it rounds to 0: "+12.0", "-10.5", "0.0".
std::string DelayMilliseconds(int64_t ticks);
// The same as a number: 12.0, -10.5.
double DelayMillisecondsValue(int64_t ticks);

// The tooltip line that tells a box's stream's delay against the video, such
// as "delay +12.0 ms", from the streams of the last file a Read EVO read
// (ReadEvoResult::streams, what the boxes show). Empty when the slot holds no
// stream or its delay is unknown.
std::string DelayTooltip(const std::vector<FoundStream>& streams, Kind kind, int slot);

// A stream of a series, reported once: as it first appeared.
struct SeriesStream {
  FoundStream stream;  // its facts in the file where it first appeared
  std::size_t file = 0;  // that file, an index into ReadEvoResult::files
  std::optional<int64_t> delay_ticks;  // DelayTicks within that file
};

// Every stream that any file of the series holds, once: a stream is its kind,
// slot and stream code, so a slot that holds another stream in a later file
// gives a second entry. Each keeps the first PTS, header report and delay of
// the first file it appears in; the delay is measured against that file's
// video, so a clock that restarts or jumps between files never fakes one.
// In order of kind (video, audio, subpicture), slot, then first appearance.
std::vector<SeriesStream> SeriesStreams(const ReadEvoResult& result);

}  // namespace vantrel
