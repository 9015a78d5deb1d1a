#include "playlist/Xpl.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/Error.h"
#include "host/Host.h"
#include "operations/FileNames.h"
#include "playlist/XplParse.h"

namespace vantrel {

namespace {

// A playlist track marks entries 0 to 15 of its kind in the stream table; the
// media attribute lists hold entries 1 to 8.
constexpr int32_t kTrackNumbers = 16;
constexpr int32_t kAttrEntries = 8;

// Marks a listed track in the stream table; a marker, not a stream code.
constexpr StreamCode kListed = 1;

bool Contains(const std::string& text, const char* what) {
  return text.find(what) != std::string::npos;
}

// Closes the playlist however the run ends.
class CloseOnExit {
 public:
  explicit CloseOnExit(InputFile& file) : file_(file) {}
  ~CloseOnExit() { file_.Close(); }
  CloseOnExit(const CloseOnExit&) = delete;
  CloseOnExit& operator=(const CloseOnExit&) = delete;

 private:
  InputFile& file_;
};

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
                       Host& host) {
  int32_t index = ItemIndex(line);
  if (index < 1 || index > kAttrEntries) {
    host.log(std::string(item) + " index " + std::to_string(index) + " out of range, item skipped");
    return nullptr;
  }
  return &list[static_cast<std::size_t>(index)];
}

// Runs on every completed tag line while the file is read: the playlist's
// own name and the media attribute lists.
void CheckAttributeLists(const std::string& line, std::string& playlist_title, AppState& state,
                         Host& host) {
  if (Contains(line, "Playlist") && Contains(UpperAscii(line), "DISPLAYNAME")) {
    playlist_title = GetAttr(line, "displayName");
  }
  if (Contains(line, "VideoAttributeItem")) {
    if (std::string* entry = AttrEntry(state.VideoAttr, line, "VideoAttributeItem", host)) {
      *entry = GetAttr(line, "codec");
    }
  }
  if (Contains(line, "AudioAttributeItem")) {
    std::string channels = GetAttr(line, "channels");
    if (std::string* entry = AttrEntry(state.AudioAttr, line, "AudioAttributeItem", host)) {
      *entry = GetAttr(line, "codec");
      if (!channels.empty()) *entry += "." + channels + "ch";
    }
  }
  if (Contains(line, "SubpictureAttributeItem")) {
    if (std::string* entry =
            AttrEntry(state.SubpictureAttr, line, "SubpictureAttributeItem", host)) {
      *entry = GetAttr(line, "codec");
    }
  }
}

// Reads the whole playlist into tag lines, block by block.
void ScanPlaylist(AppState& state, Host& host, TagScanner& scanner, std::string& playlist_title) {
  InputFile& file = state.SourceStream;
  const std::string size = std::to_string(file.Size());
  while (file.Position() < file.Size()) {
    std::size_t got = file.Read(std::span<uint8_t>(state.Buffer(), kReadBufferSize));
    if (got == 0) break;
    host.slog(std::to_string(file.Position()) + "/" + size + " bytes", 1);
    const uint8_t* block = state.Buffer();
    for (std::size_t i = 0; i < got; ++i) {
      if (scanner.Feed(block[i])) {
        CheckAttributeLists(scanner.Lines().back(), playlist_title, state, host);
      }
    }
  }
}

struct ListedTrack {
  int32_t slot;
  int32_t media;
};

// Marks the slot a track tag names. Nothing for a slot listed before, and
// nothing (reported) for a number or media attribute outside the tables.
std::optional<ListedTrack> ListTrack(const std::string& line, const char* kind_name,
                                     const char* number_attr, std::span<StreamCode> slots,
                                     Host& host) {
  const std::string kind(kind_name);
  int32_t number = GetAttrInt(line, number_attr);
  if (number < 1 || number > kTrackNumbers) {
    host.log(kind + " " + number_attr + " " + std::to_string(number) +
             " out of range, track skipped");
    return std::nullopt;
  }
  const int32_t slot = number - 1;
  if (slots[static_cast<std::size_t>(slot)] != kNoStream) return std::nullopt;
  int32_t media = GetAttrInt(line, "mediaAttr");
  if (media < 1 || media > kAttrEntries) {
    host.log(kind + " mediaAttr " + std::to_string(media) + " out of range, track skipped");
    return std::nullopt;
  }
  slots[static_cast<std::size_t>(slot)] = kListed;
  return ListedTrack{slot, media};
}

// An audio or subtitle track: label, node, message and its stream box.
void ShowTrack(const std::string& line, Kind kind, const char* kind_name,
               std::span<StreamCode> slots, const std::array<std::string, 9>& attrs,
               std::vector<std::string>& node, Host& host) {
  std::optional<ListedTrack> track = ListTrack(line, kind_name, "streamNumber", slots, host);
  if (!track) return;
  const std::string label = attrs[static_cast<std::size_t>(track->media)] + ".stream." +
                            (track->slot < 10 ? "0" : "") + std::to_string(track->slot) + "." +
                            GetAttr(line, "description");
  node.push_back(label);
  host.log(label + " found!");
  host.SetSlotEnabled(kind, track->slot, true);
  Tick(host, kind, track->slot, true);
  host.SetLabel(kind, track->slot, label);
  host.SetTooltip(kind, track->slot, label);
}

// Builds the tree of the selected title and labels the stream boxes of the
// tracks it lists.
void ShowTitle(const std::vector<std::string>& lines, const std::string& playlist_title,
               AppState& state, Host& host) {
  XplTree tree;
  tree.nodes = {{"Info", {}}, {"Video", {}}, {"Audio", {}}, {"Subtitle", {}}, {"Chapter", {}}};
  std::vector<std::string>& info = tree.nodes[0].children;
  std::vector<std::string>& video = tree.nodes[1].children;
  std::vector<std::string>& audio = tree.nodes[2].children;
  std::vector<std::string>& subtitle = tree.nodes[3].children;
  std::vector<std::string>& chapter = tree.nodes[4].children;
  StreamTable& streams = state.Streams;

  if (!playlist_title.empty()) info.push_back("Title: " + playlist_title);
  for (const std::string& line : lines) {
    const std::string upper = UpperAscii(line);
    if (Contains(upper, "<TITLE ")) {
      info.push_back("Name: " + GetAttr(line, "displayName"));
      info.push_back("Duration: " + GetAttr(line, "titleDuration"));
    }
    if (Contains(upper, "<VIDEO ")) {
      if (auto track = ListTrack(line, "Video", "track", streams.VideoSlots, host)) {
        const std::string label = state.VideoAttr[static_cast<std::size_t>(track->media)] +
                                  ".stream." + std::to_string(track->slot);
        video.push_back(label);
        host.log(label + " found!");
        // Only the first video track has a box that Demux can write.
        if (track->slot == 0) {
          host.SetSlotEnabled(Kind::Video, 0, true);
          Tick(host, Kind::Video, 0, true);
          host.SetLabel(Kind::Video, 0, label);
        }
      }
    }
    if (Contains(upper, "<AUDIO ")) {
      ShowTrack(line, Kind::Audio, "Audio", streams.AudioSlots, state.AudioAttr, audio, host);
    }
    if (Contains(upper, "<SUBTITLE ")) {
      ShowTrack(line, Kind::Subpicture, "Subtitle",
                std::span<StreamCode>(streams.SubpictureSlots).first(kTrackNumbers),
                state.SubpictureAttr, subtitle, host);
    }
    if (Contains(upper, "<CHAPTER ")) {
      chapter.push_back(GetAttr(line, "titleTimeBegin") + ": " + GetAttr(line, "displayName"));
    }
  }
  host.SetXplTree(tree);
}

// After a run that went on to the follow-on file the base name is the joined
// one, FEATURE_1_FEATURE_2, which no playlist names: then the source's own
// base name, FEATURE_1. Empty (nothing more to look for) in every other case.
std::string OwnBaseName(const AppState& state) {
  const std::string own = CutExt(state.SourceName);
  if (own.empty() || !state.OutputBaseName.starts_with(own + "_")) return "";
  return own;
}

}  // namespace

