#include "core/chart/chart_search.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/shell/job_crew.h"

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
// The coarse search scores this many neighbouring positions of a row side by side.
constexpr int batch = 8;

// The coarse search's column of positions whose template reaches beyond the picture's sides: the
// template's points that land within its width, in their order, and their template sums.
struct CoarseColumn {
    bool made = false;
    std::vector<std::size_t> points;
    // Of each of those points: its rows from the centre, its offset from the centre in the level's
    // pixels, its value and its value's square.
    std::vector<int> dy;
    std::vector<std::ptrdiff_t> offsets;
    std::vector<double> t;
    std::vector<double> tt;
    CorrelationSums sums;
};

// Two doubles side by side: each lane's sums and products are the ones it would have alone.
using DoublePair = double __attribute__((vector_size(2 * sizeof(double))));

// The pixel sums of four positions that sum the same points: lane k reads its pixel at offset ok from
// the first position's.
struct LaneSums {
    DoublePair sfLow{}, sffLow{}, stfLow{}, sfHigh{}, sffHigh{}, stfHigh{};

    void into(int k, CorrelationSums& sums) const {
        const int i = k & 1;
        sums.sf = k < 2 ? sfLow[i] : sfHigh[i];
        sums.sff = k < 2 ? sffLow[i] : sffHigh[i];
        sums.stf = k < 2 ? stfLow[i] : stfHigh[i];
    }
};

// The sums of four positions over the points `which`, the first position's pixel of point i at
// origin[offsets[i]]. Made in its caller's loop: called apart, its sums go through memory at every
// point and the search takes a seventh longer.
[[gnu::always_inline]] inline LaneSums sumsSideBySide(const std::vector<std::size_t>& which, const float* origin, const std::vector<std::ptrdiff_t>& offsets,
                        const std::vector<float>& values, std::ptrdiff_t o1, std::ptrdiff_t o2, std::ptrdiff_t o3) {
    LaneSums l;
    for (const std::size_t i : which) {
        const float* at = origin + offsets[i];
        const double t = values[i];
        const DoublePair tt = {t, t};
        const DoublePair low = {at[0], at[o1]}, high = {at[o2], at[o3]};
        l.sfLow += low;
        l.sffLow += low * low;
        l.stfLow += tt * low;
        l.sfHigh += high;
        l.sffHigh += high * high;
        l.stfHigh += tt * high;
    }
    return l;
}

// A placed template's points are taken as inside the picture without looking at each when the
// corners of their bounding box land this many pixels inside the edges correlation() keeps them within
// (far more than the rounding of a point's place).
constexpr double surelyInside = 1e-6;

// The climb's trials of a pass, in their order: each parameter a step down, then up.
constexpr std::size_t climbTrials = 8;
// A climb whose template has at least this many points scores its trials on the crew's threads;
// a smaller template's correlation takes less time than handing it to a thread.
constexpr std::size_t sharedClimbPoints = 8000;

