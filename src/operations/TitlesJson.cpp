// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/TitlesJson.h"

#include <algorithm>
#include <vector>

#include "operations/Chapters.h"

namespace vantrel {

namespace {

using Json = nlohmann::ordered_json;

// An empty text becomes null rather than "".
Json TextOrNull(const std::string& text) {
  return text.empty() ? Json(nullptr) : Json(text);
}

// Only audio passes with_channels; subtitle items have no "channels" key at all.
Json StreamTrack(const PlaylistTrack& track, bool with_channels) {
  Json item;
  item["track"] = track.track;
  item["stream"] = track.stream_number;
  item["codec"] = TextOrNull(track.attributes.codec);
  if (with_channels) {
    const std::optional<int> channels = track.Channels();
    // Channels gives nothing when the attribute is not a number, and that becomes null.
    item["channels"] = channels ? Json(*channels) : Json(nullptr);
  }
  item["language"] = TextOrNull(track.language);
  // The description stays a string even when empty, unlike codec and language.
  item["description"] = track.description;
  return item;
}

Json TitleObject(const PlaylistTitle& title) {
  // ordered_json keeps keys in insertion order, so the order of these assignments is the
  // documented key order.
  Json object;
  object["number"] = title.number;
  object["id"] = title.id;
  object["name"] = title.name;
  object["duration_ns"] = title.duration_ns;
  // Each array is created explicitly, so a title without clips, tracks or chapters shows [] rather
  // than null.
  object["clips"] = Json::array();
  for (const PlaylistClip& clip : title.clips) {
    object["clips"].push_back(
        {{"evo", clip.evo}, {"begin_ns", clip.begin_ns}, {"end_ns", clip.end_ns}});
    // "missing" is added only when set; an unmarked clip has no such key.
    if (clip.missing) object["clips"].back()["missing"] = true;
  }
  object["video"] = Json::array();
  for (const PlaylistTrack& track : title.video) {
    object["video"].push_back(
        {{"track", track.track}, {"codec", TextOrNull(track.attributes.codec)}});
  }
  object["audio"] = Json::array();
  for (const PlaylistTrack& track : title.audio)
    object["audio"].push_back(StreamTrack(track, true));
  object["subtitles"] = Json::array();
  for (const PlaylistTrack& track : title.subtitles) {
    object["subtitles"].push_back(StreamTrack(track, false));
  }
  object["chapters"] = Json::array();
  // Chapters are numbered from 1 in list order.
  int number = 0;
  for (const PlaylistChapter& chapter : title.chapters) {
    object["chapters"].push_back(
        {{"number", ++number}, {"start_ns", chapter.start_ns}, {"name", chapter.name}});
  }
  return object;
}

std::string Count(std::size_t n, const char* one, const char* many) {
  // Only exactly 1 takes the singular: "1 clip", "0 clips", "2 clips".
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "4 audio (en, de)": the count and the languages in order of first use.
std::string TrackCount(const std::vector<PlaylistTrack>& tracks, const char* one,
                       const char* many) {
  std::string text = Count(tracks.size(), one, many);
  std::vector<std::string> languages;
  for (const PlaylistTrack& track : tracks) {
    // Empty languages are skipped and repeats dropped: tracks en, de, en give "3 audio (en, de)";
    // with no languages the parentheses are left out.
    if (!track.language.empty() &&
        std::find(languages.begin(), languages.end(), track.language) == languages.end()) {
      languages.push_back(track.language);
    }
  }
  for (std::size_t i = 0; i < languages.size(); ++i) {
    text += (i == 0 ? " (" : ", ") + languages[i];
  }
  if (!languages.empty()) text += ")";
  return text;
}

}  // namespace

nlohmann::ordered_json TitlesDocument(const PlaylistModel& model) {
  Json document;
  document["playlist"] = model.name;
  // The document's "time_base" is the model's frames_per_second.
  document["time_base"] = model.frames_per_second;
  document["titles"] = Json::array();
  for (const PlaylistTitle& title : model.titles) document["titles"].push_back(TitleObject(title));
  return document;
}

std::string TitlesJson(const PlaylistModel& model) {
  // The model's texts are valid UTF-8; replacing is a second guard, so that a
  // report is never cut short by a byte that slipped through.
  return TitlesDocument(model).dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string TitleSummary(const PlaylistTitle& title) {
  std::string line = "Title " + std::to_string(title.number);
  if (!title.name.empty()) line += " \"" + title.name + "\"";
  // The duration is written in OgmTime's form, such as 01:52:30.000.
  line += ": " + OgmTime(title.duration_ns) + ", " + Count(title.clips.size(), "clip", "clips");
  for (std::size_t i = 0; i < title.clips.size(); ++i) {
    // The first clip opens the parenthesis and later ones follow after ", ".
    line += (i == 0 ? " (" : ", ") + title.clips[i].evo;
    if (title.clips[i].missing) line += " [missing]";
  }
  // Video uses "video" for one and many alike.
  line += "), " + TrackCount(title.video, "video", "video") + ", " +
          TrackCount(title.audio, "audio", "audio") + ", " +
          TrackCount(title.subtitles, "subtitle", "subtitles") + ", " +
          Count(title.chapters.size(), "chapter", "chapters");
  return line;
}

std::string TitlesSummary(const PlaylistModel& model) {
  std::string text;
  // An empty model gives an empty string.
  for (const PlaylistTitle& title : model.titles) text += TitleSummary(title) + "\n";
  return text;
}

}  // namespace vantrel
