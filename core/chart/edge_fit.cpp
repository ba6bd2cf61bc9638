#include "core/chart/edge_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "core/shell/job_crew.h"

namespace lumik::chart {
namespace {

// Edge samples start this far (chart units) from a shape's corners, where the edge bends away, and
// follow one another at this spacing.
constexpr double cornerClearance = 0.012;
constexpr double sampleSpacing = 0.006;
// The horizontal wedges end on the central square's sides this far above and below its centre line:
// no edge samples there.
constexpr double wedgeEndReach = 0.03;
// The least rise across an edge, in the flattened picture (paper about 1), that counts as one.
constexpr double leastEdgeStep = 0.12;
// An edge's rise is measured from this many pixels before it to as many after it, or from this share
// of the chart's height (the larger).
constexpr double edgeGapPixels = 0.75;
constexpr double edgeGapShare = 1.0 / 3000;
// A pivot below this leaves the fit's system singular.
constexpr double singularPivot = 1e-14;
// The robust fit's passes, each reweighting the edges by their residuals.
constexpr int fitIterations = 8;
// The residuals' scale is never taken below this many pixels, however well the edges agree.
constexpr double finestResidual = 0.3;
// The median absolute residual times this is the standard deviation of normally spread residuals.
constexpr double deviationPerMedian = 1.4826;
// Tukey's biweight gives no weight to residuals beyond this many standard deviations.
constexpr double biweightCut = 4.685;
// A stage that finds fewer edges than this cannot fit the pose.
constexpr std::size_t leastEdges = 40;
// The middle's edges are looked for within this many pixels of the fitted pose, and count as found
// within this many; on a large picture within these shares of the chart's height (a print's shapes
// stray from the model by a few ten-thousandths of it).
constexpr double middleSearch = 2.0;
constexpr double middleTolerance = 1.5;
constexpr double middleSearchShare = 0.0006;
constexpr double middleToleranceShare = 0.00045;
// The lens's radial term is kept when it is at least this large (a point at the picture's corner
// moves by this share of the half diagonal) and finds at least this share of the chart's edge
// samples in view more than the homography alone. A lens bends every outer shape alike, so a real
// term finds a fifth or more (the printed chart drawn with the least kept term, 0.01, 23 % in a
// 1000-row frame); a print whose outer shapes stand a few pixels off the chart's model lets a small term catch
// a few of them (the shared photograph turned in an editor: 2 to 5 %), and that term moves the
// crosses' arms by tens of pixels and the central wedges' boxes by several.
constexpr double leastRadial = 0.01;
constexpr double leastRadialGain = 0.1;
// The lens's stages look for each ring's edges within this share of the chart's height (3 pixels at
// least): a strong barrel moves the outer ring by more than the inner ring's homography foresees.
constexpr double lensSearchShare = 0.005;
// Edge samples closer than this many pixels to the picture's border are not looked for.
constexpr double borderPixels = 6;
// The samples whose edges are looked for are shared out in this many pieces a job, of at least
// leastPiece samples each; the pieces' finds are joined in the samples' order.
constexpr std::size_t piecesPerJob = 2;
constexpr std::size_t leastPiece = 16;

// An edge sample of a solid shape: a point on its edge and the outward normal (black to white).
struct EdgeSample {
    Point m;
    Point n;
};

std::vector<EdgeSample> edgeSamples() {
    std::vector<EdgeSample> samples;
    for (const Shape& shape : chartModel().shapes) {
        if (!shape.registers) continue;
        const bool centralSquare = shape.name == "central square";
        const std::size_t count = shape.corners.size();
        for (std::size_t i = 0; i < count; ++i) {
            const Point a = shape.corners[i];
            const Point b = shape.corners[(i + 1) % count];
            const double length = std::hypot(b.u - a.u, b.v - a.v);
            const Point d{(b.u - a.u) / length, (b.v - a.v) / length};
            const Point normal{d.v, -d.u};
            for (double t = cornerClearance; t <= length - cornerClearance + 1e-9; t += sampleSpacing) {
                const Point m{a.u + t * d.u, a.v + t * d.v};
                // The horizontal wedges end on the central square's sides.
                if (centralSquare && std::abs(normal.u) > 0.5 && std::abs(m.v) < wedgeEndReach) continue;
                samples.push_back({m, normal});
            }
        }
    }
    return samples;
}

struct FoundEdge {
    Point m;
    PixelPoint target;
    PixelPoint normal;  // unit, in pixels
};

// The strongest dark-to-light step along the normal within +-radius pixels, to a fraction of a
// pixel; false when there is none worth the name or the search leaves the picture.
bool findEdge(const FlatPicture& picture, const Pose& pose, const EdgeSample& s, double radius, FoundEdge& found) {
    const PixelPoint p0 = pose.map(s.m);
    const PixelPoint p1 = pose.map({s.m.u + 1e-3 * s.n.u, s.m.v + 1e-3 * s.n.v});
    const double len = std::hypot(p1.x - p0.x, p1.y - p0.y);
    if (len <= 0) return false;
    const PixelPoint n{(p1.x - p0.x) / len, (p1.y - p0.y) / len};
    // The step is taken across 1.5 pixels; where that finds no edge on a large picture, whose edges
    // the lens spreads over many pixels (a photograph enlarged four times to 12000 x 8000 rose by less
    // than leastEdgeStep across 1.5 of them), across a share of the chart's height.
    const double wide = len * 1e3 * edgeGapShare;
    const double reach = radius + std::max(edgeGapPixels, wide) + 1.25;
    if (p0.x < reach || p0.y < reach || p0.x > picture.width - reach || p0.y > picture.height - reach) return false;
    const double step = 0.5;
    const int count = static_cast<int>(std::ceil(radius / step));
    std::vector<double> derivative(static_cast<std::size_t>(2 * count + 1));
    for (const double gap : {edgeGapPixels, wide}) {
        if (gap < edgeGapPixels) break;
        double best = 0;
        int bestAt = 0;
        for (int i = -count; i <= count; ++i) {
            const double t = i * step;
            const double ahead = picture.sample(p0.x + (t + gap) * n.x, p0.y + (t + gap) * n.y);
            const double behind = picture.sample(p0.x + (t - gap) * n.x, p0.y + (t - gap) * n.y);
            const double d = ahead - behind;
            derivative[static_cast<std::size_t>(i + count)] = d;
            if (d > best) {
                best = d;
                bestAt = i;
            }
        }
        if (bestAt == -count || bestAt == count) return false;
        if (best < leastEdgeStep) continue;
        const double l = derivative[static_cast<std::size_t>(bestAt + count - 1)];
        const double r = derivative[static_cast<std::size_t>(bestAt + count + 1)];
        const double curvature = l - 2 * best + r;
        const double offset = curvature < 0 ? 0.5 * (l - r) / curvature : 0;
        const double t = (bestAt + std::clamp(offset, -0.5, 0.5)) * step;
        found = {s.m, {p0.x + t * n.x, p0.y + t * n.y}, n};
        return true;
    }
    return false;
}

// Solves a x = b for a small dense system by elimination with partial pivoting.
bool solve(std::vector<double>& a, std::vector<double>& b, int n) {
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(a[static_cast<std::size_t>(r * n + c)]) > std::abs(a[static_cast<std::size_t>(pivot * n + c)])) pivot = r;
        if (std::abs(a[static_cast<std::size_t>(pivot * n + c)]) < singularPivot) return false;
        if (pivot != c) {
            for (int k = 0; k < n; ++k) std::swap(a[static_cast<std::size_t>(c * n + k)], a[static_cast<std::size_t>(pivot * n + k)]);
            std::swap(b[static_cast<std::size_t>(c)], b[static_cast<std::size_t>(pivot)]);
        }
        for (int r = c + 1; r < n; ++r) {
            const double f = a[static_cast<std::size_t>(r * n + c)] / a[static_cast<std::size_t>(c * n + c)];
            for (int k = c; k < n; ++k) a[static_cast<std::size_t>(r * n + k)] -= f * a[static_cast<std::size_t>(c * n + k)];
            b[static_cast<std::size_t>(r)] -= f * b[static_cast<std::size_t>(c)];
        }
    }
    for (int r = n - 1; r >= 0; --r) {
        double s = b[static_cast<std::size_t>(r)];
        for (int k = r + 1; k < n; ++k) s -= a[static_cast<std::size_t>(r * n + k)] * b[static_cast<std::size_t>(k)];
        b[static_cast<std::size_t>(r)] = s / a[static_cast<std::size_t>(r * n + r)];
    }
    return true;
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Robust Gauss-Newton on the eight parameters of the homography, in pixel coordinates scaled by
// `unit` around (cx, cy) so that the parameters are of one size. `parameters` limits the model:
// 4 a similarity, 6 an affine map, 8 the full homography, 9 the homography and the lens's radial
// term (about the start's distortion centre).
Pose fitPose(const Pose& start, const std::vector<FoundEdge>& edges, int parameters, double& rms, double& inliers) {
    Pose plane = start;
    plane.lens = {};
    const PixelPoint centre = plane.map({0, 0});
    const double unit = plane.scaleAt({0, 0});
    double k = start.lens.radial;
    // The distortion centre in the scaled coordinates, and the square of a pixel over the reach.
    const double ox = (start.lens.centre.x - centre.x) / unit, oy = (start.lens.centre.y - centre.y) / unit;
    const double per = unit * unit / (start.lens.reach * start.lens.reach);
    // H' = T H with T = [1/unit 0 -cx/unit; 0 1/unit -cy/unit; 0 0 1].
    std::array<double, 9> g{};
    const auto& h = start.h;
    for (int c = 0; c < 3; ++c) {
        g[static_cast<std::size_t>(c)] = (h[static_cast<std::size_t>(c)] - centre.x * h[static_cast<std::size_t>(6 + c)]) / unit;
        g[static_cast<std::size_t>(3 + c)] = (h[static_cast<std::size_t>(3 + c)] - centre.y * h[static_cast<std::size_t>(6 + c)]) / unit;
        g[static_cast<std::size_t>(6 + c)] = h[static_cast<std::size_t>(6 + c)];
    }
    for (double& v : g) v /= h[8];
    std::vector<double> residuals(edges.size());
    auto residual = [&](const FoundEdge& e, const std::array<double, 9>& q, double* jacobian) {
        const double w = q[6] * e.m.u + q[7] * e.m.v + 1;
        const double x = (q[0] * e.m.u + q[1] * e.m.v + q[2]) / w;
        const double y = (q[3] * e.m.u + q[4] * e.m.v + q[5]) / w;
        const double tx = (e.target.x - centre.x) / unit, ty = (e.target.y - centre.y) / unit;
        if (k == 0 && parameters < 9) {
            if (jacobian) {
                const double nx = e.normal.x / w, ny = e.normal.y / w;
                const double full[8] = {nx * e.m.u, nx * e.m.v, nx, ny * e.m.u, ny * e.m.v, ny,
                                        -(nx * x + ny * y) * e.m.u, -(nx * x + ny * y) * e.m.v};
                for (int i = 0; i < 8; ++i) jacobian[i] = full[i];
            }
            return e.normal.x * (x - tx) + e.normal.y * (y - ty);
        }
        // Through the lens: the plane map's point moved along its radius from the distortion centre.
        const double dx = x - ox, dy = y - oy;
        const double rr = per * (dx * dx + dy * dy);
        const double f = 1 + k * rr;
        if (jacobian) {
            // The normal carried back through the distortion's derivative, f I + 2 k per d d^T.
            const double along = e.normal.x * dx + e.normal.y * dy;
            const double nx = (f * e.normal.x + 2 * k * per * along * dx) / w;
            const double ny = (f * e.normal.y + 2 * k * per * along * dy) / w;
            const double full[9] = {nx * e.m.u, nx * e.m.v, nx, ny * e.m.u, ny * e.m.v, ny,
                                    -(nx * x + ny * y) * e.m.u, -(nx * x + ny * y) * e.m.v, rr * along};
            for (int i = 0; i < 9; ++i) jacobian[i] = full[i];
        }
        return e.normal.x * (ox + dx * f - tx) + e.normal.y * (oy + dy * f - ty);
    };
    double scale = 0;
    for (int iteration = 0; iteration < fitIterations; ++iteration) {
        for (std::size_t i = 0; i < edges.size(); ++i) residuals[i] = std::abs(residual(edges[i], g, nullptr));
        scale = std::max(finestResidual / unit, deviationPerMedian * median(residuals));
        const double c = biweightCut * scale;
        std::vector<double> a(81, 0.0), b(9, 0.0);
        for (const FoundEdge& e : edges) {
            double j[9];
            const double r = residual(e, g, j);
            if (std::abs(r) >= c) continue;
            const double q = 1 - (r / c) * (r / c);
            const double weight = q * q;
            if (parameters == 4) {
                // A similarity: g0 = g4 = a, g3 = -g1 = b, translation, no perspective.
                const double js[4] = {j[0] + j[4], j[3] - j[1], j[2], j[5]};
                for (int r1 = 0; r1 < 4; ++r1) {
                    for (int c1 = 0; c1 < 4; ++c1) a[static_cast<std::size_t>(r1 * 9 + c1)] += weight * js[r1] * js[c1];
                    b[static_cast<std::size_t>(r1)] -= weight * js[r1] * r;
                }
            } else {
                for (int r1 = 0; r1 < parameters; ++r1) {
                    for (int c1 = 0; c1 < parameters; ++c1) a[static_cast<std::size_t>(r1 * 9 + c1)] += weight * j[r1] * j[c1];
                    b[static_cast<std::size_t>(r1)] -= weight * j[r1] * r;
                }
            }
        }
        const int n = parameters;
        std::vector<double> an(static_cast<std::size_t>(n * n)), bn(b.begin(), b.begin() + n);
        for (int r1 = 0; r1 < n; ++r1)
            for (int c1 = 0; c1 < n; ++c1) an[static_cast<std::size_t>(r1 * n + c1)] = a[static_cast<std::size_t>(r1 * 9 + c1)];
        for (int i = 0; i < n; ++i) an[static_cast<std::size_t>(i * n + i)] *= 1.0 + 1e-9;
        if (!solve(an, bn, n)) break;
        if (parameters == 4) {
            g[0] += bn[0];
            g[4] += bn[0];
            g[3] += bn[1];
            g[1] -= bn[1];
            g[2] += bn[2];
            g[5] += bn[3];
        } else {
            for (int i = 0; i < std::min(n, 8); ++i) g[static_cast<std::size_t>(i)] += bn[static_cast<std::size_t>(i)];
            if (n == 9) k += bn[8];
        }
    }
    // Back to pixels: H = T^-1 H'.
    Pose pose = start;
    pose.lens.radial = k;
    for (int c = 0; c < 3; ++c) {
        pose.h[static_cast<std::size_t>(c)] = unit * g[static_cast<std::size_t>(c)] + centre.x * g[static_cast<std::size_t>(6 + c)];
        pose.h[static_cast<std::size_t>(3 + c)] = unit * g[static_cast<std::size_t>(3 + c)] + centre.y * g[static_cast<std::size_t>(6 + c)];
        pose.h[static_cast<std::size_t>(6 + c)] = g[static_cast<std::size_t>(6 + c)];
    }
    double sum = 0;
    std::size_t count = 0;
    const double c = biweightCut * scale;
    for (const FoundEdge& e : edges) {
        const double r = residual(e, g, nullptr);
        if (std::abs(r) < c) {
            sum += r * r;
            ++count;
        }
    }
    rms = count ? std::sqrt(sum / static_cast<double>(count)) * unit : 0;
    inliers = edges.empty() ? 0 : static_cast<double>(count) / static_cast<double>(edges.size());
    return pose;
}


// The edge samples inside the photograph (within `radius` of the chart's centre) and those found
// within a pixel and a half of the pose (or the shares of the chart's height of a large picture).
struct EdgeCount {
    std::size_t usable = 0;
    std::size_t found = 0;

