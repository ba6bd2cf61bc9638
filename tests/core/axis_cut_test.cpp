// The cut along a wedge's axis on a photograph taken through a distorting lens: the cut follows the
// box as the lens bends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/chart/axis_cut.h"
#include "core/chart/chart_model.h"
#include "core/chart/wedge_box.h"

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
