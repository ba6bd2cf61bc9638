#include "core/chart/axis_cut.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numbers>
#include <type_traits>
#include <vector>

#include "core/measurement/wedge_geometry.h"
#include "core/picture/bmp_writer.h"

namespace lumik::chart {
namespace {

// The weights of one axis for a sample at fractional pixel position t (pixel centres at whole
// numbers): `taps` weights for the pixels first, first + 1, ... summing to 1. `only` names the tap
// whose weight is exactly 1 when every other weight is exactly 0 (a sample on a pixel's centre, as
// in a level cut): the weighted sum is then that pixel's value to the last bit, so the sum is not
// worked out.
template <int taps>
struct Weights {
    int first = 0;
    int only = -1;
    std::array<double, taps> w;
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

// How far each kind of resampling reaches from a sample: its weights cover 2 * reach pixels.
constexpr int reachOf(Resampling kind) {
    return kind == Resampling::nearest ? 0 : kind == Resampling::bilinear ? 1 : kind == Resampling::lanczos3 ? 3 : 2;
}
constexpr int tapsOf(Resampling kind) { return kind == Resampling::nearest ? 1 : 2 * reachOf(kind); }

// The kernel's weight at a distance from the sample, in pixels.
template <Resampling kind>
double kernelAt(double distance) {
    if constexpr (kind == Resampling::cubic) {
        return keys(distance);
    } else if constexpr (kind == Resampling::lanczos3) {
        return lanczos3(distance);
    } else if constexpr (kind == Resampling::softCubic) {
        return softCubic(distance);
    } else {
        return std::max(0.0, 1 - std::abs(distance));
    }
}

template <Resampling kind>
[[gnu::always_inline]] inline Weights<tapsOf(kind)> weightsAt(double t) {
    Weights<tapsOf(kind)> weights;
    const double base = std::floor(t);
    const double fraction = t - base;
    if constexpr (kind == Resampling::nearest) {
        // The pixel whose square holds the sample.
        weights.first = static_cast<int>(std::floor(t + 0.5));
        weights.only = 0;
        weights.w[0] = 1;
        return weights;
    } else {
        constexpr int reach = reachOf(kind);
        constexpr int taps = tapsOf(kind);
        weights.first = static_cast<int>(base) - reach + 1;
        double sum = 0;
#pragma GCC unroll 6
        for (int k = 0; k < taps; ++k) {
            const double distance = fraction + reach - 1 - k;
            const double w = kernelAt<kind>(distance);
            weights.w[static_cast<std::size_t>(k)] = w;
            sum += w;
        }
        // Divided by their sum: the two bilinear weights nearly always sum to exactly 1, and a
        // division by 1 leaves them as they are.
        if (kind != Resampling::bilinear || sum != 1) {
#pragma GCC unroll 6
            for (int k = 0; k < taps; ++k) weights.w[static_cast<std::size_t>(k)] /= sum;
        }
        // Only a sample on a pixel's centre can weigh one pixel alone.
        if (fraction == 0) {
            int ones = 0, zeros = 0, one = -1;
            for (int k = 0; k < taps; ++k) {
                const double w = weights.w[static_cast<std::size_t>(k)];
                if (w == 1) {
                    ++ones;
                    one = k;
                } else if (w == 0) {
                    ++zeros;
                }
            }
            if (ones == 1 && zeros == taps - 1) weights.only = one;
        }
        return weights;
    }
}

// A value from 0 to 255 rounded half away from zero, as std::lround rounds it: its fraction is
// exact in a double.
inline std::uint8_t roundedByte(double value) {
    const int whole = static_cast<int>(value);
    return static_cast<std::uint8_t>(whole + (value - whole >= 0.5 ? 1 : 0));
}

// Where a sample's taps lie in planes of one size: the start of each tap's row and each tap's
// column, the edge pixels standing for those beyond the plane.
template <int taps>
struct TapPlaces {
    std::array<std::size_t, taps> rows;
    std::array<int, taps> columns;
};

template <int taps>
[[gnu::always_inline]] inline TapPlaces<taps> tapPlaces(const Weights<taps>& wx, const Weights<taps>& wy, int columns,
                                                        int rows) {
    TapPlaces<taps> places;
    const bool across = wx.first >= 0 && wx.first + taps <= columns;
    const bool down = wy.first >= 0 && wy.first + taps <= rows;
    for (int k = 0; k < taps; ++k) {
        const int column = across ? wx.first + k : std::clamp(wx.first + k, 0, columns - 1);
        const int row = down ? wy.first + k : std::clamp(wy.first + k, 0, rows - 1);
        places.columns[static_cast<std::size_t>(k)] = column;
        places.rows[static_cast<std::size_t>(k)] = static_cast<std::size_t>(row) * static_cast<std::size_t>(columns);
    }
    return places;
}

// The plane's value (its cells from the first row on) with the weights of a sample's two axes; the
// edge pixels continue beyond the photograph. Rounded and clamped to a byte: the sharper kernels
// overshoot at dark-to-light edges. Each row's taps are summed in their order, then the rows in
// theirs. An axis whose whole weight lies on one pixel adds only zeros besides it, so that pixel's
// row or column is taken as it is: the same value, but for the sign of a zero.
template <int taps>
[[gnu::always_inline]] inline std::uint8_t sampleAt(const std::uint8_t* cells, const TapPlaces<taps>& places,
                                                    const Weights<taps>& wx, const Weights<taps>& wy) {
    auto line = [&](std::size_t row) {
        const std::uint8_t* data = cells + places.rows[row];
        if (wx.only >= 0) return static_cast<double>(data[places.columns[static_cast<std::size_t>(wx.only)]]);
        double sum = wx.w[0] * data[places.columns[0]];
#pragma GCC unroll 6
        for (std::size_t i = 1; i < taps; ++i) sum += wx.w[i] * data[places.columns[i]];
        return sum;
    };
    double value = 0;
    if (wy.only >= 0) {
        value = line(static_cast<std::size_t>(wy.only));
    } else {
        value = wy.w[0] * line(0);
#pragma GCC unroll 6
        for (std::size_t j = 1; j < taps; ++j) value += wy.w[j] * line(j);
    }
    return roundedByte(std::clamp(value, 0.0, 255.0));
}

// Whether two planes hold the same bytes: a grey picture's colour planes.
bool sameBytes(const BytePlane& a, const BytePlane& b) {
    if (&a == &b || a.sharesCellsWith(b)) return true;
    if (a.columns() != b.columns() || a.rows() != b.rows()) return false;
    const std::size_t count = static_cast<std::size_t>(a.columns()) * static_cast<std::size_t>(a.rows());
    return count == 0 || std::memcmp(a.rowData(0), b.rowData(0), count) == 0;
}

// Where a cut's samples lie in the photograph: the cut's pixel (column, row) covers a step-sized
// square from the box's corner, along the across and along directions, moved as the lens moves the
// wedge when the cut follows a curved axis.
struct SampleLayout {
    PixelPoint corner, across, along;  // the box's first corner, one pixel across and one along
    bool curved = false;
    Lens lens;
    PixelPoint flat, flatAcross, flatAlong;  // the same before the lens's distortion
    double step = 1;

