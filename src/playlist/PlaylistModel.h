// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The disc's titles as the playlist describes them: which EVO files make each
// title and in what order, its tracks with their languages and media
// attributes, and its chapter marks. Read with a real XML parser, for the
// title commands, chapter files and reports; Read XPL keeps its own byte
// scanner for its text box, tree and labels.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// Frames per second of a time base such as "60fps", "50fps", "24fps" or
// "60Hz": decimal digits (1 to 1000) followed by "fps" or "Hz" in any case.
// Nothing for any other text.
std::optional<int> ParseTimeBase(std::string_view text);

// A playlist time "HH:MM:SS:FF" in nanoseconds, the frames FF counted at fps
// frames per second and rounded to the nearest nanosecond (halves up):
// "00:12:34:30" at 60 is 754,500,000,000. Hours have one to six digits,
// minutes, seconds and frames one or two (frames up to four when fps is 100 or
// more); minutes and seconds are below 60 and frames below fps. Nothing for
// any other text, or when fps is not 1 to 1000.
std::optional<int64_t> ParsePlaylistTime(std::string_view text, int fps);

// A media attribute item of the playlist's MediaAttributeList, its values as
// the playlist gives them (empty when absent).
struct MediaAttributes {
  std::string codec;
  std::string channels;
  std::string sample_frequency;  // sampleFrequency, in kHz
  std::string sample_depth;      // sampleDepth, bits per sample
  std::string bitrate;           // kbit/s
  std::string horizontal_resolution;
  std::string vertical_resolution;
  std::string frame_rate;    // encodedFrameRate
  std::string aspect_ratio;  // sampleAspectRatio

  bool operator==(const MediaAttributes&) const = default;
};

// A Video, Audio or Subtitle track of a title, joined with its media
// attribute item (the item of its own kind whose index is its mediaAttr).
struct PlaylistTrack {
  int track = 0;
  int stream_number = 0;  // streamNumber; 0 for video, which has none
  int media_attr = 0;     // 0 when absent
  std::string langcode;   // as given, such as "en:00"
  // The ISO 639-1 code before the ":" of langcode, in lower case; empty when
  // that part is not two ASCII letters.
  std::string language;
  std::string description;
  MediaAttributes attributes;

  // The attribute item's channel count, when it is a whole number 1 to 64.
  std::optional<int> Channels() const;

  bool operator==(const PlaylistTrack&) const = default;
};

// A PrimaryAudioVideoClip: a part of the title's time line played from one
// EVO file.
struct PlaylistClip {
  int64_t begin_ns = 0;  // titleTimeBegin
  int64_t end_ns = 0;    // titleTimeEnd, not before begin_ns
  std::string src;       // as given, such as "file:///dvddisc/HVDVD_TS/FEATURE_1.MAP"
  // The EVO file in the disc's HVDVD_TS folder: NAME.EVO for a src that ends
  // in NAME.MAP. A plain file name: no '/', no '\', no control character, not
  // starting with '.'.
  std::string evo;
  // Its EVO file was not found (MarkMissingClips); false until looked for.
  bool missing = false;

  bool operator==(const PlaylistClip&) const = default;
};

struct PlaylistChapter {
  int64_t start_ns = 0;  // titleTimeBegin
  std::string name;      // displayName

  bool operator==(const PlaylistChapter&) const = default;
};

struct PlaylistTitle {
  int number = 0;  // titleNumber, 1 or more, unique in the model
  std::string id;
  std::string name;  // displayName
  // titleDuration; when it is absent or no time, the end of the last clip.
  int64_t duration_ns = 0;
  // In playing order, at least one: by titleTimeBegin, clips that begin
  // together in the order listed.
  std::vector<PlaylistClip> clips;
  // A title's tracks of each kind: those of all its clips, merged by track
  // number and sorted by it. The first clip that lists a track number gives
  // the track; a later clip listing the same number differently is reported
  // in the warnings and the first kept.
  std::vector<PlaylistTrack> video;
  std::vector<PlaylistTrack> audio;
  std::vector<PlaylistTrack> subtitles;
  std::vector<PlaylistChapter> chapters;  // in document order

