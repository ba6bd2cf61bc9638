// The margins of a wedge's box around the model's wedge: the usual ones, and the ones that keep the
// rows the scan reads first clean of other marks.
#pragma once

#include "core/chart/chart_model.h"
#include "core/chart/pose.h"
#include "core/shell/job_crew.h"

namespace lumik::chart {

struct FlatPicture;

// A box's margins around the model's wedge, in chart units: before the wide end, beside the wide
// end on either side of the axis (left and right looking from the wide end towards the narrow end),
// and past the narrow end.
struct BoxMargins {
    double before = 0;
    double left = 0;
    double right = 0;
    double after = 0;
};

// The rows of clean paper an upright wedge's box holds before the wide end (or before the printed
// tips), whatever the chart's size: the scan takes its white and its noise from the first row and the
// wedge's top from the first row darker than that noise allows, so paper further up only adds rows
// where JPEG ringing around the wide end, or a mark above it, can pass for the wedge's top.
inline constexpr double uprightPaperRows = 5;

// The least margin beside a wedge's wide end, in pixels, whatever the chart's size.
inline constexpr double leastSidePixels = 2;

// The usual margins: for an upright wedge 5 rows before and 0.003 beside (no less than 2 pixels and
// no more than 4), for a 45-degree one 0.006 before (at least 4 pixels) and 0.003 beside (at least 2);
// 0.006 past the narrow end into paper or 0.004 into the square (at least 4 and 3 pixels).
BoxMargins usualMargins(const Pose& pose, const ModelWedge& wedge);

// The margins that keep the rows the scan reads first clean, looked for in the flattened picture;
// `cramped` tells that a mark leaves no room for them. The paper before the wide end is looked
// through on the crew's threads, with the same result on any number.
BoxMargins cleanMargins(const FlatPicture& picture, const Pose& pose, const ModelWedge& wedge, bool& cramped,
                        const JobCrew& crew = 1);

}  // namespace lumik::chart
