// SPDX-License-Identifier: GPL-2.0-or-later
// The operations run from the window's buttons: the enable states before,
// during and after a pass, Cancel with and without its question, the guard
// against a second operation, and closing the window during a pass.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

#include "WindowFixture.h"
#include "evobuild/BitWriter.h"
#include "evobuild/EvoBuilder.h"

namespace vantrel::window_test {
namespace {

namespace fs = std::filesystem;

// A source of 12 MiB, so that a pass hands control to the event loop three
// times: one Dolby Digital Plus stream (audio slot 0) after a navigation pack.
class LongSourceTest : public WindowTest {
 protected:
  void SetUp() override {
    fixture::EvoBuilder evo;
    evo.NavPack(1, 1);
    const std::vector<uint8_t> frame = Eac3Frame({.frame_bytes = 1536});
    std::vector<uint8_t> payload;
    const auto stream = fixture::AudioSubstream(0xC0);
    const std::size_t packs = 12 * 1024 * 1024 / fixture::kPackSize - 1;
    while (payload.size() < packs * fixture::PackCapacity(stream)) {
      payload.insert(payload.end(), frame.begin(), frame.end());
    }
    payload.resize(packs * fixture::PackCapacity(stream));
    payload_size = payload.size();
    evo.Packs(stream, std::span<const uint8_t>(payload));
    source = disc.Write("HVDVD_TS/FEATURE_1.EVO", evo.Data());
    // The disc's playlist, so that choosing the source enables Read XPL.
    disc.Write("ADV_OBJ/VPLST000.XPL", std::vector<uint8_t>{'<'});
    ASSERT_EQ(fs::file_size(source), 12u * 1024 * 1024);
    out = disc.Path() + "/out";
    fs::create_directories(out);
  }

  // Starts the window on the source and runs Read EVO: audio slot 0 ticked.
  void ReadSource() {
    Start();
    qobject_cast<QLineEdit*>(Find("eWorkdir"))->setText(QString::fromStdString(out));
    DropFile(source);
    Click(Find("bCheck"));
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_TRUE(BoxNamed("cbAudio00")->isChecked());
    ASSERT_EQ(Buttons(), "11110");
  }

  // Runs action at the first hand-back of the next operation.
  void AtFirstHandBack(std::function<void()> action) {
    QTimer::singleShot(0, window.get(), [this, action] {
      ASSERT_TRUE(window->Busy()) << "no hand-back during the pass";
      action();
    });
  }

  // Demux, and the window asked to close at its first hand-back: the pass
  // stops first, then the window closes and saves its settings.
  void CloseDuringDemux(const std::function<void()>& close_window);

  // The single file that Demux wrote.
  uintmax_t OutputSize() const {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(out)) files.push_back(entry.path());
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? 0 : fs::file_size(files[0]);
  }

  fixture::TempDir disc;
  std::string source;
  std::string out;
  std::size_t payload_size = 0;
};

TEST_F(LongSourceTest, CancelDuringReadEvoAsksNothing) {
  Start();
  DropFile(source);
  std::string during;
  AtFirstHandBack([&] {
    during = Buttons();
    Click(Find("bCancel"));
  });
  Click(Find("bCheck"));
  EXPECT_EQ(during, "00001");
  EXPECT_EQ(questions, 0);
  EXPECT_TRUE(state->cancel_requested);
  EXPECT_TRUE(errors.isEmpty());
  // The stopped pass still found the stream; the buttons are back.
  EXPECT_TRUE(BoxNamed("cbAudio00")->isChecked());
  EXPECT_EQ(Buttons(), "11110");
  EXPECT_TRUE(window->LogLines().contains("Done."));
}

TEST_F(LongSourceTest, CancelDuringDemuxAsksFirst) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    window.reset();
    state = std::make_unique<AppState>();
    questions = 0;
    fs::remove_all(out);
    fs::create_directories(out);
    ReadSource();

    answer_yes = yes;
    std::string during;
    AtFirstHandBack([&] {
      during = Buttons();
      Click(Find("bCancel"));
    });
    Click(Find("bDemux"));
    EXPECT_EQ(during, "00001");
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(Buttons(), "11110");
    EXPECT_EQ(state->cancel_requested, yes);
    if (yes) {
      EXPECT_LT(OutputSize(), payload_size);
    } else {
      EXPECT_EQ(OutputSize(), payload_size);
    }
  }
}

