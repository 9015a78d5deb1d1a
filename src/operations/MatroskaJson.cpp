// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/MatroskaJson.h"

#include <cmath>

#include "engine/FileNames.h"
#include "operations/MatroskaCheck.h"

namespace vantrel {

namespace {

using Json = nlohmann::ordered_json;

// Milliseconds to the tenth, as the log gives them.
Json Ms(const std::optional<double>& ms) {
  if (!ms) return nullptr;
  return std::round(*ms * 10.0) / 10.0;
}

// Turns empty text into JSON null, so an absent language or title name reads as null rather than
// "".
Json Text(const std::string& text) {
  return text.empty() ? Json(nullptr) : Json(text);
}

// Every kind other than video or audio is named "subtitles".
const char* KindName(Kind kind) {
  return kind == Kind::Video ? "video" : kind == Kind::Audio ? "audio" : "subtitles";
}

}  // namespace

Json MatroskaDocument(const MatroskaJob& job, const MatroskaResult& result) {
  // Reads the header of the made file, so the result must name one; an Error from
  // ReadMatroskaFacts passes through.
  const MatroskaFacts facts = ReadMatroskaFacts(result.output);
  Json document;
  document["path"] = result.output;
  if (job.title_number) {
    document["title"] = {{"number", *job.title_number}, {"name", Text(job.title)}};
  } else {
    document["title"] = nullptr;
  }
  document["clips"] = Json::array();
  for (const std::string& file : job.series.files) document["clips"].push_back(NamePart(file));

  document["tracks"] = Json::array();
  // The video and audio tracks, then the VobSub tracks, as they are written.
  std::vector<MatroskaTrack> tracks = job.tracks;
  tracks.insert(tracks.end(), job.subtitles.begin(), job.subtitles.end());
  for (std::size_t t = 0; t < tracks.size(); ++t) {
    const MatroskaTrack& track = tracks[t];
    // Numbers tracks from 1 in written order, which is how position t matches both facts.tracks[t]
    // and TrackOffsets::number.
    const int number = static_cast<int>(t) + 1;
    Json entry;
    entry["number"] = number;
    entry["kind"] = KindName(track.kind);
    // Codec and default flag come from the file's header by position; a header with fewer tracks
    // gives null and false.
    entry["codec"] = t < facts.tracks.size() ? Json(facts.tracks[t].codec) : Json(nullptr);
    entry["language"] = Text(track.language);
    entry["name"] = track.name;
    entry["default"] = t < facts.tracks.size() && facts.tracks[t].default_track;
    entry["stream_id"] = track.stream_id;
    entry["substream_id"] = track.sub_id ? Json(*track.sub_id) : Json(nullptr);
    entry["offsets"] = Json::array();
    // Only the measured entry with this track's number adds offsets, so a track with no such entry
    // keeps an empty array.
    for (const TrackOffsets& offsets : result.offsets) {
      if (offsets.number != number) continue;
      for (std::size_t clip = 0; clip < job.series.files.size(); ++clip) {
        // sync_ms is indexed by clip, then by track; a missing entry counts as no correction, 0.
        const int sync = clip < result.sync_ms.size() && t < result.sync_ms[clip].size()
                             ? result.sync_ms[clip][t]
                             : 0;
        entry["offsets"].push_back(
            {{"clip", clip + 1},
             {"file", NamePart(job.series.files[clip])},
             {"in_source_ms",
              Ms(clip < offsets.in_source_ms.size() ? offsets.in_source_ms[clip] : std::nullopt)},
             {"in_file_ms",
              Ms(clip < offsets.in_file_ms.size() ? offsets.in_file_ms[clip] : std::nullopt)},
             {"sync_correction_ms", sync}});
      }
    }
    document["tracks"].push_back(entry);
  }
  document["subpicture_files"] = result.subpictures;
  document["chapters"] = Json::array();
  // Chapters are numbered from 1 in the header's order.
  int chapter_number = 0;
  for (const MatroskaFacts::Chapter& chapter : facts.chapters) {
    document["chapters"].push_back(
        {{"number", ++chapter_number}, {"start_ms", Ms(chapter.start_ms)}, {"name", chapter.name}});
  }
  document["warnings"] = result.warnings;
  return document;
}

std::string MatroskaJson(const MatroskaJob& job, const MatroskaResult& result) {
  // Indents by two spaces and replaces invalid UTF-8 with U+FFFD instead of throwing, then ends
  // the text with a newline.
  return MatroskaDocument(job, result).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace vantrel
