// SPDX-License-Identifier: GPL-2.0-or-later
// "Make Matroska…" on the Demux button: the file the window makes after Read
// EVO and Read XPL, read back by mkvmerge and compared with what vantrel-cli
// mkv makes of the same source, playlist and selection; the progress in the
// status bar; Cancel through the Cancel control; a cancelled dialog; the
// refusals.
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "WindowFixture.h"
#include "support/TempDir.h"
#include "support/Commands.h"
#include "support/MatroskaProbe.h"

namespace vantrel::window_test {
namespace {

namespace fs = std::filesystem;
using fixture::Quote;

using fixture::FolderNames;


// The ticked slots of a kind, as vantrel-cli's --audio and --sub take them.
std::string SlotList(const std::array<bool, 16>& ticked) {
  std::string list;
  for (std::size_t slot = 0; slot < ticked.size(); ++slot) {
    if (ticked[slot]) list += (list.empty() ? "" : ",") + std::to_string(slot);
  }
  return list;
}

class MatroskaActionTest : public WindowTest {
 protected:
  void SetUp() override {
    if (!fixture::Installed({"mkvmerge"})) GTEST_SKIP() << "mkvmerge is not installed";
    if (CopySampleDisc(work).empty()) GTEST_SKIP() << "the sample disc was not made";
    disc = work.Path() + "/disc";
    playlist = disc + "/ADV_OBJ/VPLST000.XPL";
    out = work.Path() + "/out";
    fs::create_directories(out);
  }

  // Drops a source of the disc, runs Read EVO and Read XPL.
  void ReadSource(const std::string& evo) {
    Start();
    DropFile(disc + "/HVDVD_TS/" + evo);
    Click(Find("bCheck"));
    Click(Find("bReadXPL"));
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  }

  // Right-clicks the Demux button, as a user does, and picks the menu's
  // first entry. Returns the menu's actions; none when no menu opened.
  QStringList MakeFromMenu() {
    QWidget* demux = Find("bDemux");
    return ChooseFirstOfContextMenu(demux, demux->rect().center());
  }

  // Answers the dialog with this file.
  void AnswerDialog(const std::string& path) {
    dialog = [path](QFileDialog& d) {
      d.selectFile(QString::fromStdString(path));
      return true;
    };
  }

  QString Progress() const { return qobject_cast<QLabel*>(Find("StatusPanel1"))->text(); }

  fixture::TempDir work;
  std::string disc;
  std::string playlist;
  std::string out;
};

// The window's file is vantrel-cli's: the same tracks, names, languages,
// default track, chapters and segment title, the ticked subpictures as VobSub
// tracks in it, and nothing beside it. FEATURE_1 and its follow-on file are title 2 ("Feature
// Presentation", six chapters); EPISODE_1 and EPISODE_2 are only a part of
// title 4, whose names and chapters therefore stay out, as on the command
// line. A box the user unticked stays out of both.
TEST_F(MatroskaActionTest, MakesTheFileVantrelCliMakes) {
  struct Case {
    const char* evo;
    const char* mkv;
    const char* title;
    std::size_t chapter_editions;
  };
  const Case cases[] = {
      {"FEATURE_1.EVO", "FEATURE_1_FEATURE_2.mkv", "Feature Presentation", 1},
      {"EPISODE_1.EVO", "EPISODE_1_EPISODE_2.mkv", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.evo);
    ReadSource(c.evo);
    Click(BoxNamed("cbAudio00"));
    const Selection ticked = window->Model().Streams().Ticked();
    ASSERT_FALSE(ticked.audio[0]);

    const std::string folder = out + "/" + c.evo + ".window";
    fs::create_directories(folder);
    const std::string mkv = folder + "/" + c.mkv;
    AnswerDialog(mkv);
    QStringList progress;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { progress << Progress(); });
    sampler.start(0);
    const QStringList actions = MakeFromMenu();
    sampler.stop();
    EXPECT_EQ(actions, QStringList{QStringLiteral("Make &Matroska…")});
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    ASSERT_TRUE(fs::is_regular_file(mkv));
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](const QString& text) {
      return text.contains(QStringLiteral("Remaining time:"));
    })) << progress.join('|').toStdString();
    EXPECT_TRUE(window->LogLines().contains(QString::fromStdString("Creating " + mkv)));
    EXPECT_EQ(Buttons(), "11110");

    const std::string cli_folder = out + "/" + c.evo + ".cli";
    fs::create_directories(cli_folder);
    const std::string command = "cd " + Quote(cli_folder) + " && " + Quote(VANTREL_CLI) + " mkv " +
                                Quote(disc + "/HVDVD_TS/" + c.evo) + " --xpl " + Quote(playlist) +
                                " --audio " + SlotList(ticked.audio) + " --sub " +
                                SlotList(ticked.subpicture) + " >/dev/null";
    ASSERT_EQ(fixture::Run(command), 0) << command;

    EXPECT_EQ(FolderNames(folder), FolderNames(cli_folder));
    const nlohmann::json made = fixture::MkvmergeReading(mkv);
    EXPECT_EQ(made, fixture::MkvmergeReading(cli_folder + "/" + c.mkv));
    EXPECT_EQ(made["container"]["properties"].value("title", ""), c.title);
    EXPECT_EQ(made["chapters"].size(), c.chapter_editions);
    std::size_t vobsub = 0;
    for (const auto& track : made["tracks"]) vobsub += track.value("codec", "") == "VobSub";
    EXPECT_EQ(vobsub, static_cast<std::size_t>(ticked.SubpictureCount()));
    EXPECT_GE(vobsub, 1u);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{c.mkv});
    window.reset();
  }
}

