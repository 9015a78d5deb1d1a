// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Error.h"
#include "engine/Selection.h"
#include "host/Roles.h"

namespace vantrel {

struct AppState;

// The playlist tree: top-level nodes with their children, in order.
struct XplTree {
  struct Node {
    std::string text;
    std::vector<std::string> children;
  };
  std::vector<Node> nodes;
};

// What Read XPL reads, and the names it finds the title by.
struct PlaylistJob {
  std::string path;
  std::string name;  // shown in "Open NAME"
  // The base name of the last source series: the title whose clip names it
  // plays the source. After a run over a follow-on file this is the joined
  // FEATURE_1_FEATURE_2, which no playlist names: then the title is looked
  // for by the source's own name, from source_name.
  std::string base_name;
  std::string source_name;  // the source's file name, without folder
};

// The second name Read XPL looks for: after a run that went on to further
// files the base name is the joined one, FEATURE_1_FEATURE_2, which no
// playlist names; then the source's own base name, FEATURE_1. Empty (nothing
// more to look for) in every other case.
std::string OwnBaseName(const PlaylistJob& job);

// A track that the title lists, with the label Read XPL gives it.
struct ListedTrack {
  Kind kind;
  int slot;  // video 0 to 15, audio 0 to 15, subpicture 0 to 15
  std::string label;
};

struct ReadXplResult {
  // The tag lines shown: the title's, or every line of the file when no
  // title plays the source.
  std::vector<std::string> lines;
  // The title's tree (Info, Video, Audio, Subtitle, Chapter); none when no
  // title plays the source.
  std::optional<XplTree> tree;
  // Its tracks, in the order listed, each slot once.
  std::vector<ListedTrack> tracks;
};

// An error while the playlist was read, with the tag lines read up to it.
class PlaylistReadError : public Error {
 public:
  PlaylistReadError(const std::string& message, std::vector<std::string> lines_read)
      : Error(message), lines(std::move(lines_read)) {}
  std::vector<std::string> lines;
};

// Read XPL: reads the playlist, fills the media attribute lists of state,
// finds the title that plays the source, logs its tracks and marks them in
// the stream table. Throws Error when the playlist cannot be opened, and
// PlaylistReadError for an error while it is read; the playlist is closed
// either way.
ReadXplResult ReadXpl(AppState& state, const PlaylistJob& job, const Reporter& report);

}  // namespace vantrel