  bool operator==(const PlaylistTitle&) const = default;
};

struct PlaylistModel {
  std::string name;            // the Playlist's displayName
  int frames_per_second = 60;  // the TitleSet's timeBase
  // The TitleSet's defaultLanguage: its ISO 639-1 code in lower case, empty
  // when absent or not two letters.
  std::string default_language;
  std::vector<PlaylistTitle> titles;  // in document order
  // What was skipped or replaced, one message each, for a front end to log.
  // At most kMaxWarnings, then one line that counts the rest.
  std::vector<std::string> warnings;

  static constexpr std::size_t kMaxWarnings = 100;

  // The title with this titleNumber, or nullptr.
  const PlaylistTitle* FindTitle(int number) const;

  bool operator==(const PlaylistModel&) const = default;
};

// A playlist file larger than this is refused: real ones are a few hundred
// kilobytes at most, and a parsed document takes several times its size.
constexpr int64_t kMaxPlaylistBytes = 16 << 20;

// Builds the model from the bytes of a playlist. `name` stands for the file
// in messages. Throws Error "Cannot read playlist "<name>". <reason>" when
// the bytes are no XML document (with the byte offset where parsing stopped)
// or its root element is no Playlist. Titles, clips, tracks and chapters that
// cannot be used are skipped with a warning: a title whose titleNumber is
// missing, no number or taken already, or one of whose clips has a missing
// or bad time or src (so no title ever plays with a clip left out); a track
// without a usable track or streamNumber; a chapter without a time. Texts
// have invalid UTF-8 replaced by U+FFFD and control characters by blanks.
// Elements are matched by local name, whatever namespace prefix they carry.
// A title's times are checked, with one warning each for the first of: clips
// listed out of playing order (they are sorted), clips that overlap, a clip
// that ends after the title's duration, a chapter after the title's end, a
// chapter that starts before the one listed before it.
PlaylistModel ParsePlaylist(std::span<const uint8_t> bytes, const std::string& name);

// Reads the playlist file through the file layer (regular files only, locked
// while read) and builds the model. Throws Error for a file that cannot be
// opened or read, is larger than kMaxPlaylistBytes, or does not parse.
PlaylistModel ReadPlaylist(const std::string& path);

// Where a disc's files are.
struct DiscPaths {
  std::string playlist;  // .../ADV_OBJ/VPLST000.XPL
  std::string hvdvd_ts;  // the HVDVD_TS folder beside ADV_OBJ, without a trailing '/'
  // The entries of HVDVD_TS by their names in upper case (of several that
  // differ only in case, the first in byte order); empty when not listed.
  std::map<std::string, std::string> evo_files{};
};

// A disc named by its folder (the one holding ADV_OBJ and HVDVD_TS) or by its
// playlist file. For a playlist file, HVDVD_TS is the folder beside the one
// holding it (for a symbolic link, beside the file it leads to). The names
// ADV_OBJ, VPLST000.XPL, HVDVD_TS and the EVO files are found in any case
// of their letters, as some mounts show them; an exact name comes first.
// HVDVD_TS need not exist: the playlist alone lists the titles, and a run
// that reads a clip reports the EVO file missing. Throws Error "Cannot open
// disc "<disc>". <reason>" when nothing is at that path, a folder holds no
// ADV_OBJ/VPLST000.XPL, or it cannot be reached ("Its ADV_OBJ/VPLST000.XPL
// cannot be reached: Permission denied."), and the file layer's "Not a
// regular file" error for a playlist that is a FIFO, device or socket.
DiscPaths LocateDisc(const std::string& disc);

// The path of a clip's EVO file: hvdvd_ts + "/" + clip.evo, or the name
// HVDVD_TS holds in another case when clip.evo itself is not there.
std::string ClipPath(const DiscPaths& disc, const PlaylistClip& clip);

// Sets `missing` on each clip of the model whose EVO file does not exist and
// returns one message for each: "Title 4 clip 2: EPISODE_2.EVO is missing
// from "<hvdvd_ts>"" (at most kMaxWarnings, then one that counts the rest).
std::vector<std::string> MarkMissingClips(PlaylistModel& model, const DiscPaths& disc);

}  // namespace vantrel
