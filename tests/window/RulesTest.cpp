// SPDX-License-Identifier: GPL-2.0-or-later
// The window's own rules: drops, browsing, the selection rule on real clicks,
// the message log and the status bar, and the error box.
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "WindowFixture.h"
#include "engine/Progress.h"

namespace vantrel::window_test {
namespace {

using RulesTest = WindowTest;

QString Text(QWidget* widget) {
  return qobject_cast<QLineEdit*>(widget)->text();
}

TEST_F(RulesTest, DroppedFilesSetTheSourceOrThePlaylist) {
  Start();
  fixture::TempDir disc;
  const std::string feature = disc.Path() + "/HVDVD_TS/FEATURE_1.EVO";
  disc.Write("ADV_OBJ/VPLST000.XPL", std::vector<uint8_t>{'<'});

  // An EVO in HVDVD_TS brings the playlist beside it.
  DropFile(feature);
  EXPECT_EQ(Text(Find("eEVOfile")).toStdString(), feature);
  EXPECT_EQ(window->Model().Names().source_dir, disc.Path() + "/HVDVD_TS/");
  EXPECT_EQ(window->Model().Names().source_name, "FEATURE_1.EVO");
  EXPECT_EQ(window->Model().Names().output_base_name, "FEATURE_1");
  EXPECT_EQ(window->Model().Names().playlist_dir, disc.Path() + "/ADV_OBJ/");
  EXPECT_EQ(window->Model().Names().playlist_name, "VPLST000.XPL");
  EXPECT_EQ(Text(Find("eXPLfile")).toStdString(), disc.Path() + "/ADV_OBJ/VPLST000.XPL");
  EXPECT_EQ(Buttons(), "11000");

  // Only the first of several files counts; a lower-case ".vob" is a source;
  // the playlist field shows the bare name outside HVDVD_TS.
  const std::string vob = disc.Path() + "/dvd/movie.vob";
  DropUrls({QUrl::fromLocalFile(QString::fromStdString(vob)),
            QUrl::fromLocalFile(QString::fromStdString(feature)),
            QUrl::fromLocalFile(QStringLiteral("/x/VPLST000.XPL"))});
  EXPECT_EQ(Text(Find("eEVOfile")).toStdString(), vob);
  EXPECT_EQ(Text(Find("eXPLfile")), QStringLiteral("VPLST000.XPL"));
  EXPECT_EQ(window->Model().Names().playlist_dir, disc.Path() + "/ADV_OBJ/");  // kept from before
  EXPECT_EQ(Buttons(), "11000");

  // Any other file changes nothing but is answered with a message; a remote
  // URL before a local file is passed over.
  DropFile(disc.Path() + "/notes.txt");
  EXPECT_EQ(errors, QStringList{QString::fromStdString(
                        "Cannot open file \"" + disc.Path() +
                        "/notes.txt\". Not an EVO or VOB source or an XPL playlist.")});
  DropUrls({QUrl(QStringLiteral("https://example.invalid/a.EVO"))});
  EXPECT_EQ(Text(Find("eEVOfile")).toStdString(), vob);
  EXPECT_EQ(errors.size(), 1);

  // A playlist in ADV_OBJ points the source folder at HVDVD_TS beside it; it
  // may be dropped on a text box too.
  const std::string playlist = disc.Path() + "/DISC/ADV_OBJ/VPLST000.XPL";
  DropUrls({QUrl(QStringLiteral("https://example.invalid/b.XPL")),
            QUrl::fromLocalFile(QString::fromStdString(playlist))},
           qobject_cast<QPlainTextEdit*>(Find("mXPL"))->viewport());
  EXPECT_EQ(Text(Find("eXPLfile")).toStdString(), playlist);
  EXPECT_EQ(window->Model().Names().playlist_dir, disc.Path() + "/DISC/ADV_OBJ/");
  EXPECT_EQ(window->Model().Names().source_dir, disc.Path() + "/DISC/HVDVD_TS/");
  EXPECT_EQ(Text(Find("eEVOfile")).toStdString(), vob);  // the source stays

  // A long path is taken whole.
  const std::string deep = disc.Path() + "/" + std::string(300, 'd') + "/FEATURE_1.EVO";
  DropFile(deep);
  EXPECT_EQ(Text(Find("eEVOfile")).toStdString(), deep);
}

// A source in HVDVD_TS on a disc without ADV_OBJ (a copied feature, a disc
// of EVO files only): no playlist path is made up, Read XPL stays disabled
// and the folder that does not exist is not remembered. Once the playlist
// is there, it is brought in as usual.
TEST_F(RulesTest, ASourceOnADiscWithoutAPlaylistBringsNone) {
  Start();
  fixture::TempDir disc;
  const std::string feature = disc.Path() + "/HVDVD_TS/FEATURE_1.EVO";
  for (const bool picked : {false, true}) {
    SCOPED_TRACE(picked ? "browsed" : "dropped");
    if (picked) {
      dialog = [&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(feature));
        return true;
      };
      disc.Write("HVDVD_TS/FEATURE_1.EVO", std::vector<uint8_t>{0});
      Click(Find("bbEVO"));
    } else {
      DropFile(feature);
    }
    EXPECT_EQ(window->SourcePath(), feature);
    EXPECT_EQ(Text(Find("eXPLfile")), QStringLiteral("VPLST000.XPL"));
    EXPECT_EQ(window->PlaylistPath(), "VPLST000.XPL");
    EXPECT_EQ(window->Model().Names().playlist_dir, "");
    EXPECT_EQ(window->Model().Names().playlist_name, "");
    EXPECT_EQ(Buttons(), "10000");
  }

