// lumik measure as a process: the JSON fields, the text output, the exit codes, the order of the
// results with several jobs, and the settings given on the command line.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/measurement/measurement.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/crisp_wedge.h"
#include "tests/support/process.h"
#include "synth/wedge_renderer.h"

namespace lumik {
namespace {

using testing::Json;
using testing::Picture;
using testing::Pixel;
using testing::TempFolder;

using testing::dataFile;

using testing::CrispWedge;

// What the core's formula gives for a limit row of a crisp 5-line wedge (its worked examples are
// tested with the measurement): the command line must find the wedge's rows and report exactly this.
long expectedResolution(int top, int bottom, int limit, int pictureHeight, bool slant) {
    return resolutionFor(5, static_cast<std::int16_t>(top), static_cast<std::int16_t>(bottom),
                         static_cast<std::int16_t>(limit), static_cast<std::int16_t>(pictureHeight),
                         slant ? Direction::slant45 : Direction::straight);
}

class MeasureCli : public testing::CliTest {
protected:
    // One picture measured with --json: its single JSON line.
    Json measureJson(const std::vector<std::string>& arguments, int exitCode) {
        std::vector<std::string> all{"measure", "--json"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        const testing::CliOutput run = lumik(all);
        EXPECT_EQ(run.exitCode, exitCode) << run.err;
        const std::vector<Json> objects = run.json();
        if (objects.size() != 1) {
            ADD_FAILURE() << "expected one JSON line, got: " << run.out;
            return Json::object();
        }
        return objects[0];
    }
};

// The trust flags came after the first eleven fields, in addition to them.
const std::vector<std::string> contractKeys{"file",     "status",     "result",     "message",
                                            "resolution", "wedgeTop", "wedgeBottom", "limitRow",
                                            "whiteLevel", "noiseLevel", "rows",   "flags"};

std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

Json expectedRows(const CrispWedge& wedge, int firstRow, int lastRow) {
    Json rows = Json::object();
    for (int row = firstRow; row <= lastRow; ++row) rows[std::to_string(row)] = wedge.slots(row);
    return rows;
}

TEST_F(MeasureCli, AWedgeGivesEveryFieldOfTheContract) {
    const CrispWedge wedge;
    const std::string path = write("wedge.bmp", wedge.picture());
    const testing::CliOutput run = lumik({"measure", "--json", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.lines().size(), 1u);
    const Json j = Json::parse(run.lines()[0]);

    EXPECT_EQ(keysOf(j), contractKeys);
    const int limit = wedge.mergeRow() - 1;
    const long value = expectedResolution(wedge.top, wedge.bottomRow(), limit, 1680, false);
    EXPECT_EQ(j["file"], path);
    EXPECT_EQ(j["status"], "Measurement ended");
    EXPECT_EQ(j["result"], std::to_string(value) + " lines (LW/PH)");
    EXPECT_TRUE(j["message"].is_null());
    ASSERT_TRUE(j["resolution"].is_number_integer());
    EXPECT_EQ(j["resolution"].get<long>(), value);
    EXPECT_EQ(j["wedgeTop"], wedge.top);
    EXPECT_EQ(j["wedgeBottom"], wedge.bottomRow());
    EXPECT_EQ(j["limitRow"], limit);
    // The analysed rows start three rows into the wedge and end above the white bottom row.
    EXPECT_EQ(j["rows"], expectedRows(wedge, wedge.top + 3, wedge.bottomRow() - 1));
    // Row 0: 39 x 255 and one 254. White level 10199 / 40; the three darkest pixels 254, 255, 255.
    const float white = static_cast<float>(10199.0 / 40.0);
    const float noise = white - static_cast<float>(764.0 / 3.0);
    EXPECT_DOUBLE_EQ(j["whiteLevel"].get<double>(), std::round(white * 10000.0) / 10000.0);
    EXPECT_DOUBLE_EQ(j["noiseLevel"].get<double>(), std::round(noise * 10000.0) / 10000.0);
    // At most four decimals in the text itself.
    EXPECT_NE(run.out.find("\"whiteLevel\":254.975,"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"noiseLevel\":0.3083,"), std::string::npos) << run.out;
    EXPECT_TRUE(run.err.empty()) << run.err;
}

TEST_F(MeasureCli, TheSettingsAreReadAsTheBoxesWouldReadThem) {
    const CrispWedge wedge;
    const std::string path = write("wedge.bmp", wedge.picture());
    const int limit = wedge.mergeRow() - 1;

    const Json slant = measureJson({"--direction", "Slant45d", path}, 0);
    EXPECT_EQ(slant["resolution"], expectedResolution(wedge.top, wedge.bottomRow(), limit, 1680, true));
    // At 45 degrees the first analysed row lies four rows into the wedge.
    EXPECT_EQ(slant["rows"], expectedRows(wedge, wedge.top + 4, wedge.bottomRow() - 1));

    // Only the exact text is the 45-degree direction.
    const Json lower = measureJson({"--direction", "slant45d", path}, 0);
    EXPECT_EQ(lower["resolution"], expectedResolution(wedge.top, wedge.bottomRow(), limit, 1680, false));

    const Json high = measureJson({"--height", "1536", path}, 0);
    EXPECT_EQ(high["resolution"], expectedResolution(wedge.top, wedge.bottomRow(), limit, 1536, false));

    // The value grows in proportion to the height, and the same rows read at 45 degrees give the
    // straight value divided by the square root of 2 (a 45-degree wedge spans twice the chart's
    // height, seen along the diagonal). Each value is rounded once, so each ratio holds to within
    // 1.5 / straight.
    const double straight = lower["resolution"].get<double>();
    EXPECT_NEAR(high["resolution"].get<double>() / straight, 1536.0 / 1680.0, 1.5 / straight);
    EXPECT_NEAR(slant["resolution"].get<double>() / straight, std::sqrt(0.5), 1.5 / straight);
    const Json blanks = measureJson({"--height", "  1536 px", "--wedge", " 5", path}, 0);
    EXPECT_EQ(blanks["resolution"], high["resolution"]);
}

TEST_F(MeasureCli, AFiveLineWedgeMeasuredAsNineLinesEndsWithoutValue) {
    const CrispWedge wedge;
    const Json j = measureJson({"--wedge", "9", write("wedge.bmp", wedge.picture())}, 1);
    EXPECT_EQ(j["status"], "Measurement ended");
    EXPECT_EQ(j["message"], "The resolution is too low, or the type of wedge is different.");
    EXPECT_EQ(j["result"], "");
    EXPECT_TRUE(j["resolution"].is_null());
    EXPECT_EQ(j["wedgeTop"], wedge.top);
    EXPECT_EQ(j["wedgeBottom"], wedge.top);
    EXPECT_EQ(j["limitRow"], 0);
    // The first analysed row keeps the five lines it found.
    EXPECT_EQ(j["rows"], expectedRows(wedge, wedge.top + 3, wedge.top + 3));
}

TEST_F(MeasureCli, ResultsHoldingCarriageReturnsAreEscaped) {
    CrispWedge wedge;
    wedge.lineToBottom = true;
    const testing::CliOutput run = lumik({"measure", "--json", write("endless.bmp", wedge.picture())});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.out.find(R"("result":"The wedge has no bottom (all are resolved). \rIncapable Measurement")"),
              std::string::npos)
        << run.out;
    const Json j = Json::parse(run.lines().at(0));
    EXPECT_EQ(j["result"], "The wedge has no bottom (all are resolved). \rIncapable Measurement");
    EXPECT_TRUE(j["resolution"].is_null());
    EXPECT_TRUE(j["message"].is_null());
    EXPECT_EQ(j["limitRow"], wedge.height() - 1);
}

TEST_F(MeasureCli, ATooNoisyPictureEndsWithItsMessage) {
    Picture noisy(20, 30);
    for (int x = 0; x < 20; x += 4) noisy.at(x, 0) = Pixel{0, 0, 0};
    const Json j = measureJson({write("noisy.bmp", noisy)}, 1);
    EXPECT_EQ(j["status"], "Measurement ended");
    EXPECT_EQ(j["message"], "incapable measurement(Too Noisy or No White area upper the wedge)");
    EXPECT_EQ(j["result"], "");
    EXPECT_TRUE(j["resolution"].is_null());
    EXPECT_EQ(j["wedgeTop"], 0);
    EXPECT_EQ(j["wedgeBottom"], 0);
    EXPECT_EQ(j["limitRow"], 0);
    // 15 of 20 pixels white; the three darkest are black.
    EXPECT_DOUBLE_EQ(j["whiteLevel"].get<double>(), 191.25);
    EXPECT_DOUBLE_EQ(j["noiseLevel"].get<double>(), 191.25);
    EXPECT_EQ(j["rows"], Json::object());
}

TEST_F(MeasureCli, ALevelThatRoundsToZeroIsPrintedAsZero) {
    // Three columns: the row level is their mean, a hair above the white level in single precision.
    const testing::CliOutput run = lumik({"measure", "--json", dataFile("data-offset-gap.bmp")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("\"noiseLevel\":0.0,"), std::string::npos) << run.out;
}

TEST_F(MeasureCli, InvertTurnsThePictureUpsideDownFirst) {
    const CrispWedge wedge;
    const Picture upright = wedge.picture();
    Picture upsideDown(upright.width, upright.height);
    for (int y = 0; y < upright.height; ++y) {
        for (int x = 0; x < upright.width; ++x) upsideDown.at(x, upright.height - 1 - y) = upright.at(x, y);
    }
    const std::string path = write("upside-down.bmp", upsideDown);
    Json inverted = measureJson({"--invert", path}, 0);
    Json straight = measureJson({write("upright.bmp", upright)}, 0);
    EXPECT_EQ(inverted["file"], path);
    inverted.erase("file");
    straight.erase("file");
    EXPECT_EQ(inverted, straight);
    // Measured as it lies, the picture has its wedge at the bottom and no white row at the top.
    EXPECT_NE(measureJson({path}, 1)["resolution"], straight["resolution"]);
}

TEST_F(MeasureCli, ARefusedFileExitsWithTwoAndSaysWhatTheFileClaims) {
    const testing::CliOutput run = lumik({"measure", "--json", dataFile("truncated.bmp")});
    EXPECT_EQ(run.exitCode, 2);
    const Json j = Json::parse(run.lines().at(0));
    EXPECT_EQ(j["status"], "Acquisition is running");
    EXPECT_EQ(j["message"], "Aborted the file opening");
    EXPECT_EQ(j["result"], "");
    EXPECT_TRUE(j["resolution"].is_null());
    EXPECT_NE(run.err.find("truncated.bmp"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("8 x 8"), std::string::npos) << run.err;

    const testing::CliOutput depth = lumik({"measure", "--json", dataFile("16-bit.bmp")});
    EXPECT_EQ(depth.exitCode, 2);
    EXPECT_EQ(Json::parse(depth.lines().at(0))["message"],
              "Files other than full color or 8-bit gray-scale image are inapplicable");
    EXPECT_NE(depth.err.find("bit count 16"), std::string::npos) << depth.err;
    EXPECT_NE(depth.err.find("24 or 8"), std::string::npos) << depth.err;

    const testing::CliOutput missing = lumik({"measure", "--json", folder.file("nowhere.bmp")});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_EQ(Json::parse(missing.lines().at(0))["message"], "Aborted the file opening");
    EXPECT_NE(missing.err.find("nowhere.bmp"), std::string::npos) << missing.err;
}

TEST_F(MeasureCli, WrongArgumentsExitWithTwoAndAMessage) {
    const std::string path = write("wedge.bmp", CrispWedge{}.picture());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"measure"}, {"measure", "--bogus", path}, {"measure", "--jobs", "two", path},
          {"measure", "--wedge"}, {"weigh", path}, {}}) {
        const testing::CliOutput run = lumik(arguments);
        std::string shown;
        for (const std::string& a : arguments) shown += a + " ";
        EXPECT_EQ(run.exitCode, 2) << shown;
        EXPECT_FALSE(run.err.empty()) << shown;
        EXPECT_TRUE(run.out.empty()) << shown << run.out;
    }
}

// Without a usable temporary folder no picture can be measured: the command says why and exits with 2,
// the same with one job as with several (several once died of an exception leaving a worker thread).
TEST_F(MeasureCli, AnUnusableTemporaryFolderEndsEveryJobCountTheSameWay) {
    const std::string a = write("a.bmp", CrispWedge{}.picture());
    const std::string b = write("b.bmp", CrispWedge{}.picture());
    const std::string plainFile = write("not-a-folder", CrispWedge{}.picture());
    for (const std::string& temporary : {folder.file("missing"), plainFile}) {
        std::vector<std::string> seen;
        for (const char* jobs : {"1", "2", "3"}) {
            const testing::ProgramOutput run =
                testing::runProgram("/usr/bin/env", {"TMPDIR=" + temporary, LUMIK_BINARY, "measure", "--json", "--jobs", jobs, a, b},
                                    folder.file("stderr.txt"));
            EXPECT_EQ(run.exitCode, 2) << temporary << " --jobs " << jobs << ": " << run.err;
            EXPECT_NE(run.err.find("temporary folder"), std::string::npos) << run.err;
            EXPECT_TRUE(run.out.empty()) << run.out;
            seen.push_back(run.err);
        }
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(seen[0], seen[2]);
    }
}

TEST_F(MeasureCli, SeveralPicturesComeBackInTheOrderGivenEachInAFreshSession) {
    const CrispWedge wedge;
    const std::string good = write("wedge.bmp", wedge.picture());
    Picture noisyPicture(20, 30);
    for (int x = 0; x < 20; x += 4) noisyPicture.at(x, 0) = Pixel{0, 0, 0};
    const std::string noisy = write("noisy.bmp", noisyPicture);
    const std::string refused = dataFile("huge-width.bmp");

    const std::vector<std::string> files{noisy, good, refused, good, noisy};
    std::vector<std::string> arguments{"measure", "--json", "--jobs", "2"};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const testing::CliOutput run = lumik(arguments);
    EXPECT_EQ(run.exitCode, 2);
    const std::vector<std::string> lines = run.lines();
    ASSERT_EQ(lines.size(), files.size()) << run.out;
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(Json::parse(lines[i])["file"], files[i]);

    // The same picture gives the same line alone, first, or after a wedge was measured.
    const testing::CliOutput noisyAlone = lumik({"measure", "--json", noisy});
    const testing::CliOutput goodAlone = lumik({"measure", "--json", good});
    EXPECT_EQ(lines[0] + "\n", noisyAlone.out);
    EXPECT_EQ(lines[4] + "\n", noisyAlone.out);
    EXPECT_EQ(lines[1] + "\n", goodAlone.out);
    EXPECT_EQ(lines[3] + "\n", goodAlone.out);
    // After a refused file a wedge still measures: nothing of the refused file's claim lingers.
    EXPECT_EQ(Json::parse(lines[3])["status"], "Measurement ended");
    EXPECT_NE(run.err.find("30000 x 30000"), std::string::npos) << run.err;

    // One job gives the same lines.
    arguments[3] = "1";
    EXPECT_EQ(lumik(arguments).out, run.out);
}

TEST_F(MeasureCli, DiagnosticsComeInTheOrderGivenToo) {
    // A large picture whose rows cross 40 lines, more than a row's record holds: it ends in "Error"
    // only after its acquisition, long after the refusal of the small file behind it.
    Picture crowded(2000, 3000);
    for (int y = 10; y < crowded.height; ++y) {
        for (int line = 0; line < 40; ++line) crowded.at(100 + 4 * line, y) = crowded.at(101 + 4 * line, y) = Pixel{};
    }
    const std::string slow = write("crowded.bmp", crowded);
    const testing::CliOutput run = lumik({"measure", "--json", "--jobs", "2", slow, dataFile("truncated.bmp")});
    EXPECT_EQ(run.exitCode, 2);
    const std::vector<Json> objects = run.json();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]["status"], "Error");
    EXPECT_TRUE(objects[0]["message"].is_null());
    const std::size_t crowdedLine = run.err.find("crowded.bmp");
    const std::size_t truncatedLine = run.err.find("truncated.bmp");
    ASSERT_NE(crowdedLine, std::string::npos) << run.err;
    ASSERT_NE(truncatedLine, std::string::npos) << run.err;
    EXPECT_LT(crowdedLine, truncatedLine) << run.err;
}

