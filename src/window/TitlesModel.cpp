// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/TitlesModel.h"

#include <QBrush>
#include <QPalette>

#include "operations/EveryTitle.h"
#include "operations/TitlesJson.h"

namespace vantrel::window {

namespace {

// Any value that is not a string, including the null of an absent member, gives an empty string,
// so callers can test isEmpty without checking the type first.
QString Str(const nlohmann::ordered_json& value) {
  return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

}  // namespace

// Half a millisecond is added before the integer division, so 1,234,500,000 ns becomes 1235 ms and
// reads "0:00:01.235". Hours are not wrapped, so 90 minutes read "1:30:00.000".
QString ClockTime(int64_t ns) {
  // Rounded to the millisecond, as the chapter files give the times.
  const int64_t ms = (ns + 500000) / 1000000;
  return QStringLiteral("%1:%2:%3.%4")
      .arg(ms / 3600000)
      .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// Each track gives one entry, even when it has no description, codec or language and its text is
// empty. That keeps the list one entry per track.
QStringList TrackTexts(const nlohmann::ordered_json& tracks, bool audio) {
  QStringList texts;
  for (const auto& track : tracks) {
    QStringList parts;
    // value() with a null default reads the description whether or not the track has that member.
    if (!Str(track.value("description", nlohmann::ordered_json())).isEmpty()) {
      parts << Str(track["description"]);
    }
    if (!Str(track["codec"]).isEmpty()) parts << Str(track["codec"]);
    // Only audio tracks whose channel count is a number get the "N ch" part.
    if (audio && track["channels"].is_number()) {
      parts << QStringLiteral("%1 ch").arg(track["channels"].get<int>());
    }
    QString text = parts.join(QStringLiteral(", "));
    if (!Str(track.value("language", nlohmann::ordered_json())).isEmpty()) {
      text += QStringLiteral(" (%1)").arg(Str(track["language"]));
    }
    texts << text;
  }
  return texts;
}

void TitlesModel::SetDisc(const Disc& disc) {
  beginResetModel();
  // Only the "titles" array of the document is kept. missing_ is filled from disc.model.titles in
  // the same order, so row k of both describes the same title, which Offered and Text rely on.
  titles_ = TitlesDocument(disc.model)["titles"];
  missing_.clear();
  for (const PlaylistTitle& title : disc.model.titles) missing_.push_back(MissingClips(disc, title));
  endResetModel();
}

// at() throws for a row outside the array instead of reading past it.
int TitlesModel::TitleNumber(int row) const {
  return titles_.at(static_cast<std::size_t>(row))["number"].get<int>();
}

// A title with no clip flagged as missing is offered; a title with no clips at all counts as
// offered.
bool TitlesModel::Offered(int row) const {
  for (bool missing : missing_.at(static_cast<std::size_t>(row))) {
    if (missing) return false;
  }
  return true;
}

// The first row with that number wins; a number on no row gives -1.
int TitlesModel::RowOf(int number) const {
  for (int row = 0; row < rowCount(); ++row) {
    if (TitleNumber(row) == number) return row;
  }
  return -1;
}

int TitlesModel::rowCount(const QModelIndex& parent) const {
  // The table is flat: only the invalid root index has rows.
  return parent.isValid() ? 0 : static_cast<int>(titles_.size());
}

int TitlesModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QString TitlesModel::Text(int row, int column) const {
  const auto& title = titles_.at(static_cast<std::size_t>(row));
  switch (column) {
    case kNumber:
      return QString::number(title["number"].get<int>());
    case kName:
      return Str(title["name"]);
    case kDuration:
      return ClockTime(title["duration_ns"].get<int64_t>());
    case kClips: {
      QStringList clips;
      const auto& missing = missing_.at(static_cast<std::size_t>(row));
      for (std::size_t k = 0; k < title["clips"].size(); ++k) {
        QString clip = Str(title["clips"][k]["evo"]);
        // The k < missing.size() test stops a shorter flag list from being read past its end.
        if (k < missing.size() && missing[k]) clip += QStringLiteral(" (missing)");
        clips << clip;
      }
      return clips.join(QStringLiteral(", "));
    }
    case kVideo:
      return TrackTexts(title["video"], false).join(QStringLiteral("; "));
    case kAudio:
      return TrackTexts(title["audio"], true).join(QStringLiteral("; "));
    case kSubtitles:
      return TrackTexts(title["subtitles"], false).join(QStringLiteral("; "));
    case kChapters:
      return QString::number(title["chapters"].size());
    default:
      return {};
  }
}

QVariant TitlesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    QString text = Text(index.row(), index.column());
    // The missing-clip note is added to the tooltip only, so the cell text stays as Text gives it.
    if (role == Qt::ToolTipRole && !Offered(index.row())) {
      text += QStringLiteral("\nA clip of this title is missing: it cannot be made.");
    }
    return text;
  }
  // Titles that cannot be made are drawn in the palette's disabled text colour, but flags still
  // keeps them selectable.
  if (role == Qt::ForegroundRole && !Offered(index.row())) {
    return QBrush(QPalette().color(QPalette::Disabled, QPalette::Text));
  }
  if (role == Qt::TextAlignmentRole &&
      (index.column() == kNumber || index.column() == kChapters)) {
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  }
  return {};
}

QVariant TitlesModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  // The headers follow the order of Column, and section indexes the table directly.
  static const char* const kHeaders[] = {"No.",   "Name",  "Duration",  "Clips",
                                         "Video", "Audio", "Subtitles", "Chapters"};
  return QString::fromLatin1(kHeaders[section]);
}

Qt::ItemFlags TitlesModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // Every valid cell is enabled and selectable, including titles with a missing clip; the grey
  // colour is their only mark.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace vantrel::window
