// The shape a selection cuts: its corners, the points inside it, and the size of the picture a
// 45-degree area is written as, each held against what the trimming procedures actually do.
#include <ostream>

#include <gtest/gtest.h>

#include "core/trimming/cut_shape.h"
#include "core/trimming/trimming.h"
#include "tests/core/trimming_test_support.h"

namespace lumik::testing {
namespace {

CutArea tilted(int left, int top, int p, int q) {
    CutArea area;
    area.trimLeft = static_cast<std::int16_t>(left);
    area.trimTop = static_cast<std::int16_t>(top);
    area.trimWidth = area.trimHeight = static_cast<std::int16_t>(p + q);
    area.slantOffset = static_cast<std::int16_t>(p);
    area.slantRest = static_cast<std::int16_t>(q);
    return area;
}

struct SideCase {
    int p, q;
};
void PrintTo(const SideCase& c, std::ostream* out) { *out << "P " << c.p << ", Q " << c.q; }

class SlantShape : public ::testing::TestWithParam<SideCase> {};

// The points inside the tilted outline are exactly the pixels the slant trimming reads, row by row.
TEST_P(SlantShape, InsideIsWhatTheTrimReads) {
    const SideCase c = GetParam();
    const int s = c.p + c.q;
    const CutArea area = tilted(40, 30, c.p, c.q);
    for (int v = -2; v <= s + 2; ++v) {
        for (int u = -2; u <= s + 2; ++u) {
            bool read = false;
            if (v >= 0 && v <= s) {
                const SlantSpan span = slantRowSpan(s, c.p, c.q, v);
                read = u >= span.first && u <= span.last;
            }
            EXPECT_EQ(insideCut(Direction::slant45, area, 40 + u, 30 + v), read) << "u " << u << ", v " << v;
        }
    }
}

// The corners lie on the bounding square's sides, left, top, right, bottom, and inside the cut.
TEST_P(SlantShape, CornersLieOnTheSquaresSides) {
    const SideCase c = GetParam();
    const CutArea area = tilted(40, 30, c.p, c.q);
    const auto corners = cutCorners(Direction::slant45, area);
    const int s = c.p + c.q;
    EXPECT_EQ(corners[0], (CutPoint{40.0, 30.0 + c.p}));
    EXPECT_EQ(corners[1], (CutPoint{40.0 + c.p, 30.0}));
    EXPECT_EQ(corners[2], (CutPoint{40.0 + s, 30.0 + c.q}));
    EXPECT_EQ(corners[3], (CutPoint{40.0 + c.q, 30.0 + s}));
    for (const CutPoint& corner : corners) {
        EXPECT_TRUE(insideCut(Direction::slant45, area, corner.x, corner.y));
    }
    // Half a pixel beyond the left and top corners is outside.
    EXPECT_FALSE(insideCut(Direction::slant45, area, corners[0].x - 0.5, corners[0].y));
    EXPECT_FALSE(insideCut(Direction::slant45, area, corners[1].x, corners[1].y - 0.5));
}

class SlantWritten : public TrimmingFixture, public ::testing::WithParamInterface<SideCase> {};

// The size given for a 45-degree area is the size of the picture Trim Execute writes from it.
TEST_P(SlantWritten, SizeIsThatOfTheWrittenPicture) {
    const SideCase c = GetParam();
    openPhotograph(numberedPicture(90, 90));
    selectTilted(10, 12, c.p, c.q);
    fake.trimDirection = "Slant45d";
    Trimming(session, host, fake.trimSettings()).executeTrim();
    const WrittenBmp bmp = trimmed();
    const TrimmedSize size = slantTrimmedSize(cutAreaOf(session.selection));
    EXPECT_EQ(size.width, bmp.width);
    EXPECT_EQ(size.height, bmp.height);
}

const auto sides = ::testing::Values(SideCase{3, 1}, SideCase{1, 3}, SideCase{4, 4}, SideCase{0, 6}, SideCase{6, 0},
                                     SideCase{30, 20}, SideCase{20, 31});
INSTANTIATE_TEST_SUITE_P(Sides, SlantShape, sides);
INSTANTIATE_TEST_SUITE_P(Sides, SlantWritten, sides);

TEST(CutShape, UprightCornersAndInsideFollowTheBox) {
    CutArea area;
    area.trimLeft = 20;
    area.trimTop = 40;
    area.trimWidth = 30;
    area.trimHeight = 10;
    const auto corners = cutCorners(Direction::straight, area);
    EXPECT_EQ(corners[0], (CutPoint{20, 40}));
    EXPECT_EQ(corners[2], (CutPoint{50, 50}));
    EXPECT_TRUE(insideCut(Direction::straight, area, 20, 40));
    EXPECT_TRUE(insideCut(Direction::straight, area, 50, 50));
    EXPECT_FALSE(insideCut(Direction::straight, area, 50.5, 45));
    EXPECT_FALSE(insideCut(Direction::straight, area, 30, 39.5));
}

// The drag from (100, 100) to (110, 103): its corners lie on halves, and the cut is the rounded square.
TEST(CutShape, OddExtentsCutTheRoundedSquare) {
    const CutArea area = cutArea(Direction::slant45, 100, 100, 110, 103);
    const auto corners = cutCorners(Direction::slant45, area);
    EXPECT_EQ(corners[0], (CutPoint{100, 100}));
    EXPECT_EQ(corners[1], (CutPoint{104, 96}));
    EXPECT_EQ(corners[2], (CutPoint{110, 102}));
    EXPECT_EQ(corners[3], (CutPoint{106, 106}));
    EXPECT_EQ(slantTrimmedSize(area), (TrimmedSize{9, 12}));
}

TEST(CutShape, LimitsAsTheMouseEventsDo) {
    TrimSource source;
    source.trimLastX = 99;
    source.trimLastY = 49;
    double x = -3, y = 70.5;
    limitToPicture(source, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 49);
    x = 120.25;
    y = 12.5;
    limitToPicture(source, x, y);
    EXPECT_EQ(x, 99);
    EXPECT_EQ(y, 12.5);
}

}  // namespace
}  // namespace lumik::testing
