#include "window/Main.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QValidator>
#include <QWindow>
#include <algorithm>
#include <exception>
#include <vector>

#include "engine/FileNames.h"
#include "window/Logo.h"
#include "window/Settings.h"
#include "window/TitleActions.h"

using vantrel::Button;
using vantrel::Kind;
using vantrel::Page;

namespace {

constexpr char kApplicationTitle[] = "HD DVD Vantrel";
constexpr int kMinimumOuterWidth = 370;
constexpr int kMinimumOuterHeight = 380;
constexpr QSize kClientDesign(362, 325);  // the client area above the status bar
constexpr QSize kPageDesign(338, 191);    // the client area of a page
constexpr int kStatusBarHeight = 21;

// The logo's left edge follows the window's outer width.
constexpr int kLogoLeft = 153;
constexpr int kLogoCentringWidth = 432;
constexpr int kLogoHalfWidth = 63;

// The rows of the stream boxes on their pages, and the two columns.
constexpr int kBoxRows[8] = {9, 31, 53, 75, 98, 120, 142, 165};
constexpr int kBoxColumns[2] = {9, 165};
constexpr QSize kBoxSize(140, 17);

enum Anchor { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kAll = 15 };

// Keeps each control's distances to the anchored edges of its parent as
// they are at design size. A control anchored to neither side of an axis
// keeps its position on that axis.
class Anchors : public QObject {
 public:
  Anchors(QWidget* parent, QSize design) : QObject(parent), design_(design) {
    parent->installEventFilter(this);
  }

  void Place(QWidget* widget, QRect rect, int anchors) {
    widget->setGeometry(rect);
    items_.push_back({widget, rect, anchors});
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) Apply(static_cast<QResizeEvent*>(event)->size());
    return false;
  }

 private:
  struct Item {
    QWidget* widget;
    QRect design;
    int anchors;
  };

  // One axis: position and extent from the design values and the parent's
  // new extent.
  static void Axis(int anchors, int low, int high, int start, int extent, int design_extent,
                   int parent, int current, int& position, int& size) {
    const int far_distance = design_extent - (start + extent);
    position = start;
    size = extent;
    if ((anchors & low) && (anchors & high)) {
      size = qMax(0, parent - far_distance - start);
    } else if (anchors & high) {
      position = parent - far_distance - extent;
    } else if (!(anchors & low)) {
      position = current;
    }
  }

  void Apply(QSize size) {
    for (const Item& item : items_) {
      int x, y, w, h;
      Axis(item.anchors, kLeft, kRight, item.design.x(), item.design.width(), design_.width(),
           size.width(), item.widget->x(), x, w);
      Axis(item.anchors, kTop, kBottom, item.design.y(), item.design.height(), design_.height(),
           size.height(), item.widget->y(), y, h);
      item.widget->setGeometry(x, y, w, h);
    }
  }

  QSize design_;
  std::vector<Item> items_;
};

// The playlist splitter keeps the tree at its set width when the page
// changes size; the text box takes the rest.
class TreeSplitter : public QSplitter {
 public:
  using QSplitter::QSplitter;
  std::function<void()> on_resize;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QSplitter::resizeEvent(event);
    if (on_resize) on_resize();
  }
};

// A status panel whose text, when it does not fit, ends in "…".
class StatusPanel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    painter.drawText(room, int(alignment()),
                     fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
  }
};

// The two status panels: panel 0 as wide as set, panel 1 from there to the
// right edge. When both texts do not fit, panel 0 gives up room, so that
// progress and the remaining time in panel 1 stay readable.
class StatusPanels : public QWidget {
 public:
  explicit StatusPanels(QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < 2; ++i) {
      panels[i] = new StatusPanel(this);
      panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
      panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }

  void SetFirstWidth(int width) {
    first_width = width;
    Arrange();
  }

  void Arrange() {
    int first = first_width;
    const int second_needed = panels[1]->sizeHint().width();
    if (first + kGap + second_needed > width()) {
      first = qMax(qMin(first, kLeastFirst), width() - kGap - second_needed);
    }
    panels[0]->setGeometry(0, 0, first, height());
    const int second = first + kGap;
    panels[1]->setGeometry(second, 0, qMax(0, width() - second), height());
  }

  QLabel* panels[2] = {};
  int first_width = 40;

 protected:
  void resizeEvent(QResizeEvent*) override { Arrange(); }

 private:
  static constexpr int kGap = 2;
  static constexpr int kLeastFirst = 40;  // panel 0 keeps a few letters
};

