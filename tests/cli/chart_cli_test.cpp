// lumik chart as a process: on rendered charts whose pose is known, on the real photograph when it
// is present, and on pictures that are not a chart. Every measured wedge must give what lumik run
// gives for the same drag.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <ostream>

#include <QColor>
#include <QImage>
#include <QString>

#include "core/chart/chart_locator.h"
#include "core/chart/session_file.h"
#include "core/picture/photo_intake.h"
#include "tests/support/bmp_builder.h"
#include "synth/chart_renderer.h"
#include "tests/support/chart_pictures.h"
#include "tests/support/photo_builder.h"
#include "tests/support/process.h"

namespace lumik {
namespace {

using Json = nlohmann::ordered_json;
using testing::Picture;

struct Lines : testing::ProgramOutput {
    std::vector<Json> json() const {
        std::vector<Json> lines;
        std::istringstream in(out);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty()) lines.push_back(Json::parse(line));
        }
        return lines;
    }
};

class ChartCli : public ::testing::Test {
protected:
    testing::TempFolder folder;

    Lines lumik(const std::vector<std::string>& arguments) {
        Lines run;
        static_cast<testing::ProgramOutput&>(run) = testing::runProgram(LUMIK_BINARY, arguments, folder.file("stderr.txt"));
        return run;
    }

    std::string write(const std::string& name, const Picture& picture) {
        const std::string path = folder.file(name);
        testing::writeFile(path, testing::bmpBytes(picture));
        return path;
    }

    // lumik run with a wedge line's own drag, direction and wedge type.
    Json runWith(const std::string& photo, const Json& wedge, const std::string& select, const std::string& height = "") {
        std::vector<std::string> arguments{"run", photo, "--select", select, "--wedge", std::to_string(wedge["lines"].get<int>()),
                                           "--direction", wedge["direction"].get<std::string>(), "--json"};
        if (!height.empty()) {
            arguments.push_back("--height");
            arguments.push_back(height);
        }
        const Lines run = lumik(arguments);
        const std::vector<Json> lines = run.json();
        if (lines.size() != 1) {
            ADD_FAILURE() << "lumik run printed " << run.out;
            return Json();
        }
        return lines.front();
    }

    void expectSameAsRun(const std::string& photo, const Json& wedge, const std::string& height = "") {
        const Json run = runWith(photo, wedge, wedge["select"].get<std::string>(), height);
        for (const char* key : {"status", "result", "message", "resolution", "wedgeTop", "wedgeBottom", "limitRow"}) {
            EXPECT_EQ(wedge[key], run[key]) << wedge["wedge"] << " " << key;
        }
    }
};

// The picture as a QImage, to be saved in the formats Qt writes.
QImage imageOf(const Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const auto& p = picture.at(x, y);
            image.setPixel(x, y, qRgb(p.red, p.green, p.blue));
        }
    return image;
}

std::string selectText(const Selection& s) {
    auto n = [](double v) { return std::to_string(static_cast<long long>(std::lround(v))); };
    return n(s.x1) + "," + n(s.y1) + "," + n(s.x2) + "," + n(s.y2);
}

TEST_F(ChartCli, ReadsARenderedChartAsLumikRunReadsTheTrueBoxes) {
    synth::ChartScene scene = synth::ChartScene::framed(1800, 1200, 1.0);
    scene.blurSigma = 1.0;
    scene.noiseSigma = 1.0;
    const synth::RenderedChart rendered = testing::renderedChart(scene);
    const std::string photo = write("chart.bmp", rendered.picture);
    const Lines run = lumik({"chart", photo, "--json"});
    const std::vector<Json> lines = run.json();
    ASSERT_EQ(lines.size(), 7u) << run.out << run.err;
    EXPECT_EQ(lines[0]["kind"], "chart");
    EXPECT_NEAR(lines[0]["chartHeight"].get<double>(), 1200.0, 0.005 * 1200);
    EXPECT_EQ(lines[0]["missing"].size(), 0u);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Json& wedge = lines[i];
        ASSERT_TRUE(wedge["ok"].get<bool>()) << wedge.dump();
        const chart::WedgeBox truth = chart::wedgeBox(rendered.pose, *chart::chartModel().wedge(wedge["wedge"]),
                                                      scene.width, scene.height);
        // The drag's corners are whole pixels: a pose a hundredth of a pixel off may round one
        // of them the other way.
        std::array<double, 4> located{};
        ASSERT_EQ(std::sscanf(wedge["select"].get<std::string>().c_str(), "%lf,%lf,%lf,%lf", &located[0], &located[1],
                              &located[2], &located[3]), 4);
        const std::array<double, 4> expected{truth.select.x1, truth.select.y1, truth.select.x2, truth.select.y2};
        for (std::size_t k = 0; k < 4; ++k) EXPECT_LE(std::abs(located[k] - expected[k]), 1.0) << wedge["wedge"] << " " << k;
        // The value of the true box, as lumik run gives it: the family agrees on it within 2 %.
        const Json byTruth = runWith(photo, wedge, selectText(truth.select));
        ASSERT_FALSE(wedge["resolution"].is_null()) << wedge.dump();
        ASSERT_FALSE(byTruth["resolution"].is_null()) << byTruth.dump();
        EXPECT_NEAR(wedge["resolution"].get<double>(), byTruth["resolution"].get<double>(),
                    0.02 * byTruth["resolution"].get<double>()) << wedge["wedge"];
        // The reported drag is the family's member that gave the value: lumik run gives it exactly.
        if (wedge["cut"] != "axis") expectSameAsRun(photo, wedge);
        // The spread holds the value; most of the family backs it.
        const int value = wedge["resolution"].get<int>();
        ASSERT_TRUE(wedge["spread"].is_array()) << wedge.dump();
        EXPECT_LE(wedge["spread"][0].get<int>(), value);
        EXPECT_GE(wedge["spread"][1].get<int>(), value);
        EXPECT_GT(2 * wedge["agreed"].get<int>(), wedge["family"].get<int>()) << wedge.dump();
        EXPECT_EQ(wedge["bound"] == "lower", wedge["result"].get<std::string>().rfind("Since all are resolved", 0) == 0)
            << wedge.dump();
    }
    EXPECT_EQ(run.exitCode, 0) << run.err;
}

