// SPDX-License-Identifier: GPL-2.0-or-later
// The settings file: loaded at the first activation, written at close.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "window/Placement.h"

namespace vantrel::window_test {
namespace {

using SettingsTest = WindowTest;

const QStringList kAllNames = {"AudioExt", "Continue",    "CountFrames", "Details",
                               "EVOdir",   "FastCheck",   "Height",      "Left",
                               "SubExt",   "Top",         "TreeWidth",   "VideoExt",
                               "Width",    "WindowState", "Workdir",     "XPLdir"};

TEST_F(SettingsTest, FirstStartKeepsDefaultsAndCloseWritesEveryValue) {
  TfMain& w = Start();
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
  EXPECT_EQ(w.frameGeometry(), QRect(0, 0, 370, 380));
  for (const char* name : {"cbContinue", "cbFastCheck", "cbCountFr", "cbDetails"}) {
    EXPECT_TRUE(BoxNamed(QString::fromLatin1(name))->isChecked());
  }

  ASSERT_TRUE(Close());
  const auto stored = StoredSettings();
  QStringList names = stored.keys();
  EXPECT_EQ(names, kAllNames);
  const QMap<QString, QString> expected = {
      {"WindowState", "0"}, {"Top", "0"},        {"Left", "0"},        {"Width", "370"},
      {"Height", "380"},    {"TreeWidth", "96"}, {"AudioExt", "mpa"},  {"VideoExt", "mpv"},
      {"SubExt", "sup"},    {"Workdir", ""},     {"EVOdir", ""},       {"XPLdir", ""},
      {"Continue", "1"},    {"FastCheck", "1"},  {"CountFrames", "1"}, {"Details", "1"}};
  EXPECT_EQ(stored, expected);
}

TEST_F(SettingsTest, ValuesSurviveARestart) {
  const std::string disc = config.Path() + "/disc";
  std::filesystem::create_directories(disc + "/HVDVD_TS");
  WriteSettings(
      "Width=500\nHeight=420\nTop=30\nLeft=40\nWindowState=0\nTreeWidth=200\n"
      "AudioExt=ac3\nVideoExt=vc1\nSubExt=subtitle\nWorkdir=\"/out, demuxed\"\n"
      "EVOdir=" +
      disc + "/HVDVD_TS/\nXPLdir=" + disc +
      "/ADV_OBJ/\n"
      "Continue=0\nFastCheck=5\nCountFrames=0\nDetails=1\n");
  TfMain& w = Start();
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(w.frameGeometry(), QRect(40, 30, 500, 420));
  EXPECT_EQ(w.ReadOptionsShown().continue_series, false);
  EXPECT_EQ(w.ReadOptionsShown().fast_check, true);  // any value but 0 ticks the box
  EXPECT_EQ(w.ReadOptionsShown().count_frames, false);
  EXPECT_EQ(w.ReadOptionsShown().details, true);
  EXPECT_EQ(w.ExtensionsShown().audio, "ac3");
  EXPECT_EQ(w.ExtensionsShown().video, "vc1");
  EXPECT_EQ(w.ExtensionsShown().subpicture, "subtitle");  // in full, beyond the typing limit
  EXPECT_EQ(w.OutputFolder(), "/out, demuxed");
  w.ShowPage(Page::Xpl);
  QCoreApplication::processEvents();
  EXPECT_EQ(Find("tvXPL")->width(), 200);

  // The folders only guide the source dialog: no source, Read EVO disabled.
  EXPECT_EQ(window->Model().Names().source_dir, disc + "/HVDVD_TS/");
  EXPECT_EQ(window->Model().Names().playlist_dir, disc + "/ADV_OBJ/");
  EXPECT_EQ(w.SourcePath(), "");
  EXPECT_EQ(Buttons(), "00000");
  Click(Find("bbEVO"));
  EXPECT_EQ(dialog_folders, QStringList{QString::fromStdString(disc + "/HVDVD_TS")});
  // Cancelled: the remembered folder stays.
  EXPECT_EQ(window->Model().Names().source_dir, disc + "/HVDVD_TS/");

  // A second close writes every value again, from the window as it is now.
  BoxNamed("cbDetails")->setChecked(false);
  qobject_cast<QLineEdit*>(Find("eWorkdir"))->setText(QStringLiteral("/elsewhere"));
  w.SetOuterWidth(450);
  ASSERT_TRUE(Close());
  const auto stored = StoredSettings();
  EXPECT_EQ(stored.keys(), kAllNames);
  EXPECT_EQ(stored["Details"], "0");
  EXPECT_EQ(stored["Continue"], "0");
  EXPECT_EQ(stored["FastCheck"], "1");
  EXPECT_EQ(stored["Workdir"], "/elsewhere");
  EXPECT_EQ(stored["Width"], "450");
  EXPECT_EQ(stored["TreeWidth"], "200");
  EXPECT_EQ(stored["EVOdir"].toStdString(), disc + "/HVDVD_TS/");
  EXPECT_EQ(stored["XPLdir"].toStdString(), disc + "/ADV_OBJ/");
}

TEST_F(SettingsTest, SizeBelowTheMinimumAndUnknownWindowState) {
  WriteSettings("Width=100\nHeight=50\nWindowState=7\n");
  TfMain& w = Start();
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(w.frameGeometry().size(), QSize(370, 380));
  EXPECT_EQ(w.WindowStateValue(), 0);
}

// Saved bounds on the screens there are at the next start: kept where they
// fit, else shrunk to the available area (never below the minimum size) and
// moved no further than needed to lie inside it.
TEST(FitOntoScreens, TheSavedBoundsFitTheScreenTheyLandOn) {
  const QSize minimum(370, 380);
  const QRect small(0, 0, 1024, 600);
  const QRect full_hd(0, 0, 1920, 1080);
  using window::ScreenArea;
  const struct {
    const char* name;
    QRect saved;
    QList<ScreenArea> screens;
    QRect fitted;
  } cases[] = {
      {"fits as it is", {300, 150, 900, 650}, {{full_hd, full_hd}}, {300, 150, 900, 650}},
      {"too tall for a smaller screen", {300, 150, 900, 650}, {{small, small}}, {124, 0, 900, 600}},
      {"below a panel", {0, 200, 600, 600}, {{{0, 0, 1024, 768}, {0, 0, 1024, 740}}},
       {0, 140, 600, 600}},
      {"above and left of the screen", {-50, -20, 400, 400}, {{small, small}}, {0, 0, 400, 400}},
      {"a screen smaller than the minimum", {100, 100, 500, 400},
       {{{0, 0, 320, 240}, {0, 0, 320, 240}}}, {0, 0, 370, 380}},
      {"on a monitor unplugged since", {2000, 100, 500, 400}, {{{0, 0, 1280, 800}, {0, 0, 1280, 800}}},
       {780, 100, 500, 400}},
      {"mostly on the right of two screens", {1100, 700, 800, 600},
       {{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}, {{1280, 0, 1920, 1080}, {1280, 0, 1920, 1080}}},
       {1280, 480, 800, 600}},
      {"on a screen left of the first", {-1300, 10, 500, 400},
       {{full_hd, full_hd}, {{-1280, 0, 1280, 1024}, {-1280, 0, 1280, 1024}}},
       {-1280, 10, 500, 400}},
      {"across two screens", {1000, 100, 600, 400},
       {{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}, {{1280, 0, 1920, 1080}, {1280, 0, 1920, 1080}}},
       {1000, 100, 600, 400}},
      {"no screens", {300, 150, 900, 650}, {}, {300, 150, 900, 650}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window::FitOntoScreens(c.saved, c.screens, minimum), c.fitted) << c.name;
  }
}

// Bounds saved on a taller screen, 50 pixels taller than this one and 150
// pixels down: the whole window, its buttons and the status bar are on this
// one.
TEST_F(SettingsTest, BoundsFromALargerScreenAreFittedToThisOne) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect saved(screen.left() + screen.width() / 4, screen.top() + 150, screen.width() / 2,
                    screen.height() + 50);
  WriteSettings("Width=" + std::to_string(saved.width()) + "\nHeight=" +
                std::to_string(saved.height()) + "\nTop=" + std::to_string(saved.top()) +
                "\nLeft=" + std::to_string(saved.left()) + "\n");
  TfMain& w = Start();
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(w.frameGeometry(),
            QRect(saved.left(), screen.top(), saved.width(), screen.height()));
  for (const char* name : {"bDemux", "bRebuild", "bCancel", "StatusBar"}) {
    QWidget* control = Find(QString::fromLatin1(name));
    const QRect global(control->mapToGlobal(QPoint(0, 0)), control->size());
    EXPECT_TRUE(screen.contains(global)) << name;
  }
}

TEST_F(SettingsTest, MaximisedWindowKeepsItsNormalBounds) {
  {
    TfMain& w = Start();
    w.SetWindowStateValue(2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Close());
    // Twelve values: no position or size while maximised.
    const auto stored = StoredSettings();
    EXPECT_EQ(stored.size(), 12);
    EXPECT_EQ(stored["WindowState"], "2");
    for (const char* name : {"Top", "Left", "Width", "Height"}) EXPECT_FALSE(stored.contains(name));
  }

  // With normal bounds saved earlier, the next start first takes them, then
  // maximises; restoring returns to them.
  WriteSettings("WindowState=2\nTop=20\nLeft=30\nWidth=480\nHeight=400\n");
  window.reset();
  TfMain& w = Start();
  EXPECT_EQ(w.WindowStateValue(), 2);
  w.SetWindowStateValue(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.frameGeometry(), QRect(30, 20, 480, 400));
}

// A value of the wrong type or one that does not fit stops the load there:
// the values before it stay applied, the ones after it are not loaded, and
// the stream boxes are not reset.
TEST_F(SettingsTest, LoadErrors) {
  const struct {
    const char* bad;
    const char* error;
  } cases[] = {
      {"Continue=yes", "Invalid data type for 'Continue'"},
      {"Continue=", "Invalid data type for 'Continue'"},
      {"Continue=@ByteArray(\\x1)", "Invalid data type for 'Continue'"},
      {"Continue=4294967296", "Failed to get data for 'Continue'"},
      {"Continue=-2147483649", "Failed to get data for 'Continue'"},
      {"Continue=123456789012345678901234567890", "Failed to get data for 'Continue'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad);
    window.reset();
    state = std::make_unique<AppState>();
    errors.clear();
    WriteSettings(std::string("Width=420\nWorkdir=/out\n") + c.bad + "\nDetails=0\n");
    TfMain& w = Start();
    EXPECT_EQ(errors, QStringList{QString::fromLatin1(c.error)});
    EXPECT_EQ(w.frameGeometry().width(), 420);
    EXPECT_EQ(w.OutputFolder(), "/out");
    EXPECT_TRUE(w.ReadOptionsShown().continue_series);
    EXPECT_TRUE(w.ReadOptionsShown().details);
    EXPECT_EQ(BoxNamed("cbAudio00")->text(), QStringLiteral("Audio stream"));
  }
}

TEST_F(SettingsTest, SignedIntegersWithinRangeLoad) {
  WriteSettings("Left=8\nTop=+12\nContinue=-2147483648\n");
  TfMain& w = Start();
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(8, 12));
  EXPECT_TRUE(w.ReadOptionsShown().continue_series);
}

TEST_F(SettingsTest, FailedSaveIsReportedAndTheWindowStillCloses) {
  // The organisation folder's name is taken by a file: nothing can be written.
  std::ofstream(config.Path() + "/Thistlegate Software") << "not a folder";
  Start();
  ASSERT_TRUE(Close());
  EXPECT_EQ(errors, QStringList{QStringLiteral("Failed to set data for 'WindowState'")});
}

}  // namespace
}  // namespace vantrel::window_test
