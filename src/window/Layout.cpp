// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/Layout.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QResizeEvent>
#include <QWidget>

namespace vantrel::window {

namespace {

// Up to this outer width the logo keeps its design place; beyond it, it is
// centred.
constexpr int kLogoCentringWidth = 432;
// Used to centre the logo: at outer width 500 its left edge is 250 - 63 = 187.
constexpr int kLogoHalfWidth = 63;

// One axis: position and extent from the design values and the parent's
// new extent.
void Axis(int anchors, int low, int high, int start, int extent, int design_extent, int parent,
          int current, int& position, int& size) {
  // far_distance is the design gap to the far edge. With both anchors only the size changes: the
  // EVO field at client width 462 gets 462 - 105 - 8 = 349. With the far anchor only, the control
  // moves: Cancel goes to 462 - 8 - 60 = 394. With neither anchor, the current position stays.
  const int far_distance = design_extent - (start + extent);
  position = start;
  size = extent;
  if ((anchors & low) && (anchors & high)) {
    // A parent smaller than both gaps gives size 0, never a negative size.
    size = qMax(0, parent - far_distance - start);
  } else if (anchors & high) {
    position = parent - far_distance - extent;
  } else if (!(anchors & low)) {
    position = current;
  }
}

}  // namespace

// At outer width 432 or less the logo stays at 153; at 500 it moves to 187.
int LogoLeft(int outer_width) {
  return outer_width <= kLogoCentringWidth ? kLogoLeft : outer_width / 2 - kLogoHalfWidth;
}

Anchors::Anchors(QWidget* parent, QSize design) : QObject(parent), design_(design) {
  // Returning false from eventFilter lets the parent still handle its own resize.
  parent->installEventFilter(this);
}

void Anchors::Place(QWidget* widget, QRect rect, int anchors) {
  // The design rectangle is applied at once and recomputed only on later resizes of the parent.
  widget->setGeometry(rect);
  items_.push_back({widget, rect, anchors});
}

bool Anchors::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::Resize) Apply(static_cast<QResizeEvent*>(event)->size());
  return false;
}

void Anchors::Apply(QSize size) {
  for (const Item& item : items_) {
    int x, y, w, h;
    Axis(item.anchors, kLeft, kRight, item.design.x(), item.design.width(), design_.width(),
         size.width(), item.widget->x(), x, w);
    Axis(item.anchors, kTop, kBottom, item.design.y(), item.design.height(), design_.height(),
         size.height(), item.widget->y(), y, h);
    item.widget->setGeometry(x, y, w, h);
  }
}

QFont WindowFont() {
  QFont font = QFontDatabase::hasFamily(QStringLiteral("Tahoma"))
                   ? QFont(QStringLiteral("Tahoma"))
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPointSize(8);
  return font;
}

QFont PlaylistFont() {
  QFont font = QFontDatabase::hasFamily(QStringLiteral("Courier New"))
                   ? QFont(QStringLiteral("Courier New"))
                   : QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSize(8);
  return font;
}

void FitLabel(QLabel* label, QPoint at, int room, const QRect& row) {
  label->move(at);
  label->adjustSize();
  // A label that fits keeps its natural size. Otherwise it wraps at the room's width and is
  // centred on the row: for a row at top 16 and height 21 with a 26 px label, y = 16 + (21 - 26) /
  // 2 = 14.
  if (label->width() <= room) return;
  label->setWordWrap(true);
  const int height = label->heightForWidth(room);
  label->setGeometry(at.x(), qMax(0, row.top() + (row.height() - height) / 2), room, height);
}

}  // namespace vantrel::window
