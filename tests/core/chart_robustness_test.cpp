// The whole chart read on the photographs testers take. The printed chart (scales, numerals and
// brackets beside every wedge) rendered at many sizes, blurred, noisy, saved as JPEG, turned, turned
// over, keystoned, framed small and large and cut by the frame: each wedge's value from the located box
// against the value of the box of the true pose, cut and measured the same way. Then the shared
// photograph and copies of it made here (saved as JPEG, shrunk, framed small, turned over) against
// the photograph itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/chart/chart_locator.h"
#include "core/chart/chart_pyramid.h"
#include "core/chart/chart_reading.h"
#include "core/picture/bmp_reader.h"
#include "synth/chart_renderer.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/chart_pictures.h"
#include "tests/support/core_road.h"
#include "tests/support/fake_host.h"
#include "tests/support/process.h"

namespace lumik::testing {
namespace {

std::vector<std::string> centralNames() {
    std::vector<std::string> names;
    for (const char* name : chart::centralWedgeNames()) names.emplace_back(name);
    return names;
}

// A BMP saved as JPEG at `quality` by cjpeg and decoded back by djpeg: the picture a camera or phone
// delivers, with its blocks and ringing.
std::string throughJpeg(const std::string& bmp, int quality, const TempFolder& folder, const std::string& name) {
    const std::string jpeg = folder.file(name + ".jpg");
    const std::string back = folder.file(name + ".jpeg.bmp");
    const ProgramOutput encoded = runProgram(LUMIK_CJPEG, {"-quality", std::to_string(quality), "-outfile", jpeg, bmp},
                                             folder.file("cjpeg.err"));
    EXPECT_EQ(encoded.exitCode, 0) << encoded.err;
    const ProgramOutput decoded = runProgram(LUMIK_DJPEG, {"-bmp", "-outfile", back, jpeg}, folder.file("djpeg.err"));
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    return back;
}

// The chart read from a photograph file (a BMP), as lumik chart reads it.
struct Read {
    TempFolder work;
    chart::CutSource cut;
    PictureReading planes;
    Session outer{englishCatalogue()};
    FakeHost fake{outer};
    chart::ChartReading reading;

