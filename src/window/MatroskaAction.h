// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The Matroska file of the current source from the window: "Make
// Matroska…" on the Demux button's context menu, and Ctrl+M. The window keeps
// its controls as they are; the action is there exactly when Demux can be
// pressed.

#include <QObject>

#include "engine/Run.h"

class QFileDialog;
class QPoint;
class QPushButton;
class TfMain;

namespace vantrel {

// Makes the Matroska file of the ticked streams of the source's series (the
// Continue option decides on the follow-on file, as for Demux) through
// MakeMatroska, with the streams of the last Read EVO. When the title that
// the last Read XPL selected plays exactly those files, its track names,
// languages, chapters and name go into the file. It runs as an operation of
// the window: the status bar shows mkvmerge's progress and the remaining
// time, Cancel stops it (asking first, as for Demux) and leaves no Matroska
// file, errors go to the error box and mkvmerge's warnings to the log, with
// a box saying that it warned.
//
// A title chosen in the disc view is made instead. When the title that the
// last Read XPL selected plays more clips than the sources, the window says
// so before the file dialog and offers the title (made as the disc view
// makes it), the sources only, or nothing.
class MatroskaAction : public QObject {
 public:
  MatroskaAction(TfMain& window, QPushButton* demux);

  // Asks for the file and makes it; a cancelled dialog changes nothing.
  // Does nothing while Demux cannot be pressed.
  void MakeMatroska();

 private:
  void ShowMenu(const QPoint& position);
  // Asks whether to make the selected title instead of the sources, when it
  // has more clips; for the title the disc view has it chosen.
  enum class Made { Sources, Title, Nothing };
  Made OffersTitleInstead(const SourceSeries& series);

  TfMain& window_;
  QPushButton* demux_;
  QFileDialog* dialog_;
};

}  // namespace vantrel
