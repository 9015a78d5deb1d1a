// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/MatroskaSubtitles.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <span>

#include "engine/AppState.h"
#include "engine/ChildProcess.h"
#include "engine/Error.h"
#include "engine/File.h"
#include "engine/FileNames.h"
#include "engine/Format.h"
#include "operations/Chapters.h"
#include "operations/MkvmergeOptions.h"
#include "operations/SubtitleMatroska.h"

namespace vantrel {

namespace {

// The base name of the pairs in the private folder.
constexpr char kPairBase[] = "vobsub";
// Matroska times are in nanoseconds; the file starts are divided by this to give milliseconds.
constexpr int64_t kNsPerMs = 1'000'000;
// PTS values count a 90 kHz clock, so 90 ticks make one millisecond.
constexpr double kTicksPerMs = 90.0;

// Returns the first of the title's Subtitle tracks whose stream number is slot + 1. Returns null
// for a null title or when no track matches, so slot 3 finds the track with stream number 4.
const PlaylistTrack* SubtitleOfSlot(const PlaylistTitle* title, int slot) {
  if (title == nullptr) return nullptr;
  // Slots are numbered from 0, the playlist's streams from 1.
  for (const PlaylistTrack& track : title->subtitles) {
    if (track.stream_number - 1 == slot) return &track;
  }
  return nullptr;
}

// An empty result means no language: Prepare then passes no --language option for the track. A
// null track gives the same empty result.
std::string LanguageOf(const PlaylistTrack* track) {
  // mkvmerge refuses a code that is no language, and the whole file with it.
  if (track == nullptr || Iso639_2(track->language) == "und") return "";
  return track->language;
}

// An absolute path, which mkvmerge never takes for an option.
std::string Absolute(const std::string& path) {
  // When std::filesystem::absolute fails, the path is returned as given rather than throwing.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.string();
}

// Builds the message every failure of Prepare throws, for example: Cannot create file "out.mkv".
// mkvextract is not on the PATH; ...
std::string CannotCreate(const std::string& path, const std::string& reason) {
  return "Cannot create file \"" + path + "\". " + reason;
}

// Digits only, as a number; nothing for none or too many.
std::optional<int64_t> Digits(std::string_view text) {
  // The 12-digit limit keeps value * 10 far below the int64_t range. "007" gives 7, and "" or "0a"
  // gives nothing.
  if (text.empty() || text.size() > 12) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// "HH:MM:SS.fraction" in nanoseconds.
std::optional<int64_t> SimpleTime(std::string_view text) {
  // When there is no first colon, the search for the second also starts at npos and fails. The
  // check below then rejects the text, as it does when the dot comes before the second colon.
  const std::size_t first = text.find(':');
  const std::size_t second = text.find(':', first == text.npos ? first : first + 1);
  const std::size_t dot = text.find('.');
  if (first == text.npos || second == text.npos || dot == text.npos || dot < second) {
    return std::nullopt;
  }
  const auto hours = Digits(text.substr(0, first));
  const auto minutes = Digits(text.substr(first + 1, second - first - 1));
  const auto seconds = Digits(text.substr(second + 1, dot - second - 1));
  const std::string_view fraction = text.substr(dot + 1);
  const auto digits = Digits(fraction);
  // At most 9 fraction digits, so the fraction fits in nanoseconds. Minutes and seconds must be
  // below 60.
  if (!hours || !minutes || !seconds || !digits || fraction.size() > 9 || *minutes > 59 ||
      *seconds > 59 || *hours > 1'000'000) {
    return std::nullopt;
  }
  int64_t ns = *digits;
  // Pads the fraction to nanoseconds: "051" has 3 digits and is multiplied by 10 six times, giving
  // 51,000,000 ns.
  for (std::size_t k = fraction.size(); k < 9; ++k) ns *= 10;
  // "00:00:03.051" gives 3 s * 10^9 + 51,000,000 = 3,051,000,000 ns. The cap of 1,000,000 hours
  // keeps the product near 3.6 * 10^18, inside int64_t.
  return ((*hours * 60 + *minutes) * 60 + *seconds) * 1'000'000'000 + ns;
}

// A front end's roles without its log: the Demux pass that cuts the units
// into the private folder shows its progress, but its lines (the private
// files it creates, its closing lines) are no news to the user.
class WithoutLog final : public Log, public Status, public EventLoop, public CancelControl {
 public:
  // Holds a reference to the reporter, so it must not outlive it. Every role except log is passed
  // on unchanged.
  explicit WithoutLog(const Reporter& report) : report_(report) {}
  void log(const std::string&) override {}
  void slog(const std::string& text, int panel) override { report_.slog(text, panel); }
  void HandBack() override { report_.HandBack(); }
  void Repaint() override { report_.Repaint(); }
  void SetCancelEnabled(bool enabled) override { report_.SetCancelEnabled(enabled); }

 private:
  const Reporter& report_;
};

}  // namespace

// Fills all 16 slots; a slot with no listed Subtitle track gets an empty language.
std::array<std::string, 16> SubpictureLanguages(const PlaylistTitle& title) {
  std::array<std::string, 16> languages;
  for (int slot = 0; slot < 16; ++slot) {
    languages[static_cast<std::size_t>(slot)] = LanguageOf(SubtitleOfSlot(&title, slot));
  }
  return languages;
}

// First collects the ticked slots in the title's Subtitle track order, then adds the remaining
// ticked slots from 0 to 15. Each slot appears only once.
std::vector<MatroskaTrack> SubpictureTracks(const Selection& selection, const Labels& labels,
                                            const PlaylistTitle* title) {
  std::vector<int> slots;
  if (title != nullptr) {
    for (const PlaylistTrack& track : title->subtitles) {
      const int slot = track.stream_number - 1;
      // Stream numbers outside 1 to 16 are skipped. A stream number listed twice by the title is
      // taken once.
      if (slot >= 0 && slot < 16 && selection.subpicture[static_cast<std::size_t>(slot)] &&
          std::find(slots.begin(), slots.end(), slot) == slots.end()) {
        slots.push_back(slot);
      }
    }
  }
  for (int slot = 0; slot < 16; ++slot) {
    if (selection.subpicture[static_cast<std::size_t>(slot)] &&
        std::find(slots.begin(), slots.end(), slot) == slots.end()) {
      slots.push_back(slot);
    }
  }
  std::vector<MatroskaTrack> tracks;
  for (int slot : slots) {
    MatroskaTrack& track = tracks.emplace_back();
    track.kind = Kind::Subpicture;
    track.slot = slot;
    // The label is the fallback name, replaced below when the listed track has a description.
    track.label = labels.subpicture[static_cast<std::size_t>(slot)];
    track.name = track.label;
    const PlaylistTrack* listed = SubtitleOfSlot(title, slot);
    if (listed != nullptr && !listed->description.empty()) track.name = listed->description;
    track.language = LanguageOf(listed);
  }
  return tracks;
}

// A time line must carry the number starts.size() + 1, and a NAME line the number of the last time
// read. So "CHAPTER01=00:00:00.000", "CHAPTER01NAME=x", "CHAPTER02=00:10:00.500" gives two starts.
// Text with no lines at all gives an empty list, not nothing.
std::optional<std::vector<int64_t>> ParseSimpleChapters(const std::string& text) {
  std::vector<int64_t> starts;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == text.npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    // After the last line, at passes text.size() and the loop ends.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    constexpr std::string_view kChapter = "CHAPTER";
    if (line.substr(0, kChapter.size()) != kChapter) return std::nullopt;
    const std::size_t equals = line.find('=');
    if (equals == line.npos) return std::nullopt;
    std::string_view number = line.substr(kChapter.size(), equals - kChapter.size());
    constexpr std::string_view kName = "NAME";
    // Requires at least one character before NAME, so "CHAPTERNAME" is parsed as the number "NAME"
    // and rejected.
    const bool name =
        number.size() > kName.size() && number.substr(number.size() - kName.size()) == kName;
    if (name) number.remove_suffix(kName.size());
    const auto counted = Digits(number);
    if (!counted) return std::nullopt;
    if (name) {
      if (*counted != static_cast<int64_t>(starts.size())) return std::nullopt;
      continue;
    }
    const auto time = SimpleTime(line.substr(equals + 1));
    if (!time || *counted != static_cast<int64_t>(starts.size()) + 1) return std::nullopt;
    starts.push_back(*time);
  }
  return starts;
}

// The unsigned subtraction wraps modulo 2^32, and the cast to int32_t turns it into a signed
// distance. A start of 3,051,000,000 ns, PTS 90,900 and anchor 900 give 3051 + 1000 = 4051 ms. An
// anchor of 2^32 - 90 and PTS 0 give a distance of +90 ticks, which is +1 ms.
int64_t UnitMilliseconds(int64_t file_start_ns, uint32_t unit_pts, uint32_t anchor_pts) {
  const auto distance = static_cast<int32_t>(unit_pts - anchor_pts);  // modulo 2^32
  const double ms = static_cast<double>(file_start_ns) / kNsPerMs + distance / kTicksPerMs;
  return std::llround(ms);
}

VobSubTracks::VobSubTracks(const MatroskaJob& job,
                           const std::function<std::string(const std::string&)>& scratch_file)
    : job_(job) {
  // Every scratch name comes from the same private folder. indexes_ and tracks_ are filled in the
  // order of job.subtitles, so index s in either vector belongs to job.subtitles[s].
  first_run_ = scratch_file("video-audio.mkv");
  starts_ = scratch_file("file-starts.txt");
  for (const MatroskaTrack& track : job.subtitles) {
    const std::string label = job.labels.subpicture[static_cast<std::size_t>(track.slot)];
    indexes_.push_back(scratch_file(NamePart(OutputFileName("", kPairBase, label, "idx"))));
    // The .sub name of each pair is requested like the others, but its path is not kept: nothing
    // here opens it.
    scratch_file(NamePart(OutputFileName("", kPairBase, label, "sub")));
    tracks_.push_back(scratch_file(NamePart(OutputFileName("", kPairBase, label, "mkv"))));
  }
  // folder_ is where Demux writes the pairs, the folder of the first run's file.
  folder_ = FolderPart(first_run_);
}

// These chapters are what Prepare reads back through mkvextract as the start of each file.
std::vector<std::string> VobSubTracks::FirstRunArguments() {
  return {"--generate-chapters", "when-appending"};
}

std::optional<std::vector<std::string>> VobSubTracks::Prepare(AppState& state,
                                                              const ReadOptions& options,
                                                              const Reporter& report,
                                                              const std::string& output,
                                                              const std::string& chapter_file) {
  // The units, cut as Demux cuts them, into the private folder.
  DemuxJob demux;
  demux.series = job_.series;
  // Uses the same base name the constructor used when it named the pair files.
  demux.series.base_name = kPairBase;
  demux.labels = job_.labels;
  for (const MatroskaTrack& track : job_.subtitles) {
    demux.selection.subpicture[static_cast<std::size_t>(track.slot)] = true;
    demux.subpicture_languages[static_cast<std::size_t>(track.slot)] = track.language;
  }
  demux.subpicture_format = SubpictureFormat::VobSub;
  demux.output_folder = folder_;
  WithoutLog quiet(report);
  // Cutting happens only after the first run, which must already exist when mkvextract is called
  // below.
  const DemuxResult cut = Demux(state, demux, options, Reporter(quiet));
  if (cut.cancelled) return std::nullopt;
  for (const MatroskaTrack& track : job_.subtitles) {
    const auto& units = cut.units[static_cast<std::size_t>(track.slot)];
    report.log(track.label + ": " + std::to_string(units.size()) +
               (units.size() == 1 ? " subpicture unit" : " subpicture units"));
  }

  // Where mkvmerge put the start of each file.
  const std::optional<std::string> mkvextract = FindProgram("mkvextract");
  if (!mkvextract) {
    throw Error(CannotCreate(job_.output,
                             "mkvextract is not on the PATH; install the Debian "
                             "package \"" +
                                 std::string(kMkvmergePackage) + "\"."));
  }
  {
    // Writes the first run's chapters, in the simple format, into starts_. Both paths are made
    // absolute.
    ChildProcess child(*mkvextract, {*mkvextract, Absolute(first_run_), "chapters", "--simple",
                                     Absolute(starts_)});
    std::vector<std::string> lines;
    // Reads until ReadLines returns false. The collected lines are kept so the last one can
    // explain a failure.
    while (child.ReadLines(100, lines)) {
    }
    if (child.Wait() != 0) {
      throw Error(CannotCreate(job_.output,
                               "mkvextract cannot read the chapters of the first "
                               "run: " +
                                   (lines.empty() ? "" : lines.back())));
    }
  }
  InputFile starts_file;
  starts_file.Open(starts_);
  // The buffer is sized from the file size; the loop stops early if a read returns 0.
  std::string text(static_cast<std::size_t>(starts_file.Size()), '\0');
  for (std::size_t got = 0; got < text.size();) {
    const std::size_t read = starts_file.Read(
        std::span(reinterpret_cast<uint8_t*>(text.data()) + got, text.size() - got));
    if (read == 0) break;
    got += read;
  }
  const auto starts = ParseSimpleChapters(text);
  const std::size_t files = job_.series.files.size();
  // There must be one start per file of the series, and Demux must report first PTS values for
  // each file too. Otherwise the times could not be paired with their files.
  if (!starts || starts->size() != files || cut.files.size() != files) {
    throw Error(
        CannotCreate(job_.output, "mkvmerge marked " + std::to_string(starts ? starts->size() : 0) +
                                      " file starts for " + std::to_string(files) + " files."));
  }

  // The anchor of each file: the first PTS there of the first track.
  const MatroskaTrack& first = job_.tracks.front();
  // The anchor comes from the slot of the job's first track, video or audio. Its chapter time in
  // the first run is where that track begins in each file.
  std::vector<uint32_t> anchors;
  for (std::size_t k = 0; k < files; ++k) {
    const FileFirstPts& pts = cut.files[k];
    const std::optional<uint32_t> anchor = first.kind == Kind::Video
                                               ? pts.video[static_cast<std::size_t>(first.slot)]
                                               : pts.audio[static_cast<std::size_t>(first.slot)];
    if (!anchor) {
      throw Error(CannotCreate(job_.output,
                               first.label + " is missing from \"" + job_.series.files[k] + "\"."));
    }
    anchors.push_back(*anchor);
  }

  // The title is passed here only when it is not set afterwards.
  std::vector<std::string> args = {"--ui-language", "en_US", "--gui-mode", "-o", Absolute(output)};
  if (!job_.title.empty() && !TitleSetAfterwards(job_.title)) {
    args.insert(args.end(), {"--title", job_.title});
  }
  if (!chapter_file.empty()) args.insert(args.end(), {"--chapters", Absolute(chapter_file)});
  // --no-chapters drops the file-start chapters the first run generated, so only the chapter file
  // given here ends up in the output.
  args.insert(args.end(), {"--no-chapters", "--no-global-tags", Absolute(first_run_)});
  std::string order;
  // The first run's tracks keep their order as input file 0: "0:0,0:1,...".
  for (std::size_t t = 0; t < job_.tracks.size(); ++t) {
    order += (t == 0 ? "0:" : ",0:") + std::to_string(t);
  }
  std::size_t added = 0;
  // added counts only the subtitle files actually passed, so input file numbers stay consecutive
  // when a track is skipped. If the first of two tracks is empty, the second becomes file 1 and
  // adds ",1:0".
  for (std::size_t s = 0; s < job_.subtitles.size(); ++s) {
    const MatroskaTrack& track = job_.subtitles[s];
    if (cut.units[static_cast<std::size_t>(track.slot)].empty()) {
      // Only the tail of a unit, or nothing: there is no track to make.
      report.log(track.label +
                 ": no subpicture unit begins in these files; the track is left out.");
      continue;
    }
    VobSubIndexHead head;
    head.language = track.language;
    std::vector<VobSubIndexLine> lines;
    for (const VobSubEntry& unit : cut.units[static_cast<std::size_t>(track.slot)]) {
      const auto file = static_cast<std::size_t>(unit.file);
      // Each unit is timed from the chapter start and anchor of its own file, which is how units
      // keep their place after a join.
      lines.push_back({UnitMilliseconds((*starts)[file], unit.pts, anchors[file]), unit.filepos});
    }
    OutputFile index;
    index.Create(indexes_[s]);
    const std::string idx = VobSubIndex(head, lines);
    index.Write(std::span(reinterpret_cast<const uint8_t*>(idx.data()), idx.size()));
    index.Close();
    try {
      // A failure is rethrown with the track's label, in the same message form as the other
      // errors.
      VobSubToMatroska(indexes_[s], tracks_[s]);
    } catch (const Error& error) {
      throw Error(CannotCreate(job_.output, "The subpicture track \"" + track.label +
                                                "\" cannot be written: " + error.what()));
    }

    args.insert(args.end(), {"--track-name", "0:" + track.name});
    if (!track.language.empty()) args.insert(args.end(), {"--language", "0:" + track.language});
    // Each subtitle file holds one track, so "0:" addresses it. Every subtitle track gets a
    // default flag of 0.
    args.insert(args.end(), {"--default-track-flag", "0:0", Absolute(tracks_[s])});
    order += "," + std::to_string(++added) + ":0";
  }
  args.insert(args.end(), {"--track-order", order});
  return args;
}

}  // namespace vantrel
