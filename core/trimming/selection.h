// AreaSelection: the wedge marked with the mouse, as an upright or a 45-degree rectangle.
#pragma once

#include <string>

#include "core/measurement/wedge_geometry.h"
#include "core/session/session.h"
#include "core/shell/host.h"

namespace lumik {

// The two other corners of a 45-degree rectangle whose opposite corners are the anchor and (x, y):
// p1 lies on the rising line through the anchor and the falling line through (x, y), p2 on the falling
// line through the anchor and the rising line through (x, y). Halves occur when the extents differ by
// an odd number.
struct SlantCorners {
    double p1x = 0;
    double p1y = 0;
    double p2x = 0;
    double p2y = 0;
};
SlantCorners slantCorners(double anchorX, double anchorY, double x, double y);

// A number for Label7 and Label8: a blank where a minus sign would stand (" 30", "-30", " 2.5").
std::string selectionNumberText(double value);

// A selection as data: the drag from (x1, y1) to (x2, y2) in picture pixels, and the direction that
// decides what it cuts. The mouse gestures make one; the command line and the chart reader give one.
struct Selection {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    Direction direction = Direction::straight;
};

// The area a selection cuts, as the selection state holds it: the bounding box and, for a 45-degree
// area, where its top (or left) corner lies on the box's edge and the rest of that edge.
struct CutArea {
    std::int16_t trimLeft = 0;
    std::int16_t trimTop = 0;
    std::int16_t trimWidth = 0;
    std::int16_t trimHeight = 0;
    std::int16_t slantOffset = 0;
    std::int16_t slantRest = 0;
    friend bool operator==(const CutArea&, const CutArea&) = default;
};

// The area cut by a drag from the anchor to (x, y), both already inside the picture; the anchor and
// release point are whole pixels, (x, y) may hold the pointer's fraction. The slant offset and rest
// stay 0 for an upright area. Throws when a corner leaves the 16-bit range.
CutArea cutArea(Direction direction, std::int16_t anchorX, std::int16_t anchorY, double x, double y);

class AreaSelection {
public:
    AreaSelection(Session& session, Host& host);

    // Mouse events on the picture, positions in picture pixels (reals); the direction is the trimming
    // window's.
    void press(double x, double y);
    void move(Direction direction, double x, double y);
    void release(Direction direction, double x, double y);
    // The whole gesture of a selection given as data: press, move and release, in its direction.
    void select(const Selection& selection);
    // What a direction change does: everything 0, both labels "0", outline cleared; selecting unchanged.
    void clearSelection();
    // What an open does: clearSelection, then no selection and not selecting.
    void resetForOpen();

private:
    // Limits a position to the picture: x, then y, below 0; then x and y beyond the last pixel.
    void limit(double& x, double& y) const;
    void drawRectangle(double x1, double y1, double x2, double y2);
    void drawTilted(const SlantCorners& corners, double endX, double endY);

    Session& session_;
    Host& host_;
};

}  // namespace lumik