// Hill climbing of the similarity on one picture level: each pass tries every parameter a step down
// and a step up, each trial from the pose the ones before it left, and keeps a trial that scores
// higher. On the crew, the trials still to come are scored at once from the same pose, and those
// after one that is kept scored again from the pose it gives.
Similarity climb(const GreyImage& picture, const std::vector<TemplatePoint>& points, Similarity pose, int rounds,
                 double& score, const JobCrew& crew) {
    const SummedTemplate summed(points);
    auto correlationAt = [&](const Similarity& at) { return similarityCorrelation(picture, summed, at, climbLeastInside); };
    const std::size_t together = points.size() >= sharedClimbPoints ? std::min<std::size_t>(crew.jobs(), climbTrials) : 1;
    double stepXY = 1.0, stepScale = 0.01, stepAngle = 0.5 * degree;
    const auto trialOf = [&](std::size_t trial) {
        Similarity moved = pose;
        const std::size_t k = trial / 2;
        const int sign = trial % 2 == 0 ? -1 : 1;
        if (k == 0) moved.x += sign * stepXY;
        if (k == 1) moved.y += sign * stepXY;
        if (k == 2) moved.scale *= 1 + sign * stepScale;
        if (k == 3) moved.angle += sign * stepAngle;
        return moved;
    };
    score = correlationAt(pose);
    for (int round = 0; round < rounds; ++round) {
        bool improved = true;
        int guard = 0;
        while (improved && guard++ < climbPasses) {
            improved = false;
            for (std::size_t next = 0; next < climbTrials;) {
                const std::size_t count = std::min(together, climbTrials - next);
                std::vector<Similarity> trials;
                for (std::size_t i = 0; i < count; ++i) trials.push_back(trialOf(next + i));
                const std::vector<double> scores =
                    count == 1 ? std::vector<double>{correlationAt(trials[0])}
                               : crew.runInOrder<double>(count, [&](std::size_t i) { return correlationAt(trials[i]); });
                std::size_t kept = count;
                for (std::size_t i = 0; i < count && kept == count; ++i)
                    if (scores[i] > score) kept = i;
                if (kept == count) {
                    next += count;
                    continue;
                }
                score = scores[kept];
                pose = trials[kept];
                improved = true;
                next += kept + 1;
            }
        }
        stepXY /= 2;
        stepScale /= 2;
        stepAngle /= 2;
    }
    return pose;
}

}  // namespace

SummedTemplate::SummedTemplate(const std::vector<TemplatePoint>& templatePoints) : points(templatePoints) {
    for (const TemplatePoint& t : points) {
        all.st += t.value;
        all.stt += t.value * t.value;
        all.n += 1;
        low = {std::min(low.u, t.p.u), std::min(low.v, t.p.v)};
        high = {std::max(high.u, t.p.u), std::max(high.v, t.p.v)};
    }
}

double similarityCorrelation(const GreyImage& picture, const SummedTemplate& summed, const Similarity& at, double least) {
    const double c = std::cos(at.angle) * at.scale, s = std::sin(at.angle) * at.scale;
    auto place = [&](Point p) { return PixelPoint{at.x + c * p.u - s * p.v, at.y + s * p.u + c * p.v}; };
    bool inside = summed.points.size() >= static_cast<std::size_t>(leastCorrelatedPoints);
    for (const Point corner : {summed.low, Point{summed.high.u, summed.low.v}, Point{summed.low.u, summed.high.v}, summed.high}) {
        const PixelPoint q = place(corner);
        inside = inside && q.x >= 1 + surelyInside && q.y >= 1 + surelyInside && q.x <= picture.width - 1.0 - surelyInside &&
                 q.y <= picture.height - 1.0 - surelyInside;
    }
    if (!inside) return correlation(picture, summed.points, place, least);
    // Every point inside: the template's sums made once, and each sample read as bilinear reads one
    // between 0.5 and the picture's size less 0.5 (where its clamps change nothing).
    CorrelationSums sums = summed.all;
    for (const TemplatePoint& t : summed.points) {
        const PixelPoint q = place(t.p);
        const double fx = q.x - 0.5, fy = q.y - 0.5;
        const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
        const auto ax = static_cast<float>(fx - x0), ay = static_cast<float>(fy - y0);
        const float* row0 = picture.pixels.data() + static_cast<std::size_t>(y0) * static_cast<std::size_t>(picture.width) + x0;
        const float* row1 = row0 + picture.width;
        const float top = row0[0] + ax * (row0[1] - row0[0]);
        const float bottom = row1[0] + ax * (row1[1] - row1[0]);
        const double f = top + ay * (bottom - top);
        sums.sf += f;
        sums.sff += f * f;
        sums.stf += t.value * f;
    }
    return sums.correlation().value_or(-1);
}

