// SPDX-License-Identifier: GPL-2.0-or-later
// The disc view: the sample disc opened by its folder, its playlist or one of
// its EVO files; its titles as the titles document gives them, the missing
// clips marked and their titles not offered; a title's tracks and chapters;
// its Matroska file equal to vantrel-cli's; every title made, with the
// progress bar moving, and a Cancel that leaves only finished files; the
// menu bar; and Make Matroska of EPISODE_1, which offers title 4 instead of
// making two of its three clips.
#include <QAbstractItemModel>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "WindowFixture.h"
#include "support/Commands.h"
#include "support/MatroskaProbe.h"
#include "window/DiscView.h"

namespace vantrel::window_test {
namespace {

namespace fs = std::filesystem;
using fixture::Quote;

std::vector<std::string> MkvFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class DiscViewTest : public WindowTest {
 protected:
  void SetUp() override {
    if (CopySampleDisc(work).empty()) GTEST_SKIP() << "the sample disc was not made";
    disc = work.Path() + "/disc";
    out = work.Path() + "/out";
    fs::create_directories(out);
  }

  QTreeView* Titles() const { return qobject_cast<QTreeView*>(Find("tvTitles")); }
  QString Cell(int row, int column) const {
    const QAbstractItemModel* model = Titles()->model();
    return model->data(model->index(row, column)).toString();
  }
  QTreeWidget* Tree(const char* name) const {
    return qobject_cast<QTreeWidget*>(Find(QString::fromLatin1(name)));
  }
  void ChooseTitle(int number) { window->DiscViewOf().ChooseTitle(number); }

  // Answers the dialog with this path.
  void Answer(const std::string& path) {
    dialog = [path](QFileDialog& d) {
      d.selectFile(QString::fromStdString(path));
      return true;
    };
  }

  fixture::TempDir work;
  std::string disc;
  std::string out;
};

// However the disc is named, the same four titles; the missing clips of
// titles 1 and 3 are marked and their titles not offered; title 4 shows its
// eight tracks, all ticked, and its six chapters.
TEST_F(DiscViewTest, TheTitlesOfTheDiscHoweverItIsOpened) {
  Start();
  EXPECT_FALSE(Find("DiscView")->isVisible());
  const int narrow = window->width();
  // A playlist or a source dropped is taken as before, and loads its disc
  // without showing it; the disc's folder shows it.
  for (const std::string& path :
       {disc + "/ADV_OBJ/VPLST000.XPL", disc + "/HVDVD_TS/EPISODE_2.EVO", disc}) {
    SCOPED_TRACE(path);
    DropFile(path);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(Find("DiscView")->isVisible(), path == disc);
    EXPECT_EQ(window->width() > narrow, path == disc);
    ASSERT_EQ(Titles()->model()->rowCount(), 4);
    const QStringList row4 = {Cell(3, 0), Cell(3, 1), Cell(3, 2), Cell(3, 3), Cell(3, 7)};
    EXPECT_EQ(row4, (QStringList{"4", "Episodes 1-3", "0:00:07.500",
                                 "EPISODE_1.EVO, EPISODE_2.EVO, EPISODE_3.EVO", "6"}));
    EXPECT_EQ(Cell(0, 3), QStringLiteral("TRAILER_1.EVO (missing)"));
    EXPECT_EQ(Cell(2, 3), QStringLiteral("FEATURE_10.EVO (missing)"));
    EXPECT_TRUE(Cell(3, 5).startsWith(QStringLiteral("English, DD+, 6 ch (en); Deutsch, DD")))
        << Cell(3, 5).toStdString();
    EXPECT_EQ(Cell(1, 4), QStringLiteral("VC-1; VC-1"));
  }
  EXPECT_EQ(window->SourcePath(), disc + "/HVDVD_TS/EPISODE_2.EVO");
  EXPECT_EQ(window->PlaylistPath(), disc + "/ADV_OBJ/VPLST000.XPL");
  auto* label = qobject_cast<QLabel*>(Find("lDisc"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QString::fromStdString("Disc: " + disc + " (4 titles)"));
  // The controls keep their place.
  EXPECT_EQ(Find("eEVOfile")->mapTo(window.get(), QPoint(0, 0)).x(), 8);

  EXPECT_FALSE(ButtonNamed("bMakeTitle")->isEnabled());  // nothing chosen yet
  EXPECT_TRUE(ButtonNamed("bMakeEvery")->isEnabled());
  ChooseTitle(1);
  EXPECT_FALSE(ButtonNamed("bMakeTitle")->isEnabled());  // its clip is missing
  EXPECT_FALSE(ButtonNamed("bDemuxTitle")->isEnabled());
  ChooseTitle(4);
  for (const char* name : {"bMakeTitle", "bDemuxTitle", "bRebuildTitle"}) {
    EXPECT_TRUE(ButtonNamed(QString::fromLatin1(name))->isEnabled()) << name;
  }
  QTreeWidget* tracks = Tree("twTracks");
  ASSERT_EQ(tracks->topLevelItemCount(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(tracks->topLevelItem(i)->checkState(0), Qt::Checked);
  EXPECT_EQ(tracks->topLevelItem(1)->text(1), QStringLiteral("DD+.6ch.stream.00.English"));
  QTreeWidget* chapters = Tree("twChapters");
  ASSERT_EQ(chapters->topLevelItemCount(), 6);
  EXPECT_EQ(chapters->topLevelItem(0)->text(1), QStringLiteral("0:00:00.000"));
  for (int i = 0; i < 6; ++i) {
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                    .match(chapters->topLevelItem(i)->text(1))
                    .hasMatch());
  }

  // A disc of one title says so in the singular.
  const std::string concert = fixture::CopyConcertDisc(work);
  if (!concert.empty()) {
    DropFile(concert);
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_EQ(label->text(), QString::fromStdString("Disc: " + concert + " (1 title)"));
  }

  // What is not a disc: the error names it.
  DropFile(work.Path());
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QString::fromStdString(work.Path()))) << errors[0].toStdString();
}

// The menu bar holds the window's actions and the disc view's.
TEST_F(DiscViewTest, TheMenuBar) {
  Start();
  QStringList menus;
  for (QAction* menu : window->menuBar()->actions()) menus << Shown(menu->text());
  EXPECT_EQ(menus, (QStringList{"File", "Actions", "Help"}));
  QStringList items;
  for (QAction* action : window->menuBar()->actions()) {
    for (QAction* item : action->menu()->actions()) {
      if (!item->isSeparator()) items << Shown(item->text()).section(QLatin1Char('\t'), 0, 0);
    }
  }
  EXPECT_EQ(items, (QStringList{"Open source…", "Open disc…", "Disc view", "Quit", "Read EVO",
                                "Read XPL", "Demux", "Rebuild", "Make Matroska…",
                                "Make the title's Matroska file…", "Demux the title",
                                "Rebuild the title", "Make every title…", "Cancel", "About"}));
  auto* open = window->findChild<QAction*>(QStringLiteral("aOpenDisc"));
  EXPECT_EQ(open->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
  Answer(disc);
  open->trigger();
  EXPECT_TRUE(Find("DiscView")->isVisible());
  EXPECT_EQ(Titles()->model()->rowCount(), 4);
}

// Title 4 from the disc view is the file vantrel-cli makes of it; then every
// title, with the progress bar showing title k of n.
TEST_F(DiscViewTest, TitleFourAndEveryTitleAsVantrelCliMakesThem) {
  if (!fixture::Installed({"mkvmerge"})) GTEST_SKIP() << "mkvmerge is not installed";
  Start();
  DropFile(disc);
  ChooseTitle(4);
  QString proposed;
  dialog = [&](QFileDialog& d) {
    proposed = QFileInfo(d.selectedFiles().value(0)).fileName();
    d.selectFile(QString::fromStdString(out + "/title4.mkv"));
    return true;
  };
  QStringList progress;
  QTimer sampler;
  auto* bar = qobject_cast<QProgressBar*>(Find("pbProgress"));
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    if (bar->isVisible()) progress << bar->text();
  });
  sampler.start(0);
  Click(Find("bMakeTitle"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(proposed, QStringLiteral("Title 04 - Episodes 1-3.mkv"));
  const fixture::Result cli =
      fixture::Capture("cd " + Quote(work.Path()) + " && " + Quote(VANTREL_CLI) +
                           " mkv disc --title 4 --no-details -o cli4.mkv",
                       work);
  ASSERT_EQ(cli.exit_code, 0) << cli.err;
  EXPECT_EQ(fixture::MkvmergeReading(out + "/title4.mkv"),
            fixture::MkvmergeReading(work.Path() + "/cli4.mkv"));
  EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](const QString& text) {
    return text.startsWith(QStringLiteral("Title 1 of 1"));
  })) << progress.join('|').toStdString();
  EXPECT_FALSE(bar->isVisible());