    explicit Read(const std::string& photo) : cut(openedSource(photo, work)), planes(readBmpPicture(photo)) {
        reading = chart::readChart(englishCatalogue(), cut, source(), request(), fake, outer.shell);
    }
    PictureSource source() const { return PictureSource::of(planes.red, planes.green, planes.blue); }
    static chart::ChartRequest request() {
        chart::ChartRequest r;
        r.wedgeNames = centralNames();
        return r;
    }
    // The same photograph's wedges cut from the boxes of a known pose, and measured as the located
    // ones are.
    chart::ChartReading byPose(const chart::Pose& pose) {
        chart::ChartLocation truth = reading.location;
        truth.pose = pose;
        truth.chartHeight = pose.height();
        truth.wedges.clear();
        for (const std::string& name : centralNames())
            truth.wedges.push_back(chart::wedgeBox(pose, *chart::chartModel().wedge(name), planes.red.columns(), planes.red.rows()));
        return chart::measureChart(englishCatalogue(), cut, source(), truth, truth.wedges, request(), fake, outer.shell);
    }
};

const chart::ChartWedge* wedgeNamed(const chart::ChartReading& reading, const std::string& name) {
    const auto at = std::find_if(reading.wedges.begin(), reading.wedges.end(),
                                 [&](const chart::ChartWedge& w) { return w.box.name == name; });
    return at == reading.wedges.end() ? nullptr : &*at;
}

std::optional<double> valueOf(const chart::ChartWedge* wedge) {
    if (!wedge || !wedge->valued()) return std::nullopt;
    return wedge->reading.measure.resolutionValue;
}

// The pose of a chart drawn turned over: its points land where the drawing's pose puts the opposite
// points.
chart::Pose turnedOver(chart::Pose pose) {
    for (int k : {0, 1, 3, 4, 6, 7}) pose.h[static_cast<std::size_t>(k)] = -pose.h[static_cast<std::size_t>(k)];
    return pose;
}

struct Condition {
    const char* name;
    ChartConditions chart;
    bool upsideDown;
    int quality;  // JPEG quality, 0: the rendering as it is
    int leastValued;  // the wedges that give a value at least (the others are too fine for the size)
    std::vector<std::string> missing;  // the wedges the frame cuts off
    bool large;   // drawn in the default build only: too slow for the sanitizers
    // The lens's radial distortion (ChartScene::barrel): the true pose carries it, so the true boxes
    // follow the curved chart.
    double barrel = 0;
};

std::ostream& operator<<(std::ostream& out, const Condition& c) { return out << c.name; }

class PrintedChart : public ::testing::TestWithParam<Condition> {};

// Each wedge's value equals its true box's within 2 % or carries a flag; the chart is found wherever
// it is in view, and a wedge the frame cuts off is listed as missing.
TEST_P(PrintedChart, EveryWedgeReadsAsItsTrueBoxOrIsFlagged) {
    const Condition& c = GetParam();
#ifndef LUMIK_LARGE_RENDERINGS
    if (c.large) GTEST_SKIP() << "a large rendering: the default build reads it";
#endif
    synth::ChartScene scene = c.chart.scene();
    scene.upsideDown = c.upsideDown;
    scene.printed = true;
    scene.barrel = c.barrel;
    const synth::RenderedChart rendered = renderedChart(scene);
    TempFolder folder;
    std::string photo = folder.file(std::string(c.name) + ".bmp");
    writeFile(photo, bmpBytes(rendered.picture));
    if (c.quality > 0) photo = throughJpeg(photo, c.quality, folder, c.name);
    Read read(photo);
    const chart::ChartReading& located = read.reading;
    if (c.leastValued == 0) {
        EXPECT_FALSE(located.location.found) << "no chart is in view";
        return;
    }
    ASSERT_TRUE(located.location.found);
    EXPECT_NEAR(std::abs(located.location.rotation), std::abs(c.upsideDown ? 180 - std::abs(c.chart.rotation) : c.chart.rotation), 0.2);
    for (const std::string& name : c.missing) {
        EXPECT_NE(std::find(located.missing.begin(), located.missing.end(), name), located.missing.end()) << name;
    }
    std::printf("%s radial term located %.4f true %.4f\n", c.name, located.location.pose.lens.radial, rendered.pose.lens.radial);
    // A chart drawn without distortion keeps the plain pose exactly; a distorted one gets its term, to
    // 2 % of it, the least the fit keeps (0.01) included.
    EXPECT_NEAR(located.location.pose.lens.radial, rendered.pose.lens.radial, 0.02 * std::abs(rendered.pose.lens.radial));
    const chart::ChartReading truth = read.byPose(c.upsideDown ? turnedOver(rendered.pose) : rendered.pose);
    int valued = 0;
    for (const std::string& name : centralNames()) {
        const chart::ChartWedge* wedge = wedgeNamed(located, name);
        const std::optional<double> value = valueOf(wedge);
        const std::optional<double> reference = valueOf(wedgeNamed(truth, name));
        std::string flags;
        if (wedge)
            for (const TrustCode code : wedge->flags) flags += std::string(" ") + trustCodeName(code);
        std::printf("%s %s located %s true %s%s\n", c.name, name.c_str(), value ? std::to_string(*value).c_str() : "-",
                    reference ? std::to_string(*reference).c_str() : "-", flags.c_str());
        if (!value) continue;
        ++valued;
        if (reference && wedge->flags.empty()) {
            EXPECT_LE(std::abs(*value - *reference), 0.02 * *reference) << name << " " << *value << " against " << *reference;
        }
    }
    EXPECT_GE(valued, c.leastValued);
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, PrintedChart,
    ::testing::Values(
        // Sizes: from 400 rows, where only the 5-line wedges resolve, up. (The 9-line wedges are too
        // fine for the scan's first rows at about 1000 rows with this blur: no value, not a wrong one.)
        Condition{"rows400", {600, 400, 1.0, 0, 0, 0.7, 1}, false, 0, 3, {}, false},
        Condition{"rows1024_blur1_2", {1536, 1024, 0.95, 0, 0, 1.2, 1}, false, 0, 4, {}, false},
        Condition{"rows2400_blur1_5_noise3", {3600, 2400, 0.95, 0, 0, 1.5, 3}, false, 0, 6, {}, true},
        Condition{"rows4000", {6000, 4000, 0.95, 0, 0, 1.5, 1}, false, 0, 4, {}, true},
        // A 100-megapixel body: the ticks beside V5's narrow end and the scales beside D5 stand close
        // to their boxes. D9's boxes give no value (their first counted rows break its lines into
        // pieces), its cut with the paper beside its lines clean reads it resolved to its end; so do
        // V5, D5 and D9 of the sharper rendering, whose boxes' scans stop a row past the narrow end.
        Condition{"rows9000", {13500, 9000, 0.95, 0, 0, 1.5, 1}, false, 0, 6, {}, true},
        Condition{"rows9000_blur0_8", {13500, 9000, 0.95, 0, 0, 0.8, 1}, false, 0, 6, {}, true},
        // Compression.
        Condition{"jpeg95", {1536, 1024, 0.95, 0, 0, 1.2, 1}, false, 95, 4, {}, false},
        Condition{"jpeg75", {1536, 1024, 0.95, 0, 0, 1.2, 1}, false, 75, 3, {}, false},
        Condition{"jpeg50", {1536, 1024, 0.95, 0, 0, 1.2, 1}, false, 50, 2, {}, false},
        // Turned either way by 10 degrees, turned over, keystoned.
        Condition{"turned_plus10", {1500, 1000, 0.85, 10, 0, 1.0, 1}, false, 0, 3, {}, false},
        Condition{"turned_minus10", {1500, 1000, 0.85, -10, 0, 1.0, 1}, false, 0, 3, {}, false},
        Condition{"upside_down", {1500, 1000, 0.95, 0, 0, 1.0, 1}, true, 0, 4, {}, false},
        Condition{"keystone8", {1500, 1000, 0.85, 0, 0.08, 1.0, 1}, false, 0, 3, {}, false},
        // The same with every wedge resolved: 2160 rows of chart.
        Condition{"turned10_keystone8_2400", {3600, 2400, 0.9, 10, 0.08, 1.2, 1}, false, 0, 6, {}, true},
        Condition{"upside_down_turned3_2400", {3600, 2400, 0.9, -3, 0, 1.2, 1}, true, 0, 6, {}, true},
        // Framing: the chart filling 30 % to 130 % of the frame's height, and cut by the frame.
        Condition{"framed30", {2100, 1400, 0.30, 0, 0, 1.0, 1}, false, 0, 3, {}, false},
        Condition{"framed130", {1500, 1000, 1.3, 0, 0, 1.0, 1}, false, 0, 5, {}, false},
        // Barrel distortion of a wide-angle webcam, the whole chart in view, milder barrel, and
        // pincushion: the fitted radial term puts every box on its curved wedge.
        Condition{"webcam_barrel", {640, 480, 0.85, 1, 0, 1.0, 4}, false, 0, 3, {}, false, -0.3},
        Condition{"barrel_mild", {1500, 1000, 0.9, 0, 0, 1.0, 1}, false, 0, 4, {}, false, -0.1},
        Condition{"barrel_least", {1500, 1000, 0.9, 0, 0, 1.0, 1}, false, 0, 4, {}, false, -0.01},
        Condition{"barrel_2400", {3600, 2400, 0.9, 0, 0, 1.2, 1}, false, 0, 6, {}, true, -0.2},
        Condition{"pincushion", {1500, 1000, 0.9, 0, 0, 1.0, 1}, false, 0, 4, {}, false, 0.1},
        Condition{"pincushion_mild_1024", {1536, 1024, 0.9, 0, 0, 1.2, 1}, false, 0, 4, {}, false, 0.05},
        Condition{"cut_by_the_frame", {1500, 1000, 0.95, 0, 0, 1.0, 1, 0.3}, false, 0, 4, {"H9", "D5"}, false},
        Condition{"out_of_view", {1500, 1000, 0.95, 0, 0, 1.0, 1, 1.2}, false, 0, 0, {}, false}),
    [](const ::testing::TestParamInfo<Condition>& condition) { return std::string(condition.param.name); });

// A level chart of 2000 rows cut along each wedge's axis as it is, and the same chart enlarged twice
// (each pixel made four) cut averaged by 2 and measured with half its height: an upright wedge's
// averaged cut is the plain cut's own pixels, so both read the same to the row; a 45-degree wedge's
// samples lie between the pixels and are resampled, within 1 %.
TEST(AveragedCut, AChartAndItsTwiceEnlargedCopyAveragedByTwoReadTheSame) {
#ifndef LUMIK_LARGE_RENDERINGS
    GTEST_SKIP() << "a large rendering: the default build reads it";
#endif
    synth::ChartScene scene = synth::ChartScene::framed(3000, 2000, 0.95);
    scene.blurSigma = 1.2;
    scene.printed = true;
    const synth::RenderedChart rendered = renderedChart(scene);
    synth::Picture twice(2 * rendered.picture.width, 2 * rendered.picture.height);
    for (int y = 0; y < twice.height; ++y)
        for (int x = 0; x < twice.width; ++x) twice.at(x, y) = rendered.picture.at(x / 2, y / 2);
    TempFolder folder, smallWork, largeWork;
    const std::string small = folder.file("small.bmp"), large = folder.file("large.bmp");
    writeFile(small, bmpBytes(rendered.picture));
    writeFile(large, bmpBytes(twice));
    const chart::CutSource smallCut = openedSource(small, smallWork), largeCut = openedSource(large, largeWork);
    EXPECT_EQ(largeCut.heightText, "4000");
    const PictureReading smallPlanes = readBmpPicture(small), largePlanes = readBmpPicture(large);
    const PictureSource smallSource = PictureSource::of(smallPlanes.red, smallPlanes.green, smallPlanes.blue);
    const PictureSource largeSource = PictureSource::of(largePlanes.red, largePlanes.green, largePlanes.blue);
    Session outer(englishCatalogue());
    FakeHost fake(outer);
    for (const std::string& name : centralNames()) {
        chart::WedgeBox box = chart::wedgeBox(rendered.pose, *chart::chartModel().wedge(name), rendered.picture.width,
                                              rendered.picture.height);
        // Its first corner on a pixel's corner, so that the enlarged box's lies on an even one.
        const double dx = std::round(box.outline[0].x) - box.outline[0].x, dy = std::round(box.outline[0].y) - box.outline[0].y;
        chart::WedgeBox enlargedBox = box;
        for (std::size_t k = 0; k < 4; ++k) {
            box.outline[k] = {box.outline[k].x + dx, box.outline[k].y + dy};
            enlargedBox.outline[k] = {2 * box.outline[k].x, 2 * box.outline[k].y};
        }
        const chart::WedgeReading plain =
            chart::measureAxisCut(englishCatalogue(), smallCut, smallSource, box, fake, outer.shell, 0, 1);
        const chart::WedgeReading averaged = chart::measureAxisCut(englishCatalogue(), largeCut, largeSource, enlargedBox,
                                                                   fake, outer.shell, 0, 1, nullptr, nullptr, 2);
        std::printf("%s plain %d averaged %d (limit rows %d and %d)\n", name.c_str(), plain.measure.resolutionValue,
                    averaged.measure.resolutionValue, plain.measure.limitRow, averaged.measure.limitRow);
        ASSERT_TRUE(plain.measure.resolutionShown && averaged.measure.resolutionShown) << name;
        EXPECT_EQ(averaged.measure.pictureHeight, 2000) << name;
        if (box.direction == Direction::straight) {
            EXPECT_EQ(averaged.measure.resolutionValue, plain.measure.resolutionValue) << name;
            EXPECT_EQ(averaged.measure.limitRow, plain.measure.limitRow) << name;
            EXPECT_EQ(averaged.measure.wedgeTop, plain.measure.wedgeTop) << name;
            EXPECT_EQ(averaged.measure.wedgeBottom, plain.measure.wedgeBottom) << name;
        } else {
            EXPECT_LE(std::abs(averaged.measure.resolutionValue - plain.measure.resolutionValue),
                      0.01 * plain.measure.resolutionValue)
                << name;
        }
    }
}

// The shared photograph's copies, each a picture made from the photograph's pixels.
enum class Copy { jpeg90, jpeg75, jpeg50, shrunk, framedSmall, turnedOver, enlarged, enlargedSharp, turned };

struct PhotoCase {
    const char* name;
    Copy copy;
    // The wedges whose value must equal the photograph's within `tolerance` (a share) or be flagged;
    // the others must be found and read or say why not. (A shrunk copy's 9-line values fall with its
    // pixels: they are a different camera's.)
    std::vector<std::string> compared;
    double tolerance;
    // Compared wedges that still miss: reported in docs/chart-accuracy.md, printed here, not asserted.
    std::vector<std::string> open;
    // Compared wedges that must give their value without a flag: no flag excuses them.
    std::vector<std::string> unflagged;
    // An enlarged copy's size, and whether it is read in the default build only (too slow for the
    // sanitizers).
    int width = 0;
    int height = 0;
    bool large = false;
    // A turned copy's turn, degrees counter-clockwise on the screen (pnmrotate's).
    double turn = 0;
};

std::ostream& operator<<(std::ostream& out, const PhotoCase& c) { return out << c.name; }

synth::Picture pictureOf(const PictureReading& planes) {
    synth::Picture picture(planes.red.columns(), planes.red.rows());
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) picture.at(x, y) = {planes.red.at(x, y), planes.green.at(x, y), planes.blue.at(x, y)};
    return picture;
}

synth::Picture halved(const synth::Picture& picture) {
    synth::Picture half(picture.width / 2, picture.height / 2);
    for (int y = 0; y < half.height; ++y)
        for (int x = 0; x < half.width; ++x) {
            int r = 0, g = 0, b = 0;
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const synth::Pixel& p = picture.at(2 * x + i, 2 * y + j);
                    r += p.red;
                    g += p.green;
                    b += p.blue;
                }
            half.at(x, y) = {static_cast<std::uint8_t>((r + 2) / 4), static_cast<std::uint8_t>((g + 2) / 4),
                             static_cast<std::uint8_t>((b + 2) / 4)};
        }
    return half;
}

