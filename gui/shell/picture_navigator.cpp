/*
 * Turns wheel, keyboard and drag input into zoom changes on the surface and into positions that
 * the window's Placement callbacks carry out. The zooming methods call setZoom first and moveTo or
 * centre after it, because setZoom resizes the box. A drag only records the pointer and starts or
 * stops edgeTimer_, whose ticks do the scrolling. The box's position is not stored here: offset()
 * reads it from the widgets, since the window may limit what moveTo asks for.
 */
#include "gui/shell/picture_navigator.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QShortcut>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "gui/shell/picture_surface.h"

namespace lumik::gui {
namespace {

// The edge scrolling moves a step of the pointer's distance beyond the edge, within these bounds
// (logical pixels), every interval.
constexpr int edgeLeast = 4;
constexpr int edgeMost = 80;
// At this pace the cap of 80 pixels a step gives about 2,700 logical pixels a second.
constexpr int edgeIntervalMs = 30;

// The result is added to the box's offset, so it is positive when the pointer is before low: the
// box moves right or down and uncovers what lies there. With 0..599, position -2 gives 4 (the
// least), -10 gives 10 and 700 gives -80 (the most).
int edgeStep(int position, int low, int high) {
    if (position < low) {
        return std::clamp(low - position, edgeLeast, edgeMost);
    }
    if (position > high) {
        return -std::clamp(position - high, edgeLeast, edgeMost);
    }
    return 0;
}

}  // namespace

PictureNavigator::PictureNavigator(PictureSurface* surface, QWidget* viewport, QWidget* window, Placement placement)
    : QObject(window), surface_(surface), viewport_(viewport), placement_(std::move(placement)) {
    // Both widgets are watched: the wheel may turn over the box or over the bare viewport beside
    // it, while the drag is followed on the surface alone.
    viewport_->installEventFilter(this);
    surface_->installEventFilter(this);
    edgeTimer_.setInterval(edgeIntervalMs);
    connect(&edgeTimer_, &QTimer::timeout, this, &PictureNavigator::edgeScroll);

    const auto shortcut = [window](const QKeySequence& keys, auto slot, QObject* receiver) {
        // window owns the shortcut, but the receiver is the connection's context: the slots
        // capture this and must not run once the navigator is gone.
        auto* made = new QShortcut(keys, window, receiver, slot);
        made->setContext(Qt::WidgetWithChildrenShortcut);
        return made;
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { stepIn(); }, this);
    // On many keyboards plus is Shift with the equals key, so Ctrl and that key alone zoom in too.
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { stepIn(); }, this);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { stepOut(); }, this);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { fit(); }, this);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_1), [this] { oneToOne(); }, this);
}

QRect PictureNavigator::contents() const { return viewport_->contentsRect(); }

// mapFrom needs the surface's parent to be the viewport itself or one of its ancestors.
QPoint PictureNavigator::offset() const {
    return viewport_->mapFrom(surface_->parentWidget(), surface_->pos()) - contents().topLeft();
}

bool PictureNavigator::shownWhole() const {
    return QRect(offset(), surface_->size()).translated(contents().topLeft()).intersected(contents()) ==
           QRect(offset() + contents().topLeft(), surface_->size());
}

void PictureNavigator::zoomAround(double zoom, QPointF viewportPoint) {
    if (!surface_->hasPicture()) {
        return;
    }
    // The anchor must be read before setZoom, as toPicture uses the current zoom. At pixel ratio
    // 1, border 1 and offset -100, viewport point 300 is box 400, picture 399; at zoom 2 that
    // pixel lies at box 799, so the box goes to 300 - 799 = -499. toView uses the zoom the surface
    // really took, so the anchor also holds when setZoom clamps.
    const QPointF inBox = viewportPoint - QPointF(contents().topLeft() + offset());
    const QPointF anchor = surface_->toPicture(inBox);
    surface_->setZoom(zoom);
    const QPointF now = surface_->toView(anchor);
    const QPointF wanted = viewportPoint - QPointF(contents().topLeft()) - now;
    placement_.moveTo(QPoint(static_cast<int>(std::lround(wanted.x())), static_cast<int>(std::lround(wanted.y()))));
}

void PictureNavigator::zoomInMiddle(double zoom) {
    if (!surface_->hasPicture()) {
        return;
    }
    // Asked before the zoom changes, since the new size could already overflow the view.
    if (shownWhole()) {
        surface_->setZoom(zoom);
        placement_.centre();
        return;
    }
    zoomAround(zoom, QRectF(contents()).center());
}

