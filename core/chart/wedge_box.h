// A wedge's box in the photograph for a known pose: the drag a careful user would make to cut it, its
// outline, and what is known about it without looking at the picture.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "core/chart/box_margins.h"
#include "core/chart/chart_model.h"
#include "core/chart/pose.h"
#include "core/trimming/selection.h"

namespace lumik::chart {

// Why a wedge's cut is not expected to give a value (or what else is worth knowing about it).
enum class WedgeNote {
    leavesPicture,   // the box reaches beyond the photograph
    wideEndTilted,   // the wide end lies more than 2 rows off level in the cut
    notConfirmed,    // the lines found in the box do not look like this wedge's
    marksTooClose,   // another mark stands too close to the wide end for a clean first row
};

struct WedgeBox {
    std::string name;
    int lines = 5;
    Direction direction = Direction::straight;
    Selection select;      // the drag, in picture pixels
    bool invert = false;   // the cut must be turned upside down so that the wedge narrows downwards
    bool ok = false;
    std::vector<WedgeNote> notes;
    std::array<PixelPoint, 4> outline;  // the box's corners in the photograph: wide end left, wide end
                                        // right, narrow end right, narrow end left
    Lens lens;  // the pose's lens: a cut along the wedge's axis follows the axis as the lens bends it
};

// The drag that cuts a box of this outline: its bounds for an upright cut, from its top corner to
// its bottom corner for a 45-degree one.
Selection dragOf(const std::array<PixelPoint, 4>& outline, Direction direction);
// Whether the outline reaches beyond a photograph of this size.
bool leavesPicture(const std::array<PixelPoint, 4>& outline, int width, int height);

// The box of one wedge for a known pose, without looking at the picture beyond its size; the box
// starts extraBefore (chart units) further before the wide end than the usual margin.
WedgeBox wedgeBox(const Pose& pose, const ModelWedge& wedge, int width, int height, double extraBefore = 0);

WedgeBox wedgeBox(const Pose& pose, const ModelWedge& wedge, int width, int height, const BoxMargins& margins);

}  // namespace lumik::chart