// The picture enlarged to width x height by pixel mixing, as pamscale enlarges: each new pixel is the
// mean of the old pixels its square covers, weighted by the area each covers.
synth::Picture enlarged(const synth::Picture& picture, int width, int height) {
    struct Cover {
        int first = 0;
        double share = 1;  // of the first old pixel; the rest is the next one's
    };
    auto covers = [](int from, int to) {
        std::vector<Cover> along(static_cast<std::size_t>(to));
        const double scale = static_cast<double>(from) / to;
        for (int i = 0; i < to; ++i) {
            const double start = i * scale, end = (i + 1) * scale;
            const int first = static_cast<int>(std::floor(start));
            const double split = first + 1;
            along[static_cast<std::size_t>(i)] = {first, end <= split || first + 1 >= from ? 1.0 : (split - start) / scale};
        }
        return along;
    };
    const std::vector<Cover> columns = covers(picture.width, width), rows = covers(picture.height, height);
    synth::Picture large(width, height);
    for (int y = 0; y < height; ++y) {
        const Cover& r = rows[static_cast<std::size_t>(y)];
        const int below = std::min(r.first + 1, picture.height - 1);
        for (int x = 0; x < width; ++x) {
            const Cover& c = columns[static_cast<std::size_t>(x)];
            const int beside = std::min(c.first + 1, picture.width - 1);
            auto mixed = [&](std::uint8_t synth::Pixel::*channel) {
                const double top = c.share * picture.at(c.first, r.first).*channel + (1 - c.share) * picture.at(beside, r.first).*channel;
                const double bottom = c.share * picture.at(c.first, below).*channel + (1 - c.share) * picture.at(beside, below).*channel;
                return static_cast<std::uint8_t>(std::lround(r.share * top + (1 - r.share) * bottom));
            };
            large.at(x, y) = {mixed(&synth::Pixel::red), mixed(&synth::Pixel::green), mixed(&synth::Pixel::blue)};
        }
    }
    return large;
}

