#include "core/chart/chart_locator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>

namespace lumik::chart {
namespace {

constexpr double degree = std::numbers::pi / 180.0;

// The templates cover the chart's middle, where its marks are; further out lies mostly paper.
constexpr double templateHalfWidth = 0.47;
constexpr double templateHalfHeight = 0.42;
// The coarse search scores a position only when this share of its template lands inside the picture.
constexpr double coarseLeastInside = 0.55;
// The coarse search runs on the first level of the pyramid whose short side is below this.
constexpr int coarseSide = 96;
// It looks at every position of that level: a level holding more pixels than a 3:1 frame there is
// halved again, so that a long, narrow picture is never searched at (nearly) full size.
constexpr long coarsePixels = 3L * coarseSide * coarseSide;

// Bilinear between pixel centres, (x, y) in pixel units with pixel (0, 0) covering [0, 1)^2; the
// edge pixels continue beyond the picture.
template <class Picture>
float bilinear(const Picture& picture, double x, double y) {
    const double fx = std::clamp(x - 0.5, 0.0, picture.width - 1.0);
    const double fy = std::clamp(y - 0.5, 0.0, picture.height - 1.0);
    const int x0 = std::min(static_cast<int>(fx), picture.width - 1);
    const int y0 = std::min(static_cast<int>(fy), picture.height - 1);
    const int x1 = std::min(x0 + 1, picture.width - 1);
    const int y1 = std::min(y0 + 1, picture.height - 1);
    const auto ax = static_cast<float>(fx - x0);
    const auto ay = static_cast<float>(fy - y0);
    const float a = picture.at(x0, y0), b = picture.at(x1, y0), c = picture.at(x0, y1), d = picture.at(x1, y1);
    const float top = a + ax * (b - a);
    const float bottom = c + ax * (d - c);
    return top + ay * (bottom - top);
}

// The full-resolution picture divided by the paper's brightness where it is read, so that paper is
// about 1; without a paper picture the values are flat already.
struct FlatPicture {
    PictureSource source;
    const GreyImage* paper = nullptr;
    double paperScale = 1;  // paper pixels per picture pixel
    int width = 0;
    int height = 0;

    FlatPicture(const PictureSource& s, const GreyImage* p, double scale)
        : source(s), paper(p), paperScale(scale), width(s.width), height(s.height) {}
    float at(int x, int y) const {
        const float v = source.at(x, y);
        return paper ? v / paper->sample((x + 0.5) * paperScale, (y + 0.5) * paperScale) : v;
    }
    float sample(double x, double y) const { return bilinear(*this, x, y); }
};

// The mean of 2^k x 2^k blocks of the source (a last partial block dropped, as halving does).
GreyImage reduced(const PictureSource& source, int k) {
    const int factor = 1 << k;
    GreyImage out(std::max(1, source.width / factor), std::max(1, source.height / factor));
    const int columns = std::min(source.width, out.width * factor);
    std::vector<float> row(static_cast<std::size_t>(source.width));
    std::vector<double> sums(static_cast<std::size_t>(out.width));
    const double share = 1.0 / (static_cast<double>(factor) * factor);
    for (int y = 0; y < out.height; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int j = 0; j < factor; ++j) {
            const int at = std::min(y * factor + j, source.height - 1);
            source.greyRow(at, columns, row.data());
            for (int x = 0; x < out.width; ++x) {
                const float* block = row.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(factor);
                double s = 0;
                for (int i = 0; i < factor; ++i) s += block[i];
                sums[static_cast<std::size_t>(x)] += s;
            }
        }
        for (int x = 0; x < out.width; ++x) out.at(x, y) = static_cast<float>(sums[static_cast<std::size_t>(x)] * share);
    }
    return out;
}

// Halves a picture by averaging 2 x 2 pixels (a last odd row or column is dropped).
GreyImage halve(const GreyImage& in) {
    GreyImage out(std::max(1, in.width / 2), std::max(1, in.height / 2));
    for (int y = 0; y < out.height; ++y) {
        const int y0 = std::min(2 * y, in.height - 1), y1 = std::min(2 * y + 1, in.height - 1);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = std::min(2 * x, in.width - 1), x1 = std::min(2 * x + 1, in.width - 1);
            out.at(x, y) = 0.25f * (in.at(x0, y0) + in.at(x1, y0) + in.at(x0, y1) + in.at(x1, y1));
        }
    }
    return out;
}