// Tabs with less space beside their captions, so that all six pages fit the
// design width of the page control.
class NarrowTabs : public QProxyStyle {
 public:
  explicit NarrowTabs(QObject* owner) { setParent(owner); }
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_TabBarTabHSpace) return 14;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// Typing stops at a number of characters, while a longer text set by the
// program (a loaded setting) is shown in full and can be shortened: the line
// edit takes back only an edit that turns acceptable text into text that is
// too long.
class TypingLimit : public QValidator {
 public:
  TypingLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  State validate(QString& input, int&) const override {
    return input.size() <= limit_ ? Acceptable : Invalid;
  }

 private:
  int limit_;
};

constexpr int kExtensionLimit = 5;

QFont WindowFont() {
  QFont font = QFontDatabase::hasFamily(QStringLiteral("Tahoma"))
                   ? QFont(QStringLiteral("Tahoma"))
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(8);
  return font;
}

QFont PlaylistFont() {
  QFont font = QFontDatabase::hasFamily(QStringLiteral("Courier New"))
                   ? QFont(QStringLiteral("Courier New"))
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(8);
  return font;
}

// A label that has to fit the room left of its field: a wider font than the
// one the layout was made for is narrowed, then made smaller, until it fits.
void FitLabel(QLabel* label, int room) {
  QFont font = label->font();
  const int stretches[] = {QFont::Unstretched, QFont::SemiCondensed, QFont::Condensed};
  for (int stretch : stretches) {
    font.setStretch(stretch);
    if (QFontMetrics(font).horizontalAdvance(label->text()) <= room) break;
  }
  while (QFontMetrics(font).horizontalAdvance(label->text()) > room && font.pointSizeF() > 6) {
    font.setPointSizeF(font.pointSizeF() - 0.5);
  }
  label->setFont(font);
  label->adjustSize();
}

// Paths travel to the operations in the file system's own encoding.
std::string FromPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}
QString ToPath(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QString TwoDigits(int n) {
  return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The enable state that the rules and the operations give a control. While
// an operation runs, the controls that take no input then are shown
// disabled; at its end each gets this state back.
const char* const kEnabledProperty = "enabledByRules";

// Where a file dialog opens when no folder is remembered.
QString StartFolder(const std::string& folder) {
  return folder.empty() ? QDir::homePath() : ToPath(folder);
}

}  // namespace

TfMain::TfMain(vantrel::AppState& state, QWidget* parent)
    : QMainWindow(parent),
      settingsPath(SettingsFilePath()),
      state_(state),
      controls_(state, *this, vantrel::Reporter(*this)) {
  setObjectName(QStringLiteral("fMain"));
  setWindowTitle(QStringLiteral("Vantrel %1 (after a classic DVD demultiplexer)")
                     .arg(QStringLiteral(VANTREL_VERSION)));
  setWindowIcon(QIcon(vantrel::ProgramIcon(64)));
  setFont(WindowFont());

  errorBox = [this](const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), text,
                    QMessageBox::Ok, this);
    box.exec();
  };
  confirmStop = [] {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"),
                    QStringLiteral("Are you sure to stop demuxing?"),
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  };
  runDialog = [](QFileDialog& dialog) { return dialog.exec() == QDialog::Accepted; };

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);
  BuildTop(client);
  BuildPages();
  BuildStatusBar();
  BuildDialogs();
  SetTabOrder();
  new vantrel::ChapterMenu(*this, tvXPL_);

  // Drops of files on a control that takes text drops count as drops on the
  // window.
  for (QWidget* child : client->findChildren<QWidget*>()) {
    if (child->acceptDrops()) child->installEventFilter(this);
  }

  // What an operation leaves alone while it runs: the buttons that would
  // start another one, browsing and the stream boxes. Cancel, Clear, the
  // pages and the options stay usable.
  busy_blocked_ = {bCheck_, bReadXPL_, bDemux_, bRebuild_, bbEVO_, bbXPL_};
  for (QCheckBox* box : cbVideo_) busy_blocked_.push_back(box);
  for (QCheckBox* box : cbAudio_) busy_blocked_.push_back(box);
  for (QCheckBox* box : cbSub_) busy_blocked_.push_back(box);
  for (QWidget* control : busy_blocked_) SetControlEnabled(control, control->isEnabled());
  SetControlEnabled(bCancel_, false);

  resize(kMinimumOuterWidth, kMinimumOuterHeight);
  setMinimumSize(kMinimumOuterWidth, kMinimumOuterHeight);
  move(0, 0);
}

TfMain::~TfMain() = default;