std::filesystem::path sharedPhotograph() { return std::filesystem::path(LUMIK_SHARED_PHOTOS) / "eos10d_iso12233_2000.jpg"; }

// The picture enlarged to width x height with Keys's cubic (Catmull-Rom), as an editor enlarges by
// default: sharper than pixel mixing, with a little ringing beside every edge.
synth::Picture enlargedSharp(const synth::Picture& picture, int width, int height) {
    struct Taps {
        int first = 0;
        std::array<double, 4> weights{};
    };
    auto tapsOf = [](int from, int to) {
        std::vector<Taps> along(static_cast<std::size_t>(to));
        const double scale = static_cast<double>(from) / to;
        for (int i = 0; i < to; ++i) {
            const double at = (i + 0.5) * scale - 0.5;
            const int base = static_cast<int>(std::floor(at));
            Taps& t = along[static_cast<std::size_t>(i)];
            t.first = base - 1;
            for (int k = 0; k < 4; ++k) {
                const double d = std::abs(at - (base - 1 + k));
                t.weights[static_cast<std::size_t>(k)] =
                    d < 1 ? 1.5 * d * d * d - 2.5 * d * d + 1 : d < 2 ? -0.5 * d * d * d + 2.5 * d * d - 4 * d + 2 : 0;
            }
        }
        return along;
    };
    const std::vector<Taps> columns = tapsOf(picture.width, width), rows = tapsOf(picture.height, height);
    auto clampTo = [](int i, int size) { return std::clamp(i, 0, size - 1); };
    auto byte = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
    // Across first (into rows of the old height), then down.
    std::vector<std::array<double, 3>> wide(static_cast<std::size_t>(width) * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < width; ++x) {
            const Taps& t = columns[static_cast<std::size_t>(x)];
            std::array<double, 3> sum{};
            for (int k = 0; k < 4; ++k) {
                const synth::Pixel& p = picture.at(clampTo(t.first + k, picture.width), y);
                const double w = t.weights[static_cast<std::size_t>(k)];
                sum = {sum[0] + w * p.red, sum[1] + w * p.green, sum[2] + w * p.blue};
            }
            wide[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = sum;
        }
    synth::Picture large(width, height);
    for (int y = 0; y < height; ++y) {
        const Taps& t = rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x) {
            std::array<double, 3> sum{};
            for (int k = 0; k < 4; ++k) {
                const std::array<double, 3>& p =
                    wide[static_cast<std::size_t>(clampTo(t.first + k, picture.height)) * static_cast<std::size_t>(width) +
                         static_cast<std::size_t>(x)];
                const double w = t.weights[static_cast<std::size_t>(k)];
                sum = {sum[0] + w * p[0], sum[1] + w * p[1], sum[2] + w * p[2]};
            }
            large.at(x, y) = {byte(sum[0]), byte(sum[1]), byte(sum[2])};
        }
    }
    return large;
}