  const std::string playlist = disc.Write("ADV_OBJ/VPLST000.XPL", std::vector<uint8_t>{'<'});
  DropFile(feature);
  EXPECT_EQ(window->PlaylistPath(), playlist);
  EXPECT_EQ(Buttons(), "11000");
  ASSERT_TRUE(Close());
  EXPECT_EQ(StoredSettings()["XPLdir"].toStdString(), disc.Path() + "/ADV_OBJ/");

  // Closed with a source of the disc without it, the settings keep no
  // playlist folder at all.
  window.reset();
  std::filesystem::remove(SettingsFile());
  std::filesystem::remove_all(disc.Path() + "/ADV_OBJ");
  Start();
  DropFile(feature);
  ASSERT_TRUE(Close());
  EXPECT_EQ(StoredSettings()["XPLdir"], QString());
}

TEST_F(RulesTest, DropKeepsTheSelectionAndBrowsingResetsIt) {
  TfMain& w = Start();
  fixture::TempDir disc;
  const std::string other = disc.Write("HVDVD_TS/FEATURE_9.EVO", std::vector<uint8_t>{0});
  disc.Write("ADV_OBJ/VPLST000.XPL", std::vector<uint8_t>{'<'});
  DropFile(disc.Path() + "/HVDVD_TS/FEATURE_1.EVO");
  EnableSlot(Kind::Audio, 3);
  w.ShowPage(Page::Audio);
  Click(BoxNamed("cbAudio03"));
  ASSERT_TRUE(BoxNamed("cbAudio03")->isChecked());

  DropFile(disc.Path() + "/HVDVD_TS/FEATURE_2.EVO");
  EXPECT_TRUE(BoxNamed("cbAudio03")->isChecked());
  EXPECT_EQ(Buttons(), "11110");

  // A source chosen in the dialog resets the selection.
  dialog = [&](QFileDialog& d) {
    d.selectFile(QString::fromStdString(other));
    return true;
  };
  Click(Find("bbEVO"));
  EXPECT_EQ(dialog_folders, QStringList{QString::fromStdString(disc.Path() + "/HVDVD_TS")});
  EXPECT_EQ(Text(Find("eEVOfile")).toStdString(), other);
  EXPECT_EQ(window->Model().Names().source_name, "FEATURE_9.EVO");
  EXPECT_FALSE(BoxNamed("cbAudio03")->isChecked());
  EXPECT_FALSE(BoxNamed("cbAudio03")->isEnabled());
  EXPECT_EQ(BoxNamed("cbAudio03")->text(), QStringLiteral("No audio stream"));
  EXPECT_EQ(Buttons(), "11000");
}

TEST_F(RulesTest, BrowsingKeepsTheLastConfirmedFile) {
  TfMain& w = Start();
  fixture::TempDir disc;
  const std::string feature =
      disc.Write("DISC/HVDVD_TS/FEATURE_1.EVO", std::vector<uint8_t>(2048, 0));
  const std::string playlist = disc.Write("DISC/ADV_OBJ/VPLST000.XPL", std::vector<uint8_t>{'<'});

  // A confirmed playlist in ADV_OBJ: the source dialog then opens in HVDVD_TS.
  dialog = [&](QFileDialog& d) {
    d.selectFile(QString::fromStdString(playlist));
    return true;
  };
  Click(Find("bbXPL"));
  EXPECT_EQ(Text(Find("eXPLfile")).toStdString(), playlist);
  EXPECT_EQ(Buttons(), "01000");

  dialog = [&](QFileDialog& d) {
    d.selectFile(QString::fromStdString(feature));
    return true;
  };
  Click(Find("bbEVO"));
  EXPECT_EQ(dialog_folders.last().toStdString(), disc.Path() + "/DISC/HVDVD_TS");
  EXPECT_EQ(Text(Find("eEVOfile")).toStdString(), feature);
  EXPECT_EQ(Buttons(), "11000");
  EXPECT_EQ(QApplication::focusWidget(), Find("bCheck"));  // Enter starts Read EVO

  // The playlist dialog opens on the playlist beside the source.
  QString selected;
  dialog = [&](QFileDialog& d) {
    selected = d.selectedFiles().value(0);
    return false;
  };
  Click(Find("bbXPL"));
  EXPECT_EQ(selected.toStdString(), disc.Path() + "/DISC/ADV_OBJ/VPLST000.XPL");
  (void)w;
}

// A cancelled dialog changes nothing: not the paths, the names, the
// selection, the buttons or the focus.
TEST_F(RulesTest, ACancelledDialogChangesNothing) {
  fixture::TempDir disc;
  const std::string feature =
      disc.Write("DISC/HVDVD_TS/FEATURE_1.EVO", std::vector<uint8_t>(2048, 0));
  const std::string playlist = disc.Write("DISC/ADV_OBJ/VPLST000.XPL", std::vector<uint8_t>{'<'});
  const struct {
    const char* name;
    std::function<void()> before;  // how the window got its paths
  } cases[] = {
      {"nothing chosen", [] {}},
      {"a source dropped", [&] { DropFile(feature); }},
      {"a playlist dropped", [&] { DropFile(playlist); }},
      {"both chosen in the dialogs",
       [&] {
         dialog = [&](QFileDialog& d) {
           d.selectFile(QString::fromStdString(playlist));
           return true;
         };
         Click(Find("bbXPL"));
         dialog = [&](QFileDialog& d) {
           d.selectFile(QString::fromStdString(feature));
           return true;
         };
         Click(Find("bbEVO"));
         dialog = [&](QFileDialog& d) {
           d.selectFile(QString::fromStdString(playlist));
           return true;
         };
         Click(Find("bbXPL"));
       }},
  };
  for (const auto& c : cases) {
    for (const char* browse : {"bbEVO", "bbXPL"}) {
      SCOPED_TRACE(std::string(c.name) + ", then " + browse + " cancelled");
      window.reset();
      state = std::make_unique<AppState>();
      TfMain& w = Start();
      c.before();
      EnableSlot(Kind::Audio, 1);
      w.Model().Tick(Kind::Audio, 1, true);
      Find("bClear")->setFocus();
      const auto names = [this] {
        return std::vector<std::string>{
            window->Model().Names().source_dir, window->Model().Names().source_name,
            window->Model().Names().output_base_name, window->Model().Names().playlist_dir,
            window->Model().Names().playlist_name};
      };
      const auto before = names();
      const QString source = Text(Find("eEVOfile"));
      const QString xpl = Text(Find("eXPLfile"));
      const std::string buttons = Buttons();

      dialog = [](QFileDialog&) { return false; };
      Click(Find(QString::fromLatin1(browse)));
      EXPECT_EQ(Text(Find("eEVOfile")), source);
      EXPECT_EQ(Text(Find("eXPLfile")), xpl);
      EXPECT_EQ(names(), before);
      EXPECT_EQ(Buttons(), buttons);
      EXPECT_TRUE(w.Model().Slot(Kind::Audio, 1).ticked);
      EXPECT_TRUE(w.Model().Slot(Kind::Audio, 1).enabled);
      EXPECT_EQ(QApplication::focusWidget(), Find("bClear"));
    }
  }
}

// With no folder remembered, the dialogs open in the home folder.
TEST_F(RulesTest, FirstDialogsOpenInTheHomeFolder) {
  Start();
  QStringList shown;
  dialog = [&](QFileDialog& d) {
    shown << d.directoryUrl().toLocalFile();
    return false;
  };
  Click(Find("bbEVO"));
  Click(Find("bbXPL"));
  EXPECT_EQ(shown, (QStringList{QDir::homePath(), QDir::homePath()}));
}

TEST_F(RulesTest, SelectionRuleOnRealClicks) {
  TfMain& w = Start();
  fixture::TempDir disc;
  for (const char* source : {"FEATURE_1.EVO", "movie.VOB"}) {
    SCOPED_TRACE(source);
    const bool evo = std::string(source).ends_with("EVO");
    DropFile(disc.Path() + "/" + source);
    w.Model().Resetcbs();
    EnableSlot(Kind::Video, 0);
    EnableSlot(Kind::Subpicture, 15);
    w.ShowPage(Page::Video);
    Click(BoxNamed("cbVideo0"));
    EXPECT_EQ(Buttons(), evo ? "10110" : "10100");
    w.ShowPage(Page::Subpicture);
    Click(BoxNamed("cbSub15"));
    w.ShowPage(Page::Video);
    Click(BoxNamed("cbVideo0"));
    EXPECT_EQ(Buttons(), evo ? "10110" : "10100");
    w.ShowPage(Page::Subpicture);
    Click(BoxNamed("cbSub15"));
    EXPECT_EQ(Buttons(), "10000");
    // A disabled box cannot be ticked.
    w.ShowPage(Page::Video);
    Click(BoxNamed("cbVideo1"));
    EXPECT_FALSE(BoxNamed("cbVideo1")->isChecked());
  }
}

TEST_F(RulesTest, LogAndStatusBar) {
  TfMain& w = Start();
  auto* bar = qobject_cast<QStatusBar*>(Find("StatusBar"));
  auto* panel0 = qobject_cast<QLabel*>(Find("StatusPanel0"));
  auto* panel1 = qobject_cast<QLabel*>(Find("StatusPanel1"));
  EXPECT_EQ(panel0->text(), QStringLiteral(" Ready"));
  EXPECT_EQ(panel1->text(), QStringLiteral(" Select or drop an EVO file to demux"));

  const QFontMetrics metrics(bar->font());
  w.slog("Reading FEATURE_1.EVO", 0);
  EXPECT_EQ(panel0->text(), QStringLiteral(" Reading FEATURE_1.EVO"));
  EXPECT_EQ(panel0->width(), metrics.horizontalAdvance(QStringLiteral(" Reading FEATURE_1.EVOa")));
  EXPECT_EQ(bar->toolTip(), QStringLiteral(" Select or drop an EVO file to demux"));
  w.slog("12/345 Mbytes", 1);
  EXPECT_EQ(panel1->text(), QStringLiteral(" 12/345 Mbytes"));
  EXPECT_EQ(bar->toolTip(), QStringLiteral("12/345 Mbytes"));
  EXPECT_GT(panel1->x(), panel0->geometry().right());
  EXPECT_EQ(panel1->mapTo(bar, QPoint(panel1->width(), 0)).x(),
            panel1->parentWidget()->mapTo(bar, QPoint(panel1->parentWidget()->width(), 0)).x());
  w.slog("", 1);
  EXPECT_EQ(panel1->text(), QStringLiteral(" "));
  EXPECT_EQ(bar->toolTip(), QString());

  // A long text in panel 1 does not widen the window.
  const int width = w.width();
  w.slog(std::string(400, 'x'), 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.width(), width);

  // Every log call is one line, an empty one too, even as the first line.
  w.log("");
  w.log("Opening file FEATURE_1.EVO");
  w.log("");
  EXPECT_EQ(w.LogLines(), (QStringList{"", "Opening file FEATURE_1.EVO", ""}));
  Click(Find("bClear"));
  EXPECT_EQ(w.LogLines(), QStringList());
  EXPECT_EQ(panel0->text(), QStringLiteral(" Reading FEATURE_1.EVO"));
  w.log("Done.");
  EXPECT_EQ(w.LogLines(), QStringList{"Done."});
}

// At the default size, with whatever font the desktop has, panel 1 shows
// the whole progress text up to the remaining time; panel 0 gives up room
// when both do not fit.
TEST_F(RulesTest, RemainingTimeIsReadableAtTheDefaultSize) {
  TfMain& w = Start();
  ASSERT_EQ(w.frameGeometry().size(), QSize(370, 380));
  auto* bar = qobject_cast<QStatusBar*>(Find("StatusBar"));
  auto* panel0 = qobject_cast<QLabel*>(Find("StatusPanel0"));
  auto* panel1 = qobject_cast<QLabel*>(Find("StatusPanel1"));
  constexpr int64_t kMebibyte = 1024 * 1024;
  const std::string progress[] = {ProgressText(4 * kMebibyte, 12 * kMebibyte, 0.5),
                                  ProgressText(1234 * kMebibyte, 4104 * kMebibyte, 600)};
  for (const char* state : {"Reading FEATURE_1.EVO ", "Demuxing FEATURE_1.EVO",
                            "Rebuilding FEATURE_1.EVO", "Continue on FEATURE_2.EVO"}) {
    for (const std::string& text : progress) {
      SCOPED_TRACE(std::string(state) + " | " + text);
      w.slog(state, 0);
      w.slog(text, 1);
      QCoreApplication::processEvents();
      const int needed = panel1->fontMetrics().horizontalAdvance(panel1->text());
      EXPECT_GE(panel1->contentsRect().width(), needed);
      EXPECT_LE(panel1->mapTo(bar, QPoint(panel1->width(), 0)).x(), bar->width());
      EXPECT_GE(panel0->width(), 30);
      EXPECT_EQ(panel0->text().toStdString(), " " + std::string(state));
    }
  }
  // Once both fit, panel 0 is as wide as its text again.
  w.slog("Ready", 0);
  w.slog("", 1);
  EXPECT_EQ(panel0->width(), bar->fontMetrics().horizontalAdvance(QStringLiteral(" Readya")));
}

TEST_F(RulesTest, ErrorBoxOnAMissingSource) {
  TfMain& w = Start();
  fixture::TempDir disc;
  const std::string missing = disc.Path() + "/HVDVD_TS/FEATURE_1.EVO";
  disc.Write("ADV_OBJ/VPLST000.XPL", std::vector<uint8_t>{'<'});
  DropFile(missing);
  ASSERT_EQ(Buttons(), "11000");

  // Enter presses the default button, Read EVO.
  QTest::keyClick(&w, Qt::Key_Return);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0].toStdString(),
            "Cannot open file \"" + missing + "\". No such file or directory.");
  // What the operation did before the error stays: its buttons are disabled
  // and the selection is reset, until a rule enables them again.
  EXPECT_EQ(Buttons(), "01000");
  EXPECT_FALSE(w.Busy());
  DropFile(missing);
  EXPECT_EQ(Buttons(), "11000");
}

