// The measurement's kernels: luminance, row level, the column classification, black-line detection,
// the resolution value with its result texts, and the detection record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "core/measurement/measurement.h"
#include "synth/wedge_renderer.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/fake_host.h"
#include "tests/support/session_fixture.h"

namespace lumik {
namespace {

using testing::FakeHost;
using testing::Picture;
using testing::Pixel;

// Tests on this fixture fill the session, directly through `m` or with `loadPlanes`, call a method
// of `measurement` and read the outcome from `m` or, for texts and drawn points, from `fake`. `m`
// refers to the session's own state, so what a test writes there is what the measurement works on.
// The helpers set up a single picture row, which lets the row-wise steps be checked without
// rendering a wedge.
class MeasurementTest : public testing::SessionFixture<> {
protected:
    Measurement measurement{session, host};
    MeasureState& m = session.measure;

    // One picture row of luminance values as the detection and the row level see it; the window
    // spans the row, and every slot of the row's line edges holds `slotFill`.
    void setRow(const std::vector<float>& values, std::int16_t slotFill = 0) {
        const int width = static_cast<int>(values.size());
        m.luminance.reset(width, 1);
        for (int x = 0; x < width; ++x) {
            m.luminance.at(x, 0) = values[static_cast<std::size_t>(x)];
        }
        session.picture.lastColumn = static_cast<std::int16_t>(width - 1);
        session.picture.lastRow = 0;
        m.rowLevel.assign(1, 255.0f);
        m.lineEdges.reset(lineEdgeSlots, 1);
        for (int slot = 0; slot < lineEdgeSlots; ++slot) {
            m.lineEdges.at(slot, 0) = slotFill;
        }
        m.scanRow = 0;
        // Detection moves both window edges, so a second detection in the same test starts from
        // the full row only because they are set again here.
        m.windowLeft = 0;
        m.windowRight = static_cast<std::int16_t>(width - 1);
    }

    void thresholds(std::int16_t rise, std::int16_t fall) {
        m.riseThreshold = rise;
        m.fallThreshold = fall;
    }

    std::vector<std::int16_t> slots(int row = 0, int last = 10) const {
        std::vector<std::int16_t> out;
        for (int slot = 1; slot <= last; ++slot) {
            out.push_back(m.lineEdges.at(slot, row));
        }
        return out;
    }

