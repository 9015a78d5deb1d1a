// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The disc's titles as a report: a JSON document for programs and one line
// per title for people.

#include <nlohmann/json.hpp>
#include <string>

#include "playlist/PlaylistModel.h"

namespace vantrel {

// The titles document (docs/json.md, schema docs/titles.schema.json), keys in
// the documented order:
//   {"playlist", "time_base", "titles": [{"number", "id", "name",
//   "duration_ns", "clips": [{"evo", "begin_ns", "end_ns"[, "missing"]}], "video":
//   [{"track", "codec"}], "audio": [{"track", "stream", "codec", "channels",
//   "language", "description"}], "subtitles": [{"track", "stream", "codec",
//   "language", "description"}], "chapters": [{"number", "start_ns",
//   "name"}]}]}
// A codec without an attribute item, a language that is no ISO 639-1 code
// and a channel count that is no number are null; "missing": true only on a
// clip marked missing.
nlohmann::ordered_json TitlesDocument(const PlaylistModel& model);

// TitlesDocument as text, indented by two blanks, with a final newline.
std::string TitlesJson(const PlaylistModel& model);

// One line for a title, such as
//   Title 2 "Feature Presentation": 01:52:30.000, 2 clips (FEATURE_1.EVO,
//   FEATURE_2.EVO), 2 video, 4 audio (en), 2 subtitles (en), 6 chapters
// (on one line): duration, the clips' EVO files in order (" [missing]" after
// one marked missing), the track counts of
// each kind with their languages in order of first use, and the chapter
// count. A title without a name leaves out the quoted part.
std::string TitleSummary(const PlaylistTitle& title);

// TitleSummary of every title, each line ending in a newline.
std::string TitlesSummary(const PlaylistModel& model);

}  // namespace vantrel
