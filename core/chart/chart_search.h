// The locator's search for the chart's middle: templates of it in chart units, the one normalised
// correlation of a template with a picture, the coarse search over every position, scale and angle of
// the pyramid's last level, and the climb that refines it level by level.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>
#include <vector>

#include "core/chart/chart_locator.h"
#include "core/chart/chart_pyramid.h"
#include "core/chart/pose.h"
#include "core/shell/job_crew.h"

namespace lumik::chart {

// The templates cover the chart's middle, where its marks are; further out lies mostly paper.
constexpr double templateHalfWidth = 0.47;
constexpr double templateHalfHeight = 0.42;
// The coarse search scores a position only when this share of its template lands inside the picture.
constexpr double coarseLeastInside = 0.55;
// A correlation over fewer template points than this says nothing.
constexpr int leastCorrelatedPoints = 10;
// A picture whose values vary less than this over the points is flat: it correlates with nothing.
constexpr double flatPictureVariance = 1e-12;

// A template of the chart's middle: points on a grid in chart units with the model's mean
// darkness around each (wedges count as their mean grey).
struct TemplatePoint {
    Point p;
    float value;
};

// Its rows are made on the crew's threads, the same on any number.
std::vector<TemplatePoint> chartTemplate(double step, const JobCrew& crew = 1);

struct Similarity {
    double x = 0, y = 0, scale = 1, angle = 0;  // centre in pixels, pixels per chart unit, radians
    PixelPoint map(Point p) const {
        const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
        return {x + c * p.u - s * p.v, y + s * p.u + c * p.v};
    }
};

// The sums of a normalised correlation of template values t with picture values f.
struct CorrelationSums {
    double st = 0, sf = 0, stt = 0, sff = 0, stf = 0, n = 0;