TEST_F(LongSourceTest, NothingElseStartsDuringAnOperation) {
  ReadSource();
  bool checked = false;
  AtFirstHandBack([&] {
    const std::string during = Buttons();
    EXPECT_EQ(during, "00001");
    const QStringList log = window->LogLines();
    // Read EVO and Read XPL are shown disabled and do nothing.
    Click(Find("bCheck"));
    Click(Find("bReadXPL"));
    // Browsing and dropping change nothing.
    Click(Find("bbEVO"));
    Click(Find("bbXPL"));
    DropFile(disc.Path() + "/other/movie.VOB");
    // The stream boxes keep the selection the pass works with.
    window->ShowPage(Page::Audio);
    Click(BoxNamed("cbAudio00"));
    BoxNamed("cbAudio00")->setFocus();
    QTest::keyClick(BoxNamed("cbAudio00"), Qt::Key_Space);
    // Options stay usable.
    Click(BoxNamed("cbDetails"));
    EXPECT_EQ(Buttons(), during);
    EXPECT_EQ(window->LogLines(), log);
    EXPECT_TRUE(dialog_folders.isEmpty());
    EXPECT_EQ(window->SourcePath(), source);
    EXPECT_TRUE(BoxNamed("cbAudio00")->isChecked());
    EXPECT_FALSE(BoxNamed("cbDetails")->isChecked());
    checked = true;
  });
  Click(Find("bDemux"));
  EXPECT_TRUE(checked);
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(OutputSize(), payload_size);
  // Afterwards the controls work again.
  Click(BoxNamed("cbAudio00"));
  EXPECT_FALSE(BoxNamed("cbAudio00")->isChecked());
  EXPECT_EQ(Buttons(), "11000");
}

// While a pass runs, what would ignore a click is shown disabled: the buttons
// that start an operation, browsing and the stream boxes; Cancel, Clear, the
// pages and the options stay usable. At the end each control shows the state
// that the operation left, also after a cancel or an error.
TEST_F(LongSourceTest, ControlsThatIgnoreClicksAreShownDisabledDuringAPass) {
  const struct {
    const char* name;
    const char* button;
    bool cancel;
    bool follow_on_gone;  // the follow-on file is removed during the pass
    const char* after;    // Buttons() at the end
  } cases[] = {
      {"Read EVO", "bCheck", false, false, "11110"},
      {"Demux", "bDemux", false, false, "11110"},
      {"Rebuild", "bRebuild", false, false, "11110"},
      {"Demux cancelled", "bDemux", true, false, "11110"},
      // Read EVO disabled itself at its start and stays so after an error.
      {"Read EVO failing on the follow-on file", "bCheck", false, true, "01000"},
  };
  const std::string follow_on = disc.Path() + "/HVDVD_TS/FEATURE_2.EVO";
  auto stream_boxes = [this] {
    std::vector<QCheckBox*> boxes;
    for (const char* name : {"tsVideo", "tsAudio", "tsSubpicture"}) {
      for (QCheckBox* box : Find(QString::fromLatin1(name))->findChildren<QCheckBox*>()) {
        boxes.push_back(box);
      }
    }
    return boxes;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window.reset();
    state = std::make_unique<AppState>();
    errors.clear();
    fs::remove(follow_on);
    fs::remove_all(out);
    fs::create_directories(out);
    ReadSource();
    if (c.follow_on_gone) fs::copy_file(source, follow_on);
    answer_yes = c.cancel;

    bool checked = false;
    AtFirstHandBack([&] {
      EXPECT_EQ(Buttons(), "00001");
      EXPECT_FALSE(Find("bbEVO")->isEnabled());
      EXPECT_FALSE(Find("bbXPL")->isEnabled());
      for (QCheckBox* box : stream_boxes()) {
        EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
      }
      for (const char* name : {"bClear", "PageControl", "cbDetails", "eWorkdir", "eSubExt"}) {
        EXPECT_TRUE(Find(QString::fromLatin1(name))->isEnabled()) << name;
      }
      if (c.cancel) Click(Find("bCancel"));
      if (c.follow_on_gone) fs::remove(follow_on);
      checked = true;
    });
    Click(Find(QString::fromLatin1(c.button)));
    EXPECT_TRUE(checked);
    EXPECT_EQ(errors.size(), c.follow_on_gone ? 1 : 0);
    EXPECT_EQ(Buttons(), c.after);
    EXPECT_TRUE(Find("bbEVO")->isEnabled());
    EXPECT_TRUE(Find("bbXPL")->isEnabled());
    for (QCheckBox* box : stream_boxes()) {
      const QString name = box->objectName();
      const Kind kind = name.startsWith(QLatin1String("cbVideo"))   ? Kind::Video
                        : name.startsWith(QLatin1String("cbAudio")) ? Kind::Audio
                                                                    : Kind::Subpicture;
      const int slot = name.right(name.startsWith(QLatin1String("cbVideo")) ? 1 : 2).toInt();
      EXPECT_EQ(box->isEnabled(), window->Model().Slot(kind, slot).enabled) << name.toStdString();
    }
    if (!c.follow_on_gone) {
      EXPECT_TRUE(BoxNamed("cbAudio00")->isEnabled());
    }
  }
}