// Read XPL on the sample disc selects the feature's title; a FEATURE_1.EVO of
// another disc, without a playlist, read afterwards makes a file with none of
// that title's names, languages, chapters or segment title, and the log says
// why.
TEST_F(MatroskaActionTest, AnotherDiscsSourceGetsNoNamesFromAnEarlierPlaylist) {
  ReadSource("FEATURE_1.EVO");
  const std::string other = work.Path() + "/other/HVDVD_TS/";
  fs::create_directories(other);
  fs::copy_file(disc + "/HVDVD_TS/FEATURE_1.EVO", other + "FEATURE_1.EVO");
  fs::copy_file(disc + "/HVDVD_TS/FEATURE_2.EVO", other + "FEATURE_2.EVO");
  DropFile(other + "FEATURE_1.EVO");
  Click(Find("bCheck"));
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

  const std::string mkv = out + "/Other.mkv";
  AnswerDialog(mkv);
  MakeFromMenu();
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  // The new source forgot the playlist read before it, so no title is
  // looked for.
  const nlohmann::json made = fixture::MkvmergeReading(mkv);
  EXPECT_EQ(made["container"]["properties"].value("title", ""), "");
  EXPECT_TRUE(made["chapters"].empty());
  for (const auto& track : made["tracks"]) {
    const std::string name = track["properties"].value("track_name", "");
    // The labels: "DTS.6ch.stream.01", "Subpicture.00".
    EXPECT_TRUE(name.find(".stream.") != std::string::npos || name.find("Subpicture.") == 0 ||
                name.find("Ext.Subpicture.") == 0)
        << name;
    EXPECT_EQ(track["properties"].value("language", "und"), "und") << name;
  }
}


// Cancel while mkvmerge writes asks as during Demux; Yes stops it and leaves
// no Matroska file and nothing else. A cancelled dialog does nothing at all.
TEST_F(MatroskaActionTest, CancelLeavesNoFile) {
  ReadSource("FEATURE_1.EVO");
  const std::string mkv = out + "/feature.mkv";

  QString offered;
  dialog = [&](QFileDialog& d) {
    offered = d.selectedFiles().value(0);
    return false;
  };
  const QStringList log = window->LogLines();
  const int page = window->findChild<QTabWidget*>(QStringLiteral("PageControl"))->currentIndex();
  MakeFromMenu();
  EXPECT_TRUE(offered.endsWith(QStringLiteral("/FEATURE_1_FEATURE_2.mkv")))
      << offered.toStdString();
  EXPECT_EQ(dialog_folders, QStringList{QDir::homePath()});
  EXPECT_TRUE(errors.isEmpty());
  EXPECT_EQ(window->LogLines(), log);
  EXPECT_EQ(window->findChild<QTabWidget*>(QStringLiteral("PageControl"))->currentIndex(), page);
  EXPECT_EQ(Buttons(), "11110");

  AnswerDialog(mkv);
  answer_yes = true;
  bool cancelled = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (cancelled || !state->writing_output) return;
    cancelled = true;
    Click(Find("bCancel"));
  });
  watch.start(0);
  MakeFromMenu();
  watch.stop();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(questions_asked,
            QStringList{QStringLiteral("Are you sure to stop making the Matroska file feature.mkv?")});
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_EQ(FolderNames(out), std::vector<std::string>{});
  EXPECT_TRUE(
      window->LogLines().contains(QString::fromStdString("Cancelled: " + mkv + " was not made.")));
  EXPECT_EQ(Buttons(), "11110");

  // An older file of that name stays as it was, and the log says so.
  std::ofstream(mkv) << "older";
  cancelled = false;
  watch.start(0);
  MakeFromMenu();
  watch.stop();
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(fixture::ReadText(mkv), "older");
  EXPECT_EQ(FolderNames(out), std::vector<std::string>{"feature.mkv"});
  const QStringList after = window->LogLines();
  ASSERT_GE(after.size(), 2);
  EXPECT_EQ(after[after.size() - 2].toStdString(),
            "Cancelled: " + mkv + " was not made; the older file of that name was kept.");
  // Demux still asks its own question.
  EXPECT_EQ(questions_asked.size(), 2);
  questions_asked.clear();
  const std::string demuxed = out + "/demuxed";
  fs::create_directories(demuxed);
  qobject_cast<QLineEdit*>(Find("eWorkdir"))->setText(QString::fromStdString(demuxed));
  cancelled = false;
  watch.start(0);
  Click(Find("bDemux"));
  watch.stop();
  EXPECT_EQ(questions_asked, QStringList{QStringLiteral("Are you sure to stop demuxing?")});
}

