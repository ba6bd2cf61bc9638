// Evidence and trust flags: the rows the scan analysed as the evidence records them, the CSV written
// from them, the checks as pure functions, and the known answers of rendered wedges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/measurement/evidence.h"
#include "core/measurement/measurement.h"
#include "core/measurement/trust.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/fake_host.h"
#include "synth/wedge_renderer.h"

namespace lumik {
namespace {

using testing::FakeHost;
using testing::Picture;
using synth::RenderedWedge;
using synth::WedgeLook;

std::vector<std::string> codes(const std::vector<TrustCode>& flags) {
    std::vector<std::string> names;
    for (TrustCode code : flags) names.emplace_back(trustCodeName(code));
    return names;
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

class EvidenceTest : public ::testing::Test {
protected:
    Session session{englishCatalogue()};
    FakeHost fake{session};
    Host host = fake.host();
    MeasureState& m = session.measure;

    // Execute with the recorder attached; the evidence of that measurement.
    Evidence measure(const Picture& picture, int lines, bool slant, const std::string& height) {
        synth::loadPlanes(session, picture);
        fake.measureWedge = lines == 5 ? "  5" : "  9";
        fake.measureDirection = std::string(session.catalogue.text(slant ? MessageKey::dirSlant : MessageKey::dirHorz));
        fake.measureHeight = height;
        EvidenceRecorder recorder;
        Measurement(session, host).executeMeasurement(fake.measureSettings(), &recorder);
        return completeEvidence(recorder.rows(), m);
    }

    static RenderedWedge sharpWedge() {
        WedgeLook look;
        look.blurSigma = 1.3;
        look.noiseSigma = 1;
        look.supersampling = 4;
        return synth::renderWedge(look);
    }
};

// Every analysed row is there with the state the scan left; the limit row's frequency is the value.
TEST_F(EvidenceTest, RowsTellWhatTheScanSawAndTheLimitRowsFrequencyIsTheResult) {
    const RenderedWedge wedge = sharpWedge();
    const Evidence evidence = measure(wedge.picture, 5, false, std::to_string(wedge.fittingPictureHeight()));
    ASSERT_TRUE(m.resolutionShown) << fake.result;
    ASSERT_FALSE(evidence.rows.empty());
    EXPECT_EQ(evidence.rows.front().row, m.firstScanRow);
    EXPECT_EQ(evidence.rows.back().row, m.wedgeBottom);
    EXPECT_EQ(evidence.wedgeTop, m.wedgeTop);
    EXPECT_EQ(evidence.limitRow, m.limitRow);
    EXPECT_EQ(evidence.wedgeBottom, m.wedgeBottom);
    EXPECT_EQ(evidence.resolution, m.resolutionValue);
    bool limitSeen = false;
    int previousRow = evidence.rows.front().row;
    std::int32_t previousFrequency = 0;
    for (const EvidenceRow& row : evidence.rows) {
        // Rows go down and are analysed again only while the threshold is lowered.
        EXPECT_GE(row.row, previousRow);
        // Down to the limit every row has its level; below it the scan counts a row's lines before it
        // computes the level, and the bottom row, where it stops, never gets one.
        EXPECT_TRUE(row.levelKnown || row.row > m.limitRow) << row.row;
        if (row.row == m.wedgeBottom) {
            EXPECT_FALSE(row.levelKnown);
        }
        if (row.levelKnown) {
            EXPECT_FLOAT_EQ(row.contrast, m.whiteLevel - row.rowLevel);
            EXPECT_GT(row.rowLevel, 0);
            EXPECT_LT(row.rowLevel, m.whiteLevel);
        }
        EXPECT_EQ(row.expectedCount, row.lineCount == 5);
        ASSERT_TRUE(row.frequency.has_value());
        EXPECT_GE(*row.frequency, previousFrequency);
        if (row.row == m.limitRow) {
            EXPECT_EQ(*row.frequency, m.resolutionValue);
            limitSeen = true;
        }
        // The edges of a row with the expected count: five pairs, rising to the right.
        if (row.expectedCount) {
            for (int slot = 1; slot < 5; ++slot) {
                EXPECT_LT(row.edges[static_cast<std::size_t>(slot - 1)], row.edges[static_cast<std::size_t>(slot)]);
            }
        }
        previousRow = row.row;
        previousFrequency = *row.frequency;
    }
    EXPECT_TRUE(limitSeen);
    // The frequency runs over the wedge's scale, 100 to 600 LW/PH for a chart that fills the picture.
    EXPECT_NEAR(evidence.rows.front().frequency.value(), 100, 15);
    EXPECT_NEAR(evidence.rows.back().frequency.value(), 600, 15);
}

TEST_F(EvidenceTest, CsvHasOneHeaderAndOneLinePerRowWithTheEdgesInOneField) {
    const RenderedWedge wedge = sharpWedge();
    const Evidence evidence = measure(wedge.picture, 5, false, " 1680 ");
    std::ostringstream out;
    writeEvidenceCsv(out, evidence);
    const std::vector<std::string> lines = split(out.str(), '\n');
    // The text ends with a newline: the last part is empty.
    ASSERT_EQ(lines.size(), evidence.rows.size() + 2);
    EXPECT_EQ(lines.front(), "row,rowLevel,contrast,riseThreshold,fallThreshold,lineCount,expectedCount,frequency,edges");
    EXPECT_TRUE(lines.back().empty());
    for (std::size_t i = 0; i < evidence.rows.size(); ++i) {
        const EvidenceRow& row = evidence.rows[i];
        const std::vector<std::string> fields = split(lines[i + 1], ',');
        ASSERT_EQ(fields.size(), 9u) << lines[i + 1];
        EXPECT_EQ(std::stoi(fields[0]), row.row);
        if (row.levelKnown) {
            EXPECT_NEAR(std::stod(fields[1]), row.rowLevel, 0.00005);
            EXPECT_NEAR(std::stod(fields[2]), row.contrast, 0.00005);
        } else {
            EXPECT_EQ(fields[1] + fields[2], "");
        }
        EXPECT_EQ(std::stoi(fields[3]), row.riseThreshold);
        EXPECT_EQ(std::stoi(fields[4]), row.fallThreshold);
        EXPECT_EQ(std::stoi(fields[5]), row.lineCount);
        EXPECT_EQ(fields[6], row.expectedCount ? "1" : "0");
        EXPECT_EQ(std::stoi(fields[7]), row.frequency.value());
        const std::vector<std::string> edges = split(fields[8], ' ');
        ASSERT_EQ(edges.size(), 30u);
        for (std::size_t slot = 0; slot < edges.size(); ++slot) {
            EXPECT_EQ(std::stoi(edges[slot]), row.edges[slot]);
        }
    }
}

// Without a bottom there is no scale along the wedge: the frequency field stays empty.
TEST_F(EvidenceTest, RowsOfAWedgeWithoutBottomHaveNoFrequency) {
    WedgeLook look;
    look.blurSigma = 1.0;
    look.height = 20 + 240 - 40;  // the lines run out of the picture
    look.supersampling = 4;
    const Evidence evidence = measure(synth::renderWedge(look).picture, 5, false, " 1680 ");
    ASSERT_FALSE(m.resolutionShown);
    ASSERT_FALSE(evidence.rows.empty());
    EXPECT_TRUE(evidence.flags.empty());
    std::ostringstream out;
    writeEvidenceCsv(out, evidence);
    for (const EvidenceRow& row : evidence.rows) EXPECT_FALSE(row.frequency.has_value());
    EXPECT_NE(out.str().find(",0,,"), std::string::npos);
}

// The checks as a pure function.
struct TrustCase {
    const char* name;
    TrustInput input;
    std::vector<std::string> flags;
};
void PrintTo(const TrustCase& c, std::ostream* out) { *out << c.name; }

TrustInput input(std::int32_t value, int lines, Direction direction, int height, int top, int bottom, int grey = 0,
                 bool plain = true, bool shown = true) {
    TrustInput in;
    in.valueShown = shown;
    in.resolution = value;
    in.wedgeType = lines;
    in.direction = direction;
    in.pictureHeight = height;
    in.plainHeight = plain;
    in.wedgeTop = top;
    in.wedgeBottom = bottom;
    in.wedgeRowsBelowBottom = grey;
    return in;
}

constexpr Direction upright = Direction::straight;
constexpr Direction diagonal = Direction::slant45;

TrustInput recovering(TrustInput in, int rows) {
    in.recoveredRows = rows;
    return in;
}

TrustInput mergedInOneRow(TrustInput in, int limitRow) {
    in.loneMerge = true;
    in.limitRow = limitRow;
    return in;
}

class TrustChecks : public ::testing::TestWithParam<TrustCase> {};
TEST_P(TrustChecks, FlagWhatFails) { EXPECT_EQ(codes(checkTrust(GetParam().input)), GetParam().flags); }

// 1680 rows of picture: an upright wedge 504 rows long fills it (10/3 x 504), a 45-degree one 356 rows
// (20/3 x 356 / 1.414 = 1678).
INSTANTIATE_TEST_SUITE_P(
    Inputs, TrustChecks,
    ::testing::Values(
        TrustCase{"fitting", input(588, 5, upright, 1680, 20, 524), {}},
        TrustCase{"noValueNoFlag", input(99999, 5, upright, 0, 20, 24, 400, false, false), {}},
        TrustCase{"atTheSamplingLimit", input(1680, 9, upright, 1680, 20, 524), {}},
        TrustCase{"aboveTheSamplingLimit", input(1681, 9, upright, 1680, 20, 524), {"aliasing"}},
        TrustCase{"slantBelowItsLimit", input(2375, 9, diagonal, 1680, 20, 376), {}},
        TrustCase{"slantAboveItsLimit", input(2376, 9, diagonal, 1680, 20, 376), {"aliasing"}},
        TrustCase{"chartAt80Percent", input(500, 5, upright, 1680, 20, 424), {}},  // 1346.7 of 1344
        TrustCase{"chartBelow80Percent", input(500, 5, upright, 1680, 20, 422), {"framing"}},
        TrustCase{"chartAt110Percent", input(500, 5, upright, 1680, 20, 574), {}},  // 1846.7 of 1848
        TrustCase{"chartAbove110Percent", input(500, 5, upright, 1680, 20, 575), {"framing"}},
        TrustCase{"slantFraming", input(500, 5, diagonal, 1680, 20, 524), {"framing"}},
        TrustCase{"wedgeRowsOfATenth", input(588, 5, upright, 1680, 20, 524, 50), {}},
        TrustCase{"wedgeRowsBeyondATenth", input(588, 5, upright, 1680, 20, 524, 51), {"earlyBottom"}},
        TrustCase{"heightText", input(588, 5, upright, 1680, 20, 524, 0, false), {"height"}},
        // 504 rows of wedge: more than 50.4 rows showing the lines again below the limit row.
        TrustCase{"recoveredOfATenth", recovering(input(588, 5, upright, 1680, 20, 524), 50), {}},
        TrustCase{"recoveredBeyondATenth", recovering(input(588, 5, upright, 1680, 20, 524), 51), {"recovered"}},
        // The lines merged in one row only: flagged, unless the value is a lower bound anyway (the
        // limit within 3 rows of the bottom).
        TrustCase{"mergedInOneRow", mergedInOneRow(input(588, 5, upright, 1680, 20, 524), 300), {"loneMerge"}},
        TrustCase{"mergedInOneRowAtTheEnd", mergedInOneRow(input(588, 5, upright, 1680, 20, 524), 521), {}},
        TrustCase{"noiseOnly", input(14490, 5, upright, 1680, 20, 40, 0), {"aliasing", "framing"}},
        TrustCase{"everything", input(2000, 9, upright, 4, 20, 40, 30, false),
                  {"aliasing", "framing", "earlyBottom", "height"}}),
    [](const auto& named) { return std::string(named.param.name); });

// Framing judged by a located chart: the located chart against the entered height, and the chart the
// wedge's found length implies against the located chart. An upright 5-line wedge 504 rows long
// implies a chart of 1680 rows.
struct LocatedCase {
    const char* name;
    std::vector<TrustCode> measured;  // the measurement's own flags
    TrustInput input;                 // the entered height in pictureHeight
    double chartHeight;               // located
    std::vector<std::string> flags;
};
void PrintTo(const LocatedCase& c, std::ostream* out) { *out << c.name; }

class LocatedChart : public ::testing::TestWithParam<LocatedCase> {};
TEST_P(LocatedChart, JudgesFramingByTheChart) {
    const LocatedCase& c = GetParam();
    EXPECT_EQ(codes(judgedByLocatedChart(c.measured, c.input, c.chartHeight)), c.flags);
}

INSTANTIATE_TEST_SUITE_P(
    Charts, LocatedChart,
    ::testing::Values(
        LocatedCase{"fits", {}, input(588, 5, upright, 1680, 20, 524), 1680, {}},
        // The wedge's length fits the located chart, which fills the entered height: the measurement's
        // own framing (judged by a wrong height) goes, its other flags stay.
        LocatedCase{"framingByTheChartOnly", {TrustCode::aliasing, TrustCode::framing, TrustCode::height},
                    input(588, 5, upright, 1700, 20, 524), 1680, {"aliasing", "height"}},
        LocatedCase{"chartFillsHalfTheHeight", {}, input(588, 5, upright, 3360, 20, 524), 1680, {"framing"}},
        LocatedCase{"lengthMissesTheChart", {TrustCode::earlyBottom}, input(9000, 5, upright, 1680, 20, 120), 1680,
                    {"framing", "earlyBottom"}},
        LocatedCase{"slantLengthFits", {}, input(588, 5, diagonal, 1680, 20, 376), 1680, {}},
        LocatedCase{"noValue", {}, input(0, 5, upright, 3360, 20, 24, 0, true, false), 1680, {}}),
    [](const auto& named) { return std::string(named.param.name); });

struct HeightCase {
    const char* text;
    bool plain;
};
class HeightText : public ::testing::TestWithParam<HeightCase> {};
TEST_P(HeightText, IsPlainOnlyAsAPositiveWholeNumber) {
    EXPECT_EQ(parseHeight(GetParam().text).plain, GetParam().plain) << '"' << GetParam().text << '"';
}
INSTANTIATE_TEST_SUITE_P(Texts, HeightText,
                         ::testing::Values(HeightCase{" 1680 ", true}, HeightCase{"2048", true},
                                           HeightCase{"  480", true}, HeightCase{"32767", true},
                                           HeightCase{"4OOO", false}, HeightCase{"", false}, HeightCase{"   ", false},
                                           HeightCase{"0", false}, HeightCase{"-5", false},
                                           HeightCase{"+1680", false}, HeightCase{"16 80", false},
                                           HeightCase{"1680.0", false}, HeightCase{"32768", false},
                                           HeightCase{"99999999999", false}));

// Merged grey lines and lines on paper belong to the wedge; paper and a solid black band end it. Each
// row: three pixels of `dark`, the rest `light`; white 240, black 30, margins of 42.
TEST(WedgeRows, CountTheRowsBelowThatStillHoldTheWedge) {
    struct RowLook {
        float dark;
        float light;
    };
    const RowLook rows[] = {{240, 240}, {236, 240}, {135, 240}, {120, 130}, {30, 240}, {150, 150}, {30, 30},
                            {30, 60},   {135, 240}, {240, 240}, {199, 240}, {197, 240}, {30, 71}, {30, 73}};
    FloatPlane plane(8, 14);
    for (int row = 0; row < 14; ++row) {
        for (int x = 0; x < 8; ++x) plane.at(x, row) = rows[row].light;
        for (int x = 2; x < 5; ++x) plane.at(x, row) = rows[row].dark;
    }
    EXPECT_EQ(wedgeRowsBelow(plane, 0, 240, 30), 0);   // paper at once
    EXPECT_EQ(wedgeRowsBelow(plane, 1, 240, 30), 0);   // paper with noise
    EXPECT_EQ(wedgeRowsBelow(plane, 2, 240, 30), 4);   // grey lines, grey band, black lines, grey; then a black band
    EXPECT_EQ(wedgeRowsBelow(plane, 7, 240, 30), 0);   // nearly black all across: the central square
    EXPECT_EQ(wedgeRowsBelow(plane, 8, 240, 30), 1);   // grey lines, then paper
    EXPECT_EQ(wedgeRowsBelow(plane, 10, 240, 30), 0);  // 199 lies within a fifth of the contrast of white
    EXPECT_EQ(wedgeRowsBelow(plane, 11, 240, 30), 1);  // 197 lies beyond it; the next row is nearly black
    EXPECT_EQ(wedgeRowsBelow(plane, 12, 240, 30), 0);  // lightest 71 lies within a fifth of black
    EXPECT_EQ(wedgeRowsBelow(plane, 13, 240, 30), 1);  // lightest 73 lies beyond it
    EXPECT_EQ(wedgeRowsBelow(plane, 14, 240, 30), 0);  // below the picture
    EXPECT_FLOAT_EQ(rowExtremes(plane, 3).darkest, 120);
    EXPECT_FLOAT_EQ(rowExtremes(plane, 3).lightest, 130);
}

// Known answers: rendered wedges measured with the flags they must and must not raise.
struct KnownFlagCase {
    int lines;
    bool slant;
    double blur;
    double noise;
    double heightShare;  // the chart fills this share of the picture height
    std::vector<std::string> flags;
    int chartRows = 1680;  // the height of the picture the chart fills
};
void PrintTo(const KnownFlagCase& c, std::ostream* out) {
    *out << c.lines << " lines" << (c.slant ? " at 45 degrees" : "") << ", blur " << c.blur << ", noise " << c.noise
         << ", chart " << c.heightShare << " of the height";
}

class KnownFlags : public EvidenceTest, public ::testing::WithParamInterface<KnownFlagCase> {};

TEST_P(KnownFlags, RaiseExactlyTheirFlags) {
    const KnownFlagCase& c = GetParam();
    WedgeLook look;
    look.wedgeType = c.lines;
    look.slant = c.slant;
    // An upright wedge is 3/10 of the chart's height long, a 45-degree one 3/20 x 1.414 of it.
    look.wedgeLength = static_cast<int>(std::lround(c.chartRows * (c.slant ? 0.15 * 1.41421356 : 0.3)));
    look.blurSigma = c.blur;
    look.noiseSigma = c.noise;
    look.seed = static_cast<std::uint32_t>(c.lines * 100 + c.blur * 10 + c.noise);
    look.supersampling = 4;
    const RenderedWedge wedge = synth::renderWedge(look);
    const int height = static_cast<int>(std::lround(wedge.fittingPictureHeight() / c.heightShare));
    const Evidence evidence = measure(wedge.picture, c.lines, c.slant, std::to_string(height));
    ASSERT_TRUE(m.resolutionShown) << fake.result << (fake.messages.empty() ? "" : fake.messages.front());
    EXPECT_EQ(codes(m.trustFlags), c.flags) << "value " << m.resolutionValue << ", top " << m.wedgeTop << ", bottom "
                                            << m.wedgeBottom << ", rendered bottom " << wedge.geometry.wedgeBottom;
    EXPECT_EQ(evidence.flags, m.trustFlags);
}

std::vector<KnownFlagCase> knownFlagCases() {
    std::vector<KnownFlagCase> cases;
    // Heavy blur: the column window creeps into the soft outer lines and the bottom comes early.
    // The length it found is then far too short as well, so the chart it implies does not fit the
    // picture (framing); where it stops within the first rows the value even exceeds what the picture
    // can carry (aliasing).
    // Below its limit the 5-line wedge's lines are counted again (as the rows above the limit are
    // counted) over more than a tenth of its found length: recovered. Its limit is one row where the
    // lines touch, the next row showing them as clearly as the limit row did: loneMerge.
    cases.push_back({5, false, 3.0, 1, 1, {"framing", "earlyBottom", "recovered", "loneMerge"}});
    cases.push_back({5, false, 3.0, 1, 1, {"aliasing", "framing", "earlyBottom"}, 3000});
    // A 9-line wedge so soft shows no lines at its top in a picture 1680 rows high; 3000 rows make it
    // start resolved.
    cases.push_back({9, false, 3.0, 1, 1, {"framing", "earlyBottom"}, 3000});
    // Well-made pictures of a chart that fills the picture: nothing to say.
    for (int lines : {5, 9}) {
        for (bool slant : {false, true}) {
            for (double blur : {0.5, 1.25, 2.0}) {
                for (double noise : {1.0, 3.0}) {
                    cases.push_back({lines, slant, blur, noise, 1, {}});
                }
            }
            cases.push_back({lines, slant, 1.6, 2.0, 1, {}});
        }
    }
    // A chart that fills a third of the picture height.
    cases.push_back({9, false, 1.25, 1, 1.0 / 3, {"framing"}});
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Wedges, KnownFlags, ::testing::ValuesIn(knownFlagCases()));

int aThirdDown(const RenderedWedge& wedge) {
    return wedge.geometry.wedgeTop + (wedge.geometry.wedgeBottom - wedge.geometry.wedgeTop) / 3;
}

// The columns of paper between the middle line and the one left of it, in a row of the wedge.
struct Gap {
    int first = 0;
    int last = 0;
};
Gap gapLeftOfTheMiddleLine(const RenderedWedge& wedge, int row) {
    int left = static_cast<int>(std::lround(wedge.geometry.centre));
    while (left > 0 && wedge.picture.at(left, row).red < 120) --left;  // out of the middle line
    int paper = left;
    while (paper > 0 && wedge.picture.at(paper, row).red >= 120) --paper;  // across the paper
    return {paper, left};
}

// A blemish on a sharp wedge a third of the way down (a dark speck bridging its middle lines for a few
// rows, as dust or a mark leaves one): the scan's limit lies at the blemish, and below it the wedge's
// lines are counted again for most of the wedge's length, so the value is flagged as recovered. The
// same wedge without the blemish raises no flag.
TEST_F(EvidenceTest, ALimitAtABlemishWithTheLinesResolvedBelowIsFlaggedAsRecovered) {
    RenderedWedge wedge = sharpWedge();
    measure(wedge.picture, 5, false, std::to_string(wedge.fittingPictureHeight()));
    ASSERT_TRUE(m.resolutionShown) << fake.result;
    EXPECT_EQ(codes(m.trustFlags), std::vector<std::string>{});
    const int clean = m.resolutionValue;

    const int blemish = aThirdDown(wedge);
    const Gap gap = gapLeftOfTheMiddleLine(wedge, blemish);
    for (int row = blemish; row < blemish + 3; ++row) {
        for (int x = gap.first; x <= gap.last; ++x) wedge.picture.at(x, row) = {30, 30, 30};
    }
    measure(wedge.picture, 5, false, std::to_string(wedge.fittingPictureHeight()));
    ASSERT_TRUE(m.resolutionShown) << fake.result;
    EXPECT_LT(m.resolutionValue, clean);
    EXPECT_NEAR(m.limitRow, blemish, 2);
    EXPECT_EQ(codes(m.trustFlags), std::vector<std::string>{"recovered"});
}

// The same wedge with a speck one row high bridging the gap: the scan's limit lies just above it, the
// next row shows the lines again as clearly as the limit row did, and the value carries loneMerge
// beside recovered. (The three-row blemish above merges the lines in more than one row: no loneMerge.)
TEST_F(EvidenceTest, ASpeckOneRowHighInAGapIsFlaggedAsALoneMerge) {
    RenderedWedge wedge = sharpWedge();
    const int speck = aThirdDown(wedge);
    const Gap gap = gapLeftOfTheMiddleLine(wedge, speck);
    for (int x = gap.first; x <= gap.last; ++x) wedge.picture.at(x, speck) = {30, 30, 30};
    measure(wedge.picture, 5, false, std::to_string(wedge.fittingPictureHeight()));
    ASSERT_TRUE(m.resolutionShown) << fake.result;
    EXPECT_EQ(m.limitRow, speck - 1);
    EXPECT_EQ(codes(m.trustFlags), (std::vector<std::string>{"recovered", "loneMerge"}));
}

// The seed of a speckled picture that shows a value (most show none: the first analysed row must
// count exactly five dark clusters).
constexpr std::uint32_t noiseSeed = 13;

// A picture of nothing but random dark specks on paper, 20 rows of them under white paper, that the
// scan nevertheless reads as a short wedge. The specks also go on below the bottom it finds.
TEST_F(EvidenceTest, NoiseThatYieldsAValueIsFlaggedAsAliasingAndFraming) {
    Picture picture(48, 60, {240, 240, 240});
    std::mt19937 random(noiseSeed);
    std::uniform_int_distribution<int> dark(30, 100);
    std::uniform_int_distribution<int> paper(236, 244);
    std::bernoulli_distribution speck(0.1);
    for (int row = 20; row < 40; ++row) {
        for (int x = 0; x < picture.width; ++x) {
            const auto v = static_cast<std::uint8_t>(speck(random) ? dark(random) : paper(random));
            picture.at(x, row) = {v, v, v};
        }
    }
    measure(picture, 5, false, " 1680 ");
    ASSERT_TRUE(m.resolutionShown) << fake.result;
    EXPECT_GT(m.resolutionValue, 1680);
    EXPECT_EQ(m.wedgeTop, 20);
    EXPECT_LT(m.wedgeBottom, 40);
    EXPECT_EQ(codes(m.trustFlags), (std::vector<std::string>{"aliasing", "framing", "earlyBottom"}));
}

}  // namespace
}  // namespace lumik
