// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <exception>

#include "engine/FileNames.h"
#include "window/About.h"
#include "window/DiscView.h"
#include "window/Layout.h"
#include "window/Logo.h"
#include "window/MatroskaAction.h"
#include "window/Paths.h"
#include "window/Placement.h"
#include "window/Settings.h"
#include "window/TitleActions.h"
#include "window/Widgets.h"

using vantrel::Kind;
using vantrel::window::FromPath;
using vantrel::window::ToPath;

namespace {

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
  setFont(vantrel::window::WindowFont());

  errorBox = [this](const QString& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(vantrel::window::kApplicationTitle),
                    text, QMessageBox::Ok, this);
    box.exec();
  };
  confirmStop = [](const QString& question) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), question,
                    QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
  };
  runDialog = [](QFileDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
  aboutBox = [this] { vantrel::window::OpenAboutBox(this); };
  questionBox = [this](const QString& text) {
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(vantrel::window::kApplicationTitle),
                    text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec();
  };

  f_ = vantrel::window::BuildForm(*this);
  placement_ = new vantrel::window::Placement(*this);
  slog("Ready", 0);
  slog("Select or drop an EVO file to demux", 1);
  f_.StatusBar->setToolTip(QStringLiteral(" Select or drop an EVO file to demux"));
  Connect();
  AddShortcuts();
  new vantrel::ChapterMenu(*this, f_.tvXPL);
  matroska_ = new vantrel::MatroskaAction(*this, f_.bDemux);
  disc_view_ = new vantrel::DiscView(*this);

  // Drops of files on a control that takes text drops count as drops on the
  // window.
  for (QWidget* child : f_.client->findChildren<QWidget*>()) {
    if (child->acceptDrops()) child->installEventFilter(this);
  }

  // What an operation leaves alone while it runs: the buttons that would
  // start another one, browsing and the stream boxes. Cancel, Clear, the
  // pages and the options stay usable.
  busy_blocked_ = {f_.bCheck, f_.bReadXPL, f_.bDemux, f_.bRebuild, f_.bbEVO, f_.bbXPL};
  for (auto* box : f_.cbVideo) busy_blocked_.push_back(box);
  for (auto* box : f_.cbAudio) busy_blocked_.push_back(box);
  for (auto* box : f_.cbSub) busy_blocked_.push_back(box);
  for (QWidget* control : busy_blocked_) SetControlEnabled(control, control->isEnabled());
  SetControlEnabled(f_.bCancel, false);

  const QSize minimum = vantrel::window::kMinimumOuterSize;
  resize(minimum);
  setMinimumSize(minimum);
  move(0, 0);
}

TfMain::~TfMain() = default;

void TfMain::Connect() {
  connect(f_.bbEVO, &QToolButton::clicked, this, &TfMain::bbEVOClick);
  connect(f_.bbXPL, &QToolButton::clicked, this, &TfMain::bbXPLClick);
  connect(f_.bCheck, &QPushButton::clicked, this,
          [this] { RunOperation([this] { controls_.bCheckClick(read_options_); }); });
  connect(f_.bReadXPL, &QPushButton::clicked, this,
          [this] { RunOperation([this] { controls_.bReadXPLClick(); }); });
  connect(f_.bDemux, &QPushButton::clicked, this, [this] {
    RunOperation(
        [this] { controls_.bDemuxClick(read_options_, ExtensionsShown(), OutputFolder()); });
  });
  connect(f_.bRebuild, &QPushButton::clicked, this, [this] {
    RunOperation([this] { controls_.bRebuildClick(read_options_, OutputFolder()); });
  });
  connect(f_.bCancel, &QPushButton::clicked, this, &TfMain::bCancelClick);
  connect(f_.bClear, &QPushButton::clicked, this, &TfMain::bClearClick);

  // A box's own toggle is a user's tick unless the window is showing what
  // the model set.
  const std::pair<Kind, vantrel::window::StreamBox* const*> kinds[] = {
      {Kind::Video, f_.cbVideo.data()},
      {Kind::Audio, f_.cbAudio.data()},
      {Kind::Subpicture, f_.cbSub.data()}};
  for (const auto& [kind, boxes] : kinds) {
    for (int slot = 0; slot < vantrel::SlotCount(kind); ++slot) {
      connect(boxes[slot], &QCheckBox::toggled, this, [this, kind = kind, slot](bool ticked) {
        if (!showing_slot_) controls_.Tick(kind, slot, ticked);
      });
    }
  }

  // The read options follow the boxes at once: a pass reads them while it runs.
  const std::pair<QCheckBox*, bool vantrel::ReadOptions::*> read_options[] = {
      {f_.cbContinue, &vantrel::ReadOptions::continue_series},
      {f_.cbFastCheck, &vantrel::ReadOptions::fast_check},
      {f_.cbCountFr, &vantrel::ReadOptions::count_frames},
      {f_.cbDetails, &vantrel::ReadOptions::details}};
  for (const auto& [box, option] : read_options) {
    read_options_.*option = box->isChecked();
    connect(box, &QCheckBox::toggled, this,
            [this, option = option](bool checked) { read_options_.*option = checked; });
  }
}

