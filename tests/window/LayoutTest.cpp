// SPDX-License-Identifier: GPL-2.0-or-later
// The controls as the user meets them: names, kinds, places, texts, tooltips,
// start states, pages, tab order, the logo and the file dialogs.
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <filesystem>

#include "WindowFixture.h"

namespace vantrel::window_test {
namespace {

using LayoutTest = WindowTest;

// One row of the table below: the object name, the Qt class it must inherit, its geometry, the
// text a push button shows with its mnemonic removed, its tooltip and whether it starts enabled.
struct Control {
  const char* name;
  const char* kind;
  // A negative x means the left edge is not compared; the test then takes the widget's own x.
  QRect at600x500;  // geometry with the window's client area 600 x 500
  // Read only when the widget is a QPushButton, so the null entries of the edits, pages, logo and
  // status bar are never compared.
  const char* text;
  const char* tooltip;
  bool enabled;
};

// Design: client 362 x 346 with a 21-pixel status bar; at 600 x 500 the
// right-anchored controls move by 238 and the bottom-anchored ones by 154.
const Control kControls[] = {
    {"eEVOfile", "QLineEdit", {8, 8, 487, 21}, "", "Drop here the source EVO file", true},
    {"bbEVO", "QToolButton", {501, 6, 25, 25}, "", "Browse an EVO file", true},
    {"bCheck",
     "QPushButton",
     {532, 7, 60, 25},
     "Read EVO",
     "Read the source EVO file to detect streams",
     false},
    {"eXPLfile", "QLineEdit", {8, 40, 487, 21}, "", "Drop here the VPLST000.XPL", true},
    {"bbXPL", "QToolButton", {501, 38, 25, 25}, "", "Browse the HD DVD disc's VPLST000.XPL", true},
    {"bReadXPL",
     "QPushButton",
     {532, 38, 60, 25},
     "Read XPL",
     "Read the XPL file to detect stream infos",
     false},
    {"PageControl", "QTabWidget", {8, 69, 584, 373}, nullptr, "", true},
    {"bDemux", "QPushButton", {8, 448, 60, 25}, "Demux", "Demux the source EVO to streams", false},
    {"bRebuild", "QPushButton", {74, 448, 60, 25}, "Rebuild", "", false},
    {"imLogo", "QLabel", {-1, 446, 125, 31}, nullptr, "HD DVD logo :-)", true},
    {"bCancel",
     "QPushButton",
     {532, 448, 60, 25},
     "Cancel",
     "You can stop the actual process",
     false},
    {"StatusBar",
     "QStatusBar",
     {0, 479, 600, 21},
     nullptr,
     " Select or drop an EVO file to demux",
     true},
};

// Sizes the window so that its client area under the menu bar is 600 x 500, then checks every row
// of kControls against the widget of that name.
TEST_F(LayoutTest, ControlsKeepTheirAnchorsTextsAndStartStates) {
  TfMain& w = Start();
  EXPECT_EQ(w.windowTitle().toStdString(),
            std::string("Vantrel ") + VANTREL_VERSION + " (after a classic DVD demultiplexer)");
  // The menu bar above the client area takes its own height.
  const int menu = w.menuBar()->height();
  // The requested height adds the menu bar's height so that the client area alone is 500 pixels
  // tall, the size the table's geometries assume.
  w.resize(600, 500 + menu);
  // Lets the resize and the layout that follows it run before any geometry is read.
  QCoreApplication::processEvents();
  for (const Control& c : kControls) {
    SCOPED_TRACE(c.name);
    QWidget* widget = Find(QString::fromLatin1(c.name));
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(widget->inherits(c.kind));
    QRect expected = c.at600x500;
    // The status bar is placed in the window's own coordinates, below the menu bar, while the
    // table gives it within the client area; the menu's height bridges the two.
    if (widget == w.statusBar()) expected.translate(0, menu);
    // Only the logo's top, width and height are checked here; its left edge depends on the window
    // width and is checked in LogoFollowsTheWindowWidth.
    if (expected.x() < 0) expected.moveLeft(widget->x());  // the logo: see below
    EXPECT_EQ(widget->geometry(), expected);
    EXPECT_EQ(widget->toolTip().toStdString(), c.tooltip);
    EXPECT_EQ(widget->isEnabled(), c.enabled);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      EXPECT_EQ(Shown(button->text()).toStdString(), c.text);
    }
    // The path fields start empty, are read-only and never take focus, so Tab passes over them
    // (see TabOrder).
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      EXPECT_TRUE(edit->isReadOnly());
      EXPECT_EQ(edit->focusPolicy(), Qt::NoFocus);
      EXPECT_EQ(edit->text(), QString());
    }
  }
  // Read EVO is the default button; Demux alone of the two action buttons is bold.
  EXPECT_TRUE(ButtonNamed("bCheck")->isDefault());
  EXPECT_TRUE(ButtonNamed("bDemux")->font().bold());
  EXPECT_FALSE(ButtonNamed("bRebuild")->font().bold());
  EXPECT_EQ(qobject_cast<QTabWidget*>(Find("PageControl"))->currentIndex(), 0);
  EXPECT_FALSE(qobject_cast<QToolButton*>(Find("bbEVO"))->icon().isNull());
  const QPixmap logo = qobject_cast<QLabel*>(Find("imLogo"))->pixmap();
  EXPECT_EQ(logo.size(), QSize(125, 31));
  EXPECT_TRUE(logo.hasAlphaChannel());
  // The logo is 125 x 31 with an alpha channel, and its top left pixel is fully transparent.
  EXPECT_EQ(logo.toImage().pixelColor(0, 0).alpha(), 0);  // a transparent corner