    std::string text(MessageKey key) const { return std::string(session.catalogue.text(key)); }
};

// A white row (200) with dark runs (20) over the given inclusive column ranges.
std::vector<float> rowWithRuns(int width, const std::vector<std::array<int, 2>>& runs, float white = 200,
                               float dark = 20) {
    std::vector<float> row(static_cast<std::size_t>(width), white);
    for (const auto& run : runs) {
        for (int x = run[0]; x <= run[1]; ++x) {
            row[static_cast<std::size_t>(x)] = dark;
        }
    }
    return row;
}

// Luminance.

TEST_F(MeasurementTest, LuminanceWeighsTheThreeColours) {
    Picture picture(5, 1);
    picture.at(0, 0) = Pixel{255, 0, 0};
    picture.at(1, 0) = Pixel{0, 255, 0};
    picture.at(2, 0) = Pixel{0, 0, 255};
    picture.at(3, 0) = Pixel{255, 255, 255};
    picture.at(4, 0) = Pixel{0, 0, 0};
    synth::loadPlanes(session, picture);
    measurement.computeLuminance();
    // Each pure colour gives its weight times 255: 76.194 / 255 = 0.2988, 149.634 / 255 = 0.5868
    // and 29.172 / 255 = 0.1144. The weights add up to 1, which is why white has to come out as
    // 255.
    EXPECT_FLOAT_EQ(m.luminance.at(0, 0), 76.194f);
    EXPECT_FLOAT_EQ(m.luminance.at(1, 0), 149.634f);
    EXPECT_FLOAT_EQ(m.luminance.at(2, 0), 29.172f);
    EXPECT_EQ(m.luminance.at(3, 0), 255.0f);
    EXPECT_EQ(m.luminance.at(4, 0), 0.0f);
}

// The comparison is exact, so float arithmetic that ends slightly beside the grey value would fail
// here. Row 1 holds the greys in reverse, so mixed-up rows or columns would show too.
TEST_F(MeasurementTest, EveryGreyKeepsItsValue) {
    Picture picture(256, 2);
    for (int v = 0; v < 256; ++v) {
        const auto g = static_cast<std::uint8_t>(v);
        picture.at(v, 0) = Pixel{g, g, g};
        picture.at(255 - v, 1) = Pixel{g, g, g};
    }
    synth::loadPlanes(session, picture);
    measurement.computeLuminance();
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(m.luminance.at(v, 0), static_cast<float>(v)) << "grey " << v;
        EXPECT_EQ(m.luminance.at(255 - v, 1), static_cast<float>(v)) << "grey " << v;
    }
}

TEST_F(MeasurementTest, WhiteLevelIsTheMeanOfRowZero) {
    // 101 / 4 = 25.25, so the mean keeps its fraction. The black second row would pull it down to
    // 12.625 if it were counted.
    Picture picture(4, 2, Pixel{0, 0, 0});
    const std::uint8_t top[] = {10, 20, 30, 41};
    for (int x = 0; x < 4; ++x) {
        picture.at(x, 0) = Pixel{top[x], top[x], top[x]};
    }
    synth::loadPlanes(session, picture);
    measurement.computeLuminance();
    measurement.computeWhiteLevel();
    EXPECT_FLOAT_EQ(m.whiteLevel, 25.25f);
}

// Row level.

TEST_F(MeasurementTest, RowLevelIsTheMeanOfTheThreeSmallestWhateverTheirOrder) {
    // The list has to start in ascending order, because `next_permutation` returns false once it
    // wraps round to that order; started elsewhere, the loop would miss some orders. The two tens
    // check that a repeated minimum counts twice: (10 + 10 + 12) / 3, not (10 + 12 + 30) / 3.
    std::vector<float> values = {10, 10, 12, 30, 40, 200};
    const float expected = static_cast<float>((10.0 + 10.0 + 12.0) / 3.0);
    int orders = 0;
    do {
        setRow(values);
        measurement.computeRowLevel();
        ASSERT_FLOAT_EQ(m.rowLevel[0], expected) << "order " << ::testing::PrintToString(values);
        ++orders;
    } while (std::next_permutation(values.begin(), values.end()));
    EXPECT_EQ(orders, 360);  // 6! / 2: the two tens are alike
}

TEST_F(MeasurementTest, RowLevelLooksOnlyInsideTheWindow) {
    // The window covers 40, 10, 30, 12, 10 and 200, whose three smallest add up to 32. The 2 and
    // the 3 stand directly beside it, so a window one column too wide at either end changes the
    // result.
    setRow({1, 2, 40, 10, 30, 12, 10, 200, 3});
    m.windowLeft = 2;
    m.windowRight = 7;
    measurement.computeRowLevel();
    EXPECT_FLOAT_EQ(m.rowLevel[0], 32.0f / 3.0f);
}

struct ShortWindowCase {
    std::vector<float> values;
    float level;
    friend std::ostream& operator<<(std::ostream& out, const ShortWindowCase& c) {
        for (std::size_t i = 0; i < c.values.size(); ++i) out << (i > 0 ? "_" : "") << c.values[i];
        return out;
    }
};
class ShortWindow : public MeasurementTest, public ::testing::WithParamInterface<ShortWindowCase> {};
TEST_P(ShortWindow, LevelsTheFewColumnsItHas) {
    // The right column counts twice whether it is the larger or the smaller: {30, 60} gives (30 +
    // 60 + 60) / 3 = 50 and {90, 0} gives (90 + 0 + 0) / 3 = 30.
    setRow(GetParam().values);
    measurement.computeRowLevel();
    EXPECT_FLOAT_EQ(m.rowLevel[0], GetParam().level);
}
// Three columns: the mean of the three. Two columns: the left one once and the right one twice.
INSTANTIATE_TEST_SUITE_P(TwoAndThreeColumns, ShortWindow,
                         ::testing::Values(ShortWindowCase{{30, 90, 60}, 60}, ShortWindowCase{{200, 10, 30}, 80},
                                           ShortWindowCase{{30, 60}, 50}, ShortWindowCase{{90, 0}, 30}));

// classifyColumn.

struct ClassifyCase {
    const char* what;
    float y;
    // A held column takes over the state in `neighbour`; `runMax` and `runMin` are the extremes on
    // entry.
    std::int16_t neighbour, rise, fall, runMax, runMin;
    ColumnStep step;
    std::int16_t state, newMax, newMin;
};
void PrintTo(const ClassifyCase& c, std::ostream* out) { *out << c.what; }
class Classify : public ::testing::TestWithParam<ClassifyCase> {};
TEST_P(Classify, FollowsTheHysteresis) {
    const ClassifyCase& c = GetParam();
    std::int16_t runMax = c.runMax;
    std::int16_t runMin = c.runMin;
    // Neither 0 nor 1, so a call that left the state unset would be noticed, also when the column
    // is held.
    std::int16_t state = -1;
    EXPECT_EQ(classifyColumn(c.y, c.neighbour, c.rise, c.fall, runMax, runMin, state), c.step);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(runMax, c.newMax);
    EXPECT_EQ(runMin, c.newMin);
}
// A rise is measured from the running minimum and a fall from the running maximum, both with a
// strict comparison: 100 - 80 = 20 exceeds 10, while 90 - 80 = 10 does not. Where both would
// apply, 100 lies 90 above the minimum and 100 below the maximum, and the rise wins. The
// comparison uses the unrounded value: 80.4 exceeds 80 with a threshold of 0, although the
// extremes then become 80 again.
INSTANTIATE_TEST_SUITE_P(
    Steps, Classify,
    ::testing::Values(
        ClassifyCase{"rise beyond the minimum", 100, 0, 10, 10, 120, 80, ColumnStep::rose, 1, 100, 100},
        ClassifyCase{"rise restarts the extremes, halves to even", 100.5f, 1, 10, 10, 120, 80, ColumnStep::rose, 1,
                     100, 100},
        ClassifyCase{"a rise equal to the threshold is no rise", 90, 0, 10, 10, 95, 80, ColumnStep::held, 0, 95, 80},
        ClassifyCase{"fall beyond the maximum", 50, 1, 10, 30, 100, 60, ColumnStep::fell, 0, 50, 50},
        ClassifyCase{"a fall equal to the threshold is no fall", 70, 1, 10, 30, 100, 65, ColumnStep::held, 1, 100,
                     65},
        ClassifyCase{"the rise test comes first", 100, 0, 10, 10, 200, 10, ColumnStep::rose, 1, 100, 100},
        ClassifyCase{"held lowers the minimum, halves to even", 55.5f, 1, 10, 30, 70, 60, ColumnStep::held, 1, 70,
                     56},
        ClassifyCase{"held raises the maximum, halves to even", 72.5f, 0, 10, 10, 70, 65, ColumnStep::held, 0, 72,
                     65},
        ClassifyCase{"thresholds of zero react to any change", 80.4f, 0, 0, 0, 80, 80, ColumnStep::rose, 1, 80, 80}),
    [](const auto& named) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique, so two descriptions have to differ in more than punctuation. The cast is needed
        // because `isalnum` is undefined for negative char values.
        std::string name = named.param.what;
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// Black-line detection.

TEST_F(MeasurementTest, FlatRowHasNoBlackLineAndWritesNoSlot) {
    // The values lie between 185 and 210, so no change can exceed 30. The fill of 77 makes a
    // written slot visible, even one set to 0.
    setRow({200, 205, 198, 210, 185, 200, 199, 207, 190, 200}, 77);
    thresholds(30, 30);
    measurement.detectBlackLines();
    EXPECT_EQ(m.lineCount, 0);
    EXPECT_EQ(m.detectionResult, MessageKey::outcomeNone);
    EXPECT_EQ(slots(0, 30), std::vector<std::int16_t>(30, 77));
}

TEST_F(MeasurementTest, OneDarkRunIsOnlyOneBlackLine) {
    setRow(rowWithRuns(30, {{10, 14}}));
    thresholds(30, 30);
    measurement.detectBlackLines();
    EXPECT_EQ(m.lineCount, 1);
    EXPECT_EQ(m.detectionResult, MessageKey::outcomeOne);
    // A single line leaves its first dark column in slot 1; slot 2 keeps its fill of 0.
    EXPECT_EQ(slots(0, 2), (std::vector<std::int16_t>{10, 0}));
    // Pass 2 stops on reaching the line's first dark column, before it could narrow the left edge.
    EXPECT_EQ(m.windowLeft, 0);
    EXPECT_EQ(m.windowRight, 16);
}

TEST_F(MeasurementTest, FiveSeparatedRunsFillFiveSlotsAndNarrowTheWindow) {
    setRow(rowWithRuns(60, {{5, 7}, {15, 17}, {25, 27}, {35, 37}, {45, 47}}));
    thresholds(30, 30);
    measurement.detectBlackLines();
    EXPECT_EQ(m.lineCount, 5);
    EXPECT_EQ(m.detectionResult, MessageKey::outcomeDone);
    // The last dark column of lines 1 to 4, then the first dark column of line 5.
    EXPECT_EQ(slots(0, 6), (std::vector<std::int16_t>{7, 17, 27, 37, 45, 0}));
    EXPECT_EQ(m.innerEnd, 45);
    // The window keeps two columns outside the outer lines: 5 - 2 = 3 and 47 + 2 = 49.
    EXPECT_EQ(m.windowLeft, 3);
    EXPECT_EQ(m.windowRight, 49);
}

// The left edge becomes the first dark column minus 2, but at least 0, and the right edge the last
// dark column plus 2, but at most the last picture column. A run from 15 to 19 in 30 columns gives
// 21, one more than the window had; in 20 columns a run ending at 18 gives 19 instead of 20.
struct WindowCase {
    const char* what;
    int width;
    std::vector<std::array<int, 2>> runs;
    std::int16_t windowLeft, windowRight;  // before
    std::int16_t newLeft, newRight;        // after
};
void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.what; }
class WindowEdges : public MeasurementTest, public ::testing::WithParamInterface<WindowCase> {};
TEST_P(WindowEdges, FollowTheOuterLines) {
    const WindowCase& c = GetParam();
    setRow(rowWithRuns(c.width, c.runs));
    // These have to follow `setRow`, which puts the window back to the whole row.
    m.windowLeft = c.windowLeft;
    m.windowRight = c.windowRight;
    thresholds(30, 30);
    measurement.detectBlackLines();
    EXPECT_EQ(m.lineCount, static_cast<std::int16_t>(c.runs.size()));
    EXPECT_EQ(m.windowLeft, c.newLeft);
    EXPECT_EQ(m.windowRight, c.newRight);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowEdges,
    ::testing::Values(
        // The edge column counts as light: a run up to windowRight - 1 widens the window by one.
        WindowCase{"run reaching the right edge widens", 30, {{4, 6}, {15, 19}}, 0, 20, 2, 21},
        WindowCase{"never beyond the last column", 20, {{4, 6}, {15, 18}}, 0, 19, 2, 19},
        WindowCase{"first dark column 1 gives 0", 20, {{1, 3}, {10, 12}}, 0, 19, 0, 14},
        WindowCase{"first dark column 2 gives 0", 20, {{2, 3}, {10, 12}}, 0, 19, 0, 14},
        WindowCase{"first dark column 3 gives 1", 20, {{3, 4}, {10, 12}}, 0, 19, 1, 14}),
    [](const auto& named) {
        std::string name = named.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(MeasurementTest, ShallowInnerLineCountsWhereAnOuterOneWouldNot) {
    // Outer lines fall 180 below white, the inner one only 20: more than the rise threshold 10,
    // less than the fall threshold 30.
    std::vector<float> row = rowWithRuns(40, {{5, 7}, {25, 27}});
    for (int x = 15; x <= 17; ++x) row[static_cast<std::size_t>(x)] = 180;
    setRow(row);
    thresholds(10, 30);
    measurement.detectBlackLines();
    EXPECT_EQ(m.lineCount, 3);
    // The inner line gives its last dark column, 17, as the first line gives 7; the last line
    // gives its first dark column, 25.
    EXPECT_EQ(slots(0, 3), (std::vector<std::int16_t>{7, 17, 25}));

    // The same shallow line alone, where passes 1 and 2 look for it with the fall threshold.
    setRow(rowWithRuns(40, {{15, 17}}, 200, 180));
    thresholds(10, 30);
    measurement.detectBlackLines();
    EXPECT_EQ(m.lineCount, 0);
    EXPECT_EQ(m.detectionResult, MessageKey::outcomeNone);
}

TEST_F(MeasurementTest, RepeatedDetectionOfARowLeavesTheHigherSlots) {
    setRow(rowWithRuns(60, {{5, 7}, {15, 17}, {25, 27}, {35, 37}, {45, 47}}));
    thresholds(30, 30);
    measurement.detectBlackLines();
    ASSERT_EQ(m.lineCount, 5);
    // The same row again with a lower rise threshold, in a window that now leaves out two lines.
    thresholds(29, 30);
    m.windowLeft = 20;
    measurement.detectBlackLines();
    // Only the lines that start at 25, 35 and 45 lie right of column 20. They fill slots 1 to 3,
    // and slots 4 and 5 still hold 37 and 45 from the first detection. After a repeated detection
    // the filled slots of a row therefore do not tell its line count.
    EXPECT_EQ(m.lineCount, 3);
    EXPECT_EQ(slots(0, 6), (std::vector<std::int16_t>{27, 37, 45, 37, 45, 0}));
}

TEST_F(MeasurementTest, MoreThanThirtyLinesInARowIsAnError) {
    std::vector<std::array<int, 2>> runs;
    // Two dark and two light columns for each line. The last run covers 128 and 129, inside the
    // 140 columns, so the exception comes from the number of lines and not from the row's width.
    for (int k = 0; k < 32; ++k) runs.push_back({4 + 4 * k, 5 + 4 * k});
    setRow(rowWithRuns(140, runs));
    thresholds(30, 30);
    EXPECT_THROW(measurement.detectBlackLines(), IndexError);
}

// Resolution value.

struct ResolutionCase {
    const char* what;
    std::int16_t wedgeType, top, bottom, limit, height;
    bool slant;
    std::int32_t value;
    const char* caption;
    double fontSize;
};
void PrintTo(const ResolutionCase& c, std::ostream* out) { *out << c.what; }
class Resolution : public MeasurementTest, public ::testing::WithParamInterface<ResolutionCase> {};
TEST_P(Resolution, GivesTheValueAndItsText) {
    const ResolutionCase& c = GetParam();
    m.wedgeType = c.wedgeType;
    m.wedgeTop = c.top;
    m.wedgeBottom = c.bottom;
    m.limitRow = c.limit;
    m.pictureHeight = c.height;
    m.direction = c.slant ? Direction::slant45 : Direction::straight;
    EXPECT_EQ(resolutionFor(c.wedgeType, c.top, c.bottom, c.limit, c.height, m.direction), c.value);
    // Sets the text both in the state and in the fake, so the caption check shows that the earlier
    // text is replaced and not extended.
    fake.result = m.resultText = "earlier text";
    measurement.showResult();
    EXPECT_EQ(m.resolutionValue, c.value);
    EXPECT_TRUE(m.resolutionShown);
    EXPECT_EQ(fake.result, c.caption);
    EXPECT_EQ(fake.resultFontSize, c.fontSize);
}
// In the first four cases the limit lies halfway between top and bottom, such as 190 between 40
// and 340. The last two differ by one row in the limit: 120 - 116 = 4 still gives the value as
// caption, while 120 - 117 = 3 gives the advice in the smaller font. The value is computed and
// stored in both.
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, Resolution,
    ::testing::Values(
        ResolutionCase{"five_lines_straight", 5, 40, 340, 190, 1680, false, 588, "588 lines (LW/PH)", 24},
        ResolutionCase{"nine_lines_straight", 9, 10, 310, 160, 1200, false, 1500, "1500 lines (LW/PH)", 24},
        ResolutionCase{"five_lines_slant", 5, 40, 240, 140, 1536, true, 570, "570 lines (LW/PH)", 24},
        ResolutionCase{"nine_lines_slant", 9, 20, 220, 120, 1536, true, 1222, "1222 lines (LW/PH)", 24},
        ResolutionCase{"limit_four_rows_above_the_bottom", 5, 20, 120, 116, 1680, false, 2923,
                       "2923 lines (LW/PH)", 24},
        ResolutionCase{"limit_three_rows_above_the_bottom", 5, 20, 120, 117, 1680, false, 2948,
                       "Since all are resolved to the 2948th line, reduce image magnification or change the wedge "
                       "type.",
                       9}),
    [](const auto& named) { return std::string(named.param.what); });

TEST_F(MeasurementTest, NoValueWhenTheLimitIsNotAboveTheBottom) {
    m.wedgeType = 5;
    m.wedgeTop = 20;
    m.wedgeBottom = 20;
    // Row 99 lies below the wedge bottom at 20. The message is then appended to the earlier text
    // after a carriage return, so the reason already given stays readable.
    m.limitRow = 99;
    m.resolutionValue = 4321;
    fake.result = m.resultText = "The bottom of the wedge is not detected. ";
    measurement.showResult();
    EXPECT_EQ(fake.result, "The bottom of the wedge is not detected. \rIncapable Measurement");
    // The old value stays in place, so `resolutionShown` has to be consulted before it is used.
    EXPECT_EQ(m.resolutionValue, 4321);
    EXPECT_FALSE(m.resolutionShown);
}

// Detection record.

TEST_F(MeasurementTest, DetectionRecordDrawsSlotsOneToTenFromTheWedgeTopDown) {
    session.picture.lastRow = 5;
    m.lineEdges.reset(lineEdgeSlots, 6);
    m.wedgeTop = 2;
    m.lineEdges.at(1, 1) = 50;  // above the wedge top, left from an earlier picture
    // Twelve slots are filled but the record draws the first ten, so columns 110 and 120 must not
    // appear.
    for (int slot = 1; slot <= 12; ++slot) {
        m.lineEdges.at(slot, 3) = static_cast<std::int16_t>(10 * slot);
    }
    m.lineEdges.at(1, 4) = 7;
    m.lineEdges.at(2, 4) = 0;  // an empty slot between two filled ones
    m.lineEdges.at(3, 4) = 9;
    measurement.showDetectionRecord();
    std::vector<std::array<int, 2>> drawn;
    for (const testing::DrawnPoint& p : fake.points) {
        EXPECT_EQ(p.colour, orange);
        drawn.push_back({p.x, p.y});
    }
    std::vector<std::array<int, 2>> expected;
    for (int slot = 1; slot <= 10; ++slot) expected.push_back({10 * slot, 3});
    expected.push_back({7, 4});
    expected.push_back({9, 4});
    // Compared as a sequence, so the order counts too: row by row downwards, and slot by slot
    // within a row. The 9 in row 4 shows that an empty slot is skipped and does not end the row.
    EXPECT_EQ(drawn, expected);
}

TEST_F(MeasurementTest, DetectionRecordOfAScannedWedgeShowsFivePointsPerResolvedRow) {
    synth::WedgeLook look;
    look.blurSigma = 1.6;
    const synth::RenderedWedge wedge = synth::renderWedge(look);
    synth::loadPlanes(session, wedge.picture);
    measurement.executeMeasurement(fake.measureSettings());
    ASSERT_TRUE(m.resolutionShown) << fake.result;
    // Drops whatever was drawn during the measurement, so the checks below see the record's points
    // alone.
    fake.points.clear();
    measurement.showDetectionRecord();
    std::vector<std::vector<int>> perRow(static_cast<std::size_t>(session.picture.lastRow) + 1);
    for (const testing::DrawnPoint& p : fake.points) {
        ASSERT_GE(p.y, m.wedgeTop);
        perRow[static_cast<std::size_t>(p.y)].push_back(p.x);
    }
    int fiveLineRows = 0;
    for (int row = m.firstScanRow; row <= m.limitRow; ++row) {
        // Every row down to the limit row was resolved at last: its five edges, from left to right.
        const std::vector<int>& xs = perRow[static_cast<std::size_t>(row)];
        ASSERT_EQ(xs.size(), 5u) << "row " << row;
        EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end())) << "row " << row;
        for (std::size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(xs[k], m.lineEdges.at(static_cast<int>(k) + 1, row));
        }
        ++fiveLineRows;
    }
    // Keeps the loop above from passing without having checked anything, as it would with a limit
    // row above the first scan row.
    EXPECT_GT(fiveLineRows, 100);
    for (int row = 0; row < m.firstScanRow; ++row) {
        EXPECT_TRUE(perRow[static_cast<std::size_t>(row)].empty()) << "row " << row;
    }
}

}  // namespace
}  // namespace lumik
