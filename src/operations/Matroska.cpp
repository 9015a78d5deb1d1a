// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/Matroska.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <tuple>

#include "engine/AppState.h"
#include "engine/ChildProcess.h"
#include "engine/Error.h"
#include "engine/File.h"
#include "engine/FileNames.h"
#include "engine/Format.h"
#include "engine/Numbers.h"
#include "engine/Progress.h"
#include "operations/Chapters.h"
#include "operations/Libav.h"
#include "operations/MatroskaSubtitles.h"
#include "operations/MatroskaSync.h"
#include "operations/MkvmergeOptions.h"

namespace vantrel {

namespace {

// mkvmerge speaks English to us whatever the user's locale, so that its
// machine-readable lines and messages read the same everywhere.
constexpr char kUiLanguage[] = "en_US";
// How long a wait for mkvmerge's output may take before the event loop runs
// again: a cancel is seen within this time even while mkvmerge says nothing.
constexpr int kPollMilliseconds = 100;

constexpr std::string_view kProgressTag = "#GUI#progress ";
constexpr std::string_view kWarningTag = "#GUI#warning ";
constexpr std::string_view kErrorTag = "#GUI#error ";

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

std::string CannotCreate(const std::string& path, const std::string& reason) {
  return "Cannot create file " + Quoted(path) + ". " + reason;
}

// A path that mkvmerge takes as a file whatever its name: an absolute path
// never begins with '-', '+', '@' or '(', which mkvmerge would read as an
// option, an append, an option file or a file group.
std::string FileArgument(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

const PlaylistTrack* TrackOfSlot(const PlaylistTitle* title, Kind kind, int slot) {
  if (title == nullptr) return nullptr;
  // Slots are numbered from 0, the playlist's tracks and streams from 1, as
  // Read XPL labels them.
  const auto& tracks = kind == Kind::Video ? title->video : title->audio;
  for (const PlaylistTrack& track : tracks) {
    const int number = kind == Kind::Video ? track.track : track.stream_number;
    if (number - 1 == slot) return &track;
  }
  return nullptr;
}

// The private folder of a run, in the output's folder (so the finished file
// is moved into place on the same file system), and the files in it; all of
// it removed when the run ends, however it ends.
class Scratch {
 public:
  Scratch(const std::string& output, OutputWatcher* watcher) : watcher_(watcher) {
    std::string pattern = InFolder(FolderPart(output), ".vantrel-mkv-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) throw Error(CannotCreate(output, std::strerror(errno)));
    folder_ = pattern;
  }
  ~Scratch() {
    for (const std::string& file : files_) unlink(file.c_str());
    rmdir(folder_.c_str());
    if (watcher_ != nullptr && announced_) watcher_->ScratchGone();
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& Folder() const { return folder_; }
  // A file in the folder, removed with it.
  std::string File(const std::string& name) {
    files_.push_back(folder_ + "/" + name);
    return files_.back();
  }
  // Tells the watcher of the folder and its files, once they are all named.
  void Announce() {
    announced_ = true;
    if (watcher_ != nullptr) watcher_->ScratchMade(folder_, files_);
  }
  // The file has been moved out: it is no longer removed.
  void Release(const std::string& file) { std::erase(files_, file); }
  // A file outside the folder that goes with it (the empty file that holds
  // the output's name), until it is released.
  void Adopt(const std::string& file) { files_.push_back(file); }

 private:
  OutputWatcher* watcher_;
  std::string folder_;
  std::vector<std::string> files_;
  bool announced_ = false;
};

// Gives the made file the name `output`. A rename over an existing file
// (the empty file that holds the name, or an older file) makes ext4 write out
// all of the new file's data before it returns, its guard for files replaced
// by a rename: some 0.2 s a GiB here, which mkvmerge writing the file under
// its name would not pay, and no more safety than that gives. Swapping the
// two names costs nothing; the file swapped out then lies at `made`, to go
// with the private folder. True when the names were swapped; otherwise the
// made file was renamed (nothing was at `output`, or the file system cannot
// swap).
bool PutInPlace(const std::string& made, const std::string& output) {
  if (renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, output.c_str(), RENAME_EXCHANGE) == 0) {
    return true;
  }
  if (rename(made.c_str(), output.c_str()) != 0) {
    throw Error(CannotCreate(output, std::strerror(errno)));
  }
  return false;
}

// Runs mkvmerge (or mkvpropedit) to its end, in `folder` when one is given,
// reading its lines: `on_line` gets each one. The event loop runs after each
// batch of lines and at least every kPollMilliseconds; after a cancel the
// program is stopped and waited for, and nothing is returned. Otherwise its
// exit status. `meanwhile`, when given, runs once right after the program
// starts: work of ours that the wait for it covers; when it returns false,
// the program is stopped and nothing is returned.
std::optional<int> RunMkvmerge(const std::string& mkvmerge, const std::vector<std::string>& args,
                               AppState& state, const Reporter& report,
                               const std::function<void(const std::string&)>& on_line,
                               const std::string& folder = "", const WhileMuxing& meanwhile = {}) {
  std::vector<std::string> argv = {mkvmerge};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess child(mkvmerge, argv, folder);
  if (meanwhile && !meanwhile()) {
    child.Terminate();
    return std::nullopt;
  }
  std::vector<std::string> lines;
  bool more = true;
  while (more) {
    lines.clear();
    more = child.ReadLines(kPollMilliseconds, lines);
    for (const std::string& line : lines) on_line(line);
    report.HandBack();
    if (state.cancel_requested) {
      child.Terminate();
      return std::nullopt;
    }
  }
  return child.Wait();
}

// The percentage of a "#GUI#progress NN%" line, or nothing.
std::optional<int> ProgressPercent(std::string_view line) {
  if (!line.starts_with(kProgressTag)) return std::nullopt;
  line.remove_prefix(kProgressTag.size());
  // One to three digits right before the '%'.
  const std::size_t sign = line.find('%');
  if (sign == std::string_view::npos || sign > 3) return std::nullopt;
  const std::optional<unsigned> percent = ParseInteger<unsigned>(line.substr(0, sign));
  if (!percent || *percent > 100) return std::nullopt;
  return static_cast<int>(*percent);
}

// What one run of mkvmerge or mkvpropedit says in its GUI mode, taken a
// line at a time: each new percentage of its progress, its warnings and
// errors (their texts without the tags) and the last line that is none of
// those, which explains a failure when no error line does.
class GuiModeLines {
 public:
  using Text = std::function<void(const std::string&)>;
  // Each callback may be empty.
  GuiModeLines(std::function<void(int)> on_progress, Text on_warning, Text on_error)
      : on_progress_(std::move(on_progress)),
        on_warning_(std::move(on_warning)),
        on_error_(std::move(on_error)) {}

  void Take(const std::string& line) {
    if (const std::optional<int> percent = ProgressPercent(line)) {
      if (*percent == shown_) return;
      shown_ = *percent;
      if (on_progress_) on_progress_(*percent);
    } else if (line.starts_with(kWarningTag)) {
      if (on_warning_) on_warning_(line.substr(kWarningTag.size()));
    } else if (line.starts_with(kErrorTag)) {
      errors_.push_back(line.substr(kErrorTag.size()));
      if (on_error_) on_error_(errors_.back());
    } else if (!line.empty() && !line.starts_with(kProgressTag)) {
      last_other_ = line;
    }
  }

  // The line reader RunMkvmerge takes.
  std::function<void(const std::string&)> Reader() {
    return [this](const std::string& line) { Take(line); };
  }

  // Why a run that ended with `status` failed: its first error, else its
  // last other line, else the status.
  std::string Failure(int status) const {
    if (!errors_.empty()) return errors_.front();
    if (!last_other_.empty()) return last_other_;
    return "ended with status " + std::to_string(status);
  }

 private:
  std::function<void(int)> on_progress_;
  Text on_warning_;
  Text on_error_;
  int shown_ = -1;
  std::vector<std::string> errors_;
  std::string last_other_;
};

// mkvmerge's and mkvpropedit's exit status: 0 done, 1 done with warnings,
// anything else failed.
bool Failed(int status) {
  return status != 0 && status != 1;
}

std::string TrackLine(const MatroskaTrack& track, int number) {
  const char* kind = track.kind == Kind::Video   ? "Video"
                     : track.kind == Kind::Audio ? "Audio"
                                                 : "Subtitle";
  std::string line = std::string(kind) + " track " + std::to_string(number) + ": " + track.label;
  if (track.name != track.label) line += " \"" + track.name + "\"";
  if (!track.language.empty()) line += " (" + track.language + ")";
  if (track.default_track) line += ", default";
  return line;
}

int64_t SeriesSize(const SourceSeries& series) {
  int64_t total = 0;
  for (const std::string& file : series.files) {
    struct stat info {};
    if (stat(file.c_str(), &info) == 0) total += info.st_size;
  }
  return total;
}

// Refuses an output that mkvmerge's file could not be moved onto without harm:
// a folder, a FIFO or device, a file of the series (through links).
void CheckOutput(const MatroskaJob& job) {
  const std::string& output = job.output;
  if (output.empty()) throw Error("No Matroska file is named.");
  struct stat info {};
  if (stat(output.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) throw Error(CannotCreate(output, std::strerror(EISDIR)));
    if (!S_ISREG(info.st_mode)) throw Error(NotRegularFileMessage(output));
  }
  RefuseSourcesAsOutputs({output}, job.series);
}

// The Matroska file's name, held for the whole run: the file there, or an
// empty one made in its place, opened and locked as any output is, so that a
// second run onto the same name is refused ("It is in use by another run.")
// and so is a file that cannot be written (read-only: "Permission denied"),
// as Demux refuses them. The finished file is moved over it; an empty file
// made here is removed again when the run ends without one.
class OutputClaim {
 public:
  explicit OutputClaim(const std::string& output) { file_.Open(output); }
  // The empty file made here, or "" when the name held a file already.
  std::string Placeholder() const { return file_.Made() ? file_.Path() : ""; }
  ~OutputClaim() { file_.Discard(); }  // removes only a file it made that is still there
  OutputClaim(const OutputClaim&) = delete;
  OutputClaim& operator=(const OutputClaim&) = delete;

 private:
  OutputFile file_;
};

// The series, with the EVO files beside its files as files the run must
// leave whole: the other clips of the disc.
SourceSeries WithFilesBeside(SourceSeries series) {
  std::vector<std::string> folders;
  for (const std::string& file : series.files) {
    const std::string folder = FolderPart(file);
    if (std::find(folders.begin(), folders.end(), folder) != folders.end()) continue;
    folders.push_back(folder);
    for (std::string& evo : EvoFilesIn(folder.empty() ? "." : folder)) {
      series.also_read.push_back(std::move(evo));
    }
  }
  return series;
}

// The video and audio tracks of one file as mkvmerge identifies them
// ("mkvmerge -J"): its track id, kind, stream id and sub id.
struct MkvmergeTrackId {
  int id = 0;
  Kind kind = Kind::Video;
  int stream_id = -1;
  int sub_id = -1;  // -1 when mkvmerge gives none
};

// Nothing when a cancel stopped mkvmerge. Throws Error "Cannot read file
// "<file>". mkvmerge: TEXT" when mkvmerge does not take the file.
std::optional<std::vector<MkvmergeTrackId>> IdentifyTracks(const std::string& mkvmerge,
                                                           const std::string& file, AppState& state,
                                                           const Reporter& report) {
  std::string text;
  const std::optional<int> status = RunMkvmerge(
      mkvmerge, {"--ui-language", kUiLanguage, "-J", FileArgument(file)}, state, report,
      [&text](const std::string& line) { text += line + "\n"; }, "",
      // The made file is read back with FFmpeg's libraries.
      [] {
        PreloadLibav();
        return true;
      });
  if (!status) return std::nullopt;
  const nlohmann::json identification = nlohmann::json::parse(text, nullptr, false);
  auto failure = [&file](const std::string& reason) {
    return Error("Cannot read file " + Quoted(file) + ". mkvmerge: " + reason);
  };
  if (identification.is_discarded() || !identification.is_object()) {
    throw failure("no identification (exit status " + std::to_string(*status) + ")");
  }
  const auto errors = identification.value("errors", nlohmann::json::array());
  if (errors.is_array() && !errors.empty() && errors.front().is_string()) {
    throw failure(errors.front().get<std::string>());
  }
  const auto container = identification.value("container", nlohmann::json::object());
  if (!container.is_object() || !container.value("recognized", false) ||
      !container.value("supported", false)) {
    throw failure("the file is not recognised");
  }
  std::vector<MkvmergeTrackId> ids;
  const auto tracks = identification.value("tracks", nlohmann::json::array());
  if (!tracks.is_array()) return ids;
  for (const auto& track : tracks) {
    if (!track.is_object()) continue;
    const std::string type = track.value("type", "");
    if (type != "video" && type != "audio") continue;
    const auto properties = track.value("properties", nlohmann::json::object());
    MkvmergeTrackId id;
    id.id = track.value("id", -1);
    id.kind = type == "video" ? Kind::Video : Kind::Audio;
    if (properties.is_object()) {
      id.stream_id = properties.value("stream_id", -1);
      id.sub_id = properties.value("sub_stream_id", -1);
    }
    if (id.id >= 0) ids.push_back(id);
  }
  return ids;
}

// What Read EVO found in a file, as far as it tells tracks apart: kind,
// slot, stream code, stream id and sub id (-1 for none) of each stream.
using StreamSet = std::vector<std::tuple<Kind, int, StreamCode, int, int>>;

// The streams of file k of the series; nothing when that file was not read.
std::optional<StreamSet> StreamsOf(const MatroskaJob& job, std::size_t k) {
  if (k >= job.file_streams.size()) return std::nullopt;
  StreamSet streams;
  for (const FoundStream& s : job.file_streams[k]) {
    streams.emplace_back(s.kind, s.slot, s.code, s.stream_id, s.sub_id.value_or(-1));
  }
  return streams;
}

// Each job track's id in each file of the series; nothing after a cancel.
// mkvmerge numbers the tracks of a program stream by their kind and stream
// id, so a file in which Read EVO found the same streams as in one
// identified before takes that file's ids without another mkvmerge run.
std::optional<std::vector<std::vector<int>>> MapTracks(const std::string& mkvmerge,
                                                       const MatroskaJob& job, AppState& state,
                                                       const Reporter& report) {
  std::vector<std::vector<int>> ids;
  std::map<StreamSet, std::size_t> identified;  // the first file of each set
  for (const std::string& file : job.series.files) {
    const std::optional<StreamSet> streams = StreamsOf(job, ids.size());
    if (const auto same = streams ? identified.find(*streams) : identified.end();
        same != identified.end()) {
      std::vector<int> same_ids = ids[same->second];
      ids.push_back(std::move(same_ids));
      continue;
    }
    if (streams) identified.emplace(*streams, ids.size());
    report.slog("Identifying " + NamePart(file), 0);
    const auto found = IdentifyTracks(mkvmerge, file, state, report);
    if (!found) return std::nullopt;
    std::vector<int>& file_ids = ids.emplace_back();
    for (const MatroskaTrack& track : job.tracks) {
      const MkvmergeTrackId* match = nullptr;
      for (const MkvmergeTrackId& id : *found) {
        if (id.kind == track.kind && id.stream_id == track.stream_id &&
            (!track.sub_id || id.sub_id == *track.sub_id)) {
          match = &id;
          break;
        }
      }
      if (match == nullptr) {
        throw Error("Cannot read file " + Quoted(file) + ". mkvmerge finds no " + track.label +
                    " in it.");
      }
      file_ids.push_back(match->id);
    }
  }
  return ids;
}

}  // namespace

std::string FindMkvpropedit() {
  if (std::optional<std::string> program = FindProgram("mkvpropedit")) return *program;
  throw Error(
      std::string("Cannot run mkvpropedit. It is not on the PATH; install the Debian package \"") +
      kMkvmergePackage + "\".");
}

std::string FindMkvmerge() {
  if (std::optional<std::string> program = FindProgram("mkvmerge")) return *program;
  throw Error(
      std::string("Cannot run mkvmerge. It is not on the PATH; install the Debian package \"") +
      kMkvmergePackage + "\".");
}

std::vector<MatroskaTrack> MatroskaTracks(const std::vector<FoundStream>& found,
                                          const Selection& selection, const Labels& labels,
                                          const PlaylistTitle* title) {
  std::vector<MatroskaTrack> tracks;
  auto add = [&](Kind kind, int slot, const std::string& label) {
    const FoundStream* stream = nullptr;
    for (const FoundStream& f : found) {
      if (f.kind == kind && f.slot == slot) stream = &f;
    }
    if (stream == nullptr) {
      throw Error(std::string("No stream was found in ") +
                  (kind == Kind::Video ? "video" : "audio") + " slot " + std::to_string(slot) +
                  ".");
    }
    MatroskaTrack& track = tracks.emplace_back();
    track.kind = kind;
    track.slot = slot;
    track.stream_id = stream->stream_id;
    track.sub_id = stream->sub_id;
    track.label = label.empty() ? stream->label : label;
    track.name = track.label;
    if (const PlaylistTrack* listed = TrackOfSlot(title, kind, slot)) {
      if (!listed->description.empty()) track.name = listed->description;
      // mkvmerge refuses a code that is no language ("xx"), and the whole
      // file with it; such a track is left without a language.
      if (Iso639_2(listed->language) != "und") track.language = listed->language;
    }
  };
  for (int slot = 0; slot < 2; ++slot) {
    if (selection.video[static_cast<std::size_t>(slot)]) {
      add(Kind::Video, slot, labels.video[static_cast<std::size_t>(slot)]);
    }
  }
  bool first_audio = true;
  for (int slot = 0; slot < 16; ++slot) {
    if (!selection.audio[static_cast<std::size_t>(slot)]) continue;
    add(Kind::Audio, slot, labels.audio[static_cast<std::size_t>(slot)]);
    tracks.back().default_track = first_audio;
    first_audio = false;
  }
  return tracks;
}

const PlaylistTitle* TitleOfSeries(const PlaylistModel& model, const SourceSeries& series) {
  for (const PlaylistTitle& title : model.titles) {
    if (title.clips.size() != series.files.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < title.clips.size() && same; ++k) {
      same = LowerAscii(title.clips[k].evo) == LowerAscii(NamePart(series.files[k]));
    }
    if (same) return &title;
  }
  return nullptr;
}

std::string DefaultMatroskaName(const std::string& folder, const SourceSeries& series) {
  return InFolder(folder, FileNameText(series.base_name) + ".mkv");
}

MatroskaJob PlanMatroska(const MatroskaRequest& request) {
  MatroskaJob job;
  job.series = request.series;
  job.file_streams = request.file_streams;
  job.labels = request.labels;
  const PlaylistTitle* title = request.title ? &*request.title : nullptr;
  job.tracks = MatroskaTracks(request.streams, request.selection, request.labels, title);
  job.subtitles = SubpictureTracks(request.selection, request.labels, title);
  for (MatroskaTrack& track : job.subtitles) {
    for (const FoundStream& found : request.streams) {
      if (found.kind == Kind::Subpicture && found.slot == track.slot) {
        track.stream_id = found.stream_id;
        track.sub_id = found.sub_id;
      }
    }
  }
  if (request.sup) job.subpictures = request.selection.subpicture;
  if (title != nullptr) {
    job.title = title->name;
    job.title_number = title->number;
    if (!title->chapters.empty()) {
      job.chapters = MatroskaChapters(*title, request.default_language);
    }
  }
  struct stat info {};
  const bool folder =
      request.output.empty() || (stat(request.output.c_str(), &info) == 0 && S_ISDIR(info.st_mode));
  job.output = folder ? DefaultMatroskaName(request.output, request.series) : request.output;
  return job;
}

namespace {

// While it lives the running pass writes an output: Cancel asks first.
class WritingOutput {
 public:
  explicit WritingOutput(AppState& state) : state_(state) { state_.writing_output = true; }
  ~WritingOutput() { state_.writing_output = false; }
  WritingOutput(const WritingOutput&) = delete;
  WritingOutput& operator=(const WritingOutput&) = delete;

 private:
  AppState& state_;
};

// Writes `text` into a file of the private folder.
void WriteScratchFile(const std::string& path, const std::string& text) {
  OutputFile file;
  file.Create(path);
  file.Write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  file.Close();
}

// How mkvmerge names each source (MkvmergeOptions.h), with the links the
// private folder needs for sources whose paths JSON cannot carry: the
// source and the link, each.
struct ScratchSources {
  std::vector<std::string> names;
  std::vector<std::pair<std::string, std::string>> links;
};

ScratchSources NameSources(Scratch& scratch, const MatroskaJob& job) {
  ScratchSources sources;
  for (std::size_t k = 0; k < job.series.files.size(); ++k) {
    const std::string& file = job.series.files[k];
    sources.names.push_back(SourceArgument(file, k));
    if (!sources.names.back().starts_with('/')) {
      std::error_code error;
      const std::filesystem::path absolute = std::filesystem::absolute(file, error);
      sources.links.emplace_back(error ? file : absolute.string(),
                                 scratch.File(sources.names.back()));
    }
  }
  return sources;
}

// Sets the title of the file mkvmerge made with mkvpropedit
// (TitleSetAfterwards). False when a cancel stopped it.
bool SetTitle(AppState& state, const MatroskaJob& job, Scratch& scratch, const Reporter& report) {
  const std::optional<std::string> mkvpropedit = FindProgram("mkvpropedit");
  if (!mkvpropedit) {
    throw Error(CannotCreate(job.output, std::string("mkvpropedit is not on the PATH; install the "
                                                     "Debian package \"") +
                                             kMkvmergePackage + "\"."));
  }
  WriteScratchFile(scratch.Folder() + "/" + kOptionFileName,
                   OptionFileText(TitleArguments(job.title)));
  GuiModeLines said({}, {}, {});
  const WritingOutput writing(state);
  const std::optional<int> status = RunMkvmerge(*mkvpropedit, {std::string("@") + kOptionFileName},
                                                state, report, said.Reader(), scratch.Folder());
  if (!status) return false;
  if (Failed(*status))
    throw Error(CannotCreate(job.output, "mkvpropedit: " + said.Failure(*status)));
  return true;
}

// Identifies the files, runs mkvmerge and moves its file into place. The
// empty file that holds the output's name, when the run made one, goes with
// the private folder until the finished file replaces it. Nothing when a
// cancel stopped it.
std::optional<MatroskaResult> Mux(AppState& state, const MatroskaJob& job,
                                  const std::string& mkvmerge, const ReadOptions& options,
                                  const std::string& placeholder, const Reporter& report,
                                  OutputWatcher* watcher) {
  MatroskaResult result;
  state.cancel_requested = false;
  const CancelEnabled cancel(report);
  const auto ids = MapTracks(mkvmerge, job, state, report);
  if (!ids) return std::nullopt;

  Scratch scratch(job.output, watcher);
  if (!placeholder.empty()) scratch.Adopt(placeholder);
  const ScratchSources sources = NameSources(scratch, job);
  const std::string chapter_file = job.chapters.empty() ? "" : scratch.File(kChapterFileName);
  const std::string option_file = scratch.File(kOptionFileName);
  const std::string probe_option_file = scratch.File(kProbeOptionFileName);
  const std::string made = scratch.File(kMadeFileName);
  // The probe mux of the first seconds, made and measured beside the mux of
  // the whole file.
  const std::string probe = scratch.File("probe.mkv");
  std::optional<VobSubTracks> vobsub;
  if (!job.subtitles.empty()) {
    vobsub.emplace(job, [&scratch](const std::string& name) { return scratch.File(name); });
  }
  scratch.Announce();
  for (const auto& [source, link] : sources.links) {
    if (symlink(source.c_str(), link.c_str()) != 0) {
      throw Error(CannotCreate(job.output, std::strerror(errno)));
    }
  }
  if (!chapter_file.empty()) WriteScratchFile(chapter_file, job.chapters);

  if (!job.series.note.empty() && NamePart(job.output).starts_with(job.series.base_name + ".")) {
    report.log(job.series.note);
  }
  report.log("Creating " + job.output);
  int number = 0;
  for (const MatroskaTrack& track : job.tracks) report.log(TrackLine(track, ++number));
  for (const MatroskaTrack& track : job.subtitles) report.log(TrackLine(track, ++number));

  const int64_t total = SeriesSize(job.series);
  // One run of mkvmerge with these arguments and `meanwhile` (may be
  // empty); false after a cancel or when `meanwhile` stopped it. A probe runs
  // inside the mux of the file, which the status names.
  auto run_args = [&](const std::vector<std::string>& args, bool probing,
                      const WhileMuxing& meanwhile) {
    if (!probing) report.slog("Muxing " + NamePart(job.output), 0);
    const double start = NowSeconds();
    // A probe's progress is not the file's.
    auto progress = [&](int percent) {
      if (probing) return;
      report.slog(ProgressText(total * percent / 100, total, NowSeconds() - start), 1);
      report.Repaint();
    };
    auto warning = [&](const std::string& text) {
      result.warnings.push_back(text);
      report.log("mkvmerge warning on " + job.output + ": " + text);
    };
    auto error = [&](const std::string& text) {
      report.log("mkvmerge error on " + job.output + ": " + text);
    };
    GuiModeLines said(progress, warning, error);
    std::optional<int> status;
    {
      // A probe runs inside the mux of the file, which writes the output.
      std::optional<WritingOutput> writing;
      if (!probing) writing.emplace(state);
      WriteScratchFile(probing ? probe_option_file : option_file, OptionFileText(args));
      status = RunMkvmerge(mkvmerge,
                           {std::string("@") + (probing ? kProbeOptionFileName : kOptionFileName)},
                           state, report, said.Reader(), scratch.Folder(), meanwhile);
    }
    if (!status) return false;
    if (Failed(*status))
      throw Error(CannotCreate(job.output, "mkvmerge: " + said.Failure(*status)));
    if (*status == 1 && result.warnings.empty()) {
      result.warnings.push_back("ended with status 1, which means warnings");
      report.log("mkvmerge warning on " + job.output + ": " + result.warnings.back());
    }
    return true;
  };
  // One run of the job, or of its first seconds, as MuxInSync asks. With
  // subpictures this is the first of two runs: it carries no chapters of the
  // job but marks where each file begins, which the second run needs.
  auto run = [&](const MatroskaJob& what, const std::vector<std::vector<int>>& what_ids,
                 const std::string& into, const MuxTweaks& tweaks, const WhileMuxing& meanwhile) {
    MuxTweaks asked = tweaks;
    if (vobsub && asked.probe_seconds == 0) asked.mark_clips = true;
    const std::vector<std::string> names(
        sources.names.begin(),
        sources.names.begin() + static_cast<std::ptrdiff_t>(what.series.files.size()));
    return run_args(MkvmergeArguments(what, what_ids, names, !chapter_file.empty() && !vobsub,
                                      NamePart(into), asked),
                    tweaks.probe_seconds > 0, meanwhile);
  };
  // The job's chapters, or none, in place of those mkvmerge marked the clips
  // with.
  auto set_chapters = [&](const std::string& file) {
    const std::string propedit = FindMkvpropedit();
    WriteScratchFile(option_file,
                     OptionFileText({"--ui-language", kUiLanguage, "--gui-mode", NamePart(file),
                                     "--chapters", chapter_file.empty() ? "" : kChapterFileName}));
    GuiModeLines said({}, {}, {});
    const std::optional<int> status = RunMkvmerge(propedit, {std::string("@") + kOptionFileName},
                                                  state, report, said.Reader(), scratch.Folder());
    if (!status) return false;
    if (Failed(*status))
      throw Error(CannotCreate(job.output, "mkvpropedit: " + said.Failure(*status)));
    return true;
  };
  std::optional<SyncOutcome> synced;
  if (!vobsub) {
    synced = MuxInSync(job, *ids, made, probe, run, set_chapters, report);
    if (!synced) return std::nullopt;
  } else {
    // The title's name and chapters come with the second run; the first
    // keeps the marks of the files' starts.
    MatroskaJob first = job;
    first.title.clear();
    synced = MuxInSync(
        first, *ids, vobsub->FirstRun(), probe, run, [](const std::string&) { return true; },
        report);
    if (!synced) return std::nullopt;
    const auto second = vobsub->Prepare(state, options, report, made, chapter_file);
    // The Demux pass turned the Cancel control off when it ended.
    const CancelEnabled again(report);
    if (!second || !run_args(*second, false, {})) return std::nullopt;
  }
  result.offsets = synced->offsets;
  result.sync_ms = synced->sync_ms;
  if (TitleSetAfterwards(job.title) && !SetTitle(state, job, scratch, report)) return std::nullopt;
  if (!placeholder.empty()) {
    scratch.Release(placeholder);
    scratch.Announce();
  }
  if (!PutInPlace(made, job.output)) scratch.Release(made);
  result.output = job.output;
  if (watcher != nullptr) {
    watcher->OutputCreated(job.output);
    watcher->OutputComplete(job.output);
  }
  if (!synced->in_sync) throw Error(OutOfSyncMessage(job, synced->offsets));
  return result;
}

}  // namespace

MatroskaResult MakeMatroska(AppState& state, const MatroskaRequest& request,
                            const ReadOptions& options, const Reporter& report,
                            OutputWatcher* watcher) {
  return MakeMatroska(state, PlanMatroska(request), options, report, watcher);
}

MatroskaResult MakeMatroska(AppState& state, const MatroskaJob& planned, const ReadOptions& options,
                            const Reporter& report, OutputWatcher* watcher) {
  MatroskaJob job = planned;
  job.series = WithFilesBeside(planned.series);
  const std::string mkvmerge = FindMkvmerge();
  if (job.series.files.empty()) throw Error("No source file to read");
  if (job.tracks.empty()) {
    throw Error("No video or audio stream is selected: a Matroska file needs one.");
  }
  CheckOutput(job);
  // mkvmerge would wait on a FIFO for a writer that never comes.
  for (const std::string& file : job.series.files) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) {
      throw Error("Cannot open file " + Quoted(file) + ". " + std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) throw Error(NotRegularFileMessage(file));
  }
  const OutputClaim claim(job.output);

  std::optional<MatroskaResult> made =
      Mux(state, job, mkvmerge, options, claim.Placeholder(), report, watcher);
  if (!made) {
    MatroskaResult result;
    result.cancelled = true;
    // A file of that name from before stays as it was.
    report.log("Cancelled: " + job.output +
               (IsExistingFile(job.output) ? " was not made; the older file of that name was kept."
                                           : " was not made."));
    report.log("");
    report.slog("Ready", 0);
    report.slog("", 1);
    return result;
  }

  MatroskaResult& result = *made;
  const bool any_subpicture =
      std::find(job.subpictures.begin(), job.subpictures.end(), true) != job.subpictures.end();
  if (!any_subpicture) {
    LogDone(report);
    return result;
  }
  report.log("Done.");
  report.log("");
  DemuxJob demux;
  demux.series = job.series;
  demux.series.base_name = CutExt(NamePart(job.output));
  demux.series.note.clear();
  demux.selection.subpicture = job.subpictures;
  demux.labels = job.labels;
  demux.extensions.subpicture = job.subpicture_extension;
  demux.output_folder = FolderPart(job.output);
  const DemuxResult written = Demux(state, demux, options, report, watcher);
  result.subpictures = written.outputs;
  result.cancelled = written.cancelled;
  return result;
}

}  // namespace vantrel
