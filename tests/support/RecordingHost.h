// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "operations/Api.h"

namespace vantrel {

// A front end for tests: it plays the roles the operations report through and
// the view of a Controls model, and keeps what it was told: every log line,
// and every log and status text in call order ("log:TEXT", "status0:TEXT",
// "status1:TEXT"; status texts as passed, without the blank the panel adds).
// Its handlers run the model's with the Options page below, as the window's
// buttons do, and its event loop can answer "Yes" to Cancel at a chosen
// hand-back.
class RecordingHost : public Log,
                      public Status,
                      public EventLoop,
                      public CancelControl,
                      public ControlsView {
 public:
  explicit RecordingHost(AppState& state);

  // The Options page, with the window's defaults.
  ReadOptions options;
  Extensions extensions;
  std::string output_folder;

  Controls controls;

  // What the operations and the model told it.
  std::vector<std::string> lines;
  std::vector<std::string> transcript;
  std::array<std::string, 2> status = {" Ready", " Select or drop an EVO file to demux"};
  bool cancel_enabled = false;
  int handbacks = 0;
  int repaints = 0;
  Page page = Page::Status;
  std::vector<std::string> xpl_lines;
  XplTree xpl_tree = StartTree();

  // Runs at each hand-back, as a click during the pass's hand-back would.
  std::function<void()> on_handback;
  // Whether Cancel was enabled at the last hand-back.
  bool cancel_was_enabled = false;

  // The four buttons.
  void bCheckClick() { controls.bCheckClick(options); }
  void bReadXPLClick() { controls.bReadXPLClick(); }
  void bDemuxClick() { controls.bDemuxClick(options, extensions, output_folder); }
  void bRebuildClick() { controls.bRebuildClick(options, output_folder); }
  void Click(Button button);
  // Clicks the button; returns the error the operation ended with, or "" when
  // it ended well.
  std::string Run(Button button);

  // A slot of the selection, and a button's enable state, as the model has them.
  const SlotChoice& Slot(Kind kind, int slot) const { return controls.Slot(kind, slot); }
  bool Enabled(Button button) const { return controls.Enabled(button); }
  // Gives a slot a label, without a rule (as Read XPL or a typed label would).
  void SetLabel(Kind kind, int slot, const std::string& label);

  Reporter Report() { return Reporter(*this); }

  // Clears the records of log and status texts.
  void Clear();
  // Cancel is clicked and answered "Yes" at the n-th hand-back from now (1 =
  // the next), after on_handback.
  void CancelAt(int n) { cancel_at_ = handbacks + n; }

  void log(const std::string& text) override;
  void slog(const std::string& text, int panel) override;
  void HandBack() override;
  void Repaint() override { ++repaints; }
  void SetCancelEnabled(bool enabled) override { cancel_enabled = enabled; }

  void ShowSlot(Kind, int, const SlotChoice&) override {}
  void ShowButton(Button, bool) override {}
  void ShowPage(Page p) override { page = p; }
  void ShowSourcePath(const std::string&) override {}
  void ShowPlaylistPath(const std::string&) override {}
  void ShowSourceDialogFolder(const std::string&) override {}
  void ShowPlaylistDialog(const std::string&, const std::string&) override {}
  void ShowXplLines(const std::vector<std::string>& shown) override { xpl_lines = shown; }
  void ShowXplTree(const XplTree& tree) override { xpl_tree = tree; }

 private:
  AppState& state_;
  int cancel_at_ = 0;  // the value of handbacks at which to cancel; 0: never
};

// The caption of a button: "Read EVO", "Read XPL", "Demux", "Rebuild".
const char* Caption(Button button);

}  // namespace vantrel