    void join(const EdgeCount& next) {
        usable += next.usable;
        found += next.found;
    }
};

// Of the samples within `radius` of the chart's centre whose pose lands inside the photograph, each
// usable(sample, its place, the piece's tally) in the samples' order, the pieces on the crew's
// threads; a `Piece` joins the next one's tally after its own.
template <class Piece, class Usable>
Piece forUsableSamples(const FlatPicture& full, const std::vector<EdgeSample>& samples, const Pose& pose, double radius,
                       const JobCrew& crew, const Usable& usable) {
    std::vector<std::pair<const EdgeSample*, PixelPoint>> inside;
    for (const EdgeSample& s : samples) {
        if (std::hypot(s.m.u, s.m.v) > radius) continue;
        const PixelPoint p = pose.map(s.m);
        if (p.x < borderPixels || p.y < borderPixels || p.x > full.width - borderPixels || p.y > full.height - borderPixels)
            continue;
        inside.emplace_back(&s, p);
    }
    const std::size_t pieces =
        std::min<std::size_t>(piecesPerJob * crew.jobs(), (inside.size() + leastPiece - 1) / leastPiece);
    const std::vector<Piece> tallies = crew.runInOrder<Piece>(pieces, [&](std::size_t piece) {
        Piece tally;
        const std::size_t end = inside.size() * (piece + 1) / pieces;
        for (std::size_t i = inside.size() * piece / pieces; i < end; ++i) usable(*inside[i].first, inside[i].second, tally);
        return tally;
    });
    Piece all;
    for (const Piece& tally : tallies) all.join(tally);
    return all;
}

EdgeCount edgesOnPose(const FlatPicture& full, const std::vector<EdgeSample>& samples, const Pose& pose, double unit,
                      double radius, const JobCrew& crew) {
    return forUsableSamples<EdgeCount>(full, samples, pose, radius, crew, [&](const EdgeSample& s, PixelPoint p, EdgeCount& count) {
        ++count.usable;
        FoundEdge e;
        if (!findEdge(full, pose, s, std::max(middleSearch, middleSearchShare * unit), e)) return;
        const double off = std::abs((e.target.x - p.x) * e.normal.x + (e.target.y - p.y) * e.normal.y);
        if (off <= std::max(middleTolerance, middleToleranceShare * unit)) ++count.found;
    });
}

// The edges a stage found, in the samples' order, and the samples it looked for them at.
struct StageFinds {
    std::size_t usable = 0;
    std::vector<FoundEdge> edges;