  // The message log fills the Status page below Clear, which keeps to the
  // top right corner.
  QWidget* page = Find("tsStatus");
  // Clear sits 3 pixels from the page's right and top edges: 39 is its width of 36 plus that
  // margin. The log then starts at y 27, below Clear's bottom at 21.
  EXPECT_EQ(Find("bClear")->geometry(), QRect(page->width() - 39, 3, 36, 18));
  EXPECT_EQ(Find("mMessage")->geometry(), QRect(0, 27, page->width(), page->height() - 27));
}

TEST_F(LayoutTest, FontsAreTahomaOrTheDesktopSansSerifAt8Points) {
  TfMain& w = Start();
  // Tahoma when the system has it, otherwise the desktop's general font; every listed control must
  // use that family at 8 points.
  const QString family = QFontDatabase::hasFamily(QStringLiteral("Tahoma"))
                             ? QStringLiteral("Tahoma")
                             : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
  for (const char* name : {"bCheck", "mMessage", "cbAudio07", "eWorkdir", "StatusBar"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Find(QString::fromLatin1(name))->font().family(), family);
    EXPECT_EQ(Find(QString::fromLatin1(name))->font().pointSize(), 8);
  }
  const QFont xpl = Find("mXPL")->font();
  EXPECT_EQ(xpl.pointSize(), 8);
  const QFontMetrics metrics(xpl);
  // Equal advances for 'i' and 'M' show that the playlist text box uses a fixed-pitch font,
  // whatever its family.
  EXPECT_EQ(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('M'));
  (void)w;
}