// --jobs spreads one photograph's wedges and their families of cuts over the cores: every byte of
// the output is the one a single job prints, in the same order.
TEST_F(ChartCli, OnePhotographsCutsAtOnceGiveEveryByteOfOneJob) {
    synth::ChartScene scene = synth::ChartScene::framed(1800, 1200, 0.95);
    scene.rotation = 2.0;
    scene.blurSigma = 1.0;
    scene.noiseSigma = 1.0;
    const std::string photo = write("jobs.bmp", testing::renderedChart(scene).picture);
    for (const char* format : {"--json", "--arms"}) {
        const Lines one = lumik({"chart", photo, format, "--jobs", "1"});
        const Lines two = lumik({"chart", photo, format, "--jobs", "2"});
        EXPECT_FALSE(one.out.empty());
        EXPECT_EQ(one.out, two.out) << format;
        EXPECT_EQ(one.err, two.err) << format;
        EXPECT_EQ(one.exitCode, two.exitCode) << format;
    }
}

TEST_F(ChartCli, TheRealPhotographGivesItsKnownValues) {
    const std::filesystem::path photo = std::filesystem::path(LUMIK_SHARED_PHOTOS) / "eos10d_iso12233_2000.jpg";
    if (!std::filesystem::exists(photo)) GTEST_SKIP() << "no photograph at " << photo;
    const Lines run = lumik({"chart", photo.string(), "--json", "--height", "2048"});
    const std::vector<Json> lines = run.json();
    ASSERT_EQ(lines.size(), 7u) << run.out << run.err;
    EXPECT_NEAR(lines[0]["chartHeight"].get<double>(), 2055.0, 0.005 * 2055);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Json& wedge = lines[i];
        EXPECT_TRUE(wedge["ok"].get<bool>()) << wedge.dump();
        if (wedge["ok"].get<bool>()) {
            expectSameAsRun(photo.string(), wedge, "2048");
        }
        if (wedge["wedge"] == "V9") {
            EXPECT_EQ(wedge["resolution"], 1793) << wedge.dump();
        }
        if (wedge["wedge"] == "D5") {
            // Its wide end comes close to the bars on its right: the box keeps clear of them.
            ASSERT_FALSE(wedge["resolution"].is_null()) << wedge.dump();
            EXPECT_NEAR(wedge["resolution"].get<double>(), 585.0, 0.025 * 585) << wedge.dump();
        }
        if (wedge["wedge"] == "D9") {
            ASSERT_FALSE(wedge["resolution"].is_null()) << wedge.dump();
            EXPECT_NEAR(wedge["resolution"].get<double>(), 977.0, 0.025 * 977) << wedge.dump();
        }
    }
}