// The paper's brightness everywhere: a maximum over about 0.28 of the picture's height, smoothed.
GreyImage envelope(const GreyImage& small) {
    const int radius = std::max(1, static_cast<int>(std::lround(0.14 * small.height)));
    auto runningMax = [&](const GreyImage& in, bool horizontal) {
        GreyImage out(in.width, in.height);
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x) {
                float m = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int xx = horizontal ? std::clamp(x + i, 0, in.width - 1) : x;
                    const int yy = horizontal ? y : std::clamp(y + i, 0, in.height - 1);
                    m = std::max(m, in.at(xx, yy));
                }
                out.at(x, y) = m;
            }
        return out;
    };
    auto boxMean = [&](const GreyImage& in, bool horizontal) {
        GreyImage out(in.width, in.height);
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x) {
                double s = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int xx = horizontal ? std::clamp(x + i, 0, in.width - 1) : x;
                    const int yy = horizontal ? y : std::clamp(y + i, 0, in.height - 1);
                    s += in.at(xx, yy);
                }
                out.at(x, y) = static_cast<float>(s / (2 * radius + 1));
            }
        return out;
    };
    GreyImage e = runningMax(runningMax(small, true), false);
    e = boxMean(boxMean(e, true), false);
    for (float& v : e.pixels) v = std::max(v, 1.0f);
    return e;
}

// Divides a picture by the paper's brightness, so that paper is about 1.
void flatten(GreyImage& picture, const GreyImage& paper, double paperScale) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const float p = paper.sample((x + 0.5) * paperScale, (y + 0.5) * paperScale);
            picture.at(x, y) /= p;
        }
}

// A template of the chart's middle: points on a grid in chart units with the model's mean
// darkness around each (wedges count as their mean grey).
struct TemplatePoint {
    Point p;
    float value;
};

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

struct Similarity {
    double x = 0, y = 0, scale = 1, angle = 0;  // centre in pixels, pixels per chart unit, radians
    PixelPoint map(Point p) const {
        const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
        return {x + c * p.u - s * p.v, y + s * p.u + c * p.v};
    }
};

// Normalised correlation of the template with the picture under a pose, counting only the points
// that land inside; -1 when fewer than `least` of them do.
double correlation(const GreyImage& picture, const std::vector<TemplatePoint>& points, const Similarity& pose, double least) {
    const double c = std::cos(pose.angle) * pose.scale, s = std::sin(pose.angle) * pose.scale;
    double st = 0, sf = 0, stt = 0, sff = 0, stf = 0;
    std::size_t n = 0;
    const double maxX = picture.width - 1.0, maxY = picture.height - 1.0;
    for (const TemplatePoint& t : points) {
        const double x = pose.x + c * t.p.u - s * t.p.v;
        const double y = pose.y + s * t.p.u + c * t.p.v;
        if (x < 1 || y < 1 || x > maxX || y > maxY) continue;
        const double f = picture.sample(x, y);
        st += t.value;
        sf += f;
        stt += t.value * t.value;
        sff += f * f;
        stf += t.value * f;
        ++n;
    }
    const auto count = static_cast<double>(n);
    if (count < least * static_cast<double>(points.size()) || n < 10) return -1;
    const double vt = stt - st * st / count, vf = sff - sf * sf / count;
    if (vt <= 0 || vf <= 1e-12) return -1;
    return (stf - st * sf / count) / std::sqrt(vt * vf);
}

