// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/MkvmergeOptions.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/FileNames.h"

namespace vantrel {

namespace {

// mkvmerge speaks English to us whatever the user's locale, so that its
// machine-readable lines and messages read the same everywhere.
constexpr char kUiLanguage[] = "en_US";

// Joins the ids with commas and no blanks: {2, 3} gives "2,3", and an empty list gives "" (callers
// only pass lists they found non-empty).
std::string IdList(const std::vector<int>& ids) {
  std::string list;
  for (int id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
  return list;
}

// True for text made only of ASCII letters and digits, and also for empty text; the caller checks
// for an empty extension itself.
bool IsAsciiAlphanumeric(const std::string& text) {
  for (const char c : text) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

}  // namespace

// The default strict error handler of dump reports an invalid byte sequence as a type_error, so
// only that exception means "not UTF-8"; any other exception passes through.
bool IsUtf8(std::string_view text) {
  // The JSON writer checks every sequence, as it must for the option file.
  try {
    (void)nlohmann::json(std::string(text)).dump();
    return true;
  } catch (const nlohmann::json::type_error&) {
    return false;
  }
}

std::string SourceArgument(const std::string& source, std::size_t index) {
  std::error_code error;
  // When absolute() fails, the source string is used as given; if that is relative or no valid
  // UTF-8, the link name below is returned instead.
  const std::filesystem::path absolute = std::filesystem::absolute(source, error);
  const std::string path = error ? source : absolute.string();
  if (IsUtf8(path) && path.starts_with('/')) return path;
  // Example: index 0 of "VTS_01_1.EVO" gives "source-1.EVO"; a name with no dot, or an extension
  // holding anything but ASCII letters and digits, gives just "source-1".
  const std::string name = NamePart(source);
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  return "source-" + std::to_string(index + 1) +
         (!extension.empty() && IsAsciiAlphanumeric(extension) ? "." + extension : "");
}

bool TitleSetAfterwards(const std::string& title) {
  return title.starts_with('-');
}

std::vector<std::string> MkvmergeArguments(const MatroskaJob& job,
                                           const std::vector<std::vector<int>>& ids,
                                           const std::vector<std::string>& sources, bool chapters,
                                           const std::string& output, const MuxTweaks& tweaks) {
  // The global options come first, ahead of every source file name.
  std::vector<std::string> args = {"--ui-language", kUiLanguage, "--gui-mode", "-o", output};
  if (!job.title.empty() && !TitleSetAfterwards(job.title)) {
    args.insert(args.end(), {"--title", job.title});
  }
  // Only one of the three applies: a probe keeps the first N seconds ("parts:-30s" for 30) and
  // then asks for neither clip marks nor the chapter file, and clip marks likewise take the place
  // of the chapter file.
  if (tweaks.probe_seconds > 0) {
    args.insert(args.end(), {"--split", "parts:-" + std::to_string(tweaks.probe_seconds) + "s"});
  } else if (tweaks.mark_clips) {
    args.insert(args.end(), {"--generate-chapters", "when-appending"});
  } else if (chapters) {
    args.insert(args.end(), {"--chapters", kChapterFileName});
  }
  // Every stream of an appended file is shifted by one amount, the end of the
  // file before: the offsets between its streams stay the source's.
  args.insert(args.end(), {"--append-mode", "file"});
  for (std::size_t k = 0; k < sources.size(); ++k) {
    std::vector<int> video, audio;
    // Each job track is placed by its id in file k; any track not of Kind::Video is listed with
    // the audio tracks.
    for (std::size_t t = 0; t < job.tracks.size(); ++t) {
      (job.tracks[t].kind == Kind::Video ? video : audio).push_back(ids[k][t]);
    }
    // A "+" before a file name appends that file to the one before; the file options that follow
    // apply to that file only, up to its name.
    if (k > 0) args.push_back("+");
    // Runs only when the tweaks hold a row for file k; zero offsets are left out, and a track with
    // id 2 and -40 gives "--sync 2:-40".
    for (std::size_t t = 0; k < tweaks.sync_ms.size() && t < job.tracks.size(); ++t) {
      if (const int ms = tweaks.sync_ms[k][t]; ms != 0) {
        args.insert(args.end(), {"--sync", std::to_string(ids[k][t]) + ":" + std::to_string(ms)});
      }
    }
    if (video.empty()) {
      args.push_back("--no-video");
    } else {
      args.insert(args.end(), {"--video-tracks", IdList(video)});
    }
    if (audio.empty()) {
      args.push_back("--no-audio");
    } else {
      args.insert(args.end(), {"--audio-tracks", IdList(audio)});
    }
    args.insert(args.end(), {"--no-subtitles", "--no-buttons", "--no-track-tags",
                             "--no-global-tags", "--no-chapters", "--no-attachments"});
    // Names, languages and flags belong to the tracks of the first file; the
    // appended parts join those tracks.
    if (k == 0) {
      for (std::size_t t = 0; t < job.tracks.size(); ++t) {
        const MatroskaTrack& track = job.tracks[t];
        const std::string id = std::to_string(ids[0][t]) + ":";
        args.insert(args.end(), {"--track-name", id + track.name});
        if (!track.language.empty()) args.insert(args.end(), {"--language", id + track.language});
        if (track.kind == Kind::Audio) {
          args.insert(args.end(), {"--default-track-flag", id + (track.default_track ? "1" : "0")});
        }
      }
    }
    args.push_back(sources[k]);
  }
  // Each track of file k is joined to the same job track of file k-1: with ids {{0,1},{0,1}} this
  // gives "1:0:0:0,1:1:0:1".
  if (sources.size() > 1) {
    std::string append_to;
    for (std::size_t k = 1; k < sources.size(); ++k) {
      for (std::size_t t = 0; t < job.tracks.size(); ++t) {
        if (!append_to.empty()) append_to += ",";
        append_to += std::to_string(k) + ":" + std::to_string(ids[k][t]) + ":" +
                     std::to_string(k - 1) + ":" + std::to_string(ids[k - 1][t]);
      }
    }
    args.insert(args.end(), {"--append-to", append_to});
  }
  // Output order follows job.tracks, named by the ids in file 0: ids[0] of {0,1} gives "0:0,0:1".
  std::string order;
  for (std::size_t t = 0; t < job.tracks.size(); ++t) {
    order += (order.empty() ? "0:" : ",0:") + std::to_string(ids[0][t]);
  }
  args.insert(args.end(), {"--track-order", order});
  return args;
}

std::vector<std::string> TitleArguments(const std::string& title) {
  // Uses the same English and GUI-mode options as the mux, then names the made file and sets a
  // title in its segment info.
  return {"--ui-language", kUiLanguage, "--gui-mode", kMadeFileName,
          "--edit",        "info",      "--set",      "title=" + title};
}

std::string OptionFileText(const std::vector<std::string>& arguments) {
  // Compact dump; the replace handler keeps invalid UTF-8 from throwing, which is why sources
  // without a UTF-8 path are named by links rather than by bytes that would be replaced here.
  return nlohmann::json(arguments).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
         "\n";
}

}  // namespace vantrel