  progress.clear();
  const std::string every = out + "/every";
  fs::create_directories(every);
  Answer(every);
  Click(Find("bMakeEvery"));
  sampler.stop();
  // The subpictures are VobSub tracks inside the files: nothing beside them.
  EXPECT_EQ(MkvFiles(every), (std::vector<std::string>{"Title 02 - Feature Presentation.mkv",
                                                       "Title 04 - Episodes 1-3.mkv"}));
  EXPECT_EQ(fixture::MkvmergeReading(every + "/Title 04 - Episodes 1-3.mkv"),
            fixture::MkvmergeReading(work.Path() + "/cli4.mkv"));
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], QStringLiteral("2 titles were not made; the log says why."));
  const QStringList log = window->LogLines();
  EXPECT_TRUE(log.contains(QStringLiteral("Title 4 \"Episodes 1-3\": made \"") +
                           QString::fromStdString(every) + "/Title 04 - Episodes 1-3.mkv\""));
  for (const char* step : {"Title 2 of 4", "Title 4 of 4"}) {
    EXPECT_TRUE(std::any_of(
        progress.begin(), progress.end(),
        [step](const QString& text) { return text.startsWith(QString::fromLatin1(step)); }))
        << step << ": " << progress.join('|').toStdString();
  }
}

// Cancel while title 4 is made: title 2's file is whole, nothing of title 4
// is left, and no later title starts.
TEST_F(DiscViewTest, CancelLeavesOnlyFinishedFiles) {
  if (!fixture::Installed({"mkvmerge"})) GTEST_SKIP() << "mkvmerge is not installed";
  Start();
  DropFile(disc);
  Answer(out);
  answer_yes = true;
  auto* bar = qobject_cast<QProgressBar*>(Find("pbProgress"));
  QTimer canceller;
  QObject::connect(&canceller, &QTimer::timeout, [&] {
    if (bar->isVisible() && bar->text().startsWith(QStringLiteral("Title 4 of 4")) &&
        ButtonNamed("bCancel")->isEnabled()) {
      Click(Find("bCancel"));
      canceller.stop();
    }
  });
  canceller.start(0);
  Click(Find("bMakeEvery"));
  EXPECT_FALSE(canceller.isActive());
  const std::vector<std::string> files = MkvFiles(out);
  EXPECT_NE(std::find(files.begin(), files.end(), "Title 02 - Feature Presentation.mkv"),
            files.end());
  for (const std::string& name : files) {
    EXPECT_EQ(name.find("Title 04"), std::string::npos) << name;
    EXPECT_EQ(name.find("Title 02"), 0u) << name;  // no private folder left
  }
  EXPECT_TRUE(window->LogLines().contains(
      QStringLiteral("Title 4 \"Episodes 1-3\": cancelled, \"") + QString::fromStdString(out) +
      "/Title 04 - Episodes 1-3.mkv\" not made"));
}