void TfMain::BuildTop(QWidget* client) {
  auto* anchors = new Anchors(client, kClientDesign);
  const QIcon folder = style()->standardIcon(QStyle::SP_DirOpenIcon);

  eEVOfile_ = Named(new QLineEdit(client), "eEVOfile");
  eEVOfile_->setReadOnly(true);
  eEVOfile_->setFocusPolicy(Qt::NoFocus);
  eEVOfile_->setToolTip(QStringLiteral("Drop here the source EVO file"));
  anchors->Place(eEVOfile_, {8, 8, 249, 21}, kLeft | kTop | kRight);

  bbEVO_ = Named(new QToolButton(client), "bbEVO");
  bbEVO_->setIcon(folder);
  bbEVO_->setToolTip(QStringLiteral("Browse an EVO file"));
  anchors->Place(bbEVO_, {263, 6, 25, 25}, kTop | kRight);

  bCheck_ = Named(new QPushButton(QStringLiteral("Read EVO"), client), "bCheck");
  bCheck_->setToolTip(QStringLiteral("Read the source EVO file to detect streams"));
  bCheck_->setDefault(true);
  anchors->Place(bCheck_, {294, 7, 60, 25}, kTop | kRight);

  eXPLfile_ = Named(new QLineEdit(client), "eXPLfile");
  eXPLfile_->setReadOnly(true);
  eXPLfile_->setFocusPolicy(Qt::NoFocus);
  eXPLfile_->setToolTip(QStringLiteral("Drop here the VPLST000.XPL"));
  anchors->Place(eXPLfile_, {8, 40, 249, 21}, kLeft | kTop | kRight);

  bbXPL_ = Named(new QToolButton(client), "bbXPL");
  bbXPL_->setIcon(folder);
  bbXPL_->setToolTip(QStringLiteral("Browse the HD DVD disc's VPLST000.XPL"));
  anchors->Place(bbXPL_, {263, 38, 25, 25}, kTop | kRight);

  bReadXPL_ = Named(new QPushButton(QStringLiteral("Read XPL"), client), "bReadXPL");
  bReadXPL_->setToolTip(QStringLiteral("Read the XPL file to detect stream infos"));
  anchors->Place(bReadXPL_, {294, 38, 60, 25}, kTop | kRight);

  PageControl_ = Named(new QTabWidget(client), "PageControl");
  PageControl_->tabBar()->setStyle(new NarrowTabs(this));
  anchors->Place(PageControl_, {8, 69, 346, 219}, kAll);

  bDemux_ = Named(new QPushButton(QStringLiteral("Demux"), client), "bDemux");
  QFont bold = bDemux_->font();
  bold.setBold(true);
  bDemux_->setFont(bold);
  bDemux_->setToolTip(QStringLiteral("Demux the source EVO to streams"));
  anchors->Place(bDemux_, {8, 294, 60, 25}, kLeft | kBottom);

  bRebuild_ = Named(new QPushButton(QStringLiteral("Rebuild"), client), "bRebuild");
  anchors->Place(bRebuild_, {74, 294, 60, 25}, kLeft | kBottom);

  imLogo_ = Named(new QLabel(client), "imLogo");
  imLogo_->setPixmap(vantrel::HdDvdBadge(125, 31));
  imLogo_->setToolTip(QStringLiteral("HD DVD logo :-)"));
  anchors->Place(imLogo_, {kLogoLeft, 292, 125, 31}, kBottom);

  bCancel_ = Named(new QPushButton(QStringLiteral("Cancel"), client), "bCancel");
  bCancel_->setToolTip(QStringLiteral("You can stop the actual process"));
  anchors->Place(bCancel_, {294, 294, 60, 25}, kRight | kBottom);

  for (QPushButton* button : {bCheck_, bReadXPL_, bDemux_, bRebuild_, bCancel_}) {
    button->setAutoDefault(true);  // Enter presses the focused button
    button->setEnabled(false);
  }

  connect(bbEVO_, &QToolButton::clicked, this, &TfMain::bbEVOClick);
  connect(bbXPL_, &QToolButton::clicked, this, &TfMain::bbXPLClick);
  connect(bCheck_, &QPushButton::clicked, this,
          [this] { RunOperation([this] { controls_.bCheckClick(read_options_); }); });
  connect(bReadXPL_, &QPushButton::clicked, this,
          [this] { RunOperation([this] { controls_.bReadXPLClick(); }); });
  connect(bDemux_, &QPushButton::clicked, this, [this] {
    RunOperation(
        [this] { controls_.bDemuxClick(read_options_, ExtensionsShown(), OutputFolder()); });
  });
  connect(bRebuild_, &QPushButton::clicked, this, [this] {
    RunOperation([this] { controls_.bRebuildClick(read_options_, OutputFolder()); });
  });
  connect(bCancel_, &QPushButton::clicked, this, &TfMain::bCancelClick);
}

