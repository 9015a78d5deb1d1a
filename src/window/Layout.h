// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The window's layout: the design sizes it was drawn at, the anchors that
// keep controls at their distances to the edges as the window changes size,
// and the fonts.

#include <QFont>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QLabel;
class QWidget;

namespace vantrel::window {

inline constexpr char kApplicationTitle[] = "HD DVD Vantrel";

// The outer size, frame included, the window never gets smaller than.
inline constexpr QSize kMinimumOuterSize(370, 380);
inline constexpr QSize kClientDesign(362, 325);  // the client area above the status bar
inline constexpr QSize kPageDesign(338, 191);    // the client area of a page
inline constexpr int kStatusBarHeight = 21;

// The rows of the stream boxes on their pages, and the two columns.
inline constexpr int kBoxRows[8] = {9, 31, 53, 75, 98, 120, 142, 165};
inline constexpr int kBoxColumns[2] = {9, 165};
inline constexpr QSize kBoxSize(140, 17);

// Characters a user can type into an extension field.
inline constexpr int kExtensionLimit = 5;

// The logo's place at the bottom: its left edge follows the window's outer
// width (FormResize).
inline constexpr int kLogoLeft = 153;
int LogoLeft(int outer_width);

enum Anchor { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8, kAll = 15 };

// Keeps each control's distances to the anchored edges of its parent as
// they are at design size. A control anchored to neither side of an axis
// keeps its position on that axis.
class Anchors : public QObject {
 public:
  Anchors(QWidget* parent, QSize design);

  void Place(QWidget* widget, QRect rect, int anchors);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Item {
    QWidget* widget;
    QRect design;
    int anchors;
  };

  void Apply(QSize size);

  QSize design_;
  std::vector<Item> items_;
};

// Tahoma 8 pt, or the desktop's own sans serif at 8 pt where Tahoma is
// missing; the playlist text is Courier New 8 pt, or the desktop's fixed font.
QFont WindowFont();
QFont PlaylistFont();

// A label left of a row of fields, at its design place. A caption wider than
// the room left of the fields (a font wider than Tahoma) keeps the window's
// font and breaks at blanks onto further lines, centred on the row.
void FitLabel(QLabel* label, QPoint at, int room, const QRect& row);

}  // namespace vantrel::window