    void add(float t, double f) {
        st += t;
        sf += f;
        stt += t * t;
        sff += f * f;
        stf += t * f;
        n += 1;
    }
    // Nothing when the template or the picture is flat over the points.
    std::optional<double> correlation() const {
        const double vt = stt - st * st / n, vf = sff - sf * sf / n;
        if (vt <= 0 || vf <= flatPictureVariance) return std::nullopt;
        return (stf - st * sf / n) / std::sqrt(vt * vf);
    }
};

// Whether a template point placed at q counts in a correlation with a picture: it lands at least a
// pixel inside its edges.
template <class Picture>
bool landsInside(const Picture& picture, PixelPoint q) {
    return !(q.x < 1 || q.y < 1 || q.x > picture.width - 1.0 || q.y > picture.height - 1.0);
}

// The correlation of the sums over a template of `count` points: -1 when fewer than `least` of them
// (a share) or than leastCorrelatedPoints were summed, or when either side is flat.
inline double correlationOf(const CorrelationSums& sums, double least, std::size_t count) {
    if (sums.n < least * static_cast<double>(count) || sums.n < leastCorrelatedPoints) return -1;
    return sums.correlation().value_or(-1);
}

// Normalised correlation of the template with a picture (width, height, sample(x, y)), the template's
// points placed in the picture by place(Point) -> PixelPoint, counting only the points that land
// inside; -1 when fewer than `least` of them (a share) or than leastCorrelatedPoints do, or when
// either side is flat.
template <class Picture, class Place>
double correlation(const Picture& picture, const std::vector<TemplatePoint>& points, const Place& place, double least) {
    CorrelationSums sums;
    for (const TemplatePoint& t : points) {
        const PixelPoint q = place(t.p);
        if (!landsInside(picture, q)) continue;
        sums.add(t.value, picture.sample(q.x, q.y));
    }
    return correlationOf(sums, least, points.size());
}

// correlation(), bit for bit, with the picture sampled on the crew's threads, a piece of the points
// each, and the sums made in the points' order afterwards.
template <class Picture, class Place>
double sharedCorrelation(const Picture& picture, const std::vector<TemplatePoint>& points, const Place& place, double least,
                         const JobCrew& crew) {
    constexpr std::size_t leastPiece = 1024;  // points: fewer are not worth a thread
    std::vector<double> samples(points.size());
    std::vector<char> inside(points.size(), 0);
    const std::size_t pieces = std::min<std::size_t>(2 * crew.jobs(), (points.size() + leastPiece - 1) / leastPiece);
    crew.runInOrder<char>(pieces, [&](std::size_t piece) {
        const std::size_t end = points.size() * (piece + 1) / pieces;
        for (std::size_t i = points.size() * piece / pieces; i < end; ++i) {
            const PixelPoint q = place(points[i].p);
            if (!landsInside(picture, q)) continue;
            inside[i] = 1;
            samples[i] = picture.sample(q.x, q.y);
        }
        return char{};
    });
    CorrelationSums sums;
    for (std::size_t i = 0; i < points.size(); ++i)
        if (inside[i]) sums.add(points[i].value, samples[i]);
    return correlationOf(sums, least, points.size());
}

// A template with its own sums over all its points, as correlation() adds them, and its points'
// bounding box: made once for many placings.
struct SummedTemplate {
    explicit SummedTemplate(const std::vector<TemplatePoint>& templatePoints);
    const std::vector<TemplatePoint>& points;
    CorrelationSums all;
    Point low{1e300, 1e300};
    Point high{-1e300, -1e300};
};

// correlation() of the template placed on the picture by a similarity (chart units to pixels), bit for
// bit; quicker where the whole template lands inside.
double similarityCorrelation(const GreyImage& picture, const SummedTemplate& summed, const Similarity& at, double least);

// The templates the climb and the mirror check correlate with, each made once. The climb's has a
// point every 1.5 pixels or so, at least every finestStep of the chart: its spacing is finestStep
// times a power of two, so that the levels share the templates made. Each is made on the crew's
// threads.
class Templates {
public:
    Templates(double finestStep, const JobCrew& crew) : finest_(finestStep), crew_(crew) {}
    const std::vector<TemplatePoint>& forScale(double pixelsPerUnit);
    // The mirror check's, for a chart chartHeight pixels high: the finest, or a point every 2 pixels
    // on a chart too small for it.
    const std::vector<TemplatePoint>& forChart(double chartHeight);

private:
    double finest_;
    const JobCrew& crew_;
    std::map<int, std::vector<TemplatePoint>> made_;
};

// A pose the coarse search found and its normalised correlation.
struct CoarseMatch {
    Similarity pose;
    double score = -2;
};

// The poses a coarse search tries: the ones most photographs have (the chart upright, filling 60 % of
// the frame's height or more), or the others (smaller in the frame, or turned over).
enum class CoarsePoses { usual, unusual };

// Every position (every second pixel for the product), scale and angle of the poses asked for on the
// smallest level, with the template's points rounded to whole pixels for each scale and angle. It
// gives the best match of each kind of pose, best first: upright or turned over, the chart small in its
// frame or not; the climbing refines them and keeps the one that holds. (On the coarse level a small or
// turned template can match a part of the chart about as well as the whole chart matches.)
// Its sizes and angles are tried on the crew's threads (on effort.jobs threads of its own without one).
std::vector<CoarseMatch> coarseSearch(const GreyImage& coarse, const SearchEffort& effort, CoarsePoses poses);
std::vector<CoarseMatch> coarseSearch(const GreyImage& coarse, const SearchEffort& effort, CoarsePoses poses, const JobCrew& crew);

// Climbs from the coarse level towards the full picture level by level, up to a chart of about 200
// pixels or the finest level kept; the similarity comes back in the full picture's pixels, its
// correlation in `score`. A climb whose template is large tries its steps on the crew's threads, with
// the same result on any number.
Similarity refine(const Pyramid& pyramid, Similarity best, int rounds, Templates& templates, double& score,
                  const JobCrew& crew = 1);

}  // namespace lumik::chart