// --annotate and --evidence on a picture wider than 2400 pixels: the annotated picture is scaled to
// 2400 wide with each box outlined in its outcome's colour, and each measured wedge has its evidence.
// With a height the located chart does not fill, every value carries the framing flag and its box is
// drawn in the flagged colour.
TEST_F(ChartCli, AnnotatesThePictureAndWritesEachWedgesEvidence) {
    synth::ChartScene scene = synth::ChartScene::framed(2600, 1000, 0.95);
    const synth::RenderedChart rendered = testing::renderedChart(scene);
    const std::string photo = write("wide.bmp", rendered.picture);
    struct Case {
        const char* height;
        bool framing;
    };
    for (const Case& c : {Case{"", false}, Case{"1500", true}}) {
        const std::string annotate = folder.file(std::string("annotated") + c.height);
        const std::string evidence = folder.file(std::string("evidence") + c.height);
        std::vector<std::string> arguments{"chart", photo, "--wedges", "V9,H9", "--annotate", annotate, "--evidence", evidence, "--json"};
        if (*c.height) {
            arguments.push_back("--height");
            arguments.push_back(c.height);
        }
        const Lines run = lumik(arguments);
        const std::vector<Json> lines = run.json();
        ASSERT_EQ(lines.size(), 3u) << run.out << run.err;
        const QImage annotated(QString::fromStdString(annotate + "/wide.chart.png"));
        ASSERT_FALSE(annotated.isNull()) << run.err;
        EXPECT_EQ(annotated.width(), 2400);
        EXPECT_EQ(annotated.height(), 923);
        const double scale = 2400.0 / 2600.0;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const Json& wedge = lines[i];
            const std::string name = wedge["wedge"].get<std::string>();
            ASSERT_FALSE(wedge["resolution"].is_null()) << wedge.dump();
            bool framing = false;
            for (const Json& flag : wedge["flags"]) framing = framing || flag["code"] == "framing";
            EXPECT_EQ(framing, c.framing) << wedge.dump();
            EXPECT_TRUE(std::filesystem::exists(evidence + "/wide." + name + ".evidence.csv")) << name;
            EXPECT_TRUE(std::filesystem::exists(evidence + "/wide." + name + ".evidence.png")) << name;
            // The middle of the box's long side that the drag's x1 gives, in the scaled picture.
            std::array<double, 4> s{};
            ASSERT_EQ(std::sscanf(wedge["select"].get<std::string>().c_str(), "%lf,%lf,%lf,%lf", &s[0], &s[1], &s[2], &s[3]), 4);
            const bool vertical = name == "V9";
            const int x = static_cast<int>(std::lround((vertical ? s[0] : (s[0] + s[2]) / 2) * scale));
            const int y = static_cast<int>(std::lround((vertical ? (s[1] + s[3]) / 2 : s[1]) * scale));
            // Some pixel within 2 of the outline's corner-free middle has the outline's colour.
            bool green = false, orange = false;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx) {
                    const QColor p = annotated.pixelColor(x + dx, y + dy);
                    green = green || (p.green() > 140 && p.red() < 60);
                    orange = orange || (p.red() > 200 && p.green() > 110 && p.green() < 190 && p.blue() < 60);
                }
            EXPECT_EQ(green, !c.framing) << name;
            EXPECT_EQ(orange, c.framing) << name;
        }
    }
}

// A photograph turned by up to 5 degrees: the wedges whose upright or 45-degree cut would leave the
// wide end off level are cut along their own axis, and give what the level photograph gives: the
// 5-line wedges within 2 %. The 9-line wedges end where the lines fall below the pixels' pitch, and
// there the value moves with the sampling's phase: the level rendering itself gives V9 835 to 870
// as the chart moves by quarter pixels (lumik_chart_accuracy --axis). Cut with cubic resampling
// they came out V9 830 and 824, H9 834 and 806, D9 930 and 912 at -4.5 and +3 degrees against
// 870, 841 and 877 level: 6.0 % at worst (bilinear resampling read V9 803, 7.7 % low), so they are
// held to 7 %.
TEST_F(ChartCli, TurnedPhotographsGiveEveryCentralWedgeByAxisCuts) {
    auto values = [&](double degrees, std::map<std::string, std::string>& cuts) {
        // 9-line wedges need about 1200 pixels of chart height to resolve their wide end.
        synth::ChartScene scene = synth::ChartScene::framed(1800, 1200, 0.95);
        scene.rotation = degrees;
        scene.blurSigma = 1.0;
        const std::string photo = write("turned" + std::to_string(degrees) + ".bmp", testing::renderedChart(scene).picture);
        const Lines run = lumik({"chart", photo, "--json"});
        std::map<std::string, double> found;
        for (const Json& line : run.json()) {
            if (line["kind"] != "wedge") continue;
            cuts[line["wedge"]] = line["cut"];
            if (!line["resolution"].is_null()) found[line["wedge"]] = line["resolution"].get<double>();
            // Only the tilted D9 is cut off the pixel grid, at the reported member's phase.
            const bool offGrid = degrees != 0 && line["wedge"] == "D9";
            EXPECT_EQ(line.contains("axisSampling"), offGrid) << line["wedge"] << " at " << degrees << " degrees";
            if (offGrid && line.contains("axisSampling")) {
                EXPECT_EQ(line["axisSampling"]["resampling"], "softCubic");
                for (const Json& move : line["axisSampling"]["phase"]) {
                    EXPECT_TRUE(move.get<double>() == 0 || move.get<double>() == 0.5) << move;
                }
                // The reported cut is made again for its evidence and reads the same.
                const Lines again = lumik({"chart", photo, "--wedges", "D9", "--evidence", folder.file("evidence"), "--json"});
                for (const Json& d9 : again.json()) {
                    if (d9["kind"] != "wedge") continue;
                    EXPECT_EQ(d9["resolution"], line["resolution"]) << degrees;
                    EXPECT_EQ(d9["limitRow"], line["limitRow"]) << degrees;
                    EXPECT_EQ(d9["axisSampling"], line["axisSampling"]) << degrees;
                }
            }
        }
        EXPECT_EQ(run.exitCode, 0) << degrees << " " << run.out << run.err;
        return found;
    };
    std::map<std::string, std::string> levelCuts;
    const std::map<std::string, double> level = values(0, levelCuts);
    ASSERT_EQ(level.size(), 6u);
    for (const auto& [name, cut] : levelCuts) EXPECT_NE(cut, "axis") << name;
    for (double degrees : {-4.5, 3.0}) {
        std::map<std::string, std::string> cuts;
        const std::map<std::string, double> turned = values(degrees, cuts);
        ASSERT_EQ(turned.size(), 6u) << degrees;
        int axis = 0;
        for (const auto& [name, value] : turned) {
            const double share = name.find('5') != std::string::npos ? 0.02 : 0.07;
            EXPECT_NEAR(value, level.at(name), share * level.at(name)) << name << " at " << degrees << " degrees";
            axis += cuts[name] == "axis" ? 1 : 0;
        }
        EXPECT_GE(axis, 3) << degrees;
    }
}

