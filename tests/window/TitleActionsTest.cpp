// SPDX-License-Identifier: GPL-2.0-or-later
// What the window shows of a disc title: the stream boxes' delay tooltips
// after Read EVO, and "Save chapters…" on the playlist tree's Chapter node,
// driven through the real context menu and compared with what vantrel-cli
// writes for the same title.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "WindowFixture.h"
#include "support/TempDir.h"

namespace vantrel::window_test {
namespace {

using fixture::ReadText;

namespace fs = std::filesystem;

constexpr char kSubpictureTooltip[] = "Check the desired subpicture streams";

// The standard output of vantrel-cli with these arguments.
std::string CliOutput(const QStringList& arguments) {
  QProcess cli;
  cli.start(QStringLiteral(VANTREL_CLI), arguments);
  EXPECT_TRUE(cli.waitForFinished(30000));
  EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
  return cli.readAllStandardOutput().toStdString();
}

class TitleActionsTest : public WindowTest {
 protected:
  void SetUp() override {
    if (CopySampleDisc(work).empty()) GTEST_SKIP() << "the sample disc was not made";
    disc = work.Path() + "/disc";
    out = work.Path() + "/out";
    fs::create_directories(out);
  }

  std::string Tooltip(const char* box) const { return BoxNamed(box)->toolTip().toStdString(); }

  // Drops a source of the disc and runs one operation button.
  void Run(const std::string& evo, const char* button) {
    DropFile(disc + "/HVDVD_TS/" + evo);
    Click(Find(button));
  }

  // Right-clicks the playlist tree's Chapter node, as a user does, and picks
  // "Save chapters…" from the menu that opens. Returns the menu's actions.
  QStringList SaveChaptersFromMenu() {
    window->ShowPage(Page::Xpl);
    auto* tree = qobject_cast<QTreeWidget*>(Find("tvXPL"));
    const QList<QTreeWidgetItem*> nodes =
        tree->findItems(QStringLiteral("Chapter"), Qt::MatchExactly);
    EXPECT_EQ(nodes.size(), 1);
    if (nodes.isEmpty()) return {};
    const QPoint at = tree->visualItemRect(nodes[0]).center();
    return ChooseFirstOfContextMenu(tree->viewport(), at);
  }

  // Answers the chapter dialog with a file type and a file.
  void AnswerDialog(const char* filter, const std::string& path) {
    dialog = [filter, path](QFileDialog& d) {
      d.selectNameFilter(QString::fromLatin1(filter));
      d.selectFile(QString::fromStdString(path));
      return true;
    };
  }