// The boxes as the window shows them when no test answers for the user.
TEST_F(RulesTest, TheModalBoxes) {
  TfMain w(*state);
  struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton default_button = QMessageBox::NoButton;
  } seen;
  auto answer = [&seen](QMessageBox::StandardButton button) {
    QTimer::singleShot(0, [&seen, button] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
              box->standardButton(box->defaultButton())};
      box->button(button)->click();
    });
  };

  answer(QMessageBox::No);
  EXPECT_FALSE(w.confirmStop(QStringLiteral("Are you sure to stop demuxing?")));
  EXPECT_EQ(seen.title, QStringLiteral("Confirm"));
  EXPECT_EQ(seen.text, QStringLiteral("Are you sure to stop demuxing?"));
  EXPECT_EQ(seen.icon, QMessageBox::Question);
  EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
  EXPECT_EQ(seen.default_button, QMessageBox::No);
  answer(QMessageBox::Yes);
  EXPECT_TRUE(w.confirmStop(QStringLiteral("Are you sure to stop demuxing?")));

  answer(QMessageBox::Ok);
  w.errorBox(QStringLiteral("Stream write error."));
  EXPECT_EQ(seen.title, QStringLiteral("HD DVD Vantrel"));
  EXPECT_EQ(seen.text, QStringLiteral("Stream write error."));
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, QMessageBox::Ok);
}