    void join(const StageFinds& next) {
        usable += next.usable;
        edges.insert(edges.end(), next.edges.begin(), next.edges.end());
    }
};

struct Stage {
    double radius;  // chart units from the centre
    int parameters;
    double search;  // pixels
};

// The stages from `pose` on; false when one finds too few edges to fit.
bool fitStages(const FlatPicture& full, const std::vector<EdgeSample>& samples, const Stage* first, const Stage* last,
               const JobCrew& crew, Pose& pose, double& rms, double& inliers, std::size_t& usable, std::size_t& foundCount) {
    for (const Stage* stage = first; stage != last; ++stage) {
        const StageFinds finds = forUsableSamples<StageFinds>(full, samples, pose, stage->radius, crew,
                                                              [&](const EdgeSample& s, PixelPoint, StageFinds& piece) {
            ++piece.usable;
            FoundEdge e;
            if (findEdge(full, pose, s, stage->search, e)) piece.edges.push_back(e);
        });
        const std::vector<FoundEdge>& edges = finds.edges;
        usable = finds.usable;
        foundCount = edges.size();
        if (edges.size() < leastEdges) return false;
        pose = fitPose(pose, edges, stage->parameters, rms, inliers);
    }
    return true;
}

}  // namespace

EdgeFit fitEdges(const FlatPicture& full, Pose pose, double unit, const JobCrew& crew) {
    EdgeFit fit;
    const std::vector<EdgeSample> samples = edgeSamples();
    const Stage stages[] = {{0.45, 4, std::max(3.0, 0.01 * unit)}, {0.45, 4, 3.0}, {0.55, 8, 3.0},
                            {2.0, 8, 3.0}, {2.0, 8, 2.0}};
    // The lens's radial term, from the homography of the middle outwards: the distortion grows with
    // the cube of the radius, so each stage's pose brings the next ring's edges within its search.
    const double ring = std::max(3.0, lensSearchShare * unit);
    const Stage lens[] = {{0.6, 9, ring}, {0.65, 9, ring}, {0.7, 9, ring}, {0.8, 9, ring}, {0.9, 9, ring},
                          {2.0, 9, ring}, {2.0, 9, 3.0}, {2.0, 9, 2.0}};
    double rms = 0, inliers = 0;
    std::size_t usable = 0, foundCount = 0;
    if (!fitStages(full, samples, stages, stages + 3, crew, pose, rms, inliers, usable, foundCount)) return fit;
    Pose middle = pose;
    if (!fitStages(full, samples, stages + 3, std::end(stages), crew, pose, rms, inliers, usable, foundCount)) return fit;
    // The radial term is kept only where it finds clearly more of the chart's edges on the fitted
    // pose than the homography alone: an undistorted photograph keeps the plain pose exactly.
    middle.lens.centre = {full.width / 2.0, full.height / 2.0};
    middle.lens.reach = std::hypot(full.width / 2.0, full.height / 2.0);
    double lensRms = 0, lensInliers = 0;
    std::size_t lensUsable = 0, lensFound = 0;
    if (fitStages(full, samples, lens, std::end(lens), crew, middle, lensRms, lensInliers, lensUsable, lensFound) &&
        std::abs(middle.lens.radial) >= leastRadial) {
        const EdgeCount plain = edgesOnPose(full, samples, pose, unit, 2.0, crew);
        const EdgeCount curved = edgesOnPose(full, samples, middle, unit, 2.0, crew);
        const double gain = static_cast<double>(curved.found) - static_cast<double>(plain.found);
        if (gain >= leastRadialGain * static_cast<double>(std::max(plain.usable, curved.usable)) && lensRms <= rms) {
            pose = middle;
            rms = lensRms;
            inliers = lensInliers;
            usable = lensUsable;
            foundCount = lensFound;
        }
    }
    const EdgeCount middleCount = edgesOnPose(full, samples, pose, unit, middleRadius, crew);
    fit.middleFraction = middleCount.usable ? static_cast<double>(middleCount.found) / static_cast<double>(middleCount.usable) : 0;
    fit.enough = true;
    fit.pose = pose;
    fit.rms = rms;
    fit.fraction = usable ? inliers * static_cast<double>(foundCount) / static_cast<double>(usable) : 0;
    return fit;
}

}  // namespace lumik::chart