// The shared photograph turned by `degrees` in an editor: decoded by djpeg, turned by pnmrotate (three
// shears, each mixing neighbouring pixels, on a frame grown to hold the whole picture), and read back;
// an empty picture when a program failed.
synth::Picture turnedPhotograph(double degrees, const TempFolder& folder) {
    const std::string pnm = folder.file("photo.ppm");
    const ProgramOutput decoded = runProgram(LUMIK_DJPEG, {"-pnm", "-outfile", pnm, sharedPhotograph().string()}, folder.file("djpeg.err"));
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    const ProgramOutput turned = runProgram(LUMIK_PNMROTATE, {std::to_string(degrees), pnm}, folder.file("pnmrotate.err"));
    EXPECT_EQ(turned.exitCode, 0) << turned.err;
    // A binary PPM: "P6", width, height and the largest sample (255), each after white space, then one
    // white space and the pixels.
    std::istringstream header(turned.out);
    std::string magic;
    int width = 0, height = 0, largest = 0;
    header >> magic >> width >> height >> largest;
    const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
    if (decoded.exitCode != 0 || turned.exitCode != 0 || magic != "P6" || largest != 255 || width <= 0 || height <= 0 ||
        turned.out.size() < start + 3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        ADD_FAILURE() << "pnmrotate gave no picture";
        return {};
    }
    synth::Picture picture(width, height);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(turned.out.data() + start);
    for (synth::Pixel& p : picture.pixels) {
        p = {bytes[0], bytes[1], bytes[2]};
        bytes += 3;
    }
    return picture;
}

// The shared photograph decoded by djpeg into a BMP in folder; empty when djpeg failed.
std::string decodedPhotograph(const TempFolder& folder) {
    const std::string decoded = folder.file("photo.bmp");
    const ProgramOutput out = runProgram(LUMIK_DJPEG, {"-bmp", "-outfile", decoded, sharedPhotograph().string()}, folder.file("djpeg.err"));
    EXPECT_EQ(out.exitCode, 0) << out.err;
    return out.exitCode == 0 ? decoded : std::string();
}

class SharedPhotograph : public ::testing::TestWithParam<PhotoCase> {};

