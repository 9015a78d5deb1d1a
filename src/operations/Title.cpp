// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/Title.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <span>

#include "engine/Error.h"
#include "engine/File.h"
#include "playlist/XplParse.h"

namespace vantrel {

namespace {

// Read XPL's tables hold track and stream numbers 1 to 16.
constexpr int kTrackNumbers = 16;

// Subpicture falls to the return after the switch and is named "Subtitle", which any other value
// also gets.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Video:
      return "Video";
    case Kind::Audio:
      return "Audio";
    case Kind::Subpicture:
      break;
  }
  return "Subtitle";
}

// Adds the listed tracks of one kind; each slot once.
void ListTracks(const PlaylistTitle& title, Kind kind, const std::vector<PlaylistTrack>& tracks,
                TitleRun& run) {
  // One flag per slot 0 to 15; the first track that claims a slot takes it.
  std::vector<bool> taken(kTrackNumbers, false);
  for (const PlaylistTrack& track : tracks) {
    const bool video = kind == Kind::Video;
    // Video tracks are placed by their track attribute, audio and subtitles by streamNumber.
    const int number = video ? track.track : track.stream_number;
    const std::string what = "Title " + std::to_string(title.number) + ": " + KindName(kind) +
                             " track " + std::to_string(track.track);
    const char* attribute = video ? "track" : "streamNumber";
    // streamNumber 17 on audio track 3 of title 2 gives "Title 2: Audio track 3: streamNumber 17
    // is outside 1 to 16, no stream labelled".
    if (number < 1 || number > kTrackNumbers) {
      run.skipped.push_back(what + ": " + attribute + " " + std::to_string(number) +
                            " is outside 1 to 16, no stream labelled");
      continue;
    }
    // Number N is slot N - 1: streamNumber 1 is slot 0.
    const int slot = number - 1;
    if (taken[static_cast<std::size_t>(slot)]) {
      run.skipped.push_back(what + ": " + attribute + " " + std::to_string(number) +
                            " is listed by an earlier track, which keeps it");
      continue;
    }
    taken[static_cast<std::size_t>(slot)] = true;
    run.tracks.push_back({kind, slot, TrackLabel(kind, slot, track)});
  }
}

bool NamesIn(const PlaylistTitle& title, const std::string& name) {
  // An empty name matches nothing, so an unset base name never selects a title.
  if (name.empty()) return false;
  for (const PlaylistClip& clip : title.clips) {
    if (NamesFile(clip.src, name)) return true;
  }
  return false;
}

}  // namespace

Disc OpenDisc(const std::string& disc) {
  Disc opened;
  opened.paths = LocateDisc(disc);
  opened.model = ReadPlaylist(opened.paths.playlist);
  return opened;
}

const PlaylistTitle& FindDiscTitle(const Disc& disc, int number) {
  // The reference points into disc.model and is valid only while `disc` lives.
  if (const PlaylistTitle* title = disc.model.FindTitle(number)) return *title;
  std::string message = "Title " + std::to_string(number) + " is not in playlist \"" +
                        disc.paths.playlist + "\". ";
  if (disc.model.titles.empty()) throw Error(message + "It has no titles.");
  // With titles 1 and 3 the message ends "It has titles 1, 3."; with only title 1 it ends "It has
  // title 1.".
  message += disc.model.titles.size() == 1 ? "It has title " : "It has titles ";
  for (std::size_t k = 0; k < disc.model.titles.size(); ++k) {
    if (k > 0) message += ", ";
    message += std::to_string(disc.model.titles[k].number);
  }
  throw Error(message + ".");
}

std::string TrackLabel(Kind kind, int slot, const PlaylistTrack& track) {
  const MediaAttributes& attributes = track.attributes;
  // Video labels carry neither zero padding nor a description: "VC-1.stream.0".
  if (kind == Kind::Video) return attributes.codec + ".stream." + std::to_string(slot);
  std::string label = attributes.codec;
  // Channels are added only for audio and only when the attribute text is not empty.
  if (kind == Kind::Audio && !attributes.channels.empty()) {
    label += "." + attributes.channels + "ch";
  }
  // Slots below 10 get a leading zero: slot 1 gives "01", slot 12 gives "12".
  return label + ".stream." + (slot < 10 ? "0" : "") + std::to_string(slot) + "." +
         track.description;
}

TitleRun MakeTitleRun(const Disc& disc, int number) {
  TitleRun run;
  // The title is copied into the run, so the run does not depend on the model living on.
  run.title = FindDiscTitle(disc, number);
  std::vector<std::string> files;
  for (const PlaylistClip& clip : run.title.clips) files.push_back(ClipPath(disc.paths, clip));
  run.series = SourceSeries::Of(std::move(files));
  // Video, audio, then subtitles: this order fixes the order of run.tracks and of run.skipped.
  ListTracks(run.title, Kind::Video, run.title.video, run);
  ListTracks(run.title, Kind::Audio, run.title.audio, run);
  ListTracks(run.title, Kind::Subpicture, run.title.subtitles, run);
  return run;
}

void CheckClips(const TitleRun& run) {
  for (std::size_t k = 0; k < run.series.files.size(); ++k) {
    const std::string& path = run.series.files[k];
    struct stat st {};
    // Only a file that does not exist gets the clip message; any other stat failure is left to
    // Open to report.
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
      throw Error("Clip " + std::to_string(k + 1) + " of title " +
                  std::to_string(run.title.number) + " is missing: \"" + path + "\".");
    }
    // Opening and closing at once surfaces an unreadable clip before any stream is read or output
    // created.
    InputFile file;
    file.Open(path);
    file.Close();
  }
}

const PlaylistTitle* TitleOfSource(const PlaylistModel& model, const PlaylistJob& job) {
  // The run's base name is tried against every title before the source's own name is tried against
  // any.
  for (const std::string& name : {job.base_name, OwnBaseName(job)}) {
    for (const PlaylistTitle& title : model.titles) {
      if (NamesIn(title, name)) return &title;
    }
  }
  return nullptr;
}

void SaveChapterFile(const Disc& disc, const PlaylistTitle& title, ChapterFormat format,
                     const std::string& path, const Reporter& report) {
  // The chapter text is built before any check or creation, so a failure there leaves no file
  // behind.
  const std::string text = ChapterFile(disc.model, title, format);
  std::vector<std::string> sources = {disc.paths.playlist};
  for (const PlaylistClip& clip : title.clips) sources.push_back(ClipPath(disc.paths, clip));
  for (const std::string& source : sources) {
    // Writing over the playlist or a clip is refused with the same reason an open source gives.
    if (IsSameFile(path, source)) {
      throw Error("Cannot create file \"" + path + "\". " + std::strerror(EWOULDBLOCK));
    }
  }
  RunFiles files;
  // One path gives one output, with no source series to name it from.
  OutputFile& out = *files.CreateOutputs({path}, SourceSeries{}, report).front();
  out.Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  files.Close();
}

}  // namespace vantrel
