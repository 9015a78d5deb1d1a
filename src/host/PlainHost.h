/*
 * Declares a Host whose inputs, stream slots, buttons, page and playlist view are public fields. A
 * caller sets the fields before an operation and reads them afterwards. Getters return the fields,
 * setters store into them, and each per-slot call goes through SlotOf. Calls that a window needs
 * for dialogs or painting do nothing here.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

#include "host/Host.h"

namespace vantrel {

// A Host without a window: the inputs are plain fields with the window's
// defaults, the selection and the buttons are plain state, log and status
// texts are kept. The CLI and the tests build on it.
class PlainHost : public Host {
 public:
  // The state of one stream checkbox; each one starts disabled and unticked, with the label the
  // constructor gives it.
  struct Slot {
    bool enabled = false;
    bool ticked = false;
    std::string label;
    std::string tooltip;
  };

  PlainHost();

  // Inputs, with the window's defaults.
  std::string source_path;
  std::string playlist_path;
  bool continue_option = true;
  bool fast_check = true;
  bool count_frames = true;
  bool details = true;
  std::string output_folder;
  std::string video_ext = "mpv";
  std::string audio_ext = "mpa";
  std::string sub_ext = "sup";

  // Slot counts per kind are 8 video, 16 audio and 16 subpicture; SlotOf indexes these arrays with
  // at().
  std::array<Slot, 8> video;
  std::array<Slot, 16> audio;
  std::array<Slot, 16> sub;
  bool read_evo_enabled = false;
  bool read_xpl_enabled = false;
  bool demux_enabled = false;
  bool rebuild_enabled = false;
  bool cancel_enabled = false;
  // The page last passed to ShowPage, starting on the status page.
  Page page = Page::Status;
  std::array<std::string, 2> status;  // panel texts as shown: one blank, then the text
  // The playlist text and tree last handed over; the tree starts with four empty top nodes: Video,
  // Audio, Subpicture and Chapter.
  std::vector<std::string> xpl_lines;
  XplTree xpl_tree;

  Slot& SlotOf(Kind kind, int slot);

  std::string SourcePath() override { return source_path; }
  std::string PlaylistPath() override { return playlist_path; }
  bool ContinueOption() override { return continue_option; }
  bool FastCheck() override { return fast_check; }
  bool CountFrames() override { return count_frames; }
  bool Details() override { return details; }
  std::string OutputFolder() override { return output_folder; }
  std::string VideoExt() override { return video_ext; }
  std::string AudioExt() override { return audio_ext; }
  std::string SubExt() override { return sub_ext; }

  // A slot out of range throws std::out_of_range from SlotOf rather than returning a default.
  bool IsTicked(Kind kind, int slot) override { return SlotOf(kind, slot).ticked; }
  bool IsSlotEnabled(Kind kind, int slot) override { return SlotOf(kind, slot).enabled; }
  std::string Label(Kind kind, int slot) override { return SlotOf(kind, slot).label; }
  void SetSlotEnabled(Kind kind, int slot, bool enabled) override {
    SlotOf(kind, slot).enabled = enabled;
  }
  void SetTicked(Kind kind, int slot, bool ticked) override { SlotOf(kind, slot).ticked = ticked; }
  void SetLabel(Kind kind, int slot, const std::string& label) override {
    SlotOf(kind, slot).label = label;
  }
  void SetTooltip(Kind kind, int slot, const std::string& tooltip) override {
    SlotOf(kind, slot).tooltip = tooltip;
  }

  void log(const std::string& text) override;
  void slog(const std::string& text, int panel) override;
  // With no event loop and no window, both calls return at once, so a pass runs straight through
  // without pausing.
  void HandBack() override {}
  void Repaint() override {}
  void SetButtonEnabled(Button button, bool enabled) override;
  bool IsButtonEnabled(Button button) override;
  void ShowPage(Page p) override { page = p; }
  void SetSourcePath(const std::string& path) override { source_path = path; }
  void SetPlaylistPath(const std::string& path) override { playlist_path = path; }
  // No field keeps dialog folders, so both calls drop their arguments.
  void SetSourceDialogFolder(const std::string&) override {}
  void SetPlaylistDialog(const std::string&, const std::string&) override {}
  void SetXplLines(const std::vector<std::string>& lines) override { xpl_lines = lines; }
  void SetXplTree(const XplTree& tree) override { xpl_tree = tree; }
};

}  // namespace vantrel