// The corner crosses' arms with --arms: every arm inside the frame is found and measured with the
// arm's own scale. Read with a central wedge's scale a 9-line arm would come out twice too high; here
// its value stays near the blur-limited value of the central 9-line wedge whose lines run the same way
// (V9 for the N and S arms, H9 for E and W), and a 5-line arm near its 600 LW/PH. The arm's cut is
// resampled between pixels (bilinear), which blurs it further: measured 790 to 811 against V9's 876
// and H9's 910, 13.2 % low at worst, so the 9-line arms are held to 15 %; all-resolved 5-line arms
// read up to 621.
TEST_F(ChartCli, ReadsTheCrossArmsWithTheirOwnScale) {
    synth::ChartScene scene = synth::ChartScene::framed(2400, 1200, 0.95);
    scene.blurSigma = 1.0;
    const std::string photo = write("arms.bmp", testing::renderedChart(scene).picture);
    const Lines run = lumik({"chart", photo, "--arms", "--json"});
    const std::vector<Json> lines = run.json();
    ASSERT_EQ(lines.size(), 1u + 6u + 16u) << run.out << run.err;
    std::map<std::string, double> central;
    int arms = 0;
    for (const Json& line : lines) {
        if (line["kind"] == "wedge" && line["wedge"].get<std::string>().size() == 2 && !line["resolution"].is_null())
            central[line["wedge"]] = line["resolution"].get<double>();
    }
    ASSERT_TRUE(central.count("V9") && central.count("H9")) << run.out;
    for (const Json& line : lines) {
        const std::string name = line.value("wedge", "");
        if (line["kind"] != "wedge" || name.size() != 5) continue;
        ASSERT_TRUE(line["ok"].get<bool>()) << line.dump();
        ASSERT_FALSE(line["resolution"].is_null()) << line.dump();
        EXPECT_EQ(line["cut"], "axis") << name;
        const double value = line["resolution"].get<double>();
        if (line["lines"] == 5) {
            EXPECT_LE(value, 600 * 1.05) << name;
            EXPECT_GE(value, 500) << name;
        } else {
            const bool northSouth = name[3] == 'N' || name[3] == 'S';
            const double reference = central[northSouth ? "V9" : "H9"];
            EXPECT_NEAR(value, reference, 0.15 * reference) << name;
        }
        ++arms;
    }
    EXPECT_EQ(arms, 16);
}

// A photograph that needs decoding is read from memory, never through a BMP of its own: its reading is
// the one of the BMP that its whole decoding writes (the same boxes, cuts, values and flags), for each
// kind and layout of decoded picture (colour, 8-bit grey, turned by its orientation tag), with the
// crosses' arms, so that upright, 45-degree and axis cuts are all made from it.
struct DecodedKind {
    const char* name;
    std::function<void(const std::string& path, const Picture& chart)> write;
};

class ChartCliDecoded : public ChartCli, public ::testing::WithParamInterface<DecodedKind> {};

