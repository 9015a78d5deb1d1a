// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/MatroskaAction.h"

#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>

#include "engine/Error.h"
#include "engine/FileNames.h"
#include "engine/Run.h"
#include "operations/Matroska.h"
#include "operations/Title.h"
#include "window/DiscView.h"
#include "window/MainWindow.h"
#include "window/Paths.h"
#include "window/Widgets.h"

namespace vantrel {

using window::FromPath;
using window::ToPath;

namespace {

// The title that the last Read XPL selected, when its clips are exactly the
// files of the series; none otherwise.
std::optional<PlaylistTitle> SelectedTitleOf(const std::optional<PlaylistJob>& job,
                                             const SourceSeries& series,
                                             std::string& default_language) {
  if (!job) return std::nullopt;
  PlaylistModel model = ReadPlaylist(job->path);
  const PlaylistTitle* selected = TitleOfSource(model, *job);
  if (!selected) return std::nullopt;
  // Among several titles with the same clips, the selected one.
  PlaylistModel only;
  only.titles = {*selected};
  if (!TitleOfSeries(only, series)) return std::nullopt;
  default_language = model.default_language;
  return only.titles.front();
}

// What Cancel asks while the file is made: about the Matroska file while
// mkvmerge writes it, and about the subpictures once it is whole.
class StopQuestions : public OutputWatcher {
 public:
  StopQuestions(QString& question, const std::string& output)
      : question_(question), output_(output) {
    question_ = QStringLiteral("Are you sure to stop making the Matroska file %1?")
                    .arg(ToPath(NamePart(output)));
  }
  ~StopQuestions() override { question_.clear(); }
  StopQuestions(const StopQuestions&) = delete;
  StopQuestions& operator=(const StopQuestions&) = delete;

  void OutputCreated(const std::string&) override {}
  void OutputComplete(const std::string& path) override {
    if (path != output_) return;
    question_ = QStringLiteral("Are you sure to stop writing the subpictures beside %1?")
                    .arg(ToPath(NamePart(output_)));
  }

 private:
  QString& question_;
  std::string output_;
};

}  // namespace

MatroskaAction::Made MatroskaAction::OffersTitleInstead(const SourceSeries& series) {
  const std::optional<PlaylistJob> job = window_.Model().SelectedTitleJob();
  if (!job) return Made::Sources;
  const PlaylistModel model = ReadPlaylist(job->path);
  const PlaylistTitle* title = TitleOfSource(model, *job);
  if (!title || title->clips.size() <= series.files.size()) return Made::Sources;
  std::string clips, sources;
  for (const PlaylistClip& clip : title->clips) clips += (clips.empty() ? "" : ", ") + clip.evo;
  for (const std::string& file : series.files) {
    sources += (sources.empty() ? "" : ", ") + NamePart(file);
  }
  std::string name = "Title " + std::to_string(title->number);
  if (!title->name.empty()) name += " \"" + title->name + "\"";
  const QString text = QString::fromStdString(
      name + ", which the playlist selected, plays " + std::to_string(title->clips.size()) +
      " clips (" + clips + "); the sources are only " + sources +
      ".\n\nMake the whole title's Matroska file instead?\n\nYes: the title, with its "
      "chapters, languages and name. No: only the sources.");
  switch (window_.questionBox(text)) {
    case QMessageBox::Yes:
      break;
    case QMessageBox::No:
      return Made::Sources;
    default:
      return Made::Nothing;
  }
  window_.disc_view_->Open(job->path);
  window_.disc_view_->ChooseTitle(title->number);
  return Made::Title;
}

MatroskaAction::MatroskaAction(TfMain& window, QPushButton* demux)
    : QObject(&window), window_(window), demux_(demux) {
  dialog_ = new QFileDialog(&window, QStringLiteral("Make the Matroska file"));
  dialog_->setObjectName(QStringLiteral("sdMatroska"));
  dialog_->setOption(QFileDialog::DontUseNativeDialog);
  dialog_->setFileMode(QFileDialog::AnyFile);
  dialog_->setAcceptMode(QFileDialog::AcceptSave);
  dialog_->setNameFilters({QStringLiteral("Matroska files (*.mkv)")});
  dialog_->setDefaultSuffix(QStringLiteral("mkv"));
  dialog_->setSizeGripEnabled(true);
  window::CloseCompletionWithDialog(dialog_);
  dialog_->setDirectory(QDir::homePath());

  // A context menu leaves the button's look and place as they are.
  demux_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(demux_, &QWidget::customContextMenuRequested, this, &MatroskaAction::ShowMenu);
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_M), &window), &QShortcut::activated, this,
          &MatroskaAction::MakeMatroska);
}