// Besides the mnemonics of the buttons and pages: Ctrl+O chooses a source as
// the folder button does, Ctrl+Q closes the window (cancelling a running
// operation first, as closing does), F1 shows the About box.
void TfMain::AddShortcuts() {
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this), &QShortcut::activated,
          f_.bbEVO, &QToolButton::click);
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this,
          &QWidget::close);
  connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this,
          [this] { aboutBox(); });
}

// --- events ---

void TfMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  // FormShow: the window takes dropped files from now on.
  shown_ = true;
  setAcceptDrops(true);
  placement_->Shown();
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
  placement_->Apply(QRect(QPoint(0, 0), vantrel::window::kMinimumOuterSize));
  // A value that cannot be read stops the load: the values before it are
  // applied, the stream boxes are not reset.
  SettingsValues values;
  std::string error;
  try {
    if (!settingsPath.isEmpty()) RegRead(settingsPath, values);
  } catch (const std::exception& e) {
    error = e.what();
  }
  ApplySettings(values);
  try {
    if (error.empty()) controls_.Resetcbs();
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!error.empty()) ShowError(error);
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
      RegWrite(settingsPath, CollectSettings());
    } catch (const std::exception& error) {
      ShowError(error.what());
    }
  }
  event->accept();
}

void TfMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  FormResize();
}

void TfMain::FormResize() {
  f_.imLogo->move(vantrel::window::LogoLeft(frameGeometry().width()), f_.imLogo->y());
}