// A file named on the command line is taken as a drop once the settings are
// loaded, so the remembered folders do not override it.
TEST_F(RulesTest, FileFromTheCommandLine) {
  fixture::TempDir disc;
  disc.Write("ADV_OBJ/VPLST000.XPL", std::vector<uint8_t>{'<'});
  WriteSettings("EVOdir=/elsewhere/HVDVD_TS/\nXPLdir=/elsewhere/ADV_OBJ/\n");
  Create();
  EXPECT_FALSE(window->acceptDrops());
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(disc.Path()));
  window->OpenAtStart(QStringLiteral("HVDVD_TS/FEATURE_1.EVO"));
  QDir::setCurrent(cwd);
  Start();
  EXPECT_TRUE(window->acceptDrops());
  EXPECT_EQ(window->SourcePath(), disc.Path() + "/HVDVD_TS/FEATURE_1.EVO");
  EXPECT_EQ(window->Model().Names().source_dir, disc.Path() + "/HVDVD_TS/");
  EXPECT_EQ(window->Model().Names().playlist_dir, disc.Path() + "/ADV_OBJ/");
  EXPECT_EQ(Buttons(), "11000");
}

// A file that the window cannot take, named on the command line or dropped,
// is answered with a message naming it; nothing else changes.
TEST_F(RulesTest, AFileTheWindowCannotTakeGetsAMessage) {
  fixture::TempDir disc;
  const std::string folder = disc.Path() + "/HVDVD_TS";
  std::filesystem::create_directories(folder);
  for (const std::string& path : {disc.Path() + "/notes.txt", disc.Path() + "/movie.mpg",
                                  disc.Path() + "/FEATURE_1", folder}) {
    const QStringList message{QString::fromStdString(
        "Cannot open file \"" + path + "\". Not an EVO or VOB source or an XPL playlist.")};
    for (const bool dropped : {false, true}) {
      SCOPED_TRACE(path + (dropped ? " dropped" : " on the command line"));
      window.reset();
      state = std::make_unique<AppState>();
      errors.clear();
      Create();
      if (!dropped) window->OpenAtStart(QString::fromStdString(path));
      Start();
      if (dropped) DropFile(path);
      EXPECT_EQ(errors, message);
      EXPECT_TRUE(window->isVisible());
      EXPECT_EQ(window->SourcePath(), "");
      EXPECT_EQ(window->PlaylistPath(), "");
      EXPECT_EQ(Buttons(), "00000");
    }
  }
}