void TfMain::BuildPages() {
  auto page = [this](const char* name, const char* caption, const char* tooltip) {
    auto* widget = Named(new QWidget, name);
    const int index = PageControl_->addTab(widget, QString::fromLatin1(caption));
    if (tooltip) {
      widget->setToolTip(QString::fromLatin1(tooltip));
      PageControl_->setTabToolTip(index, QString::fromLatin1(tooltip));
    }
    return widget;
  };

  // Status: the message log.
  QWidget* status = page("tsStatus", "Status", nullptr);
  auto* status_anchors = new Anchors(status, kPageDesign);
  bClear_ = Named(new QPushButton(QStringLiteral("Clear"), status), "bClear");
  bClear_->setAutoDefault(true);
  status_anchors->Place(bClear_, {299, 3, 36, 18}, kTop | kRight);
  mMessage_ = Named(new QPlainTextEdit(status), "mMessage");
  mMessage_->setReadOnly(true);
  mMessage_->setLineWrapMode(QPlainTextEdit::NoWrap);
  mMessage_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mMessage_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  status_anchors->Place(mMessage_, {0, 27, 338, 164}, kAll);
  connect(bClear_, &QPushButton::clicked, this, &TfMain::bClearClick);

  // The three pages of stream boxes.
  struct BoxPage {
    vantrel::Kind kind;
    const char* name;
    const char* caption;
    const char* tooltip;
    const char* prefix;
    const char* text;
    QCheckBox** boxes;
    int count;
  };
  const BoxPage box_pages[] = {
      {Kind::Video, "tsVideo", "Video", "Check the desired video stream", "cbVideo", "Video stream",
       cbVideo_.data(), 8},
      {Kind::Audio, "tsAudio", "Audio", "Check the desired audio streams", "cbAudio",
       "Audio stream", cbAudio_.data(), 16},
      {Kind::Subpicture, "tsSubpicture", "Subpicture", "Check the desired subpicture streams",
       "cbSub", "Subpicture", cbSub_.data(), 16},
  };
  for (const BoxPage& p : box_pages) {
    QWidget* widget = page(p.name, p.caption, p.tooltip);
    for (int slot = 0; slot < p.count; ++slot) {
      // Video boxes are numbered with one digit, the others with two.
      const QString name =
          QString::fromLatin1(p.prefix) + (p.count == 8 ? QString::number(slot) : TwoDigits(slot));
      auto* box = new QCheckBox(QString::fromLatin1(p.text), widget);
      box->setObjectName(name);
      box->setGeometry(QRect(QPoint(kBoxColumns[slot / 8], kBoxRows[slot % 8]), kBoxSize));
      box->setEnabled(false);
      connect(box, &QCheckBox::toggled, this, [this, kind = p.kind, slot](bool ticked) {
        if (!showing_slot_) controls_.Tick(kind, slot, ticked);
      });
      p.boxes[slot] = box;
    }
  }
  for (int slot = 1; slot < 16; ++slot) {
    cbSub_[slot]->setToolTip(QStringLiteral("Check the desired subpicture streams"));
  }

  // XPL: the playlist tree and text.
  QWidget* xpl = page("tsXPL", "XPL", nullptr);
  auto* splitter = new TreeSplitter(Qt::Horizontal, xpl);
  splXPL_ = Named(static_cast<QSplitter*>(splitter), "splXPL");
  splXPL_->setChildrenCollapsible(false);
  tvXPL_ = Named(new QTreeWidget(splXPL_), "tvXPL");
  tvXPL_->setHeaderHidden(true);
  tvXPL_->setIndentation(19);
  tvXPL_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tvXPL_->setToolTip(QStringLiteral("Infos from your XPL file"));
  tvXPL_->setMinimumWidth(50);
  for (const auto& node : vantrel::StartTree().nodes) {
    tvXPL_->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(node.text)}));
  }
  mXPL_ = Named(new QPlainTextEdit(splXPL_), "mXPL");
  mXPL_->setFont(PlaylistFont());
  mXPL_->setLineWrapMode(QPlainTextEdit::NoWrap);
  mXPL_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mXPL_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mXPL_->setToolTip(QStringLiteral("This is your XPL file (part of it)"));
  mXPL_->setMinimumWidth(50);
  splXPL_->setStretchFactor(0, 0);
  splXPL_->setStretchFactor(1, 1);
  splitter->on_resize = [this] { ApplyTreeWidth(); };
  connect(splXPL_, &QSplitter::splitterMoved, this,
          [this] { tree_width_ = splXPL_->sizes().value(0, tree_width_); });
  (new Anchors(xpl, kPageDesign))->Place(splXPL_, {0, 0, 338, 191}, kAll);

  // Options.
  QWidget* options = page("tsOption", "Options", nullptr);
  auto* group = Named(new QGroupBox(options), "gbFile");
  group->setGeometry(3, 0, 320, 78);
  auto* video_label =
      Named(new QLabel(QStringLiteral("Extensions (video, audio, subtitle)"), group), "lVideoExt");
  video_label->move(13, 19);
  FitLabel(video_label, 182 - 13 - 3);
  auto field = [group](const char* name, const char* text, QRect rect) {
    auto* edit = Named(new QLineEdit(QString::fromLatin1(text), group), name);
    edit->setGeometry(rect);
    return edit;
  };
  eVideoExt_ = field("eVideoExt", "mpv", {182, 16, 38, 21});
  eAudioExt_ = field("eAudioExt", "mpa", {226, 16, 38, 21});
  eSubExt_ = field("eSubExt", "sup", {270, 16, 38, 21});
  eSubExt_->setToolTip(QStringLiteral("This is real .sup format, don't change!"));
  for (QLineEdit* edit : {eVideoExt_, eAudioExt_, eSubExt_}) {
    edit->setValidator(new TypingLimit(kExtensionLimit, edit));
  }
  auto* workdir_label = Named(new QLabel(QStringLiteral("Output folder"), group), "lWorkdir");
  workdir_label->move(12, 48);
  FitLabel(workdir_label, 84 - 12 - 3);
  eWorkdir_ = field("eWorkdir", "", {84, 45, 224, 21});
  eWorkdir_->setToolTip(QStringLiteral("Destination directory for the demuxed streams"));

  auto option = [options](const char* name, const char* caption, int y, const char* tooltip) {
    auto* box = Named(new QCheckBox(QString::fromLatin1(caption), options), name);
    box->setToolTip(QString::fromLatin1(tooltip));
    box->setChecked(true);
    box->move(3, y);
    box->adjustSize();
    return box;
  };
  cbContinue_ =
      option("cbContinue", "Continue with second  EVO", 84,
             "Demux continues with FEATURE_2.EVO (if it exists) after finishing FEATURE_1.EVO");
  cbFastCheck_ = option("cbFastCheck", "Fast EVO checking", 107,
                        "Read EVO checks only the first ~300 MB of the file");
  cbCountFr_ = option("cbCountFr", "Count frames", 130,
                      "Works only if the process hasn't cancelled by Fast EVO checking");
  cbDetails_ = option("cbDetails", "Detailed info", 153, "Detailed information about streams");
  // The read options follow the boxes at once: a pass reads them while it runs.
  const std::pair<QCheckBox*, bool vantrel::ReadOptions::*> read_options[] = {
      {cbContinue_, &vantrel::ReadOptions::continue_series},
      {cbFastCheck_, &vantrel::ReadOptions::fast_check},
      {cbCountFr_, &vantrel::ReadOptions::count_frames},
      {cbDetails_, &vantrel::ReadOptions::details}};
  for (const auto& [box, option] : read_options) {
    read_options_.*option = box->isChecked();
    connect(box, &QCheckBox::toggled, this,
            [this, option = option](bool checked) { read_options_.*option = checked; });
  }

  PageControl_->setCurrentIndex(0);
}

