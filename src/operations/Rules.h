// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The rules of the stream selection, as values: what a reset, a Read EVO and
// a Read XPL make of it, what it lets run. The window follows them through
// Controls; vantrel-cli applies them to the selection it builds from its
// arguments.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/Selection.h"
#include "operations/Demux.h"
#include "operations/ReadEvo.h"
#include "playlist/Xpl.h"

namespace vantrel {

// Slots shown per kind: video 0 to 7 (only 0 and 1 ever hold a stream),
// audio 0 to 15, subpicture 0 to 15.
constexpr int SlotCount(Kind kind) {
  return kind == Kind::Video ? 8 : 16;
}

// One slot of the stream selection.
struct SlotChoice {
  bool enabled = false;  // it holds a stream that can be chosen
  bool ticked = false;   // it is chosen
  std::string label;     // its caption, and the middle part of its output's name
  // Read XPL gives a track its label as tooltip too; until then a slot keeps
  // the tooltip it has.
  std::optional<std::string> tooltip;

  bool operator==(const SlotChoice&) const = default;
};

// The stream selection: every slot shown.
struct StreamSelection {
  // Before the first reset the slots carry the captions "Video stream",
  // "Audio stream" and "Subpicture".
  StreamSelection();

  std::array<SlotChoice, 8> video;
  std::array<SlotChoice, 16> audio;
  std::array<SlotChoice, 16> subpicture;

  SlotChoice& At(Kind kind, int slot);
  const SlotChoice& At(Kind kind, int slot) const;
  // A slot is ticked, among all shown.
  bool AnyTicked() const;
  // The ticks and labels of the slots an operation can write.
  Selection Ticked() const;
  Labels LabelsOf() const;

  bool operator==(const StreamSelection&) const = default;
};

// The label a reset gives a slot of this kind.
const char* ResetLabel(Kind kind);

// The reset (Resetcbs): every slot disabled, unticked, with its reset label.
void ResetSelection(StreamSelection& selection);

// After Read EVO: each selectable slot that holds a stream enabled, ticked
// and labelled; every other one disabled and unticked.
void SelectFoundStreams(StreamSelection& selection, const std::vector<FoundStream>& streams);

// After Read XPL: each listed track's slot enabled, ticked and labelled, an
// audio or subpicture track's with its label as tooltip too. Only the first
// video track has a slot that Demux can write.
void SelectListedTracks(StreamSelection& selection, const std::vector<ListedTrack>& tracks);

// Ticks exactly the given slots of a kind, each of which must be enabled
// (CanTick).
void TickOnly(StreamSelection& selection, Kind kind, const std::vector<int>& slots);
// A slot can be ticked when it is shown and holds a stream.
bool CanTick(const StreamSelection& selection, Kind kind, int slot);

// The selection-changed rule (cbVideoClick): Demux can run exactly when a
// slot is ticked; for a source whose extension is ".EVO" (any case) Rebuild
// follows Demux.
bool RebuildFollowsDemux(const std::string& source_path);
// Why Demux or Rebuild cannot run on this selection and source; empty when
// it can.
std::string DemuxRefusal(const StreamSelection& selection);
std::string RebuildRefusal(const StreamSelection& selection, const std::string& source_path);

// The playlist tree before any playlist was read.
XplTree StartTree();

// The text of the error box: the message, with "." appended when its last
// character sorts after ".".
std::string ErrorBoxText(const std::string& message);

}  // namespace vantrel
