/*
 * Computes the outline, the hit test and the written size of a cut from its bounding box. For 45
 * degrees the box is a square split by slantOffset (p) and slantRest (q), and the formulas rely on
 * p + q being its width.
 */
#include "core/trimming/cut_shape.h"

namespace lumik {

CutArea cutAreaOf(const SelectionState& s) {
    CutArea area;
    area.trimLeft = s.trimLeft;
    area.trimTop = s.trimTop;
    area.trimWidth = s.trimWidth;
    area.trimHeight = s.trimHeight;
    area.slantOffset = s.slantOffset;
    area.slantRest = s.slantRest;
    return area;
}

std::array<CutPoint, 4> cutCorners(Direction direction, const CutArea& area) {
    const double left = area.trimLeft;
    const double top = area.trimTop;
    const double right = left + area.trimWidth;
    const double bottom = top + area.trimHeight;
    if (direction == Direction::straight) {
        return {CutPoint{left, top}, CutPoint{right, top}, CutPoint{right, bottom}, CutPoint{left, bottom}};
    }
    const double p = area.slantOffset;
    const double q = area.slantRest;
    // With left and top 0, p = 2 and q = 3, the corners are (0,2), (2,0), (5,3) and (3,5).
    return {CutPoint{left, top + p}, CutPoint{left + p, top}, CutPoint{right, top + q}, CutPoint{left + q, bottom}};
}

bool insideCut(Direction direction, const CutArea& area, double x, double y) {
    const double u = x - area.trimLeft;
    const double v = y - area.trimTop;
    if (direction == Direction::straight) {
        return u >= 0 && u <= area.trimWidth && v >= 0 && v <= area.trimHeight;
    }
    // Between the two rising sides and between the two falling sides.
    const double p = area.slantOffset;
    const double q = area.slantRest;
    // u + v is constant along a rising side and v - u along a falling one. For p = 2 and q = 3,
    // rising runs from 0 to 6 and falling from 0 to 4.
    const double rising = u + v - p;
    const double falling = v - u + p;
    return rising >= 0 && rising <= 2 * q && falling >= 0 && falling <= 2 * p;
}

TrimRotation slantTurn(const CutArea& area) {
    // As the width is p + q, this asks whether p > q; equal sides turn clockwise.
    return area.trimWidth < 2 * area.slantOffset ? TrimRotation::counterclockwise : TrimRotation::clockwise;
}

TrimmedSize slantTrimmedSize(const CutArea& area) {
    const int p = area.slantOffset;
    const int q = area.slantRest;
    if (slantTurn(area) == TrimRotation::counterclockwise) {
        return {2 * q + 1, 2 * p};
    }
    return {2 * p + 1, 2 * q};
}

void limitToPicture(const TrimSource& source, double& x, double& y) {
    // The negated test also catches NaN, for which every comparison is false.
    if (!(x >= 0)) x = 0;
    if (!(y >= 0)) y = 0;
    if (x > source.trimLastX) x = source.trimLastX;
    if (y > source.trimLastY) y = source.trimLastY;
}

}  // namespace lumik
