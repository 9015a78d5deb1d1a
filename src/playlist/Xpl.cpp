// SPDX-License-Identifier: GPL-2.0-or-later
#include "playlist/Xpl.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "engine/FileNames.h"
#include "engine/Run.h"
#include "playlist/XplParse.h"

namespace vantrel {

namespace {

// A playlist track marks entries 0 to 15 of its kind in the stream table; the
// media attribute lists hold entries 1 to 8.
constexpr int32_t kTrackNumbers = 16;
constexpr int32_t kAttrEntries = 8;

// Marks a listed track in the stream table; a marker, not a stream code.
constexpr StreamCode kListed = 1;

// An attribute's value as shown in the tree and the log and used in labels:
// with its references replaced.
std::string ShownAttr(const std::string& line, const char* name) {
  return DecodeReferences(GetAttr(line, name));
}

bool Contains(const std::string& text, const char* what) {
  return text.find(what) != std::string::npos;
}

// The "index" of an attribute item; a value that is no number ends the run.
int32_t ItemIndex(const std::string& line) {
  std::string value = GetAttr(line, "index");
  std::optional<int32_t> index = ParseInt(value);
  if (!index) throw Error("'" + value + "' is not a valid integer value");
  return *index;
}

// The entry of an attribute list that an item fills, or nothing (reported)
// when its index lies outside the list.
std::string* AttrEntry(std::array<std::string, 9>& list, const std::string& line, const char* item,
                       const Reporter& report) {
  int32_t index = ItemIndex(line);
  if (index < 1 || index > kAttrEntries) {
    report.log(std::string(item) + " index " + std::to_string(index) +
               " out of range, item skipped");
    return nullptr;
  }
  return &list[static_cast<std::size_t>(index)];
}

// Runs on every completed tag line while the file is read: the playlist's
// own name and the media attribute lists.
void CheckAttributeLists(const std::string& line, std::string& playlist_title, AppState& state,
                         const Reporter& report) {
  if (Contains(line, "Playlist") && Contains(UpperAscii(line), "DISPLAYNAME")) {
    playlist_title = ShownAttr(line, "displayName");
  }
  if (Contains(line, "VideoAttributeItem")) {
    if (std::string* entry = AttrEntry(state.video_attr, line, "VideoAttributeItem", report)) {
      *entry = ShownAttr(line, "codec");
    }
  }
  if (Contains(line, "AudioAttributeItem")) {
    std::string channels = ShownAttr(line, "channels");
    if (std::string* entry = AttrEntry(state.audio_attr, line, "AudioAttributeItem", report)) {
      *entry = ShownAttr(line, "codec");
      if (!channels.empty()) *entry += "." + channels + "ch";
    }
  }
  if (Contains(line, "SubpictureAttributeItem")) {
    if (std::string* entry =
            AttrEntry(state.subpicture_attr, line, "SubpictureAttributeItem", report)) {
      *entry = ShownAttr(line, "codec");
    }
  }
}

// Reads the whole playlist into tag lines, block by block.
void ScanPlaylist(AppState& state, InputFile& file, const Reporter& report, TagScanner& scanner,
                  std::string& playlist_title) {
  const std::string size = std::to_string(file.Size());
  while (file.Position() < file.Size()) {
    std::size_t got = file.Read(std::span<uint8_t>(state.Buffer(), kReadBufferSize));
    if (got == 0) break;
    report.slog(std::to_string(file.Position()) + "/" + size + " bytes", 1);
    const uint8_t* block = state.Buffer();
    for (std::size_t i = 0; i < got; ++i) {
      if (scanner.Feed(block[i])) {
        CheckAttributeLists(scanner.Lines().back(), playlist_title, state, report);
      }
    }
  }
}

// A track tag that named a slot not listed before.
struct TrackTag {
  int32_t slot;
  int32_t media;
};

// Marks the slot a track tag names. Nothing for a slot listed before, and
// nothing (reported) for a number or media attribute outside the tables.
std::optional<TrackTag> ListTrack(const std::string& line, const char* kind_name,
                                  const char* number_attr, std::span<StreamCode> slots,
                                  const Reporter& report) {
  const std::string kind(kind_name);
  int32_t number = GetAttrInt(line, number_attr);
  if (number < 1 || number > kTrackNumbers) {
    report.log(kind + " " + number_attr + " " + std::to_string(number) +
               " out of range, track skipped");
    return std::nullopt;
  }
  const int32_t slot = number - 1;
  if (slots[static_cast<std::size_t>(slot)] != kNoStream) return std::nullopt;
  int32_t media = GetAttrInt(line, "mediaAttr");
  if (media < 1 || media > kAttrEntries) {
    report.log(kind + " mediaAttr " + std::to_string(media) + " out of range, track skipped");
    return std::nullopt;
  }
  slots[static_cast<std::size_t>(slot)] = kListed;
  return TrackTag{slot, media};
}

// An audio or subtitle track: its label, node and message.
void ShowTrack(const std::string& line, Kind kind, const char* kind_name,
               std::span<StreamCode> slots, const std::array<std::string, 9>& attrs,
               std::vector<std::string>& node, ReadXplResult& result, const Reporter& report) {
  std::optional<TrackTag> track = ListTrack(line, kind_name, "streamNumber", slots, report);
  if (!track) return;
  const std::string label = attrs[static_cast<std::size_t>(track->media)] + ".stream." +
                            (track->slot < 10 ? "0" : "") + std::to_string(track->slot) + "." +
                            ShownAttr(line, "description");
  node.push_back(label);
  report.log(label + " found!");
  result.tracks.push_back({kind, track->slot, label});
}

// The tree and the tracks of the selected title.
void ShowTitle(const std::string& playlist_title, AppState& state, ReadXplResult& result,
               const Reporter& report) {
  XplTree& tree = result.tree.emplace();
  tree.nodes = {{"Info", {}}, {"Video", {}}, {"Audio", {}}, {"Subtitle", {}}, {"Chapter", {}}};
  std::vector<std::string>& info = tree.nodes[0].children;
  std::vector<std::string>& video = tree.nodes[1].children;
  std::vector<std::string>& audio = tree.nodes[2].children;
  std::vector<std::string>& subtitle = tree.nodes[3].children;
  std::vector<std::string>& chapter = tree.nodes[4].children;
  StreamTable& streams = state.streams;

  if (!playlist_title.empty()) info.push_back("Title: " + playlist_title);
  for (const std::string& line : result.lines) {
    const std::string upper = UpperAscii(line);
    if (Contains(upper, "<TITLE ")) {
      info.push_back("Name: " + ShownAttr(line, "displayName"));
      info.push_back("Duration: " + ShownAttr(line, "titleDuration"));
    }
    if (Contains(upper, "<VIDEO ")) {
      if (auto track = ListTrack(line, "Video", "track", streams.video_slots, report)) {
        const std::string label = state.video_attr[static_cast<std::size_t>(track->media)] +
                                  ".stream." + std::to_string(track->slot);
        video.push_back(label);
        report.log(label + " found!");
        result.tracks.push_back({Kind::Video, track->slot, label});
      }
    }
    if (Contains(upper, "<AUDIO ")) {
      ShowTrack(line, Kind::Audio, "Audio", streams.audio_slots, state.audio_attr, audio, result,
                report);
    }
    if (Contains(upper, "<SUBTITLE ")) {
      ShowTrack(line, Kind::Subpicture, "Subtitle",
                std::span<StreamCode>(streams.subpicture_slots).first(kTrackNumbers),
                state.subpicture_attr, subtitle, result, report);
    }
    if (Contains(upper, "<CHAPTER ")) {
      chapter.push_back(ShownAttr(line, "titleTimeBegin") + ": " + ShownAttr(line, "displayName"));
    }
  }
}

}  // namespace

std::string OwnBaseName(const PlaylistJob& job) {
  const std::string own = CutExt(job.source_name);
  if (own.empty() || !job.base_name.starts_with(own + "_")) return "";
  return own;
}

ReadXplResult ReadXpl(AppState& state, const PlaylistJob& job, const Reporter& report) {
  ReadXplResult result;
  TagScanner scanner;
  std::string playlist_title;
  {
    RunFiles files;
    InputFile& playlist = files.OpenSource(job.path);
    try {
      report.log("Open " + job.name);
      report.log("Filesize: " + std::to_string(playlist.Size()) + " bytes");
      ScanPlaylist(state, playlist, report, scanner, playlist_title);
    } catch (const std::exception& e) {
      throw PlaylistReadError(e.what(), scanner.Lines());
    }
  }

  result.lines = std::move(scanner.Lines());
  state.streams.Clear();
  if (SelectTitle(result.lines, job.base_name) || SelectTitle(result.lines, OwnBaseName(job))) {
    ShowTitle(playlist_title, state, result, report);
  }
  report.log("Done.");
  report.log("");
  report.slog("Ready", 0);
  report.slog("", 1);
  return result;
}

}  // namespace vantrel
