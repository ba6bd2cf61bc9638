// The locator's fine fit: the pose moved onto the edges of the chart's solid shapes in the full
// picture, in stages growing outwards from the middle.
#pragma once

#include "core/chart/chart_pyramid.h"
#include "core/chart/pose.h"

namespace lumik::chart {

struct EdgeFit {
    bool enough = false;  // false: a stage found too few edges to fit; the rest means nothing then
    Pose pose;
    double rms = 0;       // pixels, the fitted edges' inliers
    double fraction = 0;  // of the edge samples inside the photograph, those found and fitted
};

// Fits the pose to the edges, starting from the climbed pose, whose chart is `unit` pixels high.
EdgeFit fitEdges(const FlatPicture& full, Pose pose, double unit);

}  // namespace lumik::chart
