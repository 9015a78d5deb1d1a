// SPDX-License-Identifier: GPL-2.0-or-later
#include "WindowFixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <filesystem>
#include <fstream>

namespace vantrel::window_test {

// Walks the caption once: on an '&' that has a character after it, the index steps past the '&'
// and keeps that next character. So "Sa&ve" gives "Save" and "A&&B" gives "A&B". A lone '&' at the
// very end has no successor and is kept.
QString Shown(const QString& caption) {
  QString shown;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

// Finds the first single '&' and returns the character after it, upper-cased. A "&&" pair is
// stepped over whole by the extra ++i, so "A&&B &c" gives 'C'. It returns a null QChar when there
// is none, and a final '&' is never examined because the loop needs i + 1 in range.
QChar Mnemonic(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toUpper();
    ++i;
  }
  return {};
}

// The condition is tested before the clock, so a condition that already holds returns true with no
// wait. Between tests the event loop is served in 5 ms steps. False means the condition was still
// false once more than timeout_ms had elapsed.
bool WaitFor(const std::function<bool()>& condition, int timeout_ms) {
  QElapsedTimer timer;
  timer.start();
  while (!condition()) {
    if (timer.elapsed() > timeout_ms) return false;
    QTest::qWait(5);
  }
  return true;
}

// The zero timer fires inside the menu's own exec loop, which runs within sendEvent below, so the
// captured reference to actions is still live. Down highlights the top entry and Return triggers
// it. When no popup is active the lambda returns without recording anything.
QStringList ChooseFirstOfContextMenu(QWidget* widget, const QPoint& at) {
  QStringList actions;
  // The menu runs its own event loop: it is answered from inside it.
  QTimer::singleShot(0, widget, [&actions] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* action : menu->actions()) actions << action->text();
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  // The event carries the local point and its global counterpart, as a real right click would.
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
  QCoreApplication::sendEvent(widget, &event);
  // A menu that was not shown would be there at the next turn.
  QCoreApplication::processEvents();
  return actions;
}

// XDG_CONFIG_HOME is set before any window exists, so everything the window reads or writes as
// settings goes to this test's temporary folder. The default dialog hook returns false for every
// file dialog.
WindowTest::WindowTest() : state(std::make_unique<AppState>()) {
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path()));
  dialog = [](QFileDialog&) { return false; };
}

// The window was built over *state, so it is destroyed first.
WindowTest::~WindowTest() {
  window.reset();
  state.reset();
}

// A second call returns the existing window without reinstalling hooks. Each hook records what was
// shown and answers from the fixture's fields at call time, so a test may change answer_yes or
// question_answer after Create.
TfMain& WindowTest::Create() {
  if (window) return *window;
  window = std::make_unique<TfMain>(*state);
  window->errorBox = [this](const QString& text) { errors << text; };
  window->confirmStop = [this](const QString& question) {
    ++questions;
    questions_asked << question;
    return answer_yes;
  };
  window->questionBox = [this](const QString& text) {
    asked << text;
    return question_answer;
  };
  // The start folder is recorded before the test's dialog function runs, even when that function
  // cancels.
  window->runDialog = [this](QFileDialog& d) {
    dialog_folders << d.directory().absolutePath();
    return dialog(d);
  };
  return *window;
}

// If Started never holds within the default 5000 ms, a nonfatal failure is recorded and the window
// is still returned.
TfMain& WindowTest::Start() {
  Create();
  window->show();
  EXPECT_TRUE(WaitFor([this] { return window->Started(); }));
  return *window;
}

// A window that ignores its close event stays visible, and this returns false.
bool WindowTest::Close() {
  window->close();
  return !window->isVisible();
}

// Looks up by objectName among the window's descendants; on a miss it records a failure naming the
// object and returns null. The typed lookups below also yield null when the widget is of another
// class.
QWidget* WindowTest::Find(const QString& name) const {
  auto* widget = window->findChild<QWidget*>(name);
  EXPECT_NE(widget, nullptr) << name.toStdString();
  return widget;
}

QPushButton* WindowTest::ButtonNamed(const QString& name) const {
  return qobject_cast<QPushButton*>(Find(name));
}

QCheckBox* WindowTest::BoxNamed(const QString& name) const {
  return qobject_cast<QCheckBox*>(Find(name));
}

void WindowTest::Click(QWidget* widget) const {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Both events are delivered synchronously, so the stack-held mime data outlives them. The enter
// event comes first so the target can accept the drag before the drop, as in a real drag.
void WindowTest::DropUrls(const QList<QUrl>& urls, QWidget* target) const {
  QWidget* where = target ? target : window.get();
  QMimeData data;
  data.setUrls(urls);
  const QPointF point = QPointF(where->rect().center());
  QDragEnterEvent enter(point.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(where, &enter);
  QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(where, &drop);
}

void WindowTest::DropFile(const std::string& path) const {
  DropUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
}

void WindowTest::EnableSlot(Kind kind, int slot) const {
  SlotChoice choice = window->Model().Slot(kind, slot);
  choice.enabled = true;
  window->Model().SetSlot(kind, slot, choice);
}

// For example, only Read EVO and Read XPL enabled gives "11000".
std::string WindowTest::Buttons() const {
  std::string result;
  for (const char* name : {"bCheck", "bReadXPL", "bDemux", "bRebuild", "bCancel"}) {
    result += ButtonNamed(QString::fromLatin1(name))->isEnabled() ? '1' : '0';
  }
  return result;
}

std::string WindowTest::SettingsFile() const {
  return config.Path() + "/Thistlegate Software/Vantrel.ini";
}

// The folder is created first because ofstream does not create directories. Any previous file is
// replaced by a [General] group followed by the lines exactly as given.
void WindowTest::WriteSettings(const std::string& ini_lines) const {
  std::filesystem::create_directories(config.Path() + "/Thistlegate Software");
  std::ofstream(SettingsFile()) << "[General]\n" << ini_lines;
}

// Splits each line at its first '=', so "a=b=c" gives key "a" and value "b=c". Lines without '='
// or starting with it (group headers, blanks) are skipped, a later duplicate key replaces an
// earlier one, and a missing file gives an empty map.
QMap<QString, QString> WindowTest::StoredSettings() const {
  QMap<QString, QString> values;
  QFile file(QString::fromStdString(SettingsFile()));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return values;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals > 0) values.insert(line.left(equals), line.mid(equals + 1));
  }
  return values;
}

}  // namespace vantrel::window_test