// The program itself: --read presses Read EVO, --screenshot saves the window
// and closes it, which saves the settings.
TEST_F(RulesTest, ProgramReadsAndTakesAScreenshot) {
  fixture::TempDir work;
  const std::string feature = CopySampleDisc(work);
  if (feature.empty()) GTEST_SKIP() << "the sample disc was not made";
  const QString shot = QString::fromStdString(work.Path() + "/shot.png");
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(work.Path()));
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(VANTREL_WINDOW_PROGRAM),
                {QStringLiteral("--read"), QStringLiteral("--screenshot"), shot,
                 QString::fromStdString(feature)});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  const QImage image(shot);
  EXPECT_FALSE(image.isNull());
  EXPECT_GE(image.width(), 366);
  QSettings settings(QString::fromStdString(work.Path() + "/Thistlegate Software/Vantrel.ini"),
                     QSettings::IniFormat);
  const std::string folder = feature.substr(0, feature.rfind('/') + 1);
  EXPECT_EQ(settings.value(QStringLiteral("EVOdir")).toString().toStdString(), folder);

  program.start(QStringLiteral(VANTREL_WINDOW_PROGRAM), {QStringLiteral("--help")});
  ASSERT_TRUE(program.waitForFinished(60000));
  const QString help = QString::fromLocal8Bit(program.readAllStandardOutput());
  EXPECT_TRUE(help.contains(QStringLiteral("--read"))) << help.toStdString();
  EXPECT_TRUE(help.contains(QStringLiteral("--screenshot <file>")));
}

}  // namespace
}  // namespace vantrel::window_test
