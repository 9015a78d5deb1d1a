// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/Options.h"
#include "engine/Run.h"
#include "engine/Selection.h"
#include "engine/StreamIds.h"
#include "host/Roles.h"

namespace vantrel {

struct AppState;
class InputFile;
class OutputFile;

// What Rebuild rebuilds: the series it reads, the streams it keeps, and the
// folder the rebuilt file goes to.
struct RebuildJob {
  SourceSeries series;
  Selection selection;
  std::string output_folder;
};

struct RebuildResult {
  std::string output;  // the rebuilt file: base name + ".rebuilt.EVO" in the folder
  bool cancelled = false;
};

// Rebuild: writes the series' base name + ".rebuilt.EVO" without the packs of
// unselected streams, renumbering the kept ones, over every file of the
// series. The selection is taken as it is at the start, so the bounds written
// into the system headers always agree with the packs that are kept. Reads
// the stream table that Read EVO (or Read XPL) left.
RebuildResult Rebuild(AppState& state, const RebuildJob& job, const ReadOptions& options,
                      const Reporter& report, OutputWatcher* watcher = nullptr);

// One pass over source, appending the kept packs to output. Packs follow one
// another every kPackSize bytes; where no pack header stands, the bytes up to
// the next pack start code are passed over (and not written), and the packs
// go on from there. Stops at the end of the file or after the pack in hand
// once state.cancel_requested is set.
void RebuildPass(AppState& state, InputFile& source, OutputFile& output, const Selection& selection,
                 const Reporter& report);

// Judges one pack held at pack[0..kPackSize): rewrites the system header bounds
// and the ids of the renumbered streams in place, and tells whether the pack
// goes to the output (it begins with a pack header and its stream is not left
// out). Every other stream keeps its own id.
bool RebuildPack(AppState& state, const Selection& selection, uint8_t* pack);

// Whether the packs of a stream are left out: true when the id is in the
// stream table in a slot of that kind whose selection flag is off. A kept
// stream that has no new id yet gets the next number of its kind.
bool DropVideo(AppState& state, const Selection& selection, uint8_t id);
bool DropAudio(AppState& state, const Selection& selection, uint8_t id);
bool DropSubpicture(AppState& state, const Selection& selection, uint8_t id);

// The private stream 1 kinds that are not renumbered and keep their own ids:
// Dolby Digital 0x80-0x87, LPCM 0xA0-0xAF, TrueHD 0xB0-0xBF and Dolby Digital
// Plus 0xC9-0xCF, looked up in the audio slots; subpictures 0x30-0x3F and
// extended subpictures 0x60-0x7F, looked up in the subpicture slots. A stream
// found in a slot that has a box follows that box; one not found stays.
bool IsKeptAudioId(uint8_t id);
bool IsKeptSubpictureId(uint8_t id);
bool DropKeptAudio(const AppState& state, const Selection& selection, uint8_t id);
bool DropKeptSubpicture(const AppState& state, const Selection& selection, uint8_t id);

}  // namespace vantrel
