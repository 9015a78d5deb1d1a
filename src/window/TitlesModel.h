// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The titles of a disc as an item model for the disc view: one row per
// title, fed from the titles document of `vantrel-cli titles --json`
// (TitlesDocument) and the clips missing on the disc.

#include <QAbstractTableModel>
#include <nlohmann/json.hpp>
#include <vector>

#include "operations/Title.h"

namespace vantrel::window {

class TitlesModel : public QAbstractTableModel {
 public:
  enum Column { kNumber, kName, kDuration, kClips, kVideo, kAudio, kSubtitles, kChapters, kColumns };

  using QAbstractTableModel::QAbstractTableModel;

  // Shows the disc's titles, in playlist order; an empty disc shows none.
  void SetDisc(const Disc& disc);

  // The title of a row, and whether it can be made (every clip is there).
  int TitleNumber(int row) const;
  bool Offered(int row) const;
  // The row of a title number, or -1.
  int RowOf(int number) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QString Text(int row, int column) const;

  nlohmann::ordered_json titles_ = nlohmann::ordered_json::array();
  std::vector<std::vector<bool>> missing_;
};

// Nanoseconds as h:mm:ss.mmm, rounded to the millisecond.
QString ClockTime(int64_t ns);

// The tracks of one kind of a titles document entry as one text each:
// "English, DD+, 6 ch (en)".
QStringList TrackTexts(const nlohmann::ordered_json& tracks, bool audio);

}  // namespace vantrel::window
