// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/About.h"

#include <QMessageBox>

#include "window/Logo.h"

namespace vantrel::window {

// The title of the About box that OpenAboutBox shows.
QString AboutTitle() {
  return QStringLiteral("About Vantrel");
}

QString AboutText() {
  // The version comes from the VANTREL_VERSION macro, which must be defined at build time. %1 is
  // the only placeholder, so arg fills exactly that spot.
  return QStringLiteral(
             "Vantrel %1\n\n"
             "Takes HD DVD video files (EVO) apart into their video, audio and subpicture "
             "streams.\n\n"
             "Licence: GNU General Public License, version 2 or later (GPL-2.0-or-later). "
             "Vantrel comes with no warranty.\n\n"
             "Keys: Alt with the underlined letter presses a button or shows a page; "
             "Ctrl+O chooses a source, Ctrl+M makes the Matroska file of the ticked streams, "
             "Ctrl+Q closes the window, F1 shows this box.")
      .arg(QStringLiteral(VANTREL_VERSION));
}

void OpenAboutBox(QWidget* parent) {
  // The box is made with new and parented to parent. WA_DeleteOnClose frees it once it closes, so
  // nothing here keeps or deletes the pointer.
  auto* box = new QMessageBox(QMessageBox::NoIcon, AboutTitle(), AboutText(), QMessageBox::Ok,
                              parent);
  box->setObjectName(QStringLiteral("AboutBox"));
  // Plain text stops Qt from guessing the text is rich text and reading its characters as markup.
  box->setTextFormat(Qt::PlainText);
  box->setIconPixmap(ProgramIcon(64));
  box->setAttribute(Qt::WA_DeleteOnClose);
  // open() shows the box window-modal and returns without running a local event loop.
  box->open();
}

}  // namespace vantrel::window
