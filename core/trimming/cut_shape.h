// The shape that a selection cuts: its corners for drawing, whether a point lies in it, and the size
// of the picture that Trim Execute writes from a 45-degree area.
#pragma once

#include <array>

#include "core/measurement/wedge_geometry.h"
#include "core/session/session.h"
#include "core/trimming/selection.h"
#include "core/trimming/trimming.h"

namespace lumik {

struct CutPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const CutPoint&, const CutPoint&) = default;
};

// The area that the selection state holds, as cutArea gives it.
CutArea cutAreaOf(const SelectionState& selection);

// The cut's four corners, going round: upright, its top-left, top-right, bottom-right and bottom-left
// corners; 45 degrees, its left, top, right and bottom corners on the sides of the bounding square.
std::array<CutPoint, 4> cutCorners(Direction direction, const CutArea& area);

// Whether the point (x, y) in picture pixels lies in the cut, its outline included.
bool insideCut(Direction direction, const CutArea& area, double x, double y);

// Which way a 45-degree area is turned: counter-clockwise when its rising side (left corner up to the
// top corner) is the longer one, else clockwise.
TrimRotation slantTurn(const CutArea& area);

// The size of the picture that a 45-degree area is written as: each diagonal step of a side becomes
// two pixels, and the last row of the turned lattice is left out.
struct TrimmedSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const TrimmedSize&, const TrimmedSize&) = default;
};
TrimmedSize slantTrimmedSize(const CutArea& area);

// Limits a position to the picture as the mouse events do: x, then y, below 0; then x and y beyond
// the last pixel. A position that is not a number is taken as 0.
void limitToPicture(const TrimSource& source, double& x, double& y);

}  // namespace lumik