TEST_P(ChartCliDecoded, ReadsAsItsWholeDecodedBmp) {
    synth::ChartScene scene = synth::ChartScene::framed(2400, 1200, 0.95);
    scene.blurSigma = 1.0;
    const Picture chart = testing::renderedChart(scene).picture;
    const std::string photo = folder.file(std::string("photo-") + GetParam().name);
    GetParam().write(photo, chart);
    const std::string bmp = folder.file("whole.bmp");
    std::string diagnostic;
    ASSERT_TRUE(convertPhotographToBmp(bmp, photo, diagnostic)) << diagnostic;
    const Lines fromPhoto = lumik({"chart", photo, "--arms", "--json"});
    const Lines fromBmp = lumik({"chart", bmp, "--arms", "--json"});
    EXPECT_EQ(fromPhoto.exitCode, fromBmp.exitCode) << fromPhoto.err;
    std::vector<Json> photoLines = fromPhoto.json(), bmpLines = fromBmp.json();
    ASSERT_EQ(bmpLines.size(), 1u + 6u + 16u) << fromBmp.out << fromBmp.err;
    ASSERT_EQ(photoLines.size(), bmpLines.size()) << fromPhoto.out << fromPhoto.err;
    std::set<std::string> cuts;
    for (std::size_t i = 0; i < bmpLines.size(); ++i) {
        photoLines[i].erase("photo");
        bmpLines[i].erase("photo");
        EXPECT_EQ(photoLines[i], bmpLines[i]);
        if (bmpLines[i]["kind"] == "wedge") cuts.insert(bmpLines[i]["cut"].get<std::string>());
    }
    EXPECT_EQ(cuts.size(), 3u) << "upright, slant45 and axis cuts are all compared";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ChartCliDecoded,
    ::testing::Values(DecodedKind{"jpeg", [](const std::string& path, const Picture& chart) { testing::writeJpeg(path, chart); }},
                      DecodedKind{"greyPng",
                                  [](const std::string& path, const Picture& chart) {
                                      testing::Samples grey(chart.width, chart.height, 1);
                                      for (int y = 0; y < chart.height; ++y)
                                          for (int x = 0; x < chart.width; ++x) grey.at(x, y, 0) = chart.at(x, y).green;
                                      testing::writePng(path, grey, testing::PngLook{0, 8, false, {}, {}});
                                  }},
                      DecodedKind{"turnedLzwTiff",
                                  [](const std::string& path, const Picture& chart) {
                                      // Stored turned a quarter counterclockwise; the tag (6) stands it upright.
                                      testing::Samples stored(chart.height, chart.width, 3);
                                      for (int y = 0; y < stored.height; ++y)
                                          for (int x = 0; x < stored.width; ++x) {
                                              const auto& p = chart.at(stored.height - 1 - y, x);
                                              stored.at(x, y, 0) = p.red;
                                              stored.at(x, y, 1) = p.green;
                                              stored.at(x, y, 2) = p.blue;
                                          }
                                      testing::TiffLook look;
                                      look.compression = 5;
                                      look.rowsPerStrip = 64;
                                      look.orientation = 6;
                                      testing::writeTiff(path, stored, look);
                                  }}),
    [](const ::testing::TestParamInfo<DecodedKind>& row) { return std::string(row.param.name); });

struct NotAChart {
    const char* name;
    bool grey;
    bool mirrored;
    bool upsideDown;
};

class ChartCliRefuses : public ChartCli, public ::testing::WithParamInterface<NotAChart> {};

TEST_P(ChartCliRefuses, NoWrongBoxIsReportedOk) {
    const NotAChart& c = GetParam();
    Picture picture(900, 600, {128, 128, 128});
    if (!c.grey) {
        synth::ChartScene scene = synth::ChartScene::framed(900, 600, 0.95);
        scene.mirrored = c.mirrored;
        scene.upsideDown = c.upsideDown;
        picture = testing::renderedChart(scene).picture;
    }
    const std::string photo = write(std::string(c.name) + ".bmp", picture);
    const Lines run = lumik({"chart", photo, "--json"});
    EXPECT_NE(run.exitCode, 0) << run.out;
    for (const Json& line : run.json()) {
        if (line["kind"] == "wedge") {
            EXPECT_FALSE(line["ok"].get<bool>()) << c.name << " " << line.dump();
        }
    }
    if (c.grey) {
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find("No chart found"), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ChartCliRefuses,
                         ::testing::Values(NotAChart{"plain_grey", true, false, false},
                                           NotAChart{"mirrored", false, true, false}),
                         [](const ::testing::TestParamInfo<NotAChart>& picture) { return std::string(picture.param.name); });

// A wedge whose found length does not fit the located chart carries the framing flag even though the
// chart fills the frame: in this soft, keystoned photograph D5's scan finds its bottom 10 rows below
// its top (its cut is some 280 rows long) and reads a value far above anything the wedge holds.
TEST_F(ChartCli, AWedgeWhoseLengthMissesTheLocatedChartIsFlagged) {
    synth::ChartScene scene = synth::ChartScene::framed(1800, 1200, 0.95);
    scene.blurSigma = 2.5;
    scene.keystone = 0.04;
    const std::string photo = write("soft.bmp", testing::renderedChart(scene).picture);
    const Lines run = lumik({"chart", photo, "--wedges", "V5,D5", "--json"});
    const std::vector<Json> lines = run.json();
    ASSERT_EQ(lines.size(), 3u) << run.out << run.err;
    auto codes = [](const Json& wedge) {
        std::vector<std::string> found;
        for (const Json& flag : wedge["flags"]) found.push_back(flag["code"]);
        return found;
    };
    const Json& v5 = lines[1];
    const Json& d5 = lines[2];
    ASSERT_EQ(d5["wedge"], "D5");
    EXPECT_LT(d5["wedgeBottom"].get<int>() - d5["wedgeTop"].get<int>(), 50) << d5.dump();
    // The scan's value (above 10000 on a 100-600 wedge) lies far outside the wedge's range: it is no
    // value, and says why; a wedge without a value has no flags.
    EXPECT_TRUE(d5["resolution"].is_null()) << d5.dump();
    ASSERT_TRUE(d5["outOfRange"].is_object()) << d5.dump();
    EXPECT_GT(d5["outOfRange"]["value"].get<int>(), 10000) << d5.dump();
    EXPECT_NE(d5["outOfRange"]["message"].get<std::string>().find("lies far outside this wedge's range"), std::string::npos);
    EXPECT_TRUE(codes(d5).empty()) << d5.dump();
    EXPECT_EQ(run.exitCode, 1);
    // V5 is found over its whole length: no framing.
    ASSERT_FALSE(v5["resolution"].is_null()) << v5.dump();
    const std::vector<std::string> v5Codes = codes(v5);
    EXPECT_EQ(std::find(v5Codes.begin(), v5Codes.end(), "framing"), v5Codes.end()) << v5.dump();
}

// The text table names a value's flags on its line, as the JSON line does: a height entered twice
// the photograph's leaves every value flagged (the chart does not fill it); without it none is.
TEST_F(ChartCli, TheTextTableNamesEachValuesFlags) {
    const std::string photo = write("level.bmp", testing::renderedChart(synth::ChartScene::framed(1800, 1200, 0.95)).picture);
    for (const std::vector<std::string>& height : {std::vector<std::string>{}, std::vector<std::string>{"--height", "2400"}}) {
        std::vector<std::string> json{"chart", photo, "--wedges", "V5,H5"};
        json.insert(json.end(), height.begin(), height.end());
        std::vector<std::string> text = json;
        json.push_back("--json");
        const std::vector<Json> lines = lumik(json).json();
        const Lines table = lumik(text);
        ASSERT_EQ(lines.size(), 3u) << table.out;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const Json& wedge = lines[i];
            ASSERT_FALSE(wedge["resolution"].is_null()) << wedge.dump();
            std::string codes;
            for (const Json& flag : wedge["flags"]) codes += (codes.empty() ? "" : ", ") + flag["code"].get<std::string>();
            EXPECT_EQ(codes.empty(), height.empty()) << wedge.dump();
            std::istringstream rows(table.out);
            std::string row;
            bool seen = false;
            while (std::getline(rows, row)) {
                if (row.rfind("  " + wedge["wedge"].get<std::string>() + " ", 0) != 0) continue;
                seen = true;
                if (codes.empty()) {
                    EXPECT_EQ(row.find("flags:"), std::string::npos) << row;
                } else {
                    EXPECT_NE(row.find("  flags: " + codes), std::string::npos) << row;
                }
            }
            EXPECT_TRUE(seen) << table.out;
        }
    }
}

