#include "core/chart/wedge_confirmation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lumik::chart {
namespace {

// A dark run starts below the middle of a profile's range less this share of the range, and ends
// above the middle plus as much.
constexpr double runHysteresis = 0.15;
// Where along a wedge (shares of its length) its cross profile is looked at; a 45-degree wedge only
// from slantedFrom on, where its printed lines no longer fan out. From there on the dark extent must
// match the wedge's outer width.
constexpr double confirmedAt[] = {0.12, 0.3, 0.5, 0.7};
constexpr double slantedFrom = 0.3;
// The profile's step: a quarter of a pixel, and at least 40 steps across the wedge's half width.
constexpr double profileStep = 0.25;
constexpr double profileSteps = 40;
// The profile reaches this many half widths off the axis, and no more than reachPixels beyond the
// wedge's edge: close around the wedge, since ticks and numerals stand a little way beside it (on a
// print the 5-line wedges' ticks start 7 pixels beside the lines at 1000 rows, within 1.3 half widths).
// The printed 45-degree wedges stray from the model further than that, and the crosses' arms stand
// clear of marks: they keep the half widths.
constexpr double profileReach = 1.3;
constexpr double reachPixels = 3;
// The dark extent across the wedge, in outer widths at least and in half widths at most.
constexpr double leastExtent = 0.7;
constexpr double largestExtent = 2.5;
// Lines are counted only where they are at least this many pixels wide.
constexpr double countedLineWidth = 2.5;
// The chart counts as mirrored or turned when it matches mirrored or turned no more than this below
// its straight match (or better).
constexpr double mirrorMargin = 0.02;

// The picture's values across a wedge at `along`, from -reach to +reach chart units off its axis.
std::vector<double> crossProfile(const FlatPicture& picture, const Pose& pose, const ModelWedge& w, double along,
                                 double reach, double step) {
    std::vector<double> profile;
    for (double t = -reach; t <= reach + 1e-12; t += step) {
        const PixelPoint q = pose.map(w.at(along, t));
        if (q.x < 1 || q.y < 1 || q.x > picture.width - 2 || q.y > picture.height - 2) return {};
        profile.push_back(picture.sample(q.x, q.y));
    }
    return profile;
}

// The number of dark runs across a profile between first and last, split at the middle of its range
// with some hysteresis.
int darkRuns(const std::vector<double>& profile, int first, int last) {
    double low = 1e9, high = -1e9;
    for (int i = first; i <= last; ++i) {
        low = std::min(low, profile[static_cast<std::size_t>(i)]);
        high = std::max(high, profile[static_cast<std::size_t>(i)]);
    }
    const double middle = (low + high) / 2;
    const double band = (high - low) * runHysteresis;
    int runs = 0;
    bool dark = false;
    for (int i = first; i <= last; ++i) {
        const double v = profile[static_cast<std::size_t>(i)];
        if (!dark && v < middle - band) {
            dark = true;
            ++runs;
        } else if (dark && v > middle + band) {
            dark = false;
        }
    }
    return runs;
}

// The correlation of the chart's middle with the picture through a pose, the chart optionally
// mirrored left to right (turn 1) or turned by 180 degrees (turn 2) first; the picture sampled on the
// crew's threads.
double poseCorrelation(const FlatPicture& picture, const Pose& pose, const std::vector<TemplatePoint>& points, int turn,
                       const JobCrew& crew) {
    auto place = [&](Point p) {
        if (turn == 1) p.u = -p.u;
        if (turn == 2) p = {-p.u, -p.v};
        return pose.map(p);
    };
    return crew.jobs() > 1 ? sharedCorrelation(picture, points, place, 0, crew) : correlation(picture, points, place, 0);
}

}  // namespace

bool confirmWedge(const FlatPicture& picture, const Pose& pose, const ModelWedge& w) {
    const double scale = pose.scaleAt(w.at(w.length / 2, 0));
    // Away from the wide end where the printed 45-degree wedges fan out; an upright wedge's lines are
    // counted near it too.
    const bool slanted = std::abs(w.axis.u) > 1e-9 && std::abs(w.axis.v) > 1e-9;
    bool counted = false;
    for (double fraction : confirmedAt) {
        if (slanted && fraction < slantedFrom) continue;
        const double along = fraction * w.length;
        const double half = w.halfWidthAt(along);
        const double step = std::min(profileStep / scale, half / profileSteps);
        const double reach = slanted || !w.central ? profileReach * half : std::min(profileReach * half, half + reachPixels / scale);
        const std::vector<double> profile = crossProfile(picture, pose, w, along, reach, step);
        if (profile.empty()) return false;
        int first = -1, last = -1;
        for (std::size_t i = 0; i < profile.size(); ++i) {
            if (profile[i] < markLevel) {
                if (first < 0) first = static_cast<int>(i);
                last = static_cast<int>(i);
            }
        }
        if (first < 0) return false;
        const double extent = (last - first) * step;
        if (fraction >= slantedFrom && (extent < leastExtent * 2 * half || extent > largestExtent * half)) return false;
        const double lineWidth = scale / w.frequencyAt(along);
        if (lineWidth >= countedLineWidth) {
            const int runs = darkRuns(profile, first, last);
            if (runs > w.lines || (!counted && runs != w.lines)) return false;
            counted = true;
        }
    }
    return true;
}

bool mirroredOrTurned(const FlatPicture& picture, const Pose& pose, const std::vector<TemplatePoint>& points, const JobCrew& crew) {
    const double straight = poseCorrelation(picture, pose, points, 0, crew);
    return poseCorrelation(picture, pose, points, 1, crew) >= straight - mirrorMargin ||
           poseCorrelation(picture, pose, points, 2, crew) >= straight - mirrorMargin;
}

}  // namespace lumik::chart