void TfMain::BuildStatusBar() {
  StatusBar_ = Named(new QStatusBar(this), "StatusBar");
  StatusBar_->setSizeGripEnabled(false);
  StatusBar_->setFixedHeight(kStatusBarHeight);
  setStatusBar(StatusBar_);
  auto* panels = new StatusPanels(StatusBar_);
  StatusBar_->addWidget(panels, 1);
  panels_ = {panels->panels[0], panels->panels[1]};
  slog("Ready", 0);
  slog("Select or drop an EVO file to demux", 1);
  StatusBar_->setToolTip(QStringLiteral(" Select or drop an EVO file to demux"));
}

void TfMain::BuildDialogs() {
  odEVOfile_ =
      Named(new QFileDialog(this, QStringLiteral("Choose the EVO file to demux")), "odEVOfile");
  odEVOfile_->setOption(QFileDialog::DontUseNativeDialog);
  odEVOfile_->setOption(QFileDialog::DontResolveSymlinks);
  odEVOfile_->setFileMode(QFileDialog::ExistingFile);
  odEVOfile_->setAcceptMode(QFileDialog::AcceptOpen);
  // Name filters of the dialog's own file list ignore letter case, so
  // "*.evo" lists FEATURE_1.EVO too.
  odEVOfile_->setNameFilters(
      {QStringLiteral("EVOB files (HD DVD) (*.evo)"), QStringLiteral("VOB files (DVD) (*.vob)")});
  odEVOfile_->setDefaultSuffix(QStringLiteral("EVO"));
  odEVOfile_->setSizeGripEnabled(true);

  odXPL_ = Named(new QFileDialog(this), "odXPL");
  odXPL_->setOption(QFileDialog::DontUseNativeDialog);
  odXPL_->setFileMode(QFileDialog::ExistingFile);
  odXPL_->setAcceptMode(QFileDialog::AcceptOpen);
  odXPL_->setNameFilters({QStringLiteral("XPL (VPLST000.XPL)")});
  odXPL_->setDefaultSuffix(QStringLiteral("xpl"));
  odXPL_->setSizeGripEnabled(true);
}