// The photograph's kind comes from its content: a PNG named without an ending reads as the same
// chart in a BMP does; a file of no picture kind, and a BMP whose header claims rows the file does not
// hold, are refused with the reason on stderr.
// D9 of a sharp JPEG with the chart 2280 rows high: the first diagonal rows of its 45-degree drag cross
// the staircase of the lines' ends and break each line into pieces, so the drag's scan ends "too low";
// cut along its axis it reads near the end of its range, as V9 does on the same photograph.
TEST_F(ChartCli, ASharpPhotographsD9IsCutAlongItsAxisWhenItsDragsFirstRowBreaksUp) {
    synth::ChartScene scene = synth::ChartScene::framed(3600, 2400, 0.95);
    scene.rotation = 0.3;
    scene.blurSigma = 1.2;
    scene.noiseSigma = 1.0;
    const Picture picture = testing::renderedChart(scene).picture;
    const QImage image = imageOf(picture);
    const std::string jpeg = folder.file("sharp.jpg");
    ASSERT_TRUE(image.save(QString::fromStdString(jpeg), "JPEG", 92));
    const Lines run = lumik({"chart", jpeg, "--wedges", "D9", "--json"});
    const std::vector<Json> lines = run.json();
    ASSERT_EQ(lines.size(), 2u) << run.out << run.err;
    const Json& d9 = lines[1];
    ASSERT_FALSE(d9["resolution"].is_null()) << d9.dump();
    EXPECT_EQ(d9["cut"], "axis") << d9.dump();
    EXPECT_EQ(d9["notes"], Json::array({"the drag's first row did not show the wedge's lines; cut along the wedge's axis instead"}));
    // The range of a 45-degree 9-line wedge ends at 1000 LW/PH of the chart, 1053 of the photograph.
    EXPECT_GT(d9["resolution"].get<int>(), 950) << d9.dump();
    EXPECT_LE(d9["resolution"].get<int>(), 1053) << d9.dump();
    EXPECT_EQ(run.exitCode, 0);
}