  fixture::TempDir work;
  std::string disc;
  std::string out;
};

// Before any Read EVO the boxes keep their tooltips; after it each audio and
// subpicture box that holds a stream tells its delay against the video
// (EPISODE_1.EVO and its follow-on EPISODE_2.EVO start each stream at the
// same offsets), under the tooltip it has otherwise; a reset takes it away,
// the next Read EVO gives its own; Read XPL's labels and the user's ticks
// keep it.
TEST_F(TitleActionsTest, BoxTooltipsTellTheDelayAfterReadEvo) {
  Start();
  EXPECT_EQ(Tooltip("cbAudio00"), "");
  EXPECT_EQ(Tooltip("cbSub00"), "");
  EXPECT_EQ(Tooltip("cbSub01"), kSubpictureTooltip);

  DropFile(disc + "/HVDVD_TS/EPISODE_1.EVO");
  EXPECT_EQ(Tooltip("cbAudio00"), "");
  Click(Find("bCheck"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  struct Expected {
    const char* box;
    std::string tooltip;
  };
  const Expected read[] = {
      {"cbVideo0", ""},
      {"cbAudio00", "delay +12.0 ms"},
      {"cbAudio01", "delay -10.5 ms"},
      {"cbAudio02", "delay +32.0 ms"},
      {"cbAudio03", "delay -5.0 ms"},
      {"cbAudio04", "delay +20.0 ms"},
      {"cbAudio05", ""},  // no stream
      {"cbSub00", "delay +500.0 ms"},
      {"cbSub01", std::string(kSubpictureTooltip) + "\ndelay +750.0 ms"},
      {"cbSub02", kSubpictureTooltip},
  };
  for (const Expected& e : read) EXPECT_EQ(Tooltip(e.box), e.tooltip) << e.box;

  // A source chosen with the browse button resets the boxes: none shows a
  // stream, none a delay.
  const std::string second = disc + "/HVDVD_TS/FEATURE_2.EVO";
  dialog = [&](QFileDialog& d) {
    d.selectFile(QString::fromStdString(second));
    return true;
  };
  Click(Find("bbEVO"));
  ASSERT_EQ(window->SourcePath(), second);
  EXPECT_EQ(Tooltip("cbAudio00"), "");
  EXPECT_EQ(Tooltip("cbSub01"), kSubpictureTooltip);

  // FEATURE_2.EVO alone: other delays, four audio streams and an extended
  // subpicture stream, which has no time stamp.
  qobject_cast<QCheckBox*>(Find("cbContinue"))->setChecked(false);
  Click(Find("bCheck"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  const Expected feature[] = {
      {"cbAudio00", "delay +19.0 ms"},
      {"cbAudio01", "delay +8.3 ms"},
      {"cbAudio02", "delay 0.0 ms"},
      {"cbAudio03", "delay +19.0 ms"},
      {"cbAudio04", ""},
      {"cbSub00", "delay +495.0 ms"},
      {"cbSub01", kSubpictureTooltip},
  };
  for (const Expected& e : feature) EXPECT_EQ(Tooltip(e.box), e.tooltip) << e.box;

  // Read XPL labels the boxes from the title's tracks, as tooltips too; the
  // delay stays under the label, also when the user unticks and ticks a box.
  Click(Find("bReadXPL"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(Tooltip("cbAudio00"), "DD+.6ch.stream.00.English\ndelay +19.0 ms");
  window->ShowPage(Page::Audio);
  Click(BoxNamed("cbAudio00"));
  Click(BoxNamed("cbAudio00"));
  EXPECT_TRUE(BoxNamed("cbAudio00")->isChecked());
  EXPECT_EQ(Tooltip("cbAudio00"), "DD+.6ch.stream.00.English\ndelay +19.0 ms");
  EXPECT_EQ(Tooltip("cbVideo0"), "");
}

// "Save chapters…" writes the chapter file of the title that Read XPL
// selected, byte for byte what vantrel-cli writes for that title, in the
// format of the dialog's file type; the dialog opens in the home folder.
TEST_F(TitleActionsTest, SaveChaptersWritesTheSelectedTitle) {
  Start();
  Run("EPISODE_1.EVO", "bReadXPL");
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

  struct Case {
    const char* filter;
    const char* format;
    const char* file;
  };
  const Case cases[] = {
      {"Matroska chapters (*.xml)", "matroska", "episodes.xml"},
      {"OGM simple chapters (*.txt)", "ogm", "episodes.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string path = out + "/" + c.file;
    AnswerDialog(c.filter, path);
    const QStringList actions = SaveChaptersFromMenu();
    EXPECT_EQ(actions, QStringList{QStringLiteral("Save chapters…")});
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const std::string expected = CliOutput(
        {QStringLiteral("chapters"), QString::fromStdString(disc), QStringLiteral("--title"),
         QStringLiteral("4"), QStringLiteral("--format"), QLatin1String(c.format)});
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ReadText(path), expected);
    EXPECT_EQ(window->LogLines().last().toStdString(), "Creating " + path);
  }
  EXPECT_EQ(dialog_folders.value(0), QDir::homePath());

  // A cancelled dialog writes nothing and says nothing. The dialog offers
  // the name a Demux of the title gives its chapter file.
  QString offered;
  dialog = [&](QFileDialog& d) {
    offered = d.selectedFiles().value(0);
    return false;
  };
  const QStringList log = window->LogLines();
  SaveChaptersFromMenu();
  EXPECT_TRUE(offered.endsWith(QStringLiteral("/EPISODE_1_EPISODE_2_EPISODE_3.chapters.txt")))
      << offered.toStdString();
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(window->LogLines(), log);
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);
}

// Every failure reaches the error box, naming the file, and leaves no file.
TEST_F(TitleActionsTest, SaveChaptersErrors) {
  Start();
  const std::string playlist = disc + "/ADV_OBJ/VPLST000.XPL";
  // Before Read XPL: the start tree's Chapter node, and no title.
  DropFile(disc + "/HVDVD_TS/EPISODE_1.EVO");
  AnswerDialog("Matroska chapters (*.xml)", out + "/early.xml");
  SaveChaptersFromMenu();
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0].toStdString(),
            "No title of playlist \"" + playlist +
                "\" is selected: Read XPL selects the title that plays the source.");
  EXPECT_TRUE(dialog_folders.isEmpty());

  // The selected title has no chapters: said before the dialog.
  errors.clear();
  Run("TRAILER_1.EVO", "bReadXPL");
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  SaveChaptersFromMenu();
  EXPECT_EQ(errors, QStringList{QStringLiteral("Title 1 has no chapters.")});
  EXPECT_TRUE(dialog_folders.isEmpty());

  // A file that cannot be created (a link to itself), and the playlist.
  Run("EPISODE_1.EVO", "bReadXPL");
  const std::string loop = out + "/loop.xml";
  fs::create_symlink("loop.xml", loop);
  for (const std::string& path : {loop, playlist}) {
    SCOPED_TRACE(path);
    errors.clear();
    const std::string before = ReadText(playlist);
    AnswerDialog("Matroska chapters (*.xml)", path);
    SaveChaptersFromMenu();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(QString::fromStdString("Cannot create file \"" + path + "\"")))
        << errors[0].toStdString();
    EXPECT_EQ(ReadText(playlist), before);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

// The tree shows the playlist's names as the chapter file holds them, with
// their references replaced ("Q&amp;A &lt;Live&gt;" is "Q&A <Live>"); a new
// source empties the playlist page and tree of the one before, and the
// chapter menu then has no title to save.
TEST_F(TitleActionsTest, TheTreeShowsNamesDecodedAndANewSourceEmptiesIt) {
  Start();
  Run("EPISODE_1.EVO", "bReadXPL");
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  auto* tree = qobject_cast<QTreeWidget*>(Find("tvXPL"));
  auto* text = qobject_cast<QPlainTextEdit*>(Find("mXPL"));
  const QList<QTreeWidgetItem*> chapters =
      tree->findItems(QStringLiteral("Chapter"), Qt::MatchExactly);
  ASSERT_EQ(chapters.size(), 1);
  ASSERT_EQ(chapters[0]->childCount(), 6);
  EXPECT_EQ(chapters[0]->child(4)->text(0), QStringLiteral("00:00:04:45: Q&A <Live>"));
  EXPECT_EQ(chapters[0]->child(5)->text(0), QStringLiteral("00:00:06:06: Straße nach Süden"));
  EXPECT_FALSE(text->toPlainText().isEmpty());
  ASSERT_TRUE(window->Model().SelectedTitleJob().has_value());

  for (const bool browsed : {false, true}) {
    SCOPED_TRACE(browsed ? "browsed" : "dropped");
    Run("EPISODE_1.EVO", "bReadXPL");
    const std::string other = disc + "/HVDVD_TS/FEATURE_1.EVO";
    if (browsed) {
      dialog = [&](QFileDialog& d) {
        d.selectFile(QString::fromStdString(other));
        return true;
      };
      Click(Find("bbEVO"));
    } else {
      DropFile(other);
    }
    ASSERT_EQ(window->SourcePath(), other);
    QStringList nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      nodes << tree->topLevelItem(i)->text(0);
      EXPECT_EQ(tree->topLevelItem(i)->childCount(), 0);
    }
    EXPECT_EQ(nodes, (QStringList{"Video", "Audio", "Subpicture", "Chapter"}));
    EXPECT_EQ(text->toPlainText(), QString());
    EXPECT_FALSE(window->Model().SelectedTitleJob().has_value());
  }
}

}  // namespace
}  // namespace vantrel::window_test
