// SPDX-License-Identifier: GPL-2.0-or-later
// The window from the keyboard: the mnemonics of the buttons, pages and
// option boxes, Ctrl+O, Ctrl+Q and F1; and the playlist labels that do not
// fit their box.
#include <QAbstractButton>
#include <QApplication>
#include <QCompleter>
#include <QAbstractItemView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <filesystem>
#include <map>

#include "WindowFixture.h"
#include "window/Layout.h"
#include "window/Widgets.h"

namespace vantrel::window_test {
namespace {

namespace fs = std::filesystem;
using KeyboardTest = WindowTest;

// The Alt keys the window answers to while a page is shown: the pages' own
// and those of the buttons the user sees. Labels with an "&" from a
// playlist are on the boxes first, to show that they take no key.
TEST_F(KeyboardTest, MnemonicsAreUniqueOnEveryPage) {
  TfMain& w = Start();
  for (Kind kind : {Kind::Video, Kind::Audio, Kind::Subpicture}) {
    for (int slot = 0; slot < SlotCount(kind); ++slot) {
      SlotChoice choice = w.Model().Slot(kind, slot);
      choice.label = "Stereo &Surround " + std::to_string(slot);
      choice.enabled = true;
      w.Model().SetSlot(kind, slot, choice);
    }
  }
  QTabWidget* pages = qobject_cast<QTabWidget*>(Find("PageControl"));
  QString tab_keys;
  for (int i = 0; i < pages->count(); ++i) tab_keys += Mnemonic(pages->tabText(i));
  EXPECT_EQ(tab_keys.toStdString(), "SVAUPO");

  const std::map<std::string, std::string> expected = {
      {"tsStatus", "ECDRXL"}, {"tsVideo", "ECDRX"},  {"tsAudio", "ECDRX"},
      {"tsSubpicture", "ECDRX"}, {"tsXPL", "ECDRX"}, {"tsOption", "ECDRXFIMN"}};
  for (int i = 0; i < pages->count(); ++i) {
    pages->setCurrentIndex(i);
    QCoreApplication::processEvents();
    const std::string page = pages->widget(i)->objectName().toStdString();
    SCOPED_TRACE(page);
    QString keys;
    QSet<QChar> seen;
    for (const QChar key : tab_keys) seen.insert(key);
    for (QAbstractButton* button : w.findChildren<QAbstractButton*>()) {
      if (!button->isVisibleTo(&w)) continue;
      // A stream box takes no key, whatever its label; any other button
      // answers to the mnemonic it shows, and to nothing else.
      const bool label = qobject_cast<window::StreamBox*>(button) != nullptr;
      const QChar key = label ? QChar() : Mnemonic(button->text());
      EXPECT_EQ(button->shortcut().toString().toStdString(),
                key.isNull() ? "" : QKeySequence(Qt::ALT | key.unicode()).toString().toStdString())
          << button->objectName().toStdString();
      if (key.isNull()) continue;
      EXPECT_FALSE(seen.contains(key)) << button->objectName().toStdString() << " " << key.toLatin1();
      seen.insert(key);
      keys += key;
    }
    std::string sorted = keys.toStdString();
    std::sort(sorted.begin(), sorted.end());
    std::string want = expected.at(page);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted, want);
  }
}

// Each Alt key does what a click on its control does.
TEST_F(KeyboardTest, AltKeysShowPagesAndPressButtons) {
  TfMain& w = Start();
  QApplication::setActiveWindow(&w);
  QTabWidget* pages = qobject_cast<QTabWidget*>(Find("PageControl"));
  const char keys[] = {'S', 'V', 'A', 'U', 'P', 'O'};
  for (int i = 5; i >= 0; --i) {
    QTest::keyClick(&w, keys[i], Qt::AltModifier);
    EXPECT_EQ(pages->currentIndex(), i) << keys[i];
  }

  // A button's key clicks it as the mouse does, a moment later: Clear on
  // the Status page.
  w.log("a line");
  QTest::keyClick(&w, 'L', Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return w.LogLines().isEmpty(); }));

  // The option boxes on the Options page, each at its own key.
  QTest::keyClick(&w, 'O', Qt::AltModifier);
  const struct {
    char key;
    bool ReadOptions::*option;
  } options[] = {{'N', &ReadOptions::continue_series},
                 {'F', &ReadOptions::fast_check},
                 {'M', &ReadOptions::count_frames},
                 {'I', &ReadOptions::details}};
  for (const auto& o : options) {
    ASSERT_TRUE(w.ReadOptionsShown().*o.option) << o.key;
    QTest::keyClick(&w, o.key, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([&] { return !(w.ReadOptionsShown().*o.option); })) << o.key;
  }

  // Read EVO, once a source makes it usable: an empty source is refused
  // with the same error a click gives.
  fixture::TempDir disc;
  const std::string source = disc.Write("FEATURE_1.EVO", std::vector<uint8_t>{});
  DropFile(source);
  ASSERT_TRUE(ButtonNamed("bCheck")->isEnabled());
  Click(Find("bCheck"));
  const QStringList log_by_click = w.LogLines();
  const QStringList errors_by_click = errors;
  ASSERT_FALSE(log_by_click.isEmpty());
  Click(Find("bClear"));
  errors.clear();
  QTest::keyClick(&w, 'E', Qt::AltModifier);
  EXPECT_TRUE(WaitFor([&] { return w.LogLines().size() >= log_by_click.size(); }));
  EXPECT_EQ(w.LogLines(), log_by_click);
  EXPECT_EQ(errors, errors_by_click);
}