// Create, not Start: the boxes are first checked as built, with their design captions, before the
// window's first activation renames them.
TEST_F(LayoutTest, SixPagesAndFortyStreamBoxes) {
  TfMain& w = Create();
  auto* pages = qobject_cast<QTabWidget*>(Find("PageControl"));
  const char* names[] = {"tsStatus", "tsVideo", "tsAudio", "tsSubpicture", "tsXPL", "tsOption"};
  const char* captions[] = {"Status", "Video", "Audio", "Subpicture", "XPL", "Options"};
  const char* tips[] = {"",
                        "Check the desired video stream",
                        "Check the desired audio streams",
                        "Check the desired subpicture streams",
                        "",
                        ""};
  ASSERT_EQ(pages->count(), 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(pages->widget(i)->objectName().toStdString(), names[i]);
    EXPECT_EQ(Shown(pages->tabText(i)).toStdString(), captions[i]);
    EXPECT_EQ(pages->widget(i)->toolTip().toStdString(), tips[i]);
  }

  struct Kind {
    const char* page;
    const char* prefix;
    int count;
    const char* caption;
    const char* reset;
  };
  const Kind kinds[] = {{"tsVideo", "cbVideo", 8, "Video stream", "No video stream"},
                        {"tsAudio", "cbAudio", 16, "Audio stream", "No audio stream"},
                        {"tsSubpicture", "cbSub", 16, "Subpicture", "No subpicture"}};
  // The y of each of the eight rows. Boxes 0 to 7 fill the left column at x 9 and boxes 8 to 15
  // the right one at x 165, so cbAudio10 is at (165, 53).
  const int rows[] = {9, 31, 53, 75, 98, 120, 142, 165};
  // Video boxes take one digit, cbVideo0 to cbVideo7; audio and subpicture boxes take two,
  // cbAudio00 to cbAudio15 and cbSub00 to cbSub15.
  auto box_name = [](const Kind& k, int n) {
    return QString::fromLatin1(k.prefix) +
           (k.count == 8 ? QString::number(n) : QStringLiteral("%1").arg(n, 2, 10, QChar('0')));
  };
  for (const Kind& k : kinds) {
    for (int n = 0; n < k.count; ++n) {
      QCheckBox* box = BoxNamed(box_name(k, n));
      ASSERT_NE(box, nullptr);
      SCOPED_TRACE(box->objectName().toStdString());
      EXPECT_EQ(box->parentWidget()->objectName().toStdString(), k.page);
      EXPECT_EQ(box->geometry(), QRect(n < 8 ? 9 : 165, rows[n % 8], 140, 17));
      EXPECT_EQ(box->text().toStdString(), k.caption);
      EXPECT_FALSE(box->isEnabled());
      EXPECT_FALSE(box->isChecked());
      // Only the subpicture boxes after the first carry the page's tooltip; cbSub00 and every
      // video and audio box have none.
      const bool sub_tip = std::string(k.prefix) == "cbSub" && n > 0;
      EXPECT_EQ(box->toolTip().toStdString(),
                sub_tip ? "Check the desired subpicture streams" : "");
    }
  }

  // The first activation resets them to their no-stream captions.
  Start();
  for (const Kind& k : kinds) {
    for (int n = 0; n < k.count; ++n) {
      EXPECT_EQ(BoxNamed(box_name(k, n))->text().toStdString(), k.reset);
    }
  }

  // The playlist page: tree of four empty nodes, the text box beside it.
  auto* tree = qobject_cast<QTreeWidget*>(Find("tvXPL"));
  ASSERT_EQ(tree->topLevelItemCount(), 4);
  const char* nodes[] = {"Video", "Audio", "Subpicture", "Chapter"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(tree->topLevelItem(i)->text(0).toStdString(), nodes[i]);
    EXPECT_EQ(tree->topLevelItem(i)->childCount(), 0);
  }
  EXPECT_EQ(tree->indentation(), 19);
  EXPECT_EQ(tree->toolTip().toStdString(), "Infos from your XPL file");
  auto* xpl = qobject_cast<QPlainTextEdit*>(Find("mXPL"));
  EXPECT_FALSE(xpl->isReadOnly());
  EXPECT_EQ(xpl->toolTip().toStdString(), "This is your XPL file (part of it)");
  // The playlist page is shown first so that its children have their laid-out sizes: the tree 96
  // wide at the left edge, the text box reaching the page's right edge.
  pages->setCurrentIndex(4);
  QCoreApplication::processEvents();
  EXPECT_EQ(tree->width(), 96);
  EXPECT_EQ(tree->x(), 0);
  EXPECT_EQ(xpl->geometry().right(), Find("tsXPL")->width() - 1);
  (void)w;
}

