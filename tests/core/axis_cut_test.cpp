// The cut along a wedge's axis on a photograph taken through a distorting lens: the cut follows the
// box as the lens bends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "core/chart/axis_cut.h"
#include "core/chart/chart_model.h"
#include "core/chart/wedge_box.h"
#include "core/raster/grey_image.h"
#include "core/raster/picture_source.h"

namespace lumik::testing {
namespace {

// A square picture whose red is `scale` times each pixel's column and green `scale` times its row: a
// cut's samples tell where they were taken.
void placePlanes(int size, int scale, BytePlane& red, BytePlane& green, BytePlane& blue) {
    red.reset(size, size);
    green.reset(size, size);
    blue.reset(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            red.rowData(y)[x] = static_cast<std::uint8_t>(scale * x);
            green.rowData(y)[x] = static_cast<std::uint8_t>(scale * y);
            blue.rowData(y)[x] = 0;
        }
}

// A cut at step 1 moves its box onto the pixel grid unless told to keep it where it lies: on a picture
// whose red is ten times each pixel's column and green ten times its row, a box whose corner lies half
// a pixel off the grid gives the photograph's own values on the grid and, bilinearly, the values half
// way between them off it.
TEST(OffGridCut, KeepsTheBoxWhereItLies) {
    BytePlane red, green, blue;
    placePlanes(20, 10, red, green, blue);
    chart::WedgeBox box;
    box.outline = {chart::PixelPoint{4.5, 3.5}, chart::PixelPoint{10.5, 3.5}, chart::PixelPoint{10.5, 12.5},
                   chart::PixelPoint{4.5, 12.5}};
    for (bool onGrid : {true, false}) {
        BytePlane r, g, b;
        ASSERT_TRUE(chart::cutAlongAxis(red, green, blue, box, 1.0, chart::Resampling::bilinear, r, g, b, {}, onGrid));
        // The first sample's centre lies half a pixel into the box from its corner: on the grid, the
        // centre of the pixel whose corner the box was moved to; off it, half way between pixels.
        const double x = onGrid ? std::round(4.5) : 4.5;
        const double y = onGrid ? std::round(3.5) : 3.5;
        EXPECT_EQ(r.rowData(0)[0], static_cast<int>(std::lround(10 * x))) << onGrid;
        EXPECT_EQ(g.rowData(0)[0], static_cast<int>(std::lround(10 * y))) << onGrid;
        EXPECT_EQ(r.rowData(2)[3] - r.rowData(2)[0], 30) << onGrid;
    }
}

struct LensCase {
    const char* name;
    double radial;
};

class CurvedAxis : public ::testing::TestWithParam<LensCase> {};

// A picture whose red is each pixel's column and green its row: the cut's samples tell where they
// were taken. A long narrow box near the picture's left edge, seen through a strong lens: every
// sample of the cut lies within a pixel of the box on the chart, and its middle column runs down the
// box's middle; joined by straight lines between the same corners, the cut strays off the bent box.
TEST_P(CurvedAxis, TheCutFollowsTheBoxAsTheLensBendsIt) {
    const LensCase& c = GetParam();
    constexpr int size = 256;
    BytePlane red, green, blue;
    placePlanes(size, 1, red, green, blue);
    chart::Pose pose = chart::Pose::of(size / 2.0, size / 2.0, 200, 0);
    pose.lens = {c.radial, {size / 2.0, size / 2.0}, std::hypot(size / 2.0, size / 2.0)};
    // The box on the chart: u from -0.5 to -0.45, v from -0.45 to 0.45, wide end at the top.
    constexpr double left = -0.5, right = -0.45, top = -0.45, bottom = 0.45;
    chart::WedgeBox box;
    box.outline = {pose.map({left, top}), pose.map({right, top}), pose.map({right, bottom}), pose.map({left, bottom})};
    box.lens = pose.lens;
    chart::WedgeBox straight = box;
    straight.lens = {};
    // How far (pixels on the chart's plane) a cut's samples fall outside the box, and how far its
    // middle column strays from the box's middle.
    auto strays = [&](const chart::WedgeBox& cutBox, double& outside, double& middle) {
        BytePlane r, g, b;
        ASSERT_TRUE(chart::cutAlongAxis(red, green, blue, cutBox, 1.0, chart::Resampling::bilinear, r, g, b));
        outside = middle = 0;
        for (int row = 0; row < r.rows(); ++row)
            for (int column = 0; column < r.columns(); ++column) {
                const chart::Point p = pose.unmap({r.rowData(row)[column] + 0.5, g.rowData(row)[column] + 0.5});
                const double beyond = std::max({left - p.u, p.u - right, top - p.v, p.v - bottom, 0.0}) * 200;
                outside = std::max(outside, beyond);
                if (column == r.columns() / 2) middle = std::max(middle, std::abs(p.u - (left + right) / 2) * 200);
            }
    };
    double outside = 0, middle = 0, straightOutside = 0, straightMiddle = 0;
    strays(box, outside, middle);
    strays(straight, straightOutside, straightMiddle);
    std::printf("%s: samples outside the box by %.2f px, the middle off by %.2f; straight cut %.2f and %.2f\n", c.name, outside,
                middle, straightOutside, straightMiddle);
    EXPECT_LE(outside, 1.5);
    EXPECT_LE(middle, 2.0);
    EXPECT_GE(straightMiddle, 3.0);
}

// The pose's inverse undoes its lens: the chart's corners, its middle and points between land back
// where they were, for barrel and pincushion up to the strengths of wide-angle webcams.
TEST_P(CurvedAxis, ThePosesInverseUndoesItsLens) {
    chart::Pose pose = chart::Pose::of(330, 250, 420, 4, 0.03);
    pose.lens = {GetParam().radial, {320, 240}, 400};
    for (const chart::Point p : {chart::Point{0, 0}, chart::Point{-0.8, -0.5}, chart::Point{0.8, 0.5}, chart::Point{0.3, -0.2},
                                 chart::Point{-0.7, 0.45}}) {
        const chart::Point back = pose.unmap(pose.map(p));
        EXPECT_NEAR(back.u, p.u, 1e-9);
        EXPECT_NEAR(back.v, p.v, 1e-9);
    }
}

INSTANTIATE_TEST_SUITE_P(Lenses, CurvedAxis, ::testing::Values(LensCase{"barrel", -0.3}, LensCase{"pincushion", 0.3}),
                         [](const ::testing::TestParamInfo<LensCase>& lens) { return std::string(lens.param.name); });

// The cut of V5 with the paper beside its lines clean, on a picture of marks in distinct greys: a
// mark beside the narrowing lines (a scale's tick) and one past the narrow end become the paper of the
// cut's first row; marks where the lines run (near the wide end and near the narrow end) and one in
// the paper before the wide end, where the scan takes white and noise, stay as the photograph has them.
TEST(CleanCut, ThePaperBesideTheLinesIsCleanTheRestAsPhotographed) {
    constexpr int size = 700;
    constexpr std::uint8_t paper = 220, beside = 40, inLines = 60, before = 80, pastEnd = 100, nearEnd = 120;
    const chart::ModelWedge& wedge = *chart::chartModel().wedge("V5");
    const chart::Pose pose = chart::Pose::of(size / 2.0, size / 2.0, 600, 0);
    BytePlane grey;
    grey.reset(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const chart::Point q = pose.unmap({x + 0.5, y + 0.5});
            const double du = q.u - wedge.wide.u, dv = q.v - wedge.wide.v;
            const double along = (du * wedge.axis.u + dv * wedge.axis.v) / wedge.length;
            const double across = (-du * wedge.axis.v + dv * wedge.axis.u) / wedge.halfWidthAt(0);
            std::uint8_t value = paper;
            if (along > 0.8 && along < 0.85 && across < -0.5 && across > -0.9) value = beside;
            if (along > 0.3 && along < 0.35 && std::abs(across) < 0.2) value = inLines;
            if (along > -0.02 && along < -0.01 && std::abs(across) < 0.2) value = before;
            if (along > 1.005 && along < 1.02 && std::abs(across) < 0.2) value = pastEnd;
            if (along > 0.88 && along < 0.9 && std::abs(across) < 0.1) value = nearEnd;
            grey.rowData(y)[x] = value;
        }
    const chart::WedgeBox box = chart::wedgeBox(pose, wedge, size, size);
    // From the planes, or from the picture read in place (which cuts a part of it around the box).
    const PictureSource inPlace = PictureSource::of(grey, grey, grey);
    auto counts = [&](const chart::PaperBeside& clean, bool fromPicture = false) {
        BytePlane r, g, b;
        EXPECT_TRUE(fromPicture
                        ? chart::cutAlongAxis(inPlace, box, 1.0, chart::Resampling::nearest, r, g, b, clean)
                        : chart::cutAlongAxis(grey, grey, grey, box, 1.0, chart::Resampling::nearest, r, g, b, clean));
        std::array<int, 256> seen{};
        for (int row = 0; row < g.rows(); ++row)
            for (int column = 0; column < g.columns(); ++column) ++seen[g.rowData(row)[column]];
        return seen;
    };
    const std::array<int, 256> photographed = counts({});
    const std::array<int, 256> cleaned = counts(chart::paperBesideWedge(pose, wedge));
    for (const std::uint8_t mark : {beside, inLines, before, pastEnd, nearEnd}) EXPECT_GT(photographed[mark], 0) << int(mark);
    EXPECT_EQ(cleaned[beside], 0);
    EXPECT_EQ(cleaned[pastEnd], 0);
    EXPECT_EQ(cleaned[inLines], photographed[inLines]);
    EXPECT_EQ(cleaned[before], photographed[before]);
    EXPECT_EQ(cleaned[nearEnd], photographed[nearEnd]);
    EXPECT_EQ(cleaned[paper], photographed[paper] + photographed[beside] + photographed[pastEnd]);
    EXPECT_EQ(counts(chart::paperBesideWedge(pose, wedge), true), cleaned);
}

// The cut sampled the plain way, as the header describes it: the cut's pixel (column, row) is the
// point (column + 0.5, row + 0.5) steps from the box's first corner along its sides (at step 1 the
// box moved so that that corner is a pixel's corner, unless it stays off the grid), each plane
// weighted there with every tap of the kernel, the taps beyond the plane taken from its edge, the sum
// rounded half away from zero.
// The cut's own loop shares weights, skips taps without weight, clamps only at the edges and samples
// a grey picture once; whatever it skips, it must give these bytes.
double plainKernel(chart::Resampling kind, double distance) {
    const double x = std::abs(distance);
    switch (kind) {
        case chart::Resampling::nearest:
        case chart::Resampling::bilinear:
            return std::max(0.0, 1 - x);
        case chart::Resampling::cubic:
            return x < 1 ? (1.5 * x - 2.5) * x * x + 1 : x < 2 ? ((-0.5 * x + 2.5) * x - 4) * x + 2 : 0;
        case chart::Resampling::softCubic: {
            constexpr double b = 0.2, c = 0.4;
            if (x < 1) return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
            if (x < 2) {
                return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6;
            }
            return 0;
        }
        case chart::Resampling::lanczos3:
            if (x < 1e-9) return 1;
            if (x >= 3) return 0;
            {
                const double px = std::numbers::pi * x;
                return 3 * std::sin(px) * std::sin(px / 3) / (px * px);
            }
    }
    return 0;
}

std::uint8_t plainSample(const BytePlane& plane, chart::Resampling kind, double x, double y) {
    auto weights = [kind](double t, int& first) {
        std::vector<double> w;
        if (kind == chart::Resampling::nearest) {
            first = static_cast<int>(std::floor(t + 0.5));
            return std::vector<double>{1};
        }
        const int reach = kind == chart::Resampling::bilinear ? 1 : kind == chart::Resampling::lanczos3 ? 3 : 2;
        const double fraction = t - std::floor(t);
        first = static_cast<int>(std::floor(t)) - reach + 1;
        double sum = 0;
        for (int k = 0; k < 2 * reach; ++k) {
            w.push_back(plainKernel(kind, fraction + reach - 1 - k));
            sum += w.back();
        }
        for (double& each : w) each /= sum;
        return w;
    };
    int firstColumn = 0, firstRow = 0;
    const std::vector<double> wx = weights(x - 0.5, firstColumn), wy = weights(y - 0.5, firstRow);
    double value = 0;
    for (std::size_t j = 0; j < wy.size(); ++j) {
        const int row = std::clamp(firstRow + static_cast<int>(j), 0, plane.rows() - 1);
        double line = 0;
        for (std::size_t i = 0; i < wx.size(); ++i) {
            line += wx[i] * plane.rowData(row)[std::clamp(firstColumn + static_cast<int>(i), 0, plane.columns() - 1)];
        }
        value += wy[j] * line;
    }
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

std::array<BytePlane, 3> plainCut(const std::array<const BytePlane*, 3>& planes, const chart::WedgeBox& box, double step,
                                  chart::Resampling kind, bool onGrid) {
    std::array<chart::PixelPoint, 4> corner = box.outline;
    if (step == 1.0 && onGrid) {
        const double shiftX = std::round(corner[0].x) - corner[0].x, shiftY = std::round(corner[0].y) - corner[0].y;
        for (chart::PixelPoint& p : corner) p = {p.x + shiftX, p.y + shiftY};
    }
    const double across = std::hypot(corner[1].x - corner[0].x, corner[1].y - corner[0].y);
    const double along = std::hypot(corner[3].x - corner[0].x, corner[3].y - corner[0].y);
    const double ux = (corner[1].x - corner[0].x) / across, uy = (corner[1].y - corner[0].y) / across;
    const double vx = (corner[3].x - corner[0].x) / along, vy = (corner[3].y - corner[0].y) / along;
    const int width = static_cast<int>(std::floor(across / step)) + 1, height = static_cast<int>(std::floor(along / step)) + 1;
    std::array<BytePlane, 3> cut;
    for (std::size_t plane = 0; plane < 3; ++plane) {
        cut[plane].reset(width, height);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                const double a = (row + 0.5) * step, c = (column + 0.5) * step;
                cut[plane].rowData(row)[column] = plainSample(*planes[plane], kind, corner[0].x + c * ux + a * vx,
                                                              corner[0].y + c * uy + a * vy);
            }
    }
    return cut;
}

struct SamplingCase {
    const char* name;
    chart::PixelPoint corner;  // the box's first corner
    double degrees;            // the box turned clockwise in the picture
    double step;
    // Whether the cut of the picture read in place gives the same bytes. It cuts a part of the
    // picture, in the part's own coordinates: the same sums only where they are exact (level boxes on
    // sixteenths of a pixel) or where the part starts at the picture's first pixel.
    bool inPlace;
    bool onGrid = true;  // at step 1, the box moved onto the pixel grid first
};

// Level and turned boxes, on and off the pixel grid, inside the picture and over its edges, at the
// upright and the 45-degree cuts' steps: every kernel's cut of a coloured and of a grey picture (its
// planes one plane, or three equal ones; or two planes equal and the third not), from the planes and
// from the picture read in place (grey, planes, interleaved rows), is the plain cut's bytes.
TEST(AxisCutSampling, EveryShortcutGivesThePlainCutsBytes) {
    constexpr int width = 90, height = 70;
    BytePlane red, green, blue, grey;
    for (BytePlane* plane : {&red, &green, &blue, &grey}) plane->reset(width, height);
    // Sharp edges and smooth ramps, different in each plane: a sample at the wrong place or with the
    // wrong weight changes a byte.
    std::vector<std::uint8_t> interleaved(static_cast<std::size_t>(width) * height * 3);
    GreyImage greyImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto at = static_cast<std::uint8_t>((x * 37 + y * 91 + (x * y) % 13) % 256);
            red.rowData(y)[x] = at;
            green.rowData(y)[x] = static_cast<std::uint8_t>(((x / 5 + y / 3) % 2) * 200 + x);
            blue.rowData(y)[x] = static_cast<std::uint8_t>((x * x + 3 * y * y) % 251);
            grey.rowData(y)[x] = green.rowData(y)[x];
            greyImage.at(x, y) = grey.rowData(y)[x];
            std::uint8_t* pixel = interleaved.data() + (static_cast<std::size_t>(y) * width + x) * 3;
            pixel[0] = blue.rowData(y)[x];
            pixel[1] = green.rowData(y)[x];
            pixel[2] = red.rowData(y)[x];
        }
    const BytePlane greyCopy = grey, greyCopy2 = grey;
    const double slant = 1.0 / std::numbers::sqrt2;
    const std::vector<SamplingCase> cases = {
        {"level on the grid", {20, 10}, 0, 1, true},
        {"level off the grid", {20.25, 10.75}, 0, 1, true},
        {"level at the 45-degree step", {20.3, 10.6}, 0, slant, false},
        {"turned", {30.4, 8.2}, 3, 1, false},
        {"turned back at the 45-degree step", {25.7, 12.1}, -4.5, slant, false},
        {"at 45 degrees", {45.2, 5.3}, 45, slant, false},
        {"over the top left corner", {-3.4, -2.2}, 2, 1, true},
        {"over the top left corner at the 45-degree step", {-1.3, -0.4}, -3, slant, true},
        {"level over the top left corner", {-3, -2}, 0, 1, true},
        {"level over the bottom right corner", {70, 45}, 0, 1, true},
        {"over the bottom right corner", {70.6, 45.1}, -3, slant, false},
        {"turned, left off the grid", {30.4, 8.2}, 3, 1, false, false},
        {"level, left off the grid", {20.3, 10.6}, 0, 1, false, false},
    };
    for (const SamplingCase& c : cases) {
        const double turn = c.degrees * std::numbers::pi / 180;
        const chart::PixelPoint u{std::cos(turn), std::sin(turn)}, v{-std::sin(turn), std::cos(turn)};
        constexpr double across = 24, along = 40;
        chart::WedgeBox box;
        box.outline = {c.corner, chart::PixelPoint{c.corner.x + across * u.x, c.corner.y + across * u.y},
                       chart::PixelPoint{c.corner.x + across * u.x + along * v.x, c.corner.y + across * u.y + along * v.y},
                       chart::PixelPoint{c.corner.x + along * v.x, c.corner.y + along * v.y}};
        for (const chart::Resampling kind : {chart::Resampling::nearest, chart::Resampling::bilinear, chart::Resampling::cubic,
                                             chart::Resampling::lanczos3, chart::Resampling::softCubic}) {
            SCOPED_TRACE(std::string(c.name) + ", kernel " + std::to_string(static_cast<int>(kind)));
            auto expectCut = [&](const std::array<BytePlane, 3>& plain, const auto& cut) {
                BytePlane r, g, b;
                ASSERT_TRUE(cut(r, g, b));
                EXPECT_TRUE(r.columns() == plain[0].columns() && r.rows() == plain[0].rows());
                for (int row = 0; row < std::min(r.rows(), plain[0].rows()); ++row)
                    for (int column = 0; column < std::min(r.columns(), plain[0].columns()); ++column) {
                        ASSERT_EQ(r.rowData(row)[column], plain[0].rowData(row)[column]) << column << ", " << row;
                        ASSERT_EQ(g.rowData(row)[column], plain[1].rowData(row)[column]) << column << ", " << row;
                        ASSERT_EQ(b.rowData(row)[column], plain[2].rowData(row)[column]) << column << ", " << row;
                    }
            };
            const std::array<BytePlane, 3> colour = plainCut({&red, &green, &blue}, box, c.step, kind, c.onGrid);
            const std::array<BytePlane, 3> greys = plainCut({&grey, &grey, &grey}, box, c.step, kind, c.onGrid);
            const auto fromPlanes = [&](const BytePlane& r0, const BytePlane& g0, const BytePlane& b0) {
                return [&, kind](BytePlane& r, BytePlane& g, BytePlane& b) {
                    return chart::cutAlongAxis(r0, g0, b0, box, c.step, kind, r, g, b, {}, c.onGrid);
                };
            };
            const auto fromPicture = [&](const PictureSource& source) {
                return [&, source, kind](BytePlane& r, BytePlane& g, BytePlane& b) {
                    return chart::cutAlongAxis(source, box, c.step, kind, r, g, b, {}, c.onGrid);
                };
            };
            expectCut(colour, fromPlanes(red, green, blue));
            expectCut(greys, fromPlanes(grey, grey, grey));
            expectCut(greys, fromPlanes(grey, greyCopy, greyCopy2));
            expectCut(plainCut({&grey, &grey, &blue}, box, c.step, kind, c.onGrid), fromPlanes(grey, greyCopy, blue));
            if (!c.inPlace) continue;
            expectCut(colour, fromPicture(PictureSource::of(red, green, blue)));
            expectCut(colour, fromPicture(PictureSource::interleaved(interleaved.data(), width * 3, width, height, 3, 2, 1, 0)));
            expectCut(greys, fromPicture(PictureSource::of(greyImage)));
            expectCut(greys, fromPicture(PictureSource::of(grey, greyCopy, greyCopy2)));
        }
    }
}

// An upright box's cut averaged by 3 on a level picture whose red is each pixel's column, green its
// row and blue a checkerboard: each sample is the rounded mean of its 3 x 3 block of the plain cut, the blocks
// start at the box's corner, and the partial blocks at the right and the bottom are left out.
TEST(AveragedAxisCut, EachSampleIsTheMeanOfItsBlock) {
    constexpr int size = 64;
    BytePlane red, green, blue;
    placePlanes(size, 1, red, green, blue);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) blue.rowData(y)[x] = static_cast<std::uint8_t>((x + y) % 2 == 0 ? 0 : 90);
    // Corners on pixel corners: the plain cut is the picture's own pixels from (10, 5), 20 x 23 of them.
    chart::WedgeBox box;
    box.outline = {chart::PixelPoint{10, 5}, chart::PixelPoint{29, 5}, chart::PixelPoint{29, 27}, chart::PixelPoint{10, 27}};
    const PictureSource picture = PictureSource::of(red, green, blue);
    BytePlane plainRed, plainGreen, plainBlue, r, g, b;
    ASSERT_TRUE(chart::cutAlongAxis(picture, box, 1.0, chart::Resampling::cubic, plainRed, plainGreen, plainBlue));
    ASSERT_EQ(plainRed.columns(), 20);
    ASSERT_EQ(plainRed.rows(), 23);
    ASSERT_TRUE(chart::averagedCutAlongAxis(picture, box, 1.0, 3, chart::Resampling::cubic, r, g, b));
    ASSERT_EQ(r.columns(), 6);
    ASSERT_EQ(r.rows(), 7);
    for (int row = 0; row < r.rows(); ++row)
        for (int column = 0; column < r.columns(); ++column) {
            EXPECT_EQ(r.rowData(row)[column], 10 + 3 * column + 1) << row << " " << column;
            EXPECT_EQ(g.rowData(row)[column], 5 + 3 * row + 1) << row << " " << column;
            // Five of one and four of the other: 40 or 50, rounded.
            EXPECT_EQ(b.rowData(row)[column], (row + column) % 2 == 0 ? 50 : 40) << row << " " << column;
        }
    // A cut smaller than one block gives none.
    EXPECT_FALSE(chart::averagedCutAlongAxis(picture, box, 1.0, 30, chart::Resampling::cubic, r, g, b));
}

}  // namespace
}  // namespace lumik::testing
