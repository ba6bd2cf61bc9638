#include "core/chart/wedge_box.h"

#include <algorithm>
#include <cmath>

namespace lumik::chart {
namespace {

// A wide end more than this many rows off level in its cut is tilted.
constexpr double largestTilt = 2.0;

}  // namespace

namespace {

struct Bounds {
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
};

Bounds boundsOf(const std::array<PixelPoint, 4>& outline) {
    Bounds b;
    for (const PixelPoint& p : outline) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

}  // namespace

Selection dragOf(const std::array<PixelPoint, 4>& outline, Direction direction) {
    if (direction == Direction::straight) {
        const Bounds b = boundsOf(outline);
        return {std::floor(b.minX), std::floor(b.minY), std::ceil(b.maxX), std::ceil(b.maxY), Direction::straight};
    }
    // The drag runs from the box's top corner to its bottom corner.
    const PixelPoint* top = &outline[0];
    const PixelPoint* bottom = &outline[0];
    for (const PixelPoint& p : outline) {
        if (p.y < top->y) top = &p;
        if (p.y > bottom->y) bottom = &p;
    }
    return {std::round(top->x), std::floor(top->y), std::round(bottom->x), std::ceil(bottom->y), Direction::slant45};
}

bool leavesPicture(const std::array<PixelPoint, 4>& outline, int width, int height) {
    const Bounds b = boundsOf(outline);
    return b.minX < 0 || b.minY < 0 || b.maxX > width - 1 || b.maxY > height - 1;
}

WedgeBox wedgeBox(const Pose& pose, const ModelWedge& w, int width, int height, double extraBefore) {
    BoxMargins m = usualMargins(pose, w);
    m.before += extraBefore;
    return wedgeBox(pose, w, width, height, m);
}

WedgeBox wedgeBox(const Pose& pose, const ModelWedge& w, int width, int height, const BoxMargins& m) {
    WedgeBox box;
    box.name = w.name;
    box.lines = w.lines;
    box.lens = pose.lens;
    const double half = w.halfWidthAt(0);
    // Across to the right of the axis looking along it.
    box.outline = {pose.map(w.at(-m.before, -half - m.left)), pose.map(w.at(-m.before, half + m.right)),
                   pose.map(w.at(w.length + m.after, half + m.right)), pose.map(w.at(w.length + m.after, -half - m.left))};
    const PixelPoint a0 = pose.map(w.at(0, 0));
    const PixelPoint a1 = pose.map(w.at(w.length, 0));
    const double ax = a1.x - a0.x, ay = a1.y - a0.y;
    const double angle = std::atan2(ay, ax) / degree;  // 90: down, 0: right
    auto nearestMultiple = [](double a, double period) { return a - period * std::round(a / period); };
    const bool slant = std::abs(nearestMultiple(angle - 45, 90)) < std::abs(nearestMultiple(angle, 90));
    box.direction = slant ? Direction::slant45 : Direction::straight;

    // The wide end's tilt in the cut's rows.
    double tilt = 0;
    const PixelPoint& wl = box.outline[0];
    const PixelPoint& wr = box.outline[1];
    if (!slant) {
        const bool vertical = std::abs(ay) > std::abs(ax);
        box.invert = vertical ? ay < 0 : (w.lines == 5 ? ax < 0 : ax > 0);
        tilt = vertical ? std::abs(wl.y - wr.y) : std::abs(wl.x - wr.x);
    } else {
        // Down-right (or up-left) wedges are cut clockwise, the others counter-clockwise; the cut
        // narrows downwards when the wedge points down.
        box.invert = ay < 0;
        // The row of a slant cut runs across the diagonal; a pixel along the wedge is a row.
        const double ux = ax / std::hypot(ax, ay), uy = ay / std::hypot(ax, ay);
        const double dx = std::copysign(1.0, ux), dy = std::copysign(1.0, uy);
        tilt = std::abs((wl.x - wr.x) * dx + (wl.y - wr.y) * dy);
    }
    box.select = dragOf(box.outline, box.direction);
    if (leavesPicture(box.outline, width, height)) box.notes.push_back(WedgeNote::leavesPicture);
    if (tilt > largestTilt) box.notes.push_back(WedgeNote::wideEndTilted);
    box.ok = box.notes.empty();
    return box;
}

}  // namespace lumik::chart