// Hill climbing of the similarity on one picture level.
Similarity climb(const GreyImage& picture, const std::vector<TemplatePoint>& points, Similarity pose, int rounds,
                 double& score) {
    double stepXY = 1.0, stepScale = 0.01, stepAngle = 0.5 * degree;
    score = correlation(picture, points, pose, 0.5);
    for (int round = 0; round < rounds; ++round) {
        bool improved = true;
        int guard = 0;
        while (improved && guard++ < 30) {
            improved = false;
            for (int k = 0; k < 4; ++k)
                for (int sign : {-1, 1}) {
                    Similarity trial = pose;
                    if (k == 0) trial.x += sign * stepXY;
                    if (k == 1) trial.y += sign * stepXY;
                    if (k == 2) trial.scale *= 1 + sign * stepScale;
                    if (k == 3) trial.angle += sign * stepAngle;
                    const double s = correlation(picture, points, trial, 0.5);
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

// Every position (every second pixel for the product), scale and angle on the smallest level, with
// the template's points rounded to whole pixels for each scale and angle; the climbing refines the best.
Similarity coarseSearch(const GreyImage& coarse, const SearchEffort& effort, double& bestScore) {
    const std::vector<TemplatePoint> points = chartTemplate(effort.coarseStep);
    const std::size_t count = points.size();
    std::vector<int> dx(count), dy(count);
    std::vector<std::ptrdiff_t> offsets(count);
    double allT = 0, allTT = 0;
    for (const TemplatePoint& t : points) {
        allT += t.value;
        allTT += static_cast<double>(t.value) * t.value;
    }
    Similarity best;
    bestScore = -2;
    const int x0 = static_cast<int>(0.15 * coarse.width), x1 = static_cast<int>(0.85 * coarse.width);
    const int y0 = static_cast<int>(0.15 * coarse.height), y1 = static_cast<int>(0.85 * coarse.height);
    const double least = coarseLeastInside * static_cast<double>(count);
    for (double scale = 0.6 * coarse.height; scale <= 1.45 * coarse.height; scale *= effort.scaleFactor) {
        for (double angle : {-6.0, -3.0, 0.0, 3.0, 6.0}) {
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
                    double st = 0, sf = 0, stt = 0, sff = 0, stf = 0, n = 0;
                    if (x + lowX >= 1 && x + highX <= coarse.width - 2 && y + lowY >= 1 && y + highY <= coarse.height - 2) {
                        // The whole template lands inside.
                        const float* origin = coarse.pixels.data() + static_cast<std::size_t>(y) * coarse.width + x;
                        float tf = 0, ff = 0, ft = 0;
                        for (std::size_t i = 0; i < count; ++i) {
                            const float f = origin[offsets[i]];
                            tf += f;
                            ff += f * f;
                            ft += points[i].value * f;
                        }
                        sf = tf;
                        sff = ff;
                        stf = ft;
                        st = allT;
                        stt = allTT;
                        n = static_cast<double>(count);
                    } else {
                        for (std::size_t i = 0; i < count; ++i) {
                            const int px = x + dx[i], py = y + dy[i];
                            if (px < 1 || py < 1 || px > coarse.width - 2 || py > coarse.height - 2) continue;
                            const double f = coarse.at(px, py);
                            st += points[i].value;
                            stt += static_cast<double>(points[i].value) * points[i].value;
                            sf += f;
                            sff += f * f;
                            stf += points[i].value * f;
                            n += 1;
                        }
                        if (n < least || n < 10) continue;
                    }
                    const double vt = stt - st * st / n, vf = sff - sf * sf / n;
                    if (vt <= 0 || vf <= 1e-12) continue;
                    const double score = (stf - st * sf / n) / std::sqrt(vt * vf);
                    if (score > bestScore) {
                        bestScore = score;
                        best = {x + 0.5, y + 0.5, scale, angle * degree};
                    }
                }
            }
        }
    }
    return best;
}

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
            for (double t = 0.012; t <= length - 0.012 + 1e-9; t += 0.006) {
                const Point m{a.u + t * d.u, a.v + t * d.v};
                // The horizontal wedges end on the central square's sides.
                if (centralSquare && std::abs(normal.u) > 0.5 && std::abs(m.v) < 0.03) continue;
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
    const double reach = radius + 2;
    if (p0.x < reach || p0.y < reach || p0.x > picture.width - reach || p0.y > picture.height - reach) return false;
    const double step = 0.5;
    const int count = static_cast<int>(std::ceil(radius / step));
    double best = 0;
    int bestAt = 0;
    std::vector<double> derivative(static_cast<std::size_t>(2 * count + 1));
    for (int i = -count; i <= count; ++i) {
        const double t = i * step;
        const double ahead = picture.sample(p0.x + (t + 0.75) * n.x, p0.y + (t + 0.75) * n.y);
        const double behind = picture.sample(p0.x + (t - 0.75) * n.x, p0.y + (t - 0.75) * n.y);
        const double d = ahead - behind;
        derivative[static_cast<std::size_t>(i + count)] = d;
        if (d > best) {
            best = d;
            bestAt = i;
        }
    }
    if (best < 0.12 || bestAt == -count || bestAt == count) return false;
    const double l = derivative[static_cast<std::size_t>(bestAt + count - 1)];
    const double r = derivative[static_cast<std::size_t>(bestAt + count + 1)];
    const double curvature = l - 2 * best + r;
    const double offset = curvature < 0 ? 0.5 * (l - r) / curvature : 0;
    const double t = (bestAt + std::clamp(offset, -0.5, 0.5)) * step;
    found = {s.m, {p0.x + t * n.x, p0.y + t * n.y}, n};
    return true;
}

// Solves a x = b for a small dense system by elimination with partial pivoting.
bool solve(std::vector<double>& a, std::vector<double>& b, int n) {
    for (int c = 0; c < n; ++c) {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::abs(a[static_cast<std::size_t>(r * n + c)]) > std::abs(a[static_cast<std::size_t>(pivot * n + c)])) pivot = r;
        if (std::abs(a[static_cast<std::size_t>(pivot * n + c)]) < 1e-14) return false;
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
// 4 a similarity, 6 an affine map, 8 the full homography.
Pose fitPose(const Pose& start, const std::vector<FoundEdge>& edges, int parameters, double& rms, double& inliers) {
    const PixelPoint centre = start.map({0, 0});
    const double unit = start.scaleAt({0, 0});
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
        if (jacobian) {
            const double nx = e.normal.x / w, ny = e.normal.y / w;
            const double full[8] = {nx * e.m.u, nx * e.m.v, nx, ny * e.m.u, ny * e.m.v, ny,
                                    -(nx * x + ny * y) * e.m.u, -(nx * x + ny * y) * e.m.v};
            for (int k = 0; k < 8; ++k) jacobian[k] = full[k];
        }
        return e.normal.x * (x - tx) + e.normal.y * (y - ty);
    };
    double scale = 0;
    for (int iteration = 0; iteration < 8; ++iteration) {
        for (std::size_t i = 0; i < edges.size(); ++i) residuals[i] = std::abs(residual(edges[i], g, nullptr));
        scale = std::max(0.3 / unit, 1.4826 * median(residuals));
        const double c = 4.685 * scale;
        std::vector<double> a(64, 0.0), b(8, 0.0);
        for (const FoundEdge& e : edges) {
            double j[8];
            const double r = residual(e, g, j);
            if (std::abs(r) >= c) continue;
            const double q = 1 - (r / c) * (r / c);
            const double weight = q * q;
            if (parameters == 4) {
                // A similarity: g0 = g4 = a, g3 = -g1 = b, translation, no perspective.
                const double js[4] = {j[0] + j[4], j[3] - j[1], j[2], j[5]};
                for (int r1 = 0; r1 < 4; ++r1) {
                    for (int c1 = 0; c1 < 4; ++c1) a[static_cast<std::size_t>(r1 * 8 + c1)] += weight * js[r1] * js[c1];
                    b[static_cast<std::size_t>(r1)] -= weight * js[r1] * r;
                }
            } else {
                for (int r1 = 0; r1 < parameters; ++r1) {
                    for (int c1 = 0; c1 < parameters; ++c1) a[static_cast<std::size_t>(r1 * 8 + c1)] += weight * j[r1] * j[c1];
                    b[static_cast<std::size_t>(r1)] -= weight * j[r1] * r;
                }
            }
        }
        const int n = parameters;
        std::vector<double> an(static_cast<std::size_t>(n * n)), bn(b.begin(), b.begin() + n);
        for (int r1 = 0; r1 < n; ++r1)
            for (int c1 = 0; c1 < n; ++c1) an[static_cast<std::size_t>(r1 * n + c1)] = a[static_cast<std::size_t>(r1 * 8 + c1)];
        for (int k = 0; k < n; ++k) an[static_cast<std::size_t>(k * n + k)] *= 1.0 + 1e-9;
        if (!solve(an, bn, n)) break;
        if (parameters == 4) {
            g[0] += bn[0];
            g[4] += bn[0];
            g[3] += bn[1];
            g[1] -= bn[1];
            g[2] += bn[2];
            g[5] += bn[3];
        } else {
            for (int k = 0; k < n; ++k) g[static_cast<std::size_t>(k)] += bn[static_cast<std::size_t>(k)];
        }
    }
    // Back to pixels: H = T^-1 H'.
    Pose pose;
    for (int c = 0; c < 3; ++c) {
        pose.h[static_cast<std::size_t>(c)] = unit * g[static_cast<std::size_t>(c)] + centre.x * g[static_cast<std::size_t>(6 + c)];
        pose.h[static_cast<std::size_t>(3 + c)] = unit * g[static_cast<std::size_t>(3 + c)] + centre.y * g[static_cast<std::size_t>(6 + c)];
        pose.h[static_cast<std::size_t>(6 + c)] = g[static_cast<std::size_t>(6 + c)];
    }
    double sum = 0;
    std::size_t count = 0;
    const double c = 4.685 * scale;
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
    const double band = (high - low) * 0.15;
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

// Whether the box holds this wedge: the dark extent across it matches the model's outer width at
// three places, and its lines are counted where they are widest. Further along, a blurred photograph
// may merge the lines into fewer; more lines than the wedge has are never its own.
bool confirmWedge(const FlatPicture& picture, const Pose& pose, const ModelWedge& w) {
    const double scale = pose.scaleAt(w.at(w.length / 2, 0));
    // Away from the wide end where the printed 45-degree wedges fan out; an upright wedge's lines are
    // counted near it too.
    const bool slanted = std::abs(w.axis.u) > 1e-9 && std::abs(w.axis.v) > 1e-9;
    bool counted = false;
    for (double fraction : {0.12, 0.3, 0.5, 0.7}) {
        if (slanted && fraction < 0.3) continue;
        const double along = fraction * w.length;
        const double half = w.halfWidthAt(along);
        const double step = std::min(0.25 / scale, half / 40);
        // Close around the wedge: ticks and numerals stand a little way beside it.
        const std::vector<double> profile = crossProfile(picture, pose, w, along, 1.3 * half, step);
        if (profile.empty()) return false;
        int first = -1, last = -1;
        for (std::size_t i = 0; i < profile.size(); ++i) {
            if (profile[i] < 0.75) {
                if (first < 0) first = static_cast<int>(i);
                last = static_cast<int>(i);
            }
        }
        if (first < 0) return false;
        const double extent = (last - first) * step;
        if (fraction >= 0.3 && (extent < 0.7 * 2 * half || extent > 2.5 * half)) return false;
        const double lineWidth = scale / w.frequencyAt(along);
        if (lineWidth >= 2.5) {
            const int runs = darkRuns(profile, first, last);
            if (runs > w.lines || (!counted && runs != w.lines)) return false;
            counted = true;
        }
    }
    return true;
}

// The margins that keep the rows the scan reads first clean: the printed wedge's tips may reach
// beyond the model's wide end (the 45-degree wedges fan out), and a neighbouring mark may stand
// beside the wide end (D5's wide end comes close to the bars on its right). The box starts before
// the tips with clean paper, and its sides stay 2.5 pixels clear of any other mark in the rows down to
// the first one the scan counts lines in. A mark that leaves no room gives a note.
BoxMargins cleanMargins(const FlatPicture& picture, const Pose& pose, const ModelWedge& w, bool& cramped) {
    BoxMargins m = usualMargins(pose, w);
    cramped = false;
    const double scale = pose.scaleAt(w.at(0, 0));
    const double pixel = 1.0 / scale;
    const double step = 0.5 * pixel;
    const double dark = 0.75;
    const double clear = 2.5 * pixel;
    const double half = w.halfWidthAt(0);
    const double tipReach = 0.03;  // how far printed tips may stand before the model's wide end
    const double look = m.before + tipReach;
    const double firstRows = 8 * pixel;  // the wedge's top and the rows down to the first counted one
    auto darkAt = [&](double along, double across) {
        const PixelPoint q = pose.map(w.at(along, across));
        if (q.x < 1 || q.y < 1 || q.x > picture.width - 2 || q.y > picture.height - 2) return false;
        return picture.sample(q.x, q.y) < dark;
    };
    // Before the wide end: where the printed tips end, within the wedge's own width; then, across the
    // box's width, the first mark beyond them.
    const double offPrint = 0.003 + pixel;
    auto rowDark = [&](double along, double from, double to) {
        for (double across = from; across <= to + 1e-12; across += step)
            if (darkAt(along, across)) return true;
        return false;
    };
    double tips = 0;
    while (tips < tipReach && rowDark(-tips - step, -half - offPrint, half + offPrint)) tips += step;
    const double before = std::max(m.before, tips + 4 * pixel);
    // Beside the wide end, in the box's rows down to the first counted one: marks outside the wedge's
    // own lines narrow the box's side. From the wide end on, the outer line is the dark run starting
    // no further out than the model's edge plus what a print may be off (0.3 % of the chart's height);
    // a dark run starting beyond that is another mark. Before the tips anything dark beside the
    // wedge is a mark.
    double leftRoom = half + m.left, rightRoom = half + m.right;
    for (double along = -before; along <= firstRows + 1e-12; along += step) {
        const bool beside = along >= -tips;
        const double edge = along >= 0 ? w.halfWidthAt(along) : half;
        for (const double side : {-1.0, 1.0}) {
            double& room = side > 0 ? rightRoom : leftRoom;
            const double limit = half + (side > 0 ? m.right : m.left) + clear;
            double across = beside ? edge - 1.0 / w.frequencyAt(std::max(along, 0.0)) : edge + 1.5 * pixel;
            bool inRun = false;
            for (; beside && across <= limit + 1e-12; across += step) {
                const bool isDark = darkAt(along, side * across);
                if (isDark && !inRun && across > edge + offPrint) break;  // a run starting beyond the line
                inRun = isDark;
            }
            for (; across <= limit + 1e-12; across += step) {
                if (darkAt(along, side * across)) {
                    room = std::min(room, across - clear);
                    break;
                }
            }
        }
    }
    m.left = std::max(0.0, leftRoom - half);
    m.right = std::max(0.0, rightRoom - half);
    if (leftRoom < half + 0.5 * pixel || rightRoom < half + 0.5 * pixel) cramped = true;
    // Then the first mark before the tips, across the box's width as it now stands.
    double markAt = look;
    for (double along = tips + step; along <= look + 1e-12; along += step) {
        if (rowDark(-along, -half - m.left, half + m.right)) {
            markAt = along;
            break;
        }
    }
    // Clean rows before the tips: the usual margin beyond them, less where a mark comes first.
    m.before = std::min(before, markAt - clear);
    if (m.before < tips + 1.5 * pixel) cramped = true;
    return m;
}

// The correlation of the chart's middle with the picture through a pose, the chart optionally
// mirrored left to right or turned by 180 degrees first.
double poseCorrelation(const FlatPicture& picture, const Pose& pose, const std::vector<TemplatePoint>& points, int turn) {
    double st = 0, sf = 0, stt = 0, sff = 0, stf = 0;
    double n = 0;
    for (const TemplatePoint& t : points) {
        Point p = t.p;
        if (turn == 1) p.u = -p.u;
        if (turn == 2) p = {-p.u, -p.v};
        const PixelPoint q = pose.map(p);
        if (q.x < 1 || q.y < 1 || q.x > picture.width - 1 || q.y > picture.height - 1) continue;
        const double f = picture.sample(q.x, q.y);
        st += t.value;
        sf += f;
        stt += t.value * t.value;
        sff += f * f;
        stf += t.value * f;
        n += 1;
    }
    if (n < 10) return -1;
    const double vt = stt - st * st / n, vf = sff - sf * sf / n;
    if (vt <= 0 || vf <= 1e-12) return -1;
    return (stf - st * sf / n) / std::sqrt(vt * vf);
}

}  // namespace

float GreyImage::sample(double x, double y) const { return bilinear(*this, x, y); }

PictureSource PictureSource::of(const GreyImage& picture) {
    PictureSource source;
    source.width = picture.width;
    source.height = picture.height;
    source.grey = &picture;
    return source;
}

PictureSource PictureSource::of(const MappedPicture& picture) {
    // Rows are stored bottom-up: the row below is the stored row before.
    const bool grey = picture.pixelBytes() == 1;
    const std::ptrdiff_t stride = picture.height() > 1 ? picture.row(1) - picture.row(0) : 0;
    return interleaved(picture.row(0), stride, picture.width(), picture.height(), picture.pixelBytes(), grey ? 0 : 2, grey ? 0 : 1,
                       0);
}

PictureSource PictureSource::interleaved(const std::uint8_t* top, std::ptrdiff_t stride, int width, int height,
                                         int pixelBytes, int redAt, int greenAt, int blueAt) {
    PictureSource source;
    source.width = width;
    source.height = height;
    source.top = top;
    source.stride = stride;
    source.pixelBytes = pixelBytes;
    source.redAt = redAt;
    source.greenAt = greenAt;
    source.blueAt = blueAt;
    return source;
}

void PictureSource::colourRow(int y, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const {
    const auto count = static_cast<std::size_t>(width);
    if (grey) {
        const float* row = grey->pixels.data() + static_cast<std::size_t>(y) * count;
        for (std::size_t x = 0; x < count; ++x) {
            r[x] = g[x] = b[x] = static_cast<std::uint8_t>(std::clamp(std::lround(row[x]), 0L, 255L));
        }
    } else if (top) {
        const std::uint8_t* row = rowBytes(y);
        if (pixelBytes == 1) {
            std::copy_n(row, count, r);
            std::copy_n(row, count, g);
            std::copy_n(row, count, b);
        } else {
            for (std::size_t x = 0; x < count; ++x, row += pixelBytes) {
                r[x] = row[redAt];
                g[x] = row[greenAt];
                b[x] = row[blueAt];
            }
        }
    } else {
        std::copy_n(red->rowData(y), count, r);
        std::copy_n(green->rowData(y), count, g);
        std::copy_n(blue->rowData(y), count, b);
    }
}

void PictureSource::greyRow(int y, int count, float* out) const {
    if (grey) {
        std::copy_n(grey->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), count, out);
    } else if (top && pixelBytes == 1) {
        const std::uint8_t* p = rowBytes(y);
        for (int x = 0; x < count; ++x) out[x] = p[x];
    } else if (top) {
        const std::uint8_t* p = rowBytes(y);
        for (int x = 0; x < count; ++x, p += pixelBytes) out[x] = luma(p[redAt], p[greenAt], p[blueAt]);
    } else {
        const std::uint8_t* r = red->rowData(y);
        const std::uint8_t* g = green->rowData(y);
        const std::uint8_t* b = blue->rowData(y);
        for (int x = 0; x < count; ++x) out[x] = luma(r[x], g[x], b[x]);
    }
}

PictureSource PictureSource::of(const BytePlane& red, const BytePlane& green, const BytePlane& blue) {
    PictureSource source;
    source.width = red.columns();
    source.height = red.rows();
    source.red = &red;
    source.green = &green;
    source.blue = &blue;
    return source;
}

BoxMargins usualMargins(const Pose& pose, const ModelWedge& w) {
    const double scale = pose.scaleAt(w.at(w.length / 2, 0));
    BoxMargins m;
    m.before = std::max(0.006, 4.0 / scale);
    m.left = m.right = std::max(0.003, 2.0 / scale);
    m.after = w.narrowEnd == WedgeEnd::paper ? std::max(0.006, 4.0 / scale) : std::max(0.004, 3.0 / scale);
    return m;
}

WedgeBox wedgeBox(const Pose& pose, const ModelWedge& w, int width, int height, double extraBefore) {
    BoxMargins m = usualMargins(pose, w);
    m.before += extraBefore;
    return wedgeBox(pose, w, width, height, m);
}

WedgeBox wedgeBox(const Pose& pose, const ModelWedge& w, int width, int height, const BoxMargins& m) {
    WedgeBox box;
    box.name = w.name;
    box.lines = w.lines;
    const double half = w.halfWidthAt(0);
    // Across to the right of the axis looking along it.
    box.outline = {pose.map(w.at(-m.before, -half - m.left)), pose.map(w.at(-m.before, half + m.right)),
                   pose.map(w.at(w.length + m.after, half + m.right)), pose.map(w.at(w.length + m.after, -half - m.left))};
    const PixelPoint a0 = pose.map(w.at(0, 0));
    const PixelPoint a1 = pose.map(w.at(w.length, 0));
    const double ax = a1.x - a0.x, ay = a1.y - a0.y;
    const double angle = std::atan2(ay, ax) / degree;  // 90: down, 0: right
    auto nearestMultiple = [](double a, double period) { return a - period * std::round(a / period); };
    const bool slant = std::abs(nearestMultiple(angle - 45, 90)) < std::abs(nearestMultiple(angle, 90));
    box.direction = slant ? Direction::slant45 : Direction::straight;

    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    for (const PixelPoint& p : box.outline) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // The wide end's tilt in the cut's rows.
    double tilt = 0;
    const PixelPoint& wl = box.outline[0];
    const PixelPoint& wr = box.outline[1];
    if (!slant) {
        const bool vertical = std::abs(ay) > std::abs(ax);
        box.invert = vertical ? ay < 0 : (w.lines == 5 ? ax < 0 : ax > 0);
        tilt = vertical ? std::abs(wl.y - wr.y) : std::abs(wl.x - wr.x);
        box.select = {std::floor(minX), std::floor(minY), std::ceil(maxX), std::ceil(maxY), Direction::straight};
    } else {
        // Down-right (or up-left) wedges are cut clockwise, the others counter-clockwise; the cut
        // narrows downwards when the wedge points down.
        box.invert = ay < 0;
        // The row of a slant cut runs across the diagonal; a pixel along the wedge is a row.
        const double ux = ax / std::hypot(ax, ay), uy = ay / std::hypot(ax, ay);
        const double dx = std::copysign(1.0, ux), dy = std::copysign(1.0, uy);
        tilt = std::abs((wl.x - wr.x) * dx + (wl.y - wr.y) * dy) / std::numbers::sqrt2 * std::numbers::sqrt2;
        // The drag runs from the box's top corner to its bottom corner.
        const PixelPoint* top = &box.outline[0];
        const PixelPoint* bottom = &box.outline[0];
        for (const PixelPoint& p : box.outline) {
            if (p.y < top->y) top = &p;
            if (p.y > bottom->y) bottom = &p;
        }
        box.select = {std::round(top->x), std::floor(top->y), std::round(bottom->x), std::ceil(bottom->y), Direction::slant45};
    }
    if (minX < 0 || minY < 0 || maxX > width - 1 || maxY > height - 1) box.notes.push_back(WedgeNote::leavesPicture);
    if (tilt > 2.0) box.notes.push_back(WedgeNote::wideEndTilted);
    box.ok = box.notes.empty();
    return box;
}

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

// Pictures up to this height are kept whole as a level of the pyramid; the levels of larger ones
// start where the height falls to it, and their full resolution is read where it is needed.
constexpr int keptHeight = 1100;

ChartLocation locate(const PictureSource& source, const std::vector<std::string>& wedgeNames,
                     const SearchEffort& effort) {
    ChartLocation location;
    location.refusal = shapeRefusal(source.width, source.height);
    if (location.refusal != ShapeRefusal::none) return location;
    // The pyramid: level k is 2^k times smaller. Its last level, where the coarse search runs, is the
    // first whose short side is below coarseSide, halved further while it holds more than
    // coarsePixels (only frames longer than 3:1 are; the refused shapes keep them short).
    int last = 0;
    while ((source.height >> last) >= coarseSide && (source.width >> last) >= coarseSide) ++last;
    while (static_cast<long>(source.width >> last) * (source.height >> last) > coarsePixels) ++last;
    int first = 0;
    while (first < last && (source.height >> first) > keptHeight) ++first;
    std::vector<GreyImage> levels(static_cast<std::size_t>(last) + 1);
    levels[static_cast<std::size_t>(first)] = reduced(source, first);
    for (int k = first + 1; k <= last; ++k) levels[static_cast<std::size_t>(k)] = halve(levels[static_cast<std::size_t>(k) - 1]);
    // The paper's brightness from the smallest level, then every level kept flattened with it.
    const GreyImage paper = envelope(levels.back());
    for (int k = first; k <= last; ++k) {
        flatten(levels[static_cast<std::size_t>(k)], paper, 1.0 / std::pow(2.0, static_cast<double>(last - k)));
    }
    // The full picture: the flattened level 0 when it is kept, else the source flattened where read.
    const FlatPicture full = first == 0 ? FlatPicture(PictureSource::of(levels.front()), nullptr, 1)
                                        : FlatPicture(source, &paper, 1.0 / std::pow(2.0, static_cast<double>(last)));
    // Coarse: every position, scale and angle on the smallest level.
    const GreyImage& coarse = levels.back();
    double bestScore = -2;
    Similarity best = coarseSearch(coarse, effort, bestScore);
    if (bestScore < 0.3) return location;
    // Refine level by level towards the full picture, up to a chart of about 200 pixels or the
    // finest level kept.
    double score = bestScore;
    // The climb's template has a point every 1.5 pixels or so, at least every finestStep of the chart
    // (0.006): its spacing is finestStep times a power of two, so that the levels share the templates made.
    const double finest = effort.finestStep;
    std::map<int, std::vector<TemplatePoint>> made;
    auto templateFor = [&](double pixelsPerUnit) -> const std::vector<TemplatePoint>& {
        const int doublings = std::max(0, static_cast<int>(std::lround(std::log2(1.5 / pixelsPerUnit / finest))));
        auto [at, fresh] = made.try_emplace(doublings);
        if (fresh) at->second = chartTemplate(finest * std::pow(2.0, doublings));
        return at->second;
    };
    for (std::size_t k = levels.size(); k-- > 0;) {
        best = climb(levels[k], templateFor(best.scale), best, effort.climbRounds, score);
        if (k == static_cast<std::size_t>(first) || best.scale > 200) {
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
    location.score = score;
    Pose pose = Pose::of(best.x, best.y, best.scale, best.angle / degree);

    // Fine: the solid shapes' edges in the full picture, in stages growing outwards.
    const std::vector<EdgeSample> samples = edgeSamples();
    struct Stage {
        double radius;  // chart units from the centre
        int parameters;
        double search;  // pixels
    };
    const double unit = best.scale;
    const Stage stages[] = {{0.45, 4, std::max(3.0, 0.01 * unit)}, {0.45, 4, 3.0}, {0.55, 8, 3.0},
                            {2.0, 8, 3.0}, {2.0, 8, 2.0}};
    double rms = 0, inliers = 0;
    std::size_t usable = 0, foundCount = 0;
    for (const Stage& stage : stages) {
        std::vector<FoundEdge> edges;
        usable = 0;
        for (const EdgeSample& s : samples) {
            if (std::hypot(s.m.u, s.m.v) > stage.radius) continue;
            const PixelPoint p = pose.map(s.m);
            if (p.x < 6 || p.y < 6 || p.x > full.width - 6 || p.y > full.height - 6) continue;
            ++usable;
            FoundEdge e;
            if (findEdge(full, pose, s, stage.search, e)) edges.push_back(e);
        }
        foundCount = edges.size();
        if (edges.size() < 40) return location;
        pose = fitPose(pose, edges, stage.parameters, rms, inliers);
    }
    location.edgeRms = rms;
    location.edgeFraction = usable ? inliers * static_cast<double>(foundCount) / static_cast<double>(usable) : 0;
    location.pose = pose;
    const PixelPoint top = pose.map({0, -0.5});
    const PixelPoint bottom = pose.map({0, 0.5});
    location.chartHeight = std::hypot(bottom.x - top.x, bottom.y - top.y);
    location.rotation = pose.rotationDegrees();
    location.found = location.edgeFraction >= 0.6 && rms <= 1.5 && location.score >= 0.3;
    if (!location.found) return location;
    // A chart photographed in a mirror or upside down fits the symmetric shapes as well; its
    // bars and diamond then match the chart mirrored or turned better than the chart itself.
    const std::vector<TemplatePoint>& fine = location.chartHeight >= 2.0 / finest
                                                 ? templateFor(1.5 / finest)
                                                 : made.try_emplace(-1, chartTemplate(2.0 / location.chartHeight)).first->second;
    const double straight = poseCorrelation(full, pose, fine, 0);
    if (poseCorrelation(full, pose, fine, 1) >= straight - 0.02 || poseCorrelation(full, pose, fine, 2) >= straight - 0.02) {
        location.found = false;
        return location;
    }

    for (const std::string& name : wedgeNames) {
        const ModelWedge* w = chartModel().wedge(name);
        if (!w) continue;
        bool cramped = false;
        const BoxMargins margins = cleanMargins(full, pose, *w, cramped);
        WedgeBox box = wedgeBox(pose, *w, source.width, source.height, margins);
        if (cramped) {
            box.notes.push_back(WedgeNote::marksTooClose);
            box.ok = false;
        }
        const bool inside = std::find(box.notes.begin(), box.notes.end(), WedgeNote::leavesPicture) == box.notes.end();
        if (inside && !confirmWedge(full, pose, *w)) {
            box.notes.push_back(WedgeNote::notConfirmed);
            box.ok = false;
        }
        location.wedges.push_back(box);
    }
    return location;
}

}  // namespace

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
