#include "core/chart/chart_search.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace lumik::chart {
namespace {

// The climb scores a pose only when half of its template lands inside the picture.
constexpr double climbLeastInside = 0.5;
// A round of the climb stops after this many passes over the parameters even while it still improves.
constexpr int climbPasses = 30;
// The coarse search tries centres from this share of the level's width and height to that one.
constexpr double searchFrom = 0.15;
constexpr double searchTo = 0.85;
// The chart heights it tries, in the level's heights (a chart filling 30 % of its frame to one larger
// than the frame), and its angles in degrees, up to 10 degrees either way and the same turned over (a
// camera mounted upside down); the climb finds what lies between.
constexpr double smallestChart = 0.28;
constexpr double largestChart = 1.45;
// Below this the chart is small in its frame: on the coarse level its template has so few pixels that
// a part of a larger chart, or its picture's border, may match it as well as the chart itself does.
constexpr double smallChart = 0.6;
// From this angle on (degrees) the chart is tried turned over.
constexpr double turnedOver = 90;
constexpr std::array<double, 14> coarseAngles{-9.0,  -6.0,  -3.0,  0.0,   3.0,   6.0,   9.0,
                                              171.0, 174.0, 177.0, 180.0, 183.0, 186.0, 189.0};
// The refining stops on the first level where the chart is this many pixels high.
constexpr double refinedChart = 200;
// The climb's template has a point about every this many pixels.
constexpr double templateSpacing = 1.5;
// The mirror check's template on a chart too small for the finest: a point every this many pixels.
constexpr double smallChartSpacing = 2.0;

// Hill climbing of the similarity on one picture level.
Similarity climb(const GreyImage& picture, const std::vector<TemplatePoint>& points, Similarity pose, int rounds,
                 double& score) {
    auto correlationAt = [&](const Similarity& at) {
        const double c = std::cos(at.angle) * at.scale, s = std::sin(at.angle) * at.scale;
        auto place = [&](Point p) { return PixelPoint{at.x + c * p.u - s * p.v, at.y + s * p.u + c * p.v}; };
        return correlation(picture, points, place, climbLeastInside);
    };
    double stepXY = 1.0, stepScale = 0.01, stepAngle = 0.5 * degree;
    score = correlationAt(pose);
    for (int round = 0; round < rounds; ++round) {
        bool improved = true;
        int guard = 0;
        while (improved && guard++ < climbPasses) {
            improved = false;
            for (int k = 0; k < 4; ++k)
                for (int sign : {-1, 1}) {
                    Similarity trial = pose;
                    if (k == 0) trial.x += sign * stepXY;
                    if (k == 1) trial.y += sign * stepXY;
                    if (k == 2) trial.scale *= 1 + sign * stepScale;
                    if (k == 3) trial.angle += sign * stepAngle;
                    const double s = correlationAt(trial);
                    if (s > score) {
                        score = s;
                        pose = trial;
                        improved = true;
                    }
                }
        }
        stepXY /= 2;
        stepScale /= 2;
        stepAngle /= 2;
    }
    return pose;
}

}  // namespace

std::vector<TemplatePoint> chartTemplate(double step) {
    const ChartModel& model = chartModel();
    std::vector<TemplatePoint> points;
    const int sub = 5;
    for (double v = -templateHalfHeight; v <= templateHalfHeight + 1e-9; v += step) {
        for (double u = -templateHalfWidth; u <= templateHalfWidth + 1e-9; u += step) {
            int black = 0;
            for (int j = 0; j < sub; ++j)
                for (int i = 0; i < sub; ++i)
                    black += model.black({u + (i + 0.5 - sub / 2.0) * step / sub, v + (j + 0.5 - sub / 2.0) * step / sub}) ? 1 : 0;
            points.push_back({{u, v}, 1.0f - static_cast<float>(black) / (sub * sub)});
        }
    }
    return points;
}

const std::vector<TemplatePoint>& Templates::forScale(double pixelsPerUnit) {
    const int doublings = std::max(0, static_cast<int>(std::lround(std::log2(templateSpacing / pixelsPerUnit / finest_))));
    auto [at, fresh] = made_.try_emplace(doublings);
    if (fresh) at->second = chartTemplate(finest_ * std::pow(2.0, doublings));
    return at->second;
}

const std::vector<TemplatePoint>& Templates::forChart(double chartHeight) {
    return chartHeight >= smallChartSpacing / finest_
               ? forScale(templateSpacing / finest_)
               : made_.try_emplace(-1, chartTemplate(smallChartSpacing / chartHeight)).first->second;
}