TEST_P(SharedPhotograph, ACopyReadsAsThePhotographOrIsFlagged) {
    const PhotoCase& c = GetParam();
    if (!std::filesystem::exists(sharedPhotograph())) GTEST_SKIP() << "no photograph at " << sharedPhotograph();
#ifndef LUMIK_LARGE_RENDERINGS
    if (c.large) GTEST_SKIP() << "a large copy: the default build reads it";
#endif
    TempFolder folder;
    const std::string decoded = decodedPhotograph(folder);
    ASSERT_FALSE(decoded.empty());
    Read reference(decoded);
    ASSERT_TRUE(reference.reading.location.found);
    const synth::Picture photo = pictureOf(reference.planes);
    std::string copy = folder.file(std::string(c.name) + ".bmp");
    double valueScale = 1;  // the copy's values per picture height against the photograph's
    switch (c.copy) {
    case Copy::jpeg90:
    case Copy::jpeg75:
    case Copy::jpeg50:
        copy = throughJpeg(decoded, c.copy == Copy::jpeg90 ? 90 : c.copy == Copy::jpeg75 ? 75 : 50, folder, c.name);
        break;
    case Copy::shrunk:
        writeFile(copy, bmpBytes(halved(photo)));
        break;
    case Copy::framedSmall: {
        // The photograph in the middle of a frame twice its size, the rest paper, then halved: the
        // chart fills half the frame's height.
        synth::Picture frame(photo.width * 2, photo.height * 2, {200, 200, 200});
        for (int y = 0; y < photo.height; ++y)
            for (int x = 0; x < photo.width; ++x) frame.at(x + photo.width / 2, y + photo.height / 2) = photo.at(x, y);
        writeFile(copy, bmpBytes(halved(frame)));
        valueScale = 2;
        break;
    }
    case Copy::enlarged:
        // As a 40- to 100-megapixel body delivers it: enlarged, then saved as JPEG 95.
        writeFile(copy, bmpBytes(enlarged(photo, c.width, c.height)));
        copy = throughJpeg(copy, 95, folder, c.name);
        break;
    case Copy::enlargedSharp:
        // As an editor enlarges it (cubic), then saved as JPEG 92.
        writeFile(copy, bmpBytes(enlargedSharp(photo, c.width, c.height)));
        copy = throughJpeg(copy, 92, folder, c.name);
        break;
    case Copy::turned: {
        // The chart keeps its size in pixels while the frame grows: values per the copy's height.
        const synth::Picture copied = turnedPhotograph(c.turn, folder);
        ASSERT_GT(copied.height, 0);
        writeFile(copy, bmpBytes(copied));
        valueScale = static_cast<double>(copied.height) / photo.height;
        break;
    }
    case Copy::turnedOver: {
        synth::Picture turned(photo.width, photo.height);
        for (int y = 0; y < photo.height; ++y)
            for (int x = 0; x < photo.width; ++x) turned.at(x, y) = photo.at(photo.width - 1 - x, photo.height - 1 - y);
        writeFile(copy, bmpBytes(turned));
        break;
    }
    }
    Read read(copy);
    ASSERT_TRUE(read.reading.location.found);
    if (c.copy == Copy::turnedOver) {
        EXPECT_NEAR(std::abs(read.reading.location.rotation), 180, 0.2);
    }
    if (c.copy == Copy::turned) {
        EXPECT_NEAR(read.reading.location.rotation, -c.turn, 0.2);
        // Turning the photograph gives its lens no distortion: the copy keeps the photograph's pose, a
        // plane map without a radial term.
        EXPECT_EQ(read.reading.location.pose.lens.radial, reference.reading.location.pose.lens.radial);
    }
    for (const std::string& name : centralNames()) {
        const chart::ChartWedge* wedge = wedgeNamed(read.reading, name);
        ASSERT_NE(wedge, nullptr) << name;
        const std::optional<double> value = valueOf(wedge);
        const std::optional<double> photographs = valueOf(wedgeNamed(reference.reading, name));
        // The framing flag is the copy's due when the chart fills half its frame: it excuses nothing.
        const bool flagged = std::any_of(wedge->flags.begin(), wedge->flags.end(), [&](TrustCode code) {
            return !(c.copy == Copy::framedSmall && code == TrustCode::framing);
        });
        std::string flags;
        for (const TrustCode code : wedge->flags) flags += std::string(" ") + trustCodeName(code);
        std::printf("%s %s copy %s photograph %s%s\n", c.name, name.c_str(), value ? std::to_string(*value / valueScale).c_str() : "-",
                    photographs ? std::to_string(*photographs).c_str() : "-", flags.c_str());
        const bool compared = std::find(c.compared.begin(), c.compared.end(), name) != c.compared.end();
        const bool open = std::find(c.open.begin(), c.open.end(), name) != c.open.end();
        const bool unflagged = std::find(c.unflagged.begin(), c.unflagged.end(), name) != c.unflagged.end();
        if (unflagged) {
            EXPECT_FALSE(flagged) << name;
        }
        if (!compared || open || (flagged && !unflagged)) continue;
        ASSERT_TRUE(photographs) << name;
        ASSERT_TRUE(value) << name << " gives no value";
        EXPECT_LE(std::abs(*value / valueScale - *photographs), c.tolerance * *photographs) << name << " " << *value;
    }
    if (c.copy != Copy::enlarged && c.copy != Copy::enlargedSharp) return;
    // An averaged cut, which no drag reproduces, is told in lumik chart's JSON by its factor, with its note;
    // no other wedge's line holds the field.
    const ProgramOutput run = runProgram(LUMIK_BINARY, {"chart", copy, "--json", "--jobs", "3"}, folder.file("chart.err"));
    int averaged = 0;
    for (const std::string& line : run.lines()) {
        const nlohmann::json json = nlohmann::json::parse(line);
        if (json["kind"] != "wedge") continue;
        const chart::ChartWedge* wedge = wedgeNamed(read.reading, json["wedge"].get<std::string>());
        ASSERT_NE(wedge, nullptr) << line;
        EXPECT_EQ(json["resolution"], valueOf(wedge) ? nlohmann::json(static_cast<int>(*valueOf(wedge))) : nlohmann::json()) << line;
        if (wedge->averaged == 1) {
            EXPECT_FALSE(json.contains("averaged")) << line;
            continue;
        }
        ++averaged;
        EXPECT_EQ(json["averaged"], wedge->averaged) << line;
        EXPECT_EQ(json["cut"], "axis") << line;
        // Averaged where no plain cut gave a value, or where the plain cuts gave none they agree on.
        const std::string note = json["notes"].back().get<std::string>();
        EXPECT_TRUE(note == englishCatalogue().text(MessageKey::chartNoteAveraged) ||
                    note == englishCatalogue().text(MessageKey::chartNoteAveragedDisagreed))
            << line;
        // The cut the windows hand over to the measuring window, measured there with the height it was
        // measured with, gives the same value.
        const std::string handed = folder.file(wedge->box.name + ".averaged.bmp");
        ASSERT_TRUE(chart::writeAxisCutOf(read.source(), wedge->box, handed, nullptr, wedge->averaged));
        const std::string height = chart::averagedHeightText(std::to_string(read.planes.red.rows()), wedge->averaged);
        const ProgramOutput measured = runProgram(
            LUMIK_BINARY, {"measure", handed, "--wedge", std::to_string(wedge->box.lines), "--direction",
                           chart::axisDirectionTextFor(englishCatalogue(), wedge->box), "--height", height, "--json"},
            folder.file("measure.err"));
        ASSERT_EQ(measured.lines().size(), 1u) << measured.out << measured.err;
        EXPECT_EQ(nlohmann::json::parse(measured.lines().front())["resolution"], json["resolution"]) << measured.out;
    }
    std::printf("%s: %d wedges read from averaged cuts\n", c.name, averaged);
}

