// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The window's controls as a model: the stream selection, the enable states
// of the operation buttons, the two paths and the names taken from them, and
// the handlers that run an operation from a button. The window maps its
// widgets to and from it: it pushes a user's clicks, ticks and paths in, and
// shows what the model tells its view. vantrel-cli does not use it; it
// applies the same rules (operations/Rules.h) to values of its own.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/AppState.h"
#include "engine/Options.h"
#include "host/Roles.h"
#include "operations/Demux.h"
#include "operations/Rules.h"
#include "playlist/Xpl.h"

namespace vantrel {

enum class Button { ReadEvo, ReadXpl, Demux, Rebuild };
enum class Page { Status = 0, Video = 1, Audio = 2, Subpicture = 3, Xpl = 4, Options = 5 };

// What the model tells the window, each time a value changes (or, for a
// page, the playlist text and tree, when an operation shows one).
class ControlsView {
 public:
  virtual ~ControlsView() = default;
  virtual void ShowSlot(Kind kind, int slot, const SlotChoice& choice) = 0;
  virtual void ShowButton(Button button, bool enabled) = 0;
  virtual void ShowPage(Page page) = 0;
  virtual void ShowSourcePath(const std::string& path) = 0;
  virtual void ShowPlaylistPath(const std::string& path) = 0;
  // Where the browse dialogs open next, and the playlist name the playlist
  // dialog offers.
  virtual void ShowSourceDialogFolder(const std::string& folder) = 0;
  virtual void ShowPlaylistDialog(const std::string& folder, const std::string& file_name) = 0;
  virtual void ShowXplLines(const std::vector<std::string>& lines) = 0;
  virtual void ShowXplTree(const XplTree& tree) = 0;
};

// The names of the current source and playlist; folders end in '/'.
struct SourceNames {
  std::string source_dir;    // also where the source dialog opens; kept in the settings
  std::string source_name;   // without folder
  std::string playlist_dir;  // also where the playlist dialog opens; kept in the settings
  std::string playlist_name;
  // The source's name without extension; after an operation, the base name
  // of the series it ran over. Read XPL finds its title by it.
  std::string output_base_name;
};

class Controls {
 public:
  // The operations run on state and report through report.
  Controls(AppState& state, ControlsView& view, const Reporter& report);

  // --- the rules ---
  // The reset: every slot disabled, unticked, labelled for no stream; then
  // the selection-changed rule.
  void Resetcbs();
  // The selection-changed rule: Demux is enabled exactly when a slot is
  // ticked; for a source whose extension is ".EVO" (any case) Rebuild
  // follows Demux.
  void cbVideoClick();
  // A tick or untick (by the user, or an operation): then the rule.
  void Tick(Kind kind, int slot, bool ticked);
  // The source path changed: Read EVO's enable state, the names, and, for a
  // source in a folder "HVDVD_TS/", the playlist "ADV_OBJ/VPLST000.XPL"
  // beside it; Read XPL's enable state.
  void EVOadj(const std::string& source_path);
  // The playlist path changed: its names, Read XPL's enable state, and, for a
  // playlist in "ADV_OBJ/", the source folder "HVDVD_TS/" beside it.
  void XPLadj(const std::string& playlist_path);

  // --- the operations, as their buttons run them ---
  // Each sets the buttons and page at its start, runs the operation with the
  // inputs of the Options page, and shows its result. An error leaves the
  // buttons as the start set them (apart from Read XPL after a read error,
  // which can be tried again) and goes on to the caller. The read options
  // are read through the reference while the operation runs.
  void bCheckClick(const ReadOptions& options);
  void bReadXPLClick();
  void bDemuxClick(const ReadOptions& options, const Extensions& extensions,
                   const std::string& output_folder);
  void bRebuildClick(const ReadOptions& options, const std::string& output_folder);

  // --- what the controls show ---
  const StreamSelection& Streams() const { return streams_; }
  const SlotChoice& Slot(Kind kind, int slot) const { return streams_.At(kind, slot); }
  bool Enabled(Button button) const { return buttons_[static_cast<std::size_t>(button)]; }
  const std::string& SourcePath() const { return source_path_; }
  const std::string& PlaylistPath() const { return playlist_path_; }
  SourceNames& Names() { return names_; }
  const SourceNames& Names() const { return names_; }
  // The streams of the last file the last Read EVO read, with their first
  // time stamps: what DelayTooltip takes. A Read XPL or a new source leaves
  // them as they are.
  const std::vector<FoundStream>& FoundStreams() const { return found_streams_; }
  // The files the last Read EVO read and the streams of each
  // (ReadEvoResult::file_streams): what a made Matroska file of the same
  // files is measured against.
  const std::vector<std::string>& FoundFiles() const { return found_files_; }
  const std::vector<std::vector<FoundStream>>& FoundFileStreams() const {
    return found_file_streams_;
  }
  // The job of the last Read XPL, when it selected a title: what
  // TitleOfSource takes to find that title in the playlist model. None
  // before, and after a Read XPL that selected none or failed.
  const std::optional<PlaylistJob>& SelectedTitleJob() const { return selected_title_job_; }
  // SelectedTitleJob when its playlist may name the tracks of `source`: the
  // Read XPL ran while `source` was the source, or its playlist is that of
  // the disc folder `source` lies in (.../HVDVD_TS/NAME.EVO:
  // .../ADV_OBJ/VPLST000.XPL). None otherwise: a playlist read for another
  // source, of another disc, never names this one's tracks.
  std::optional<PlaylistJob> TitleJobFor(const std::string& source) const;
  // Sets one slot as given, without a rule; to start from a given selection.
  void SetSlot(Kind kind, int slot, const SlotChoice& choice);

 private:
  void SetButton(Button button, bool enabled);
  void SetPlaylistPath(const std::string& path);
  // Takes a new selection, shows each slot that changed, then runs the rule.
  void Select(const StreamSelection& selection);

  AppState& state_;
  ControlsView& view_;
  Reporter report_;
  StreamSelection streams_;
  std::array<bool, 4> buttons_{};
  std::string source_path_;
  std::string playlist_path_;
  SourceNames names_;
  std::vector<FoundStream> found_streams_;
  std::vector<std::string> found_files_;
  std::vector<std::vector<FoundStream>> found_file_streams_;
  std::optional<PlaylistJob> selected_title_job_;
  std::string selected_title_source_;  // the source when that Read XPL ran
};

}  // namespace vantrel
