// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The window's controls: built once, at their design places, with their
// captions, tooltips, mnemonics, start states and tab order. What they do
// when used is wired up by the window (MainWindow.cpp).

#include <array>

class QFileDialog;
class QLabel;
class QLineEdit;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QWidget;
class QCheckBox;

namespace vantrel::window {

class StatusPanels;
class StreamBox;
class TreeSplitter;

// Each control under its own name; all are owned by the window.
struct FormControls {
  QWidget* client = nullptr;  // the client area above the status bar

  QLineEdit* eEVOfile = nullptr;
  QToolButton* bbEVO = nullptr;
  QPushButton* bCheck = nullptr;
  QLineEdit* eXPLfile = nullptr;
  QToolButton* bbXPL = nullptr;
  QPushButton* bReadXPL = nullptr;
  QTabWidget* PageControl = nullptr;
  QPushButton* bDemux = nullptr;
  QPushButton* bRebuild = nullptr;
  QLabel* imLogo = nullptr;
  QPushButton* bCancel = nullptr;
  QStatusBar* StatusBar = nullptr;
  StatusPanels* panels = nullptr;

  // Status page.
  QPushButton* bClear = nullptr;
  QPlainTextEdit* mMessage = nullptr;
  // Video, Audio and Subpicture pages.
  std::array<StreamBox*, 8> cbVideo{};
  std::array<StreamBox*, 16> cbAudio{};
  std::array<StreamBox*, 16> cbSub{};
  // XPL page.
  TreeSplitter* splXPL = nullptr;
  QTreeWidget* tvXPL = nullptr;
  QPlainTextEdit* mXPL = nullptr;
  // Options page.
  QLabel* lVideoExt = nullptr;
  QLineEdit* eVideoExt = nullptr;
  QLineEdit* eAudioExt = nullptr;
  QLineEdit* eSubExt = nullptr;
  QLabel* lWorkdir = nullptr;
  QLineEdit* eWorkdir = nullptr;
  QCheckBox* cbContinue = nullptr;
  QCheckBox* cbFastCheck = nullptr;
  QCheckBox* cbCountFr = nullptr;
  QCheckBox* cbDetails = nullptr;

  QFileDialog* odEVOfile = nullptr;
  QFileDialog* odXPL = nullptr;
};

// Builds the controls into window: the client area, the six pages, the
// status bar and the two file dialogs.
FormControls BuildForm(QMainWindow& window);

}  // namespace vantrel::window
