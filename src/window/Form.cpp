// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/Form.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "operations/Rules.h"
#include "window/Layout.h"
#include "window/Logo.h"
#include "window/Widgets.h"

namespace vantrel::window {

namespace {

// Returns the widget it was given, so a control can be created, named and stored in one
// expression.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Pads to two digits in base 10 with leading zeros: 3 gives "03" and 12 gives "12"; a longer
// number is not cut.
QString TwoDigits(int n) {
  return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The controls above and below the pages. Captions carry their mnemonic
// (Alt and the underlined letter); no two controls of the window share one.
void BuildTop(QMainWindow& window, FormControls& f) {
  // Each control below is placed through this Anchors object, which measures against kClientDesign
  // (362×325) and repositions the control on every resize of the client it is parented to.
  QWidget* client = f.client;
  auto* anchors = new Anchors(client, kClientDesign);
  // One folder icon, taken from the window's style, serves both browse buttons.
  const QIcon folder = window.style()->standardIcon(QStyle::SP_DirOpenIcon);

  f.eEVOfile = Named(new QLineEdit(client), "eEVOfile");
  // The path fields only show a path: read-only and without focus, so SetTabOrder can leave them
  // out.
  f.eEVOfile->setReadOnly(true);
  f.eEVOfile->setFocusPolicy(Qt::NoFocus);
  f.eEVOfile->setToolTip(QStringLiteral("Drop here the source EVO file"));
  // Anchored left, top and right, the field widens with the window: at design width its right gap
  // is 362 - (8 + 249) = 105 px, and that gap is kept.
  anchors->Place(f.eEVOfile, {8, 8, 249, 21}, kLeft | kTop | kRight);

  f.bbEVO = Named(new QToolButton(client), "bbEVO");
  f.bbEVO->setIcon(folder);
  f.bbEVO->setToolTip(QStringLiteral("Browse an EVO file"));
  // Anchored top and right only, the button keeps its 362 - (263 + 25) = 74 px to the right edge
  // and moves as the window widens.
  anchors->Place(f.bbEVO, {263, 6, 25, 25}, kTop | kRight);

  f.bCheck = Named(new QPushButton(QStringLiteral("Read &EVO"), client), "bCheck");
  f.bCheck->setToolTip(QStringLiteral("Read the source EVO file to detect streams"));
  f.bCheck->setDefault(true);
  anchors->Place(f.bCheck, {294, 7, 60, 25}, kTop | kRight);

  f.eXPLfile = Named(new QLineEdit(client), "eXPLfile");
  f.eXPLfile->setReadOnly(true);
  f.eXPLfile->setFocusPolicy(Qt::NoFocus);
  f.eXPLfile->setToolTip(QStringLiteral("Drop here the VPLST000.XPL"));
  anchors->Place(f.eXPLfile, {8, 40, 249, 21}, kLeft | kTop | kRight);

  f.bbXPL = Named(new QToolButton(client), "bbXPL");
  f.bbXPL->setIcon(folder);
  f.bbXPL->setToolTip(QStringLiteral("Browse the HD DVD disc's VPLST000.XPL"));
  anchors->Place(f.bbXPL, {263, 38, 25, 25}, kTop | kRight);

  f.bReadXPL = Named(new QPushButton(QStringLiteral("Read &XPL"), client), "bReadXPL");
  f.bReadXPL->setToolTip(QStringLiteral("Read the XPL file to detect stream infos"));
  anchors->Place(f.bReadXPL, {294, 38, 60, 25}, kTop | kRight);

  f.PageControl = Named(new QTabWidget(client), "PageControl");
  // Only the tab bar gets the NarrowTabs style; the pages keep the window's style.
  f.PageControl->tabBar()->setStyle(new NarrowTabs(&window));
  // kAll makes the pages take up any growth on both axes, keeping 8 px to the right edge and 325 -
  // 288 = 37 px to the bottom.
  anchors->Place(f.PageControl, {8, 69, 346, 219}, kAll);

  f.bDemux = Named(new QPushButton(QStringLiteral("&Demux"), client), "bDemux");
  // A bold copy of the button's own font, set on Demux alone.
  QFont bold = f.bDemux->font();
  bold.setBold(true);
  f.bDemux->setFont(bold);
  f.bDemux->setToolTip(QStringLiteral("Demux the source EVO to streams"));
  // Left and bottom anchors keep Demux 325 - (294 + 25) = 6 px above the bottom edge at any
  // height.
  anchors->Place(f.bDemux, {8, 294, 60, 25}, kLeft | kBottom);

  f.bRebuild = Named(new QPushButton(QStringLiteral("&Rebuild"), client), "bRebuild");
  anchors->Place(f.bRebuild, {74, 294, 60, 25}, kLeft | kBottom);

  f.imLogo = Named(new QLabel(client), "imLogo");
  // The badge is drawn at run time at exactly the size of its place, 125×31.
  f.imLogo->setPixmap(HdDvdBadge(125, 31));
  f.imLogo->setToolTip(QStringLiteral("HD DVD logo :-)"));
  // Anchored to neither left nor right, the logo's x is kept as it is on resize, so its horizontal
  // place is left to the window (LogoLeft).
  anchors->Place(f.imLogo, {kLogoLeft, 292, 125, 31}, kBottom);

  f.bCancel = Named(new QPushButton(QStringLiteral("&Cancel"), client), "bCancel");
  f.bCancel->setToolTip(QStringLiteral("You can stop the actual process"));
  anchors->Place(f.bCancel, {294, 294, 60, 25}, kRight | kBottom);

  // All five push buttons start disabled; autoDefault lets Enter press whichever one has focus.
  for (QPushButton* button : {f.bCheck, f.bReadXPL, f.bDemux, f.bRebuild, f.bCancel}) {
    button->setAutoDefault(true);  // Enter presses the focused button
    button->setEnabled(false);
  }
}

// The page is created without a parent and addTab reparents it into the tab widget. A tooltip,
// when given, goes on both the page and its tab; nullptr sets neither.
QWidget* AddPage(QTabWidget* pages, const char* name, const char* caption, const char* tooltip) {
  auto* widget = Named(new QWidget, name);
  const int index = pages->addTab(widget, QString::fromLatin1(caption));
  if (tooltip) {
    widget->setToolTip(QString::fromLatin1(tooltip));
    pages->setTabToolTip(index, QString::fromLatin1(tooltip));
  }
  return widget;
}

void BuildStatusPage(FormControls& f) {
  QWidget* status = AddPage(f.PageControl, "tsStatus", "&Status", nullptr);
  // Controls on a page are anchored against kPageDesign (338×191), not the client size.
  auto* anchors = new Anchors(status, kPageDesign);
  f.bClear = Named(new QPushButton(QStringLiteral("C&lear"), status), "bClear");
  f.bClear->setAutoDefault(true);
  anchors->Place(f.bClear, {299, 3, 36, 18}, kTop | kRight);
  f.mMessage = Named(new QPlainTextEdit(status), "mMessage");
  f.mMessage->setReadOnly(true);
  f.mMessage->setLineWrapMode(QPlainTextEdit::NoWrap);
  f.mMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  f.mMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The message box fills the page below Clear: at design height its bottom gap is 191 - (27 +
  // 164) = 0.
  anchors->Place(f.mMessage, {0, 27, 338, 164}, kAll);
}

// The three pages of stream boxes.
void BuildStreamPages(FormControls& f) {
  // One page of stream boxes: its tab, the object-name prefix and caption of its boxes, and the
  // array in FormControls that receives them.
  struct BoxPage {
    const char* name;
    const char* caption;
    const char* tooltip;
    const char* prefix;
    const char* text;
    StreamBox** boxes;
    int count;
  };
  const BoxPage box_pages[] = {
      {"tsVideo", "&Video", "Check the desired video stream", "cbVideo", "Video stream",
       f.cbVideo.data(), 8},
      {"tsAudio", "&Audio", "Check the desired audio streams", "cbAudio", "Audio stream",
       f.cbAudio.data(), 16},
      {"tsSubpicture", "S&ubpicture", "Check the desired subpicture streams", "cbSub",
       "Subpicture", f.cbSub.data(), 16},
  };
  // Each page is filled with boxes in two columns of eight: slot / 8 picks the column and slot % 8
  // the row, so slot 11 lands at x 165, y 75. The Video page's eight boxes only use the first
  // column.
  for (const BoxPage& p : box_pages) {
    QWidget* widget = AddPage(f.PageControl, p.name, p.caption, p.tooltip);
    for (int slot = 0; slot < p.count; ++slot) {
      // Video boxes are numbered with one digit, the others with two.
      const QString name =
          QString::fromLatin1(p.prefix) + (p.count == 8 ? QString::number(slot) : TwoDigits(slot));
      // Every box on a page carries the same caption and starts disabled.
      auto* box = new StreamBox(QString::fromLatin1(p.text), widget);
      box->setObjectName(name);
      box->setGeometry(QRect(QPoint(kBoxColumns[slot / 8], kBoxRows[slot % 8]), kBoxSize));
      box->setEnabled(false);
      // Writes through the pointer from data(), filling f.cbVideo, f.cbAudio or f.cbSub; count
      // matches each array's size (8, 16, 16).
      p.boxes[slot] = box;
    }
  }
  // Subpicture boxes from slot 1 on carry the page's tooltip on the box itself.
  for (int slot = 1; slot < 16; ++slot) {
    f.cbSub[slot]->setToolTip(QStringLiteral("Check the desired subpicture streams"));
  }
}

// The playlist tree and text.
void BuildXplPage(FormControls& f) {
  QWidget* xpl = AddPage(f.PageControl, "tsXPL", "X&PL", nullptr);
  // Neither pane can be collapsed, and each keeps at least 50 px (set below).
  f.splXPL = Named(new TreeSplitter(Qt::Horizontal, xpl), "splXPL");
  f.splXPL->setChildrenCollapsible(false);
  f.tvXPL = Named(new QTreeWidget(f.splXPL), "tvXPL");
  f.tvXPL->setHeaderHidden(true);
  f.tvXPL->setIndentation(19);
  f.tvXPL->setSelectionMode(QAbstractItemView::ExtendedSelection);
  f.tvXPL->setToolTip(QStringLiteral("Infos from your XPL file"));
  f.tvXPL->setMinimumWidth(50);
  // The tree starts with one top-level item per StartTree node, showing only its text.
  for (const auto& node : StartTree().nodes) {
    f.tvXPL->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(node.text)}));
  }
  f.mXPL = Named(new QPlainTextEdit(f.splXPL), "mXPL");
  f.mXPL->setFont(PlaylistFont());
  f.mXPL->setLineWrapMode(QPlainTextEdit::NoWrap);
  f.mXPL->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  f.mXPL->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  f.mXPL->setToolTip(QStringLiteral("This is your XPL file (part of it)"));
  f.mXPL->setMinimumWidth(50);
  // When the splitter grows, all extra width goes to the text pane and the tree keeps its width.
  f.splXPL->setStretchFactor(0, 0);
  f.splXPL->setStretchFactor(1, 1);
  (new Anchors(xpl, kPageDesign))->Place(f.splXPL, {0, 0, 338, 191}, kAll);
}

void BuildOptionsPage(FormControls& f) {
  QWidget* options = AddPage(f.PageControl, "tsOption", "&Options", nullptr);
  auto* group = Named(new QGroupBox(options), "gbFile");
  // The group has a fixed geometry and is not anchored, so the Options page does not reflow on
  // resize.
  group->setGeometry(3, 0, 320, 78);
  // Creates a line edit inside the group with its start text and design rectangle.
  auto field = [group](const char* name, const char* text, QRect rect) {
    auto* edit = Named(new QLineEdit(QString::fromLatin1(text), group), name);
    edit->setGeometry(rect);
    return edit;
  };
  f.lVideoExt =
      Named(new QLabel(QStringLiteral("Extensions (video, audio, subtitle)"), group), "lVideoExt");
  f.eVideoExt = field("eVideoExt", "mpv", {182, 16, 38, 21});
  f.eAudioExt = field("eAudioExt", "mpa", {226, 16, 38, 21});
  f.eSubExt = field("eSubExt", "sup", {270, 16, 38, 21});
  f.eSubExt->setToolTip(QStringLiteral("This is real .sup format, don't change!"));
  for (QLineEdit* edit : {f.eVideoExt, f.eAudioExt, f.eSubExt}) {
    // Each extension field takes at most kExtensionLimit (5) characters; the validator is parented
    // to its field.
    edit->setValidator(new TypingLimit(kExtensionLimit, edit));
  }
  // The label may use 182 - 13 - 3 = 166 px, leaving a 3 px gap before the first extension field;
  // a wider caption wraps and is centred on that field's row.
  FitLabel(f.lVideoExt, {13, 19}, 182 - 13 - 3, f.eVideoExt->geometry());
  f.lWorkdir = Named(new QLabel(QStringLiteral("Output folder"), group), "lWorkdir");
  f.eWorkdir = field("eWorkdir", "", {84, 45, 224, 21});
  f.eWorkdir->setToolTip(QStringLiteral("Destination directory for the demuxed streams"));
  // The room here is 84 - 12 - 3 = 69 px, up to the output-folder field.
  FitLabel(f.lWorkdir, {12, 48}, 84 - 12 - 3, f.eWorkdir->geometry());

  // Each option starts checked, at x 3 and the given y, sized to its caption.
  auto option = [options](const char* name, const char* caption, int y, const char* tooltip) {
    auto* box = Named(new QCheckBox(QString::fromLatin1(caption), options), name);
    box->setToolTip(QString::fromLatin1(tooltip));
    box->setChecked(true);
    box->move(3, y);
    box->adjustSize();
    return box;
  };
  f.cbContinue =
      option("cbContinue", "Co&ntinue with second  EVO", 84,
             "Demux continues with FEATURE_2.EVO (if it exists) after finishing FEATURE_1.EVO");
  f.cbFastCheck = option("cbFastCheck", "&Fast EVO checking", 107,
                         "Read EVO checks only the first ~300 MB of the file");
  f.cbCountFr = option("cbCountFr", "Count fra&mes", 130,
                       "Works only if the process hasn't cancelled by Fast EVO checking");
  f.cbDetails = option("cbDetails", "Detailed &info", 153, "Detailed information about streams");
}

void BuildStatusBar(QMainWindow& window, FormControls& f) {
  f.StatusBar = Named(new QStatusBar(&window), "StatusBar");
  // Fixed at kStatusBarHeight (21 px) with no size grip; the panels widget below takes the bar's
  // whole width through stretch 1.
  f.StatusBar->setSizeGripEnabled(false);
  f.StatusBar->setFixedHeight(kStatusBarHeight);
  window.setStatusBar(f.StatusBar);
  f.panels = new StatusPanels(f.StatusBar);
  f.StatusBar->addWidget(f.panels, 1);
}

void BuildDialogs(QMainWindow& window, FormControls& f) {
  f.odEVOfile = Named(new QFileDialog(&window, QStringLiteral("Choose the EVO file to demux")),
                      "odEVOfile");
  f.odEVOfile->setOption(QFileDialog::DontUseNativeDialog);
  f.odEVOfile->setOption(QFileDialog::DontResolveSymlinks);
  // Only an existing file can be accepted, and symlinks are shown as links rather than their
  // targets.
  f.odEVOfile->setFileMode(QFileDialog::ExistingFile);
  f.odEVOfile->setAcceptMode(QFileDialog::AcceptOpen);
  // Name filters of the dialog's own file list ignore letter case, so
  // "*.evo" lists FEATURE_1.EVO too.
  f.odEVOfile->setNameFilters(
      {QStringLiteral("EVOB files (HD DVD) (*.evo)"), QStringLiteral("VOB files (DVD) (*.vob)")});
  f.odEVOfile->setDefaultSuffix(QStringLiteral("EVO"));
  f.odEVOfile->setSizeGripEnabled(true);
  CloseCompletionWithDialog(f.odEVOfile);

  f.odXPL = Named(new QFileDialog(&window), "odXPL");
  f.odXPL->setOption(QFileDialog::DontUseNativeDialog);
  f.odXPL->setFileMode(QFileDialog::ExistingFile);
  f.odXPL->setAcceptMode(QFileDialog::AcceptOpen);
  // The filter's pattern is the name VPLST000.XPL itself, so the list shows that file alone.
  f.odXPL->setNameFilters({QStringLiteral("XPL (VPLST000.XPL)")});
  f.odXPL->setDefaultSuffix(QStringLiteral("xpl"));
  f.odXPL->setSizeGripEnabled(true);
  CloseCompletionWithDialog(f.odXPL);
}

// The path fields are skipped.
void SetTabOrder(QMainWindow& window, const FormControls& f) {
  // Focus runs through the EVO row, the XPL row, Demux, Rebuild, the pages and Cancel; the path
  // fields, which take no focus, and the logo are left out.
  QWidget* const order[] = {f.bbEVO,  f.bCheck,   f.bbXPL,         f.bReadXPL,
                            f.bDemux, f.bRebuild, f.PageControl, f.bCancel};
  // Chains neighbouring pairs: the eight widgets give seven setTabOrder calls.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    window.setTabOrder(order[i], order[i + 1]);
  }
}

}  // namespace

// The order matters: client must be the central widget before BuildTop places controls in it, and
// BuildTop creates PageControl before the pages are added (Status, Video, Audio, Subpicture, XPL,
// Options). Tab order comes last, once every control exists.
FormControls BuildForm(QMainWindow& window) {
  FormControls f;
  f.client = Named(new QWidget(&window), "client");
  window.setCentralWidget(f.client);
  BuildTop(window, f);
  BuildStatusPage(f);
  BuildStreamPages(f);
  BuildXplPage(f);
  BuildOptionsPage(f);
  // The Status page, added first, is shown at start.
  f.PageControl->setCurrentIndex(0);
  BuildStatusBar(window, f);
  BuildDialogs(window, f);
  SetTabOrder(window, f);
  // FormControls holds plain pointers; the widgets belong to the window through their Qt parents.
  return f;
}

}  // namespace vantrel::window
