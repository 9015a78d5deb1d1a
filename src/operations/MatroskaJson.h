// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// A made Matroska file as a JSON document for programs: its title, each
// track with its source stream and its offsets against the video in the
// source and in the file, at the start and at each join, the corrections
// applied, the chapters and the warnings.

#include <nlohmann/json.hpp>
#include <string>

#include "operations/Matroska.h"

namespace vantrel {

// The mkv document of one made file (docs/json.md, schema
// docs/mkv.schema.json), keys in the documented order:
//   {"path", "title": {"number", "name"} or null, "clips": [name],
//    "tracks": [{"number", "kind", "codec", "language", "name", "default",
//    "stream_id", "substream_id", "offsets": [{"clip", "file",
//    "in_source_ms", "in_file_ms", "sync_correction_ms"}]}],
//    "subpicture_files": [path], "chapters": [{"number", "start_ms", "name"}],
//    "warnings": [text]}
// The codecs, default flags and chapters are read back from the file
// (ReadMatroskaFacts); the offsets are MakeMatroska's measurement. Throws
// Error as ReadMatroskaFacts.
nlohmann::ordered_json MatroskaDocument(const MatroskaJob& job, const MatroskaResult& result);

// MatroskaDocument as text, indented by two blanks, with a final newline.
std::string MatroskaJson(const MatroskaJob& job, const MatroskaResult& result);

}  // namespace vantrel