// Demux or Rebuild into an output folder that is not there: the error is in
// the error box and in the log after the lines of the pass, the status bar
// no longer says "Opening", and both buttons can be pressed again.
TEST_F(LongSourceTest, AFailedPassLogsItsErrorAndGivesTheButtonsBack) {
  for (const char* button : {"bDemux", "bRebuild"}) {
    SCOPED_TRACE(button);
    window.reset();
    state = std::make_unique<AppState>();
    errors.clear();
    ReadSource();
    qobject_cast<QLineEdit*>(Find("eWorkdir"))->setText(QString::fromStdString(out + "/missing"));
    Click(Find(QString::fromLatin1(button)));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QString::fromStdString(out + "/missing/")))
        << errors[0].toStdString();
    const QStringList log = window->LogLines();
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[log.size() - 2], errors[0]);
    EXPECT_EQ(log.last(), QString());
    EXPECT_EQ(qobject_cast<QLabel*>(Find("StatusPanel0"))->text(), QStringLiteral(" Failed"));
    EXPECT_EQ(qobject_cast<QLabel*>(Find("StatusPanel1"))->text(), QStringLiteral(" "));
    EXPECT_EQ(Buttons(), "11110");

    // Pressed again with the folder there, it runs through.
    fs::create_directories(out + "/missing");
    errors.clear();
    Click(Find(QString::fromLatin1(button)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(Buttons(), "11110");
    fs::remove_all(out + "/missing");
  }
}

// Closing during a pass, with the window's close button or with Ctrl+Q.
TEST_F(LongSourceTest, ClosingDuringAPassStopsItFirst) {
  CloseDuringDemux([this] { window->close(); });
}

TEST_F(LongSourceTest, CtrlQDuringAPassStopsItFirst) {
  CloseDuringDemux([this] { QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier); });
}

void LongSourceTest::CloseDuringDemux(const std::function<void()>& close_window) {
  ReadSource();
  QApplication::setActiveWindow(window.get());
  bool refused = false;
  AtFirstHandBack([&] {
    close_window();
    refused = window->isVisible();
  });
  Click(Find("bDemux"));
  EXPECT_TRUE(refused);  // the window waited for the pass
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(state->cancel_requested);
  EXPECT_EQ(questions, 0);
  EXPECT_LT(OutputSize(), payload_size);
  EXPECT_TRUE(fixture::IsUnlocked(source));
  EXPECT_TRUE(fixture::IsUnlocked(out + "/FEATURE_1.DD+.stream.00.mpa"));
  EXPECT_EQ(StoredSettings().size(), 16);
}

// The sample disc: Read EVO, untick two streams, Demux, then Rebuild and
// Read XPL.
using SampleDiscTest = WindowTest;