// H9 of the JPEG 90 and 75 copies stays open against the photograph: the photograph's H9 limit is one
// dark pixel (it carries loneMerge), which the compression smooths away; SharedPhotographH9 holds the
// JPEG 90 copy against the photograph with that pixel mended. D9 of those copies reads within 4 % and
// without a flag: their located boxes' cuts took the ringing before its wide end for its top, and the
// family with the box's top brought nearer the lines (shortPaperBox) reads it. At JPEG 50 no value
// lies more than 5 % from the photograph's without a flag.
INSTANTIATE_TEST_SUITE_P(
    Copies, SharedPhotograph,
    ::testing::Values(PhotoCase{"jpeg90", Copy::jpeg90, {"V5", "V9", "H5", "H9", "D5", "D9"}, 0.04, {"H9"}, {"D9"}},
                      PhotoCase{"jpeg75", Copy::jpeg75, {"V5", "V9", "H5", "H9", "D5", "D9"}, 0.04, {"H9"}, {"D9"}},
                      PhotoCase{"jpeg50", Copy::jpeg50, {"V5", "V9", "H5", "H9", "D5", "D9"}, 0.05, {}, {}},
                      PhotoCase{"shrunk", Copy::shrunk, {"V5", "H5", "D5"}, 0.04, {}, {}},
                      PhotoCase{"framedSmall", Copy::framedSmall, {"V5", "H5", "D5"}, 0.04, {}, {}},
                      PhotoCase{"turnedOver", Copy::turnedOver, {"V5", "V9", "H5", "H9", "D5", "D9"}, 0.02, {}, {}},
                      // Turned by 5 degrees either way in an editor: the resampling softens the 9-line
                      // wedges V9 and H9 (a softer photograph's values, not compared).
                      PhotoCase{"turned5", Copy::turned, {"V5", "H5", "D5", "D9"}, 0.02, {}, {}, 0, 0, false, 5},
                      PhotoCase{"turnedMinus5", Copy::turned, {"V5", "H5", "D5", "D9"}, 0.02, {}, {}, 0, 0, false, -5},
                      // D5 and D9 are read from their cuts averaged (the plain cuts of their families give
                      // no value: their first counted rows cross the lines' blurred, staggered tips).
                      PhotoCase{"enlarged8000", Copy::enlarged, {"V5", "V9", "H5", "H9", "D5", "D9"}, 0.02, {}, {}, 8000, 5333, true},
                      // Enlarged with a cubic, D9's plain cuts stopped at the lines' ringing tips (850 or
                      // 500, recovered): its averaged cuts agree on its value. H9 stays open as on the JPEG
                      // copies: the cubic smooths the photograph's one-pixel limit away as they do.
                      PhotoCase{"enlargedSharp8000", Copy::enlargedSharp, {"V5", "V9", "H5", "H9", "D5", "D9"}, 0.02, {"H9"}, {"D9"}, 8000,
                                5333, true},
                      PhotoCase{"enlarged13500", Copy::enlarged, {"V5", "V9", "H5", "H9", "D5", "D9"}, 0.02, {}, {}, 13500, 9000,
                                true}),
    [](const ::testing::TestParamInfo<PhotoCase>& photoCase) { return std::string(photoCase.param.name); });

// The photograph's H9 limit row (row 519 of its cut, 1723 LW/PH) is where one pixel of a light gap
// between two lines reads dark (135 against 154 and 156 beside it along the gap), while the lines past
// it keep the wedge's spacing and most of their contrast. Compression smooths that pixel away and the
// limit moves on to where the lines merge row after row: the JPEG copies' H9 are to be held against
// the photograph with that pixel mended, not against 1723. The photograph's own H9 carries loneMerge.
TEST(SharedPhotographH9, ItsLimitRowIsAOnePixelBlemishThatCompressionSmoothsAway) {
    if (!std::filesystem::exists(sharedPhotograph())) GTEST_SKIP() << "no photograph at " << sharedPhotograph();
    TempFolder folder;
    const std::string decoded = decodedPhotograph(folder);
    ASSERT_FALSE(decoded.empty());
    Read photograph(decoded);
    synth::Picture mended = pictureOf(photograph.planes);
    // The blemish, in the photograph's pixels, and its neighbours along the gap.
    constexpr int blemishX = 1742, blemishY = 1031;
    const synth::Pixel left = mended.at(blemishX - 1, blemishY), right = mended.at(blemishX + 1, blemishY);
    synth::Pixel& blemish = mended.at(blemishX, blemishY);
    ASSERT_GT(std::min(left.green, right.green) - blemish.green, 15) << "the dark pixel is not where it was found";
    blemish = {static_cast<std::uint8_t>((left.red + right.red) / 2), static_cast<std::uint8_t>((left.green + right.green) / 2),
               static_cast<std::uint8_t>((left.blue + right.blue) / 2)};
    const std::string mendedFile = folder.file("mended.bmp");
    writeFile(mendedFile, bmpBytes(mended));
    Read mendedRead(mendedFile);
    Read jpeg90(throughJpeg(decoded, 90, folder, "jpeg90"));
    Read jpeg75(throughJpeg(decoded, 75, folder, "jpeg75"));
    const std::optional<double> asTaken = valueOf(wedgeNamed(photograph.reading, "H9"));
    const std::optional<double> withoutBlemish = valueOf(wedgeNamed(mendedRead.reading, "H9"));
    const std::optional<double> at90 = valueOf(wedgeNamed(jpeg90.reading, "H9"));
    const std::optional<double> at75 = valueOf(wedgeNamed(jpeg75.reading, "H9"));
    ASSERT_TRUE(asTaken && withoutBlemish && at90 && at75);
    std::printf("H9 photograph %.0f, one pixel mended %.0f, JPEG 90 %.0f, JPEG 75 %.0f\n", *asTaken, *withoutBlemish, *at90, *at75);
    // The one pixel holds the photograph's limit: mended, it reads more than 2 % higher.
    EXPECT_GT(*withoutBlemish, 1.02 * *asTaken);
    auto flagsOf = [](const Read& read) { return wedgeNamed(read.reading, "H9")->flags; };
    EXPECT_EQ(flagsOf(photograph), std::vector<TrustCode>{TrustCode::loneMerge});
    EXPECT_EQ(flagsOf(mendedRead), std::vector<TrustCode>{});
    // Nothing else moves: V9 does not pass near that pixel.
    EXPECT_EQ(valueOf(wedgeNamed(mendedRead.reading, "V9")), valueOf(wedgeNamed(photograph.reading, "V9")));
    // Against the mended photograph the JPEG 90 copy holds the 4 %.
    EXPECT_LE(std::abs(*at90 - *withoutBlemish), 0.04 * *withoutBlemish);
}