std::vector<TemplatePoint> chartTemplate(double step, const JobCrew& crew) {
    const ChartModel& model = chartModel();
    const int sub = 5;
    // The sub-samples' offsets, from the first to the last.
    const auto offset = [&](int i) { return (i + 0.5 - sub / 2.0) * step / sub; };
    // The grid's places, each row's the same; the rows are made on the crew's threads.
    std::vector<double> vs, us;
    for (double v = -templateHalfHeight; v <= templateHalfHeight + 1e-9; v += step) vs.push_back(v);
    for (double u = -templateHalfWidth; u <= templateHalfWidth + 1e-9; u += step) us.push_back(u);
    const std::vector<std::vector<TemplatePoint>> rows =
        crew.runInOrder<std::vector<TemplatePoint>>(vs.size(), [&](std::size_t row) {
            const double v = vs[row];
            std::vector<TemplatePoint> points;
            points.reserve(us.size());
            for (const double u : us) {
                int black = 0;
                // Paper with no mark near is white at every sub-sample.
                if (!model.clearOf({u + offset(0), v + offset(0)}, {u + offset(sub - 1), v + offset(sub - 1)})) {
                    for (int j = 0; j < sub; ++j)
                        for (int i = 0; i < sub; ++i)
                            black += model.black({u + offset(i), v + offset(j)}) ? 1 : 0;
                }
                points.push_back({{u, v}, 1.0f - static_cast<float>(black) / (sub * sub)});
            }
            return points;
        });
    std::vector<TemplatePoint> points;
    points.reserve(vs.size() * us.size());
    for (const std::vector<TemplatePoint>& row : rows) points.insert(points.end(), row.begin(), row.end());
    return points;
}

const std::vector<TemplatePoint>& Templates::forScale(double pixelsPerUnit) {
    const int doublings = std::max(0, static_cast<int>(std::lround(std::log2(templateSpacing / pixelsPerUnit / finest_))));
    auto [at, fresh] = made_.try_emplace(doublings);
    if (fresh) at->second = chartTemplate(finest_ * std::pow(2.0, doublings), crew_);
    return at->second;
}

const std::vector<TemplatePoint>& Templates::forChart(double chartHeight) {
    return chartHeight >= smallChartSpacing / finest_
               ? forScale(templateSpacing / finest_)
               : made_.try_emplace(-1, chartTemplate(smallChartSpacing / chartHeight, crew_)).first->second;
}

std::vector<CoarseMatch> coarseSearch(const GreyImage& coarse, const SearchEffort& effort, CoarsePoses poses) {
    return coarseSearch(coarse, effort, poses, JobCrew(effort.jobs));
}