TEST_F(SampleDiscTest, ReadUntickDemux) {
  fixture::TempDir work;
  const std::string feature = CopySampleDisc(work);
  if (feature.empty()) GTEST_SKIP() << "the sample disc was not made";
  const std::string out = work.Path() + "/out";
  fs::create_directories(out);
  TfMain& w = Start();
  qobject_cast<QLineEdit*>(Find("eWorkdir"))->setText(QString::fromStdString(out));
  DropFile(feature);
  EXPECT_EQ(Buttons(), "11000");

  // The buttons at the first hand-back of the next pass (FEATURE_1.EVO is
  // longer than 4 MiB).
  std::string during;
  auto watch = [&] {
    during.clear();
    QTimer::singleShot(0, &w, [&] { during = Buttons(); });
  };
  watch();
  Click(Find("bCheck"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(during, "00001");
  EXPECT_EQ(Buttons(), "11110");
  EXPECT_TRUE(w.LogLines().contains("Done."));
  // Video 0, audio 0 to 3 and subpictures 0 and 1 are found, ticked and
  // labelled; every other box keeps its no-stream caption.
  struct Found {
    Kind kind;
    int slot;
  };
  const Found found[] = {{Kind::Video, 0},     {Kind::Audio, 0}, {Kind::Audio, 1},
                         {Kind::Audio, 2},     {Kind::Audio, 3}, {Kind::Subpicture, 0},
                         {Kind::Subpicture, 1}};
  int ticked = 0;
  for (Kind kind : {Kind::Video, Kind::Audio, Kind::Subpicture}) {
    for (int slot = 0; slot < SlotCount(kind); ++slot) {
      const bool expected = std::any_of(std::begin(found), std::end(found), [&](const Found& f) {
        return f.kind == kind && f.slot == slot;
      });
      EXPECT_EQ(w.Model().Slot(kind, slot).ticked, expected)
          << static_cast<int>(kind) << " " << slot;
      EXPECT_EQ(w.Model().Slot(kind, slot).enabled, expected);
      if (!expected) {
        EXPECT_EQ(w.Model().Slot(kind, slot).label, ResetLabel(kind));
      }
      ticked += expected;
    }
  }
  EXPECT_EQ(ticked, 7);
  EXPECT_EQ(w.Model().Slot(Kind::Video, 0).label, "VC-1.stream.0");
  EXPECT_EQ(w.Model().Slot(Kind::Audio, 0).label, "DD+.stream.00");

  // Untick DTS and the extended subpicture with the mouse.
  const std::string dts = w.Model().Slot(Kind::Audio, 1).label;
  const std::string ext_sub = w.Model().Slot(Kind::Subpicture, 1).label;
  w.ShowPage(Page::Audio);
  Click(BoxNamed("cbAudio01"));
  w.ShowPage(Page::Subpicture);
  Click(BoxNamed("cbSub01"));
  EXPECT_EQ(Buttons(), "11110");

  watch();
  Click(Find("bDemux"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(during, "00001");
  EXPECT_EQ(Buttons(), "11110");
  EXPECT_EQ(qobject_cast<QTabWidget*>(Find("PageControl"))->currentIndex(), 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) {
    names.push_back(entry.path().filename().string());
    EXPECT_GT(entry.file_size(), 0u) << names.back();
  }
  EXPECT_EQ(names.size(), 5u);
  for (const std::string& name : names) {
    EXPECT_EQ(name.find(dts), std::string::npos) << name;
    EXPECT_EQ(name.find(ext_sub), std::string::npos) << name;
  }

  watch();
  Click(Find("bRebuild"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(during, "00001");
  EXPECT_EQ(Buttons(), "11110");

  // Dropped again, the source names its own title in the playlist.
  DropFile(feature);
  Click(Find("bReadXPL"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(qobject_cast<QTabWidget*>(Find("PageControl"))->currentIndex(), 4);
  EXPECT_TRUE(Find("bReadXPL")->isEnabled());
  // The tree's nodes come collapsed.
  auto* tree = qobject_cast<QTreeWidget*>(Find("tvXPL"));
  int with_children = 0;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* node = tree->topLevelItem(i);
    with_children += node->childCount() > 0;
    EXPECT_FALSE(node->isExpanded()) << node->text(0).toStdString();
  }
  EXPECT_GE(with_children, 3);
}

}  // namespace
}  // namespace vantrel::window_test
