/*
 * Turns a mouse drag over the photograph into the area to cut. press fixes the anchor and sets
 * selecting, move redraws the outline and the offset labels, and release stores the final area in
 * the session's SelectionState; move and release do nothing without a press before them. Each step
 * first limits the position to the picture. cutArea does the rounding and geometry without
 * touching the session, and select plays a whole drag from given points.
 */
#include "core/trimming/selection.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "core/numeric/numeric.h"
#include "core/trimming/cut_shape.h"

namespace lumik {

// Finds the two corners between the anchor and the opposite point by crossing their 45-degree
// lines. The first result has the anchor's x + y and the other point's x - y, the second the
// reverse. Anchor (0,2) and point (5,3) give (2,0) and (3,5).
SlantCorners slantCorners(double anchorX, double anchorY, double x, double y) {
    return {(x + anchorX + anchorY - y) / 2, (anchorX + anchorY + y - x) / 2, (anchorX - anchorY + x + y) / 2,
            (anchorY - anchorX + x + y) / 2};
}

std::string selectionNumberText(double value) {
    // The bound of 1e15 keeps the cast to a 64-bit integer in range.
    if (std::floor(value) == value && std::abs(value) < 1e15) {
        return signedNumberText(static_cast<std::int64_t>(value));
    }
    // Mouse positions are single-precision reals.
    char digits[64];
    // Formatting as float gives the shortest text for that precision: 0.1f widened to double
    // prints as 0.1, not 0.10000000149. to_chars writes no terminating zero, so written.ptr marks
    // the end.
    const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<float>(value), std::chars_format::fixed);
    const std::string text(digits, written.ptr);
    // A space takes the place of the minus sign, as in " 0.5" beside "-0.5".
    return value < 0 ? text : " " + text;
}

AreaSelection::AreaSelection(Session& session, Host& host) : session_(session), host_(host) {}

void AreaSelection::limit(double& x, double& y) const { limitToPicture(session_.trimSource, x, y); }

void AreaSelection::drawRectangle(double x1, double y1, double x2, double y2) {
    const auto fx1 = static_cast<float>(x1);
    const auto fy1 = static_cast<float>(y1);
    const auto fx2 = static_cast<float>(x2);
    const auto fy2 = static_cast<float>(y2);
    host_.trimming.drawOutline({fx1, fy1, fx2, fy1});
    host_.trimming.drawOutline({fx2, fy1, fx2, fy2});
    host_.trimming.drawOutline({fx2, fy2, fx1, fy2});
    host_.trimming.drawOutline({fx1, fy2, fx1, fy1});
}

// The end point is passed apart from the corners because release draws to the rounded point, with
// corners computed from the unrounded one.
void AreaSelection::drawTilted(const SlantCorners& corners, double endX, double endY) {
    const SelectionState& s = session_.selection;
    const auto ax = static_cast<float>(s.anchorX);
    const auto ay = static_cast<float>(s.anchorY);
    const auto p1x = static_cast<float>(corners.p1x);
    const auto p1y = static_cast<float>(corners.p1y);
    const auto p2x = static_cast<float>(corners.p2x);
    const auto p2y = static_cast<float>(corners.p2y);
    const auto ex = static_cast<float>(endX);
    const auto ey = static_cast<float>(endY);
    host_.trimming.drawOutline({ax, ay, p1x, p1y});
    host_.trimming.drawOutline({ax, ay, p2x, p2y});
    host_.trimming.drawOutline({p1x, p1y, ex, ey});
    host_.trimming.drawOutline({p2x, p2y, ex, ey});
}

void AreaSelection::press(double x, double y) {
    SelectionState& s = session_.selection;
    s.selecting = 1;
    host_.trimming.clearOutline();
    limit(x, y);
    s.anchorX = nearest16(x);
    s.anchorY = nearest16(y);
    host_.trimming.setSelectionTexts(signedNumberText(s.anchorX), signedNumberText(s.anchorY));
    // A size of zero means no selection, so the previous area stops counting as soon as a new drag
    // begins.
    s.trimWidth = 0;
    s.trimHeight = 0;
    s.releaseX = s.anchorX;
    s.releaseY = s.anchorY;
}

