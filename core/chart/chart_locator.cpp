#include "core/chart/chart_locator.h"

#include <algorithm>
#include <cmath>

#include "core/chart/box_margins.h"
#include "core/chart/chart_pyramid.h"
#include "core/chart/chart_search.h"
#include "core/chart/edge_fit.h"
#include "core/chart/wedge_confirmation.h"
#include "core/shell/job_crew.h"

namespace lumik::chart {
namespace {

// The shapes a photograph of a readable chart can have: the chart is 16:9 at its widest, turned by up
// to largestTurn and framed so that its height is leastFraming to largestFraming of the picture's.
constexpr double chartAspect = 16.0 / 9.0;  // the chart's sheet, width over height
constexpr double largestTurn = 10 * degree;  // a chart turned further is no longer photographed level
constexpr double leastFraming = 0.3;  // a chart smaller in its frame than this is too far away to read
constexpr double largestFraming = 1.3;  // a chart larger than this shows too little of itself to be found
// The 5-line wedges start at 100 LW/PH: a line a pixel wide on a chart 100 pixels high, so no smaller
// chart resolves even its widest lines (the smallest rendering lumik chart reads a value from is 104).
constexpr double smallestReadableChart = 100;
// The share of a chart's height that a picture's width must show: the coarse search's least share of
// its template, across the template's width.
constexpr double leastShownWidth = 2 * templateHalfWidth * coarseLeastInside;

// The widest frame, width over height: the largest chart, turned as far as it may be, whose outline
// still fills the least framing of the frame's width.
double widestFrame() {
    return largestFraming * (chartAspect * std::cos(largestTurn) + std::sin(largestTurn)) / leastFraming;
}

// The tallest frame, height over width: the least framed chart whose middle just fills the width the
// coarse search needs.
constexpr double tallestFrame = 1.0 / (leastFraming * leastShownWidth);

}  // namespace

ShapeRefusal shapeRefusal(int width, int height) {
    // The smallest readable chart at its largest framing, and the part of it the search must see.
    if (height < smallestReadableChart / largestFraming || width < smallestReadableChart * leastShownWidth) {
        return ShapeRefusal::tooSmall;
    }
    if (width > widestFrame() * height) return ShapeRefusal::tooWide;
    if (height > tallestFrame * width) return ShapeRefusal::tooTall;
    return ShapeRefusal::none;
}

namespace {

// The least normalised correlation of the chart's middle with the picture that can be a chart: the
// coarse search's best must reach it, and so must the climb's.
constexpr double leastMatch = 0.3;
// A fitted pose is the chart's when at least this share of the edge samples inside the photograph
// were found and fitted, or at least leastMiddleFraction of those in the chart's middle lie on it (a
// photograph of a print cut by its own border, then framed small or turned, shows paper or a
// background where the outer squares are), with an rms residual of at most largestEdgeRms pixels.
constexpr double leastEdgeFraction = 0.6;
constexpr double leastMiddleFraction = 0.8;
constexpr double largestEdgeRms = 1.5;

// The chart placed from the coarse search's matches of one round: each refined level by level towards
// the full picture, the best refined fitted to the solid shapes' edges, and judged.
ChartLocation placed(const Pyramid& pyramid, const FlatPicture& full, const std::vector<CoarseMatch>& matches,
                     const SearchEffort& effort, Templates& templates, const JobCrew& crew) {
    ChartLocation location;
    Similarity best;
    double score = -2;
    for (const CoarseMatch& match : matches) {
        if (match.score < leastMatch) continue;
        double refined = match.score;
        const Similarity pose = refine(pyramid, match.pose, effort.climbRounds, templates, refined, crew);
        if (refined > score) {
            score = refined;
            best = pose;
        }
    }
    if (score < leastMatch) return location;
    location.score = score;

    // Fine: the solid shapes' edges in the full picture.
    const EdgeFit fit = fitEdges(full, Pose::of(best.x, best.y, best.scale, best.angle / degree), best.scale, crew);
    if (!fit.enough) return location;
    const Pose& pose = fit.pose;
    location.edgeRms = fit.rms;
    location.edgeFraction = fit.fraction;
    location.pose = pose;
    location.chartHeight = pose.height();
    location.rotation = pose.rotationDegrees();
    location.found = (location.edgeFraction >= leastEdgeFraction || fit.middleFraction >= leastMiddleFraction) &&
                     fit.rms <= largestEdgeRms && location.score >= leastMatch;
    if (location.found && mirroredOrTurned(full, pose, templates.forChart(location.chartHeight), crew)) location.found = false;
    return location;
}

ChartLocation locate(const PictureSource& source, const std::vector<std::string>& wedgeNames,
                     const SearchEffort& effort) {
    ChartLocation location;
    location.refusal = shapeRefusal(source.width, source.height);
    if (location.refusal != ShapeRefusal::none) return location;
    // The threads every stage below shares its work among, started once.
    const JobCrew crew(effort.jobs);
    const Pyramid pyramid = buildPyramid(source, crew);
    const FlatPicture full = pyramid.full(source);
    // Coarse: every position, scale and angle on the smallest level, first for the poses most
    // photographs have (upright, the chart filling 60 % of the frame or more); only when they place no
    // chart for the others (small in the frame, turned over).
    Templates templates(effort.finestStep, crew);
    for (const CoarsePoses poses : {CoarsePoses::usual, CoarsePoses::unusual}) {
        location = placed(pyramid, full, coarseSearch(pyramid.coarse(), effort, poses, crew), effort, templates, crew);
        if (location.found) break;
    }
    if (!location.found) return location;
    const Pose& pose = location.pose;

    std::vector<const ModelWedge*> named;
    for (const std::string& name : wedgeNames) {
        if (const ModelWedge* w = chartModel().wedge(name)) named.push_back(w);
    }
    // Each wedge's box on its own, on the jobs, in the order named.
    location.wedges = crew.runInOrder<WedgeBox>(named.size(), [&](std::size_t i) {
        return locatedBox(full, pose, *named[i], source.width, source.height);
    });
    return location;
}

}  // namespace

WedgeBox locatedBox(const FlatPicture& picture, const Pose& pose, const ModelWedge& w, int width, int height) {
    bool cramped = false;
    const BoxMargins margins = cleanMargins(picture, pose, w, cramped);
    WedgeBox box = wedgeBox(pose, w, width, height, margins);
    if (cramped) {
        box.notes.push_back(WedgeNote::marksTooClose);
        box.ok = false;
    }
    const bool inside = std::find(box.notes.begin(), box.notes.end(), WedgeNote::leavesPicture) == box.notes.end();
    if (inside && !confirmWedge(picture, pose, w)) {
        box.notes.push_back(WedgeNote::notConfirmed);
        box.ok = false;
    }
    return box;
}

ChartLocation locateChart(const GreyImage& picture, const std::vector<std::string>& wedgeNames) {
    return locate(PictureSource::of(picture), wedgeNames, SearchEffort{});
}

ChartLocation locateChart(const BytePlane& red, const BytePlane& green, const BytePlane& blue,
                          const std::vector<std::string>& wedgeNames) {
    return locate(PictureSource::of(red, green, blue), wedgeNames, SearchEffort{});
}

ChartLocation locateChart(const PictureSource& picture, const std::vector<std::string>& wedgeNames) {
    return locate(picture, wedgeNames, SearchEffort{});
}

ChartLocation locateChart(const PictureSource& picture, const std::vector<std::string>& wedgeNames,
                          const SearchEffort& effort) {
    return locate(picture, wedgeNames, effort);
}

}  // namespace lumik::chart
