// SPDX-License-Identifier: GPL-2.0-or-later
// The window as the application sees it: the roles the operations report
// through (message log, status bar, hand-back, Cancel) and the view of the
// Controls model (stream boxes, buttons, page, paths, playlist text and tree).
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QTreeWidget>

#include "window/MainWindow.h"
#include "window/Paths.h"
#include "window/TitleActions.h"
#include "window/Widgets.h"

using vantrel::Button;
using vantrel::Kind;
using vantrel::Page;
using vantrel::window::StreamBox;
using vantrel::window::ToPath;

// --- the roles the operations report through ---

void TfMain::log(const std::string& text) {
  // A new last line, also when the log is empty and the text is empty.
  QTextCursor cursor(f_.mMessage->document());
  cursor.movePosition(QTextCursor::End);
  // The document starts with one empty block that takes the first line. A block is inserted only
  // from the second line on. Counting lines rather than testing for text means an empty first line
  // still counts, so the next text gets its own block.
  if (log_line_count_ > 0) cursor.insertBlock();
  cursor.insertText(QString::fromStdString(text));
  ++log_line_count_;
  // Scrolls to the bottom so the newest line is in view.
  f_.mMessage->verticalScrollBar()->setValue(f_.mMessage->verticalScrollBar()->maximum());
}

void TfMain::slog(const std::string& text, int panel) {
  // Only panels 0 and 1 are handled; any other index is ignored.
  if (panel != 0 && panel != 1) return;
  const QString shown = QLatin1Char(' ') + QString::fromStdString(text);
  f_.panels->Panel(panel)->setText(shown);
  if (panel == 0) {
    // Panel 0 is sized to its text plus the width of one extra character, so the text fits with a
    // small margin.
    f_.panels->SetFirstWidth(
        f_.StatusBar->fontMetrics().horizontalAdvance(shown + QLatin1Char('a')));
  } else {
    // Panel 1's full text also becomes the status bar's tooltip, and Arrange lays the panels out
    // again for the new text.
    f_.StatusBar->setToolTip(QString::fromStdString(text));
    f_.panels->Arrange();
  }
  // repaint() paints at once rather than scheduling an update, so the text shows even before
  // control returns to the event loop.
  f_.StatusBar->repaint();
}

void TfMain::HandBack() {
  // Handles pending events in the middle of work that runs on this thread, so the window can
  // repaint and take input meanwhile.
  QCoreApplication::processEvents();
}

void TfMain::Repaint() {
  repaint();
}

void TfMain::SetCancelEnabled(bool enabled) {
  SetControlEnabled(f_.bCancel, enabled);
}

// --- ControlsView ---

StreamBox* TfMain::Box(Kind kind, int slot) const {
  switch (kind) {
    case Kind::Video:
      return f_.cbVideo.at(slot);
    case Kind::Audio:
      return f_.cbAudio.at(slot);
    case Kind::Subpicture:
      // Breaking out lets the final return serve Subpicture and any other value, so every path
      // returns a box.
      break;
  }
  return f_.cbSub.at(slot);
}

void TfMain::ShowSlot(Kind kind, int slot, const vantrel::SlotChoice& choice) {
  StreamBox* box = Box(kind, slot);
  SetControlEnabled(box, choice.enabled);
  box->SetLabel(QString::fromStdString(choice.label));
  if (choice.tooltip) box->setToolTip(QString::fromStdString(*choice.tooltip));
  vantrel::ShowStreamDelay(box, controls_, kind, slot);
  // showing_slot_ is set only while setChecked runs, so any handler triggered by this tick can
  // tell it comes from ShowSlot.
  showing_slot_ = true;
  box->setChecked(choice.ticked);
  showing_slot_ = false;
}

QPushButton* TfMain::ButtonOf(Button button) const {
  switch (button) {
    case Button::ReadEvo:
      return f_.bCheck;
    case Button::ReadXpl:
      return f_.bReadXPL;
    case Button::Demux:
      return f_.bDemux;
    case Button::Rebuild:
      break;
  }
  return f_.bRebuild;
}

void TfMain::ShowButton(Button button, bool enabled) {
  SetControlEnabled(ButtonOf(button), enabled);
}

void TfMain::ShowPage(Page page) {
  // This relies on the order of the Page values matching the order of the tabs.
  f_.PageControl->setCurrentIndex(static_cast<int>(page));
}

void TfMain::ShowSourcePath(const std::string& path) {
  f_.eEVOfile->setText(ToPath(path));
}

void TfMain::ShowPlaylistPath(const std::string& path) {
  f_.eXPLfile->setText(ToPath(path));
}

void TfMain::ShowSourceDialogFolder(const std::string& folder) {
  f_.odEVOfile->setDirectory(ToPath(folder));
}

void TfMain::ShowPlaylistDialog(const std::string& folder, const std::string& file_name) {
  f_.odXPL->setDirectory(ToPath(folder));
  // The file name is kept, not given to the dialog here; xpl_dialog_file_ holds it for later use.
  xpl_dialog_file_ = ToPath(file_name);
}

void TfMain::ShowXplLines(const std::vector<std::string>& lines) {
  QStringList text;
  text.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& line : lines) text << QString::fromStdString(line);
  // The lines are joined with single newlines, so an empty vector gives an empty editor.
  f_.mXPL->setPlainText(text.join(QLatin1Char('\n')));
}

void TfMain::ShowXplTree(const vantrel::XplTree& tree) {
  f_.tvXPL->clear();
  for (const auto& node : tree.nodes) {
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(node.text)});
    for (const std::string& child : node.children) {
      item->addChild(new QTreeWidgetItem(QStringList{QString::fromStdString(child)}));
    }
    f_.tvXPL->addTopLevelItem(item);  // collapsed, as added
  }
}
