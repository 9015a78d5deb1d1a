// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The disc view: a disc opened as a whole (its folder, its VPLST000.XPL, or
// an EVO file in its HVDVD_TS folder), its titles listed beside the window's
// controls, and the chosen title made into a Matroska file, demuxed or
// rebuilt as one series of its clips; or every title made at once. It adds
// the window's menu bar, which holds its actions and the window's own.
//
// The disc view is hidden until a disc is opened (by its folder, Open disc…,
// or File > Disc view after a source or playlist of a disc was dropped,
// which loads the disc without showing it); the window then grows wider to
// show it beside the controls, which keep their places.

#include <QElapsedTimer>
#include <QWidget>
#include <optional>
#include <string>

#include "operations/Api.h"

class QAction;
class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;
class QTreeWidget;
class TfMain;

namespace vantrel {

namespace window {
class TitlesModel;
}

class DiscView : public QWidget, public Status {
 public:
  explicit DiscView(TfMain& window);

  // The disc of a path: a disc folder or its playlist as they are, an EVO
  // file in HVDVD_TS the disc around it; empty when the path names none.
  static std::string DiscOf(const std::string& path);

  // Opens the disc and lists its titles; no title is chosen then. With
  // `show` the view is shown (the window grows by its width). Throws Error
  // as OpenDisc does.
  void Open(const std::string& disc, bool show = true);
  // Shows or hides the view beside the controls.
  void Reveal();
  void Conceal();
  const std::optional<Disc>& CurrentDisc() const { return disc_; }

  // The chosen title, if any; choosing one shows its tracks, all ticked,
  // and its chapters.
  std::optional<int> ChosenTitle() const;
  void ChooseTitle(int number);

  // The actions, each as an operation of the window (errors in the error
  // box): the chosen title's Matroska file (a file dialog proposing "Title
  // NN - NAME.mkv" in the output folder), its Demux and Rebuild into the
  // output folder, and every title's file into a chosen folder.
  void MakeMatroska();
  void Demux();
  void Rebuild();
  void MakeEveryTitle();
  // MakeMatroska inside an operation already running.
  void MakeMatroskaNow();

  // Status: passes the text on to the window's status bar and follows
  // mkvmerge's progress on the progress bar.
  void slog(const std::string& text, int panel) override;

 private:
  void BuildMenus();
  void ShowTitle();
  void UpdateActions();
  // The chosen title read whole, with the streams ticked as its tracks are
  // in the track list; empty after a cancel.
  std::optional<ReadOutcome> ReadChosen();
  // The progress bar: title k of n and the remaining time over all.
  void StartProgress(int k, int n, int64_t done_bytes, int64_t title_bytes, int64_t total_bytes);
  void ShowProgress(double title_fraction);
  void EndProgress();
  Reporter Report();

  TfMain& window_;
  std::optional<Disc> disc_;
  window::TitlesModel* model_;
  QLabel* path_;
  QTreeView* titles_;
  QTreeWidget* tracks_;
  QTreeWidget* chapters_;
  QPushButton* make_;
  QPushButton* demux_;
  QPushButton* rebuild_;
  QPushButton* every_;
  QProgressBar* progress_;
  QFileDialog* save_dialog_;
  QFileDialog* folder_dialog_;
  QFileDialog* disc_dialog_;
  QAction* make_action_ = nullptr;
  QAction* every_action_ = nullptr;
  QAction* view_action_ = nullptr;

  // The progress of a run, in bytes of the clips read.
  QElapsedTimer clock_;
  int title_k_ = 0, title_n_ = 0;
  int64_t done_bytes_ = 0, title_bytes_ = 0, total_bytes_ = 0;
  double title_fraction_ = 0;
};

}  // namespace vantrel
