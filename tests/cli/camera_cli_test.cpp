// lumik on photographs of cameras: a chart read from its DNG raw and from a HEIF as from its BMP,
// --raw-demosaic and the fields that raws and --exif add, refusals with the catalogue's message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "synth/chart_renderer.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/camera_builder.h"

// The HEVC encoder that writes the tests' HEIF files keeps tables it never frees; lumik itself runs
// as a process of its own, watched by its own sanitizer.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace lumik {
namespace {

using testing::Json;

class CameraCli : public testing::CliTest {
protected:
    std::string writeBytes(const std::string& name, const testing::Bytes& bytes) {
        const std::string path = folder.file(name);
        testing::writeFile(path, bytes);
        return path;
    }
};

// The chart lines of a raw or HEIF photograph against those of its rendering's BMP: the same wedges
// found, the chart's height within 0.5 %, each value within 3 %.
void expectSameReading(const std::vector<Json>& got, const std::vector<Json>& bmp) {
    ASSERT_EQ(got.size(), bmp.size());
    EXPECT_EQ(got[0]["found"], bmp[0]["found"]);
    EXPECT_NEAR(got[0]["chartHeight"].get<double>(), bmp[0]["chartHeight"].get<double>(),
                0.005 * bmp[0]["chartHeight"].get<double>());
    int valued = 0;
    for (std::size_t i = 1; i < got.size(); ++i) {
        ASSERT_EQ(got[i]["wedge"], bmp[i]["wedge"]);
        // A wedge whose lines stay parted to its end in the rendering has no value from either.
        ASSERT_EQ(got[i]["resolution"].is_null(), bmp[i]["resolution"].is_null()) << got[i].dump() << bmp[i].dump();
        if (bmp[i]["resolution"].is_null()) continue;
        ++valued;
        const double value = bmp[i]["resolution"].get<double>();
        EXPECT_NEAR(got[i]["resolution"].get<double>(), value, 0.03 * value) << got[i]["wedge"];
    }
    EXPECT_GE(valued, 3);
}

TEST_F(CameraCli, ReadsAChartFromItsRawAsFromItsBmp) {
    synth::ChartScene scene = synth::ChartScene::framed(1800, 1200, 1.0);
    scene.blurSigma = 1.5;
    scene.noiseSigma = 1.0;
    const synth::Picture picture = synth::renderChart(scene).picture;
    const std::string bmp = write("chart.bmp", picture);
    testing::DngLook look;
    look.cfa = testing::Cfa::grbg;
    const std::string dng = writeBytes("chart.dng", testing::dngBytes(picture, look));

    const testing::CliOutput fromBmp = lumik({"chart", bmp, "--json"});
    const testing::CliOutput fromRaw = lumik({"chart", dng, "--json", "--raw-demosaic", "VNG", "--exif"});
    ASSERT_EQ(fromRaw.exitCode, fromBmp.exitCode) << fromRaw.err;
    const std::vector<Json> bmpLines = fromBmp.json();
    const std::vector<Json> rawLines = fromRaw.json();
    ASSERT_EQ(bmpLines.size(), 7u) << fromBmp.out;
    expectSameReading(rawLines, bmpLines);
    EXPECT_EQ(rawLines[0]["rawDemosaic"], "vng");
    const Json& exif = rawLines[0]["exif"];
    EXPECT_EQ(exif["make"], look.shot.make);
    EXPECT_EQ(exif["model"], look.shot.model);
    EXPECT_EQ(exif["iso"], look.shot.iso);
    EXPECT_EQ(exif["fNumber"], 5.6);
    EXPECT_EQ(exif["exposure"], "1/250");
    // A BMP's chart line gains nothing; the fields come after every field it had.
    EXPECT_FALSE(bmpLines[0].contains("rawDemosaic"));
    EXPECT_FALSE(bmpLines[0].contains("exif"));
    std::vector<std::string> keys;
    for (const auto& [key, value] : rawLines[0].items()) keys.push_back(key);
    std::vector<std::string> bmpKeys;
    for (const auto& [key, value] : bmpLines[0].items()) bmpKeys.push_back(key);
    bmpKeys.insert(bmpKeys.end(), {"rawDemosaic", "exif"});
    EXPECT_EQ(keys, bmpKeys);

    // lumik run and lumik trim name the demosaic of a raw, and only of a raw.
    const std::string select = rawLines[1]["select"].get<std::string>();
    const Json run = lumik({"run", dng, "--select", select, "--json"}).firstJson();
    EXPECT_EQ(run["rawDemosaic"], "ahd");
    EXPECT_EQ(run["resolution"].is_null(), rawLines[1]["resolution"].is_null());
    EXPECT_FALSE(lumik({"run", bmp, "--select", select, "--json"}).firstJson().contains("rawDemosaic"));
    const Json trimmed = lumik({"trim", dng, "--select", select, "--raw-demosaic", "dcb", "-o", folder.file("cut.bmp"),
                                "--json"}).firstJson();
    EXPECT_EQ(trimmed["rawDemosaic"], "dcb");
}

TEST_F(CameraCli, ReadsAChartFromAHeifAsFromItsBmp) {
    if (!testing::heifEncoderAvailable()) GTEST_SKIP() << "libheif has no HEVC encoder here";
    synth::ChartScene scene = synth::ChartScene::framed(1800, 1200, 1.0);
    scene.blurSigma = 1.5;
    scene.noiseSigma = 1.0;
    const synth::Picture picture = synth::renderChart(scene).picture;
    const std::string bmp = write("chart.bmp", picture);
    const std::string heif = folder.file("chart.heic");
    ASSERT_TRUE(testing::writeHeif(heif, picture, 1, std::nullopt));
    const testing::CliOutput fromBmp = lumik({"chart", bmp, "--json"});
    const testing::CliOutput fromHeif = lumik({"chart", heif, "--json"});
    ASSERT_EQ(fromHeif.exitCode, fromBmp.exitCode) << fromHeif.err;
    expectSameReading(fromHeif.json(), fromBmp.json());
    EXPECT_FALSE(fromHeif.json()[0].contains("rawDemosaic"));
}

TEST_F(CameraCli, RefusesBrokenPhotographsAndUnknownMethods) {
    testing::Bytes cut = testing::dngBytes(synth::Picture(400, 300, {128, 128, 128}), {});
    cut.resize(cut.size() / 2);
    const std::string dng = writeBytes("cut.dng", cut);
    const testing::Bytes garbage{0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0,
                                 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c', 1, 2, 3, 4, 5, 6, 7, 8};
    const std::string heif = writeBytes("garbage.heic", garbage);
    for (const auto& [photo, message] : {std::pair{dng, "Aborted by camera raw file opening trouble"},
                                         std::pair{heif, "Aborted by HEIF file opening trouble"}}) {
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"chart", photo, "--json"},
              std::vector<std::string>{"run", photo, "--select", "1,1,50,50", "--json"}}) {
            const testing::CliOutput run = lumik(arguments);
            EXPECT_EQ(run.exitCode, 2) << arguments[0] << " " << photo;
            EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
        }
    }
    for (const char* command : {"chart", "run", "trim"}) {
        std::vector<std::string> arguments{command, dng, "--raw-demosaic", "bilinear"};
        if (std::string(command) != "chart") arguments.insert(arguments.end(), {"--select", "1,1,5,5"});
        if (std::string(command) == "trim") arguments.insert(arguments.end(), {"-o", folder.file("t.bmp")});
        const testing::CliOutput run = lumik(arguments);
        EXPECT_EQ(run.exitCode, 2) << command;
        EXPECT_NE(run.err.find("\"bilinear\" is no demosaic method: give one of linear, vng"), std::string::npos)
            << run.err;
    }
}

}  // namespace
}  // namespace lumik