CutArea cutArea(Direction direction, std::int16_t anchorX, std::int16_t anchorY, double x, double y) {
    const std::int16_t releaseX = nearest16(x);
    const std::int16_t releaseY = nearest16(y);
    CutArea area;
    if (direction == Direction::straight) {
        // The drag may go any way: anchor (50,40) and release (10,70) give left 10, top 40, width
        // 40 and height 30.
        area.trimLeft = std::min(anchorX, releaseX);
        area.trimTop = std::min(anchorY, releaseY);
        area.trimWidth = checked16(std::abs(releaseX - anchorX));
        area.trimHeight = checked16(std::abs(releaseY - anchorY));
        return area;
    }
    const SlantCorners corners = slantCorners(anchorX, anchorY, x, y);
    // Example: anchor (0,2) and release (5,3) differ by 5 across and 1 down, so they are the left
    // and right corners. The others are (2,0) and (3,5), which gives top 0, height 5, slantOffset
    // 2 and slantRest 3.
    if (std::abs(anchorY - releaseY) < std::abs(anchorX - releaseX)) {
        // Wider than tall: the anchor and the release point are the square's left and right corners.
        area.trimLeft = std::min(anchorX, releaseX);
        area.trimWidth = checked16(std::abs(anchorX - releaseX));
        area.trimTop = nearest16(std::min(corners.p1y, corners.p2y));
        // p2y - p1y works out to x - anchorX, so apart from rounding the height equals the width
        // and the box is a square.
        area.trimHeight = nearest16(std::abs(corners.p2y - corners.p1y));
        // The y of whichever point lies further left, measured from the top of the square.
        area.slantOffset = checked16((releaseX < anchorX ? releaseY : anchorY) - area.trimTop);
    } else {
        // As tall as wide or taller: the anchor and the release point are the top and bottom corners.
        area.trimLeft = nearest16(std::min(corners.p1x, corners.p2x));
        area.trimWidth = nearest16(std::abs(corners.p1x - corners.p2x));
        area.trimTop = std::min(anchorY, releaseY);
        area.trimHeight = checked16(std::abs(anchorY - releaseY));
        // The x of whichever point lies higher, measured from the left edge. Anchor (2,0) and
        // release (3,5) give left 0 and slantOffset 2, the same area as in the example above.
        area.slantOffset = checked16((releaseY < anchorY ? releaseX : anchorX) - area.trimLeft);
    }
    // Taken as the remainder so that both parts add up to the width exactly, whatever the rounding
    // did; the tests in cut_shape rely on that sum.
    area.slantRest = checked16(area.trimWidth - area.slantOffset);
    return area;
}

void AreaSelection::select(const Selection& selection) {
    press(selection.x1, selection.y1);
    // This step is needed for a tilted area, whose offset labels are set by move and not by
    // release.
    move(selection.direction, selection.x2, selection.y2);
    release(selection.direction, selection.x2, selection.y2);
}

void AreaSelection::move(Direction direction, double x, double y) {
    const SelectionState& s = session_.selection;
    if (s.selecting != 1) {
        return;
    }
    host_.trimming.clearOutline();
    limit(x, y);
    // The offsets are not rounded and carry a sign: dragging left or up makes them negative.
    host_.trimming.setSelectionTexts(selectionNumberText(x - s.anchorX), selectionNumberText(y - s.anchorY));
    if (direction == Direction::straight) {
        drawRectangle(s.anchorX, s.anchorY, x, y);
    } else {
        drawTilted(slantCorners(s.anchorX, s.anchorY, x, y), x, y);
    }
}

void AreaSelection::release(Direction direction, double x, double y) {
    SelectionState& s = session_.selection;
    if (s.selecting != 1) {
        return;
    }
    // Cleared before the geometry is computed, so the drag is over even if that fails.
    s.selecting = 0;
    limit(x, y);
    s.releaseX = nearest16(x);
    s.releaseY = nearest16(y);
    if (direction == Direction::straight) {
        const CutArea area = cutArea(direction, s.anchorX, s.anchorY, x, y);
        s.trimLeft = area.trimLeft;
        s.trimTop = area.trimTop;
        s.trimWidth = area.trimWidth;
        s.trimHeight = area.trimHeight;
        host_.trimming.setSelectionTexts(signedNumberText(s.trimWidth), signedNumberText(s.trimHeight));
        // Replaces the outline of the last move, drawn to the unrounded position, with the rounded
        // area that will be cut.
        host_.trimming.clearOutline();
        drawRectangle(s.trimLeft, s.trimTop, s.trimLeft + s.trimWidth, s.trimTop + s.trimHeight);
        return;
    }
    // The outline shows the tilted area up to the rounded release point; the labels keep the offsets
    // of the last move.
    drawTilted(slantCorners(s.anchorX, s.anchorY, x, y), s.releaseX, s.releaseY);
    try {
        // The area is completed in a local value first, so an exception leaves no half-updated mix
        // of old and new fields in s.
        const CutArea area = cutArea(direction, s.anchorX, s.anchorY, x, y);
        s.trimLeft = area.trimLeft;
        s.trimWidth = area.trimWidth;
        s.trimTop = area.trimTop;
        s.trimHeight = area.trimHeight;
        s.slantOffset = area.slantOffset;
        s.slantRest = area.slantRest;
    } catch (const std::exception& failure) {
        // Only a picture larger than the 16-bit range can put a corner out of reach: no selection.
        s.trimWidth = 0;
        s.trimHeight = 0;
        host_.dialogs.diagnose(std::string("the tilted selection does not fit: ") + failure.what());
    }
}

void AreaSelection::clearSelection() {
    SelectionState& s = session_.selection;
    s.anchorX = s.anchorY = 0;
    s.releaseX = s.releaseY = 0;
    s.trimLeft = s.trimTop = 0;
    s.trimWidth = s.trimHeight = 0;
    s.slantOffset = s.slantRest = 0;
    host_.trimming.setSelectionTexts("0", "0");
    host_.trimming.clearOutline();
}

// Also ends a drag in progress, which clearSelection leaves running: later moves and releases are
// ignored until the next press.
void AreaSelection::resetForOpen() {
    clearSelection();
    session_.selection.trimWidth = 0;
    session_.selection.trimHeight = 0;
    session_.selection.selecting = 0;
}

}  // namespace lumik
