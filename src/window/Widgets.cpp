// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/Widgets.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>
#include <QHelpEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolTip>

namespace vantrel::window {

// --- StreamBox ---

int StreamBox::TextRoom() const {
  // The style's contents rectangle for a check box in this box's state is the width left for the
  // caption beside the indicator.
  QStyleOptionButton option;
  initStyleOption(&option);
  return style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width();
}

QString StreamBox::ShownText() const {
  // When the label fits, the result equals text(), and Cut compares against exactly that.
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, TextRoom());
}

void StreamBox::SetLabel(const QString& label) {
  setText(label);
  // An empty shortcut drops any Alt key that setText took from an "&" in the label.
  setShortcut(QKeySequence());
}

void StreamBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Each "&" is doubled so the style draws it literally instead of underlining the next letter;
  // the cut caption is drawn instead of the whole label.
  option.text = ShownText().replace(QLatin1Char('&'), QStringLiteral("&&"));
  painter.drawControl(QStyle::CE_CheckBox, option);
}

bool StreamBox::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip && Cut()) {
    // The whole label first, then what the tooltip tells besides it (the
    // stream's delay against the video).
    QStringList lines{text()};
    // Empty lines and a line equal to the label are skipped, so the label is not shown twice.
    for (const QString& line : toolTip().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      if (line != text()) lines.append(line);
    }
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       lines.join(QLatin1Char('\n')), this);
    // Returning true marks the event as handled, so QCheckBox does not show its plain tooltip as
    // well.
    return true;
  }
  return QCheckBox::event(event);
}

// --- the status panels ---

void StatusPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  drawFrame(&painter);
  // The margin is taken from every side before the text is cut, so "…" lands inside the frame.
  const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  painter.drawText(room, int(alignment()),
                   fontMetrics().elidedText(text(), Qt::ElideRight, room.width()));
}

namespace {
constexpr int kPanelGap = 2;
constexpr int kLeastFirstWidth = 40;  // panel 0 keeps a few letters
}  // namespace

StatusPanels::StatusPanels(QWidget* parent) : QWidget(parent) {
  for (int i = 0; i < 2; ++i) {
    panels_[i] = new StatusPanel(this);
    panels_[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  }
  // An Ignored width lets the layout make the strip any width; Arrange shares out whatever width
  // it gets.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusPanels::SetFirstWidth(int width) {
  first_width_ = width;
  Arrange();
}

void StatusPanels::Arrange() {
  int first = first_width_;
  const int second_needed = panels_[1]->sizeHint().width();
  // For example, with a width of 300, panel 0 set to 200 and panel 1 needing 150, 352 overflows,
  // so panel 0 becomes max(min(200, 40), 148) = 148. Panel 0 never shrinks below 40, or below its
  // set width when that is smaller.
  if (first + kPanelGap + second_needed > width()) {
    first = qMax(qMin(first, kLeastFirstWidth), width() - kPanelGap - second_needed);
  }
  panels_[0]->setGeometry(0, 0, first, height());
  const int second = first + kPanelGap;
  // qMax(0, …) keeps panel 1's width from going negative when panel 0 already fills the strip.
  panels_[1]->setGeometry(second, 0, qMax(0, width() - second), height());
}

void StatusPanels::resizeEvent(QResizeEvent*) {
  Arrange();
}

// --- the playlist splitter ---

TreeSplitter::TreeSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent) {
  // After the user drags the handle, the tree pane's new size is kept so that later resizes
  // restore it; value(0, …) keeps the old width when there are no sizes.
  connect(this, &QSplitter::splitterMoved, this,
          [this] { tree_width_ = sizes().value(0, tree_width_); });
}

void TreeSplitter::SetTreeWidth(int width) {
  tree_width_ = width;
  ApplyTreeWidth();
}

void TreeSplitter::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  // The base class shares out the new size first, and the set tree width then replaces its
  // proportional split.
  ApplyTreeWidth();
}

void TreeSplitter::ApplyTreeWidth() {
  const int total = width() - handleWidth();
  // Before the splitter is laid out, its width can leave no room, so nothing is set.
  if (total <= 0) return;
  // For example, a total of 500 with a tree width of 96 gives {96, 404}; a tree wider than the
  // total leaves the text box 0.
  setSizes({tree_width_, qMax(0, total - tree_width_)});
}

// --- the tabs ---

NarrowTabs::NarrowTabs(QObject* owner) {
  // With its parent set, the style is deleted together with its owner.
  setParent(owner);
}

int NarrowTabs::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const {
  // Only the horizontal space beside a tab's caption changes; every other metric comes from the
  // base style.
  if (metric == PM_TabBarTabHSpace) return 14;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

// --- the file dialogs ---

void CloseCompletionWithDialog(QFileDialog* dialog) {
  // Whether the dialog is accepted or rejected, every visible completion popup among its children
  // is hidden. Because the dialog is the connection's context, the connection ends when the dialog
  // is destroyed.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
    for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
      if (completer->popup()->isVisible()) completer->popup()->hide();
    }
  });
}

}  // namespace vantrel::window
