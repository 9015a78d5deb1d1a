// SPDX-License-Identifier: GPL-2.0-or-later
#include "window/Placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "window/Layout.h"

namespace vantrel::window {

Placement::Placement(QWidget& window) : QObject(&window), window_(window) {}

void Placement::Shown() {
  if (shown_) return;
  shown_ = true;
  if (QWindow* handle = window_.windowHandle()) {
    reported_ = handle->geometry();
    handle->installEventFilter(this);
  }
  UpdateMinimumSize();
}

QMargins Placement::Frame() const {
  // Asked of the window each time: the window system may have learnt of a
  // frame since the window last heard of a move or a resize.
  const QWindow* handle = window_.windowHandle();
  return handle ? handle->frameMargins() : QMargins();
}

QRect Placement::Current() const {
  return window_.geometry().marginsAdded(Frame());
}

QRect Placement::Reported() const {
  return reported_.marginsAdded(Frame());
}

QRect Placement::Bounds() const {
  if (pending_ || (!frame_settled_ && Frame() != applied_frame_)) return outer_;
  return Current();
}

QRect Placement::Apply(const QRect& outer) {
  outer_ = QRect(outer.topLeft(), outer.size().expandedTo(kMinimumOuterSize));
  applied_frame_ = Frame();
  if (!applied_frame_.isNull()) frame_settled_ = true;
  UpdateMinimumSize();
  if (shown_ && Reported() != outer_) pending_ = true;
  // One request for what differs: a resize asks for the client's place as
  // well, a frame position for the frame's, and a window manager that gets
  // both at once may carry out the first with the gravity of the second.
  const QRect current = Current();
  const bool resize = current.size() != outer_.size();
  if (resize) window_.resize(outer_.size().shrunkBy(applied_frame_));
  // A resize alone leaves the window system taking a position asked for the
  // window as the client's; once the window manager has carried it out, the
  // frame's position is asked for again, as after any other request.
  position_again_ = resize && current.topLeft() == outer_.topLeft() && window_.windowHandle();
  if (current.topLeft() != outer_.topLeft()) {
    // The frame's top left corner, whether or not the frame is known yet.
    if (QWindow* handle = window_.windowHandle()) {
      handle->setFramePosition(outer_.topLeft());
    } else {
      window_.move(outer_.topLeft());
    }
  }
  return outer_;
}

void Placement::FollowTheWindowSystem() {
  frame_settled_ = true;
  pending_ = false;
}

// The minimum size counts the window manager's frame.
void Placement::UpdateMinimumSize() {
  const QMargins frame = Frame();
  window_.setMinimumSize(
      qMax(0, kMinimumOuterSize.width() - frame.left() - frame.right()),
      qMax(0, kMinimumOuterSize.height() - frame.top() - frame.bottom()));
}

bool Placement::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
      reported_.moveTopLeft(static_cast<QMoveEvent*>(event)->pos());
      break;
    case QEvent::Resize:
      reported_.setSize(static_cast<QResizeEvent*>(event)->size());
      break;
    case QEvent::Expose:
      break;
    default:
      return false;
  }
  // Once the window has taken the report in.
  if (!settle_queued_) {
    settle_queued_ = true;
    QMetaObject::invokeMethod(this, &Placement::Settle, Qt::QueuedConnection);
  }
  return false;
}

void Placement::Settle() {
  settle_queued_ = false;
  const bool normal =
      !(window_.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
  if (!frame_settled_ && normal && Frame() != applied_frame_) {
    Apply(outer_);
  } else if (pending_ && !OnTheWay(Reported())) {
    pending_ = false;
  }
  if (position_again_ && !pending_ && frame_settled_) {
    position_again_ = false;
    if (Current().topLeft() == outer_.topLeft()) {
      window_.windowHandle()->setFramePosition(outer_.topLeft());
    }
  }
}

// A report on the way: the frame is not known yet, or the report is off the
// bounds applied by exactly the frame (the client reported at the frame's
// place, or at the frame's size, or the other way round). Any other report
// is where the window stands: the bounds applied, or the place a window
// manager chose instead (below a panel, say), which counts from then on.
bool Placement::OnTheWay(const QRect& reported) const {
  if (reported == outer_) return false;
  const QMargins frame = Frame();
  if (frame.isNull()) return true;
  const QPoint offset(frame.left(), frame.top());
  const QSize extra(frame.left() + frame.right(), frame.top() + frame.bottom());
  const QPoint moved = reported.topLeft() - outer_.topLeft();
  const QSize grown = reported.size() - outer_.size();
  return moved == offset || moved == -offset || grown == extra || grown == QSize(-extra.width(), -extra.height());
}

QRect FitOntoScreens(const QRect& outer, const QList<ScreenArea>& screens, const QSize& minimum) {
  if (screens.isEmpty()) return outer;
  // Whole on the screens' available areas, also across two of them: kept.
  QRegion available;
  for (const ScreenArea& screen : screens) {
    available += screen.available.isEmpty() ? screen.geometry : screen.available;
  }
  if (available.intersected(outer) == QRegion(outer)) return outer;
  auto overlap = [&outer](const QRect& area) {
    const QRect common = area.intersected(outer);
    return common.isEmpty() ? qint64(0) : qint64(common.width()) * common.height();
  };
  auto distance = [&outer](const QRect& area) {
    const qint64 dx = qMax(0, qMax(area.left() - outer.right(), outer.left() - area.right()));
    const qint64 dy = qMax(0, qMax(area.top() - outer.bottom(), outer.top() - area.bottom()));
    return dx * dx + dy * dy;
  };
  const ScreenArea* chosen = &screens.first();
  for (const ScreenArea& screen : screens) {
    const qint64 mine = overlap(screen.geometry);
    const qint64 best = overlap(chosen->geometry);
    if (mine > best || (best == 0 && mine == 0 &&
                        distance(screen.geometry) < distance(chosen->geometry))) {
      chosen = &screen;
    }
  }
  const QRect area = chosen->available.isEmpty() ? chosen->geometry : chosen->available;
  const QSize size = outer.size().boundedTo(area.size()).expandedTo(minimum);
  // Inside the area as far as the size allows; a window larger than the
  // area keeps its top left corner at the area's.
  const int left = qMax(area.left(), qMin(outer.left(), area.right() + 1 - size.width()));
  const int top = qMax(area.top(), qMin(outer.top(), area.bottom() + 1 - size.height()));
  return QRect(QPoint(left, top), size);
}

QRect OntoAScreen(const QRect& outer) {
  QList<ScreenArea> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    areas.append({screen->geometry(), screen->availableGeometry()});
  }
  return FitOntoScreens(outer, areas, kMinimumOuterSize);
}

}  // namespace vantrel::window