// Ctrl+O opens the source dialog as the folder button does; F1 opens the
// About box, which names the version and the licence and leaves the window
// usable.
TEST_F(KeyboardTest, CtrlOChoosesASourceAndF1ShowsAbout) {
  fixture::TempDir disc;
  const std::string source = disc.Write("FEATURE_1.EVO", std::vector<uint8_t>{0});
  dialog = [&source](QFileDialog& d) {
    d.selectFile(QString::fromStdString(source));
    return true;
  };
  TfMain& w = Start();
  QApplication::setActiveWindow(&w);
  QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(dialog_folders.size(), 1);
  EXPECT_EQ(w.SourcePath(), source);

  QTest::keyClick(&w, Qt::Key_F1);
  auto* about = w.findChild<QMessageBox*>(QStringLiteral("AboutBox"));
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->isVisible());
  EXPECT_TRUE(about->text().contains(QStringLiteral("Vantrel " VANTREL_VERSION)));
  EXPECT_TRUE(about->text().contains(QStringLiteral("GPL-2.0-or-later")));
  EXPECT_EQ(about->windowTitle(), QStringLiteral("About Vantrel"));
  about->accept();
  EXPECT_TRUE(WaitFor([&] { return w.findChild<QMessageBox*>() == nullptr; }));
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A path typed into the source dialog, with its completion list open, and
// Enter: the dialog takes the file, the list goes with it, and the next keys
// reach the window again.
TEST_F(KeyboardTest, TheCompletionListClosesWithTheFileDialog) {
  fixture::TempDir disc;
  const std::string source = disc.Write("FEATURE_1.EVO", std::vector<uint8_t>{0});
  disc.Write("FEATURE_2.EVO", std::vector<uint8_t>{0});
  bool listed = false;
  dialog = [&](QFileDialog& d) {
    QTimer::singleShot(0, &d, [&] {
      auto* name = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      QApplication::setActiveWindow(&d);
      name->setFocus();
      QTest::keyClicks(name, QString::fromStdString(source));
      listed = WaitFor([name] {
        return name->completer() && name->completer()->popup()->isVisible();
      });
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      // The dialog stays open when Enter did not reach it.
      if (d.isVisible()) d.reject();
    });
    return d.exec() == QDialog::Accepted;
  };
  TfMain& w = Start();
  QApplication::setActiveWindow(&w);
  QTest::keyClick(w.windowHandle(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(listed);
  EXPECT_EQ(w.SourcePath(), source);
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  for (QCompleter* completer : w.findChildren<QCompleter*>()) {
    EXPECT_FALSE(completer->popup()->isVisible());
  }
  // F1 is the window's again.
  QApplication::setActiveWindow(&w);
  QTest::keyClick(w.windowHandle(), Qt::Key_F1);
  auto* about = w.findChild<QMessageBox*>(QStringLiteral("AboutBox"));
  ASSERT_NE(about, nullptr);
  about->accept();
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Ctrl+Q closes the window as its close button does: the settings are saved.
TEST_F(KeyboardTest, CtrlQClosesAndSaves) {
  TfMain& w = Start();
  QApplication::setActiveWindow(&w);
  QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(StoredSettings().size(), 16);
}

// The labels of the sample disc's playlist: those wider than their box are
// drawn with their middle left out, show the whole label as tooltip (with
// the delay line under it), and
// name the files Demux writes in full. The label beside the extension
// fields keeps the window's font.
TEST_F(KeyboardTest, CutLabelsStayWholeInTooltipsAndFileNames) {
  fixture::TempDir work;
  const std::string feature = CopySampleDisc(work);
  if (feature.empty()) GTEST_SKIP() << "the sample disc was not made";
  const std::string out = work.Path() + "/out";
  fs::create_directories(out);
  TfMain& w = Start();
  qobject_cast<QLineEdit*>(Find("eWorkdir"))->setText(QString::fromStdString(out));
  DropFile(feature);
  Click(Find("bCheck"));
  Click(Find("bReadXPL"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

  std::vector<std::string> cut;
  for (auto* box : w.findChildren<window::StreamBox*>()) {
    if (!box->isEnabled()) continue;
    QTabWidget* pages = qobject_cast<QTabWidget*>(Find("PageControl"));
    pages->setCurrentWidget(box->parentWidget());
    QCoreApplication::processEvents();
    const QString label = box->text();
    if (!box->Cut()) {
      EXPECT_EQ(box->ShownText(), label);
      continue;
    }
    SCOPED_TRACE(label.toStdString());
    cut.push_back(label.toStdString());
    const QString shown = box->ShownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026)));
    EXPECT_TRUE(label.startsWith(shown.section(QChar(0x2026), 0, 0)));
    EXPECT_TRUE(label.endsWith(shown.section(QChar(0x2026), 1)));
    EXPECT_LE(box->fontMetrics().horizontalAdvance(shown), box->width());
    QHelpEvent help(QEvent::ToolTip, box->rect().center(), box->mapToGlobal(box->rect().center()));
    QCoreApplication::sendEvent(box, &help);
    EXPECT_TRUE(WaitFor([] { return QToolTip::isVisible(); }));
    // The whole label, then the stream's delay against the video when it
    // is known (an extended subpicture has no first time stamp).
    const QStringList tip = QToolTip::text().split(QLatin1Char('\n'));
    EXPECT_EQ(tip.front(), label);
    EXPECT_LE(tip.size(), 2);
    if (tip.size() == 2) {
      EXPECT_TRUE(tip.back().startsWith(QStringLiteral("delay "))) << tip.back().toStdString();
    }
    QToolTip::hideText();
  }
  ASSERT_FALSE(cut.empty()) << "no label of the sample disc is wider than its box";

  Click(Find("bDemux"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) {
    names.push_back(entry.path().filename().string());
  }
  for (const std::string& label : cut) {
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const std::string& name) {
      return name.find("." + label + ".") != std::string::npos;
    })) << label;
  }

  auto* extensions = qobject_cast<QLabel*>(Find("lVideoExt"));
  EXPECT_EQ(extensions->font().family(), w.font().family());
  EXPECT_EQ(extensions->font().pointSizeF(), w.font().pointSizeF());
  EXPECT_EQ(extensions->font().stretch(), w.font().stretch());
  // All of it within the room left of the fields.
  const QRect field = Find("eVideoExt")->geometry();
  EXPECT_LT(extensions->geometry().right(), field.left());
  EXPECT_LE(extensions->heightForWidth(extensions->width()), extensions->height());
  EXPECT_LT(extensions->geometry().bottom(), Find("eWorkdir")->geometry().top());
}

}  // namespace
}  // namespace vantrel::window_test
