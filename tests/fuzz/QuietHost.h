#pragma once

// The front end of the targets that run operations.

#include <string>
#include <vector>

#include "operations/Api.h"

namespace vantrel::fuzz {

// A front end that shows nothing: it plays the roles and the view of a
// Controls model, and runs the model's handlers with its Options page, as the
// window's buttons do.
class QuietHost : public Log,
                  public Status,
                  public EventLoop,
                  public CancelControl,
                  public ControlsView {
 public:
  explicit QuietHost(AppState& state) : controls(state, *this, Reporter(*this)) {}

  ReadOptions options;
  Extensions extensions;
  std::string output_folder;
  Controls controls;
  bool cancel_enabled = false;

  void bCheckClick() { controls.bCheckClick(options); }
  void bReadXPLClick() { controls.bReadXPLClick(); }
  void bDemuxClick() { controls.bDemuxClick(options, extensions, output_folder); }
  void bRebuildClick() { controls.bRebuildClick(options, output_folder); }
  bool Enabled(Button button) const { return controls.Enabled(button); }
  // Gives a slot a label, without a rule.
  void SetLabel(Kind kind, int slot, const std::string& label) {
    SlotChoice choice = controls.Slot(kind, slot);
    choice.label = label;
    controls.SetSlot(kind, slot, choice);
  }

  void log(const std::string&) override {}
  void slog(const std::string&, int) override {}
  void HandBack() override {}
  void Repaint() override {}
  void SetCancelEnabled(bool enabled) override { cancel_enabled = enabled; }
  void ShowSlot(Kind, int, const SlotChoice&) override {}
  void ShowButton(Button, bool) override {}
  void ShowPage(Page) override {}
  void ShowSourcePath(const std::string&) override {}
  void ShowPlaylistPath(const std::string&) override {}
  void ShowSourceDialogFolder(const std::string&) override {}
  void ShowPlaylistDialog(const std::string&, const std::string&) override {}
  void ShowXplLines(const std::vector<std::string>&) override {}
  void ShowXplTree(const XplTree&) override {}
};

}  // namespace vantrel::fuzz