void TfMain::keyPressEvent(QKeyEvent* event) {
  // Enter that no control took presses the default button, Read EVO.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      event->modifiers() == Qt::NoModifier) {
    PressReadEvo();
    event->accept();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void TfMain::PressReadEvo() {
  if (f_.bCheck->isEnabled()) f_.bCheck->click();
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
  // A disc folder, its playlist or an EVO of it opens the disc view too.
  const std::string disc = vantrel::DiscView::DiscOf(FromPath(path));
  if (extension == ".EVO" || extension == ".VOB") {
    controls_.EVOadj(FromPath(path));
    if (!disc.empty()) OpenDiscPath(ToPath(disc), false);
  } else if (extension == ".XPL") {
    controls_.XPLadj(FromPath(path));
    if (!disc.empty()) OpenDiscPath(path, false);
  } else if (!disc.empty()) {
    OpenDiscPath(path);
  } else {
    ShowError("Cannot open file \"" + FromPath(path) +
              "\". Not an EVO or VOB source or an XPL playlist");
  }
}

void TfMain::OpenDiscPath(const QString& path, bool shown) {
  if (busy_) return;
  try {
    disc_view_->Open(FromPath(path), shown);
  } catch (const std::exception& e) {
    if (shown) ShowError(e.what());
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
  f_.odEVOfile->setDirectory(StartFolder(controls_.Names().source_dir));
  if (!evo_dialog_file_.isEmpty()) {
    f_.odEVOfile->selectFile(QFileInfo(evo_dialog_file_).fileName());
  }
  if (!runDialog(*f_.odEVOfile)) return;
  evo_dialog_file_ = f_.odEVOfile->selectedFiles().value(0);
  controls_.EVOadj(FromPath(evo_dialog_file_));
  if (f_.bCheck->isEnabled()) f_.bCheck->setFocus();
  controls_.Resetcbs();
}

void TfMain::bbXPLClick() {
  if (busy_) return;
  f_.odXPL->setDirectory(StartFolder(controls_.Names().playlist_dir));
  if (!xpl_dialog_file_.isEmpty()) f_.odXPL->selectFile(QFileInfo(xpl_dialog_file_).fileName());
  if (!runDialog(*f_.odXPL)) return;
  xpl_dialog_file_ = f_.odXPL->selectedFiles().value(0);
  controls_.XPLadj(FromPath(xpl_dialog_file_));
}

void TfMain::bCancelClick() {
  if (state_.writing_output) {
    const QString question = stop_question_.isEmpty()
                                 ? QStringLiteral("Are you sure to stop demuxing?")
                                 : stop_question_;
    if (confirmStop(question)) state_.cancel_requested = true;
  } else {
    state_.cancel_requested = true;
  }
}

void TfMain::bClearClick() {
  f_.mMessage->clear();
  log_line_count_ = 0;
}

void TfMain::RunOperation(const std::function<void()>& operation) {
  if (busy_) return;
  busy_ = true;
  status_shown_ = false;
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
  vantrel::ShowStreamDelays(f_.cbAudio, f_.cbSub, controls_);
  if (failed) {
    // The log keeps the error after the lines of the pass it ended, and a
    // pass that showed its state in the status bar ends there too.
    log(vantrel::ErrorBoxText(error));
    log("");
    if (status_shown_) {
      slog("Failed", 0);
      slog("", 1);
    }
    ShowError(error);
  }
  if (close_pending_) close();
}

vantrel::Extensions TfMain::ExtensionsShown() const {
  vantrel::Extensions extensions;
  extensions.video = f_.eVideoExt->text().toStdString();
  extensions.audio = f_.eAudioExt->text().toStdString();
  extensions.subpicture = f_.eSubExt->text().toStdString();
  return extensions;
}

std::string TfMain::OutputFolder() const {
  return FromPath(f_.eWorkdir->text());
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

// --- the settings ---

void TfMain::ApplySettings(const SettingsValues& values) {
  // The bounds go on together, fitted to the screen they land on: saved on
  // a larger screen or on one unplugged since, the window still shows its
  // title bar, buttons and status bar.
  if (values.width || values.height || values.top || values.left) {
    QRect outer = placement_->Bounds();
    if (values.width) outer.setWidth(*values.width);
    if (values.height) outer.setHeight(*values.height);
    outer = QRect(outer.topLeft(), outer.size().expandedTo(vantrel::window::kMinimumOuterSize));
    if (values.top) outer.moveTop(*values.top);
    if (values.left) outer.moveLeft(*values.left);
    placement_->Apply(vantrel::window::OntoAScreen(outer));
  }
  // A state other than minimised or maximised counts as normal.
  if (values.window_state) SetWindowStateValue(*values.window_state);
  if (values.tree_width) f_.splXPL->SetTreeWidth(*values.tree_width);
  const std::pair<QLineEdit*, std::optional<QString> SettingsValues::*> fields[] = {
      {f_.eAudioExt, &SettingsValues::audio_ext},
      {f_.eVideoExt, &SettingsValues::video_ext},
      {f_.eSubExt, &SettingsValues::sub_ext},
      {f_.eWorkdir, &SettingsValues::workdir}};
  for (const auto& [field, value] : fields) {
    if (values.*value) field->setText(*(values.*value));
  }
  if (values.evo_dir) controls_.Names().source_dir = FromPath(*values.evo_dir);
  if (values.xpl_dir) controls_.Names().playlist_dir = FromPath(*values.xpl_dir);
  const std::pair<QCheckBox*, std::optional<bool> SettingsValues::*> ticks[] = {
      {f_.cbContinue, &SettingsValues::continue_series},
      {f_.cbFastCheck, &SettingsValues::fast_check},
      {f_.cbCountFr, &SettingsValues::count_frames},
      {f_.cbDetails, &SettingsValues::details}};
  for (const auto& [box, value] : ticks) {
    if (values.*value) box->setChecked(*(values.*value));
  }
}

SettingsValues TfMain::CollectSettings() const {
  SettingsValues values;
  values.window_state = WindowStateValue();
  // Position and size only when the window is not maximised.
  if (values.window_state != 2) {
    const QRect bounds = placement_->Bounds();
    values.top = bounds.top();
    values.left = bounds.left();
    values.width = bounds.width();
    values.height = bounds.height();
  }
  values.tree_width = f_.splXPL->TreeWidth();
  values.audio_ext = f_.eAudioExt->text();
  values.video_ext = f_.eVideoExt->text();
  values.sub_ext = f_.eSubExt->text();
  values.workdir = f_.eWorkdir->text();
  values.evo_dir = ToPath(controls_.Names().source_dir);
  values.xpl_dir = ToPath(controls_.Names().playlist_dir);
  values.continue_series = f_.cbContinue->isChecked();
  values.fast_check = f_.cbFastCheck->isChecked();
  values.count_frames = f_.cbCountFr->isChecked();
  values.details = f_.cbDetails->isChecked();
  return values;
}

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
    placement_->FollowTheWindowSystem();
  }
  setWindowState(states);
}

void TfMain::SetOuterWidth(int width) {
  QRect outer = placement_->Bounds();
  outer.setWidth(width);
  placement_->Apply(outer);
}

QStringList TfMain::LogLines() const {
  if (log_line_count_ == 0) return {};
  return f_.mMessage->toPlainText().split(QLatin1Char('\n'));
}
