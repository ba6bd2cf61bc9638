// AreaSelection: the wedge marked with the mouse, as an upright or a 45-degree rectangle.
#pragma once

#include <string>

#include "core/shell/host.h"
#include "core/shell/session.h"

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

class AreaSelection {
public:
    AreaSelection(Session& session, Host& host);

    // Mouse events on the picture, positions in picture pixels (reals).
    void press(double x, double y);
    void move(double x, double y);
    void release(double x, double y);
    // What a direction change does: everything 0, both labels "0", outline cleared; selecting unchanged.
    void clearSelection();
    // What an open does: clearSelection, then no selection and not selecting.
    void resetForOpen();

private:
    // Limits a position to the picture: x, then y, below 0; then x and y beyond the last pixel.
    void limit(double& x, double& y) const;
    void drawRectangle(double x1, double y1, double x2, double y2);
    void drawTilted(const SlantCorners& corners, double endX, double endY);
    void fixTilted(double x, double y);

    Session& session_;
    Host& host_;
};

}  // namespace lumik