TEST_F(ChartCli, TakesPhotographsByTheirContent) {
    const synth::ChartScene scene = synth::ChartScene::framed(900, 600, 0.95);
    const Picture picture = testing::renderedChart(scene).picture;
    const std::string bmp = write("chart.bmp", picture);
    const QImage image = imageOf(picture);
    const std::string png = folder.file("chart-without-ending");
    ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
    const Lines fromBmp = lumik({"chart", bmp, "--json"});
    const Lines fromPng = lumik({"chart", png, "--json"});
    ASSERT_EQ(fromBmp.exitCode, fromPng.exitCode) << fromPng.err;
    std::vector<Json> bmpLines = fromBmp.json(), pngLines = fromPng.json();
    ASSERT_EQ(bmpLines.size(), 7u) << fromBmp.out;
    ASSERT_EQ(pngLines.size(), bmpLines.size()) << fromPng.out;
    for (std::size_t i = 0; i < bmpLines.size(); ++i) {
        bmpLines[i].erase("photo");
        pngLines[i].erase("photo");
        EXPECT_EQ(pngLines[i], bmpLines[i]);
    }

    // A JPEG of the same chart: the same wedges found, their drags within a pixel, the chart's height
    // within 0.5 %.
    const std::string jpeg = folder.file("chart.jpg");
    ASSERT_TRUE(image.save(QString::fromStdString(jpeg), "JPG", 92));
    const Lines fromJpeg = lumik({"chart", jpeg, "--json"});
    const std::vector<Json> jpegLines = fromJpeg.json();
    ASSERT_EQ(jpegLines.size(), bmpLines.size()) << fromJpeg.out << fromJpeg.err;
    EXPECT_NEAR(jpegLines[0]["chartHeight"].get<double>(), bmpLines[0]["chartHeight"].get<double>(),
                0.005 * bmpLines[0]["chartHeight"].get<double>());
    EXPECT_EQ(jpegLines[0]["found"], bmpLines[0]["found"]);
    for (std::size_t i = 1; i < jpegLines.size(); ++i) {
        std::array<double, 4> a{}, b{};
        ASSERT_EQ(std::sscanf(jpegLines[i]["select"].get<std::string>().c_str(), "%lf,%lf,%lf,%lf", &a[0], &a[1], &a[2], &a[3]), 4);
        ASSERT_EQ(std::sscanf(bmpLines[i]["select"].get<std::string>().c_str(), "%lf,%lf,%lf,%lf", &b[0], &b[1], &b[2], &b[3]), 4);
        for (std::size_t k = 0; k < 4; ++k) EXPECT_LE(std::abs(a[k] - b[k]), 1.0) << jpegLines[i]["wedge"] << " " << k;
    }

    const std::string text = folder.file("notes.bmp");
    testing::writeFile(text, {'n', 'o', 't', 'e', 's'});
    std::vector<std::uint8_t> truncated = testing::bmpBytes(picture);
    truncated.resize(truncated.size() / 2);
    const std::string cut = folder.file("cut.bmp");
    testing::writeFile(cut, truncated);
    for (const auto& [file, reason] : {std::pair{text, std::string("Only BMP, JPEG, PNG and TIFF photographs can be opened")},
                                       std::pair{cut, std::string(cut + ": ")}}) {
        const Lines run = lumik({"chart", file, "--json"});
        EXPECT_EQ(run.exitCode, 2) << file;
        EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
}

// Arguments that name nothing to read, or no height a picture can have, are refused before any
// photograph is read, with the reason; a photograph that is not there is told so.
struct ArgumentCase {
    const char* name;
    std::vector<std::string> arguments;  // after "chart"; PHOTO names a picture without a chart
    const char* reason;                  // a piece of stderr
};
void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.name; }

