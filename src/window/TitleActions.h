// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the window offers of a disc title beyond the stream boxes: each box's
// delay against the video, from the last Read EVO, and the chapter file of
// the title that Read XPL selected.

#include <QObject>
#include <QString>
#include <span>

#include "engine/Selection.h"
#include "operations/Controls.h"

class QCheckBox;
class QFileDialog;
class QPoint;
class QTreeWidget;
class TfMain;
namespace vantrel::window {
class StreamBox;
}

namespace vantrel {

// Shows the delay against the video of the stream in an audio or subpicture
// box, from the last Read EVO (DelayTooltip over FoundStreams), as a last
// tooltip line under the tooltip the box has otherwise. A box that shows no
// stream (disabled, as after a reset for a new source), or whose stream has
// no known delay, keeps that tooltip alone. Whatever sets the box's tooltip
// meanwhile (Read XPL's label) becomes the tooltip the delay goes under.
// Video boxes are left as they are.
void ShowStreamDelay(QCheckBox* box, const Controls& controls, Kind kind, int slot);
// The same for every audio and subpicture box, after an operation.
void ShowStreamDelays(std::span<window::StreamBox* const> audio,
                      std::span<window::StreamBox* const> subpicture,
                      const Controls& controls);

// The playlist tree's context menu: on the "Chapter" node (or one of its
// chapters) it offers "Save chapters…", which writes the chapter file of
// the title that the last Read XPL selected, as a Matroska chapter file or
// as OGM simple chapters, chosen by the file dialog's type. The dialog opens
// in the home folder, and then where the last file was saved. It runs as an
// operation of the window: not while another one runs, and its errors go to
// the error box.
class ChapterMenu : public QObject {
 public:
  ChapterMenu(TfMain& window, QTreeWidget* tree);

  // Asks for the file and writes it; a cancelled dialog changes nothing.
  void SaveChapters();

 private:
  void ShowMenu(const QPoint& position);

  TfMain& window_;
  QTreeWidget* tree_;
  QFileDialog* dialog_;
};

}  // namespace vantrel