// A zoom between the fixed steps goes to its neighbour: from a fitted 0.4, in gives 1/2 and out
// gives 1/3.
void PictureNavigator::step(int direction) { zoomInMiddle(PictureSurface::steppedZoom(surface_->zoom(), direction)); }

void PictureNavigator::fit() {
    if (!surface_->hasPicture()) {
        return;
    }
    surface_->setZoom(surface_->fitZoom(contents().size()));
    placement_.centre();
}

void PictureNavigator::oneToOne() { zoomInMiddle(1); }

void PictureNavigator::fitLarge() {
    if (!surface_->hasPicture()) {
        return;
    }
    surface_->setZoom(std::min(1.0, surface_->fitZoom(contents().size())));
    placement_.centre();
}

void PictureNavigator::ensureVisible(const QRectF& pictureRect) {
    const QRectF box = surface_->toView(pictureRect);
    const QRect view = contents();
    QPoint at = offset();
    // Works on one axis and returns the new offset. With length 500, offset 0 and a rectangle from
    // 600 to 620, the end sticks out and the offset becomes 500 - 620 = -120. A rectangle longer
    // than the view shows its start.
    const auto bring = [](int position, double low, double high, int length) {
        // The rectangle from low to high (box coordinates) into 0..length, its start first.
        if (low + position < 0 || high - low > length) {
            return static_cast<int>(std::floor(-low));
        }
        if (high + position > length) {
            return static_cast<int>(std::ceil(length - high));
        }
        return position;
    };
    at.setX(bring(at.x(), box.left(), box.right(), view.width()));
    at.setY(bring(at.y(), box.top(), box.bottom(), view.height()));
    placement_.moveTo(at);
}

bool PictureNavigator::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (!(wheel->modifiers() & Qt::ControlModifier) || !surface_->hasPicture()) {
                break;
            }
            const int notches = wheel->angleDelta().y();
            // Only the sign counts, so one event is one zoom step however far the wheel turned. A
            // purely sideways turn with Ctrl does nothing but is still consumed.
            if (notches != 0) {
                const QPointF at = viewport_->mapFromGlobal(static_cast<QWidget*>(watched)->mapToGlobal(wheel->position()));
                zoomAround(PictureSurface::steppedZoom(surface_->zoom(), notches > 0 ? 1 : -1), at);
            }
            return true;
        }
        case QEvent::MouseMove:
            if (watched == surface_) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->buttons() & Qt::LeftButton) {
                    // Kept in screen coordinates because the box moves under a still pointer,
                    // which would make a position in the box stale.
                    dragGlobal_ = mouse->globalPosition().toPoint();
                    dragButtons_ = mouse->buttons();
                    dragModifiers_ = mouse->modifiers();
                    const QPoint inView = viewport_->mapFromGlobal(dragGlobal_);
                    if (!contents().contains(inView)) {
                        // Starting a running timer begins its interval anew, so steady mouse
                        // movement outside would keep putting off the tick.
                        if (!edgeTimer_.isActive()) {
                            edgeTimer_.start();
                        }
                    } else {
                        edgeTimer_.stop();
                    }
                }
            }
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::Hide:
            if (watched == surface_) {
                edgeTimer_.stop();
                dragButtons_ = Qt::NoButton;
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void PictureNavigator::edgeScroll() {
    if (!surface_->isVisible() || dragButtons_ == Qt::NoButton) {
        edgeTimer_.stop();
        return;
    }
    const QPoint inView = viewport_->mapFromGlobal(dragGlobal_);
    const QRect view = contents();
    const QPoint shift(edgeStep(inView.x(), view.left(), view.right()), edgeStep(inView.y(), view.top(), view.bottom()));
    if (shift.isNull()) {
        edgeTimer_.stop();
        return;
    }
    // moveTo must have placed the box when it returns: comparing offsets is how the end of the
    // scroll range is noticed. If only one axis is at its end, the other still scrolls.
    const QPoint before = offset();
    placement_.moveTo(before + shift);
    if (offset() == before) {
        return;  // at the end of the picture: wait, the pointer may come back
    }
    // The picture moved under a still pointer: the drag goes on to the pixel now under it.
    const QPointF local = surface_->mapFromGlobal(QPointF(dragGlobal_));
    // This event passes through eventFilter too, which records the same pointer and buttons again
    // and leaves the running timer alone.
    QMouseEvent move(QEvent::MouseMove, local, QPointF(dragGlobal_), Qt::NoButton, dragButtons_, dragModifiers_);
    QCoreApplication::sendEvent(surface_, &move);
}

}  // namespace lumik::gui
