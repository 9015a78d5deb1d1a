// The window's own rules: drops, browsing, the selection rule on real clicks,
// the message log and the status bar, and the error box.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>

#include "WindowFixture.h"
#include "host/Host.h"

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

  // An EVO in HVDVD_TS brings the playlist beside it.
  DropFile(feature);
  EXPECT_EQ(Text(Find("eEVOfile")).toStdString(), feature);
  EXPECT_EQ(state->SourceDir, disc.Path() + "/HVDVD_TS/");
  EXPECT_EQ(state->SourceName, "FEATURE_1.EVO");
  EXPECT_EQ(state->OutputBaseName, "FEATURE_1");
  EXPECT_EQ(state->PlaylistDir, disc.Path() + "/ADV_OBJ/");
  EXPECT_EQ(state->PlaylistName, "VPLST000.XPL");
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
  EXPECT_EQ(state->PlaylistDir, disc.Path() + "/ADV_OBJ/");  // kept from before
  EXPECT_EQ(Buttons(), "11000");

  // Any other extension changes nothing; a remote URL before a local file is
  // passed over.
  DropFile(disc.Path() + "/notes.txt");
  DropUrls({QUrl(QStringLiteral("https://example.invalid/a.EVO"))});
  EXPECT_EQ(Text(Find("eEVOfile")).toStdString(), vob);

  // A playlist in ADV_OBJ points the source folder at HVDVD_TS beside it; it
  // may be dropped on a text box too.
  const std::string playlist = disc.Path() + "/DISC/ADV_OBJ/VPLST000.XPL";
  DropUrls({QUrl(QStringLiteral("https://example.invalid/b.XPL")),
            QUrl::fromLocalFile(QString::fromStdString(playlist))},
           qobject_cast<QPlainTextEdit*>(Find("mXPL"))->viewport());
  EXPECT_EQ(Text(Find("eXPLfile")).toStdString(), playlist);
  EXPECT_EQ(state->PlaylistDir, disc.Path() + "/DISC/ADV_OBJ/");
  EXPECT_EQ(state->SourceDir, disc.Path() + "/DISC/HVDVD_TS/");
  EXPECT_EQ(Text(Find("eEVOfile")).toStdString(), vob);  // the source stays

  // A long path is taken whole.
  const std::string deep = disc.Path() + "/" + std::string(300, 'd') + "/FEATURE_1.EVO";
  DropFile(deep);
  EXPECT_EQ(Text(Find("eEVOfile")).toStdString(), deep);
}

TEST_F(RulesTest, DropKeepsTheSelectionAndBrowsingResetsIt) {
  TfMain& w = Start();
  fixture::TempDir disc;
  disc.Write("HVDVD_TS/FEATURE_9.EVO", std::vector<uint8_t>{0});
  DropFile(disc.Path() + "/HVDVD_TS/FEATURE_1.EVO");
  w.SetSlotEnabled(Kind::Audio, 3, true);
  w.ShowPage(Page::Audio);
  Click(BoxNamed("cbAudio03"));
  ASSERT_TRUE(BoxNamed("cbAudio03")->isChecked());

  DropFile(disc.Path() + "/HVDVD_TS/FEATURE_2.EVO");
  EXPECT_TRUE(BoxNamed("cbAudio03")->isChecked());
  EXPECT_EQ(Buttons(), "11110");

  // Cancelled before any file was ever confirmed: no source at all.
  Find("bCancel")->setFocus();
  Click(Find("bbEVO"));
  EXPECT_EQ(dialog_folders, QStringList{QString::fromStdString(disc.Path() + "/HVDVD_TS")});
  EXPECT_EQ(Text(Find("eEVOfile")), QString());
  EXPECT_EQ(state->SourceName, "");
  EXPECT_EQ(state->OutputBaseName, "");
  EXPECT_EQ(state->SourceDir, "");
  EXPECT_FALSE(BoxNamed("cbAudio03")->isChecked());
  EXPECT_FALSE(BoxNamed("cbAudio03")->isEnabled());
  EXPECT_EQ(BoxNamed("cbAudio03")->text(), QStringLiteral("No audio stream"));
  // Without a source the selection rule leaves Rebuild as it was.
  EXPECT_EQ(Buttons(), "01010");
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

  // A cancelled dialog gives back the path of its last confirmed use.
  dialog = [](QFileDialog&) { return false; };
  Click(Find("bbEVO"));
  EXPECT_EQ(Text(Find("eEVOfile")).toStdString(), feature);
  // The playlist dialog was last given the bare name by the source rule.
  Click(Find("bbXPL"));
  EXPECT_EQ(Text(Find("eXPLfile")), QStringLiteral("VPLST000.XPL"));
  EXPECT_EQ(state->PlaylistDir, "");
  EXPECT_EQ(Buttons(), "11000");
  (void)w;
}

TEST_F(RulesTest, SelectionRuleOnRealClicks) {
  TfMain& w = Start();
  fixture::TempDir disc;
  for (const char* source : {"FEATURE_1.EVO", "movie.VOB"}) {
    SCOPED_TRACE(source);
    const bool evo = std::string(source).ends_with("EVO");
    DropFile(disc.Path() + "/" + source);
    Resetcbs(w);
    w.SetSlotEnabled(Kind::Video, 0, true);
    w.SetSlotEnabled(Kind::Subpicture, 15, true);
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

TEST_F(RulesTest, ErrorBoxOnAMissingSource) {
  TfMain& w = Start();
  fixture::TempDir disc;
  const std::string missing = disc.Path() + "/HVDVD_TS/FEATURE_1.EVO";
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
  EXPECT_FALSE(state->SourceStream.IsOpen());
  DropFile(missing);
  EXPECT_EQ(Buttons(), "11000");
}

}  // namespace
}  // namespace vantrel::window_test