void TfMain::SetTabOrder() {
  const QWidget* order[] = {bbEVO_,  bCheck_,   bbXPL_,       bReadXPL_,
                            bDemux_, bRebuild_, PageControl_, bCancel_};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    setTabOrder(const_cast<QWidget*>(order[i]), const_cast<QWidget*>(order[i + 1]));
  }
}

// --- events ---

void TfMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  // FormShow: the window takes dropped files from now on.
  shown_ = true;
  setAcceptDrops(true);
  UpdateMinimumSize();
  activateWindow();
  // Without a window manager no activation may ever arrive; the first
  // activation then runs once the show has been handled.
  QTimer::singleShot(0, this, &TfMain::FormActivate);
}

void TfMain::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && shown_) FormActivate();
}

void TfMain::FormActivate() {
  if (activated_) return;
  activated_ = true;
  // First start: the minimum outer size at the screen's top left corner.
  ApplyOuter(QRect(0, 0, kMinimumOuterWidth, kMinimumOuterHeight));
  try {
    if (!settingsPath.isEmpty()) RegRead(*this, settingsPath);
    controls_.Resetcbs();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
  if (!open_at_start_.isEmpty()) DropPath(std::exchange(open_at_start_, QString()));
  emit started();
}

void TfMain::closeEvent(QCloseEvent* event) {
  if (busy_) {
    // The operation stops at its next hand-back and closes its files; the
    // window closes after it.
    state_.cancel_requested = true;
    close_pending_ = true;
    event->ignore();
    return;
  }
  if (!saved_ && activated_ && !settingsPath.isEmpty()) {
    saved_ = true;
    try {
      RegWrite(*this, settingsPath);
    } catch (const std::exception& error) {
      ShowError(error.what());
    }
  }
  event->accept();
}

void TfMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
  FollowFrame();
}

void TfMain::FormResize() {
  const int outer_width = frameGeometry().width();
  const int left = outer_width <= kLogoCentringWidth ? kLogoLeft : outer_width / 2 - kLogoHalfWidth;
  imLogo_->move(left, imLogo_->y());
}

void TfMain::keyPressEvent(QKeyEvent* event) {
  // Enter that no control took presses the default button, Read EVO.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      event->modifiers() == Qt::NoModifier) {
    if (bCheck_->isEnabled()) bCheck_->click();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TfMain::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfMain::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfMain::dropEvent(QDropEvent* event) {
  if (busy_ || !event->mimeData()->hasUrls()) {
    event->ignore();
    return;
  }
  WMDropFiles(event->mimeData());
  event->acceptProposedAction();
}

bool TfMain::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!drag->mimeData()->hasUrls()) break;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop:
      if (!static_cast<QDropEvent*>(event)->mimeData()->hasUrls()) break;
      dropEvent(static_cast<QDropEvent*>(event));
      return true;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TfMain::WMDropFiles(const QMimeData* data) {
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      DropPath(url.toLocalFile());
      return;
    }
  }
}

void TfMain::DropPath(const QString& path) {
  if (busy_) return;
  const std::string extension = vantrel::UpperAscii(vantrel::Extension(FromPath(path)));
  if (extension == ".EVO" || extension == ".VOB") {
    controls_.EVOadj(FromPath(path));
  } else if (extension == ".XPL") {
    controls_.XPLadj(FromPath(path));
  } else {
    ShowError("Cannot open file \"" + FromPath(path) +
              "\". Not an EVO or VOB source or an XPL playlist");
  }
}

void TfMain::OpenAtStart(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  if (activated_) {
    DropPath(full);
  } else {
    open_at_start_ = full;
  }
}

// A cancelled dialog changes nothing.
void TfMain::bbEVOClick() {
  if (busy_) return;
  odEVOfile_->setDirectory(StartFolder(controls_.Names().source_dir));
  if (!evo_dialog_file_.isEmpty()) odEVOfile_->selectFile(QFileInfo(evo_dialog_file_).fileName());
  if (!runDialog(*odEVOfile_)) return;
  evo_dialog_file_ = odEVOfile_->selectedFiles().value(0);
  controls_.EVOadj(FromPath(evo_dialog_file_));
  if (bCheck_->isEnabled()) bCheck_->setFocus();
  controls_.Resetcbs();
}

