// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QList>
#include <QMessageBox>
#include <QMap>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/AppState.h"
#include "support/SampleDisc.h"
#include "support/TempDir.h"
#include "window/MainWindow.h"

// Readable values in test failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os) {
  *os << "{";
  for (qsizetype i = 0; i < list.size(); ++i) {
    *os << (i ? ", \"" : "\"") << list[i].toStdString() << '"';
  }
  *os << "}";
}
inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
inline void PrintTo(const QPoint& p, std::ostream* os) {
  *os << "(" << p.x() << ", " << p.y() << ")";
}
inline void PrintTo(const QSize& s, std::ostream* os) {
  *os << s.width() << " x " << s.height();
}
QT_END_NAMESPACE

namespace vantrel::window_test {

// A caption as drawn: without the "&" that marks its mnemonic ("&&" is a
// plain "&"); and the mnemonic's letter in upper case, or nothing.
QString Shown(const QString& caption);
QChar Mnemonic(const QString& caption);

// Serves the event loop until condition holds; false after timeout_ms.
bool WaitFor(const std::function<bool()>& condition, int timeout_ms = 5000);

// Opens the context menu of widget at `at` (in widget's coordinates), as a
// right click does, and chooses the menu's first action from the keyboard.
// Returns the texts of the menu's actions; none when no menu opened.
QStringList ChooseFirstOfContextMenu(QWidget* widget, const QPoint& at);

using fixture::CopySampleDisc;

// One window per test, over its own AppState, with its own settings folder
// (XDG_CONFIG_HOME) and the modal boxes answered by the test.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest();
  ~WindowTest() override;

  // Creates the window with the test's hooks, not yet shown.
  TfMain& Create();
  // Creates the window if needed, shows it and waits for its first
  // activation (settings loaded, stream boxes reset).
  TfMain& Start();
  // Asks the window to close; true when it closed.
  bool Close();

  QWidget* Find(const QString& name) const;
  QPushButton* ButtonNamed(const QString& name) const;
  QCheckBox* BoxNamed(const QString& name) const;
  // Clicks with the mouse, as a user does.
  void Click(QWidget* widget) const;

  // A drop of these URLs on target (the window when null).
  void DropUrls(const QList<QUrl>& urls, QWidget* target = nullptr) const;
  void DropFile(const std::string& path) const;

  // Enables a stream box, as if an operation had found a stream for it.
  void EnableSlot(Kind kind, int slot) const;

  // Enabled state of the five operation buttons, in the order Read EVO,
  // Read XPL, Demux, Rebuild, Cancel, as a string of '1' and '0'.
  std::string Buttons() const;

  // The settings file and its values as written (key -> raw text).
  std::string SettingsFile() const;
  void WriteSettings(const std::string& ini_lines) const;
  QMap<QString, QString> StoredSettings() const;

  fixture::TempDir config;
  std::unique_ptr<AppState> state;
  std::unique_ptr<TfMain> window;

  QStringList errors;       // texts of the error boxes shown
  int questions = 0;        // times Cancel asked for confirmation
  QStringList questions_asked;  // what it asked
  bool answer_yes = false;  // the answer to it
  // The questions with Yes, No and Cancel asked, and the button answered
  // (QMessageBox::No unless a test says otherwise).
  QStringList asked;
  int question_answer = QMessageBox::No;
  // Runs a file dialog; the default cancels it. dialog_folders records the
  // start folder of every dialog shown.
  std::function<bool(QFileDialog&)> dialog;
  QStringList dialog_folders;
};

}  // namespace vantrel::window_test
