// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// The window's size and position, kept as its outer bounds (frame included),
// as the settings file holds them.
//
// Under X11 the window manager frames the window some time after it is
// shown, and it answers every request to move or size the window later
// still, sometimes in steps: while it frames the window and carries out what
// the window asked, the window system reports positions and sizes on the way
// (a client moved by the frame, a frame moved by the client's offset for a
// moment). None of those is where the window stands. So the bounds the
// window applied count until the window system reports where the window
// stands: exactly there, or a place the window manager chose instead; only
// then do its reports count again (the user moving or sizing the window).
// Until a frame is known it counts as nothing, and the bounds are applied
// once more, with the real frame, when it arrives.

#include <QList>
#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

class QWidget;

namespace vantrel::window {

class Placement : public QObject {
 public:
  // window is a top-level widget; the placement belongs to it.
  explicit Placement(QWidget& window);

  // The window was shown the first time: from now on the window system's
  // reports are followed.
  void Shown();

  // The outer bounds to keep: the bounds last applied while the window
  // system has not yet reported the window there, else the bounds it has.
  QRect Bounds() const;

  // Moves and sizes the window to outer bounds, at least the minimum size;
  // returns them as applied.
  QRect Apply(const QRect& outer);

  // From now on the bounds are what the window system reports, also before
  // it has carried out the last bounds applied: a window that the window
  // manager maximises may be reported as normal for a moment, and sizing it
  // for its frame then would end the maximised state.
  void FollowTheWindowSystem();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMargins Frame() const;
  // The bounds the window has as far as it knows: as last requested or
  // reported, frame included.
  QRect Current() const;
  // The bounds last reported by the window system, frame included.
  QRect Reported() const;
  void UpdateMinimumSize();
  // After a report: applies the bounds again for a frame that came, or takes
  // note that the window stands where it was put.
  void Settle();
  bool OnTheWay(const QRect& reported) const;

  QWidget& window_;
  QRect outer_;              // the outer bounds last applied
  QMargins applied_frame_;   // the frame they were applied with
  bool frame_settled_ = false;  // applied with a real frame
  bool pending_ = false;     // not yet reported where they were applied
  bool shown_ = false;
  bool settle_queued_ = false;
  bool position_again_ = false;  // a resize went out alone
  QRect reported_;           // the client area as last reported
};

// A screen as the placement sees it: its whole area, and the part that
// windows may take (without docks and panels).
struct ScreenArea {
  QRect geometry;
  QRect available;
};

// Outer bounds saved on another screen, fitted to the screens there are now.
// Bounds that lie whole on the screens' available areas are kept, also
// across two screens. Otherwise the window goes to the screen that holds
// the largest part of it, or, when
// it lies on none (a monitor unplugged since the settings were saved), to
// the nearest one. There it keeps its size where the screen's available area
// allows and shrinks to that area where it does not, never below `minimum`;
// then it moves no further than needed to lie inside the area, so that its
// title bar, buttons and status bar can be reached. Without screens the
// bounds stay as they are.
QRect FitOntoScreens(const QRect& outer, const QList<ScreenArea>& screens, const QSize& minimum);

// FitOntoScreens with the screens of the window system and the window's
// minimum outer size.
QRect OntoAScreen(const QRect& outer);

}  // namespace vantrel::window
