// The family of cuts around a located box, the value it agrees on, and the checks the chart reading
// makes of the values it reports: a value far outside its wedge's range, a lower bound, siblings that
// contradict each other.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/chart/axis_cut.h"
#include "core/chart/chart_model.h"
#include "core/chart/chart_reading.h"
#include "core/chart/cut_family.h"
#include "core/measurement/measure_state.h"
#include "text/catalogue.h"

namespace lumik::chart {
namespace {

struct AgreementCase {
    const char* name;
    std::vector<std::optional<int>> values;
    int chosen;
    int agreed;
    int low;
    int high;
};
void PrintTo(const AgreementCase& c, std::ostream* out) { *out << c.name; }

class Agreement : public ::testing::TestWithParam<AgreementCase> {};
TEST_P(Agreement, ChoosesTheMemberWithTheMostBacking) {
    const AgreementCase& c = GetParam();
    const FamilyAgreement a = familyAgreement(c.values);
    EXPECT_EQ(a.chosen, c.chosen);
    EXPECT_EQ(a.agreed, c.agreed);
    if (c.chosen >= 0) {
        EXPECT_EQ(a.low, c.low);
        EXPECT_EQ(a.high, c.high);
    }
}
INSTANTIATE_TEST_SUITE_P(
    Families, Agreement,
    ::testing::Values(
        AgreementCase{"none", {std::nullopt, std::nullopt}, -1, 0, 0, 0},
        AgreementCase{"theLocatedBoxAlone", {589}, 0, 1, 589, 589},
        // The located box read at a mark: the others agree on another value, which wins.
        AgreementCase{"outvoted", {100, 580, 585, 589, std::nullopt, 583}, 1, 4, 100, 589},
        // Within 2 % of 585 lie 580 and 589 (11.7); 600 lies outside it, but within 2 % of 589.
        AgreementCase{"withinTwoPercent", {600, 589, 585, 580}, 1, 4, 580, 600},
        // A tie goes to the earlier member: the located box comes first.
        AgreementCase{"tie", {500, 600, 501, 601}, 0, 2, 500, 601},
        AgreementCase{"onlyLaterMembers", {std::nullopt, 877, 875}, 1, 2, 875, 877}),
    [](const auto& test) { return std::string(test.param.name); });

// The agreement flag's edge: half of the measured cuts backing the value is enough, fewer is not; a
// family of one (the only cut that stayed in the picture) backs itself.
TEST(Agreement, IsWeakBelowHalfOfTheMeasuredCuts) {
    struct Case {
        int agreed;
        int measured;
        bool weak;
    };
    for (const Case c : {Case{8, 8, false}, Case{4, 8, false}, Case{3, 8, true}, Case{1, 8, true}, Case{1, 1, false},
                         Case{1, 2, false}, Case{1, 3, true}}) {
        EXPECT_EQ(weakAgreement(c.agreed, c.measured), c.weak) << c.agreed << " of " << c.measured;
    }
}

WedgeBox uprightBox() {
    // A vertical wedge pointing down, its wide end at the top: outline wide left, wide right,
    // narrow right, narrow left.
    WedgeBox box;
    box.name = "V5";
    box.direction = Direction::straight;
    box.outline = {PixelPoint{100.4, 50.2}, PixelPoint{160.4, 50.2}, PixelPoint{160.4, 400.6}, PixelPoint{100.4, 400.6}};
    box.select = {100, 50, 161, 401, Direction::straight};
    box.ok = true;
    return box;
}

TEST(CutFamily, MovesTheTopTheSidesAndTheBottomAndDragsWhatItCuts) {
    const WedgeBox box = uprightBox();
    const std::optional<WedgeBox> higher = changedBox(box, {2, 0, 0}, 1000, 1000);
    ASSERT_TRUE(higher);
    EXPECT_DOUBLE_EQ(higher->outline[0].y, 48.2);
    EXPECT_DOUBLE_EQ(higher->outline[2].y, 400.6);
    EXPECT_EQ(higher->select.y1, 48);
    EXPECT_EQ(higher->select.y2, 401);
    const std::optional<WedgeBox> narrower = changedBox(box, {0, -1, 0}, 1000, 1000);
    ASSERT_TRUE(narrower);
    EXPECT_EQ(narrower->select.x1, 101);
    EXPECT_EQ(narrower->select.x2, 160);
    const std::optional<WedgeBox> longer = changedBox(box, {0, 0, 3}, 1000, 1000);
    ASSERT_TRUE(longer);
    EXPECT_EQ(longer->select.y2, 404);
    // A box moved off the photograph is no member.
    EXPECT_FALSE(changedBox(box, {0, 0, 3}, 1000, 402));

    // A 45-degree cut's rows lie 1/sqrt(2) pixel apart along the wedge.
    WedgeBox slant = box;
    slant.direction = Direction::slant45;
    slant.outline = {PixelPoint{100, 200}, PixelPoint{200, 100}, PixelPoint{400, 300}, PixelPoint{300, 400}};
    const std::optional<WedgeBox> slantHigher = changedBox(slant, {2, 0, 0}, 1000, 1000);
    ASSERT_TRUE(slantHigher);
    EXPECT_NEAR(slantHigher->outline[0].x, 99, 1e-9);
    EXPECT_NEAR(slantHigher->outline[0].y, 199, 1e-9);
    EXPECT_EQ(slantHigher->select.direction, Direction::slant45);
    EXPECT_EQ(slantHigher->select.y1, 99);  // its top corner, the wide end's right one
}

TEST(CutFamily, HoldsTheLocatedBoxFirstAndNoDragTwice) {
    const WedgeBox box = uprightBox();
    const std::vector<WedgeBox> family = cutFamily(box, 1000, 1000);
    ASSERT_EQ(family.size(), familyChanges().size());
    EXPECT_EQ(family.front().select.y1, box.select.y1);
    for (std::size_t i = 0; i < family.size(); ++i) {
        for (std::size_t k = 0; k < i; ++k) {
            const Selection& a = family[i].select;
            const Selection& b = family[k].select;
            EXPECT_FALSE(a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2) << i << " " << k;
        }
    }
    // At the photograph's foot the bottom cannot grow.
    EXPECT_EQ(cutFamily(box, 1000, 402).size(), familyChanges().size() - 1);
}

TEST(AveragedFamily, ScalesTheMovesKeepsTheUsualPaperAndMargins) {
    const WedgeBox box = uprightBox();
    const std::vector<WedgeBox> family = averagedFamily(box, 3, 1000, 1000);
    ASSERT_EQ(family.size(), familyChanges().size());
    // The located box's member: 10 rows more paper (5 rows of the averaged cut in all) and 4 pixels
    // more on either side (the least 2 pixels of margin, in pixels of the averaged cut).
    EXPECT_DOUBLE_EQ(family[0].outline[0].y, 40.2);
    EXPECT_DOUBLE_EQ(family[0].outline[0].x, 96.4);
    EXPECT_DOUBLE_EQ(family[0].outline[1].x, 164.4);
    EXPECT_DOUBLE_EQ(family[0].outline[2].y, 400.6);
    // The top 2 rows of the averaged cut higher: 6 rows of the photograph.
    EXPECT_DOUBLE_EQ(family[1].outline[0].y, 34.2);
    // A 45-degree box keeps its paper, which the locator gives in the chart's own units; its sides move
    // out across the wedge (its wide end's left corner down and to the left).
    WedgeBox slant = box;
    slant.direction = Direction::slant45;
    slant.outline = {PixelPoint{100, 200}, PixelPoint{200, 100}, PixelPoint{400, 300}, PixelPoint{300, 400}};
    const std::vector<WedgeBox> slanted = averagedFamily(slant, 2, 1000, 1000);
    ASSERT_FALSE(slanted.empty());
    EXPECT_NEAR(slanted[0].outline[0].x, 100 - std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(slanted[0].outline[0].y, 200 + std::sqrt(2.0), 1e-9);
}

// The factor is the largest that leaves the averaged cut 2000 rows per chart height and 3 times the
// wedge's highest frequency; none below 2.
TEST(AveragedFamily, AveragesOnlyWhereTheChartIsFarLargerThanTheWedgeNeeds) {
    struct Case {
        const char* wedge;
        Direction direction;
        double chartHeight;
        int factor;
    };
    for (const Case c : {Case{"D9", Direction::slant45, 2061, 1}, Case{"D9", Direction::slant45, 5364, 2},
                         Case{"D9", Direction::slant45, 8047, 3}, Case{"D9", Direction::slant45, 9053, 4},
                         Case{"D5", Direction::slant45, 9053, 4}, Case{"D5", Direction::slant45, 3999, 1},
                         Case{"V5", Direction::straight, 8550, 4}, Case{"V9", Direction::straight, 9053, 1},
                         Case{"V9", Direction::straight, 12000, 2}}) {
        const ModelWedge* wedge = chartModel().wedge(c.wedge);
        ASSERT_NE(wedge, nullptr);
        EXPECT_EQ(averagingFactor(*wedge, c.direction, c.chartHeight), c.factor) << c.wedge << " " << c.chartHeight;
    }
    EXPECT_EQ(averagedHeightText("9000", 4), "2250");
    EXPECT_EQ(averagedHeightText(" 5333 ", 2), "2666");  // the nearest, half to even
    EXPECT_EQ(averagedHeightText("8000", 3), "2667");
    EXPECT_EQ(averagedHeightText("9000 px", 4), "");
}

// The family of a tilted D9 box is cut off the pixel grid, each member at its own sampling phase
// (half a pixel right, down, both, in turn); a level D9 box and a tilted V9 box keep the grid, their
// members where their changes put them.
struct PhaseCase {
    const char* name;
    const char* wedge;
    Direction direction;
    bool tilted;
    bool phased;
};
void PrintTo(const PhaseCase& c, std::ostream* out) { *out << c.name; }

class FamilyPhases : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(FamilyPhases, MoveTheMembersOfAnOffGridCutOnly) {
    const PhaseCase& c = GetParam();
    WedgeBox box = uprightBox();
    box.name = c.wedge;
    box.lines = 9;
    box.direction = c.direction;
    if (c.direction == Direction::slant45) {
        box.outline = {PixelPoint{100.3, 200.1}, PixelPoint{200.3, 100.1}, PixelPoint{400.3, 300.1}, PixelPoint{300.3, 400.1}};
        box.select = dragOf(box.outline, Direction::slant45);
    }
    if (c.tilted) box.notes = {WedgeNote::wideEndTilted};
    const ModelWedge* model = chartModel().wedge(c.wedge);
    ASSERT_NE(model, nullptr);
    const AxisCutKind kind = axisCutKind(*model, box);
    EXPECT_EQ(kind.onGrid, !c.phased);
    EXPECT_EQ(kind.resampling, c.phased ? Resampling::softCubic : Resampling::cubic);
    const std::vector<WedgeBox> family = cutFamily(box, 1000, 1000);
    ASSERT_EQ(family.size(), familyChanges().size());
    for (std::size_t k = 0; k < family.size(); ++k) {
        // The member as its change alone puts it.
        const std::optional<WedgeBox> unmoved = k == 0 ? std::optional<WedgeBox>(box) : changedBox(box, familyChanges()[k], 1000, 1000);
        ASSERT_TRUE(unmoved);
        const PixelPoint phase = c.phased ? samplingPhase(k) : PixelPoint{0, 0};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(family[k].outline[i].x - unmoved->outline[i].x, phase.x, 1e-9) << k;
            EXPECT_NEAR(family[k].outline[i].y - unmoved->outline[i].y, phase.y, 1e-9) << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, FamilyPhases,
    ::testing::Values(PhaseCase{"D9Tilted", "D9", Direction::slant45, true, true},
                      PhaseCase{"D9Level", "D9", Direction::slant45, false, false},
                      PhaseCase{"V9Tilted", "V9", Direction::straight, true, false},
                      PhaseCase{"D5Tilted", "D5", Direction::slant45, true, false}),
    [](const ::testing::TestParamInfo<PhaseCase>& p) { return std::string(p.param.name); });

TEST(FamilyPhases, EachPhaseTwiceOverEightMembers) {
    std::vector<int> seen(4, 0);
    for (std::size_t k = 0; k < 8; ++k) {
        const PixelPoint phase = samplingPhase(k);
        ++seen[static_cast<std::size_t>(std::lround(2 * phase.x) + 2 * std::lround(2 * phase.y))];
    }
    EXPECT_EQ(seen, (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(samplingPhase(0).x, 0);
    EXPECT_EQ(samplingPhase(0).y, 0);
}

// A 45-degree box's top is brought to shortPaperRows rows of its cut before the first row where the
// lines show in the photograph, whatever the ringing before them; a box with no more paper than that
// (and a row), an upright box, a cross's arm and a box in which no lines show keep no such member.
struct ShortPaperCase {
    const char* name;
    const char* wedge;
    Direction direction;
    double paperPixels;  // from the box's top to the lines, along the wedge; negative: no lines at all
    bool ringing;        // a few pixels 10 grey levels below the paper just before the lines
    bool moved;
};
void PrintTo(const ShortPaperCase& c, std::ostream* out) { *out << c.name; }

class ShortPaper : public ::testing::TestWithParam<ShortPaperCase> {};

TEST_P(ShortPaper, BringsTheTopToItsRowsBeforeTheLines) {
    const ShortPaperCase& c = GetParam();
    // The box of a wedge running down and to the right, its wide end's edge through (150, 150).
    WedgeBox box;
    box.name = c.wedge;
    box.direction = c.direction;
    box.outline = {PixelPoint{100, 200}, PixelPoint{200, 100}, PixelPoint{400, 300}, PixelPoint{300, 400}};
    box.select = dragOf(box.outline, Direction::slant45);
    GreyImage picture(500, 500);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Along the wedge from the box's top, at the pixel's centre.
            const double along = (x + 0.5 - 150 + y + 0.5 - 150) / std::sqrt(2.0);
            const bool lines = c.paperPixels >= 0 && along >= c.paperPixels;
            const bool ring = c.ringing && !lines && along >= c.paperPixels - 4 && (x + 2 * y) % 7 == 0;
            picture.at(x, y) = lines ? 50.0f : ring ? 200.0f : 210.0f;
        }
    const std::optional<WedgeBox> shorter = shortPaperBox(box, PictureSource::of(picture));
    ASSERT_EQ(shorter.has_value(), c.moved);
    if (!shorter) return;
    // The top moved along the wedge (half a pixel right and down for each row of 1/sqrt(2) pixel), to
    // shortPaperRows rows before the lines, to within a row; the narrow end stays.
    const double moved = 2 * (shorter->outline[0].x - box.outline[0].x);
    EXPECT_NEAR(shorter->outline[0].y - box.outline[0].y, shorter->outline[0].x - box.outline[0].x, 1e-9);
    EXPECT_NEAR(shorter->outline[1].x - box.outline[1].x, shorter->outline[0].x - box.outline[0].x, 1e-9);
    EXPECT_NEAR(c.paperPixels * std::sqrt(2.0) - moved, shortPaperRows, 1.0);
    for (std::size_t k : {2u, 3u}) {
        EXPECT_DOUBLE_EQ(shorter->outline[k].x, box.outline[k].x);
        EXPECT_DOUBLE_EQ(shorter->outline[k].y, box.outline[k].y);
    }
    EXPECT_EQ(shorter->select.direction, Direction::slant45);
    EXPECT_GT(shorter->select.y1, box.select.y1);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, ShortPaper,
    ::testing::Values(ShortPaperCase{"D9LocatedAt2000Rows", "D9", Direction::slant45, 12.4, false, true},
                      ShortPaperCase{"D9WithRinging", "D9", Direction::slant45, 12.4, true, true},
                      ShortPaperCase{"D5WithRinging", "D5", Direction::slant45, 20, true, true},
                      // 4.5 pixels: the lines show from the 7th row of the cut on.
                      ShortPaperCase{"littlePaperAlready", "D9", Direction::slant45, 4.5, false, false},
                      ShortPaperCase{"noLinesInTheBox", "D9", Direction::slant45, -1, false, false},
                      ShortPaperCase{"uprightWedge", "V9", Direction::straight, 12.4, false, false},
                      ShortPaperCase{"crossArm", "TL-N9", Direction::slant45, 12.4, false, false}),
    [](const ::testing::TestParamInfo<ShortPaperCase>& p) { return std::string(p.param.name); });

// A photograph that could not be read again holds no pixels to place the box by.
TEST(ShortPaper, NeedsThePhotographsPixels) {
    WedgeBox box;
    box.name = "D9";
    box.direction = Direction::slant45;
    box.outline = {PixelPoint{100, 200}, PixelPoint{200, 100}, PixelPoint{400, 300}, PixelPoint{300, 400}};
    EXPECT_FALSE(shortPaperBox(box, PictureSource{}));
}

// A wedge as the reading holds it after a measurement that showed `value`.
ChartWedge valued(const std::string& name, int value, bool lowerBound = false, int height = 1000) {
    ChartWedge wedge;
    wedge.box.name = name;
    wedge.box.lines = name.back() == '9' ? 9 : 5;
    wedge.reading.handedOver = true;
    MeasureState& m = wedge.reading.measure;
    m.resolutionShown = true;
    m.resolutionValue = value;
    m.pictureHeight = static_cast<std::int16_t>(height);
    m.wedgeTop = 10;
    m.wedgeBottom = 300;
    m.limitRow = lowerBound ? 298 : 200;
    return wedge;
}

struct SiblingCase {
    const char* name;
    std::vector<ChartWedge> wedges;
    std::vector<std::string> flagged;
};
void PrintTo(const SiblingCase& c, std::ostream* out) { *out << c.name; }

class Siblings : public ::testing::TestWithParam<SiblingCase> {};
TEST_P(Siblings, FlagTheValuesThatContradictEachOther) {
    std::vector<ChartWedge> wedges = GetParam().wedges;
    judgeSiblings(wedges, 1000);
    std::vector<std::string> flagged;
    for (const ChartWedge& wedge : wedges) {
        if (!wedge.flags.empty()) {
            EXPECT_EQ(wedge.flags, std::vector<TrustCode>{TrustCode::siblings}) << wedge.box.name;
            flagged.push_back(wedge.box.name);
        }
    }
    EXPECT_EQ(flagged, GetParam().flagged);
}
INSTANTIATE_TEST_SUITE_P(
    Readings, Siblings,
    ::testing::Values(
        SiblingCase{"agreeing", {valued("V5", 560), valued("V9", 580), valued("H5", 570), valued("H9", 590)}, {}},
        // A 5-line limit below 500 while the 9-line wedge reads above 600 (the H5 100, H9 499
        // turned round), and the reverse.
        SiblingCase{"fiveLowNineHigh", {valued("H5", 480), valued("H9", 610)}, {"H5", "H9"}},
        SiblingCase{"nineLowFiveHigh", {valued("D5", 610, false), valued("D9", 490)}, {"D5", "D9"}},
        SiblingCase{"fiveResolvedNineHigh", {valued("V5", 590, true), valued("V9", 1400)}, {}},
        // The 10D photograph at JPEG quality 75: D5 resolved to its end at 590, D9 468.
        SiblingCase{"fiveResolvedNineLow", {valued("D5", 590, true), valued("D9", 468)}, {"D5", "D9"}},
        SiblingCase{"fiveResolvedEarlyNineLow", {valued("D5", 336, true), valued("D9", 468)}, {}},
        // A 9-line limit below the value the 5-line wedge is resolved to (the photograph enlarged to
        // 8000 x 5333 by a Lanczos filter: D5 resolved to 589, D9 506), and within 2 % of it.
        SiblingCase{"nineBelowResolvedFive", {valued("D5", 589, true), valued("D9", 506)}, {"D5", "D9"}},
        SiblingCase{"nineJustBelowResolvedFive", {valued("D5", 589, true), valued("D9", 578)}, {}},
        // Across: more than a quarter apart, unless the lower one is only a lower bound.
        SiblingCase{"acrossApart", {valued("V9", 1000), valued("H9", 1260)}, {"V9", "H9"}},
        SiblingCase{"acrossWithinAQuarter", {valued("V9", 1000), valued("H9", 1250)}, {}},
        SiblingCase{"acrossLowerBound", {valued("V9", 1400), valued("H9", 1000, true)}, {}},
        SiblingCase{"acrossAboveALowerBound", {valued("V5", 590, true), valued("H5", 400)}, {"V5", "H5"}},
        // An arm is judged by the central wedge of its lines' direction, never the other way.
        SiblingCase{"armApart", {valued("V9", 900), valued("TL-S9", 700), valued("TL-E9", 880), valued("H9", 900)},
                    {"TL-S9"}},
        SiblingCase{"armWithoutItsCentral", {valued("TL-N5", 300), valued("H5", 560)}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

struct RangeCase {
    const char* name;
    int lines;
    Direction direction;
    int value;
    double chartHeight;
    std::optional<std::array<int, 2>> range;
};
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class Range : public ::testing::TestWithParam<RangeCase> {};
TEST_P(Range, AValueFarOutsideItsWedgeIsNone) {
    const RangeCase& c = GetParam();
    MeasureState m;
    m.resolutionShown = true;
    m.resolutionValue = c.value;
    m.wedgeType = static_cast<std::int16_t>(c.lines);
    m.direction = c.direction;
    m.pictureHeight = 1000;
    EXPECT_EQ(rangeMissedBy(m, c.chartHeight), c.range);
}
INSTANTIATE_TEST_SUITE_P(
    Values, Range,
    ::testing::Values(RangeCase{"quality50", 5, Direction::straight, 307200, 1000, std::array<int, 2>{100, 600}},
                      RangeCase{"atItsEnd", 5, Direction::straight, 600, 1000, std::nullopt},
                      RangeCase{"halfAgainItsEnd", 5, Direction::straight, 900, 1000, std::nullopt},
                      RangeCase{"beyondHalfAgain", 5, Direction::straight, 901, 1000, std::array<int, 2>{100, 600}},
                      RangeCase{"farBelowItsStart", 5, Direction::straight, 66, 1000, std::array<int, 2>{100, 600}},
                      // A chart filling half the frame: its wedge spans twice the frame's LW/PH.
                      RangeCase{"halfFramed", 5, Direction::straight, 1100, 500, std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ChartRow, MarksALowerBoundAndShowsTheSpreadOrWhyAValueIsNone) {
    const Catalogue& catalogue = englishCatalogue();
    ChartWedge bound = valued("V5", 590, true);
    bound.cut = WedgeCut::drag;
    bound.family = 7;
    bound.agreed = 5;
    bound.spread = std::array<int, 2>{570, 600};
    EXPECT_TRUE(bound.lowerBound());
    const SavedResult row = resultOf(catalogue, bound);
    EXPECT_EQ(row.value, "\u2265 590");
    EXPECT_EQ(row.spread, "570 to 600 (5 of 7 cuts)");
    EXPECT_EQ(valueText(catalogue, valued("V5", 512)), "512");
    EXPECT_FALSE(valued("V5", 512).lowerBound());

    ChartWedge far = valued("V9", 307200);
    far.cut = WedgeCut::drag;
    far.outOfRange = 307200;
    far.range = {500, 2000};
    EXPECT_FALSE(far.valued());
    const SavedResult none = resultOf(catalogue, far);
    EXPECT_FALSE(none.valued);
    EXPECT_EQ(none.value, "");
    EXPECT_NE(none.notes.find("The value 307200 lies far outside this wedge's range (500 to 2000 LW/PH)"), std::string::npos)
        << none.notes;
}

}  // namespace
}  // namespace lumik::chart