std::vector<CoarseMatch> coarseSearch(const GreyImage& coarse, const SearchEffort& effort, CoarsePoses poses) {
    const std::vector<TemplatePoint> points = chartTemplate(effort.coarseStep);
    const std::size_t count = points.size();
    std::vector<int> dx(count), dy(count);
    std::vector<std::ptrdiff_t> offsets(count);
    double allT = 0, allTT = 0;
    for (const TemplatePoint& t : points) {
        allT += t.value;
        allTT += static_cast<double>(t.value) * t.value;
    }
    std::array<CoarseMatch, 4> best{};
    const int x0 = static_cast<int>(searchFrom * coarse.width), x1 = static_cast<int>(searchTo * coarse.width);
    const int y0 = static_cast<int>(searchFrom * coarse.height), y1 = static_cast<int>(searchTo * coarse.height);
    const double least = coarseLeastInside * static_cast<double>(count);
    for (double scale = smallestChart * coarse.height; scale <= largestChart * coarse.height; scale *= effort.scaleFactor) {
        for (double angle : coarseAngles) {
            const int kind = (angle > turnedOver ? 2 : 0) + (scale < smallChart * coarse.height ? 1 : 0);
            if ((kind == 0) != (poses == CoarsePoses::usual)) continue;
            CoarseMatch& family = best[static_cast<std::size_t>(kind)];
            const double c = std::cos(angle * degree) * scale, s = std::sin(angle * degree) * scale;
            int lowX = 0, highX = 0, lowY = 0, highY = 0;
            for (std::size_t i = 0; i < count; ++i) {
                dx[i] = static_cast<int>(std::lround(c * points[i].p.u - s * points[i].p.v));
                dy[i] = static_cast<int>(std::lround(s * points[i].p.u + c * points[i].p.v));
                lowX = std::min(lowX, dx[i]);
                highX = std::max(highX, dx[i]);
                lowY = std::min(lowY, dy[i]);
                highY = std::max(highY, dy[i]);
                offsets[i] = static_cast<std::ptrdiff_t>(dy[i]) * coarse.width + dx[i];
            }
            for (int y = y0; y <= y1; y += effort.positionStep) {
                for (int x = x0; x <= x1; x += effort.positionStep) {
                    CorrelationSums sums;
                    if (x + lowX >= 1 && x + highX <= coarse.width - 2 && y + lowY >= 1 && y + highY <= coarse.height - 2) {
                        // The whole template lands inside: float sums over the pixels, the template's
                        // own sums made once.
                        const float* origin = coarse.pixels.data() + static_cast<std::size_t>(y) * coarse.width + x;
                        float tf = 0, ff = 0, ft = 0;
                        for (std::size_t i = 0; i < count; ++i) {
                            const float f = origin[offsets[i]];
                            tf += f;
                            ff += f * f;
                            ft += points[i].value * f;
                        }
                        sums.sf = tf;
                        sums.sff = ff;
                        sums.stf = ft;
                        sums.st = allT;
                        sums.stt = allTT;
                        sums.n = static_cast<double>(count);
                    } else {
                        for (std::size_t i = 0; i < count; ++i) {
                            const int px = x + dx[i], py = y + dy[i];
                            if (px < 1 || py < 1 || px > coarse.width - 2 || py > coarse.height - 2) continue;
                            const double f = coarse.at(px, py);
                            sums.st += points[i].value;
                            sums.stt += static_cast<double>(points[i].value) * points[i].value;
                            sums.sf += f;
                            sums.sff += f * f;
                            sums.stf += points[i].value * f;
                            sums.n += 1;
                        }
                        if (sums.n < least || sums.n < leastCorrelatedPoints) continue;
                    }
                    const std::optional<double> score = sums.correlation();
                    if (!score) continue;
                    if (*score > family.score) {
                        family.score = *score;
                        family.pose = {x + 0.5, y + 0.5, scale, angle * degree};
                    }
                }
            }
        }
    }
    std::vector<CoarseMatch> found;
    for (const CoarseMatch& match : best)
        if (match.score > -2) found.push_back(match);
    std::sort(found.begin(), found.end(), [](const CoarseMatch& a, const CoarseMatch& b) { return a.score > b.score; });
    return found;
}

Similarity refine(const Pyramid& pyramid, Similarity best, int rounds, Templates& templates, double& score) {
    const std::vector<GreyImage>& levels = pyramid.levels;
    for (std::size_t k = levels.size(); k-- > 0;) {
        best = climb(levels[k], templates.forScale(best.scale), best, rounds, score);
        if (k == static_cast<std::size_t>(pyramid.first) || best.scale > refinedChart) {
            // Up to full size.
            const double factor = std::pow(2.0, static_cast<double>(k));
            best.x *= factor;
            best.y *= factor;
            best.scale *= factor;
            break;
        }
        best.x *= 2;
        best.y *= 2;
        best.scale *= 2;
    }
    return best;
}

}  // namespace lumik::chart
