#include "core/chart/axis_cut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

#include "core/measurement/wedge_geometry.h"
#include "core/picture/bmp_writer.h"

namespace lumik::chart {
namespace {

// The weights of one axis for a sample at fractional pixel position t (pixel centres at whole
// numbers): `taps` weights for the pixels first, first + 1, ... summing to 1.
struct Weights {
    int first = 0;
    int taps = 0;
    std::array<double, 6> w{};
};

double keys(double x) {
    // Cubic convolution with a = -0.5: exact on straight and quadratic ramps.
    x = std::abs(x);
    if (x < 1) return (1.5 * x - 2.5) * x * x + 1;
    if (x < 2) return ((-0.5 * x + 2.5) * x - 4) * x + 2;
    return 0;
}

double softCubic(double x) {
    // The cubic of the family with B and C (here 0.2 and 0.4): Keys's is B 0, C 0.5.
    constexpr double b = 0.2, c = 0.4;
    x = std::abs(x);
    if (x < 1) return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
    if (x < 2) return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6;
    return 0;
}

double lanczos3(double x) {
    x = std::abs(x);
    if (x < 1e-9) return 1;
    if (x >= 3) return 0;
    const double px = std::numbers::pi * x;
    return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
}

Weights weightsAt(double t, Resampling resampling) {
    Weights weights;
    const double base = std::floor(t);
    const double fraction = t - base;
    if (resampling == Resampling::nearest) {
        // The pixel whose square holds the sample.
        weights.first = static_cast<int>(std::floor(t + 0.5));
        weights.taps = 1;
        weights.w[0] = 1;
        return weights;
    }
    const int reach = resampling == Resampling::bilinear ? 1 : resampling == Resampling::lanczos3 ? 3 : 2;
    weights.first = static_cast<int>(base) - reach + 1;
    weights.taps = 2 * reach;
    double sum = 0;
    for (int k = 0; k < weights.taps; ++k) {
        const double distance = fraction + reach - 1 - k;
        double w = 0;
        switch (resampling) {
            case Resampling::nearest:
            case Resampling::bilinear:
                w = std::max(0.0, 1 - std::abs(distance));
                break;
            case Resampling::cubic:
                w = keys(distance);
                break;
            case Resampling::lanczos3:
                w = lanczos3(distance);
                break;
            case Resampling::softCubic:
                w = softCubic(distance);
                break;
        }
        weights.w[static_cast<std::size_t>(k)] = w;
        sum += w;
    }
    for (int k = 0; k < weights.taps; ++k) weights.w[static_cast<std::size_t>(k)] /= sum;
    return weights;
}

// The plane's value with the weights of a sample's two axes; the edge pixels continue beyond the
// photograph. Rounded and clamped to a byte: the sharper kernels overshoot at dark-to-light edges.
std::uint8_t sampleAt(const BytePlane& plane, const Weights& wx, const Weights& wy) {
    double value = 0;
    for (int j = 0; j < wy.taps; ++j) {
        const int row = std::clamp(wy.first + j, 0, plane.rows() - 1);
        const std::uint8_t* data = plane.rowData(row);
        double line = 0;
        for (int i = 0; i < wx.taps; ++i) {
            const int column = std::clamp(wx.first + i, 0, plane.columns() - 1);
            line += wx.w[static_cast<std::size_t>(i)] * data[column];
        }
        value += wy.w[static_cast<std::size_t>(j)] * line;
    }
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

}  // namespace

AxisCutKind axisCutKind(const ModelWedge& wedge, Direction direction) {
    if (!wedge.central) return {1.0 / std::numbers::sqrt2, Direction::slant45, Resampling::bilinear};
    if (direction == Direction::slant45) return {1.0 / std::numbers::sqrt2, Direction::slant45, Resampling::cubic};
    return {1.0, Direction::straight, Resampling::cubic};
}

AxisCutKind axisCutKind(const ModelWedge& wedge, const WedgeBox& box) {
    AxisCutKind kind = axisCutKind(wedge, box.direction);
    const bool tilted = std::find(box.notes.begin(), box.notes.end(), WedgeNote::wideEndTilted) != box.notes.end();
    if (wedge.central && wedge.lines == 9 && box.direction == Direction::slant45 && tilted) {
        kind.resampling = Resampling::softCubic;
        kind.onGrid = false;
    }
    return kind;
}

namespace {

// The samples marked in `cleaned` set to the mean of the first row's samples not marked, plane by plane:
// the paper's level the scan takes as white.
void cleanToFirstRow(const std::vector<bool>& cleaned, BytePlane& red, BytePlane& green, BytePlane& blue) {
    const int width = red.columns();
    for (BytePlane* plane : {&red, &green, &blue}) {
        double sum = 0;
        int count = 0;
        for (int column = 0; column < width; ++column) {
            if (cleaned[static_cast<std::size_t>(column)]) continue;
            sum += plane->rowData(0)[column];
            ++count;
        }
        if (count == 0) continue;
        const auto paper = static_cast<std::uint8_t>(std::lround(sum / count));
        for (int row = 0; row < plane->rows(); ++row) {
            std::uint8_t* samples = plane->rowData(row);
            for (int column = 0; column < width; ++column) {
                if (cleaned[static_cast<std::size_t>(row) * width + column]) samples[column] = paper;
            }
        }
    }
}

}  // namespace

PaperBeside paperBesideWedge(const Pose& pose, const ModelWedge& wedge) {
    return [pose, wedge](double x, double y) {
        const Point q = pose.unmap({x, y});
        const double du = q.u - wedge.wide.u, dv = q.v - wedge.wide.v;
        const double along = du * wedge.axis.u + dv * wedge.axis.v;
        if (along <= 0) return false;
        if (along > wedge.length && wedge.narrowEnd == WedgeEnd::paper) return true;
        const double across = -du * wedge.axis.v + dv * wedge.axis.u;
        const double at = std::min(along, wedge.length);
        return std::abs(across) > wedge.halfWidthAt(at) + 1.0 / wedge.frequencyAt(at);
    };
}

bool cutAlongAxis(const BytePlane& red, const BytePlane& green, const BytePlane& blue, const WedgeBox& box,
                  double step, Resampling resampling, BytePlane& cutRed, BytePlane& cutGreen, BytePlane& cutBlue,
                  const PaperBeside& clean, bool onGrid) {
    // The box moved by less than half a pixel so that its first corner is a pixel's corner: a cut of a
    // level photograph then takes the photograph's own pixels, as an upright cut would.
    const bool snap = step == 1.0 && onGrid;
    const double shiftX = snap ? std::round(box.outline[0].x) - box.outline[0].x : 0.0;
    const double shiftY = snap ? std::round(box.outline[0].y) - box.outline[0].y : 0.0;
    const PixelPoint wl{box.outline[0].x + shiftX, box.outline[0].y + shiftY};
    const PixelPoint wr{box.outline[1].x + shiftX, box.outline[1].y + shiftY};
    const PixelPoint nl{box.outline[3].x + shiftX, box.outline[3].y + shiftY};
    const double across = std::hypot(wr.x - wl.x, wr.y - wl.y);
    const double along = std::hypot(nl.x - wl.x, nl.y - wl.y);
    if (!(across > 0) || !(along > 0) || !(step > 0)) return false;
    const double columns = std::floor(across / step) + 1;
    const double rows = std::floor(along / step) + 1;
    if (columns > 10000 || rows > 30000) return false;
    const int width = static_cast<int>(columns);
    const int height = static_cast<int>(rows);
    double ux = (wr.x - wl.x) / across, uy = (wr.y - wl.y) / across;  // across, one pixel
    double vx = (nl.x - wl.x) / along, vy = (nl.y - wl.y) / along;    // along, one pixel
    // A turned-over wedge whose wide end lies level in the cut (a photograph taken upside down) is
    // cut along the picture's own rows and columns: the upright cut turned over, the photograph's own
    // pixels, as the same wedge photographed the right way up would be cut.
    const bool level = std::find(box.notes.begin(), box.notes.end(), WedgeNote::wideEndTilted) == box.notes.end();
    if (snap && box.invert && level) {
        auto axisOf = [](double& x, double& y) {
            if (std::abs(x) >= std::abs(y)) {
                x = std::copysign(1.0, x);
                y = 0;
            } else {
                y = std::copysign(1.0, y);
                x = 0;
            }
        };
        axisOf(ux, uy);
        axisOf(vx, vy);
    }
    // Through a lens, the box is a parallelogram before the distortion: the cut's rows and columns
    // are laid out there, at the same shares of its sides, and each sample is then moved as the lens
    // moves the wedge, so that the cut follows the curved axis.
    const bool curved = box.lens.radial != 0 && !(snap && box.invert && level);
    const PixelPoint flat = box.lens.undistorted(wl);
    const PixelPoint flatRight = box.lens.undistorted(wr), flatNarrow = box.lens.undistorted(nl);
    const PixelPoint cu{(flatRight.x - flat.x) / across, (flatRight.y - flat.y) / across};
    const PixelPoint cv{(flatNarrow.x - flat.x) / along, (flatNarrow.y - flat.y) / along};
    cutRed.reset(width, height);
    cutGreen.reset(width, height);
    cutBlue.reset(width, height);
    std::vector<bool> cleaned(clean ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            // Pixel centres: the cut's pixel (column, row) covers a step-sized square from the box's corner.
            const double a = (row + 0.5) * step, c = (column + 0.5) * step;
            double x = wl.x + c * ux + a * vx, y = wl.y + c * uy + a * vy;
            if (curved) {
                const PixelPoint p = box.lens.distorted({flat.x + c * cu.x + a * cv.x, flat.y + c * cu.y + a * cv.y});
                x = p.x;
                y = p.y;
            }
            const Weights wx = weightsAt(x - 0.5, resampling);
            const Weights wy = weightsAt(y - 0.5, resampling);
            cutBlue.rowData(row)[column] = sampleAt(blue, wx, wy);
            cutGreen.rowData(row)[column] = sampleAt(green, wx, wy);
            cutRed.rowData(row)[column] = sampleAt(red, wx, wy);
            if (clean && clean(x, y)) cleaned[static_cast<std::size_t>(row) * width + column] = true;
        }
    }
    if (clean) cleanToFirstRow(cleaned, cutRed, cutGreen, cutBlue);
    return true;
}

namespace {

// A cut's planes as a 24-bit BMP.
bool writeCutPlanes(const BytePlane& cutRed, const BytePlane& cutGreen, const BytePlane& cutBlue,
                    const std::string& path) {
    const int width = cutRed.columns();
    const int height = cutRed.rows();
    const std::array<std::uint8_t, 54> header = bmp24Header(width, height);
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.resize(header.size() + stride * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row) {
        // Rows are stored bottom-up.
        std::uint8_t* out = bytes.data() + header.size() + stride * static_cast<std::size_t>(height - 1 - row);
        for (int column = 0; column < width; ++column) {
            out[3 * column] = cutBlue.rowData(row)[column];
            out[3 * column + 1] = cutGreen.rowData(row)[column];
            out[3 * column + 2] = cutRed.rowData(row)[column];
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Every block of factor x factor samples of a cut's plane as its mean, rounded.
BytePlane blockMeans(const BytePlane& plane, int factor) {
    const int width = plane.columns() / factor, height = plane.rows() / factor;
    BytePlane averaged;
    averaged.reset(width, height);
    std::vector<int> sums(static_cast<std::size_t>(width));
    const int area = factor * factor;
    for (int row = 0; row < height; ++row) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int k = 0; k < factor; ++k) {
            const std::uint8_t* samples = plane.rowData(row * factor + k);
            for (int column = 0; column < width; ++column) {
                for (int i = 0; i < factor; ++i) sums[static_cast<std::size_t>(column)] += samples[column * factor + i];
            }
        }
        std::uint8_t* out = averaged.rowData(row);
        for (int column = 0; column < width; ++column) {
            out[column] = static_cast<std::uint8_t>((2 * sums[static_cast<std::size_t>(column)] + area) / (2 * area));
        }
    }
    return averaged;
}

}  // namespace

bool writeAxisCut(const BytePlane& red, const BytePlane& green, const BytePlane& blue, const WedgeBox& box,
                  double step, const std::string& path, Resampling resampling, const PaperBeside& clean,
                  bool onGrid) {
    BytePlane cutRed, cutGreen, cutBlue;
    if (!cutAlongAxis(red, green, blue, box, step, resampling, cutRed, cutGreen, cutBlue, clean, onGrid)) return false;
    return writeCutPlanes(cutRed, cutGreen, cutBlue, path);
}

bool averagedCutAlongAxis(const PictureSource& source, const WedgeBox& box, double step, int factor,
                          Resampling resampling, BytePlane& cutRed, BytePlane& cutGreen, BytePlane& cutBlue,
                          const PaperBeside& clean, bool onGrid) {
    if (factor < 1) return false;
    BytePlane red, green, blue;
    if (!cutAlongAxis(source, box, step, resampling, red, green, blue, clean, onGrid)) return false;
    if (red.columns() < factor || red.rows() < factor) return false;
    cutRed = blockMeans(red, factor);
    cutGreen = blockMeans(green, factor);
    cutBlue = blockMeans(blue, factor);
    return true;
}

int averagingFactor(const ModelWedge& wedge, Direction direction, double chartHeight) {
    const double resolvedPerRow = directionFactor(axisCutKind(wedge, direction).measuredAs);
    const double byRows = chartHeight / averagedChartRows;
    const double byHeadroom = chartHeight * resolvedPerRow / (averagedHeadroom * wedge.end);
    const double factor = std::floor(std::min(byRows, byHeadroom));
    return factor >= 2 ? static_cast<int>(factor) : 1;
}

}  // namespace lumik::chart

namespace lumik::chart {

namespace {

// The part of a picture read in place that a box's cut can reach (four pixels beyond the box hold
// everything the widest kernel reaches, the box's move onto the pixel grid included), with the box
// moved by whole pixels into it: the part keeps the photograph's pixel grid.
struct ReachedPart {
    BytePlane red, green, blue;
    WedgeBox box;
    int left = 0, top = 0;  // the part's first pixel in the picture
};

bool reachedPart(const PictureSource& source, const WedgeBox& box, ReachedPart& part) {
    constexpr int reach = 4;
    if (source.width <= 0 || source.height <= 0) return false;
    double minX = box.outline[0].x, maxX = minX, minY = box.outline[0].y, maxY = minY;
    // The sides' middles too: a lens bows them out of the corners' bounds.
    std::vector<PixelPoint> reached(box.outline.begin(), box.outline.end());
    for (std::size_t i = 0; i < box.outline.size(); ++i) {
        const PixelPoint a = box.lens.undistorted(box.outline[i]);
        const PixelPoint b = box.lens.undistorted(box.outline[(i + 1) % box.outline.size()]);
        reached.push_back(box.lens.distorted({(a.x + b.x) / 2, (a.y + b.y) / 2}));
    }
    for (const PixelPoint& p : reached) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const int x0 = std::clamp(static_cast<int>(std::floor(minX)) - reach, 0, source.width - 1);
    const int x1 = std::clamp(static_cast<int>(std::ceil(maxX)) + reach, 0, source.width - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor(minY)) - reach, 0, source.height - 1);
    const int y1 = std::clamp(static_cast<int>(std::ceil(maxY)) + reach, 0, source.height - 1);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    part.red.reset(w, h);
    part.green.reset(w, h);
    part.blue.reset(w, h);
    for (int y = 0; y < h; ++y) {
        source.colourSpan(y0 + y, x0, w, part.red.rowData(y), part.green.rowData(y), part.blue.rowData(y));
    }
    part.box = box;
    part.left = x0;
    part.top = y0;
    for (PixelPoint& p : part.box.outline) p = {p.x - x0, p.y - y0};
    part.box.lens.centre = {box.lens.centre.x - x0, box.lens.centre.y - y0};
    return true;
}

// The paper a cut of the picture takes as clean, in the coordinates of its reached part.
PaperBeside inPart(const PaperBeside& clean, const ReachedPart& part) {
    if (!clean) return {};
    const double left = part.left, top = part.top;
    return [clean, left, top](double x, double y) { return clean(x + left, y + top); };
}

}  // namespace

bool cutAlongAxis(const PictureSource& source, const WedgeBox& box, double step, Resampling resampling,
                  BytePlane& cutRed, BytePlane& cutGreen, BytePlane& cutBlue, const PaperBeside& clean, bool onGrid) {
    ReachedPart part;
    return reachedPart(source, box, part) && cutAlongAxis(part.red, part.green, part.blue, part.box, step, resampling,
                                                          cutRed, cutGreen, cutBlue, inPart(clean, part), onGrid);
}

bool writeAxisCut(const PictureSource& source, const WedgeBox& box, double step, const std::string& path,
                  Resampling resampling, const PaperBeside& clean, bool onGrid, int factor) {
    if (factor > 1) {
        BytePlane cutRed, cutGreen, cutBlue;
        return averagedCutAlongAxis(source, box, step, factor, resampling, cutRed, cutGreen, cutBlue, clean, onGrid) &&
               writeCutPlanes(cutRed, cutGreen, cutBlue, path);
    }
    ReachedPart part;
    return reachedPart(source, box, part) && writeAxisCut(part.red, part.green, part.blue, part.box, step, path,
                                                          resampling, inPart(clean, part), onGrid);
}

}  // namespace lumik::chart