TEST_F(MeasureCli, TheWorstPictureDecidesTheExitCode) {
    const std::string good = write("wedge.bmp", CrispWedge{}.picture());
    Picture noisyPicture(20, 30);
    noisyPicture.at(0, 0) = noisyPicture.at(1, 0) = noisyPicture.at(2, 0) = Pixel{0, 0, 0};
    const std::string noisy = write("noisy.bmp", noisyPicture);
    EXPECT_EQ(lumik({"measure", good, good}).exitCode, 0);
    EXPECT_EQ(lumik({"measure", good, noisy}).exitCode, 1);
    EXPECT_EQ(lumik({"measure", noisy, dataFile("bm-lowercase.bmp"), good}).exitCode, 2);
}

TEST_F(MeasureCli, TextOutputShowsStatusResultAndMessages) {
    const CrispWedge wedge;
    const std::string good = write("wedge.bmp", wedge.picture());
    const testing::CliOutput run = lumik({"measure", good, dataFile("truncated.bmp")});
    EXPECT_EQ(run.exitCode, 2);
    const long value = expectedResolution(wedge.top, wedge.bottomRow(), wedge.mergeRow() - 1, 1680, false);
    const std::size_t first = run.out.find(good);
    const std::size_t second = run.out.find("truncated.bmp");
    ASSERT_NE(first, std::string::npos) << run.out;
    ASSERT_NE(second, std::string::npos) << run.out;
    EXPECT_LT(first, second);
    const std::string goodPart = run.out.substr(first, second - first);
    const std::string refusedPart = run.out.substr(second);
    EXPECT_NE(goodPart.find("Measurement ended"), std::string::npos) << run.out;
    EXPECT_NE(goodPart.find(std::to_string(value) + " lines (LW/PH)"), std::string::npos) << run.out;
    EXPECT_EQ(goodPart.find("message"), std::string::npos) << run.out;
    EXPECT_NE(refusedPart.find("Acquisition is running"), std::string::npos) << run.out;
    EXPECT_NE(refusedPart.find("Aborted the file opening"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('{'), std::string::npos) << "no JSON without --json";
}

// A rendered wedge whose chart fills a picture 1680 pixels high: a value without flags.
Picture fittingWedge() {
    synth::WedgeLook look;
    look.wedgeLength = 504;
    look.blurSigma = 1.3;
    look.noiseSigma = 1;
    look.supersampling = 4;
    return synth::renderWedge(look).picture;
}

std::vector<std::string> flagCodes(const Json& j) {
    std::vector<std::string> codes;
    for (const Json& flag : j["flags"]) codes.push_back(flag["code"].get<std::string>());
    return codes;
}

TEST_F(MeasureCli, FlagsComeAsCodesWithMessagesAndAreEmptyWhenAllChecksPass) {
    const std::string fitting = write("fitting.bmp", fittingWedge());
    const Json good = measureJson({fitting}, 0);
    ASSERT_TRUE(good["flags"].is_array());
    EXPECT_TRUE(good["flags"].empty()) << good["flags"].dump();

    // The crisp wedge is 42 rows long: its chart would be 140 pixels high, and its value lies far
    // above what 1680 rows can carry.
    const CrispWedge crisp;
    const std::string short_ = write("short.bmp", crisp.picture());
    const Json flagged = measureJson({"--height", "4OOO", short_}, 0);
    EXPECT_EQ(flagCodes(flagged), (std::vector<std::string>{"aliasing", "framing", "height"}));
    EXPECT_EQ(flagged["flags"][2]["message"], "The picture height is not a plain whole number");
    // The value is computed as before, from the number at the start of the text.
    EXPECT_EQ(flagged["resolution"],
              expectedResolution(crisp.top, crisp.bottomRow(), crisp.mergeRow() - 1, 4, false));

    // No value: no flags, even with a height that is no number.
    const Json none = measureJson({"--wedge", "  9", "--height", "", short_}, 1);
    EXPECT_TRUE(none["flags"].empty());

    const testing::CliOutput text = lumik({"measure", "--height", "4OOO", short_});
    EXPECT_NE(text.out.find("  flag:    framing: The wedge's length does not fit the picture height"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  flag:    height: "), std::string::npos) << text.out;
    const testing::CliOutput quiet = lumik({"measure", fitting});
    EXPECT_EQ(quiet.out.find("flag:"), std::string::npos) << quiet.out;
}

TEST_F(MeasureCli, EvidenceIsACsvAndAPlotNamedAfterEachPicture) {
    const std::string fitting = write("fitting.bmp", fittingWedge());
    const std::string evidence = folder.file("evidence/new");
    const testing::CliOutput run = lumik({"measure", "--json", "--evidence", evidence, fitting});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json j = run.firstJson();
    const std::string csv = evidence + "/fitting.evidence.csv";
    const std::string plot = evidence + "/fitting.evidence.png";
    EXPECT_EQ(j["evidence"], (Json{{"csv", csv}, {"plot", plot}}));
    // The evidence comes after the fields of the contract.
    std::vector<std::string> keys = contractKeys;
    keys.push_back("evidence");
    EXPECT_EQ(keysOf(j), keys);

    std::ifstream in(csv);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "row,rowLevel,contrast,riseThreshold,fallThreshold,lineCount,expectedCount,frequency,edges");
    int lines = 0;
    bool limitRowSeen = false;
    for (std::string line; std::getline(in, line); ++lines) {
        const std::size_t comma = line.find(',');
        if (std::stoi(line.substr(0, comma)) == j["limitRow"].get<int>()) {
            // The limit row's frequency is the value shown.
            limitRowSeen = limitRowSeen || line.find("," + std::to_string(j["resolution"].get<int>()) + ",") !=
                                               std::string::npos;
        }
    }
    EXPECT_TRUE(limitRowSeen);
    EXPECT_GT(lines, j["wedgeBottom"].get<int>() - j["wedgeTop"].get<int>() - 5);
    // A PNG as wide as the plot.
    const std::vector<std::uint8_t> png = testing::readFile(plot);
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_EQ((png[16] << 24) | (png[17] << 16) | (png[18] << 8) | png[19], 1200);

    const testing::CliOutput text = lumik({"measure", "--evidence", evidence, fitting});
    EXPECT_NE(text.out.find("  evidence: " + csv + ", " + plot), std::string::npos) << text.out;
}

TEST_F(MeasureCli, AnEvidenceFolderThatCannotBeWrittenEndsBeforeAnyMeasurement) {
    const std::string fitting = write("fitting.bmp", fittingWedge());
    const std::string plainFile = write("not-a-folder.bmp", fittingWedge());
    for (const std::string& evidence : {plainFile, plainFile + "/below"}) {
        const testing::CliOutput run = lumik({"measure", "--json", "--evidence", evidence, fitting});
        EXPECT_EQ(run.exitCode, 2) << evidence;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find("error: the evidence folder " + evidence + " cannot be written"), std::string::npos)
            << run.err;
    }
}

TEST_F(MeasureCli, AProvenanceFileGivesTheHeightWhenNoneIsGiven) {
    const CrispWedge crisp;
    const std::string path = write("wedge.bmp", crisp.picture());
    const int limit = crisp.mergeRow() - 1;
    {
        std::ofstream provenance(path + ".json");
        provenance << R"({"photograph": "chart.jpg", "height": 2048, "direction": "slant45", "wedgeType": 5,
                          "corners": [[10, 0], [50, 40], [40, 50], [0, 10]]})";
    }
    const Json taken = measureJson({path}, 0);
    EXPECT_EQ(taken["resolution"], expectedResolution(crisp.top, crisp.bottomRow(), limit, 2048, true));
    // What is given on the command line wins.
    const Json given = measureJson({"--height", "1024", path}, 0);
    EXPECT_EQ(given["resolution"], expectedResolution(crisp.top, crisp.bottomRow(), limit, 1024, false));
    const Json direction = measureJson({"--direction", "Horz,Vert", path}, 0);
    EXPECT_EQ(direction["resolution"], expectedResolution(crisp.top, crisp.bottomRow(), limit, 2048, false));

    // A corrupt file is ignored with a note: the default height counts.
    for (const char* corrupt : {"{\"height\": \"2048\"", R"({"photograph": "a.jpg", "height": 0, "direction":
        "slant45", "wedgeType": 5, "corners": [[0, 0], [1, 0], [1, 1], [0, 1]]})", "[1, 2, 3]"}) {
        std::ofstream(path + ".json") << corrupt;
        const testing::CliOutput run = lumik({"measure", "--json", path});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.firstJson()["resolution"], expectedResolution(crisp.top, crisp.bottomRow(), limit, 1680, false));
        EXPECT_NE(run.err.find("note: " + path + ".json "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("it is ignored"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace lumik
