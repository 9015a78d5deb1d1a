// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/DiscView.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "engine/FileNames.h"
#include "window/MainWindow.h"
#include "window/Paths.h"
#include "window/Placement.h"
#include "window/TitlesModel.h"

namespace vantrel {

using window::FromPath;
using window::ToPath;

namespace {

namespace fs = std::filesystem;

// These item data roles carry each track's kind and slot on its list item; ReadChosen reads them
// back to learn which slots stay ticked.
constexpr int kKindRole = Qt::UserRole;
constexpr int kSlotRole = Qt::UserRole + 1;
// The width the window grows by to show the disc view.
constexpr int kViewWidth = 620;
// The bar runs from 0 to 1000, so a fraction of the total is shown to a tenth of a percent.
constexpr int kProgressSteps = 1000;

// Sets the object name and returns the same pointer, so it can wrap a new expression inline.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QFileDialog* Dialog(QWidget* parent, const char* name, const QString& caption) {
  auto* dialog = Named(new QFileDialog(parent, caption), name);
  // Qt's own dialog is used instead of the platform's, and it gets a size grip.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setSizeGripEnabled(true);
  return dialog;
}

QString KindName(Kind kind) {
  switch (kind) {
    case Kind::Video:
      return QStringLiteral("Video");
    case Kind::Audio:
      return QStringLiteral("Audio");
    case Kind::Subpicture:
      break;
  }
  // Subpicture tracks are listed as "Subtitle"; this return also covers any other value of Kind.
  return QStringLiteral("Subtitle");
}

// "H:MM:SS" of whole seconds.
QString Remaining(double seconds) {
  // Rounds to the nearest whole second and splits it into hours, minutes and seconds. For example,
  // 3725.6 becomes 3726, shown as "1:02:06". Hours are not padded or capped.
  const auto s = static_cast<int64_t>(seconds + 0.5);
  return QStringLiteral("%1:%2:%3")
      .arg(s / 3600)
      .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Sums the file sizes of the title's clips. A clip whose size cannot be read adds nothing; the
// error_code overload means it does not throw. So a title with missing clips gives a smaller
// total, or 0.
int64_t TitleBytes(const Disc& disc, const PlaylistTitle& title) {
  int64_t bytes = 0;
  std::error_code error;
  for (const PlaylistClip& clip : title.clips) {
    const auto size = fs::file_size(ClipPath(disc.paths, clip), error);
    if (!error) bytes += static_cast<int64_t>(size);
  }
  return bytes;
}

}  // namespace

// Builds the view as a column: the disc path label, then a vertical splitter with the titles above
// and the tracks and chapters side by side below, then the buttons. The three file dialogs are
// made once here and reused for every request.
DiscView::DiscView(TfMain& window) : QWidget(&window), window_(window) {
  setObjectName(QStringLiteral("DiscView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  path_ = Named(new QLabel(this), "lDisc");
  path_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  column->addWidget(path_);

  auto* split = new QSplitter(Qt::Vertical, this);
  model_ = new window::TitlesModel(this);
  titles_ = Named(new QTreeView(split), "tvTitles");
  titles_->setModel(model_);
  titles_->setRootIsDecorated(false);
  titles_->setSelectionMode(QAbstractItemView::SingleSelection);
  titles_->setSelectionBehavior(QAbstractItemView::SelectRows);
  titles_->setAllColumnsShowFocus(true);
  titles_->setToolTip(QStringLiteral("The disc's titles: choose one"));
  auto* lower = new QSplitter(Qt::Horizontal, split);
  tracks_ = Named(new QTreeWidget(lower), "twTracks");
  tracks_->setHeaderLabels({QStringLiteral("Track"), QStringLiteral("Stream")});
  tracks_->setRootIsDecorated(false);
  tracks_->setToolTip(QStringLiteral("The title's tracks that go into the outputs"));
  chapters_ = Named(new QTreeWidget(lower), "twChapters");
  chapters_->setHeaderLabels(
      {QStringLiteral("No."), QStringLiteral("Start"), QStringLiteral("Chapter")});
  chapters_->setRootIsDecorated(false);
  // Both halves of the vertical splitter get equal stretch.
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  column->addWidget(split, 1);

  auto* buttons = new QHBoxLayout;
  make_ = Named(new QPushButton(QStringLiteral("Make Matroska…"), this), "bMakeTitle");
  make_->setToolTip(QStringLiteral("Make the title's Matroska file"));
  demux_ = Named(new QPushButton(QStringLiteral("Demux"), this), "bDemuxTitle");
  demux_->setToolTip(QStringLiteral("Demux the title's clips as one series"));
  rebuild_ = Named(new QPushButton(QStringLiteral("Rebuild"), this), "bRebuildTitle");
  rebuild_->setToolTip(QStringLiteral("Rebuild the title's clips as one series"));
  every_ = Named(new QPushButton(QStringLiteral("Make every title…"), this), "bMakeEvery");
  every_->setToolTip(QStringLiteral("Make one Matroska file of each title"));
  for (QPushButton* button : {make_, demux_, rebuild_}) buttons->addWidget(button);
  buttons->addStretch(1);
  buttons->addWidget(every_);
  column->addLayout(buttons);

  // The progress bar is parented to the window and placed in its status bar, not in this view, so
  // it shows whether or not the view is visible.
  progress_ = Named(new QProgressBar(&window), "pbProgress");
  progress_->setRange(0, kProgressSteps);
  progress_->setTextVisible(true);
  progress_->setMaximumHeight(16);
  progress_->setMinimumWidth(220);
  progress_->hide();
  window_.f_.StatusBar->addPermanentWidget(progress_);

  save_dialog_ = Dialog(this, "sdTitle", QStringLiteral("Make the title's Matroska file"));
  save_dialog_->setFileMode(QFileDialog::AnyFile);
  save_dialog_->setAcceptMode(QFileDialog::AcceptSave);
  save_dialog_->setNameFilters({QStringLiteral("Matroska files (*.mkv)")});
  save_dialog_->setDefaultSuffix(QStringLiteral("mkv"));
  folder_dialog_ =
      Dialog(this, "sdEveryTitle", QStringLiteral("The folder for every title's file"));
  folder_dialog_->setFileMode(QFileDialog::Directory);
  folder_dialog_->setOption(QFileDialog::ShowDirsOnly);
  disc_dialog_ = Dialog(this, "odDisc", QStringLiteral("Open the disc folder (holding HVDVD_TS)"));
  disc_dialog_->setFileMode(QFileDialog::Directory);
  disc_dialog_->setOption(QFileDialog::ShowDirsOnly);

  // Each change of the chosen title rebuilds the track and chapter lists and updates the buttons.
  connect(titles_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { ShowTitle(); });
  connect(make_, &QPushButton::clicked, this, &DiscView::MakeMatroska);
  connect(demux_, &QPushButton::clicked, this, &DiscView::Demux);
  connect(rebuild_, &QPushButton::clicked, this, &DiscView::Rebuild);
  connect(every_, &QPushButton::clicked, this, &DiscView::MakeEveryTitle);

  // Beside the controls, which keep the rest of the window.
  QWidget* client = window_.takeCentralWidget();
  auto* central = Named(new QWidget(&window_), "central");
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(client, 1);
  row->addWidget(this, 0);
  setMinimumWidth(kViewWidth);
  window_.setCentralWidget(central);
  // The view starts hidden. BuildMenus runs before UpdateActions, so the menu actions exist when
  // UpdateActions sets their enabled state.
  hide();
  BuildMenus();
  UpdateActions();
}

// Returns the disc folder for path, or "" when path is not part of a disc. A folder counts if it
// holds ADV_OBJ/VPLST000.XPL, and an .XPL file is returned as given. An .EVO file counts only
// inside a folder named HVDVD_TS, in any case, whose parent holds that playlist. For example,
// "D/HVDVD_TS/A.EVO" gives "D".
std::string DiscView::DiscOf(const std::string& path) {
  std::error_code error;
  if (fs::is_directory(path, error)) {
    return fs::exists(fs::path(path) / "ADV_OBJ" / "VPLST000.XPL", error) ? path : "";
  }
  const std::string extension = UpperAscii(Extension(path));
  if (extension == ".XPL") return path;
  if (extension != ".EVO") return "";
  const fs::path folder = fs::path(path).parent_path();
  if (UpperAscii(folder.filename().string()) != "HVDVD_TS") return "";
  const fs::path disc = folder.parent_path();
  if (!fs::exists(disc / "ADV_OBJ" / "VPLST000.XPL", error)) return "";
  // An .EVO path such as "HVDVD_TS/A.EVO" has an empty parent; its playlist was checked relative
  // to the current folder, so "." is returned.
  return disc.empty() ? std::string(".") : disc.string();
}

void DiscView::Open(const std::string& disc, bool show) {
  Disc opened = OpenDisc(disc);
  for (const std::string& warning : opened.model.warnings) {
    window_.log("Warning: " + opened.paths.playlist + ": " + warning);
  }
  // disc_ is replaced only after OpenDisc returns, and its warnings are logged first, each
  // prefixed with the playlist path.
  disc_ = std::move(opened);
  model_->SetDisc(*disc_);
  const std::size_t titles = disc_->model.titles.size();
  path_->setText(QStringLiteral("Disc: %1 (%2 %3)")
                     .arg(ToPath(disc))
                     .arg(titles)
                     .arg(titles == 1 ? QStringLiteral("title") : QStringLiteral("titles")));
  // Only the columns before kClips are fitted to their contents.
  for (int column = 0; column < window::TitlesModel::kClips; ++column) {
    titles_->resizeColumnToContents(column);
  }
  ShowTitle();
  UpdateActions();
  if (show) Reveal();
}

// Shows the view and widens the window by kViewWidth, making it at least 520 high. The early
// return keeps the window from widening twice.
void DiscView::Reveal() {
  if (!isHidden()) return;
  {
    show();
    QRect outer = window_.placement_->Bounds();
    outer.setWidth(outer.width() + kViewWidth);
    outer.setHeight(std::max(outer.height(), 520));
    window_.placement_->Apply(outer);
  }
  // Checking the action fires its toggled signal, which calls Reveal again. Because the view is
  // already shown, that call returns at once. The action is null until BuildMenus runs.
  if (view_action_) view_action_->setChecked(true);
}

void DiscView::Conceal() {
  if (isHidden()) return;
  hide();
  // Takes back only the added width; any height added by Reveal stays.
  QRect outer = window_.placement_->Bounds();
  outer.setWidth(outer.width() - kViewWidth);
  window_.placement_->Apply(outer);
  // As in Reveal, the toggled call this causes finds the view already hidden and returns.
  if (view_action_) view_action_->setChecked(false);
}

// Maps the first selected row to its title number through the model. Gives nothing when no disc is
// open or no row is selected.
std::optional<int> DiscView::ChosenTitle() const {
  const QModelIndexList rows = titles_->selectionModel()->selectedRows();
  if (!disc_ || rows.isEmpty()) return std::nullopt;
  return model_->TitleNumber(rows.front().row());
}

void DiscView::ChooseTitle(int number) {
  const int row = model_->RowOf(number);
  // A number the model has no row for is ignored, and the current selection stays.
  if (row < 0) return;
  titles_->selectionModel()->select(
      model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  titles_->setCurrentIndex(model_->index(row, 0));
}

// Rebuilds both lists from MakeTitleRun for the chosen title. With no title chosen, the lists stay
// empty and only the buttons are updated.
void DiscView::ShowTitle() {
  tracks_->clear();
  chapters_->clear();
  if (const std::optional<int> number = ChosenTitle()) {
    const TitleRun run = MakeTitleRun(*disc_, *number);
    const std::pair<Kind, const std::vector<PlaylistTrack>*> kinds[] = {
        {Kind::Video, &run.title.video},
        {Kind::Audio, &run.title.audio},
        {Kind::Subpicture, &run.title.subtitles}};
    // Each listed track takes its description from the playlist track of the same kind whose
    // number minus one equals the slot. Video is matched by track, the others by stream_number.
    // For example, audio stream_number 3 describes slot 2. With no match, the description stays
    // empty.
    for (const ListedTrack& listed : run.tracks) {
      QString description;
      for (const auto& [kind, tracks] : kinds) {
        if (kind != listed.kind) continue;
        for (const PlaylistTrack& track : *tracks) {
          const int number = kind == Kind::Video ? track.track : track.stream_number;
          if (number - 1 != listed.slot) continue;
          description = QString::fromStdString(track.description);
          if (!track.language.empty()) {
            description += QStringLiteral(" (%1)").arg(QString::fromStdString(track.language));
          }
          break;
        }
      }
      auto* item = new QTreeWidgetItem(tracks_);
      // trimmed drops the trailing space an empty description leaves, so "Audio 2 " becomes "Audio
      // 2".
      item->setText(0, QStringLiteral("%1 %2 %3")
                           .arg(KindName(listed.kind))
                           .arg(listed.slot)
                           .arg(description)
                           .trimmed());
      item->setText(1, QString::fromStdString(listed.label));
      // Every track starts checked. The kind and slot stored below let ReadChosen find which ones
      // the user unchecked.
      item->setCheckState(0, Qt::Checked);
      item->setData(0, kKindRole, static_cast<int>(listed.kind));
      item->setData(0, kSlotRole, listed.slot);
    }
    for (std::size_t k = 0; k < run.title.chapters.size(); ++k) {
      auto* item = new QTreeWidgetItem(chapters_);
      item->setText(0, QString::number(k + 1));
      item->setText(1, window::ClockTime(run.title.chapters[k].start_ns));
      item->setText(2, QString::fromStdString(run.title.chapters[k].name));
    }
    tracks_->resizeColumnToContents(0);
    chapters_->resizeColumnToContents(1);
  }
  UpdateActions();
}

void DiscView::UpdateActions() {
  const std::optional<int> chosen = ChosenTitle();
  // The title buttons are enabled only when a title is chosen and the model offers it. Make every
  // title needs only an open disc. The menu actions are null-checked because they exist only after
  // BuildMenus.
  const bool offered = chosen && model_->Offered(model_->RowOf(*chosen));
  for (QPushButton* button : {make_, demux_, rebuild_}) button->setEnabled(offered);
  every_->setEnabled(disc_.has_value());
  if (make_action_) make_action_->setEnabled(offered);
  if (every_action_) every_action_->setEnabled(disc_.has_value());
}

Reporter DiscView::Report() {
  // The view fills the status-bar place, so its slog sees every status text; the window serves the
  // other roles.
  return Reporter(window_, *this, window_, window_);
}

// Reads the chosen title into a series, stream table and selection. Returns nothing when the read
// was stopped. Otherwise it narrows the selection to the tracks still checked in the list.
std::optional<ReadOutcome> DiscView::ReadChosen() {
  const std::optional<int> number = ChosenTitle();
  // Throws before changing the page, so without a chosen title the window is left as it was.
  if (!number) throw Error("Choose a title of the disc first");
  ReadHooks hooks;
  hooks.warning = [this](const std::string& text) { window_.log("Warning: " + text); };
  window_.ShowPage(Page::Status);
  ReadOutcome read =
      ReadTitle(window_.state_, *disc_, *number, window_.read_options_, Report(), hooks);
  if (read.stopped) return std::nullopt;
  // The tracks unticked in the list leave their slots unticked.
  for (const Kind kind : {Kind::Video, Kind::Audio, Kind::Subpicture}) {
    std::vector<int> ticked;
    for (int i = 0; i < tracks_->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* item = tracks_->topLevelItem(i);
      if (item->data(0, kKindRole).toInt() != static_cast<int>(kind)) continue;
      const int slot = item->data(0, kSlotRole).toInt();
      // A slot stays ticked only when its item is checked and CanTick allows it in the selection
      // just read. Slots missing from the list are passed over for every kind.
      if (item->checkState(0) == Qt::Checked && CanTick(read.selection, kind, slot)) {
        ticked.push_back(slot);
      }
    }
    TickOnly(read.selection, kind, ticked);
  }
  return read;
}

void DiscView::MakeMatroska() {
  window_.RunOperation([this] { MakeMatroskaNow(); });
}

// Checks the chosen title, finds mkvmerge and checks the clips before the save dialog opens. Files
// are read only after a path is accepted.
void DiscView::MakeMatroskaNow() {
  const std::optional<int> number = ChosenTitle();
  if (!number) throw Error("Choose a title of the disc first");
  FindMkvmerge();
  const PlaylistTitle& title = FindDiscTitle(*disc_, *number);
  CheckClips(MakeTitleRun(*disc_, *number));
  const std::string folder = window_.OutputFolder();
  // Falls back to the home folder when no output folder is set.
  save_dialog_->setDirectory(folder.empty() ? QDir::homePath() : ToPath(folder));
  save_dialog_->selectFile(ToPath(TitleFileName(title)));
  if (!window_.runDialog(*save_dialog_)) return;
  const QString path = save_dialog_->selectedFiles().value(0);
  if (path.isEmpty()) return;

  // One title alone: title 1 of 1, nothing done yet, and the title's bytes are both its own part
  // and the total.
  StartProgress(1, 1, 0, TitleBytes(*disc_, title), TitleBytes(*disc_, title));
  const std::optional<ReadOutcome> read = ReadChosen();
  // A stopped read hides the bar and makes nothing.
  if (!read) return EndProgress();
  MatroskaRequest request;
  request.series = read->series;
  request.streams = read->found.streams;
  request.file_streams = read->found.file_streams;
  request.selection = read->selection.Ticked();
  request.labels = read->selection.LabelsOf();
  request.title = read->title->title;
  request.default_language = disc_->model.default_language;
  request.output = FromPath(path);
  // The series' base name is recorded as the output base name before the file is made.
  window_.controls_.Names().output_base_name = read->series.base_name;
  const MatroskaResult made =
      vantrel::MakeMatroska(window_.state_, request, window_.read_options_, Report());
  EndProgress();
  // Warnings do not stop the file from being made; they are shown only if it was not cancelled.
  // For example, 2 warnings give "mkvmerge warned (2 warnings, in the log); X was made".
  if (!made.cancelled && !made.warnings.empty()) {
    const std::size_t count = made.warnings.size();
    window_.ShowError("mkvmerge warned (" + std::to_string(count) +
                      (count == 1 ? " warning" : " warnings") + ", in the log); " + made.output +
                      " was made");
  }
}

void DiscView::Demux() {
  window_.RunOperation([this] {
    const std::optional<ReadOutcome> read = ReadChosen();
    if (!read) return;
    // A non-empty refusal text stops the demux before any job is built.
    if (const std::string why = DemuxRefusal(read->selection); !why.empty()) throw Error(why);
    DemuxJob job;
    job.series = read->series;
    job.selection = read->selection.Ticked();
    job.labels = read->selection.LabelsOf();
    job.extensions = window_.ExtensionsShown();
    job.output_folder = window_.OutputFolder();
    // Chapters go into the job only when the title has some.
    if (!read->title->title.chapters.empty()) {
      job.chapters = MatroskaChapters(read->title->title, disc_->model.default_language);
    }
    window_.controls_.Names().output_base_name = read->series.base_name;
    vantrel::Demux(window_.state_, job, window_.read_options_, Report());
  });
}

void DiscView::Rebuild() {
  window_.RunOperation([this] {
    const std::optional<ReadOutcome> read = ReadChosen();
    if (!read) return;
    // The refusal check also gets the series' first file, and any reason it gives is thrown as the
    // error.
    if (const std::string why = RebuildRefusal(read->selection, read->series.files.front());
        !why.empty()) {
      throw Error(why);
    }
    window_.controls_.Names().output_base_name = read->series.base_name;
    // The selection is fixed with Ticked as it stands now, after ReadChosen has narrowed it.
    vantrel::Rebuild(window_.state_,
                     RebuildJob{read->series, read->selection.Ticked(), window_.OutputFolder()},
                     window_.read_options_, Report());
  });
}

// Asks for a folder, then makes one Matroska file per title through MakeEveryTitle. The hooks
// drive the progress bar and log a summary and a blank line after each title. A single error box
// at the end counts the titles not made.
void DiscView::MakeEveryTitle() {
  window_.RunOperation([this] {
    if (!disc_) throw Error("Open a disc first");
    FindMkvmerge();
    const std::string folder = window_.OutputFolder();
    folder_dialog_->setDirectory(folder.empty() ? QDir::homePath() : ToPath(folder));
    if (!window_.runDialog(*folder_dialog_)) return;
    const QString chosen = folder_dialog_->selectedFiles().value(0);
    if (chosen.isEmpty()) return;

    window_.ShowPage(Page::Status);
    EveryTitleRequest request{disc_->paths.playlist, FromPath(chosen), false, false,
                              window_.read_options_};
    EveryTitleHooks hooks;
    hooks.read.warning = [this](const std::string& text) { window_.log("Warning: " + text); };
    hooks.title_started = [this](int k, int n, const PlaylistTitle& title, int64_t done,
                                 int64_t total) {
      StartProgress(k, n, done, TitleBytes(*disc_, title), total);
    };
    int not_made = 0;
    // not_made lives in this run's lambda, so the count covers only this run's titles.
    hooks.title_finished = [this, &not_made](const TitleFileReport& report) {
      window_.log(TitleFileSummary(report));
      window_.log("");
      if (report.state == TitleFileState::NotMade) ++not_made;
    };
    vantrel::MakeEveryTitle(window_.state_, request, Report(), nullptr, hooks);
    EndProgress();
    if (not_made > 0) {
      window_.ShowError(std::to_string(not_made) + (not_made == 1 ? " title was" : " titles were") +
                        " not made; the log says why");
    }
  });
}

// --- progress ---

void DiscView::StartProgress(int k, int n, int64_t done_bytes, int64_t title_bytes,
                             int64_t total_bytes) {
  // The clock restarts on the first title, or after EndProgress has invalidated it. So the
  // estimate of time left runs across every title of one run.
  if (k == 1 || !clock_.isValid()) clock_.start();
  title_k_ = k;
  title_n_ = n;
  done_bytes_ = done_bytes;
  title_bytes_ = title_bytes;
  total_bytes_ = total_bytes;
  // Each title's fraction starts over at 0, so slog's only-forward rule applies per title.
  title_fraction_ = 0;
  progress_->show();
  ShowProgress(0);
}

// Part done = (bytes of earlier titles + fraction × this title's bytes) / total, clamped to 0..1.
// A total of 0 counts as 1, so there is no division by zero. For example, 2e9 done plus 0.5 of
// 1e9, out of 4e9, gives 0.625, which is 625 steps.
void DiscView::ShowProgress(double title_fraction) {
  const double total = static_cast<double>(std::max<int64_t>(total_bytes_, 1));
  const double done =
      static_cast<double>(done_bytes_) + title_fraction * static_cast<double>(title_bytes_);
  const double part = std::clamp(done / total, 0.0, 1.0);
  progress_->setValue(static_cast<int>(part * kProgressSteps));
  QString text = QStringLiteral("Title %1 of %2").arg(title_k_).arg(title_n_);
  const double elapsed = static_cast<double>(clock_.elapsed()) / 1000.0;
  // Time left = elapsed / part − elapsed. For example, 100 s at 0.625 gives 60 s, shown as
  // "0:01:00". No estimate is shown at 0, which avoids dividing by zero.
  if (part > 0.0) text += QStringLiteral(", %1 left").arg(Remaining(elapsed / part - elapsed));
  progress_->setFormat(text);
}

void DiscView::EndProgress() {
  progress_->hide();
  // Invalidating the clock makes the next StartProgress restart it even if k is not 1.
  progress_->setValue(0);
  clock_.invalidate();
}

// Forwards the text to the window, then reads progress from panel 1 while the bar is shown. The
// number before the first '/' is the position, and the number up to " Mbytes" is the size. For
// example, "512/2048 Mbytes" gives 0.25. Text without a '/' before " Mbytes" is ignored.
void DiscView::slog(const std::string& text, int panel) {
  window_.slog(text, panel);
  if (panel != 1 || !progress_->isVisible()) return;
  // mkvmerge's "N/M Mbytes, Remaining time: ..." tells how far the title is.
  const std::size_t slash = text.find('/');
  const std::size_t unit = text.find(" Mbytes");
  if (slash == std::string::npos || unit == std::string::npos || unit < slash) return;
  const double position = std::atof(text.substr(0, slash).c_str());
  const double size = std::atof(text.substr(slash + 1, unit - slash - 1).c_str());
  // Read EVO reports the same way before mkvmerge does: the bar only goes on.
  if (size > 0 && position / size > title_fraction_) {
    title_fraction_ = position / size;
    ShowProgress(title_fraction_);
  }
}

}  // namespace vantrel
