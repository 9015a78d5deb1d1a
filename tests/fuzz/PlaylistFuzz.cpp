// SPDX-License-Identifier: GPL-2.0-or-later
// The playlist model over arbitrary bytes: a model or an error with a
// message. A model never names a file outside HVDVD_TS, holds no negative
// time, and is the same when built twice; its chapter files and JSON
// document are written and read back whole.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "FuzzSupport.h"
#include "engine/Error.h"
#include "operations/Chapters.h"
#include "operations/TitlesJson.h"
#include "playlist/PlaylistModel.h"

namespace {

using namespace vantrel;

bool PlainEvoName(const std::string& name) {
  if (name.size() <= 4 || !name.ends_with(".EVO") || name.front() == '.') return false;
  for (char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

void CheckTitle(const PlaylistModel& model, const PlaylistTitle& title) {
  const DiscPaths disc{"/disc/ADV_OBJ/VPLST000.XPL", "/disc/HVDVD_TS"};
  VANTREL_FUZZ_CHECK(title.number >= 1);
  VANTREL_FUZZ_CHECK(model.FindTitle(title.number) == &title);
  VANTREL_FUZZ_CHECK(title.duration_ns >= 0);
  VANTREL_FUZZ_CHECK(!title.clips.empty());
  for (const PlaylistClip& clip : title.clips) {
    VANTREL_FUZZ_CHECK(PlainEvoName(clip.evo));
    const std::filesystem::path path(ClipPath(disc, clip));
    VANTREL_FUZZ_CHECK(path.parent_path() == disc.hvdvd_ts);
    VANTREL_FUZZ_CHECK(path.lexically_normal().parent_path() == disc.hvdvd_ts);
    VANTREL_FUZZ_CHECK(clip.begin_ns >= 0 && clip.end_ns >= clip.begin_ns);
  }
  for (const PlaylistChapter& chapter : title.chapters) VANTREL_FUZZ_CHECK(chapter.start_ns >= 0);
  if (title.chapters.empty()) return;

  // The Matroska chapter file reads back with every name and time.
  const std::string xml = MatroskaChapters(title, model.default_language);
  pugi::xml_document document;
  VANTREL_FUZZ_CHECK(document.load_buffer(xml.data(), xml.size()));
  std::size_t i = 0;
  for (pugi::xml_node atom :
       document.child("Chapters").child("EditionEntry").children("ChapterAtom")) {
    VANTREL_FUZZ_CHECK(i < title.chapters.size());
    VANTREL_FUZZ_CHECK(atom.child_value("ChapterTimeStart") ==
                       MatroskaTime(title.chapters[i].start_ns));
    VANTREL_FUZZ_CHECK(atom.child("ChapterDisplay").child_value("ChapterString") ==
                       title.chapters[i].name);
    ++i;
  }
  VANTREL_FUZZ_CHECK(i == title.chapters.size());
  // Two lines a chapter: no name breaks a line.
  const std::string ogm = OgmChapters(title);
  VANTREL_FUZZ_CHECK(static_cast<std::size_t>(std::count(ogm.begin(), ogm.end(), '\n')) ==
                     2 * title.chapters.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  PlaylistModel model;
  try {
    model = ParsePlaylist(bytes, "VPLST000.XPL");
  } catch (const Error& e) {
    VANTREL_FUZZ_CHECK(*e.what() != '\0');
    return 0;
  }
  VANTREL_FUZZ_CHECK(model.frames_per_second >= 1 && model.frames_per_second <= 1000);
  VANTREL_FUZZ_CHECK(model.warnings.size() <= PlaylistModel::kMaxWarnings + 1);
  for (const PlaylistTitle& title : model.titles) CheckTitle(model, title);
  VANTREL_FUZZ_CHECK(ParsePlaylist(bytes, "VPLST000.XPL") == model);

  const nlohmann::json document = nlohmann::json::parse(TitlesJson(model));
  VANTREL_FUZZ_CHECK(document["titles"].size() == model.titles.size());
  VANTREL_FUZZ_CHECK(!TitlesSummary(model).empty() || model.titles.empty());
  return 0;
}
