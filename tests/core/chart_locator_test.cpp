// The chart locator against rendered photographs whose pose is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "core/chart/chart_locator.h"
#include "core/chart/chart_pyramid.h"
#include "core/chart/chart_search.h"
#include "core/chart/wedge_road.h"
#include "core/measurement/wedge_geometry.h"
#include "core/picture/mapped_picture.h"
#include "tests/support/bmp_builder.h"
#include "synth/chart_renderer.h"
#include "tests/support/chart_pictures.h"

namespace lumik::testing {
namespace {

GreyImage greyOf(const Picture& picture) {
    GreyImage grey(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) grey.at(x, y) = picture.at(x, y).green;
    return grey;
}

std::vector<std::string> centralNames() {
    std::vector<std::string> names;
    for (const char* name : chart::centralWedgeNames()) names.emplace_back(name);
    return names;
}

// The worst distance between the located and the true box's corners, in pixels.
double boxError(const chart::WedgeBox& located, const chart::WedgeBox& truth) {
    double worst = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        worst = std::max(worst, std::hypot(located.outline[i].x - truth.outline[i].x, located.outline[i].y - truth.outline[i].y));
    }
    return worst;
}

struct SceneCase {
    const char* name;
    ChartConditions conditions;
    double boxTolerance;
};

class KnownPose : public ::testing::TestWithParam<SceneCase> {};

TEST_P(KnownPose, FindsTheChartAndEveryCentralWedgeBox) {
    const SceneCase& sceneCase = GetParam();
    const ChartConditions& c = sceneCase.conditions;
    const synth::RenderedChart rendered = testing::renderedChart(c.scene());
    const chart::ChartLocation location = chart::locateChart(greyOf(rendered.picture), centralNames());
    ASSERT_TRUE(location.found) << sceneCase.name << " score " << location.score << " rms " << location.edgeRms << " fraction "
                                << location.edgeFraction;
    const chart::PixelPoint top = rendered.pose.map({0, -0.5});
    const chart::PixelPoint bottom = rendered.pose.map({0, 0.5});
    const double trueHeight = std::hypot(bottom.x - top.x, bottom.y - top.y);
    EXPECT_NEAR(location.chartHeight, trueHeight, 0.005 * trueHeight) << sceneCase.name;
    EXPECT_NEAR(location.rotation, c.rotation, 0.1) << sceneCase.name;
    ASSERT_EQ(location.wedges.size(), 6u);
    for (const chart::WedgeBox& box : location.wedges) {
        const chart::WedgeBox truth =
            chart::wedgeBox(rendered.pose, *chart::chartModel().wedge(box.name), c.width, c.height);
        const double error = boxError(box, truth);
        std::printf("%s %s error %.2f px ok %d truth ok %d\n", sceneCase.name, box.name.c_str(), error, box.ok, truth.ok);
        EXPECT_LE(error, sceneCase.boxTolerance) << sceneCase.name << " " << box.name;
        // A box the truth finds measurable is confirmed here too, and never the other way round.
        EXPECT_EQ(box.ok, truth.ok) << sceneCase.name << " " << box.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Renderings, KnownPose,
    ::testing::Values(SceneCase{"level_800", {1200, 800, 0.95, 0, 0, 0.8, 1, 0, 0}, 2},
                      SceneCase{"small_480", {720, 480, 1.0, 0, 0, 0.7, 1, 0, 0}, 2},
                      SceneCase{"turned_2deg_blur", {1500, 1000, 0.9, 2, 0, 1.5, 3, 0, 0}, 3},
                      SceneCase{"turned_5deg", {1500, 1000, 0.85, -5, 0, 1.0, 2, 0, 0}, 3},
                      SceneCase{"keystone_4pct", {1500, 1000, 0.9, 1, 0.04, 1.0, 2, 0, 0}, 3},
                      SceneCase{"small_chart_offcentre", {1500, 1000, 0.7, 0.5, 0, 1.0, 2, 0.08, -0.06}, 3},
                      SceneCase{"chart_larger_than_frame", {1500, 1000, 1.3, -1, 0, 1.2, 2, 0.02, 0.02}, 3}),
    [](const ::testing::TestParamInfo<SceneCase>& scene) { return std::string(scene.param.name); });

// The photograph read in place (a 24-bit or an 8-bit BMP file mapped), as colour planes, or as a grey
// picture: the same chart and boxes. Above 1100 rows the full-resolution picture is not copied but
// read where it is needed, so this height takes that road.
TEST(PictureSources, EveryWayOfReadingAPhotographLocatesTheSameChart) {
    const synth::ChartScene scene = synth::ChartScene::framed(1650, 1150, 0.95);
    const Picture picture = testing::renderedChart(scene).picture;
    TempFolder folder;
    const std::string colour = folder.file("colour.bmp");
    const std::string grey = folder.file("grey.bmp");
    writeFile(colour, bmpBytes(picture, 24));
    writeFile(grey, bmpBytes(picture, 8));
    const MappedPicture mappedColour = MappedPicture::open(colour);
    const MappedPicture mappedGrey = MappedPicture::open(grey);
    ASSERT_TRUE(mappedColour.accepted());
    ASSERT_TRUE(mappedGrey.accepted());
    ASSERT_EQ(mappedGrey.pixelBytes(), 1);
    BytePlane red(picture.width, picture.height), green(picture.width, picture.height), blue(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            red.rowData(y)[x] = picture.at(x, y).red;
            green.rowData(y)[x] = picture.at(x, y).green;
            blue.rowData(y)[x] = picture.at(x, y).blue;
        }
    const GreyImage greyImage = greyOf(picture);
    const chart::ChartLocation reference = chart::locateChart(greyImage, centralNames());
    ASSERT_TRUE(reference.found);
    ASSERT_EQ(reference.wedges.size(), 6u);
    const std::vector<std::pair<const char*, chart::ChartLocation>> others{
        {"mapped colour", chart::locateChart(mappedColour.pictureSource(), centralNames())},
        {"mapped grey", chart::locateChart(mappedGrey.pictureSource(), centralNames())},
        {"planes", chart::locateChart(red, green, blue, centralNames())}};
    for (const auto& [name, location] : others) {
        ASSERT_TRUE(location.found) << name;
        EXPECT_NEAR(location.chartHeight, reference.chartHeight, 0.01) << name;
        ASSERT_EQ(location.wedges.size(), reference.wedges.size()) << name;
        for (std::size_t i = 0; i < location.wedges.size(); ++i) {
            EXPECT_LT(boxError(location.wedges[i], reference.wedges[i]), 0.05) << name << " " << location.wedges[i].name;
            EXPECT_EQ(location.wedges[i].ok, reference.wedges[i].ok) << name << " " << location.wedges[i].name;
        }
    }
    // A row read from the mapped file is the picture's row.
    std::vector<std::uint8_t> r(static_cast<std::size_t>(picture.width)), g(r.size()), b(r.size());
    mappedColour.pictureSource().colourRow(17, r.data(), g.data(), b.data());
    for (int x = 0; x < picture.width; x += 97) {
        EXPECT_EQ(r[static_cast<std::size_t>(x)], picture.at(x, 17).red);
        EXPECT_EQ(b[static_cast<std::size_t>(x)], picture.at(x, 17).blue);
    }
}

// A mark painted near D5's wide end, in chart units of the wedge: along from its wide end, across
// beyond the model's outer edge (the real photograph's bars stand like this beside D5).
struct MarkCase {
    const char* name;
    double alongFrom, alongTo;    // chart units, negative before the wide end
    double acrossFrom, acrossTo;  // chart units beyond the wide end's outer edge, on the right side
    bool ok;                      // the box stays measurable
};

class MarkNearTheWideEnd : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkNearTheWideEnd, TheBoxKeepsClearOfItOrSaysWhy) {
    const MarkCase& c = GetParam();
    synth::ChartScene scene = synth::ChartScene::framed(1800, 1200, 1.0);
    synth::RenderedChart rendered = testing::renderedChart(scene);
    const chart::ModelWedge& d5 = *chart::chartModel().wedge("D5");
    const double half = d5.halfWidthAt(0);
    const double pixel = 1.0 / rendered.pose.scaleAt(d5.wide);
    // Paint every pixel whose chart point falls inside the mark.
    for (int y = 0; y < scene.height; ++y)
        for (int x = 0; x < scene.width; ++x) {
            const chart::Point p = rendered.pose.unmap({x + 0.5, y + 0.5});
            const double du = p.u - d5.wide.u, dv = p.v - d5.wide.v;
            const double along = du * d5.axis.u + dv * d5.axis.v;
            const double across = -du * d5.axis.v + dv * d5.axis.u - half;
            if (along >= c.alongFrom && along <= c.alongTo && across >= c.acrossFrom && across <= c.acrossTo)
                rendered.picture.at(x, y) = {25, 25, 25};
        }
    const chart::ChartLocation location = chart::locateChart(greyOf(rendered.picture), {"D5"});
    ASSERT_TRUE(location.found);
    ASSERT_EQ(location.wedges.size(), 1u);
    const chart::WedgeBox& box = location.wedges.front();
    EXPECT_EQ(box.ok, c.ok) << c.name;
    const bool cramped = std::find(box.notes.begin(), box.notes.end(), chart::WedgeNote::marksTooClose) != box.notes.end();
    EXPECT_EQ(cramped, !c.ok) << c.name;
    if (c.ok) {
        // The box's right side and its top, in the wedge's own terms, stay 2.5 pixels off the mark.
        const chart::Point corner = location.pose.unmap(box.outline[1]);
        const double du = corner.u - d5.wide.u, dv = corner.v - d5.wide.v;
        const double along = du * d5.axis.u + dv * d5.axis.v;
        const double across = -du * d5.axis.v + dv * d5.axis.u - half;
        const bool besideIt = c.alongTo > along;  // the mark reaches into the box's rows
        if (besideIt) {
            EXPECT_LE(across, c.acrossFrom - 2.0 * pixel) << c.name;
        }
        if (c.acrossFrom < 0) {
            // Straight before the wide end: the box starts after the mark.
            EXPECT_GE(along, c.alongTo + 2.0 * pixel) << c.name;
        }
        // The box still holds the wedge's wide end with a row of paper before it.
        EXPECT_LE(along, -1.5 * pixel) << c.name;
        EXPECT_GE(across, 0.0) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Marks, MarkNearTheWideEnd,
    // At 1200 pixels a pixel is 0.00083; the usual margins are 0.0072 before and 0.0036 beside.
    ::testing::Values(MarkCase{"bar_beside_the_wide_end", -0.02, -0.001, 0.0045, 0.02, true},
                      MarkCase{"bar_against_the_first_rows", -0.02, -0.0045, 0.0008, 0.02, false},
                      MarkCase{"mark_before_the_wide_end", -0.02, -0.0065, -0.03, 0.0, true},
                      // A tick of the scale beside D5, as on the photograph at 1000 rows: it ends 4
                      // pixels before the wide end, 2.4 beyond its edge, beside the box's paper only.
                      MarkCase{"tick_beside_the_paper_only", -0.02, -0.0035, 0.0020, 0.02, true}),
    [](const ::testing::TestParamInfo<MarkCase>& mark) { return std::string(mark.param.name); });

// A pose a few pixels off the printed D9 (as the shared photograph's print stands 6 pixels across from
// the model's place, and a spurious lens term moved the pose by 3 or 4 more): the box follows the
// wedge's own lines, so that both outer lines lie inside it with paper past them, and keeps a row of
// paper before the wide end, whichever way the pose is off.
struct PoseOffCase {
    const char* name;
    double x, y;  // pixels the pose is moved by
};

std::ostream& operator<<(std::ostream& out, const PoseOffCase& c) { return out << c.name; }

class PoseOffTheWedge : public ::testing::TestWithParam<PoseOffCase> {};

// Checks that the located box of a 45-degree wedge, with the pose moved by a case's pixels, holds both
// outer lines where the drawing put them with half a pixel of paper past them, and a pixel of paper
// before the wide end.
void expectBoxHoldsBothOuterLines(const PoseOffCase& c, const char* name) {
    // At 1200 pixels a pixel is 0.00083 and the usual side 0.003, 3.6 pixels.
    synth::ChartScene scene = synth::ChartScene::framed(1800, 1200, 1.0);
    scene.printed = true;
    const synth::RenderedChart rendered = testing::renderedChart(scene);
    const GreyImage grey = greyOf(rendered.picture);
    const PictureSource source = PictureSource::of(grey);
    const chart::Pyramid pyramid = chart::buildPyramid(source);
    const chart::FlatPicture flat = pyramid.full(source);
    chart::Pose moved = rendered.pose;
    for (std::size_t k = 0; k < 3; ++k) {
        moved.h[k] += c.x * moved.h[6 + k];
        moved.h[3 + k] += c.y * moved.h[6 + k];
    }
    const chart::ModelWedge& wedge = *chart::chartModel().wedge(name);
    const chart::WedgeBox box = chart::locatedBox(flat, moved, wedge, scene.width, scene.height);
    EXPECT_TRUE(box.ok) << name << " " << c.name;
    // The box's wide-end corners in the wedge's own terms, where the drawing put it.
    const double half = wedge.halfWidthAt(0);
    const double pixel = 1.0 / rendered.pose.scaleAt(wedge.wide);
    for (std::size_t corner : {0u, 1u}) {
        const chart::Point p = rendered.pose.unmap(box.outline[corner]);
        const double du = p.u - wedge.wide.u, dv = p.v - wedge.wide.v;
        const double along = du * wedge.axis.u + dv * wedge.axis.v;
        const double across = -du * wedge.axis.v + dv * wedge.axis.u;
        EXPECT_GE(std::abs(across), half + 0.5 * pixel) << name << " " << c.name << (corner == 0 ? ": left" : ": right");
        EXPECT_LE(along, -pixel) << name << " " << c.name;
    }
}

TEST_P(PoseOffTheWedge, D9sBoxHoldsBothOuterLines) { expectBoxHoldsBothOuterLines(GetParam(), "D9"); }

// D5's wide end stands close to the bars beside it: with the pose a few pixels towards them its box
// stands in from the model's edge on their side, as far as its lines leave room, or starts later.
TEST_P(PoseOffTheWedge, D5sBoxHoldsBothOuterLines) { expectBoxHoldsBothOuterLines(GetParam(), "D5"); }

// D9's axis runs down and to the right: (-2.8, 2.8) moves the pose 4 pixels across to its right,
// (2.8, -2.8) to its left, (2.8, 2.8) along it. D5's runs down and to the left: (2.8, 2.8) and
// (-2.8, -2.8) move the pose across it, (2.8, -2.8) back along it, before its wide end.
INSTANTIATE_TEST_SUITE_P(Moves, PoseOffTheWedge,
                         ::testing::Values(PoseOffCase{"none", 0, 0}, PoseOffCase{"across_right", -2.83, 2.83},
                                           PoseOffCase{"across_left", 2.83, -2.83}, PoseOffCase{"along", 2.83, 2.83},
                                           PoseOffCase{"back", -2.83, -2.83}, PoseOffCase{"right_by_3", 3, 0},
                                           PoseOffCase{"down_by_3", 0, 3}),
                         [](const ::testing::TestParamInfo<PoseOffCase>& c) { return std::string(c.param.name); });

// Shapes judged before any search. The refused pictures have no pixels at all: a shape that is
// refused must be judged by its size alone, and one that reached the search would fault on the first
// pixel it read.
struct ShapeCase {
    const char* name;
    int width;
    int height;
    chart::ShapeRefusal refusal;
    MessageKey message;  // what the command line and the windows say about it
};

class PictureShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PictureShape, IsRefusedUnsearchedOnlyWhenNoReadableChartFits) {
    const ShapeCase& c = GetParam();
    EXPECT_EQ(chart::shapeRefusal(c.width, c.height), c.refusal) << c.name;
    EXPECT_EQ(chart::shapeRefusalMessage(c.refusal), c.message) << c.name;
    if (c.refusal == chart::ShapeRefusal::none) return;
    const PictureSource noPixels = PictureSource::interleaved(nullptr, 0, c.width, c.height, 1, 0, 0, 0);
    const chart::ChartLocation location = chart::locateChart(noPixels, centralNames());
    EXPECT_EQ(location.refusal, c.refusal) << c.name;
    EXPECT_FALSE(location.found) << c.name;
    EXPECT_TRUE(location.wedges.empty()) << c.name;
}

using Refusal = chart::ShapeRefusal;
INSTANTIATE_TEST_SUITE_P(
    Shapes, PictureShape,
    ::testing::Values(ShapeCase{"strip_32767x95", 32767, 95, Refusal::tooWide, MessageKey::chartShapeTooWide},
                      ShapeCase{"strip_8000x95", 8000, 95, Refusal::tooWide, MessageKey::chartShapeTooWide},
                      ShapeCase{"strip_3072x40", 3072, 40, Refusal::tooSmall, MessageKey::chartShapeTooSmall},
                      ShapeCase{"panorama_9_to_1", 1800, 200, Refusal::tooWide, MessageKey::chartShapeTooWide},
                      ShapeCase{"column_95x32767", 95, 32767, Refusal::tooTall, MessageKey::chartShapeTooTall},
                      ShapeCase{"column_7_to_1", 300, 2100, Refusal::tooTall, MessageKey::chartShapeTooTall},
                      ShapeCase{"lower_than_the_smallest_chart_framed_large", 114, 76, Refusal::tooSmall, MessageKey::chartShapeTooSmall},
                      ShapeCase{"narrower_than_the_smallest_chart_middle", 51, 200, Refusal::tooSmall, MessageKey::chartShapeTooSmall},
                      ShapeCase{"one_pixel", 1, 1, Refusal::tooSmall, MessageKey::chartShapeTooSmall},
                      // A chart filling 30 % of a 4:3 or a 3:2 frame, of a turned phone's 9:16, the
                      // largest chart turned by 10 degrees in a frame it fills 30 % of, the smallest
                      // readable chart framed at 130 %, and the middle of the least framed chart in a
                      // frame just wide enough for it.
                      ShapeCase{"four_three", 4000, 3000, Refusal::none, MessageKey::chartNotFound},
                      ShapeCase{"three_two", 6000, 4000, Refusal::none, MessageKey::chartNotFound},
                      ShapeCase{"portrait_nine_sixteen", 1080, 1920, Refusal::none, MessageKey::chartNotFound},
                      ShapeCase{"panorama_8_to_1", 1600, 200, Refusal::none, MessageKey::chartNotFound},
                      ShapeCase{"smallest_readable_chart_framed_large", 116, 77, Refusal::none, MessageKey::chartNotFound},
                      ShapeCase{"column_6_to_1", 300, 1800, Refusal::none, MessageKey::chartNotFound}),
    [](const ::testing::TestParamInfo<ShapeCase>& shape) { return std::string(shape.param.name); });

// Charts in frames of every accepted kind are still found, at the height they were drawn with: wide
// panoramas (the widest search a level of their own below 96 rows), a tall frame showing the chart's
// middle, and the smallest chart a value is read from.
class AcceptedShape : public ::testing::TestWithParam<SceneCase> {};

TEST_P(AcceptedShape, StillHoldsAChartThatIsFound) {
    const SceneCase& c = GetParam();
    const synth::ChartScene scene = c.conditions.scene();
    const synth::RenderedChart rendered = testing::renderedChart(scene);
    const chart::ChartLocation location = chart::locateChart(greyOf(rendered.picture), centralNames());
    EXPECT_EQ(location.refusal, chart::ShapeRefusal::none) << c.name;
    ASSERT_TRUE(location.found) << c.name;
    EXPECT_NEAR(location.chartHeight, scene.chartHeight, 0.01 * scene.chartHeight) << c.name;
    EXPECT_NEAR(location.rotation, c.conditions.rotation, 0.2) << c.name;
    EXPECT_EQ(location.wedges.size(), 6u) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Frames, AcceptedShape,
    ::testing::Values(SceneCase{"four_three", {480, 360, 0.65, 1, 0, 0.8, 1, 0, 0}, 0},
                      SceneCase{"panorama_2_to_1", {960, 480, 0.9, -2, 0, 0.8, 1, 0, 0}, 0},
                      SceneCase{"panorama_8_to_1", {1600, 200, 1.0, 1, 0, 0.8, 1, 0, 0}, 0},
                      SceneCase{"strip_5_to_1_below_96_rows", {480, 95, 1.2, 0, 0, 0.5, 1, 0, 0}, 0},
                      SceneCase{"portrait_chart_middle", {240, 400, 1.0, 0, 0, 0.8, 1, 0, 0}, 0},
                      SceneCase{"smallest_readable_chart", {156, 104, 1.0, 0, 0, 0.5, 1, 0, 0}, 0}),
    [](const ::testing::TestParamInfo<SceneCase>& scene) { return std::string(scene.param.name); });

// The one normalised correlation of a template with a picture, on a picture whose pixel centres the
// template's points land on: the picture is a + b x the template's pattern there. The pattern repeats
// every 5 pixels across, so a template moved by 30 pixels still matches where it lands.
struct CorrelationCase {
    const char* name;
    float a, b;
    double moved;   // pixels to the right
    double least;   // the share of the points that must land inside
    double correlation;
};
void PrintTo(const CorrelationCase& c, std::ostream* out) { *out << c.name; }

class TemplateCorrelation : public ::testing::TestWithParam<CorrelationCase> {};

TEST_P(TemplateCorrelation, GivesTheKnownAnswer) {
    const CorrelationCase& c = GetParam();
    constexpr int side = 40;
    auto pattern = [](int x, int y) { return static_cast<float>((7 * x + 3 * y) % 5) / 4.0f; };
    GreyImage picture(side, side);
    std::vector<chart::TemplatePoint> points;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            picture.at(x, y) = c.a + c.b * pattern(x, y);
            points.push_back({{x + 0.5, y + 0.5}, pattern(x, y)});
        }
    auto place = [&](chart::Point p) { return chart::PixelPoint{p.u + c.moved, p.v}; };
    EXPECT_NEAR(chart::correlation(picture, points, place, c.least), c.correlation, 1e-9) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    KnownAnswers, TemplateCorrelation,
    ::testing::Values(CorrelationCase{"the_template_itself", 0, 1, 0, 0.5, 1},
                      CorrelationCase{"brighter_with_more_contrast", 20, 3, 0, 0.5, 1},
                      CorrelationCase{"inverted", 1, -1, 0, 0.5, -1},
                      CorrelationCase{"inverted_and_fainter", 200, -0.25f, 0, 0.5, -1},
                      // A flat picture correlates with nothing: the answer for no match, -1.
                      CorrelationCase{"flat_picture", 0.5f, 0, 0, 0.5, -1},
                      // 9 of the 40 columns land inside: too few for half, enough for a fifth.
                      CorrelationCase{"too_little_inside", 0, 1, 30, 0.5, -1},
                      CorrelationCase{"enough_inside_for_a_lower_share", 0, 1, 30, 0.2, 1}),
    [](const ::testing::TestParamInfo<CorrelationCase>& row) { return std::string(row.param.name); });