void MatroskaAction::ShowMenu(const QPoint& position) {
  if (!demux_->isEnabled()) return;
  QMenu menu(demux_);
  menu.setObjectName(QStringLiteral("pmDemux"));
  QAction* make = menu.addAction(QStringLiteral("Make &Matroska…"));
  make->setObjectName(QStringLiteral("aMakeMatroska"));
  if (menu.exec(demux_->mapToGlobal(position)) == make) MakeMatroska();
}

void MatroskaAction::MakeMatroska() {
  // Disabled while an operation runs, and by the rule that a stream is ticked.
  if (!demux_->isEnabled()) return;
  window_.RunOperation([this] {
    FindMkvmerge();
    Controls& controls = window_.Model();
    if (controls.FoundStreams().empty()) {
      throw Error("No streams of \"" + window_.SourcePath() + "\" were read: press Read EVO first");
    }
    // A title chosen in the disc view is what Make Matroska makes.
    if (window_.disc_view_->ChosenTitle()) return window_.disc_view_->MakeMatroskaNow();
    MatroskaRequest request;
    request.series =
        FollowOnSeries(window_.SourcePath(), window_.ReadOptionsShown().continue_series);
    switch (OffersTitleInstead(request.series)) {
      case Made::Title:
        return window_.disc_view_->MakeMatroskaNow();
      case Made::Nothing:
        return;
      case Made::Sources:
        break;
    }
    request.streams = controls.FoundStreams();
    // The first time stamps of each file, when the last Read EVO read these.
    if (controls.FoundFiles() == request.series.files) {
      request.file_streams = controls.FoundFileStreams();
    }
    request.selection = controls.Streams().Ticked();
    request.labels = controls.Streams().LabelsOf();
    // Only a playlist of this source's disc, or one read for this source,
    // names its tracks.
    request.title = SelectedTitleOf(controls.TitleJobFor(window_.SourcePath()), request.series,
                                    request.default_language);
    if (!request.title && controls.SelectedTitleJob()) {
      const std::string first = NamePart(request.series.files.front());
      Reporter(window_).log("No playlist title plays exactly " + first +
                            (request.series.files.size() > 1 ? " and its follow-on files" : "") +
                            ": the stream labels name the tracks.");
    }
    // Refused streams, and subpictures alone, are said before a file is
    // asked for.
    MatroskaJob job = PlanMatroska(request);
    if (job.tracks.empty()) {
      throw Error("No video or audio stream is selected: a Matroska file needs one.");
    }

    // Home first, then where the last file went.
    dialog_->selectFile(ToPath(request.series.base_name) + QStringLiteral(".mkv"));
    if (!window_.runDialog(*dialog_)) return;
    const QString path = dialog_->selectedFiles().value(0);
    if (path.isEmpty()) return;
    job.output = FromPath(path);

    window_.ShowPage(Page::Status);
    controls.Names().output_base_name = request.series.base_name;
    StopQuestions questions(window_.stop_question_, job.output);
    const MatroskaResult made = vantrel::MakeMatroska(window_.state_, job, window_.ReadOptionsShown(),
                                                      Reporter(window_), &questions);
    if (!made.cancelled && !made.warnings.empty()) {
      const std::size_t count = made.warnings.size();
      window_.ShowError("mkvmerge warned (" + std::to_string(count) +
                        (count == 1 ? " warning" : " warnings") + ", in the log); " + job.output +
                        " was made");
    }
  });
}

}  // namespace vantrel
