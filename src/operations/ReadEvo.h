// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysers/Reports.h"
#include "engine/AppState.h"
#include "engine/Options.h"
#include "engine/Run.h"
#include "engine/Selection.h"
#include "host/Roles.h"

namespace vantrel {

// A stream that Read EVO found, as data.
struct FoundStream {
  Kind kind;
  int slot;  // video 0 to 1, audio 0 to 15, subpicture 0 to 31 (16 to 31 not selectable)
  StreamCode code;
  uint8_t stream_id;  // the PES stream id: 0xE0-0xE3, 0xFD (VC-1), 0xBD (private stream 1)
  // The byte after it that tells the stream apart: the private stream 1
  // substream id, or the stream id extension of VC-1.
  std::optional<uint8_t> sub_id;
  std::string type_name;  // "VC-1.stream", "DD+.stream", "Subpicture", ...; "" for no name
  std::string label;      // the slot's label: the type name, "." and the slot number
  // The first time stamp: the low 32 bits as the log shows them, and the whole
  // 33-bit value. None for an extended subpicture.
  std::optional<uint32_t> first_pts;
  std::optional<uint64_t> first_pts33;
  // The header report, for the kinds that have one, when details were on.
  std::optional<AudioReport> audio_report;
  std::optional<VideoReport> video_report;
};

struct ReadEvoResult {
  SourceSeries series;
  std::vector<SourceFile> files;     // the files read, in order (a cancel skips the rest)
  std::vector<FoundStream> streams;  // what the last file read holds, by kind and slot
  // What each file read holds, by kind and slot, in the order of `files`:
  // each pass starts its stream table and first time stamps afresh, so a
  // stream's facts and time stamps belong to one file.
  std::vector<std::vector<FoundStream>> file_streams;
  std::array<int32_t, 2> frame_count{};
  uint32_t smallest_first_pts = 0;  // 0xFFFFFFFF when no audio or video stream was found
  bool cancelled = false;           // stopped by the Cancel control
  bool fast_check_stopped = false;  // stopped at the fast-check limit
};

// The label Read EVO gives a slot that holds the stream `code`: the type name
// and "." and the slot, two digits for audio and subpictures ("VC-1.stream.0",
// "DD+.stream.00").
std::string StreamLabel(Kind kind, int slot, StreamCode code);

// Read EVO: scans every file of the series (at least one), announces the
// streams, reports their first time stamps and headers and the frames
// counted. Throws Error on a file error; every file it opened is closed by
// then.
ReadEvoResult ReadEvo(AppState& state, const SourceSeries& series, const ReadOptions& options,
                      const Reporter& report);

}  // namespace vantrel
