// The locator's shortcuts against the plain ways they stand for, bit for bit: the model's cells against
// every mark tested, the flattened picture's spans and window against reading the paper and the
// picture, the coarse search against scoring each position alone, and the climb's correlation of a
// template wholly inside against correlation().
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/chart/chart_locator.h"
#include "core/chart/chart_model.h"
#include "core/chart/chart_pyramid.h"
#include "core/chart/chart_search.h"
#include "core/shell/job_crew.h"
#include "synth/chart_renderer.h"
#include "tests/support/chart_pictures.h"

namespace lumik::testing {
namespace {

using chart::ChartModel;
using chart::Point;

// Points on and beside every edge the cells are made of: the marks' bounding boxes and the cells' own
// borders, one representable step either way.
std::vector<Point> edgePoints(const ChartModel& model) {
    std::vector<double> us, vs;
    const auto add = [&](Point low, Point high) {
        for (const double u : {low.u, high.u})
            for (const double d : {-1.0, 0.0, 1.0}) us.push_back(std::nextafter(u, u + d));
        for (const double v : {low.v, high.v})
            for (const double d : {-1.0, 0.0, 1.0}) vs.push_back(std::nextafter(v, v + d));
    };
    for (const chart::Shape& s : model.shapes) add(s.low, s.high);
    for (const chart::Shape& s : model.crossCentres) add(s.low, s.high);
    for (const chart::ModelWedge& w : model.wedges) add(w.low, w.high);
    for (const chart::Tick& t : model.ticks) add(t.min, t.max);
    for (int k = 0; k <= ChartModel::markColumns; ++k) {
        const double u = k / ChartModel::markCellsPerUnit - ChartModel::markReachU;
        for (const double d : {-1.0, 0.0, 1.0}) us.push_back(std::nextafter(u, u + d));
    }
    for (int k = 0; k <= ChartModel::markRows; ++k) {
        const double v = k / ChartModel::markCellsPerUnit - ChartModel::markReachV;
        for (const double d : {-1.0, 0.0, 1.0}) vs.push_back(std::nextafter(v, v + d));
    }
    // Every u of an edge with a spread of v, and every v of an edge with a spread of u.
    std::vector<Point> points;
    for (const double u : us)
        for (double v = -0.6; v <= 0.6; v += 0.0031) points.push_back({u, v});
    for (const double v : vs)
        for (double u = -1.1; u <= 1.1; u += 0.0031) points.push_back({u, v});
    return points;
}

TEST(ModelCells, BlackIsWhatEveryMarkTestedSays) {
    const ChartModel& model = chart::chartModel();
    std::vector<Point> points = edgePoints(model);
    for (double v = -0.62; v <= 0.62; v += 0.0013)
        for (double u = -1.12; u <= 1.12; u += 0.0013) points.push_back({u, v});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Point p : {Point{nan, 0}, Point{0, nan}, Point{5, 0}, Point{0, -3}, Point{1.0, 0.5}, Point{-1.0, -0.5}}) {
        points.push_back(p);
    }
    std::size_t black = 0, disagree = 0;
    for (const Point p : points) {
        const bool all = model.blackOfAll(p);
        black += all ? 1 : 0;
        if (model.black(p) != all && ++disagree <= 5) ADD_FAILURE() << "at u " << p.u << " v " << p.v << ": black " << !all;
    }
    EXPECT_EQ(disagree, 0u);
    // Both answers were asked for, many times.
    EXPECT_GT(black, points.size() / 50);
    EXPECT_LT(black, points.size() - points.size() / 50);
}

TEST(ModelCells, ABoxClearOfMarksHoldsNoBlackPoint) {
    const ChartModel& model = chart::chartModel();
    std::mt19937 random(12233);
    std::uniform_real_distribution<double> u(-1.05, 1.05), v(-0.55, 0.55), size(0.0005, 0.03);
    int clear = 0, marked = 0;
    for (int box = 0; box < 4000; ++box) {
        const Point low{u(random), v(random)};
        const Point high{low.u + size(random), low.v + size(random)};
        if (!model.clearOf(low, high)) {
            ++marked;
            continue;
        }
        ++clear;
        for (int j = 0; j <= 8; ++j)
            for (int i = 0; i <= 8; ++i) {
                const Point p{i == 8 ? high.u : low.u + (high.u - low.u) * i / 8, j == 8 ? high.v : low.v + (high.v - low.v) * j / 8};
                EXPECT_FALSE(model.blackOfAll(p)) << "in the clear box from " << low.u << ", " << low.v;
            }
    }
    EXPECT_GT(clear, 200);
    EXPECT_GT(marked, 200);
}

// A picture of w x h values from 0 to 255, and a paper of pw x ph values from 1 to 300.
GreyImage noisy(int w, int h, float low, float high, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(low, high);
    GreyImage picture(w, h);
    for (float& p : picture.pixels) p = value(random);
    return picture;
}

// The pyramid's first reduction shared by several threads, a band of rows each, gives every level and
// the paper float for float as one thread does: a picture kept whole (its first level unreduced) and
// one reduced by 4, whose bands do not fall on whole blocks of 64 rows.
TEST(PyramidBands, GiveTheLevelsOfOneThread) {
    for (const auto& [width, height] : {std::pair{900, 700}, std::pair{2403, 4397}}) {
        const GreyImage picture = noisy(width, height, 0.1f, 1.0f, 11);
        const chart::Pyramid alone = chart::buildPyramid(PictureSource::of(picture), 1);
        ASSERT_EQ(alone.first, width > 1000 ? 2 : 0);
        for (const unsigned jobs : {2u, 3u, 8u}) {
            const chart::Pyramid shared = chart::buildPyramid(PictureSource::of(picture), jobs);
            ASSERT_EQ(shared.first, alone.first);
            ASSERT_EQ(shared.levels.size(), alone.levels.size());
            for (std::size_t k = static_cast<std::size_t>(alone.first); k < alone.levels.size(); ++k) {
                EXPECT_EQ(shared.levels[k].pixels, alone.levels[k].pixels) << width << " level " << k << " jobs " << jobs;
            }
            EXPECT_EQ(shared.paper.pixels, alone.paper.pixels) << width << " jobs " << jobs;
        }
    }
}

// The whole location shared by several threads (the pyramid's bands, the coarse search's sizes, the
// templates' rows, the climb's trials, the edge fit's samples, the mirror check's samples and the
// wedges' boxes) gives what one thread gives, to the last bit: the pose, and every box of the six
// central wedges and the crosses' arms in the order named. On a level chart, through a lens whose
// radial term the fit keeps (its edges counted on both poses), and in a mirror (not found).
struct SharedScene {
    const char* name;
    double barrel;
    bool mirrored;
};

class LocatorJobs : public ::testing::TestWithParam<SharedScene> {};

TEST_P(LocatorJobs, GiveTheLocationOfOneThread) {
    synth::ChartScene scene = synth::ChartScene::framed(2400, 1600, 0.9);
    scene.barrel = GetParam().barrel;
    scene.mirrored = GetParam().mirrored;
    const synth::Picture rendered = renderedChart(scene).picture;
    GreyImage grey(rendered.width, rendered.height);
    for (int y = 0; y < rendered.height; ++y)
        for (int x = 0; x < rendered.width; ++x) grey.at(x, y) = rendered.at(x, y).green;
    std::vector<std::string> names;
    for (const chart::ModelWedge& wedge : chart::chartModel().wedges) names.push_back(wedge.name);
    chart::SearchEffort one;
    const chart::ChartLocation alone = chart::locateChart(PictureSource::of(grey), names, one);
    ASSERT_EQ(alone.found, !GetParam().mirrored);
    // The scene holds what it is meant to show: the lens's term kept, or none.
    EXPECT_EQ(alone.pose.lens.radial != 0, GetParam().barrel != 0);
    for (const unsigned jobs : {3u, 4u}) {
        chart::SearchEffort shared;
        shared.jobs = jobs;
        const chart::ChartLocation many = chart::locateChart(PictureSource::of(grey), names, shared);
        ASSERT_EQ(many.found, alone.found) << jobs << " jobs";
        EXPECT_EQ(many.pose.h, alone.pose.h) << jobs << " jobs";
        EXPECT_EQ(many.pose.lens.radial, alone.pose.lens.radial) << jobs << " jobs";
        EXPECT_EQ(many.score, alone.score) << jobs << " jobs";
        EXPECT_EQ(many.edgeRms, alone.edgeRms) << jobs << " jobs";
        EXPECT_EQ(many.edgeFraction, alone.edgeFraction) << jobs << " jobs";
        ASSERT_EQ(many.wedges.size(), alone.wedges.size());
        if (!alone.found) continue;
        ASSERT_EQ(many.wedges.size(), names.size());
        for (std::size_t i = 0; i < names.size(); ++i) {
            const chart::WedgeBox& a = alone.wedges[i];
            const chart::WedgeBox& b = many.wedges[i];
            EXPECT_EQ(b.name, names[i]);
            EXPECT_EQ(b.name, a.name);
            EXPECT_EQ(b.ok, a.ok) << names[i];
            EXPECT_EQ(b.notes, a.notes) << names[i];
            for (std::size_t k = 0; k < 4; ++k) {
                EXPECT_EQ(b.outline[k].x, a.outline[k].x) << names[i] << " corner " << k;
                EXPECT_EQ(b.outline[k].y, a.outline[k].y) << names[i] << " corner " << k;
            }
            EXPECT_EQ(b.select.x1, a.select.x1) << names[i];
            EXPECT_EQ(b.select.y1, a.select.y1) << names[i];
            EXPECT_EQ(b.select.x2, a.select.x2) << names[i];
            EXPECT_EQ(b.select.y2, a.select.y2) << names[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, LocatorJobs,
                         ::testing::Values(SharedScene{"level", 0, false}, SharedScene{"lens", 0.05, false},
                                           SharedScene{"mirrored", 0, true}),
                         [](const ::testing::TestParamInfo<SharedScene>& scene) { return std::string(scene.param.name); });

// The templates made row by row on a crew are the ones made on one thread, point for point.
TEST(TemplateRows, GiveTheTemplateOfOneThread) {
    for (const double step : {0.04, 0.012}) {
        const std::vector<chart::TemplatePoint> alone = chart::chartTemplate(step);
        const std::vector<chart::TemplatePoint> shared = chart::chartTemplate(step, JobCrew(5));
        ASSERT_EQ(shared.size(), alone.size()) << step;
        for (std::size_t i = 0; i < alone.size(); ++i) {
            ASSERT_EQ(shared[i].p.u, alone[i].p.u) << step << " point " << i;
            ASSERT_EQ(shared[i].p.v, alone[i].p.v) << step << " point " << i;
            ASSERT_EQ(shared[i].value, alone[i].value) << step << " point " << i;
        }
    }
}

struct FlatCase {
    int width, height, paperWidth, paperHeight;
    double paperScale;
};

class FlatPictures : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatPictures, ReadThePaperAsItsOwnSampleDoes) {
    const FlatCase c = GetParam();
    const GreyImage picture = noisy(c.width, c.height, 0, 255, 1);
    const GreyImage paper = noisy(c.paperWidth, c.paperHeight, 1, 300, 2);
    const chart::FlatPicture flat(PictureSource::of(picture), &paper, c.paperScale);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const float plain = picture.at(x, y) / paper.sample((x + 0.5) * c.paperScale, (y + 0.5) * c.paperScale);
            ASSERT_EQ(flat.at(x, y), plain) << "at " << x << ", " << y;
        }
}

TEST_P(FlatPictures, AWindowSamplesAsThePictureDoes) {
    const FlatCase c = GetParam();
    const GreyImage picture = noisy(c.width, c.height, 0, 255, 3);
    const GreyImage paper = noisy(c.paperWidth, c.paperHeight, 1, 300, 4);
    const chart::FlatPicture flat(PictureSource::of(picture), &paper, c.paperScale);
    // Inside the picture, over its corner, beyond it, and empty.
    struct Rectangle {
        int left, top, right, bottom;
    };
    for (const Rectangle r : {Rectangle{3, 2, c.width / 2, c.height / 2}, Rectangle{-5, -5, 4, 3},
                              Rectangle{c.width - 4, c.height - 3, c.width + 9, c.height + 9}, Rectangle{6, 6, 2, 2}}) {
        chart::FlatWindow window(flat, r.left, r.top, r.right, r.bottom);
        // Twice over the same points: the second time from the remembered pixels.
        for (int pass = 0; pass < 2; ++pass)
            for (double y = -2.0; y <= c.height + 2.0; y += 0.37)
                for (double x = -2.0; x <= c.width + 2.0; x += 0.41) {
                    ASSERT_EQ(window.sample(x, y), flat.sample(x, y)) << "at " << x << ", " << y << " pass " << pass;
                }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, FlatPictures,
                         ::testing::Values(FlatCase{37, 23, 5, 3, 5.0 / 37}, FlatCase{64, 40, 8, 5, 0.125},
                                           FlatCase{30, 50, 9, 14, 0.3}, FlatCase{17, 11, 17, 11, 1.0}));

// The coarse search as it scores each position alone, in the positions' order: what its shortcuts must
// give bit for bit.
std::vector<chart::CoarseMatch> coarseOneByOne(const GreyImage& coarse, const chart::SearchEffort& effort, chart::CoarsePoses poses) {
    const std::vector<chart::TemplatePoint> points = chart::chartTemplate(effort.coarseStep);
    const double angles[] = {-9.0, -6.0, -3.0, 0.0, 3.0, 6.0, 9.0, 171.0, 174.0, 177.0, 180.0, 183.0, 186.0, 189.0};
    std::vector<chart::CoarseMatch> best(4);
    const int x0 = static_cast<int>(0.15 * coarse.width), x1 = static_cast<int>(0.85 * coarse.width);
    const int y0 = static_cast<int>(0.15 * coarse.height), y1 = static_cast<int>(0.85 * coarse.height);
    const double least = chart::coarseLeastInside * static_cast<double>(points.size());
    for (double scale = 0.28 * coarse.height; scale <= 1.45 * coarse.height; scale *= effort.scaleFactor) {
        for (const double angle : angles) {
            const int kind = (angle > 90 ? 2 : 0) + (scale < 0.6 * coarse.height ? 1 : 0);
            if ((kind == 0) != (poses == chart::CoarsePoses::usual)) continue;
            const double c = std::cos(angle * chart::degree) * scale, s = std::sin(angle * chart::degree) * scale;
            std::vector<int> dx, dy;
            int lowX = 0, highX = 0, lowY = 0, highY = 0;
            for (const chart::TemplatePoint& t : points) {
                dx.push_back(static_cast<int>(std::lround(c * t.p.u - s * t.p.v)));
                dy.push_back(static_cast<int>(std::lround(s * t.p.u + c * t.p.v)));
                lowX = std::min(lowX, dx.back());
                highX = std::max(highX, dx.back());
                lowY = std::min(lowY, dy.back());
                highY = std::max(highY, dy.back());
            }
            for (int y = y0; y <= y1; y += effort.positionStep)
                for (int x = x0; x <= x1; x += effort.positionStep) {
                    chart::CorrelationSums sums;
                    if (x + lowX >= 1 && x + highX <= coarse.width - 2 && y + lowY >= 1 && y + highY <= coarse.height - 2) {
                        float tf = 0, ff = 0, ft = 0;
                        double allT = 0, allTT = 0;
                        for (std::size_t i = 0; i < points.size(); ++i) {
                            const float f = coarse.at(x + dx[i], y + dy[i]);
                            tf += f;
                            ff += f * f;
                            ft += points[i].value * f;
                            allT += points[i].value;
                            allTT += static_cast<double>(points[i].value) * points[i].value;
                        }
                        sums = {allT, tf, allTT, ff, ft, static_cast<double>(points.size())};
                    } else {
                        for (std::size_t i = 0; i < points.size(); ++i) {
                            const int px = x + dx[i], py = y + dy[i];
                            if (px < 1 || py < 1 || px > coarse.width - 2 || py > coarse.height - 2) continue;
                            const double f = coarse.at(px, py);
                            sums.st += points[i].value;
                            sums.stt += static_cast<double>(points[i].value) * points[i].value;
                            sums.sf += f;
                            sums.sff += f * f;
                            sums.stf += points[i].value * f;
                            sums.n += 1;
                        }
                        if (sums.n < least || sums.n < chart::leastCorrelatedPoints) continue;
                    }
                    const std::optional<double> score = sums.correlation();
                    chart::CoarseMatch& family = best[static_cast<std::size_t>(kind)];
                    if (score && *score > family.score) family = {{x + 0.5, y + 0.5, scale, angle * chart::degree}, *score};
                }
        }
    }
    std::vector<chart::CoarseMatch> found;
    for (const chart::CoarseMatch& match : best)
        if (match.score > -2) found.push_back(match);
    std::sort(found.begin(), found.end(), [](const chart::CoarseMatch& a, const chart::CoarseMatch& b) { return a.score > b.score; });
    return found;
}

struct CoarseCase {
    const char* name;
    int width, height;
    int positionStep;
    bool chart;  // the pyramid's last level of a rendered chart; else noise
};

class CoarseSearch : public ::testing::TestWithParam<CoarseCase> {};

TEST_P(CoarseSearch, ScoresEveryPositionAsAloneAndKeepsTheFirstBest) {
    const CoarseCase c = GetParam();
    GreyImage coarse = noisy(c.width, c.height, 0.2f, 1.1f, 5);
    if (c.chart) {
        const synth::Picture rendered = renderedChart(synth::ChartScene::framed(c.width * 8, c.height * 8, 0.9)).picture;
        GreyImage grey(rendered.width, rendered.height);
        for (int y = 0; y < rendered.height; ++y)
            for (int x = 0; x < rendered.width; ++x) grey.at(x, y) = rendered.at(x, y).green;
        coarse = chart::buildPyramid(PictureSource::of(grey)).coarse();
    }
    chart::SearchEffort effort;
    effort.positionStep = c.positionStep;
    for (const chart::CoarsePoses poses : {chart::CoarsePoses::usual, chart::CoarsePoses::unusual}) {
        const std::vector<chart::CoarseMatch> plain = coarseOneByOne(coarse, effort, poses);
        // On one thread, and shared by four, a size and angle each.
        for (const unsigned jobs : {1u, 4u}) {
            effort.jobs = jobs;
            const std::vector<chart::CoarseMatch> quick = chart::coarseSearch(coarse, effort, poses);
            ASSERT_EQ(quick.size(), plain.size()) << jobs;
            ASSERT_FALSE(quick.empty());
            for (std::size_t k = 0; k < quick.size(); ++k) {
                EXPECT_EQ(quick[k].score, plain[k].score) << k << " jobs " << jobs;
                EXPECT_EQ(quick[k].pose.x, plain[k].pose.x) << k << " jobs " << jobs;
                EXPECT_EQ(quick[k].pose.y, plain[k].pose.y) << k << " jobs " << jobs;
                EXPECT_EQ(quick[k].pose.scale, plain[k].pose.scale) << k << " jobs " << jobs;
                EXPECT_EQ(quick[k].pose.angle, plain[k].pose.angle) << k << " jobs " << jobs;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, CoarseSearch,
                         ::testing::Values(CoarseCase{"chart3to2", 93, 62, 2, true}, CoarseCase{"chartStep1", 60, 40, 1, true},
                                           CoarseCase{"noiseStep3", 93, 62, 3, false}, CoarseCase{"noiseTall", 50, 90, 2, false},
                                           CoarseCase{"noiseWide", 130, 45, 2, false}),
                         [](const ::testing::TestParamInfo<CoarseCase>& level) { return std::string(level.param.name); });

TEST(ClimbCorrelation, IsCorrelationWhereverTheTemplateLands) {
    const GreyImage picture = noisy(120, 80, 0, 1.2f, 6);
    const std::vector<chart::TemplatePoint> points = chart::chartTemplate(0.03);
    const chart::SummedTemplate summed(points);
    // A template large enough to be sampled on three threads, a piece of its points each, the sums
    // made in order.
    const std::vector<chart::TemplatePoint> fine = chart::chartTemplate(0.01);
    ASSERT_GT(fine.size(), 3 * 1024u);
    const JobCrew crew(3);
    int wholly = 0, partly = 0;
    // Centres across the picture and beyond its edges, at sizes whose template fits and does not.
    for (const double scale : {20.0, 60.0, 90.0, 140.0})
        for (const double angle : {-0.2, 0.0, 0.05, 3.1})
            for (double y = -10; y <= 90; y += 7.3)
                for (double x = -10; x <= 130; x += 6.9) {
                    const chart::Similarity at{x, y, scale, angle};
                    const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
                    auto place = [&](Point p) { return chart::PixelPoint{x + c * p.u - s * p.v, y + s * p.u + c * p.v}; };
                    const double plain = chart::correlation(picture, points, place, 0.5);
                    ASSERT_EQ(chart::similarityCorrelation(picture, summed, at, 0.5), plain) << x << ", " << y << " " << scale;
                    ASSERT_EQ(chart::sharedCorrelation(picture, fine, place, 0.5, crew), chart::correlation(picture, fine, place, 0.5))
                        << x << ", " << y << " " << scale;
                    bool inside = true;
                    for (const chart::TemplatePoint& t : points) {
                        const chart::PixelPoint q = place(t.p);
                        inside = inside && q.x >= 1 && q.y >= 1 && q.x <= picture.width - 1.0 && q.y <= picture.height - 1.0;
                    }
                    (inside ? wholly : partly) += 1;
                }
    EXPECT_GT(wholly, 20);
    EXPECT_GT(partly, 20);
}

}  // namespace
}  // namespace lumik::testing