void TfMain::bbXPLClick() {
  if (busy_) return;
  odXPL_->setDirectory(StartFolder(controls_.Names().playlist_dir));
  if (!xpl_dialog_file_.isEmpty()) odXPL_->selectFile(QFileInfo(xpl_dialog_file_).fileName());
  if (!runDialog(*odXPL_)) return;
  xpl_dialog_file_ = odXPL_->selectedFiles().value(0);
  controls_.XPLadj(FromPath(xpl_dialog_file_));
}

void TfMain::bCancelClick() {
  if (state_.writing_output) {
    if (confirmStop()) state_.cancel_requested = true;
  } else {
    state_.cancel_requested = true;
  }
}

void TfMain::bClearClick() {
  mMessage_->clear();
  log_line_count_ = 0;
}

void TfMain::RunOperation(const std::function<void()>& operation) {
  if (busy_) return;
  busy_ = true;
  ShowBusy();
  std::string error;
  bool failed = false;
  try {
    operation();  // the operation has closed its files when it returns or throws
  } catch (const std::exception& e) {
    failed = true;
    error = e.what();
  }
  busy_ = false;
  ShowBusy();
  vantrel::ShowStreamDelays(cbAudio_, cbSub_, controls_);
  if (failed) ShowError(error);
  if (close_pending_) close();
}

vantrel::Extensions TfMain::ExtensionsShown() const {
  vantrel::Extensions extensions;
  extensions.video = eVideoExt_->text().toStdString();
  extensions.audio = eAudioExt_->text().toStdString();
  extensions.subpicture = eSubExt_->text().toStdString();
  return extensions;
}

std::string TfMain::OutputFolder() const {
  return FromPath(eWorkdir_->text());
}

void TfMain::SetControlEnabled(QWidget* control, bool enabled) {
  control->setProperty(kEnabledProperty, enabled);
  const bool blocked = busy_ && std::find(busy_blocked_.begin(), busy_blocked_.end(), control) !=
                                    busy_blocked_.end();
  control->setEnabled(enabled && !blocked);
}

bool TfMain::ControlEnabled(const QWidget* control) const {
  return control->property(kEnabledProperty).toBool();
}

void TfMain::ShowBusy() {
  for (QWidget* control : busy_blocked_) control->setEnabled(!busy_ && ControlEnabled(control));
}

void TfMain::ShowError(const std::string& message) {
  errorBox(QString::fromStdString(vantrel::ErrorBoxText(message)));
}

// The minimum size counts the window manager's frame.
void TfMain::UpdateMinimumSize() {
  const QMargins frame = FrameMargins();
  setMinimumSize(qMax(0, kMinimumOuterWidth - frame.left() - frame.right()),
                 qMax(0, kMinimumOuterHeight - frame.top() - frame.bottom()));
}

// --- the outer bounds ---
//
// Size and position are kept as the outer bounds, frame included. Under X11
// the window manager frames the window some time after it is shown, often
// after the settings were applied: until then the frame counts as nothing,
// so the bounds are applied once more, with the real frame, when it arrives.

