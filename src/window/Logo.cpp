// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/Logo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vantrel {

namespace {

// Plate gradient from top to bottom, the light of the tab and letters, and the plate's rim.
const QColor kPlateTop(0x3a, 0x3f, 0x4b);
const QColor kPlateBottom(0x14, 0x17, 0x1d);
const QColor kLight(0xf2, 0xf4, 0xf7);
const QColor kRim(0x9a, 0xa3, 0xb3);

// Bold sans-serif text fitted into a box.
void DrawFitted(QPainter& painter, const QRectF& box, const QString& text, const QColor& colour) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setBold(true);
  font.setStyleHint(QFont::SansSerif);
  // Starts at 80% of the box height, never below 4 px. Text wider than the box shrinks in
  // proportion: a text 50 px wide in a 40 px box is drawn at 0.8 of the size, rounded down.
  font.setPixelSize(qMax(4, int(box.height() * 0.8)));
  painter.setFont(font);
  const qreal width = painter.fontMetrics().horizontalAdvance(text);
  if (width > box.width()) {
    font.setPixelSize(qMax(4, int(font.pixelSize() * box.width() / width)));
    painter.setFont(font);
  }
  painter.setPen(colour);
  painter.drawText(box, Qt::AlignCenter, text);
}

void DrawPlate(QPainter& painter, const QRectF& rect, qreal radius) {
  // A vertical gradient under a 1 px rim.
  QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
  shade.setColorAt(0, kPlateTop);
  shade.setColorAt(1, kPlateBottom);
  painter.setPen(QPen(kRim, 1));
  painter.setBrush(shade);
  painter.drawRoundedRect(rect, radius, radius);
}

}  // namespace

QPixmap HdDvdBadge(int width, int height) {
  QPixmap pixmap(width, height);
  // A transparent fill lets whatever lies behind show outside the rounded corners.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  // The half-pixel inset keeps the 1 px antialiased rim inside the pixmap.
  const QRectF plate(0.5, 0.5, width - 1.0, height - 1.0);
  DrawPlate(painter, plate, height * 0.22);

  // "HD" on a light tab at the left, "DVD" in light letters on the plate.
  const qreal pad = height * 0.14;
  // For 125×31 the pad is about 4.3 px and the tab about 45 px wide, about 36% of the width.
  const QRectF tab(pad, pad, width * 0.36, height - 2 * pad);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kLight);
  painter.drawRoundedRect(tab, height * 0.12, height * 0.12);
  DrawFitted(painter, tab.adjusted(2, 0, -2, 0), QStringLiteral("HD"), kPlateBottom);
  // "DVD" fills the plate from one pad right of the tab to one pad short of the right edge.
  const QRectF rest(tab.right() + pad, pad, width - tab.right() - 2 * pad, height - 2 * pad);
  DrawFitted(painter, rest, QStringLiteral("DVD"), kLight);
  return pixmap;
}

// Square icon: "HD" on a tab across the top 42%, and "DVD" in a box 36% high below it.
QPixmap ProgramIcon(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);

  const QRectF plate(0.5, 0.5, size - 1.0, size - 1.0);
  DrawPlate(painter, plate, size * 0.18);
  const qreal pad = size * 0.1;
  const QRectF tab(pad, pad, size - 2 * pad, size * 0.42);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kLight);
  painter.drawRoundedRect(tab, size * 0.08, size * 0.08);
  DrawFitted(painter, tab, QStringLiteral("HD"), kPlateBottom);
  // The "DVD" box starts half a pad below the tab.
  DrawFitted(painter, QRectF(pad, tab.bottom() + pad * 0.5, size - 2 * pad, size * 0.36),
             QStringLiteral("DVD"), kLight);
  return pixmap;
}

}  // namespace vantrel
