// SPDX-License-Identifier: GPL-2.0-or-later
#include "operations/Controls.h"

#include <cstring>

#include "engine/File.h"
#include "engine/FileNames.h"
#include "engine/Run.h"
#include "rebuild/Rebuild.h"

namespace vantrel {

namespace {

// Disc layout: a source in a folder ending in HVDVD_TS/ implies VPLST000.XPL in the sibling
// ADV_OBJ/ folder, and the reverse.
constexpr char kPlaylistName[] = "VPLST000.XPL";
constexpr char kSourceFolder[] = "HVDVD_TS/";
constexpr char kPlaylistFolder[] = "ADV_OBJ/";
constexpr Kind kKinds[] = {Kind::Video, Kind::Audio, Kind::Subpicture};

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

Controls::Controls(AppState& state, ControlsView& view, const Reporter& report)
    : state_(state), view_(view), report_(report) {}

// Each button's state is cached and the view is told only on a change, so repeating a value shows
// nothing again.
void Controls::SetButton(Button button, bool enabled) {
  bool& current = buttons_[static_cast<std::size_t>(button)];
  if (current == enabled) return;
  current = enabled;
  view_.ShowButton(button, enabled);
}

// The same compare-then-show as SetButton, applied per slot choice.
void Controls::SetSlot(Kind kind, int slot, const SlotChoice& choice) {
  SlotChoice& current = streams_.At(kind, slot);
  if (current == choice) return;
  current = choice;
  view_.ShowSlot(kind, slot, current);
}

// Applies a whole selection slot by slot, then recomputes Demux and Rebuild from the result.
void Controls::Select(const StreamSelection& selection) {
  for (Kind kind : kKinds) {
    for (int slot = 0; slot < SlotCount(kind); ++slot)
      SetSlot(kind, slot, selection.At(kind, slot));
  }
  cbVideoClick();
}

void Controls::Resetcbs() {
  // Resets a copy and applies it through Select, so only slots that actually change reach the
  // view.
  StreamSelection reset = streams_;
  ResetSelection(reset);
  Select(reset);
}

void Controls::cbVideoClick() {
  const bool any = streams_.AnyTicked();
  SetButton(Button::Demux, any);
  // Rebuild follows the ticks only when RebuildFollowsDemux accepts the source path; otherwise it
  // keeps its last state.
  if (RebuildFollowsDemux(source_path_)) SetButton(Button::Rebuild, any);
}

void Controls::Tick(Kind kind, int slot, bool ticked) {
  SlotChoice choice = streams_.At(kind, slot);
  choice.ticked = ticked;
  SetSlot(kind, slot, choice);
  cbVideoClick();
}

void Controls::SetPlaylistPath(const std::string& path) {
  playlist_path_ = path;
  view_.ShowPlaylistPath(path);
}

// For a source in /disc/HVDVD_TS/, the playlist path is first the bare VPLST000.XPL and then
// becomes /disc/ADV_OBJ/VPLST000.XPL. Outside that layout the bare name stays, and ReadXpl is
// enabled only if a playlist name was set earlier.
void Controls::EVOadj(const std::string& source_path) {
  source_path_ = source_path;
  view_.ShowSourcePath(source_path);
  SetButton(Button::ReadEvo, !source_path.empty());
  names_.source_name = NamePart(source_path);
  names_.output_base_name = CutExt(names_.source_name);
  names_.source_dir = FolderPart(source_path);
  view_.ShowSourceDialogFolder(names_.source_dir);
  SetPlaylistPath(kPlaylistName);
  const std::string folder = kSourceFolder;
  if (EndsWith(names_.source_dir, folder)) {
    names_.playlist_dir =
        names_.source_dir.substr(0, names_.source_dir.size() - folder.size()) + kPlaylistFolder;
    names_.playlist_name = kPlaylistName;
    view_.ShowPlaylistDialog(names_.playlist_dir, kPlaylistName);
    SetPlaylistPath(names_.playlist_dir + names_.playlist_name);
  }
  SetButton(Button::ReadXpl, !names_.playlist_name.empty());
}

// The reverse mapping: a playlist in .../ADV_OBJ/ points the source dialog at .../HVDVD_TS/
// without changing the source path.
void Controls::XPLadj(const std::string& playlist_path) {
  SetPlaylistPath(playlist_path);
  names_.playlist_name = NamePart(playlist_path);
  names_.playlist_dir = FolderPart(playlist_path);
  SetButton(Button::ReadXpl, !names_.playlist_name.empty());
  const std::string folder = kPlaylistFolder;
  if (EndsWith(names_.playlist_dir, folder)) {
    names_.source_dir =
        names_.playlist_dir.substr(0, names_.playlist_dir.size() - folder.size()) + kSourceFolder;
    view_.ShowSourceDialogFolder(names_.source_dir);
  }
}

void Controls::bCheckClick(const ReadOptions& options) {
  // If ReadEvo throws, the function leaves with ReadEvo, Demux and Rebuild still off and the ticks
  // cleared.
  SetButton(Button::ReadEvo, false);
  SetButton(Button::Demux, false);
  SetButton(Button::Rebuild, false);
  Resetcbs();
  view_.ShowPage(Page::Status);

  const SourceSeries series = FollowOnSeries(source_path_, options.continue_series);
  names_.output_base_name = series.base_name;
  // Emptied before the read, so a throwing read leaves these lists empty rather than holding the
  // previous source's results.
  found_streams_.clear();
  found_files_.clear();
  found_file_streams_.clear();
  const ReadEvoResult result = ReadEvo(state_, series, options, report_);
  found_streams_ = result.streams;
  for (const SourceFile& file : result.files) found_files_.push_back(file.path);
  found_file_streams_ = result.file_streams;

  StreamSelection found = streams_;
  SelectFoundStreams(found, result.streams);
  Select(found);
  SetButton(Button::ReadEvo, true);
  cbVideoClick();
}

void Controls::bReadXPLClick() {
  Resetcbs();
  SetButton(Button::ReadXpl, false);
  view_.ShowPage(Page::Xpl);

  const PlaylistJob job{playlist_path_, names_.playlist_name, names_.output_base_name,
                        names_.source_name};
  // Dropped first and set again only when the playlist yields a tree, together with the source
  // path that was current then.
  selected_title_job_.reset();
  ReadXplResult result;
  try {
    result = ReadXpl(state_, job, report_);
  } catch (const PlaylistReadError& error) {
    // The text box was emptied for this run: show what was read, and let
    // the user try again.
    view_.ShowXplLines(error.lines);
    SetButton(Button::ReadXpl, true);
    throw;
  }

  StreamSelection listed = streams_;
  SelectListedTracks(listed, result.tracks);
  Select(listed);
  if (result.tree) {
    view_.ShowXplTree(*result.tree);
    selected_title_job_ = job;
    selected_title_source_ = source_path_;
  }
  view_.ShowXplLines(result.lines);
  SetButton(Button::ReadXpl, true);
}

// Returns the last Read XPL job when the source is the same path it was read for. It also returns
// it when the source's HVDVD_TS/ folder maps to a playlist that is the same file as the job's.
// Otherwise, or when no tree was read, it returns nothing.
std::optional<PlaylistJob> Controls::TitleJobFor(const std::string& source) const {
  if (!selected_title_job_) return std::nullopt;
  if (!source.empty() && source == selected_title_source_) return selected_title_job_;
  const std::string folder = FolderPart(source);
  if (!EndsWith(folder, kSourceFolder)) return std::nullopt;
  const std::string playlist = folder.substr(0, folder.size() - std::strlen(kSourceFolder)) +
                               kPlaylistFolder + kPlaylistName;
  if (IsSameFile(playlist, selected_title_job_->path)) return selected_title_job_;
  return std::nullopt;
}

void Controls::bDemuxClick(const ReadOptions& options, const Extensions& extensions,
                           const std::string& output_folder) {
  SetButton(Button::Demux, false);
  SetButton(Button::Rebuild, false);
  view_.ShowPage(Page::Status);

  DemuxJob job;
  job.series = FollowOnSeries(source_path_, options.continue_series);
  job.selection = streams_.Ticked();
  job.labels = streams_.LabelsOf();
  job.extensions = extensions;
  job.output_folder = output_folder;
  names_.output_base_name = job.series.base_name;
  Demux(state_, job, options, report_);

  // Demux and Rebuild come back on only when Demux returns; a throw leaves both off.
  SetButton(Button::Demux, true);
  SetButton(Button::Rebuild, true);
}

void Controls::bRebuildClick(const ReadOptions& options, const std::string& output_folder) {
  SetButton(Button::Demux, false);
  SetButton(Button::Rebuild, false);
  view_.ShowPage(Page::Status);

  const RebuildJob job{FollowOnSeries(source_path_, options.continue_series), streams_.Ticked(),
                       output_folder};
  names_.output_base_name = job.series.base_name;
  Rebuild(state_, job, options, report_);

  // As for Demux, a throw from Rebuild leaves both buttons off.
  SetButton(Button::Rebuild, true);
  SetButton(Button::Demux, true);
}

}  // namespace vantrel
