// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The window's own kinds of control: the stream box, the status panels, the
// playlist splitter, the narrow tabs and the typing limit of a field.

#include <QCheckBox>
#include <QLabel>
#include <QProxyStyle>
#include <QSplitter>
#include <QValidator>
#include <functional>

class QFileDialog;

namespace vantrel::window {

// A stream box. Its caption is the slot's label, kept whole: a label wider
// than the box is drawn with its middle left out ("…"), and while it is cut
// the tooltip shows it whole. A label is shown as it is written: an "&" in
// it is drawn, not taken for a mnemonic, so a playlist cannot take an Alt
// key from the window's buttons and pages.
class StreamBox : public QCheckBox {
  Q_OBJECT

 public:
  using QCheckBox::QCheckBox;

  void SetLabel(const QString& label);
  // The caption as drawn.
  QString ShownText() const;
  bool Cut() const { return ShownText() != text(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  int TextRoom() const;
};

// A status panel whose text, when it does not fit, ends in "…".
class StatusPanel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The two status panels: panel 0 as wide as set, panel 1 from there to the
// right edge. When both texts do not fit, panel 0 gives up room, so that
// progress and the remaining time in panel 1 stay readable.
class StatusPanels : public QWidget {
 public:
  explicit StatusPanels(QWidget* parent);

  QLabel* Panel(int index) const { return panels_[index]; }
  void SetFirstWidth(int width);
  void Arrange();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  StatusPanel* panels_[2] = {};
  int first_width_ = 40;
};

// The playlist splitter keeps the tree at its set width when the page
// changes size; the text box takes the rest.
class TreeSplitter : public QSplitter {
 public:
  TreeSplitter(Qt::Orientation orientation, QWidget* parent);

  int TreeWidth() const { return tree_width_; }
  void SetTreeWidth(int width);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ApplyTreeWidth();

  int tree_width_ = 96;
};

// Tabs with less space beside their captions, so that all six pages fit the
// design width of the page control.
class NarrowTabs : public QProxyStyle {
 public:
  explicit NarrowTabs(QObject* owner);
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override;
};

// Typing stops at a number of characters, while a longer text set by the
// program (a loaded setting) is shown in full and can be shortened: the line
// edit takes back only an edit that turns acceptable text into text that is
// too long.
class TypingLimit : public QValidator {
 public:
  TypingLimit(int limit, QObject* parent) : QValidator(parent), limit_(limit) {}
  State validate(QString& input, int&) const override {
    return input.size() <= limit_ ? Acceptable : Invalid;
  }

 private:
  int limit_;
};

// A file dialog whose completion list closes with it. Qt's own dialog takes
// Enter in its file name field while the list of names that complete the
// typed path is open, and closes; the list stays open on its own, as a popup
// that takes every key, until one of them closes it. Each file dialog of the
// window is made with this.
void CloseCompletionWithDialog(QFileDialog* dialog);

}  // namespace vantrel::window