// A pose a few pixels off, the shared photograph's own wedges boxed and read through it: the print's
// D9 stands 6 pixels across from the model's, at the very edge of its box's usual 6 pixels of side
// paper, so that a pose moved by 3 or 4 pixels puts its outer line beyond that side or, the other way,
// its tip's blurred corner in a row just before the tips. Its box follows the wedge's own lines, and
// D9 keeps its value. D5's wide end stands close to the bars beside it: moved by 3 or 4 pixels towards
// them, its box follows its lines and ends its top before the bars' corner, and D5 keeps its value too;
// so does every other central wedge.
struct PoseMove {
    double x, y;  // pixels
};

std::ostream& operator<<(std::ostream& out, const PoseMove& m) { return out << m.x << "," << m.y; }

class SharedPhotographMovedPose : public ::testing::TestWithParam<PoseMove> {};

TEST_P(SharedPhotographMovedPose, EveryCentralWedgeKeepsItsValue) {
    if (!std::filesystem::exists(sharedPhotograph())) GTEST_SKIP() << "no photograph at " << sharedPhotograph();
    const PoseMove move = GetParam();
    TempFolder folder;
    const std::string decoded = decodedPhotograph(folder);
    ASSERT_FALSE(decoded.empty());
    Read photograph(decoded);
    ASSERT_TRUE(photograph.reading.location.found);
    chart::ChartLocation moved = photograph.reading.location;
    // The plane map's numerators moved by the pixels over its denominator: every point lands that far off.
    std::array<double, 9>& h = moved.pose.h;
    for (int k = 0; k < 3; ++k) {
        h[static_cast<std::size_t>(k)] += move.x * h[static_cast<std::size_t>(6 + k)];
        h[static_cast<std::size_t>(3 + k)] += move.y * h[static_cast<std::size_t>(6 + k)];
    }
    const PictureSource source = photograph.source();
    const chart::Pyramid pyramid = chart::buildPyramid(source);
    const chart::FlatPicture full = pyramid.full(source);
    moved.wedges.clear();
    for (const std::string& name : centralNames())
        moved.wedges.push_back(chart::locatedBox(full, moved.pose, *chart::chartModel().wedge(name), source.width, source.height));
    const chart::ChartReading read = chart::measureChart(englishCatalogue(), photograph.cut, source, moved, moved.wedges,
                                                         Read::request(), photograph.fake, photograph.outer.shell);
    for (const std::string& name : centralNames()) {
        const std::optional<double> own = valueOf(wedgeNamed(photograph.reading, name));
        const std::optional<double> value = valueOf(wedgeNamed(read, name));
        ASSERT_TRUE(own) << name;
        EXPECT_TRUE(value) << name << " gives no value with the pose moved by " << move;
        if (!value) continue;
        std::printf("%s with the pose moved by %g,%g: %.0f (the photograph %.0f)\n", name.c_str(), move.x, move.y, *value, *own);
        EXPECT_LE(std::abs(*value - *own), 0.02 * *own) << name;
    }
}

// Along D9's axis (down and to the right), across it on either side, and by 3 or 4 pixels along one
// of the picture's axes, as a spurious lens term moved the boxes.
INSTANTIATE_TEST_SUITE_P(Moves, SharedPhotographMovedPose,
                         ::testing::Values(PoseMove{3, 0}, PoseMove{0, 3}, PoseMove{-4, 0}, PoseMove{0, 4},
                                           PoseMove{-3, 3}, PoseMove{3, -3}, PoseMove{2.5, 2.5}, PoseMove{4, 0},
                                           PoseMove{-3, 0}, PoseMove{0, -3}, PoseMove{0, -4}, PoseMove{-2.5, -2.5},
                                           PoseMove{-3, -3}, PoseMove{3, 3}, PoseMove{4, -4}));

}  // namespace
}  // namespace lumik::testing
