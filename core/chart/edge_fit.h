// The locator's fine fit: the pose moved onto the edges of the chart's solid shapes in the full
// picture, in stages growing outwards from the middle.
#pragma once

#include "core/chart/chart_pyramid.h"
#include "core/chart/pose.h"
#include "core/shell/job_crew.h"

namespace lumik::chart {

struct EdgeFit {
    bool enough = false;  // false: a stage found too few edges to fit; the rest means nothing then
    Pose pose;
    double rms = 0;       // pixels, the fitted edges' inliers
    double fraction = 0;  // of the edge samples inside the photograph, those found and fitted
    // Of the edge samples in the chart's middle (within middleRadius of its centre) inside the
    // photograph, those found within a pixel and a half of the fitted pose: the part of the chart
    // that holds the central wedges, whatever stands beyond it (a print cut by its photograph's own
    // border, a background).
    double middleFraction = 0;
};

inline constexpr double middleRadius = 0.55;

// Fits the pose to the edges, starting from the climbed pose, whose chart is `unit` pixels high; the
// edges are looked for on the crew's threads (the picture read from all of them at once), with the
// same result on any number.
EdgeFit fitEdges(const FlatPicture& full, Pose pose, double unit, const JobCrew& crew);

}  // namespace lumik::chart