// With only subpictures ticked there is nothing for a Matroska file: said
// before a file is asked for.
TEST_F(MatroskaActionTest, SubpicturesAloneAreRefusedBeforeTheDialog) {
  ReadSource("FEATURE_1.EVO");
  for (const char* prefix : {"cbVideo", "cbAudio"}) {
    for (QCheckBox* box : window->findChildren<QCheckBox*>()) {
      if (box->objectName().startsWith(QLatin1String(prefix))) box->setChecked(false);
    }
  }
  ASSERT_TRUE(BoxNamed("cbSub00")->isChecked());
  ASSERT_TRUE(Find("bDemux")->isEnabled());
  AnswerDialog(out + "/subpictures.mkv");
  MakeFromMenu();
  EXPECT_TRUE(dialog_folders.isEmpty());
  EXPECT_EQ(errors, QStringList{QStringLiteral(
                        "No video or audio stream is selected: a Matroska file needs one.")});
  EXPECT_EQ(FolderNames(out), std::vector<std::string>{});
}

// Ctrl+M does what the menu does, and neither does anything while Demux
// cannot be pressed. Without mkvmerge, or without a Read EVO of the streams,
// the error box says so before a file is asked for.
TEST_F(MatroskaActionTest, KeyboardAndRefusals) {
  Start();
  DropFile(disc + "/HVDVD_TS/FEATURE_1.EVO");
  ASSERT_FALSE(Find("bDemux")->isEnabled());
  EXPECT_EQ(MakeFromMenu(), QStringList());
  QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(dialog_folders.isEmpty());
  EXPECT_TRUE(errors.isEmpty());

  // Read XPL alone ticks the playlist's tracks; no stream has been read.
  Click(Find("bReadXPL"));
  ASSERT_TRUE(Find("bDemux")->isEnabled());
  QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0].toStdString(), "No streams of \"" + disc +
                                         "/HVDVD_TS/FEATURE_1.EVO\" were read: press Read "
                                         "EVO first.");

  errors.clear();
  Click(Find("bCheck"));
  const std::string path = std::getenv("PATH");
  setenv("PATH", "/nonexistent", 1);
  QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].contains(QStringLiteral("\"mkvtoolnix\""))) << errors[0].toStdString();
  EXPECT_TRUE(dialog_folders.isEmpty());

  errors.clear();
  const std::string mkv = out + "/by key.mkv";
  AnswerDialog(mkv);
  QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
  EXPECT_TRUE(fs::is_regular_file(mkv));
}

// mkvmerge's warnings on damaged audio reach the log, naming the file, and a
// box says that it warned: the file is kept, but no silent success.
TEST_F(MatroskaActionTest, WarningsAreNoSilentSuccess) {
  std::ifstream in(disc + "/HVDVD_TS/EPISODE_1.EVO", std::ios::binary);
  std::string damaged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint32_t seed = 1;
  for (std::size_t i = 600000; i < 800000; ++i) {
    seed = seed * 1103515245 + 12345;
    damaged[i] = static_cast<char>(seed >> 16);
  }
  const std::string source = work.Path() + "/DAMAGED.EVO";
  std::ofstream(source, std::ios::binary) << damaged;
  Start();
  DropFile(source);
  Click(Find("bCheck"));
  for (int slot = 0; slot < 16; ++slot) {
    QCheckBox* box = BoxNamed(QStringLiteral("cbSub%1").arg(slot, 2, 10, QLatin1Char('0')));
    if (box->isChecked()) Click(box);
  }
  ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

  const std::string mkv = out + "/damaged.mkv";
  AnswerDialog(mkv);
  MakeFromMenu();
  const QString prefix = QString::fromStdString("mkvmerge warning on " + mkv + ": ");
  const QStringList log = window->LogLines();
  const auto warnings = std::count_if(log.begin(), log.end(),
                                      [&](const QString& line) { return line.startsWith(prefix); });
  EXPECT_GE(warnings, 1) << log.join('\n').toStdString();
  EXPECT_EQ(errors,
            QStringList{QString::fromStdString("mkvmerge warned (" + std::to_string(warnings) +
                                               (warnings == 1 ? " warning" : " warnings") +
                                               ", in the log); " + mkv + " was made.")});
  EXPECT_EQ(FolderNames(out), std::vector<std::string>{"damaged.mkv"});
}

}  // namespace
}  // namespace vantrel::window_test