    PixelPoint at(int column, int row) const {
        const double a = (row + 0.5) * step, c = (column + 0.5) * step;
        if (curved) {
            return lens.distorted({flat.x + c * flatAcross.x + a * flatAlong.x, flat.y + c * flatAcross.y + a * flatAlong.y});
        }
        return {corner.x + c * across.x + a * along.x, corner.y + c * across.y + a * along.y};
    }
};

// The samples of a cut into its planes (blue, green and red sampled alike; a grey picture's once and
// copied), and where `clean` names a sample's place, its mark in `cleaned`. A level cut's samples
// share their weights down each column and along each row: they are worked out once.
template <Resampling kind>
void sampleCut(const BytePlane& red, const BytePlane& green, const BytePlane& blue, const SampleLayout& layout,
               BytePlane& cutRed, BytePlane& cutGreen, BytePlane& cutBlue, const PaperBeside& clean,
               std::vector<bool>& cleaned) {
    const int width = cutRed.columns(), height = cutRed.rows();
    const bool grey = sameBytes(red, green) && sameBytes(red, blue);
    // x does not change down a column when the along direction has no x (0 or -0: the sum is the
    // same), and y does not change along a row when the across direction has no y.
    const bool columnsShare = !layout.curved && layout.along.x == 0;
    const bool rowsShare = !layout.curved && layout.across.y == 0;
    using Axis = Weights<tapsOf(kind)>;
    std::vector<Axis> columnWeights(columnsShare ? static_cast<std::size_t>(width) : 0);
    std::vector<Axis> rowWeights(rowsShare ? static_cast<std::size_t>(height) : 0);
    for (std::size_t column = 0; column < columnWeights.size(); ++column) {
        columnWeights[column] = weightsAt<kind>(layout.at(static_cast<int>(column), 0).x - 0.5);
    }
    for (std::size_t row = 0; row < rowWeights.size(); ++row) {
        rowWeights[row] = weightsAt<kind>(layout.at(0, static_cast<int>(row)).y - 0.5);
    }
    // The three planes' taps lie alike when the planes are of one size.
    const bool oneSize = green.columns() == red.columns() && green.rows() == red.rows() &&
                         blue.columns() == red.columns() && blue.rows() == red.rows();
    const std::uint8_t* redCells = red.rowData(0);
    const std::uint8_t* greenCells = green.rowData(0);
    const std::uint8_t* blueCells = blue.rowData(0);
    for (int row = 0; row < height; ++row) {
        std::uint8_t* outRed = cutRed.rowData(row);
        std::uint8_t* outGreen = cutGreen.rowData(row);
        std::uint8_t* outBlue = cutBlue.rowData(row);
        for (int column = 0; column < width; ++column) {
            const PixelPoint p = layout.at(column, row);
            const Axis wx = columnsShare ? columnWeights[static_cast<std::size_t>(column)] : weightsAt<kind>(p.x - 0.5);
            const Axis wy = rowsShare ? rowWeights[static_cast<std::size_t>(row)] : weightsAt<kind>(p.y - 0.5);
            const auto places = tapPlaces(wx, wy, red.columns(), red.rows());
            if (grey) {
                outRed[column] = sampleAt(redCells, places, wx, wy);
            } else if (oneSize) {
                outBlue[column] = sampleAt(blueCells, places, wx, wy);
                outGreen[column] = sampleAt(greenCells, places, wx, wy);
                outRed[column] = sampleAt(redCells, places, wx, wy);
            } else {
                outBlue[column] = sampleAt(blueCells, tapPlaces(wx, wy, blue.columns(), blue.rows()), wx, wy);
                outGreen[column] = sampleAt(greenCells, tapPlaces(wx, wy, green.columns(), green.rows()), wx, wy);
                outRed[column] = sampleAt(redCells, places, wx, wy);
            }
            if (clean && clean(p.x, p.y)) cleaned[static_cast<std::size_t>(row) * width + column] = true;
        }
        if (grey) {
            std::copy_n(outRed, width, outGreen);
            std::copy_n(outRed, width, outBlue);
        }
    }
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
    SampleLayout layout;
    layout.corner = wl;
    layout.across = {ux, uy};
    layout.along = {vx, vy};
    layout.curved = box.lens.radial != 0 && !(snap && box.invert && level);
    layout.lens = box.lens;
    layout.flat = box.lens.undistorted(wl);
    const PixelPoint flatRight = box.lens.undistorted(wr), flatNarrow = box.lens.undistorted(nl);
    layout.flatAcross = {(flatRight.x - layout.flat.x) / across, (flatRight.y - layout.flat.y) / across};
    layout.flatAlong = {(flatNarrow.x - layout.flat.x) / along, (flatNarrow.y - layout.flat.y) / along};
    layout.step = step;
    cutRed.reset(width, height);
    cutGreen.reset(width, height);
    cutBlue.reset(width, height);
    std::vector<bool> cleaned(clean ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0);
    // The kernel chosen once for the whole cut.
    const auto sampleWith = [&](auto kind) {
        sampleCut<decltype(kind)::value>(red, green, blue, layout, cutRed, cutGreen, cutBlue, clean, cleaned);
    };
    switch (resampling) {
        case Resampling::nearest: sampleWith(std::integral_constant<Resampling, Resampling::nearest>{}); break;
        case Resampling::bilinear: sampleWith(std::integral_constant<Resampling, Resampling::bilinear>{}); break;
        case Resampling::cubic: sampleWith(std::integral_constant<Resampling, Resampling::cubic>{}); break;
        case Resampling::lanczos3: sampleWith(std::integral_constant<Resampling, Resampling::lanczos3>{}); break;
        case Resampling::softCubic: sampleWith(std::integral_constant<Resampling, Resampling::softCubic>{}); break;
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