QMargins TfMain::FrameMargins() const {
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                  outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

QRect TfMain::OuterBounds() const {
  // Until the bounds are applied again for a frame that came after them,
  // they are what the window is about to get.
  return frame_settled_ || FrameMargins() == applied_frame_ ? frameGeometry() : outer_;
}

void TfMain::ApplyOuter(const QRect& outer) {
  outer_ = QRect(outer.topLeft(),
                 outer.size().expandedTo(QSize(kMinimumOuterWidth, kMinimumOuterHeight)));
  applied_frame_ = FrameMargins();
  if (!applied_frame_.isNull()) frame_settled_ = true;
  UpdateMinimumSize();
  resize(outer_.size().shrunkBy(applied_frame_));
  // The frame's top left corner, whether or not the frame is known yet.
  if (QWindow* handle = windowHandle()) {
    handle->setFramePosition(outer_.topLeft());
  } else {
    move(outer_.topLeft());
  }
}

void TfMain::FollowFrame() {
  if (frame_settled_ || !shown_ ||
      (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
    return;
  }
  if (FrameMargins() != applied_frame_) ApplyOuter(outer_);
}

void TfMain::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  FollowFrame();
}

// --- window values for the settings ---

int TfMain::WindowStateValue() const {
  if (isMaximized()) return 2;
  if (isMinimized()) return 1;
  return 0;
}

void TfMain::SetWindowStateValue(int value) {
  Qt::WindowStates states = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (value == 1) states |= Qt::WindowMinimized;
  if (value == 2) {
    states |= Qt::WindowMaximized;
    // While the window manager maximises a new window it may report it as
    // normal for a moment; sizing it for its frame then would end the
    // maximised state. It keeps the bounds as applied.
    frame_settled_ = true;
  }
  setWindowState(states);
}

QRect TfMain::SetOuterBounds(const QRect& outer) {
  ApplyOuter(outer);
  return outer_;
}

void TfMain::SetOuterWidth(int width) {
  QRect outer = OuterBounds();
  outer.setWidth(width);
  ApplyOuter(outer);
}

void TfMain::SetTreeWidth(int width) {
  tree_width_ = width;
  ApplyTreeWidth();
}

void TfMain::ApplyTreeWidth() {
  const int total = splXPL_->width() - splXPL_->handleWidth();
  if (total <= 0) return;
  splXPL_->setSizes({tree_width_, qMax(0, total - tree_width_)});
}

QStringList TfMain::LogLines() const {
  if (log_line_count_ == 0) return {};
  return mMessage_->toPlainText().split(QLatin1Char('\n'));
}

// --- the controls ---

QCheckBox* TfMain::Box(Kind kind, int slot) const {
  switch (kind) {
    case Kind::Video:
      return cbVideo_.at(slot);
    case Kind::Audio:
      return cbAudio_.at(slot);
    case Kind::Subpicture:
      break;
  }
  return cbSub_.at(slot);
}

void TfMain::ShowSlot(Kind kind, int slot, const vantrel::SlotChoice& choice) {
  QCheckBox* box = Box(kind, slot);
  SetControlEnabled(box, choice.enabled);
  box->setText(QString::fromStdString(choice.label));
  if (choice.tooltip) box->setToolTip(QString::fromStdString(*choice.tooltip));
  vantrel::ShowStreamDelay(box, controls_, kind, slot);
  showing_slot_ = true;
  box->setChecked(choice.ticked);
  showing_slot_ = false;
}

// --- the roles the operations report through ---

void TfMain::log(const std::string& text) {
  // A new last line, also when the log is empty and the text is empty.
  QTextCursor cursor(mMessage_->document());
  cursor.movePosition(QTextCursor::End);
  if (log_line_count_ > 0) cursor.insertBlock();
  cursor.insertText(QString::fromStdString(text));
  ++log_line_count_;
  mMessage_->verticalScrollBar()->setValue(mMessage_->verticalScrollBar()->maximum());
}

void TfMain::slog(const std::string& text, int panel) {
  if (panel != 0 && panel != 1) return;
  const QString shown = QLatin1Char(' ') + QString::fromStdString(text);
  QLabel* label = panels_[panel];
  label->setText(shown);
  const int width = StatusBar_->fontMetrics().horizontalAdvance(shown + QLatin1Char('a'));
  auto* panels = static_cast<StatusPanels*>(label->parentWidget());
  if (panel == 0) {
    panels->SetFirstWidth(width);
  } else {
    StatusBar_->setToolTip(QString::fromStdString(text));
    panels->Arrange();
  }
  StatusBar_->repaint();
}

void TfMain::HandBack() {
  QCoreApplication::processEvents();
}

void TfMain::Repaint() {
  repaint();
}

void TfMain::SetCancelEnabled(bool enabled) {
  SetControlEnabled(bCancel_, enabled);
}

// --- ControlsView ---

QPushButton* TfMain::ButtonOf(Button button) const {
  switch (button) {
    case Button::ReadEvo:
      return bCheck_;
    case Button::ReadXpl:
      return bReadXPL_;
    case Button::Demux:
      return bDemux_;
    case Button::Rebuild:
      break;
  }
  return bRebuild_;
}

void TfMain::ShowButton(Button button, bool enabled) {
  SetControlEnabled(ButtonOf(button), enabled);
}

void TfMain::ShowPage(Page page) {
  PageControl_->setCurrentIndex(static_cast<int>(page));
}

void TfMain::ShowSourcePath(const std::string& path) {
  eEVOfile_->setText(ToPath(path));
}

void TfMain::ShowPlaylistPath(const std::string& path) {
  eXPLfile_->setText(ToPath(path));
}

void TfMain::ShowSourceDialogFolder(const std::string& folder) {
  odEVOfile_->setDirectory(ToPath(folder));
}

void TfMain::ShowPlaylistDialog(const std::string& folder, const std::string& file_name) {
  odXPL_->setDirectory(ToPath(folder));
  xpl_dialog_file_ = ToPath(file_name);
}

void TfMain::ShowXplLines(const std::vector<std::string>& lines) {
  QStringList text;
  text.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& line : lines) text << QString::fromStdString(line);
  mXPL_->setPlainText(text.join(QLatin1Char('\n')));
}

void TfMain::ShowXplTree(const vantrel::XplTree& tree) {
  tvXPL_->clear();
  for (const auto& node : tree.nodes) {
    auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(node.text)});
    for (const std::string& child : node.children) {
      item->addChild(new QTreeWidgetItem(QStringList{QString::fromStdString(child)}));
    }
    tvXPL_->addTopLevelItem(item);  // collapsed, as added
  }
}