std::vector<CoarseMatch> coarseSearch(const GreyImage& coarse, const SearchEffort& effort, CoarsePoses poses, const JobCrew& crew) {
    const std::vector<TemplatePoint> points = chartTemplate(effort.coarseStep, crew);
    const std::size_t count = points.size();
    std::vector<float> values(count);
    for (std::size_t i = 0; i < count; ++i) values[i] = points[i].value;
    double allT = 0, allTT = 0;
    for (const TemplatePoint& t : points) {
        allT += t.value;
        allTT += static_cast<double>(t.value) * t.value;
    }
    std::array<CoarseMatch, 4> best{};
    const int x0 = static_cast<int>(searchFrom * coarse.width), x1 = static_cast<int>(searchTo * coarse.width);
    const int y0 = static_cast<int>(searchFrom * coarse.height), y1 = static_cast<int>(searchTo * coarse.height);
    const double least = coarseLeastInside * static_cast<double>(count);
    // The sizes and angles tried, in their order.
    struct Tried {
        double scale, angle;
        int kind;
    };
    std::vector<Tried> tried;
    for (double scale = smallestChart * coarse.height; scale <= largestChart * coarse.height; scale *= effort.scaleFactor) {
        for (double angle : coarseAngles) {
            const int kind = (angle > turnedOver ? 2 : 0) + (scale < smallChart * coarse.height ? 1 : 0);
            if ((kind == 0) != (poses == CoarsePoses::usual)) continue;
            tried.push_back({scale, angle, kind});
        }
    }
    // Each size and angle's best position (the first of its highest score, in the positions' order) on
    // the jobs, each with its own sums; then the best of each kind taken in the order tried, as one pass
    // over every size, angle and position would take it.
    const std::vector<CoarseMatch> bestTried = crew.runInOrder<CoarseMatch>(tried.size(), [&](std::size_t n) {
        const double scale = tried[n].scale, angle = tried[n].angle;
        CoarseMatch family;
        std::vector<int> dx(count), dy(count);
        std::vector<std::ptrdiff_t> offsets(count);
        std::vector<int> landed;
        std::vector<std::size_t> rowPoints;
        std::vector<CoarseColumn> columns;
        std::vector<std::optional<double>> scores;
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
        // How many of the template's points land on each offset from its centre, summed from the
        // lowest offsets up, so that the points inside the picture at a position are counted at once.
        const int spanX = highX - lowX + 2, spanY = highY - lowY + 2;
        landed.assign(static_cast<std::size_t>(spanX) * static_cast<std::size_t>(spanY), 0);
        const auto cell = [&](int i, int j) -> int& {
            return landed[static_cast<std::size_t>(j) * static_cast<std::size_t>(spanX) + static_cast<std::size_t>(i)];
        };
        for (std::size_t i = 0; i < count; ++i) ++cell(dx[i] - lowX + 1, dy[i] - lowY + 1);
        for (int j = 1; j < spanY; ++j)
            for (int i = 1; i < spanX; ++i) cell(i, j) += cell(i - 1, j) + cell(i, j - 1) - cell(i - 1, j - 1);
        // The points of a position x, y that land within the picture's border of one pixel.
        const auto insideCount = [&](int x, int y) {
            const int fromX = std::max(lowX, 1 - x), toX = std::min(highX, coarse.width - 2 - x);
            const int fromY = std::max(lowY, 1 - y), toY = std::min(highY, coarse.height - 2 - y);
            if (fromX > toX || fromY > toY) return 0;
            const int i0 = fromX - lowX, i1 = toX - lowX + 1, j0 = fromY - lowY, j1 = toY - lowY + 1;
            return cell(i1, j1) - cell(i0, j1) - cell(i1, j0) + cell(i0, j0);
        };
        const int step = effort.positionStep;
        // The positions whose template lands wholly inside the picture.
        const int wholeFromX = 1 - lowX, wholeToX = coarse.width - 2 - highX;
        // A column of positions whose template reaches beyond the picture's sides: in the rows
        // where it lies within the picture's height, every position sums the same points, those of
        // the columns inside, with the template's own sums made once for the column.
        columns.assign(static_cast<std::size_t>((x1 - x0) / step + 1), CoarseColumn{});
        const auto columnAt = [&](int x) -> const CoarseColumn& {
            CoarseColumn& column = columns[static_cast<std::size_t>((x - x0) / step)];
            if (column.made) return column;
            column.made = true;
            for (std::size_t i = 0; i < count; ++i) {
                const int px = x + dx[i];
                if (px < 1 || px > coarse.width - 2) continue;
                column.points.push_back(i);
                column.dy.push_back(dy[i]);
                column.offsets.push_back(offsets[i]);
                column.t.push_back(points[i].value);
                column.tt.push_back(static_cast<double>(points[i].value) * points[i].value);
                column.sums.st += points[i].value;
                column.sums.stt += static_cast<double>(points[i].value) * points[i].value;
                column.sums.n += 1;
            }
            return column;
        };
        // Each position's score as it would be alone, worked out in whatever order is quickest;
        // then the best is taken in the order of the positions.
        const int across = (x1 - x0) / step + 1, down = (y1 - y0) / step + 1;
        scores.assign(static_cast<std::size_t>(across) * static_cast<std::size_t>(down), std::nullopt);
        const auto scoreAt = [&](int x, int y) -> std::optional<double>& {
            return scores[static_cast<std::size_t>((y - y0) / step) * static_cast<std::size_t>(across) +
                          static_cast<std::size_t>((x - x0) / step)];
        };
        for (int y = y0; y <= y1; y += step) {
            const bool wholeY = y + lowY >= 1 && y + highY <= coarse.height - 2;
            const float* row = coarse.pixels.data() + static_cast<std::size_t>(y) * coarse.width;
            auto consider = [&](int x, const CorrelationSums& sums) { scoreAt(x, y) = sums.correlation(); };
            // A row whose template reaches above or below the picture: its positions whose
            // template lies within the picture's width all sum the same points, those of the rows
            // inside, with the template's own sums made once for the row.
            CorrelationSums rowTemplate;
            rowPoints.clear();
            if (!wholeY) {
                for (std::size_t i = 0; i < count; ++i) {
                    const int py = y + dy[i];
                    if (py < 1 || py > coarse.height - 2) continue;
                    rowPoints.push_back(i);
                    rowTemplate.st += points[i].value;
                    rowTemplate.stt += static_cast<double>(points[i].value) * points[i].value;
                    rowTemplate.n += 1;
                }
            }
            const bool rowCounts = !(rowTemplate.n < least || rowTemplate.n < leastCorrelatedPoints);
            for (int x = x0; x <= x1;) {
                if (!wholeY && x >= wholeFromX && x <= wholeToX) {
                    if (!rowCounts) {
                        x += step;
                        continue;
                    }
                    // Up to four such positions side by side, each with its double sums in the
                    // template's order; positions missing from the four read the first one's
                    // pixels, and are not kept.
                    const int lanes = std::min(4, (std::min(x1, wholeToX) - x) / step + 1);
                    const int o1 = lanes > 1 ? step : 0, o2 = lanes > 2 ? 2 * step : 0, o3 = lanes > 3 ? 3 * step : 0;
                    const float* origin = row + x;
                    const LaneSums lanesSums = sumsSideBySide(rowPoints, origin, offsets, values, o1, o2, o3);
                    for (int k = 0; k < lanes; ++k) {
                        CorrelationSums sums = rowTemplate;
                        lanesSums.into(k, sums);
                        consider(x + k * step, sums);
                    }
                    x += lanes * step;
                    continue;
                }
                if (wholeY && x >= wholeFromX && x + (batch - 1) * step <= std::min(x1, wholeToX)) {
                    // A batch of whole positions: each one's float sums over the pixels in the
                    // template's order, side by side; the template's own sums made once.
                    std::array<float, batch> tf{}, ff{}, ft{};
                    const float* origin = row + x;
                    for (std::size_t i = 0; i < count; ++i) {
                        const float* at = origin + offsets[i];
                        const float t = values[i];
                        for (int k = 0; k < batch; ++k) {
                            const float f = at[k * step];
                            tf[static_cast<std::size_t>(k)] += f;
                            ff[static_cast<std::size_t>(k)] += f * f;
                            ft[static_cast<std::size_t>(k)] += t * f;
                        }
                    }
                    for (int k = 0; k < batch; ++k) {
                        CorrelationSums sums;
                        sums.sf = tf[static_cast<std::size_t>(k)];
                        sums.sff = ff[static_cast<std::size_t>(k)];
                        sums.stf = ft[static_cast<std::size_t>(k)];
                        sums.st = allT;
                        sums.stt = allTT;
                        sums.n = static_cast<double>(count);
                        consider(x + k * step, sums);
                    }
                    x += batch * step;
                    continue;
                }
                if (wholeY && x >= wholeFromX && x <= wholeToX) {
                    // The whole template lands inside: float sums over the pixels, the template's
                    // own sums made once.
                    const float* origin = row + x;
                    float tf = 0, ff = 0, ft = 0;
                    for (std::size_t i = 0; i < count; ++i) {
                        const float f = origin[offsets[i]];
                        tf += f;
                        ff += f * f;
                        ft += values[i] * f;
                    }
                    CorrelationSums sums;
                    sums.sf = tf;
                    sums.sff = ff;
                    sums.stf = ft;
                    sums.st = allT;
                    sums.stt = allTT;
                    sums.n = static_cast<double>(count);
                    consider(x, sums);
                    x += step;
                    continue;
                }
                if (wholeY) {
                    // Scored below, column by column.
                    x += step;
                    continue;
                }
                // A position with too few points inside is passed over before its sums.
                const int inside = insideCount(x, y);
                if (inside < least || inside < leastCorrelatedPoints) {
                    x += step;
                    continue;
                }
                // The column's points, those of them in the rows inside.
                const CoarseColumn& column = columnAt(x);
                const float* origin = row + x;
                CorrelationSums sums;
                for (std::size_t j = 0; j < column.points.size(); ++j) {
                    const int py = y + column.dy[j];
                    if (py < 1 || py > coarse.height - 2) continue;
                    const double f = origin[column.offsets[j]];
                    const double t = column.t[j];
                    sums.st += t;
                    sums.stt += column.tt[j];
                    sums.sf += f;
                    sums.sff += f * f;
                    sums.stf += t * f;
                    sums.n += 1;
                }
                x += step;
                consider(x - step, sums);
            }
        }
        // The columns beside the whole positions, in the rows where the template lies within the
        // picture's height: up to four rows side by side, each with its double sums in the
        // template's order.
        const int wholeFromY = std::max(y0, y0 + ((1 - lowY - y0 + step - 1) / step) * step);
        for (int x = x0; x <= x1; x += step) {
            if (x >= wholeFromX && x <= wholeToX) continue;
            if (wholeFromY > y1 || wholeFromY + highY > coarse.height - 2) break;
            const CoarseColumn& column = columnAt(x);
            if (column.sums.n < least || column.sums.n < leastCorrelatedPoints) continue;
            for (int y = wholeFromY; y <= y1 && y + highY <= coarse.height - 2; y += 4 * step) {
                const std::ptrdiff_t down1 = static_cast<std::ptrdiff_t>(step) * coarse.width;
                const float* origin = coarse.pixels.data() + static_cast<std::size_t>(y) * coarse.width + x;
                const bool has1 = y + step <= y1 && y + step + highY <= coarse.height - 2;
                const bool has2 = y + 2 * step <= y1 && y + 2 * step + highY <= coarse.height - 2;
                const bool has3 = y + 3 * step <= y1 && y + 3 * step + highY <= coarse.height - 2;
                // Rows missing from the four read the first row's pixels, and are not kept.
                const std::ptrdiff_t o1 = has1 ? down1 : 0, o2 = has2 ? 2 * down1 : 0, o3 = has3 ? 3 * down1 : 0;
                const LaneSums lanesSums = sumsSideBySide(column.points, origin, offsets, values, o1, o2, o3);
                const int lanes = 1 + (has1 ? 1 : 0) + (has2 ? 1 : 0) + (has3 ? 1 : 0);
                for (int k = 0; k < lanes; ++k) {
                    CorrelationSums sums = column.sums;
                    lanesSums.into(k, sums);
                    scoreAt(x, y + k * step) = sums.correlation();
                }
            }
        }
        for (int y = y0; y <= y1; y += step)
            for (int x = x0; x <= x1; x += step) {
                const std::optional<double>& score = scoreAt(x, y);
                if (score && *score > family.score) {
                    family.score = *score;
                    family.pose = {x + 0.5, y + 0.5, scale, angle * degree};
                }
            }
        return family;
    });
    for (std::size_t n = 0; n < tried.size(); ++n) {
        CoarseMatch& family = best[static_cast<std::size_t>(tried[n].kind)];
        if (bestTried[n].score > family.score) family = bestTried[n];
    }
    std::vector<CoarseMatch> found;
    for (const CoarseMatch& match : best)
        if (match.score > -2) found.push_back(match);
    std::sort(found.begin(), found.end(), [](const CoarseMatch& a, const CoarseMatch& b) { return a.score > b.score; });
    return found;
}

Similarity refine(const Pyramid& pyramid, Similarity best, int rounds, Templates& templates, double& score,
                  const JobCrew& crew) {
    const std::vector<GreyImage>& levels = pyramid.levels;
    for (std::size_t k = levels.size(); k-- > 0;) {
        best = climb(levels[k], templates.forScale(best.scale), best, rounds, score, crew);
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
