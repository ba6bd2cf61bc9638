// The cut along a wedge's axis on a photograph taken through a distorting lens: the cut follows the
// box as the lens bends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/chart/axis_cut.h"
#include "core/chart/wedge_box.h"

namespace lumik::testing {
namespace {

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
    red.reset(size, size);
    green.reset(size, size);
    blue.reset(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            red.rowData(y)[x] = static_cast<std::uint8_t>(x);
            green.rowData(y)[x] = static_cast<std::uint8_t>(y);
            blue.rowData(y)[x] = 0;
        }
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

}  // namespace
}  // namespace lumik::testing
