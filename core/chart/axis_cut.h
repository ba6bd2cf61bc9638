// A wedge cut along its own located axis: the photograph resampled (bilinear) so that the wedge's axis
// runs straight down the cut, wide end at the top. For turned photographs, where an upright or
// 45-degree cut would leave the wide end off level.
#pragma once

#include <string>

#include "core/chart/chart_locator.h"
#include "core/shell/grid.h"

namespace lumik::chart {

// The samples' spacing along and across the wedge, in photograph pixels, and the direction whose
// scale the cut is measured with. A central upright wedge: 1, upright, the central wedges' scale as it
// stands. A 45-degree wedge: 1 / sqrt(2), so that the cut has as many rows as a 45-degree trim of the
// same wedge, and the 45-degree scale. A cross's arm is as long as a 45-degree wedge (0.15 of the
// chart's height) and spans the same frequencies (5 lines 100 to 600, 9 lines 500 to 1000): cut at
// 1 / sqrt(2) it is measured with that scale, never the central wedges' that would read it twice
// too high.
struct AxisCutKind {
    double step = 1;
    Direction measuredAs = Direction::straight;
};
AxisCutKind axisCutKind(const ModelWedge& wedge, Direction direction);

// Writes the cut of a box (its outline: wide end left, wide end right, narrow end right, narrow end
// left) with samples `step` pixels apart as a 24-bit BMP. False when the file cannot be written or
// the box is empty.
bool writeAxisCut(const BytePlane& red, const BytePlane& green, const BytePlane& blue, const WedgeBox& box,
                  double step, const std::string& path);

}  // namespace lumik::chart
