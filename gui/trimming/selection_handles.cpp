/*
 * Lets the user move and resize an existing selection with the pointer or the arrow keys. A drag
 * runs press, move, release: press finds the part under the pointer and stores the selection as it
 * was, move computes a new one from that stored start, and release ends the drag and brings the
 * grips back. Keys come through an event filter on the surface and take the same path, adjusted
 * and then apply. The selection itself lives in the session; this class holds just the drag's
 * state, and part_ tells whether a drag is under way.
 */
#include "gui/trimming/selection_handles.h"

#include <QKeyEvent>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/trimming/cut_shape.h"
#include "gui/shell/picture_surface.h"

namespace lumik::gui {
namespace {

// How near the pointer must be to a grip or an edge to take it, in logical pixels.
constexpr double gripReach = PictureSurface::handleSize / 2 + 2;
// Measured inwards from the edge, since partAt tests edges inside the box only.
constexpr double edgeReach = 3;
// The arrow keys' steps, in picture pixels.
constexpr int nudge = 1;
constexpr int shiftNudge = 10;

// Rounds to the nearest, halves away from zero, so a drag takes effect once the pointer has gone
// half a picture pixel.
int whole(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

SelectionHandles::SelectionHandles(Session& session, Host& host, PictureSurface* surface,
                                   std::function<Direction()> windowDirection, QObject* parent)
    : QObject(parent), session_(session), host_(host), surface_(surface), windowDirection_(std::move(windowDirection)) {
    // Without a focus policy a click would not give the surface the keyboard, and the filter below
    // would see no arrow keys.
    surface_->setFocusPolicy(Qt::ClickFocus);
    surface_->installEventFilter(this);
}

// Gives nothing while a new selection is being drawn, for an empty box or without a picture; the
// callers check for that before using it.
std::optional<Selection> SelectionHandles::current() const {
    const SelectionState& s = session_.selection;
    if (s.selecting != 0 || s.trimWidth <= 0 || s.trimHeight <= 0 || !surface_->hasPicture()) {
        return std::nullopt;
    }
    const Direction d = direction();
    if (d == Direction::straight) {
        // An upright box: the same cut from whichever corner the drag began.
        return Selection{double(s.trimLeft), double(s.trimTop), double(s.trimLeft + s.trimWidth),
                         double(s.trimTop + s.trimHeight), d};
    }
    // For the other directions the drag's start and end are kept in their order, as anchor and end
    // are separate grips.
    return Selection{double(s.anchorX), double(s.anchorY), double(s.releaseX), double(s.releaseY), d};
}

// Without a selection, or during a drag, the list stays empty, which takes the grips off the
// surface.
void SelectionHandles::refresh() {
    const std::optional<Selection> selection = current();
    std::vector<QPoint> grips;
    if (selection && !adjusting()) {
        const int x1 = whole(selection->x1), y1 = whole(selection->y1);
        const int x2 = whole(selection->x2), y2 = whole(selection->y2);
        if (selection->direction == Direction::straight) {
            // The middles are whole pixels here: 100 and 151 give 125.
            const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
            grips = {{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}, {mx, y1}, {mx, y2}, {x1, my}, {x2, my}};
        } else {
            grips = {{x1, y1}, {x2, y2}};
        }
    }
    surface_->setHandles(grips);
}

SelectionHandles::Part SelectionHandles::partAt(QPointF at) const {
    const std::optional<Selection> selection = current();
    if (!selection) {
        return Part::none;
    }
    // Distances are judged on the screen, so that the grips are as easy to take at every zoom.
    const auto view = [this](double x, double y) { return surface_->toView(QPointF(x + 0.5, y + 0.5)); };
    // The pointer gets the same half-pixel shift as the grips, so that the two are compared alike.
    const QPointF p = surface_->toView(at + QPointF(0.5, 0.5));
    const auto near = [&p](QPointF grip, double reach) {
        return std::abs(p.x() - grip.x()) <= reach && std::abs(p.y() - grip.y()) <= reach;
    };
    const Selection& s = *selection;
    if (s.direction != Direction::straight) {
        // The end is tried first, so it wins where the two grips of a small selection overlap.
        if (near(view(s.x2, s.y2), gripReach)) return Part::end;
        if (near(view(s.x1, s.y1), gripReach)) return Part::anchor;
        // Such a cut has no edges to take: off its two grips it can only be moved as a whole.
        return insideCut(s.direction, cutAreaOf(session_.selection), at.x(), at.y()) ? Part::inside : Part::none;
    }
    const QPointF a = view(s.x1, s.y1);
    const QPointF b = view(s.x2, s.y2);
    const QPointF m = view((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2);
    const struct {
        QPointF grip;
        Part part;
    } grips[] = {{a, Part::topLeft}, {QPointF(b.x(), a.y()), Part::topRight}, {QPointF(a.x(), b.y()), Part::bottomLeft},
                 {b, Part::bottomRight}, {QPointF(m.x(), a.y()), Part::top}, {QPointF(m.x(), b.y()), Part::bottom},
                 {QPointF(a.x(), m.y()), Part::left}, {QPointF(b.x(), m.y()), Part::right}};
    // The corners come before the middles of the sides, so on a small box with overlapping grips a
    // corner is taken.
    for (const auto& grip : grips) {
        if (near(grip.grip, gripReach)) return grip.part;
    }
    // Away from the grips an edge is taken from inside the box only: a press just outside it starts
    // a new selection.
    const QRectF box = QRectF(surface_->toView(QPointF(s.x1, s.y1)), surface_->toView(QPointF(s.x2 + 1, s.y2 + 1)));
    // The box runs to x2 + 1 and y2 + 1, the far side of the last pixel, so that pixel counts as
    // inside.
    if (!box.contains(p)) return Part::none;
    // On a box so thin that opposite edges are both in reach, top wins over bottom and left over
    // right.
    if (p.y() - box.top() <= edgeReach) return Part::top;
    if (box.bottom() - p.y() <= edgeReach) return Part::bottom;
    if (p.x() - box.left() <= edgeReach) return Part::left;
    if (box.right() - p.x() <= edgeReach) return Part::right;
    return Part::inside;
}

// Changes nothing but its own copy of the selection. Moved corners are held within 0 to the
// picture's last pixel, yet may pass the opposite corner; the result is not sorted.
Selection SelectionHandles::adjusted(const Selection& from, Part part, int dx, int dy) const {
    const double lastX = session_.trimSource.trimLastX;
    const double lastY = session_.trimSource.trimLastY;
    Selection s = from;
    const auto clampX = [lastX](double x) { return std::clamp(x, 0.0, lastX); };
    const auto clampY = [lastY](double y) { return std::clamp(y, 0.0, lastY); };
    switch (part) {
        case Part::inside: {
            // The whole box moves, and stops at the picture's edge without changing its size.
            const double least = std::min(s.x1, s.x2), most = std::max(s.x1, s.x2);
            const double top = std::min(s.y1, s.y2), bottom = std::max(s.y1, s.y2);
            // One shift for both corners keeps the size: with x from 10 to 60, a last pixel of 99
            // and dx 50, the limits are -10 and 39, so the box goes to 49 and 99. The box must be
            // no larger than the picture, or the limits would cross.
            const double mx = std::clamp(double(dx), -least, lastX - most);
            const double my = std::clamp(double(dy), -top, lastY - bottom);
            s.x1 += mx;
            s.x2 += mx;
            s.y1 += my;
            s.y2 += my;
            return s;
        }
        case Part::topLeft:
        case Part::anchor:
            s.x1 = clampX(s.x1 + dx);
            s.y1 = clampY(s.y1 + dy);
            return s;
        case Part::bottomRight:
        case Part::end:
            s.x2 = clampX(s.x2 + dx);
            s.y2 = clampY(s.y2 + dy);
            return s;
        case Part::topRight:
            s.x2 = clampX(s.x2 + dx);
            s.y1 = clampY(s.y1 + dy);
            return s;
        case Part::bottomLeft:
            s.x1 = clampX(s.x1 + dx);
            s.y2 = clampY(s.y2 + dy);
            return s;
        case Part::top:
            s.y1 = clampY(s.y1 + dy);
            return s;
        case Part::bottom:
            s.y2 = clampY(s.y2 + dy);
            return s;
        case Part::left:
            s.x1 = clampX(s.x1 + dx);
            return s;
        case Part::right:
            s.x2 = clampX(s.x2 + dx);
            return s;
        case Part::none:
            break;
    }
    return s;
}

void SelectionHandles::apply(const Selection& selection) {
    AreaSelection(session_, host_).select(selection);
}

// Returns false when nothing was hit, which leaves the press to the caller, for instance to start
// a new selection.
bool SelectionHandles::press(QPointF at) {
    part_ = partAt(at);
    if (part_ == Part::none) {
        return false;
    }
    pressedAt_ = at;
    moved_ = false;
    // current() holds a value here, because partAt finds a part only when there is a selection.
    pressedSelection_ = *current();
    // The grips are hidden for the drag; release() brings them back through refresh().
    surface_->setHandles({});
    return true;
}

bool SelectionHandles::move(QPointF at) {
    if (part_ == Part::none) {
        return false;
    }
    // The shift is taken from the press and not from the last move, so rounding does not add up,
    // and a box pushed against the picture's edge comes back with the pointer. From 100.2 to 103.9
    // is 3.7, hence 4 pixels.
    const QPointF shift = at - pressedAt_;
    const int dx = whole(shift.x());
    const int dy = whole(shift.y());
    // A click without movement leaves the selection untouched. Once moved, a shift of zero must
    // still be applied, or the box could not return to its start.
    if (!moved_ && dx == 0 && dy == 0) {
        return true;
    }
    moved_ = true;
    apply(adjusted(pressedSelection_, part_, dx, dy));
    emit changed();
    return true;
}

bool SelectionHandles::release(QPointF at) {
    if (part_ == Part::none) {
        return false;
    }
    // The last position is applied while part_ is still set, since move() does nothing without it;
    // part_ is then cleared before refresh(), which shows no grips during a drag.
    move(at);
    part_ = Part::none;
    refresh();
    return true;
}

bool SelectionHandles::key(int key, Qt::KeyboardModifiers modifiers) {
    int dx = 0, dy = 0;
    switch (key) {
        case Qt::Key_Left: dx = -1; break;
        case Qt::Key_Right: dx = 1; break;
        case Qt::Key_Up: dy = -1; break;
        case Qt::Key_Down: dy = 1; break;
        default: return false;
    }
    const std::optional<Selection> selection = current();
    // Arrow keys are refused during a drag, whose next move would overwrite their effect from the
    // stored start.
    if (!selection || adjusting()) {
        return false;
    }
    const int step = (modifiers & Qt::ShiftModifier) ? shiftNudge : nudge;
    // Alt moves the far corner instead of the whole box: Shift+Alt+Right turns x 100 to 150 into
    // 100 to 160, if the picture has room.
    const Part part = (modifiers & Qt::AltModifier)
                          ? (selection->direction == Direction::straight ? Part::bottomRight : Part::end)
                          : Part::inside;
    apply(adjusted(*selection, part, dx * step, dy * step));
    refresh();
    emit changed();
    // The key counts as used even when the box already stands at the picture's edge.
    return true;
}

bool SelectionHandles::eventFilter(QObject* watched, QEvent* event) {
    if (watched == surface_ && event->type() == QEvent::KeyPress) {
        auto* press = static_cast<QKeyEvent*>(event);
        // While an operation runs key() is not called at all, so the selection stays as it is;
        // keys not used here go on to the surface.
        if (!session_.shell.operationRunning && key(press->key(), press->modifiers())) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace lumik::gui