// EPISODE_1 with its follow-on file is two of title 4's three clips: Make
// Matroska says so before the file dialog. Cancel makes nothing; Yes makes
// the whole title, as the disc view does.
TEST_F(DiscViewTest, MakeMatroskaOfAPartOfATitleOffersTheTitle) {
  if (!fixture::Installed({"mkvmerge"})) GTEST_SKIP() << "mkvmerge is not installed";
  Start();
  DropFile(disc + "/HVDVD_TS/EPISODE_1.EVO");
  DropFile(disc + "/ADV_OBJ/VPLST000.XPL");
  Click(Find("bCheck"));
  Click(Find("bReadXPL"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  window->DiscViewOf().Open(disc);  // opened, no title chosen
  ASSERT_FALSE(window->DiscViewOf().ChosenTitle());

  int dialogs = 0;
  dialog = [&](QFileDialog& d) {
    ++dialogs;
    d.selectFile(QString::fromStdString(out + "/" + "episodes.mkv"));
    return true;
  };
  question_answer = QMessageBox::Cancel;
  auto* make = window->findChild<QAction*>(QStringLiteral("aMatroska"));
  make->trigger();
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].section(QLatin1Char('\n'), 0, 0),
            QStringLiteral("Title 4 \"Episodes 1-3\", which the playlist selected, plays 3 clips "
                           "(EPISODE_1.EVO, EPISODE_2.EVO, EPISODE_3.EVO); the sources are only "
                           "EPISODE_1.EVO, EPISODE_2.EVO."));
  EXPECT_EQ(dialogs, 0);
  EXPECT_TRUE(MkvFiles(out).empty());

  question_answer = QMessageBox::Yes;
  make->trigger();
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(window->DiscViewOf().ChosenTitle(), 4);
  const nlohmann::json j = fixture::MkvmergeReading(out + "/episodes.mkv");
  EXPECT_EQ(j["container"]["properties"].value("title", ""), "Episodes 1-3");
  EXPECT_EQ(j["chapters"][0].value("num_entries", 0), 6);
  EXPECT_EQ(j["tracks"].size(), 8u);  // video, five audio, two VobSub
}

}  // namespace
}  // namespace vantrel::window_test