// Each field lives in the gbFile group box at a fixed place, with its default text; all of them
// are editable.
TEST_F(LayoutTest, OptionsPageDefaults) {
  Start();
  struct Field {
    const char* name;
    QRect rect;
    const char* text;
    const char* tooltip;
  };
  const Field fields[] = {
      {"eVideoExt", {182, 16, 38, 21}, "mpv", ""},
      {"eAudioExt", {226, 16, 38, 21}, "mpa", ""},
      {"eSubExt", {270, 16, 38, 21}, "sup", "This is real .sup format, don't change!"},
      {"eWorkdir", {84, 45, 224, 21}, "", "Destination directory for the demuxed streams"},
  };
  for (const Field& f : fields) {
    auto* edit = qobject_cast<QLineEdit*>(Find(QString::fromLatin1(f.name)));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->parentWidget()->objectName(), QStringLiteral("gbFile"));
    EXPECT_EQ(edit->geometry(), f.rect) << f.name;
    EXPECT_EQ(edit->text().toStdString(), f.text);
    EXPECT_EQ(edit->toolTip().toStdString(), f.tooltip);
    EXPECT_FALSE(edit->isReadOnly());
  }
  // Typing stops at five characters.
  for (const char* name : {"eVideoExt", "eAudioExt", "eSubExt"}) {
    auto* edit = qobject_cast<QLineEdit*>(Find(QString::fromLatin1(name)));
    // The Options page is shown before each field is focused, because a widget on a hidden page
    // cannot take focus and would miss the keys.
    window->ShowPage(Page::Options);
    edit->setFocus();
    // The cursor goes after the three-letter default, so "mpv" plus "xyzw" would be seven
    // characters; the fields stop at five, as in "mpvxy".
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("xyzw"));
    EXPECT_EQ(edit->text().size(), 5) << name;
  }
  EXPECT_EQ(Find("gbFile")->geometry(), QRect(3, 0, 320, 78));
  EXPECT_EQ(qobject_cast<QGroupBox*>(Find("gbFile"))->title(), QString());
  EXPECT_EQ(qobject_cast<QLabel*>(Find("lVideoExt"))->text().toStdString(),
            "Extensions (video, audio, subtitle)");
  EXPECT_EQ(qobject_cast<QLabel*>(Find("lWorkdir"))->text().toStdString(), "Output folder");

  struct Option {
    const char* name;
    int y;
    const char* caption;
    const char* tooltip;
  };
  // Each option box sits 23 pixels below the one before it, starts checked and enabled; the double
  // space in the first caption is part of the expected text.
  const Option options[] = {
      {"cbContinue", 84, "Continue with second  EVO",
       "Demux continues with FEATURE_2.EVO (if it exists) after finishing FEATURE_1.EVO"},
      {"cbFastCheck", 107, "Fast EVO checking",
       "Read EVO checks only the first ~300 MB of the file"},
      {"cbCountFr", 130, "Count frames",
       "Works only if the process hasn't cancelled by Fast EVO checking"},
      {"cbDetails", 153, "Detailed info", "Detailed information about streams"},
  };
  for (const Option& o : options) {
    QCheckBox* box = BoxNamed(QString::fromLatin1(o.name));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->pos(), QPoint(3, o.y));
    EXPECT_EQ(Shown(box->text()).toStdString(), o.caption);
    EXPECT_EQ(box->toolTip().toStdString(), o.tooltip);
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(box->isEnabled());
  }
}

TEST_F(LayoutTest, TabOrder) {
  Start();
  const char* order[] = {"bbEVO",  "bCheck",   "bbXPL",       "bReadXPL",
                         "bDemux", "bRebuild", "PageControl", "bCancel"};
  // Walk the focus chain from bbEVO and keep the controls of interest.
  QStringList seen;
  QWidget* widget = Find("bbEVO");
  // The walk follows nextInFocusChain from bbEVO and records each named control the first time it
  // is met, so the list shows the order in which Tab reaches them. The 500-step bound ends the
  // loop even when the chain never reaches all eight.
  for (int i = 0; i < 500 && seen.size() < 8; ++i, widget = widget->nextInFocusChain()) {
    for (const char* name : order) {
      if (widget->objectName() == QLatin1String(name) && !seen.contains(name)) seen << name;
    }
  }
  QStringList expected;
  for (const char* name : order) expected << name;
  EXPECT_EQ(seen, expected);
}

