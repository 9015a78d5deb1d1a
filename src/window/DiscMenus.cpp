// SPDX-License-Identifier: GPL-2.0-or-later
// The window's menu bar: File (Open source…, Open disc…, Quit), Actions (the
// operations of the controls and of the disc view), Help (About). The
// shortcuts the window already has are shown beside their items; the items
// follow the enable state of the controls they stand for. The menus take Alt
// keys that no control of the window has: Actions Alt+T, Help Alt+H (every
// letter of "File" belongs to a control already).
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

#include "window/DiscView.h"
#include "window/MainWindow.h"
#include "window/MatroskaAction.h"
#include "window/Paths.h"

namespace vantrel {

using window::ToPath;

namespace {

// An item that presses a button of the controls, enabled as the button is.
QAction* Presses(QMenu* menu, const QString& text, QAbstractButton* button) {
  QAction* action = menu->addAction(text, button, &QAbstractButton::click);
  QObject::connect(menu, &QMenu::aboutToShow, action,
                   [action, button] { action->setEnabled(button->isEnabled()); });
  return action;
}

}  // namespace

void DiscView::BuildMenus() {
  QMenuBar* bar = window_.menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));

  QMenu* file = bar->addMenu(QStringLiteral("File"));
  file->setObjectName(QStringLiteral("mFile"));
  Presses(file, QStringLiteral("Open &source…\tCtrl+O"), window_.f_.bbEVO);
  QAction* open = file->addAction(QStringLiteral("Open &disc…"));
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  open->setObjectName(QStringLiteral("aOpenDisc"));
  connect(open, &QAction::triggered, this, [this] {
    if (window_.Busy()) return;
    if (disc_) disc_dialog_->setDirectory(ToPath(disc_->paths.playlist));
    if (!window_.runDialog(*disc_dialog_)) return;
    const QString chosen = disc_dialog_->selectedFiles().value(0);
    if (!chosen.isEmpty()) window_.OpenDiscPath(chosen);
  });
  view_action_ = file->addAction(QStringLiteral("Disc &view"));
  view_action_->setObjectName(QStringLiteral("aDiscView"));
  view_action_->setCheckable(true);
  connect(view_action_, &QAction::toggled, this, [this](bool shown) {
    if (shown) {
      Reveal();
    } else {
      Conceal();
    }
  });
  file->addSeparator();
  file->addAction(QStringLiteral("&Quit\tCtrl+Q"), &window_, &QWidget::close);

  QMenu* actions = bar->addMenu(QStringLiteral("Ac&tions"));
  actions->setObjectName(QStringLiteral("mActions"));
  Presses(actions, QStringLiteral("Read &EVO"), window_.f_.bCheck);
  Presses(actions, QStringLiteral("Read &XPL"), window_.f_.bReadXPL);
  Presses(actions, QStringLiteral("&Demux"), window_.f_.bDemux);
  Presses(actions, QStringLiteral("&Rebuild"), window_.f_.bRebuild);
  QAction* matroska = actions->addAction(QStringLiteral("Make &Matroska…\tCtrl+M"));
  matroska->setObjectName(QStringLiteral("aMatroska"));
  connect(matroska, &QAction::triggered, this,
          [this] { window_.matroska_->MakeMatroska(); });
  connect(actions, &QMenu::aboutToShow, matroska,
          [this, matroska] { matroska->setEnabled(window_.f_.bDemux->isEnabled()); });
  actions->addSeparator();
  make_action_ = actions->addAction(QStringLiteral("Make the &title's Matroska file…"), this,
                                    &DiscView::MakeMatroska);
  make_action_->setObjectName(QStringLiteral("aMakeTitle"));
  Presses(actions, QStringLiteral("Demu&x the title"), demux_);
  Presses(actions, QStringLiteral("Re&build the title"), rebuild_);
  every_action_ =
      actions->addAction(QStringLiteral("Make &every title…"), this, &DiscView::MakeEveryTitle);
  every_action_->setObjectName(QStringLiteral("aMakeEvery"));
  actions->addSeparator();
  Presses(actions, QStringLiteral("&Cancel"), window_.f_.bCancel);

  QMenu* help = bar->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("mHelp"));
  help->addAction(QStringLiteral("&About\tF1"), this, [this] { window_.aboutBox(); });
}

}  // namespace vantrel
