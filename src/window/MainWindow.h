// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

#include "operations/Api.h"
#include "window/Form.h"

class QFileDialog;
class QMimeData;
struct SettingsValues;

namespace vantrel {
class ChapterMenu;
class DiscView;
class MatroskaAction;
}
namespace vantrel::window {
class Placement;
}

// The one window. Every operation runs inside the click handler of its
// button, on this thread. The window keeps its controls in a Controls model:
// it pushes clicks, ticks and paths into it and shows what the model tells
// it (ControlsView). It also plays the roles the operations report through,
// so their messages go to the message log and the status bar.
//
// The rooms of the window: Layout (design sizes, anchors, fonts), Widgets
// (its own kinds of control), Form (building the controls), Placement (the
// outer bounds), Settings (the settings file, as plain values), About,
// TitleActions (the chapter menu, the delay tooltips), MatroskaAction (the
// Matroska file from the Demux button's menu); here the events and handlers,
// in Adapter.cpp the roles and the ControlsView.
class TfMain : public QMainWindow,
               public vantrel::Log,
               public vantrel::Status,
               public vantrel::EventLoop,
               public vantrel::CancelControl,
               public vantrel::ControlsView {
  Q_OBJECT

 public:
  explicit TfMain(vantrel::AppState& state, QWidget* parent = nullptr);
  ~TfMain() override;

  // The boxes and the file dialogs, replaceable so that tests can answer
  // them without blocking. errorBox gets the text to show; confirmStop asks
  // the question ("Are you sure to stop demuxing?", or about the file that
  // the running operation makes) and returns true for Yes; runDialog shows a
  // file dialog and returns true when confirmed; aboutBox shows the About
  // box (F1) and returns at once.
  std::function<void(const QString& text)> errorBox;
  std::function<bool(const QString& question)> confirmStop;
  std::function<bool(QFileDialog& dialog)> runDialog;
  std::function<void()> aboutBox;
  // A question with Yes, No and Cancel; returns the QMessageBox button.
  std::function<int(const QString& text)> questionBox;

  // The settings file, loaded at the first activation and written at close.
  QString settingsPath;

  // Takes a path exactly as if it had been dropped on the window.
  void DropPath(const QString& path);
  // A file named on the command line: taken as a drop once the window has
  // started (settings loaded, stream boxes reset).
  void OpenAtStart(const QString& path);
  // Opens a disc in the disc view (its folder, its VPLST000.XPL, or an EVO
  // in its HVDVD_TS folder) and shows the view; an error goes to the error
  // box. Unshown (the disc of a source or playlist dropped), the titles are
  // only loaded, and an error goes nowhere.
  void OpenDiscPath(const QString& path, bool shown = true);
  vantrel::DiscView& DiscViewOf() { return *disc_view_; }
  // Presses Read EVO, when it is enabled.
  void PressReadEvo();

  // True once the first activation (settings load, selection reset) ran.
  bool Started() const { return activated_; }
  // True while an operation runs.
  bool Busy() const { return busy_; }

  // The message log, one entry per line.
  QStringList LogLines() const;

  // Window values kept in the settings file.
  int WindowStateValue() const;  // 0 normal, 1 minimised, 2 maximised
  void SetWindowStateValue(int value);
  // Sets the outer width, frame included.
  void SetOuterWidth(int width);

  // The inputs of the Options page: the read options as an operation reads
  // them while it runs, and what it takes when it starts.
  const vantrel::ReadOptions& ReadOptionsShown() const { return read_options_; }
  vantrel::Extensions ExtensionsShown() const;
  std::string OutputFolder() const;

  // The model of the controls, and the paths it holds.
  vantrel::Controls& Model() { return controls_; }
  const std::string& SourcePath() const { return controls_.SourcePath(); }
  const std::string& PlaylistPath() const { return controls_.PlaylistPath(); }

  // --- the roles the operations report through (Adapter.cpp) ---
  void log(const std::string& text) override;
  void slog(const std::string& text, int panel) override;
  void HandBack() override;
  void Repaint() override;
  void SetCancelEnabled(bool enabled) override;

  // --- ControlsView (Adapter.cpp) ---
  void ShowSlot(vantrel::Kind kind, int slot, const vantrel::SlotChoice& choice) override;
  void ShowButton(vantrel::Button button, bool enabled) override;
  void ShowPage(vantrel::Page page) override;
  void ShowSourcePath(const std::string& path) override;
  void ShowPlaylistPath(const std::string& path) override;
  void ShowSourceDialogFolder(const std::string& folder) override;
  void ShowPlaylistDialog(const std::string& folder, const std::string& file_name) override;
  void ShowXplLines(const std::vector<std::string>& lines) override;
  void ShowXplTree(const vantrel::XplTree& tree) override;

 signals:
  // Emitted once, at the end of the first activation.
  void started();

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class vantrel::ChapterMenu;  // saves chapters as an operation of the window
  friend class vantrel::MatroskaAction;  // makes a Matroska file as one
  friend class vantrel::DiscView;        // runs a disc's titles as operations

  // What the controls do when used, and the window's keys.
  void Connect();
  void AddShortcuts();

  // Event handlers.
  void FormActivate();
  void FormResize();
  void WMDropFiles(const QMimeData* data);
  void bbEVOClick();
  void bbXPLClick();
  void bCancelClick();
  void bClearClick();

  // The settings: applied in the order they are read, collected for saving.
  void ApplySettings(const SettingsValues& values);
  SettingsValues CollectSettings() const;

  // Runs one operation unless another one is running; an error that leaves
  // it is shown in the error box.
  void RunOperation(const std::function<void()>& operation);
  void ShowError(const std::string& message);
  void SetControlEnabled(QWidget* control, bool enabled);
  bool ControlEnabled(const QWidget* control) const;
  // Shows the controls in busy_blocked_ disabled while busy_, else as the
  // rules and operations left them.
  void ShowBusy();
  vantrel::window::StreamBox* Box(vantrel::Kind kind, int slot) const;
  QPushButton* ButtonOf(vantrel::Button button) const;

  vantrel::AppState& state_;
  vantrel::window::FormControls f_;
  vantrel::window::Placement* placement_ = nullptr;
  vantrel::MatroskaAction* matroska_ = nullptr;
  vantrel::DiscView* disc_view_ = nullptr;
  // The read options as the Options page shows them, kept up to date as the
  // boxes change: an operation reads them while it runs.
  vantrel::ReadOptions read_options_;
  vantrel::Controls controls_;
  // Set while the window shows a slot the model changed, so that the box's
  // own toggle is not taken for a user's tick.
  bool showing_slot_ = false;
  bool busy_ = false;
  // Set when the running operation writes to the status bar.
  bool status_shown_ = false;
  bool activated_ = false;
  bool shown_ = false;
  bool close_pending_ = false;
  bool saved_ = false;
  QString open_at_start_;
  std::vector<QWidget*> busy_blocked_;
  int log_line_count_ = 0;

  // What Cancel asks while an output is written, when the operation is not
  // Demux or Rebuild; empty for theirs.
  QString stop_question_;

  // The file names the dialogs hold between uses.
  QString evo_dialog_file_;
  QString xpl_dialog_file_;
};