TEST_F(LayoutTest, LogoFollowsTheWindowWidth) {
  TfMain& w = Start();
  const struct {
    int width;
    int left;
  } cases[] = {{370, 153}, {432, 153}, {433, 153}, {500, 187}, {1001, 437}};
  for (const auto& c : cases) {
    // SetOuterWidth sets the frame width, borders included, which the ASSERT confirms before the
    // logo's place is read.
    w.SetOuterWidth(c.width);
    QCoreApplication::processEvents();
    ASSERT_EQ(w.frameGeometry().width(), c.width);
    EXPECT_EQ(Find("imLogo")->x(), c.left) << "width " << c.width;
    // At every width the logo's bottom stays 3 pixels above the client area's bottom edge.
    EXPECT_EQ(Find("imLogo")->geometry().bottom(), Find("client")->height() - 3);
  }
}

TEST_F(LayoutTest, MinimumSize) {
  TfMain& w = Start();
  // The window starts at its minimum frame size, 370 x 380, and a resize to 100 x 100 leaves it at
  // that size.
  EXPECT_EQ(w.frameGeometry().size(), QSize(370, 380));
  w.resize(100, 100);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.frameGeometry().size(), QSize(370, 380));
}

TEST_F(LayoutTest, FileDialogs) {
  Create();
  auto* evo = window->findChild<QFileDialog*>(QStringLiteral("odEVOfile"));
  auto* xpl = window->findChild<QFileDialog*>(QStringLiteral("odXPL"));
  ASSERT_NE(evo, nullptr);
  ASSERT_NE(xpl, nullptr);
  EXPECT_EQ(evo->windowTitle().toStdString(), "Choose the EVO file to demux");
  EXPECT_EQ(evo->nameFilters(), (QStringList{QStringLiteral("EVOB files (HD DVD) (*.evo)"),
                                             QStringLiteral("VOB files (DVD) (*.vob)")}));
  EXPECT_EQ(evo->defaultSuffix(), QStringLiteral("EVO"));
  EXPECT_EQ(evo->fileMode(), QFileDialog::ExistingFile);
  EXPECT_TRUE(evo->testOption(QFileDialog::DontResolveSymlinks));
  // The non-native dialog is what lets the test below find the dialog's QFileSystemModel among its
  // children.
  EXPECT_TRUE(evo->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(xpl->nameFilters(), QStringList{QStringLiteral("XPL (VPLST000.XPL)")});
  EXPECT_EQ(xpl->fileMode(), QFileDialog::ExistingFile);

  // The source dialog lists ".EVO" and ".evo" files alike, and nothing else.
  fixture::TempDir dir;
  for (const char* name : {"FEATURE_1.EVO", "feature_2.evo", "notes.txt", "menu.VOB"}) {
    dir.Write(name, std::vector<uint8_t>{0});
  }
  // The dialog's file model is read directly, so the check needs no file list to be drawn.
  auto* model = evo->findChild<QFileSystemModel*>();
  ASSERT_NE(model, nullptr);
  evo->setDirectory(QString::fromStdString(dir.Path()));
  const QModelIndex root = model->index(QString::fromStdString(dir.Path()));
  // Two rows show that the directory has been read; the extra wait lets the model add any rows
  // still coming in the background.
  ASSERT_TRUE(WaitFor([&] { return model->rowCount(root) >= 2; }));
  QTest::qWait(100);  // the model fills in the background
  QStringList listed;
  for (int row = 0; row < model->rowCount(root); ++row) {
    const QModelIndex index = model->index(row, 0, root);
    // A filter hides a file or leaves it in the model disabled.
    if (model->flags(index) & Qt::ItemIsEnabled) listed << model->fileName(index);
  }
  listed.sort();
  // Only the first filter is applied, and it matches without regard to case: both EVO files are
  // listed, while notes.txt and menu.VOB are hidden or disabled.
  EXPECT_EQ(listed,
            (QStringList{QStringLiteral("FEATURE_1.EVO"), QStringLiteral("feature_2.evo")}));
}

}  // namespace
}  // namespace vantrel::window_test