void bReadXPLClick(AppState& state, Host& host) {
  Resetcbs(host);
  host.SetButtonEnabled(Button::ReadXpl, false);
  host.ShowPage(Page::Xpl);

  TagScanner scanner;
  std::string playlist_title;
  {
    state.SourceStream.Open(host.PlaylistPath());
    CloseOnExit close(state.SourceStream);
    try {
      host.log("Open " + state.PlaylistName);
      host.log("Filesize: " + std::to_string(state.SourceStream.Size()) + " bytes");
      ScanPlaylist(state, host, scanner, playlist_title);
    } catch (...) {
      // The text box was emptied for this run: show what was read, and let
      // the user try again. The playlist is closed on the way out.
      host.SetXplLines(scanner.Lines());
      host.SetButtonEnabled(Button::ReadXpl, true);
      throw;
    }
  }

  std::vector<std::string>& lines = scanner.Lines();
  state.Streams.Clear();
  if (SelectTitle(lines, state.OutputBaseName) || SelectTitle(lines, OwnBaseName(state))) {
    ShowTitle(lines, playlist_title, state, host);
  }

  host.SetXplLines(lines);
  host.log("Done.");
  host.log("");
  host.slog("Ready", 0);
  host.slog("", 1);
  host.SetButtonEnabled(Button::ReadXpl, true);
}

}  // namespace vantrel