class ChartCliArguments : public ChartCli, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ChartCliArguments, AreRefusedWithTheirReason) {
    const ArgumentCase& c = GetParam();
    const std::string photo = write("grey.bmp", Picture(64, 64, {200, 200, 200}));
    std::vector<std::string> arguments{"chart"};
    for (const std::string& argument : c.arguments) arguments.push_back(argument == "PHOTO" ? photo : argument);
    const Lines run = lumik(arguments);
    EXPECT_EQ(run.exitCode, 2) << run.out;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

const char* const notAHeight = "is not a height in pixels: give a whole number from 1 to 32767";

INSTANTIATE_TEST_SUITE_P(
    Cases, ChartCliArguments,
    ::testing::Values(ArgumentCase{"unknownWedge", {"PHOTO", "--wedges", "V9,X7"}, "unknown wedge X7"},
                      ArgumentCase{"onlyAComma", {"PHOTO", "--wedges", ","}, "the list names no wedge"},
                      ArgumentCase{"emptyList", {"PHOTO", "--wedges", ""}, "the list names no wedge"},
                      ArgumentCase{"blankList", {"PHOTO", "--wedges", " , "}, "the list names no wedge"},
                      ArgumentCase{"negativeHeight", {"PHOTO", "--height", "-800"}, notAHeight},
                      ArgumentCase{"zeroHeight", {"PHOTO", "--height", "0"}, notAHeight},
                      ArgumentCase{"wordHeight", {"PHOTO", "--height", "abc"}, notAHeight},
                      ArgumentCase{"nanHeight", {"PHOTO", "--height", "nan"}, notAHeight},
                      ArgumentCase{"trailingLetters", {"PHOTO", "--height", "800abc"}, notAHeight},
                      ArgumentCase{"exponent", {"PHOTO", "--height", "1e3"}, notAHeight},
                      ArgumentCase{"beyondSixteenBits", {"PHOTO", "--height", "32768"}, notAHeight},
                      ArgumentCase{"beyondThirtyTwoBits", {"PHOTO", "--height", "2147483648"}, notAHeight},
                      ArgumentCase{"missingPhotograph", {"nowhere/absent.png", "--json"}, "nowhere/absent.png: does not exist"}),
    [](const ::testing::TestParamInfo<ArgumentCase>& row) { return std::string(row.param.name); });

// A list that names a wedge twice, and a photograph named twice (by two paths), are read once.
TEST_F(ChartCli, ReadsEachWedgeAndEachPhotographOnce) {
    const Picture picture = testing::renderedChart(synth::ChartScene::framed(900, 600, 0.95)).picture;
    const std::string photo = write("chart.bmp", picture);
    const std::string again = (std::filesystem::path(photo).parent_path() / "." / "chart.bmp").string();
    const Lines run = lumik({"chart", photo, again, "--wedges", "V5, V5,H5,V5", "--height", "1680", "--json"});
    const std::vector<Json> lines = run.json();
    ASSERT_EQ(lines.size(), 3u) << run.out << run.err;
    EXPECT_EQ(lines[0]["kind"], "chart");
    EXPECT_EQ(lines[1]["wedge"], "V5");
    EXPECT_EQ(lines[2]["wedge"], "H5");
    // The entered height is the measurement's, as lumik run takes it.
    expectSameAsRun(photo, lines[1], "1680");
}

// --session keeps the reading as the windows' Save session... keeps it: the photograph and its
// fingerprint, the chart, every box, and each wedge's value (or none) with its flags, so the windows
// open a command-line reading as their own.
TEST_F(ChartCli, KeepsTheReadingAsASession) {
    const Picture picture = testing::renderedChart(synth::ChartScene::framed(900, 600, 0.95)).picture;
    const std::string photo = write("chart.bmp", picture);
    const std::string sessionPath = folder.file("chart.lumik");
    const Lines run = lumik({"chart", photo, "--session", sessionPath, "--json"});
    const std::vector<Json> lines = run.json();
    ASSERT_EQ(lines.size(), 7u) << run.out << run.err;
    const chart::SessionRead read = chart::readSession(sessionPath);
    ASSERT_TRUE(read.read) << read.problem;
    const chart::SessionRecord& record = read.record;
    EXPECT_EQ(chart::photographState(record), chart::PhotographState::same);
    EXPECT_TRUE(record.chart.found);
    EXPECT_DOUBLE_EQ(std::round(record.chart.chartHeight * 10) / 10, lines[0]["chartHeight"].get<double>());
    EXPECT_EQ(record.settings.height, 600);
    ASSERT_EQ(record.boxes.size(), 6u);
    ASSERT_EQ(record.results.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        const Json& wedge = lines[i + 1];
        const chart::SavedResult& row = record.results[i];
        EXPECT_EQ(record.boxes[i].box.name, wedge["wedge"]);
        EXPECT_EQ(selectText(record.boxes[i].box.select), wedge["select"]);
        EXPECT_EQ(row.wedge, wedge["wedge"]);
        EXPECT_EQ(row.direction, wedge["direction"]);
        EXPECT_EQ(row.valued, wedge["resolution"].is_number()) << row.wedge;
        if (row.valued) {
            EXPECT_EQ(row.value, std::to_string(wedge["resolution"].get<int>()));
        }
        EXPECT_EQ(row.flags.empty(), wedge["flags"].empty()) << row.wedge;
    }

    // One file holds one photograph.
    const Lines two = lumik({"chart", photo, write("other.bmp", picture), "--session", sessionPath});
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_NE(two.err.find("a session file holds one photograph"), std::string::npos) << two.err;
}

// Photographs of the same name in two folders, read at once: each writes files of its own, named
// after its folder too, and the chart line says which name its files took.
TEST_F(ChartCli, PhotographsOfTheSameNameKeepTheirOwnOutputs) {
    const Picture picture = testing::renderedChart(synth::ChartScene::framed(900, 600, 0.95)).picture;
    std::filesystem::create_directories(folder.file("a"));
    std::filesystem::create_directories(folder.file("b"));
    const std::string first = write("a/x.bmp", picture);
    const std::string second = write("b/x.bmp", picture);
    const std::string annotate = folder.file("annotated");
    const std::string evidence = folder.file("evidence");
    const Lines run = lumik({"chart", first, second, "--wedges", "V5", "--jobs", "2", "--annotate", annotate,
                             "--evidence", evidence, "--json"});
    const std::vector<Json> lines = run.json();
    ASSERT_EQ(lines.size(), 4u) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err;
    for (const auto& [line, name] : {std::pair{lines[0], std::string("a-x")}, std::pair{lines[2], std::string("b-x")}}) {
        EXPECT_EQ(line["outputName"], name);
        const std::string picturePath = annotate + "/" + name + ".chart.png";
        EXPECT_EQ(line["annotation"], picturePath);
        EXPECT_FALSE(QImage(QString::fromStdString(picturePath)).isNull()) << picturePath;
        EXPECT_FALSE(QImage(QString::fromStdString(evidence + "/" + name + ".V5.evidence.png")).isNull()) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(annotate + "/x.chart.png"));
}

}  // namespace
}  // namespace lumik