// A cross's arm read to its narrow end gives the arm's top frequency; the central wedges' scale
// would read it twice too high. The central entries keep their values.
TEST(CrossArmGeometry, AnArmReadToItsEndGivesItsTopFrequency) {
    struct Case {
        int lines;
        double top;         // the arm's top frequency
        double centralTop;  // the central wedge's of as many lines
    };
    const std::int16_t pictureHeight = 2000;
    const auto armLength = static_cast<std::int16_t>(0.15 * pictureHeight);
    for (const Case& c : {Case{5, 600, 600}, Case{9, 1000, 2000}}) {
        const auto arm = wedgeScale({c.lines, Direction::straight, WedgeFamily::crossArm});
        ASSERT_TRUE(arm.has_value());
        EXPECT_EQ(resolutionFor(*arm, 0, armLength, armLength, pictureHeight, 1.0f), c.top) << c.lines;
        const auto central = wedgeScale({c.lines, Direction::straight});
        ASSERT_TRUE(central.has_value());
        // Half the central length: read as a central wedge it comes out twice that wedge's top.
        EXPECT_EQ(resolutionFor(*central, 0, armLength, armLength, pictureHeight, 1.0f), 2 * c.centralTop) << c.lines;
    }
    EXPECT_FALSE(wedgeScale({5, Direction::slant45, WedgeFamily::crossArm}).has_value());
    const auto v9 = wedgeScale({9, Direction::straight});
    EXPECT_EQ(v9->start, 500);
    EXPECT_EQ(v9->span, 1500);
    EXPECT_DOUBLE_EQ(v9->divisor, 10.0 / 3.0);
}

}  // namespace
}  // namespace lumik::testing
