// SPDX-License-Identifier: GPL-2.0-or-later
#include "playlist/PlaylistModel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>

#include "engine/Error.h"
#include "engine/File.h"
#include "engine/FileNames.h"
#include "engine/Numbers.h"
#include "playlist/XplParse.h"

namespace vantrel {

namespace {

// Upper bound of a frame rate in both ParseTimeBase and ParsePlaylistTime, so any timeBase the
// builder accepts is a rate ParsePlaylistTime also takes.
constexpr int64_t kNanosPerSecond = 1'000'000'000;
constexpr int kMaxFramesPerSecond = 1000;
// Upper bound of the count PlaylistTrack::Channels gives.
constexpr int kMaxChannels = 64;

// --- Times ---

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// One to max_digits decimal digits and nothing else.
std::optional<int64_t> Digits(std::string_view text, std::size_t max_digits) {
  // The width is checked before any value is read, so a field keeps the caller's limit: "123" is
  // refused as minutes by its length alone.
  if (text.size() > max_digits) return std::nullopt;
  return ParseInteger<uint32_t>(text);
}

bool EqualsLower(std::string_view text, std::string_view lower) {
  // Only `text` is lower-cased, so `lower` must already be in lower case, as every caller's
  // literal is.
  return LowerAscii(std::string(text)) == lower;
}

// --- Texts ---

// The length of the UTF-8 sequence at text[i], or 0 when none starts there
// (overlong forms, surrogates and code points past U+10FFFF are none).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t b = byte(i);
  if (b < 0x80) return 1;
  std::size_t length;
  uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  // C0 and C1 would start overlong two-byte forms, 80 to BF are continuation bytes and F5 to FF
  // start nothing, so all of them reach the else branch and give 0.
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    // After E0 a second byte of A0 or more rules out overlong three-byte forms; after ED one of 9F
    // or less rules out the surrogates U+D800 to U+DFFF.
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    // After F0 a second byte of 90 or more rules out overlong four-byte forms; after F4 one of 8F
    // or less keeps the code point at or below U+10FFFF.
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Tested before any later byte is read, so a sequence cut short by the end of the text counts as
  // none instead of reading past it.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

// Text fit for a report, a chapter file or a file name: invalid UTF-8 bytes
// become U+FFFD, control characters (U+0000 to U+001F, U+007F to U+009F) a
// blank. Sets `changed` when anything was replaced.
std::string CleanText(std::string_view text, bool& changed) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8Length(text, i);
    // One replacement for each bad byte, then the scan resumes at the next byte: a three-byte lead
    // cut short, "\xE2\x82" at the end of a text, becomes two U+FFFD.
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      changed = true;
      ++i;
      continue;
    }
    const auto b = static_cast<uint8_t>(text[i]);
    const bool c0 = length == 1 && (b < 0x20 || b == 0x7F);
    // The C1 controls U+0080 to U+009F are encoded as C2 80 to C2 9F, so they are exactly the
    // two-byte sequences led by C2 with a second byte below A0.
    const bool c1 = length == 2 && b == 0xC2 && static_cast<uint8_t>(text[i + 1]) < 0xA0;
    if (c0 || c1) {
      out += ' ';
      changed = true;
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

// Part of a message: a text as given, in double quotes, cut to 40 bytes and
// cleaned so a message never carries control characters.
std::string Shown(std::string_view text) {
  bool changed = false;
  // The cut counts bytes, so a character split at byte 40 comes out as U+FFFD from the cleaning
  // instead of a broken sequence in the message.
  std::string cut = CleanText(text.substr(0, 40), changed);
  if (text.size() > 40) cut += "...";
  return "\"" + cut + "\"";
}

std::string_view LocalName(const pugi::xml_node& node) {
  std::string_view name = node.name();
  // Everything after the last colon: "hd:Title" gives "Title", and a name without a prefix is kept
  // whole.
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsElement(const pugi::xml_node& node, std::string_view local) {
  // Only elements count, so text, comments and processing instructions are passed over whatever
  // their name.
  return node.type() == pugi::node_element && LocalName(node) == local;
}

pugi::xml_node FirstChild(const pugi::xml_node& node, std::string_view local) {
  for (pugi::xml_node child : node.children()) {
    if (IsElement(child, local)) return child;
  }
  // An empty node, which tests false at the caller.
  return {};
}

// The ISO 639-1 code in front of the ":" of a language code, in lower case,
// or empty.
std::string LanguageOf(std::string_view langcode) {
  // Without a ":" the whole text is taken. "en:00" and "EN" both give "en"; "eng" and "e1" give
  // nothing.
  const std::string_view code = langcode.substr(0, langcode.find(':'));
  if (code.size() != 2) return {};
  const std::string lower = LowerAscii(std::string(code));
  if (!std::all_of(lower.begin(), lower.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
    return {};
  }
  return lower;
}

// The EVO file named by a clip's src, NAME.MAP -> NAME.EVO, or the reason it
// names none.
std::optional<std::string> EvoName(std::string_view src, std::string& reason) {
  std::size_t begin = 0;
  // Every '/'-separated part, the last included, is tested for ".."; after the last part begin
  // moves past the end and the loop stops. "a/../B.MAP" is refused, "a..b/B.MAP" is not.
  while (begin <= src.size()) {
    std::size_t end = src.find('/', begin);
    if (end == std::string_view::npos) end = src.size();
    if (src.substr(begin, end - begin) == "..") {
      reason = "it climbs out of its folder with \"..\"";
      return std::nullopt;
    }
    begin = end + 1;
  }
  const std::size_t slash = src.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? src : src.substr(slash + 1);
  // More than four bytes, so the name in front of the suffix is never empty and name.front() below
  // always reads a character; a src of just ".MAP" is refused. The suffix matches in any case.
  if (file.size() <= 4 || !EqualsLower(file.substr(file.size() - 4), ".map")) {
    reason = "it names no .MAP file";
    return std::nullopt;
  }
  const std::string_view name = file.substr(0, file.size() - 4);
  if (name.front() == '.') {
    reason = "its file name starts with \".\"";
    return std::nullopt;
  }
  bool changed = false;
  // The name is clean only when cleaning leaves it unchanged; a backslash is refused as well, so
  // the result is a plain name inside HVDVD_TS.
  if (CleanText(name, changed) != name || name.find('\\') != std::string_view::npos) {
    reason = "its file name holds a control character, invalid UTF-8 or \"\\\"";
    return std::nullopt;
  }
  return std::string(name) + ".EVO";
}

// A time in messages: "01:52:30.000", to the millisecond.
std::string Clock(int64_t ns) {
  // Rounded to the nearest millisecond, halves up. 6,750,000,000,000 ns is 6,750,000 ms and shows
  // as "01:52:30.000"; hours do not wrap at 24 and grow past two digits when needed.
  const int64_t ms = (ns + 500'000) / 1'000'000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld",
                static_cast<long long>(ms / 3'600'000), static_cast<long long>(ms / 60'000 % 60),
                static_cast<long long>(ms / 1000 % 60), static_cast<long long>(ms % 1000));
  return text;
}

// --- The builder ---

enum class TrackKind { Video, Audio, Subtitle };

class Builder {
 public:
  // Builds into the caller's model in place, so the model must outlive the builder.
  explicit Builder(PlaylistModel& model) : model_(model) {}

  // Runs when the builder goes out of scope, so the count line always comes after the at most
  // kMaxWarnings warnings that were shown.
  ~Builder() {
    if (suppressed_ > 0) {
      model_.warnings.push_back(std::to_string(suppressed_) + " more warnings not shown");
    }
  }
  Builder(const Builder&) = delete;
  Builder& operator=(const Builder&) = delete;

  void Warn(const std::string& message) {
    // Past the cap a message is dropped and only counted: with 100 warnings already kept, the next
    // one raises suppressed_ to 1 and the destructor adds "1 more warnings not shown".
    if (model_.warnings.size() < PlaylistModel::kMaxWarnings) {
      model_.warnings.push_back(message);
    } else {
      ++suppressed_;
    }
  }

  // An attribute's value, cleaned; a warning names what was replaced.
  std::string Text(const pugi::xml_node& node, const char* attribute, const std::string& where) {
    bool changed = false;
    // A missing attribute reads as empty, so the result is an empty text and no warning.
    std::string text = CleanText(node.attribute(attribute).value(), changed);
    if (changed) {
      Warn(where + ": " + attribute + " has control characters or invalid UTF-8, replaced");
    }
    return text;
  }

  bool Has(const pugi::xml_node& node, const char* attribute) const {
    return !node.attribute(attribute).empty();
  }

  // A positive whole number (decimal, or hexadecimal after "$" or "0x", as
  // Read XPL takes them), or nothing with a warning.
  // `then` says what follows from a bad value, such as "track skipped".
  std::optional<int> Number(const pugi::xml_node& node, const char* attribute,
                            const std::string& where, const char* then) {
    const pugi::xml_attribute attr = node.attribute(attribute);
    if (attr.empty()) {
      Warn(where + ": no " + attribute + ", " + then);
      return std::nullopt;
    }
    const std::optional<int32_t> value = ParseInt(attr.value());
    // Zero and negative values are refused like text that does not parse.
    if (!value || *value < 1) {
      Warn(where + ": " + attribute + " " + Shown(attr.value()) + " is no number above 0, " + then);
      return std::nullopt;
    }
    return *value;
  }

  std::optional<int64_t> Time(const pugi::xml_node& node, const char* attribute,
                              const std::string& where, const char* then) {
    const pugi::xml_attribute attr = node.attribute(attribute);
    if (attr.empty()) {
      Warn(where + ": no " + attribute + ", " + then);
      return std::nullopt;
    }
    // Read at the rate TitleSet took from its timeBase, so timeBase has to be set before any time
    // is read, which TitleSet does first; the model's default of 60 applies until then.
    std::optional<int64_t> time = ParsePlaylistTime(attr.value(), model_.frames_per_second);
    if (!time) {
      Warn(where + ": " + attribute + " " + Shown(attr.value()) + " is no time HH:MM:SS:FF at " +
           std::to_string(model_.frames_per_second) + " frames per second, " + then);
    }
    return time;
  }

  // Fills the three item maps that Tracks later searches by mediaAttr, so every MediaAttributeList
  // must be read before TitleSet. ParsePlaylist reads all of them first, wherever they stand in
  // the document, and items of several lists share the same maps.
  void Attributes(const pugi::xml_node& list) {
    for (pugi::xml_node item : list.children()) {
      if (item.type() != pugi::node_element) continue;
      const std::string_view local = LocalName(item);
      std::map<int, MediaAttributes>* items = nullptr;
      if (local == "VideoAttributeItem") items = &video_items_;
      if (local == "AudioAttributeItem") items = &audio_items_;
      if (local == "SubpictureAttributeItem") items = &subpicture_items_;
      // Children of any other name are passed over without a warning.
      if (items == nullptr) continue;
      const std::string where = std::string(local);
      const std::optional<int> index = Number(item, "index", where, "item skipped");
      if (!index) continue;
      const std::string here = where + " " + std::to_string(*index);
      // The first item with an index is kept; a later one with the same index is reported and
      // dropped.
      if (items->contains(*index)) {
        Warn(here + ": index listed before, item skipped");
        continue;
      }
      MediaAttributes a;
      a.codec = Text(item, "codec", here);
      a.channels = Text(item, "channels", here);
      a.sample_frequency = Text(item, "sampleFrequency", here);
      a.sample_depth = Text(item, "sampleDepth", here);
      a.bitrate = Text(item, "bitrate", here);
      a.horizontal_resolution = Text(item, "horizontalResolution", here);
      a.vertical_resolution = Text(item, "verticalResolution", here);
      a.frame_rate = Text(item, "encodedFrameRate", here);
      a.aspect_ratio = Text(item, "sampleAspectRatio", here);
      (*items)[*index] = std::move(a);
    }
  }

  void TitleSet(const pugi::xml_node& set) {
    // A timeBase that is present but unusable leaves the rate at the model's default of 60, and
    // the warning names that rate.
    const pugi::xml_attribute time_base = set.attribute("timeBase");
    if (!time_base.empty()) {
      if (std::optional<int> fps = ParseTimeBase(time_base.value())) {
        model_.frames_per_second = *fps;
      } else {
        Warn("TitleSet: timeBase " + Shown(time_base.value()) + " is no frame rate, " +
             std::to_string(model_.frames_per_second) + " frames per second taken");
      }
    }
    if (Has(set, "defaultLanguage")) {
      const std::string given = Text(set, "defaultLanguage", "TitleSet");
      // Stored lower-cased and without the part after ":", as LanguageOf gives it; an unusable
      // value leaves the model's language empty.
      model_.default_language = LanguageOf(given);
      if (model_.default_language.empty()) {
        Warn("TitleSet: defaultLanguage " + Shown(given) + " is no ISO 639-1 code, none taken");
      }
    }
    // Counts every Title element, kept or not, so a title without a usable titleNumber can still
    // be named by its position.
    int position = 0;
    for (pugi::xml_node child : set.children()) {
      if (!IsElement(child, "Title")) continue;
      Title(child, ++position);
    }
  }

 private:
  void Title(const pugi::xml_node& node, int position) {
    const std::string where = "Title " + std::to_string(position) + " in the TitleSet";
    const std::optional<int> number = Number(node, "titleNumber", where, "title skipped");
    if (!number) return;
    const std::string here = "Title " + std::to_string(*number);
    // Looked up in a set: a playlist of many titles is not read in square time.
    if (numbers_.contains(*number)) {
      // numbers_ holds only titles that were kept, so a number whose first title was skipped, say
      // for a bad clip, is still free for a later title.
      Warn(here + ": titleNumber listed before, title skipped");
      return;
    }
    PlaylistTitle title;
    title.number = *number;
    title.id = Text(node, "id", here);
    title.name = Text(node, "displayName", here);

    // Collects the tracks of all this title's clips. It is local, so a title given up halfway
    // drops its tracks with it.
    TrackMerge merge;
    int clip_position = 0;
    for (pugi::xml_node child : node.children()) {
      if (!IsElement(child, "PrimaryAudioVideoClip")) continue;
      const std::string clip_where = here + " clip " + std::to_string(++clip_position);
      // Clip has already warned with "title skipped", so the return below adds no second warning.
      std::optional<PlaylistClip> clip = Clip(child, clip_where);
      // A title is never played with a clip left out.
      if (!clip) return;
      title.clips.push_back(std::move(*clip));
      // Merged in the order the clips are listed, before PlayingOrder sorts them, so the first
      // clip that gives a track is the first listed, not the first played.
      Tracks(child, clip_where, merge);
    }
    if (title.clips.empty()) {
      Warn(here + ": no PrimaryAudioVideoClip, title skipped");
      return;
    }
    PlayingOrder(title, here);
    // The map is ordered by kind and then by track number, so each of the three lists comes out
    // sorted by track number.
    for (auto& [key, track] : merge) {
      switch (key.first) {
        case TrackKind::Video:
          title.video.push_back(std::move(track));
          break;
        case TrackKind::Audio:
          title.audio.push_back(std::move(track));
          break;
        case TrackKind::Subtitle:
          title.subtitles.push_back(std::move(track));
          break;
      }
    }

    // Taken after the sort: the end of the clip that begins last (of clips beginning together, the
    // one listed last), which need not be the latest end of all clips.
    const int64_t last_end = title.clips.back().end_ns;
    if (Has(node, "titleDuration")) {
      const std::optional<int64_t> duration =
          Time(node, "titleDuration", here, "the last clip's end taken");
      // A titleDuration that is present but no time falls back to the same end, after its warning.
      title.duration_ns = duration.value_or(last_end);
    } else {
      title.duration_ns = last_end;
    }

    for (pugi::xml_node list : node.children()) {
      if (!IsElement(list, "ChapterList")) continue;
      // Every ChapterList of the title is read, its chapters appended in document order.
      for (pugi::xml_node chapter : list.children()) {
        if (!IsElement(chapter, "Chapter")) continue;
        // Numbered by the chapters kept so far, so a skipped chapter hands its number to the next
        // one.
        const std::string chapter_where =
            here + " chapter " + std::to_string(title.chapters.size() + 1);
        std::optional<int64_t> start =
            Time(chapter, "titleTimeBegin", chapter_where, "chapter skipped");
        if (!start) continue;
        title.chapters.push_back({*start, Text(chapter, "displayName", chapter_where)});
      }
    }
    // Runs once duration and chapters are set; its warnings never drop anything.
    CheckTimes(title, here);
    // Marked as taken only now, after every step that could still skip the title.
    numbers_.insert(title.number);
    model_.titles.push_back(std::move(title));
  }

  // The clips in the order of their titleTimeBegin (clips that begin
  // together keep the playlist's order), said once when that is not the
  // order listed.
  void PlayingOrder(PlaylistTitle& title, const std::string& here) {
    const auto earlier = [](const PlaylistClip& a, const PlaylistClip& b) {
      return a.begin_ns < b.begin_ns;
    };
    // A title already in order is left as it is and gives no warning.
    if (std::is_sorted(title.clips.begin(), title.clips.end(), earlier)) return;
    // Clips with equal begins keep their listed order: clips listed with begins of 10 s, 0 s and 0
    // s play as the second, the third, then the first.
    std::stable_sort(title.clips.begin(), title.clips.end(), earlier);
    Warn(here + ": clips not listed in playing order, played in the order of their titleTimeBegin");
  }

  // Says once each: clips that overlap, a clip that ends after the title,
  // a chapter after the title's end, chapters out of order.
  void CheckTimes(const PlaylistTitle& title, const std::string& here) {
    // Each check stops at its first finding, so a title gives at most four of these warnings.
    for (std::size_t k = 1; k < title.clips.size(); ++k) {
      const PlaylistClip& before = title.clips[k - 1];
      // Each clip is compared only with the one before it in playing order. Clips of 0 s to 60 s
      // and 50 s to 90 s overlap from 00:00:50.000 to 00:01:00.000; clips that merely touch do
      // not.
      if (title.clips[k].begin_ns < before.end_ns) {
        Warn(here + ": " + before.evo + " and " + title.clips[k].evo + " overlap from " +
             Clock(title.clips[k].begin_ns) + " to " + Clock(before.end_ns));
        break;
      }
    }
    for (const PlaylistClip& clip : title.clips) {
      if (clip.end_ns > title.duration_ns) {
        Warn(here + ": " + clip.evo + " ends at " + Clock(clip.end_ns) +
             ", after the title's duration " + Clock(title.duration_ns));
        break;
      }
    }
    for (std::size_t k = 0; k < title.chapters.size(); ++k) {
      // Strictly after: a chapter starting exactly at the title's duration passes.
      if (title.chapters[k].start_ns > title.duration_ns) {
        Warn(here + " chapter " + std::to_string(k + 1) + ": starts at " +
             Clock(title.chapters[k].start_ns) + ", after the title's end " +
             Clock(title.duration_ns));
        break;
      }
    }
    for (std::size_t k = 1; k < title.chapters.size(); ++k) {
      if (title.chapters[k].start_ns < title.chapters[k - 1].start_ns) {
        Warn(here + " chapter " + std::to_string(k + 1) + ": starts at " +
             Clock(title.chapters[k].start_ns) + ", before chapter " + std::to_string(k) + " at " +
             Clock(title.chapters[k - 1].start_ns));
        break;
      }
    }
  }

  std::optional<PlaylistClip> Clip(const pugi::xml_node& node, const std::string& where) {
    PlaylistClip clip;
    // A bad begin or end skips the whole title, since Title returns on any clip that fails.
    const std::optional<int64_t> begin = Time(node, "titleTimeBegin", where, "title skipped");
    if (!begin) return std::nullopt;
    const std::optional<int64_t> end = Time(node, "titleTimeEnd", where, "title skipped");
    if (!end) return std::nullopt;
    // Equal times pass, giving a clip of no length.
    if (*end < *begin) {
      Warn(where + ": titleTimeEnd before titleTimeBegin, title skipped");
      return std::nullopt;
    }
    clip.begin_ns = *begin;
    clip.end_ns = *end;
    const pugi::xml_attribute src = node.attribute("src");
    if (src.empty()) {
      Warn(where + ": no src, title skipped");
      return std::nullopt;
    }
    std::string reason;
    // The EVO name is taken from the raw src; the cleaned copy kept in clip.src is only for
    // showing, and its replacements raise no warning.
    std::optional<std::string> evo = EvoName(src.value(), reason);
    if (!evo) {
      Warn(where + ": src " + Shown(src.value()) + " names no EVO file: " + reason +
           ", title skipped");
      return std::nullopt;
    }
    bool changed = false;
    clip.src = CleanText(src.value(), changed);
    clip.evo = std::move(*evo);
    return clip;
  }

  // Tracks by kind and track number: the order of the title's lists.
  using TrackMerge = std::map<std::pair<TrackKind, int>, PlaylistTrack>;

  void Tracks(const pugi::xml_node& clip, const std::string& where, TrackMerge& merge) {
    for (pugi::xml_node node : clip.children()) {
      if (node.type() != pugi::node_element) continue;
      const std::string_view local = LocalName(node);
      TrackKind kind;
      // Each kind looks its mediaAttr up only among items of its own kind: an Audio track with
      // mediaAttr 2 takes AudioAttributeItem 2, never VideoAttributeItem 2.
      const std::map<int, MediaAttributes>* items;
      if (local == "Video") {
        kind = TrackKind::Video;
        items = &video_items_;
      } else if (local == "Audio") {
        kind = TrackKind::Audio;
        items = &audio_items_;
      } else if (local == "Subtitle") {
        kind = TrackKind::Subtitle;
        items = &subpicture_items_;
      } else {
        continue;
      }
      const std::string track_where = where + " " + std::string(local);
      const std::optional<int> number = Number(node, "track", track_where, "track skipped");
      if (!number) continue;
      const std::string here = track_where + " track " + std::to_string(*number);
      PlaylistTrack track;
      track.track = *number;
      // Video carries no streamNumber or langcode, so those stay 0 and empty; for Audio and
      // Subtitle a missing or bad streamNumber skips the track.
      if (kind != TrackKind::Video) {
        const std::optional<int> stream = Number(node, "streamNumber", here, "track skipped");
        if (!stream) continue;
        track.stream_number = *stream;
        track.langcode = Text(node, "langcode", here);
        track.language = LanguageOf(track.langcode);
        // An absent langcode raises no warning; only one that is given without a two-letter code
        // does.
        if (track.language.empty() && !track.langcode.empty()) {
          Warn(here + ": langcode " + Shown(track.langcode) + " holds no ISO 639-1 code");
        }
      }
      track.description = Text(node, "description", here);
      if (Has(node, "mediaAttr")) {
        // A bad mediaAttr keeps the track, with media_attr 0 and empty attributes.
        const std::optional<int> attr = Number(node, "mediaAttr", here, "no attribute item taken");
        if (attr) {
          track.media_attr = *attr;
          const auto item = items->find(*attr);
          if (item != items->end()) {
            track.attributes = item->second;
          } else {
            Warn(here + ": mediaAttr " + std::to_string(*attr) + " names no attribute item");
          }
        }
      }
      // The first listing of a kind and track number is stored; a later listing is only compared
      // with it.
      const auto [at, added] = merge.try_emplace({kind, track.track}, track);
      if (!added && !SameStream(at->second, track)) {
        Warn(here + ": listed before with another stream, attribute or language; the first kept");
      }
    }
  }

  // A difference in description alone is not reported; the attributes follow from media_attr, so
  // comparing media_attr covers them.
  static bool SameStream(const PlaylistTrack& a, const PlaylistTrack& b) {
    return a.stream_number == b.stream_number && a.media_attr == b.media_attr &&
           a.langcode == b.langcode;
  }

  PlaylistModel& model_;
  std::map<int, MediaAttributes> video_items_;
  std::map<int, MediaAttributes> audio_items_;
  std::map<int, MediaAttributes> subpicture_items_;
  std::set<int> numbers_;  // of the titles kept
  // Warnings dropped past kMaxWarnings, counted for the destructor's last line.
  std::size_t suppressed_ = 0;
};

std::string ReadFailure(const std::string& name, const std::string& reason) {
  return "Cannot read playlist \"" + name + "\". " + reason;
}

std::string DiscFailure(const std::string& disc, const std::string& reason) {
  return "Cannot open disc \"" + disc + "\". " + reason;
}

std::string Join(const std::string& folder, const std::string& name) {
  // A folder that ends in '/' gets no second one: "/mnt/d/" and "/mnt/d" both join with "HVDVD_TS"
  // to "/mnt/d/HVDVD_TS".
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The entry of `folder` named `name` in any case, as some mounts show a
// disc's names ("hvdvd_ts", "feature_1.evo"): `name` itself when it is
// there, else the first in byte order of the entries that differ from it
// only in the case of ASCII letters. Nothing when there is none; then
// `error` holds the reason (ENOENT, or why the folder cannot be searched).
std::optional<std::string> EntryInAnyCase(const std::string& folder, const std::string& name,
                                          int& error) {
  struct stat st {};
  // The exact name is tried first, so the folder is listed only when that name is absent.
  if (::stat(Join(folder, name).c_str(), &st) == 0) return name;
  error = errno;
  // Any failure other than ENOENT, such as EACCES or ENOTDIR, ends the search with that errno left
  // in `error`.
  if (error != ENOENT) return std::nullopt;
  std::optional<std::string> found;
  std::error_code failed;
  for (std::filesystem::directory_iterator it(folder, failed), end; !failed && it != end;
       it.increment(failed)) {
    const std::string entry = it->path().filename().string();
    // Of entries that differ only in ASCII case the least in byte order wins: of "adv_obj" and
    // "Adv_Obj", "Adv_Obj" is taken, as 'A' sorts before 'a'.
    if (UpperAscii(entry) == UpperAscii(name) && (!found || entry < *found)) found = entry;
  }
  // When no entry matches, `error` stays ENOENT from the stat above.
  if (failed && failed.value() != ENOENT) error = failed.value();
  return found;
}

// Fills disc.evo_files from a listing of HVDVD_TS (left empty when it
// cannot be listed).
void ListEvoFiles(DiscPaths& disc) {
  std::error_code failed;
  // A folder that cannot be opened, or a failure while listing, ends the loop with what was read
  // so far.
  for (std::filesystem::directory_iterator it(disc.hvdvd_ts, failed), end; !failed && it != end;
       it.increment(failed)) {
    const std::string entry = it->path().filename().string();
    // Keys are upper case. Of "feature_1.evo" and "FEATURE_1.EVO", the key "FEATURE_1.EVO" keeps
    // "FEATURE_1.EVO", as 'F' sorts before 'f'.
    auto [at, added] = disc.evo_files.try_emplace(UpperAscii(entry), entry);
    if (!added && entry < at->second) at->second = entry;
  }
}

}  // namespace

std::optional<int> ParseTimeBase(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && IsDigit(text[digits])) ++digits;
  const std::string_view unit = text.substr(digits);
  if (!EqualsLower(unit, "fps") && !EqualsLower(unit, "hz")) return std::nullopt;
  // At most four digits, so a long run is refused before its value is read: "00060fps" fails.
  const std::optional<int64_t> fps = Digits(text.substr(0, digits), 4);
  if (!fps || *fps < 1 || *fps > kMaxFramesPerSecond) return std::nullopt;
  return static_cast<int>(*fps);
}

std::optional<int64_t> ParsePlaylistTime(std::string_view text, int fps) {
  // Tested first, so the division below never takes a zero or negative rate.
  if (fps < 1 || fps > kMaxFramesPerSecond) return std::nullopt;
  std::string_view fields[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t colon = text.find(':');
    // Exactly three colons: the first three fields must end at one and the fourth runs to the end,
    // so "00:12:34" and "00:12:34:30:00" are refused.
    if ((colon == std::string_view::npos) != (i == 3)) return std::nullopt;
    fields[i] = text.substr(0, colon);
    text = i < 3 ? text.substr(colon + 1) : std::string_view();
  }
  const std::optional<int64_t> hours = Digits(fields[0], 6);
  const std::optional<int64_t> minutes = Digits(fields[1], 2);
  const std::optional<int64_t> seconds = Digits(fields[2], 2);
  // At 100 frames per second or more a frame number can pass 99, so it gets up to four digits
  // there; at 60, "100" is refused by its width and "60" by the test below.
  const std::optional<int64_t> frames = Digits(fields[3], fps >= 100 ? 4 : 2);
  if (!hours || !minutes || !seconds || !frames) return std::nullopt;
  if (*minutes >= 60 || *seconds >= 60 || *frames >= fps) return std::nullopt;
  // With at most six digits of hours this stays within int64: about 3.6e18 nanoseconds at most.
  const int64_t whole = (*hours * 3600 + *minutes * 60 + *seconds) * kNanosPerSecond;
  // frames / fps seconds to the nearest nanosecond, halves up.
  const int64_t part = (*frames * kNanosPerSecond * 2 + fps) / (2 * static_cast<int64_t>(fps));
  return whole + part;
}

std::optional<int> PlaylistTrack::Channels() const {
  // At most two digits, then 1 to 64: "6" gives 6, while "0", "65" and "128" give nothing.
  const std::optional<int64_t> count = Digits(attributes.channels, 2);
  if (!count || *count < 1 || *count > kMaxChannels) return std::nullopt;
  return static_cast<int>(*count);
}

const PlaylistTitle* PlaylistModel::FindTitle(int number) const {
  // A linear search; titleNumber is unique among kept titles, so the first match is the only one.
  for (const PlaylistTitle& title : titles) {
    if (title.number == number) return &title;
  }
  return nullptr;
}

PlaylistModel ParsePlaylist(std::span<const uint8_t> bytes, const std::string& name) {
  pugi::xml_document document;
  // pugixml parses without recursion, expands no entities of its own, and
  // keeps every text it is given in the document: nothing here reaches out.
  const pugi::xml_parse_result result =
      document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
  // The message carries pugixml's description and the byte offset where parsing stopped.
  if (!result) {
    throw Error(ReadFailure(name, std::string(result.description()) + " at byte " +
                                      std::to_string(result.offset) + "."));
  }
  const pugi::xml_node root = document.document_element();
  // A prefixed root such as "hd:Playlist" passes, being matched by its local name.
  if (!IsElement(root, "Playlist")) {
    throw Error(ReadFailure(name, "Its root element " + Shown(root.name()) + " is no Playlist."));
  }
  PlaylistModel model;
  {
    // In a block of its own, so the builder's destructor adds its count line before the model is
    // returned.
    Builder builder(model);
    model.name = builder.Text(root, "displayName", "Playlist");
    for (pugi::xml_node child : root.children()) {
      if (IsElement(child, "MediaAttributeList")) builder.Attributes(child);
    }
    // Only the first TitleSet is read; the titles of any later one are ignored.
    const pugi::xml_node set = FirstChild(root, "TitleSet");
    if (set) {
      builder.TitleSet(set);
    } else {
      builder.Warn("Playlist: no TitleSet, no titles");
    }
  }
  return model;
}

PlaylistModel ReadPlaylist(const std::string& path) {
  InputFile file;
  file.Open(path);
  // Tested before allocating, so an oversized file is refused unread; 16 << 20 shifted right by 20
  // is 16, giving "16 MiB".
  if (file.Size() > kMaxPlaylistBytes) {
    throw Error(ReadFailure(path, "It is larger than " + std::to_string(kMaxPlaylistBytes >> 20) +
                                      " MiB, which no disc playlist is."));
  }
  std::vector<uint8_t> bytes(static_cast<std::size_t>(file.Size()));
  std::size_t have = 0;
  // Reads until the buffer is full or a read gives 0; a file that grew since it was opened is read
  // only up to its size at opening.
  while (have < bytes.size()) {
    const std::size_t n = file.Read(std::span(bytes).subspan(have));
    if (n == 0) break;  // the file shrank since it was opened
    have += n;
  }
  // Keeps only the bytes actually read.
  bytes.resize(have);
  file.Close();
  return ParsePlaylist(bytes, path);
}

DiscPaths LocateDisc(const std::string& disc) {
  if (disc.empty()) throw Error(DiscFailure(disc, "No disc folder or playlist named."));
  struct stat st {};
  if (::stat(disc.c_str(), &st) != 0) {
    throw Error(DiscFailure(disc, std::string(std::strerror(errno)) + "."));
  }
  DiscPaths paths;
  if (S_ISDIR(st.st_mode)) {
    // Starts at ENOENT, so a missing ADV_OBJ, which skips the second lookup, counts as nothing
    // found rather than a failure.
    int error = ENOENT;
    const std::optional<std::string> adv_obj = EntryInAnyCase(disc, "ADV_OBJ", error);
    std::optional<std::string> xpl;
    if (adv_obj) xpl = EntryInAnyCase(Join(disc, *adv_obj), "VPLST000.XPL", error);
    // ENOENT, and ENOTDIR from an ADV_OBJ that is a file, fall through to the stat below, which
    // reports the playlist absent; other errors, such as EACCES, are thrown here with their text.
    if (!xpl && error != ENOENT && error != ENOTDIR) {
      throw Error(DiscFailure(disc, "Its ADV_OBJ/VPLST000.XPL cannot be reached: " +
                                        std::string(std::strerror(error)) + "."));
    }
    // A name not found keeps its upper-case spelling, so the stat below tests the path as
    // searched.
    paths.playlist = Join(disc, adv_obj.value_or("ADV_OBJ") + "/" + xpl.value_or("VPLST000.XPL"));
    // HVDVD_TS need not exist, and this lookup's error is not used afterwards.
    paths.hvdvd_ts = Join(disc, EntryInAnyCase(disc, "HVDVD_TS", error).value_or("HVDVD_TS"));
    struct stat pst {};
    if (::stat(paths.playlist.c_str(), &pst) != 0) {
      throw Error(DiscFailure(disc, "It holds no ADV_OBJ/VPLST000.XPL."));
    }
    if (S_ISDIR(pst.st_mode)) {
      throw Error(DiscFailure(disc, "Its ADV_OBJ/VPLST000.XPL is a folder."));
    }
    // Neither a folder nor a regular file, such as a FIFO or device: the file layer's message.
    if (!S_ISREG(pst.st_mode)) throw Error(NotRegularFileMessage(paths.playlist));
    ListEvoFiles(paths);
    return paths;
  }
  if (!S_ISREG(st.st_mode)) throw Error(NotRegularFileMessage(disc));
  paths.playlist = disc;
  // The folder beside the playlist's own, found from the path as written;
  // for a playlist that is a symbolic link, beside the file it leads to.
  std::filesystem::path folder = std::filesystem::path(disc).parent_path();
  struct stat lst {};
  // Only a symbolic link is resolved; when canonical fails, the folder as written is kept.
  if (::lstat(disc.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    std::error_code failed;
    const std::filesystem::path real = std::filesystem::canonical(disc, failed);
    if (!failed) folder = real.parent_path();
  }
  // A bare file name has no parent, so the current folder stands for it and "VPLST000.XPL" gives
  // ".." as the folder above.
  if (folder.empty()) folder = ".";
  // "/mnt/d/ADV_OBJ/VPLST000.XPL" has folder "/mnt/d/ADV_OBJ" and above it "/mnt/d/", so hvdvd_ts
  // becomes "/mnt/d/HVDVD_TS".
  const std::filesystem::path above = (folder / "..").lexically_normal();
  int error = ENOENT;
  paths.hvdvd_ts = (above / EntryInAnyCase(above.string(), "HVDVD_TS", error).value_or("HVDVD_TS"))
                       .lexically_normal()
                       .string();
  ListEvoFiles(paths);
  return paths;
}

std::string ClipPath(const DiscPaths& disc, const PlaylistClip& clip) {
  const std::string named = Join(disc.hvdvd_ts, clip.evo);
  const auto found = disc.evo_files.find(UpperAscii(clip.evo));
  // Nothing to choose when the listing lacks the name or holds it exactly, so no stat is made: a
  // clip "FEATURE_1.EVO" with only "feature_1.evo" listed goes on below.
  if (found == disc.evo_files.end() || found->second == clip.evo) return named;
  struct stat st {};
  // The exact name still wins when it exists on disk although the listing keeps another spelling
  // under its key.
  if (::stat(named.c_str(), &st) == 0) return named;
  return Join(disc.hvdvd_ts, found->second);
}

std::vector<std::string> MarkMissingClips(PlaylistModel& model, const DiscPaths& disc) {
  std::vector<std::string> messages;
  std::size_t count = 0;
  for (PlaylistTitle& title : model.titles) {
    for (std::size_t k = 0; k < title.clips.size(); ++k) {
      PlaylistClip& clip = title.clips[k];
      struct stat st {};
      // Only ENOENT counts as missing; a stat failing otherwise, such as for lack of permission,
      // leaves the clip not missing. Each call sets the flag anew.
      clip.missing = ::stat(ClipPath(disc, clip).c_str(), &st) != 0 && errno == ENOENT;
      // Past kMaxWarnings a clip is still marked and counted, only its message is dropped: 103
      // missing clips give 100 messages and "3 more clips missing".
      if (clip.missing && ++count > PlaylistModel::kMaxWarnings) continue;
      if (clip.missing) {
        messages.push_back("Title " + std::to_string(title.number) + " clip " +
                           std::to_string(k + 1) + ": " + clip.evo + " is missing from \"" +
                           disc.hvdvd_ts + "\"");
      }
    }
  }
  if (count > PlaylistModel::kMaxWarnings) {
    messages.push_back(std::to_string(count - PlaylistModel::kMaxWarnings) + " more clips missing");
  }
  return messages;
}

}  // namespace vantrel
