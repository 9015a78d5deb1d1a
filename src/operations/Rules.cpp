// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/Rules.h"

#include <algorithm>

#include "engine/FileNames.h"

namespace vantrel {

namespace {

// Sets the order of every walk over the kinds: video, audio, then subpicture.
constexpr Kind kKinds[] = {Kind::Video, Kind::Audio, Kind::Subpicture};

// The slots of a kind that an operation can write.
constexpr int SelectableCount(Kind kind) {
  // Gives video 0 and 1, and audio and subpicture 0 to 15; the selecting functions below never
  // enable a subpicture slot beyond 15.
  return kind == Kind::Video ? 2 : 16;
}

}  // namespace

// These default labels stay until a reset or a selection replaces them.
StreamSelection::StreamSelection() {
  for (SlotChoice& s : video) s.label = "Video stream";
  for (SlotChoice& s : audio) s.label = "Audio stream";
  for (SlotChoice& s : subpicture) s.label = "Subpicture";
}

// The .at calls throw std::out_of_range for a slot outside the kind's slots.
SlotChoice& StreamSelection::At(Kind kind, int slot) {
  switch (kind) {
    case Kind::Video:
      return video.at(static_cast<std::size_t>(slot));
    case Kind::Audio:
      return audio.at(static_cast<std::size_t>(slot));
    case Kind::Subpicture:
      break;
  }
  return subpicture.at(static_cast<std::size_t>(slot));
}

const SlotChoice& StreamSelection::At(Kind kind, int slot) const {
  // Reuses the non-const lookup; nothing is written through it.
  return const_cast<StreamSelection&>(*this).At(kind, slot);
}

bool StreamSelection::AnyTicked() const {
  for (Kind kind : kKinds) {
    for (int slot = 0; slot < SlotCount(kind); ++slot) {
      if (At(kind, slot).ticked) return true;
    }
  }
  return false;
}

Selection StreamSelection::Ticked() const {
  Selection s;
  // Each loop runs over the size of Selection's own arrays.
  for (std::size_t k = 0; k < s.video.size(); ++k) s.video[k] = video[k].ticked;
  for (std::size_t k = 0; k < s.audio.size(); ++k) s.audio[k] = audio[k].ticked;
  for (std::size_t k = 0; k < s.subpicture.size(); ++k) s.subpicture[k] = subpicture[k].ticked;
  return s;
}

Labels StreamSelection::LabelsOf() const {
  Labels l;
  for (std::size_t k = 0; k < l.video.size(); ++k) l.video[k] = video[k].label;
  for (std::size_t k = 0; k < l.audio.size(); ++k) l.audio[k] = audio[k].label;
  for (std::size_t k = 0; k < l.subpicture.size(); ++k) l.subpicture[k] = subpicture[k].label;
  return l;
}

const char* ResetLabel(Kind kind) {
  switch (kind) {
    case Kind::Video:
      return "No video stream";
    case Kind::Audio:
      return "No audio stream";
    case Kind::Subpicture:
      return "No subpicture";
  }
  return "";
}

void ResetSelection(StreamSelection& selection) {
  for (Kind kind : kKinds) {
    for (int slot = 0; slot < SlotCount(kind); ++slot) {
      // Every slot, selectable or not, ends up disabled and unticked with its kind's "No ..."
      // label.
      SlotChoice& s = selection.At(kind, slot);
      s.enabled = false;
      s.label = ResetLabel(kind);
      s.ticked = false;
    }
  }
}

void SelectFoundStreams(StreamSelection& selection, const std::vector<FoundStream>& streams) {
  for (Kind kind : kKinds) {
    // Only selectable slots are touched. A found slot is enabled and ticked with its label; a slot
    // not found is disabled and unticked but keeps its old label, which is why a reset comes
    // first.
    for (int slot = 0; slot < SelectableCount(kind); ++slot) {
      auto found = std::find_if(streams.begin(), streams.end(), [&](const FoundStream& f) {
        return f.kind == kind && f.slot == slot;
      });
      SlotChoice& s = selection.At(kind, slot);
      s.enabled = s.ticked = found != streams.end();
      if (found != streams.end()) s.label = found->label;
    }
  }
}

void SelectListedTracks(StreamSelection& selection, const std::vector<ListedTrack>& tracks) {
  for (const ListedTrack& track : tracks) {
    // Of the video slots, only slot 0 can be labelled by a listed track; a listed track outside
    // the selectable slots is passed over.
    if (track.kind == Kind::Video && track.slot != 0) continue;
    if (track.slot < 0 || track.slot >= SelectableCount(track.kind)) continue;
    SlotChoice& s = selection.At(track.kind, track.slot);
    // Nothing is unticked here, so tracks add to what the selection already holds.
    s.enabled = s.ticked = true;
    s.label = track.label;
    if (track.kind != Kind::Video) s.tooltip = track.label;
  }
}

void TickOnly(StreamSelection& selection, Kind kind, const std::vector<int>& slots) {
  for (int slot = 0; slot < SlotCount(kind); ++slot) selection.At(kind, slot).ticked = false;
  // A slot outside the kind's range throws from At after the whole kind was already unticked.
  for (int slot : slots) selection.At(kind, slot).ticked = true;
}

bool CanTick(const StreamSelection& selection, Kind kind, int slot) {
  return slot >= 0 && slot < SlotCount(kind) && selection.At(kind, slot).enabled;
}

bool RebuildFollowsDemux(const std::string& source_path) {
  // The extension is compared in upper case, so "a.evo" and "A.EVO" both pass.
  return UpperAscii(Extension(source_path)) == ".EVO";
}

std::string DemuxRefusal(const StreamSelection& selection) {
  // An empty text means the operation may run.
  return selection.AnyTicked() ? "" : "No stream is selected: nothing to demux";
}

std::string RebuildRefusal(const StreamSelection& selection, const std::string& source_path) {
  if (!selection.AnyTicked()) return "No stream is selected: nothing to rebuild";
  if (!RebuildFollowsDemux(source_path)) return "Rebuild works on .EVO sources only";
  return "";
}

XplTree StartTree() {
  return {{{"Video", {}}, {"Audio", {}}, {"Subpicture", {}}, {"Chapter", {}}}};
}

std::string ErrorBoxText(const std::string& message) {
  // A full stop is added after a final byte above '.', such as a letter or digit: "Failed" becomes
  // "Failed.", while an empty message or one ending in '.', '!' or ')' stays as it is.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

}  // namespace vantrel
