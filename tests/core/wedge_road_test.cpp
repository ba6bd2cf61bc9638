// The located chart taken further: the verdict on each wedge's cut, the search that the progress
// dialog can cancel, and one wedge cut and measured in a session of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/chart/chart_reading.h"
#include "core/chart/wedge_road.h"
#include "core/trimming/trim_open.h"
#include "synth/chart_renderer.h"
#include "tests/support/chart_pictures.h"
#include "tests/support/core_road.h"
#include "tests/support/fake_host.h"
#include "tests/support/process.h"

namespace lumik::testing {
namespace {

// The photograph's planes as the locator's source.
PictureSource planesOf(const PictureReading& photograph) {
    return PictureSource::of(photograph.red, photograph.green, photograph.blue);
}

using chart::WedgeNote;

struct VerdictCase {
    const char* name;
    std::vector<WedgeNote> notes;
    bool invert;
    bool ok;
    // Compared as a whole vector, so the keys must come in the order of the notes as well as in
    // the right number.
    std::vector<MessageKey> keys;
};

class Verdict : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(Verdict, NamesEveryReasonAndRefusesWhatTheCutCannotTurn) {
    const VerdictCase& c = GetParam();
    chart::WedgeBox box;
    box.notes = c.notes;
    // The turn is left out of ok on purpose of the case table: an upside-down box without notes
    // enters as ok and has to be refused by the verdict itself.
    box.ok = c.notes.empty();
    box.invert = c.invert;
    const chart::WedgeVerdict verdict = chart::wedgeVerdict(box);
    EXPECT_EQ(verdict.ok, c.ok);
    EXPECT_EQ(verdict.notes, c.keys);
}

// Traced for upsideDown: no notes make box.ok true, invert is set, so the verdict turns to false
// with the one key chartNoteInverted. In leavesAndInverted the note has already refused the box,
// and only chartNoteLeaves is expected.
INSTANTIATE_TEST_SUITE_P(
    Boxes, Verdict,
    ::testing::Values(VerdictCase{"clean", {}, false, true, {}},
                      VerdictCase{"upsideDown", {}, true, false, {MessageKey::chartNoteInverted}},
                      VerdictCase{"leaves", {WedgeNote::leavesPicture}, false, false, {MessageKey::chartNoteLeaves}},
                      VerdictCase{"tiltedAndUnconfirmed",
                                  {WedgeNote::wideEndTilted, WedgeNote::notConfirmed},
                                  false,
                                  false,
                                  {MessageKey::chartNoteTilted, MessageKey::chartNoteUnconfirmed}},
                      // A box already refused is not refused twice for its turn.
                      VerdictCase{"leavesAndInverted", {WedgeNote::leavesPicture}, true, false,
                                  {MessageKey::chartNoteLeaves}}),
    [](const ::testing::TestParamInfo<VerdictCase>& caseInfo) { return std::string(caseInfo.param.name); });

// Which cut each box gets: its drag, a cut along its axis, or none with the reasons.
struct CutCase {
    const char* name;
    // The name takes part in the rule. V9 and TL-N5 with the same empty notes get different cuts,
    // a drag for the first and an axis cut for the second.
    const char* wedge;
    std::vector<WedgeNote> notes;
    bool invert;
    chart::WedgeCut cut;
    std::vector<MessageKey> keys;
};

class Cut : public ::testing::TestWithParam<CutCase> {};

TEST_P(Cut, FollowsTheRuleOfLumikChart) {
    const CutCase& c = GetParam();
    chart::WedgeBox box;
    box.name = c.wedge;
    box.notes = c.notes;
    box.ok = c.notes.empty();
    box.invert = c.invert;
    const chart::CutVerdict verdict = chart::cutVerdict(box);
    EXPECT_EQ(verdict.cut, c.cut);
    EXPECT_EQ(verdict.notes, c.keys);
    // Other tests here pick their wedge with needsAxisCut alone, so it must agree with the full
    // verdict in each case, including those where no cut is possible.
    EXPECT_EQ(chart::needsAxisCut(box), c.cut == chart::WedgeCut::axis);
}

// An upside-down or merely tilted box, which a drag cannot serve, gets an axis cut and no keys. A
// tilt joined by another note gets none, and then both reasons are listed. The turn adds no key of
// its own: tiltedAndLeaves is inverted too, yet expects just its two notes.
INSTANTIATE_TEST_SUITE_P(
    Boxes, Cut,
    ::testing::Values(
        CutCase{"clean", "V9", {}, false, chart::WedgeCut::drag, {}},
        CutCase{"upsideDown", "H5", {}, true, chart::WedgeCut::axis, {}},
        CutCase{"onlyTilted", "D9", {WedgeNote::wideEndTilted}, false, chart::WedgeCut::axis, {}},
        // Off level and something else wrong: no cut helps.
        CutCase{"tiltedAndUnconfirmed", "V5", {WedgeNote::wideEndTilted, WedgeNote::notConfirmed}, false,
                chart::WedgeCut::none, {MessageKey::chartNoteTilted, MessageKey::chartNoteUnconfirmed}},
        CutCase{"tiltedAndLeaves", "V5", {WedgeNote::leavesPicture, WedgeNote::wideEndTilted}, true,
                chart::WedgeCut::none, {MessageKey::chartNoteLeaves, MessageKey::chartNoteTilted}},
        CutCase{"leavesAndInverted", "D5", {WedgeNote::leavesPicture}, true, chart::WedgeCut::none,
                {MessageKey::chartNoteLeaves}},
        // A cross's arm is cut along its axis even when level: its scale is not an upright wedge's.
        CutCase{"arm", "TL-N5", {}, false, chart::WedgeCut::axis, {}},
        CutCase{"armTilted", "BR-W9", {WedgeNote::wideEndTilted}, false, chart::WedgeCut::axis, {}},
        CutCase{"armCramped", "TL-N5", {WedgeNote::marksTooClose}, false, chart::WedgeCut::none,
                {MessageKey::chartNoteCramped}}),
    [](const ::testing::TestParamInfo<CutCase>& caseInfo) { return std::string(caseInfo.param.name); });

// The green channel alone serves as the grey level. The search and the direct call to the locator
// both go through here, so they work on identical images and their results can be compared
// exactly.
GreyImage greyOf(const Picture& picture) {
    GreyImage grey(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) grey.at(x, y) = picture.at(x, y).green;
    return grey;
}

// The search takes its names as strings. Their order is kept, and the chart reading is later
// expected to list the found wedges in this same order.
std::vector<std::string> centralNames() {
    std::vector<std::string> names;
    for (const char* name : chart::centralWedgeNames()) names.emplace_back(name);
    return names;
}

class WedgeRoad : public ::testing::Test {
protected:
    // The chart is rendered once and shared by the tests of the suite, which only read it. The
    // folder is a plain member, so each test gets its own and leaves no files to the next.
    static void SetUpTestSuite() {
        synth::ChartScene scene = synth::ChartScene::framed(1200, 800, 1.0);
        scene.blurSigma = 0.9;
        rendered_ = new synth::RenderedChart(testing::renderedChart(scene));
    }
    static void TearDownTestSuite() {
        delete rendered_;
        rendered_ = nullptr;
    }
    static synth::RenderedChart* rendered_;
    TempFolder folder_;
};
synth::RenderedChart* WedgeRoad::rendered_ = nullptr;

TEST_F(WedgeRoad, TheSearchGivesWhatTheLocatorGivesAndFillsTheBar) {
    Session session(englishCatalogue());
    FakeHost fake(session);
    chart::ChartSearch search;
    const Picture& picture = rendered_->picture;
    // The picture is handed over as a function, so the grey image is made within the search. The
    // lambda refers to the suite's picture, which outlives the search.
    const std::optional<chart::ChartLocation> found =
        search.run(session, fake, [&picture] { return greyOf(picture); }, centralNames(), 1000);
    ASSERT_TRUE(found.has_value());
    const chart::ChartLocation direct = chart::locateChart(greyOf(picture), centralNames());
    ASSERT_TRUE(found->found);
    // No tolerance is allowed: the search must run the same calculation as the direct call, with
    // the dialog around it changing nothing.
    EXPECT_EQ(found->chartHeight, direct.chartHeight);
    ASSERT_EQ(found->wedges.size(), direct.wedges.size());
    for (std::size_t i = 0; i < direct.wedges.size(); ++i) {
        EXPECT_EQ(found->wedges[i].name, direct.wedges[i].name);
        EXPECT_EQ(found->wedges[i].select.x1, direct.wedges[i].select.x1);
        EXPECT_EQ(found->wedges[i].select.y2, direct.wedges[i].select.y2);
    }
    EXPECT_FALSE(fake.progressVisible);
    ASSERT_FALSE(fake.progressValues.empty());
    EXPECT_EQ(fake.progressValues.back(), 100);
    // Sorted still admits repeated values, so the bar may stand still but never step back.
    EXPECT_TRUE(std::is_sorted(fake.progressValues.begin(), fake.progressValues.end()));
}

TEST_F(WedgeRoad, CancelGivesNothingConsumesTheRequestAndTheNextSearchStillWorks) {
    Session session(englishCatalogue());
    FakeHost fake(session);
    fake.cancelAtPass = 1;
    chart::ChartSearch search;
    const Picture& picture = rendered_->picture;
    // Used for both searches below. It holds the picture by reference, which works even for a
    // worker that was given up, because the picture lives as long as the suite.
    const auto grey = [&picture] { return greyOf(picture); };
    EXPECT_FALSE(search.run(session, fake, grey, centralNames(), 1000).has_value());
    // The request has to be cleared once it is honoured; left standing, it would also reach the
    // next search in this session.
    EXPECT_EQ(session.shell.abortRequested, 0);
    EXPECT_FALSE(fake.progressVisible);
    // The given-up worker is waited for; the next search runs to its end.
    fake.cancelAtPass = 0;
    // Search, session and host are the ones just cancelled, which shows that nothing of the
    // broken-off run stays behind in them.
    const std::optional<chart::ChartLocation> again = search.run(session, fake, grey, centralNames(), 1000);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->found);
}

TEST_F(WedgeRoad, AFailingPictureReachesTheCaller) {
    Session session(englishCatalogue());
    FakeHost fake(session);
    chart::ChartSearch search;
    // The return type is spelled out because the body only throws; without it the lambda would
    // return void and not fit as a supplier of a picture. The exception must come out of run with
    // its type, and the progress dialog must be closed on that way out too.
    EXPECT_THROW(search.run(session, fake, []() -> GreyImage { throw std::runtime_error("no picture"); },
                            centralNames(), 1000),
                 std::runtime_error);
    EXPECT_FALSE(fake.progressVisible);
}

// Each wedge is measured twice from the same photograph, by the chart's wedge cut and by a drag
// through the core, and the result texts must be equal. Wedges the verdict refuses are left out,
// since a drag cannot serve them.
TEST_F(WedgeRoad, EachWedgeGivesWhatTheDragGivesOnTheCoreRoad) {
    const std::string photo = folder_.file("chart.bmp");
    writeFile(photo, bmpBytes(rendered_->picture));
    const chart::CutSource cut = openedSource(photo, folder_);
    const chart::ChartLocation location = chart::locateChart(greyOf(rendered_->picture), centralNames());
    ASSERT_TRUE(location.found);
    int measured = 0;  // wedges cut and handed over
    for (const chart::WedgeBox& box : location.wedges) {
        if (!chart::wedgeVerdict(box).ok) continue;
        // A new outer session and host for each wedge keep the recorded progress and messages of
        // one from mixing with the next.
        Session outer(englishCatalogue());
        FakeHost fake(outer);
        const chart::WedgeReading reading =
            chart::measureWedgeCut(englishCatalogue(), cut, box, fake, outer.shell, 0, 1);
        // The same drag through the core's own road with the window's texts.
        synth::SheetWedge drag;
        // The box has fractional corners and the drag whole pixels. The cast drops the fraction,
        // so 647.8 becomes 647.
        drag.x1 = static_cast<int>(box.select.x1);
        drag.y1 = static_cast<int>(box.select.y1);
        drag.x2 = static_cast<int>(box.select.x2);
        drag.y2 = static_cast<int>(box.select.y2);
        drag.wedgeType = box.lines;
        drag.slant = box.direction == Direction::slant45;
        TempFolder own;
        const CoreOutcome road = measureWithCore(photo, drag, own);
        EXPECT_TRUE(reading.handedOver) << box.name;
        EXPECT_FALSE(reading.cancelled);
        EXPECT_EQ(reading.result, road.result) << box.name;
        // The text is the window's list entry with its two leading blanks, not the bare number.
        EXPECT_EQ(reading.wedgeTypeText, box.lines == 5 ? "  5" : "  9");
        EXPECT_EQ(reading.directionText, drag.slant ? "Slant45d" : "Horz,Vert");
        measured += reading.handedOver ? 1 : 0;
        // The road's own buffer files are gone.
        EXPECT_FALSE(std::filesystem::exists(folder_.file("LumikBuf1.bmp")));
    }
    // Every measurable wedge reached the measuring window.
    const auto measurable = std::count_if(location.wedges.begin(), location.wedges.end(),
                                          [](const chart::WedgeBox& box) { return chart::wedgeVerdict(box).ok; });
    // The loop skips refused wedges, so with none measurable the counts would agree at zero. This
    // bound keeps the test from passing without having measured anything.
    EXPECT_GE(measurable, 4);
    EXPECT_EQ(measured, measurable);
}

TEST_F(WedgeRoad, CancelOnTheOuterBarStopsTheCut) {
    const std::string photo = folder_.file("chart.bmp");
    writeFile(photo, bmpBytes(rendered_->picture));
    const chart::CutSource cut = openedSource(photo, folder_);
    const chart::ChartLocation location = chart::locateChart(greyOf(rendered_->picture), centralNames());
    ASSERT_TRUE(location.found);
    Session outer(englishCatalogue());
    FakeHost fake(outer);
    fake.cancelAtPass = 1;
    const chart::WedgeReading reading =
        chart::measureWedgeCut(englishCatalogue(), cut, location.wedges.front(), fake, outer.shell, 2, 3);
    EXPECT_TRUE(reading.cancelled);
    EXPECT_FALSE(reading.handedOver);
    EXPECT_EQ(outer.shell.abortRequested, 0);
    // The bar showed the third of three wedges.
    ASSERT_FALSE(fake.progressValues.empty());
    // Two of three wedges lie behind it, and 2 * 100 / 3 is 66 in whole numbers, so the bar must
    // not start lower.
    EXPECT_GE(fake.progressValues.front(), 66);
}

// A photograph turned by 4.5 degrees: some central wedges' drags leave their wide ends off level, and
// those are cut along their axes.
class AxisRoad : public ::testing::Test {
protected:
    // Order matters: the photograph is written first, because the program run below reads it from
    // disk. The location comes from the same rendered picture, so both sides start from the same
    // pixels. The rendering itself is dropped at the end; only the file, the location and the
    // printed wedges are kept.
    static void SetUpTestSuite() {
        synth::ChartScene scene = synth::ChartScene::framed(1800, 1200, 0.95);
        scene.rotation = -4.5;
        scene.blurSigma = 1.0;
        folder_ = new TempFolder;
        photo_ = folder_->file("turned.bmp");
        const synth::RenderedChart rendered = testing::renderedChart(scene);
        writeFile(photo_, bmpBytes(rendered.picture));
        location_ = new chart::ChartLocation(chart::locateChart(greyOf(rendered.picture), centralNames()));
        // What lumik chart prints for each wedge.
        const ProgramOutput run = runProgram(LUMIK_BINARY, {"chart", photo_, "--json"}, folder_->file("stderr.txt"));
        printed_ = new std::map<std::string, nlohmann::json>;
        for (const std::string& line : run.lines()) {
            // Each line of output must be a JSON object of its own, as parse throws on anything
            // else. The object is const, so the lookup of "kind" relies on the key being there.
            const nlohmann::json json = nlohmann::json::parse(line);
            if (json["kind"] == "wedge") (*printed_)[json["wedge"].get<std::string>()] = json;
        }
    }
    static void TearDownTestSuite() {
        delete printed_;
        delete location_;
        delete folder_;
    }
    static TempFolder* folder_;
    static std::string photo_;
    static chart::ChartLocation* location_;
    static std::map<std::string, nlohmann::json>* printed_;
};
TempFolder* AxisRoad::folder_ = nullptr;
std::string AxisRoad::photo_;
chart::ChartLocation* AxisRoad::location_ = nullptr;
std::map<std::string, nlohmann::json>* AxisRoad::printed_ = nullptr;

TEST_F(AxisRoad, EveryCentralWedgeGetsACutAndEachAxisCutGivesLumikChartsMeasurement) {
    ASSERT_TRUE(location_->found);
    ASSERT_EQ(location_->wedges.size(), 6u);
    // Guards the comparison that follows: a program run that printed too few wedges stops here and
    // not at a failed lookup in the loop.
    ASSERT_EQ(printed_->size(), 6u);
    TempFolder work;
    const chart::CutSource cut = openedSource(photo_, work);
    const PictureReading photograph = readBmpPicture(photo_);
    ASSERT_TRUE(photograph.accepted);
    int axisCuts = 0;
    for (const chart::WedgeBox& box : location_->wedges) {
        const nlohmann::json& printed = printed_->at(box.name);
        const chart::CutVerdict verdict = chart::cutVerdict(box);
        EXPECT_NE(verdict.cut, chart::WedgeCut::none) << box.name;
        // The same rule as lumik chart's.
        EXPECT_EQ(verdict.cut == chart::WedgeCut::axis, printed["cut"] == "axis") << box.name;
        if (verdict.cut != chart::WedgeCut::axis) continue;
        ++axisCuts;
        Session outer(englishCatalogue());
        FakeHost fake(outer);
        const chart::WedgeReading reading =
            chart::measureAxisCut(englishCatalogue(), cut, planesOf(photograph), box, fake, outer.shell, 0, 1);
        EXPECT_TRUE(reading.handedOver) << box.name;
        EXPECT_FALSE(reading.cancelled);
        EXPECT_EQ(reading.wedgeTypeText, box.lines == 5 ? "  5" : "  9");
        EXPECT_EQ(reading.directionText, box.direction == Direction::slant45 ? "Slant45d" : "Horz,Vert");
        // The rows and the value mean something only when a resolution was shown, so the test
        // stops here otherwise and prints the window's text instead.
        ASSERT_TRUE(reading.measure.resolutionShown) << box.name << ": " << reading.result;
        // The value and the three rows below must match exactly. Equal values from different rows
        // would mean that the two roads had cut or scanned the wedge differently.
        EXPECT_EQ(reading.measure.resolutionValue, printed["resolution"].get<int>()) << box.name;
        EXPECT_EQ(reading.result, printed["result"].get<std::string>()) << box.name;
        EXPECT_EQ(reading.measure.wedgeTop, printed["wedgeTop"].get<int>()) << box.name;
        EXPECT_EQ(reading.measure.wedgeBottom, printed["wedgeBottom"].get<int>()) << box.name;
        EXPECT_EQ(reading.measure.limitRow, printed["limitRow"].get<int>()) << box.name;
        // Nothing of the road stays in its folder but the opened photograph's own files.
        EXPECT_FALSE(std::filesystem::exists(work.file(box.name + ".axis.bmp")));
        EXPECT_FALSE(std::filesystem::exists(work.file("LumikBuf1.bmp")));
        // The bar went on through the scan, the second half of this wedge's stretch.
        ASSERT_FALSE(fake.progressValues.empty());
        // With one wedge its stretch is the whole bar, so the cut takes 0 to 50 and the scan the
        // rest. A last value above 50 shows that the scan moved the bar.
        EXPECT_GT(fake.progressValues.back(), 50);
        EXPECT_TRUE(std::is_sorted(fake.progressValues.begin(), fake.progressValues.end()));
    }
    // Wedges with a drag leave the loop early. Should the rendered turn no longer tilt any wedge
    // far enough, this fails, where the loop alone would check nothing.
    EXPECT_GE(axisCuts, 1);
}

TEST_F(AxisRoad, TheHeightTextOfTheTrimmingWindowIsTheOneMeasuredWith) {
    TempFolder work;
    chart::CutSource cut = openedSource(photo_, work);
    const PictureReading photograph = readBmpPicture(photo_);
    const auto axis = std::find_if(location_->wedges.begin(), location_->wedges.end(),
                                   [](const chart::WedgeBox& box) { return chart::needsAxisCut(box); });
    // The iterator is dereferenced below, so a chart without an axis wedge has to stop the test
    // here. It points into the suite's location, which stays unchanged.
    ASSERT_NE(axis, location_->wedges.end());
    Session outer(englishCatalogue());
    FakeHost fake(outer);
    const chart::WedgeReading asOpened =
        chart::measureAxisCut(englishCatalogue(), cut, planesOf(photograph), *axis, fake, outer.shell, 0, 1);
    // Twice the 1200 rows the scene is framed with. The picture and the cut stay the same, so only
    // the height text can move the value.
    cut.heightText = "2400";
    const chart::WedgeReading doubled =
        chart::measureAxisCut(englishCatalogue(), cut, planesOf(photograph), *axis, fake, outer.shell, 0, 1);
    ASSERT_TRUE(asOpened.measure.resolutionShown && doubled.measure.resolutionShown);
    EXPECT_EQ(cut.heightText, "2400");
    // The resolution grows in proportion to the height. Both values are whole numbers, and
    // doubling the first doubles its rounding too: 700.6 shown as 701 gives 1402, while 1401.2 is
    // shown as 1401. The margin of 2 takes this up.
    EXPECT_NEAR(doubled.measure.resolutionValue, 2.0 * asOpened.measure.resolutionValue, 2.0);
}

TEST_F(AxisRoad, CancelStopsTheAcquisitionAndLeavesNoCutBehind) {
    TempFolder work;
    const chart::CutSource cut = openedSource(photo_, work);
    const PictureReading photograph = readBmpPicture(photo_);
    const auto axis = std::find_if(location_->wedges.begin(), location_->wedges.end(),
                                   [](const chart::WedgeBox& box) { return chart::needsAxisCut(box); });
    ASSERT_NE(axis, location_->wedges.end());
    Session outer(englishCatalogue());
    FakeHost fake(outer);
    fake.cancelAtPass = 1;
    const chart::WedgeReading reading =
        chart::measureAxisCut(englishCatalogue(), cut, planesOf(photograph), *axis, fake, outer.shell, 1, 2);
    EXPECT_TRUE(reading.cancelled);
    EXPECT_FALSE(reading.handedOver);
    // A scan that was broken off must not leave a value that looks like a measurement.
    EXPECT_FALSE(reading.measure.resolutionShown);
    EXPECT_EQ(outer.shell.abortRequested, 0);
    EXPECT_FALSE(std::filesystem::exists(work.file(axis->name + ".axis.bmp")));
    // The bar showed the second of two wedges.
    ASSERT_FALSE(fake.progressValues.empty());
    // Index 1 of 2 means one wedge is behind it, so the bar begins at 1 * 100 / 2 = 50 or above.
    EXPECT_GE(fake.progressValues.front(), 50);
}

TEST_F(AxisRoad, ABoxThatGivesNoCutSaysSoAndMeasuresNothing) {
    TempFolder work;
    const chart::CutSource cut = openedSource(photo_, work);
    const PictureReading photograph = readBmpPicture(photo_);
    const auto axis = std::find_if(location_->wedges.begin(), location_->wedges.end(),
                                   [](const chart::WedgeBox& box) { return chart::needsAxisCut(box); });
    ASSERT_NE(axis, location_->wedges.end());
    // A box shrunk to a point has no width to cut.
    chart::WedgeBox point = *axis;
    // Works on a copy, so the suite's location keeps its outline. The first corner is assigned to
    // itself and the other three follow it. Name and notes stay, so the box still asks for an axis
    // cut and only its geometry makes that cut fail.
    for (chart::PixelPoint& corner : point.outline) corner = point.outline[0];
    Session outer(englishCatalogue());
    FakeHost fake(outer);
    const chart::WedgeReading reading =
        chart::measureAxisCut(englishCatalogue(), cut, planesOf(photograph), point, fake, outer.shell, 0, 1);
    EXPECT_FALSE(reading.handedOver);
    EXPECT_FALSE(reading.axisCutMade);
    // A cut that cannot be made is kept apart from a cancel: neither flag is set here, and the
    // reason is found in the messages and diagnostics.
    EXPECT_FALSE(reading.cancelled);
    // The message holds only the window's plain text; which wedge failed is told by the
    // diagnostics, whose single entry must contain the wedge's name.
    EXPECT_EQ(reading.messages, std::vector<std::string>{"Error"});
    ASSERT_EQ(reading.diagnostics.size(), 1u);
    EXPECT_NE(reading.diagnostics.front().find(axis->name), std::string::npos);
}

// The photograph opened for cutting and read in place, and the windows that watch the reading.
struct ReadingSetUp {
    explicit ReadingSetUp(const std::string& photo)
        : cut(openedSource(photo, work)), photograph(readBmpPicture(photo)), outer(englishCatalogue()), fake(outer) {}
    // Members are initialised in the order they are declared, whatever the constructor's list
    // says. The folder must come before the cut that is opened in it, and the session before the
    // host that is built on it.
    TempFolder work;
    chart::CutSource cut;
    PictureReading photograph;
    Session outer;
    FakeHost fake;
};

// The whole chart read as data: every wedge's cut, value and flags as lumik chart prints them.
TEST_F(AxisRoad, TheChartReadingGivesWhatLumikChartPrints) {
    ReadingSetUp set(photo_);
    const chart::CutSource& cut = set.cut;
    FakeHost& fake = set.fake;
    chart::ChartRequest request;
    request.wedgeNames = centralNames();
    request.keepEvidence = true;
    const chart::ChartReading reading =
        chart::readChart(englishCatalogue(), cut, planesOf(set.photograph), request, fake, set.outer.shell);
    ASSERT_TRUE(reading.location.found);
    EXPECT_FALSE(reading.cancelled);
    EXPECT_EQ(reading.found, centralNames());
    EXPECT_TRUE(reading.missing.empty());
    ASSERT_EQ(reading.wedges.size(), 6u);
    for (const chart::ChartWedge& wedge : reading.wedges) {
        const nlohmann::json& printed = printed_->at(wedge.box.name);
        EXPECT_EQ(wedge.cut == chart::WedgeCut::axis, printed["cut"] == "axis") << wedge.box.name;
        // A wedge without a value is printed with something other than a number, so the type of
        // the field is compared before its content is read.
        EXPECT_EQ(wedge.valued(), printed["resolution"].is_number()) << wedge.box.name;
        if (wedge.valued()) {
            EXPECT_EQ(wedge.reading.measure.resolutionValue, printed["resolution"].get<int>()) << wedge.box.name;
            // The evidence is of the measurement that gave the value.
            ASSERT_TRUE(wedge.evidence.has_value()) << wedge.box.name;
            EXPECT_FALSE(wedge.evidence->rows.empty());
            EXPECT_EQ(wedge.evidence->resolution, wedge.reading.measure.resolutionValue);
        }
        std::vector<std::string> codes;
        for (TrustCode code : wedge.flags) codes.emplace_back(trustCodeName(code));
        std::vector<std::string> printedCodes;
        for (const nlohmann::json& flag : printed["flags"]) printedCodes.push_back(flag["code"].get<std::string>());
        // The codes are compared as ordered lists: the same flags in another order would fail.
        EXPECT_EQ(codes, printedCodes) << wedge.box.name;
    }
    // The bar ran over the cuts and ended full.
    ASSERT_FALSE(fake.progressValues.empty());
    EXPECT_LE(fake.progressValues.back(), 100);
    // Together with the line above this accepts a last value from 90 to 100.
    EXPECT_GE(fake.progressValues.back(), 90);
}

TEST_F(AxisRoad, CancelStopsTheChartReadingAtOnce) {
    ReadingSetUp set(photo_);
    set.fake.cancelAtPass = 1;
    // The empty braces pass a default request. Cancelled at the first pass, the reading must not
    // hold a half-measured wedge, so the list stays empty.
    const chart::ChartReading reading = chart::measureChart(englishCatalogue(), set.cut, planesOf(set.photograph), *location_,
                                                            location_->wedges, {}, set.fake, set.outer.shell);
    EXPECT_TRUE(reading.cancelled);
    EXPECT_TRUE(reading.wedges.empty());
    EXPECT_EQ(set.outer.shell.abortRequested, 0);
}

TEST_F(AxisRoad, AWedgeNotLocatedIsListedAsMissing) {
    ReadingSetUp set(photo_);
    // Only V5's box is handed in: the other wedges asked for were not located.
    const std::vector<chart::WedgeBox> boxes{location_->wedges.front()};
    chart::ChartRequest request;
    request.wedgeNames = {"V5", "H9"};
    // The test relies on V5 being the first wedge located. If that order changed, it stops here
    // before a misleading mismatch between found and missing.
    ASSERT_EQ(boxes.front().name, "V5");
    const chart::ChartReading reading =
        chart::measureChart(englishCatalogue(), set.cut, planesOf(set.photograph), *location_, boxes, request, set.fake,
                            set.outer.shell);
    ASSERT_EQ(reading.wedges.size(), 1u);
    EXPECT_EQ(reading.found, std::vector<std::string>{"V5"});
    // The names asked for are matched against the boxes handed in: V5 has one and is measured, H9
    // has none and is only listed, without failing the reading.
    EXPECT_EQ(reading.missing, std::vector<std::string>{"H9"});
    // The request left keepEvidence at its default, so the wedge comes back without evidence; the
    // reading above sets it and gets some.
    EXPECT_FALSE(reading.wedges.front().evidence.has_value());
}

// One colour rule for every picture of the reading: a wedge without a value is never drawn as flagged.
TEST(WedgeShade, FollowsTheValueThenTheFlags) {
    // The arguments are whether there is a value, then whether there are flags. Flags count only
    // once there is a value, so the last two calls give the same shade.
    EXPECT_EQ(chart::shadeOf(true, false), chart::WedgeShade::valued);
    EXPECT_EQ(chart::shadeOf(true, true), chart::WedgeShade::flagged);
    EXPECT_EQ(chart::shadeOf(false, false), chart::WedgeShade::noValue);
    EXPECT_EQ(chart::shadeOf(false, true), chart::WedgeShade::noValue);
}

}  // namespace
}  // namespace lumik::testing
