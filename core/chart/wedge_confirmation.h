// The locator's confirmations: that a box holds the wedge it is meant for, and that the chart is not
// seen in a mirror or upside down.
#pragma once

#include <vector>

#include "core/chart/chart_model.h"
#include "core/chart/chart_pyramid.h"
#include "core/chart/chart_search.h"
#include "core/chart/pose.h"
#include "core/shell/job_crew.h"

namespace lumik::chart {

// Whether the box holds this wedge: the dark extent across it matches the model's outer width at
// three places, and its lines are counted where they are widest. Further along, a blurred photograph
// may merge the lines into fewer; more lines than the wedge has are never its own.
bool confirmWedge(const FlatPicture& picture, const Pose& pose, const ModelWedge& w);

// A chart photographed in a mirror or upside down fits the symmetric shapes as well; its bars and
// diamond then match the chart mirrored or turned by 180 degrees (nearly) as well as the chart itself.
// The picture is sampled on the crew's threads (read from all of them at once).
bool mirroredOrTurned(const FlatPicture& picture, const Pose& pose, const std::vector<TemplatePoint>& points, const JobCrew& crew);

}  // namespace lumik::chart
