// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/TitleActions.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QTreeWidget>
#include <QVariant>

#include "engine/Error.h"
#include "operations/StreamTimes.h"
#include "operations/Title.h"
#include "window/MainWindow.h"
#include "window/Paths.h"
#include "window/Widgets.h"

namespace vantrel {

using window::FromPath;

namespace {

// The tooltip a box has without its delay line, and the tooltip last shown
// with it: a tooltip other than that one was set by someone else since.
const char* const kPlainTooltip = "plainToolTip";
const char* const kShownTooltip = "shownToolTip";
// The name the chapter dialog offers, without its ending.
const char* const kOfferedName = "offeredName";

// The Chapter node of the playlist tree, as Read XPL and the start tree name it.
const QString kChapterNode = QStringLiteral("Chapter");

// The file dialog's types, in the order of ChapterFormat, with the ending
// each gives the file name it offers.
struct ChapterType {
  ChapterFormat format;
  const char* filter;
  const char* suffix;
};
constexpr ChapterType kChapterTypes[] = {
    {ChapterFormat::Matroska, "Matroska chapters (*.xml)", "xml"},
    {ChapterFormat::Ogm, "OGM simple chapters (*.txt)", "txt"},
};

const ChapterType& TypeOfFilter(const QString& filter) {
  for (const ChapterType& type : kChapterTypes) {
    if (filter == QLatin1String(type.filter)) return type;
  }
  return kChapterTypes[0];
}

// The Chapter node itself or one of its chapters.
bool OnChapterNode(const QTreeWidgetItem* item) {
  if (!item) return false;
  while (item->parent()) item = item->parent();
  return item->text(0) == kChapterNode;
}

}  // namespace

void ShowStreamDelay(QCheckBox* box, const Controls& controls, Kind kind, int slot) {
  if (kind == Kind::Video) return;
  const QString current = box->toolTip();
  const QVariant shown = box->property(kShownTooltip);
  if (!shown.isValid() || shown.toString() != current) box->setProperty(kPlainTooltip, current);
  const QString plain = box->property(kPlainTooltip).toString();
  const QString delay =
      controls.Slot(kind, slot).enabled
          ? QString::fromStdString(DelayTooltip(controls.FoundStreams(), kind, slot))
          : QString();
  QString text = plain;
  if (!delay.isEmpty()) text = plain.isEmpty() ? delay : plain + QLatin1Char('\n') + delay;
  box->setToolTip(text);
  box->setProperty(kShownTooltip, text);
}

void ShowStreamDelays(std::span<window::StreamBox* const> audio,
                      std::span<window::StreamBox* const> subpicture,
                      const Controls& controls) {
  for (std::size_t slot = 0; slot < audio.size(); ++slot) {
    ShowStreamDelay(audio[slot], controls, Kind::Audio, static_cast<int>(slot));
  }
  for (std::size_t slot = 0; slot < subpicture.size(); ++slot) {
    ShowStreamDelay(subpicture[slot], controls, Kind::Subpicture, static_cast<int>(slot));
  }
}

ChapterMenu::ChapterMenu(TfMain& window, QTreeWidget* tree)
    : QObject(&window), window_(window), tree_(tree) {
  dialog_ = new QFileDialog(&window, QStringLiteral("Save the chapters of the title"));
  dialog_->setObjectName(QStringLiteral("sdChapters"));
  dialog_->setOption(QFileDialog::DontUseNativeDialog);
  dialog_->setFileMode(QFileDialog::AnyFile);
  dialog_->setAcceptMode(QFileDialog::AcceptSave);
  QStringList filters;
  for (const ChapterType& type : kChapterTypes) filters << QLatin1String(type.filter);
  dialog_->setNameFilters(filters);
  dialog_->setDefaultSuffix(QLatin1String(kChapterTypes[0].suffix));
  dialog_->setSizeGripEnabled(true);
  dialog_->setDirectory(QDir::homePath());
  // Another type gives the name it offers that type's ending; a name typed
  // without an ending gets it when the dialog is confirmed.
  connect(dialog_, &QFileDialog::filterSelected, this, [this](const QString& filter) {
    const QString suffix = QLatin1String(TypeOfFilter(filter).suffix);
    dialog_->setDefaultSuffix(suffix);
    const QString offered = dialog_->property(kOfferedName).toString();
    if (!offered.isEmpty()) dialog_->selectFile(offered + QLatin1Char('.') + suffix);
  });

  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QWidget::customContextMenuRequested, this, &ChapterMenu::ShowMenu);
}

void ChapterMenu::ShowMenu(const QPoint& position) {
  if (window_.Busy() || !OnChapterNode(tree_->itemAt(position))) return;
  QMenu menu(tree_);
  menu.setObjectName(QStringLiteral("pmChapter"));
  QAction* save = menu.addAction(QStringLiteral("Save chapters…"));
  save->setObjectName(QStringLiteral("aSaveChapters"));
  if (menu.exec(tree_->viewport()->mapToGlobal(position)) == save) SaveChapters();
}

void ChapterMenu::SaveChapters() {
  window_.RunOperation([this] {
    const std::optional<PlaylistJob>& job = window_.Model().SelectedTitleJob();
    if (!job) {
      const std::string& playlist = window_.PlaylistPath();
      throw Error(playlist.empty() ? std::string("No title is selected: Read XPL selects the "
                                                 "title that plays the source")
                                   : "No title of playlist \"" + playlist +
                                         "\" is selected: Read XPL selects the title that "
                                         "plays the source");
    }
    const Disc disc = OpenDisc(job->path);
    const PlaylistTitle* title = TitleOfSource(disc.model, *job);
    if (!title) {
      const std::string& source = job->source_name.empty() ? job->base_name : job->source_name;
      throw Error("No title of playlist \"" + job->path + "\" plays \"" + source + "\"");
    }
    // A title without chapters is refused before a file is asked for.
    ChapterFile(disc.model, *title, ChapterFormat::Matroska);

    // The name offered is the one a Demux of the title gives its chapter file.
    const std::string title_base = MakeTitleRun(disc, title->number).series.base_name;
    const QString base =
        QFile::decodeName(QByteArray::fromStdString(title_base)) + QStringLiteral(".chapters");
    dialog_->setProperty(kOfferedName, base);
    const ChapterType& offered = TypeOfFilter(dialog_->selectedNameFilter());
    dialog_->setDefaultSuffix(QLatin1String(offered.suffix));
    dialog_->selectFile(base + QLatin1Char('.') + QLatin1String(offered.suffix));
    if (!window_.runDialog(*dialog_)) return;
    const QString path = dialog_->selectedFiles().value(0);
    if (path.isEmpty()) return;
    const ChapterType& chosen = TypeOfFilter(dialog_->selectedNameFilter());
    SaveChapterFile(disc, *title, chosen.format, FromPath(path), Reporter(window_));
  });
}

}  // namespace vantrel
