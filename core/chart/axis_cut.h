// A wedge cut along its own located axis: the photograph resampled (bilinear) so that the wedge's axis
// runs straight down the cut, wide end at the top. For turned photographs, where an upright or
// 45-degree cut would leave the wide end off level.
#pragma once

#include <string>

#include "core/chart/chart_locator.h"
#include "core/shell/grid.h"

namespace lumik::chart {

// The samples' spacing along and across the wedge, in photograph pixels: 1 for an upright wedge, so
// that the central wedges' scale applies as it stands; 1 / sqrt(2) for a 45-degree wedge, so that the
// cut has as many rows as a 45-degree trim of the same wedge and the 45-degree scale applies.
double axisCutStep(Direction direction);

// Writes the cut of a box (its outline: wide end left, wide end right, narrow end right, narrow end
// left) as a 24-bit BMP. False when the file cannot be written or the box is empty.
bool writeAxisCut(const BytePlane& red, const BytePlane& green, const BytePlane& blue, const WedgeBox& box,
                  const std::string& path);

}  // namespace lumik::chart
