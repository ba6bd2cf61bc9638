// lumik chart --report and lumik report --merge as processes, on a series of two rendered charts: a
// sharp BMP large enough for the 9-line wedges and the arms, and a small JPEG whose EXIF block names
// camera, lens and aperture. The report must hold exactly what --json prints, and a merge of reports
// made apart must be the report made at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QImage>

#include "synth/chart_renderer.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/photo_builder.h"

namespace lumik {
namespace {

using testing::Json;

std::string readText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The rows of a CSV without quoted fields (our photographs' names and facts hold no comma).
std::vector<std::map<std::string, std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::stringstream row(line);
        std::string field;
        while (std::getline(row, field, ',')) fields.push_back(field);
        if (!line.empty() && line.back() == ',') fields.emplace_back();
        lines.push_back(fields);
    }
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::map<std::string, std::string> row;
        EXPECT_EQ(lines[i].size(), lines[0].size()) << "row " << i;
        for (std::size_t k = 0; k < lines[0].size() && k < lines[i].size(); ++k) row[lines[0][k]] = lines[i][k];
        rows.push_back(row);
    }
    return rows;
}

std::string numberText(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The mean the report gives: of the values without flags of the wedges named, to a tenth.
std::string meanOf(const std::vector<Json>& wedges, bool (*counts)(const std::string&)) {
    double sum = 0;
    int n = 0;
    for (const Json& wedge : wedges) {
        if (!counts(wedge["wedge"].get<std::string>()) || wedge["resolution"].is_null() || !wedge["flags"].empty()) continue;
        sum += wedge["resolution"].get<double>();
        ++n;
    }
    return n == 0 ? std::string() : numberText(std::round(sum / n * 10) / 10);
}

class ReportCli : public testing::CliTest {
protected:
    // Rendered once for every test: rendering is the slow part.
    static std::unique_ptr<testing::TempFolder> photos;
    static std::string sharp, small, series;

    static void SetUpTestSuite() {
        photos = std::make_unique<testing::TempFolder>();
        series = photos->file("series");
        std::filesystem::create_directories(series);
        synth::ChartScene big = synth::ChartScene::framed(1800, 1200, 0.95);
        big.blurSigma = 1.0;
        sharp = series + "/a.bmp";
        testing::writeFile(sharp, testing::bmpBytes(synth::renderChart(big).picture));
        synth::ChartScene little = synth::ChartScene::framed(900, 600, 0.9);
        little.rotation = 2;
        little.blurSigma = 1.5;
        small = series + "/b.jpg";
        constexpr std::uint16_t ascii = 2, shortType = 3, rational = 5;
        testing::writeJpeg(small, synth::renderChart(little).picture,
                           testing::exifBlock({{0x010f, ascii, "Canon"},
                                               {0x0110, ascii, "Canon EOS 10D"},
                                               {0x829a, rational, {}, 1, 125, true},
                                               {0x829d, rational, {}, 8, 1, true},
                                               {0x8827, shortType, {}, 100, 1, true},
                                               {0x9003, ascii, "2026:12:18 13:40:02", 0, 1, true},
                                               {0x920a, rational, {}, 50, 1, true},
                                               {0xa434, ascii, "EF50mm f/1.8 II", 0, 1, true}}));
        // Not a photograph: a folder reads past it.
        testing::writeFile(series + "/notes.txt", {'n', 'o', 't', 'e', 's'});
    }
    static void TearDownTestSuite() { photos.reset(); }

    // The report's files in folder.
    Json reportJson(const std::string& where) { return Json::parse(readText(where + "/report.json")); }
};

std::unique_ptr<testing::TempFolder> ReportCli::photos;
std::string ReportCli::sharp, ReportCli::small, ReportCli::series;

bool centre(const std::string& name) { return name == "V9" || name == "H9"; }
bool corner(const std::string& name) { return name.size() == 5 && name.back() == '9'; }

// A folder as the photograph: its photographs by name, stdout exactly as without --report, and the
// report holding the same reading, the EXIF facts, the CSV's values and a page of inlined pictures.
TEST_F(ReportCli, HoldsWhatJsonPrints) {
    const std::string out = folder.file("out");
    const testing::CliOutput withReport = lumik({"chart", series, "--arms", "--jobs", "2", "--json", "--report", out});
    const testing::CliOutput plain = lumik({"chart", sharp, small, "--arms", "--json"});
    ASSERT_FALSE(plain.out.empty()) << plain.err;
    EXPECT_EQ(withReport.out, plain.out);
    EXPECT_EQ(withReport.exitCode, plain.exitCode) << withReport.err;
    // Not a terminal: no progress line.
    EXPECT_EQ(withReport.err.find("Reading photograph"), std::string::npos) << withReport.err;

    // The photographs in order, each with its chart line and wedge lines as --json printed them.
    const std::vector<Json> lines = plain.json();
    const Json report = reportJson(out);
    const Json& photographs = report["photographs"];
    ASSERT_EQ(photographs.size(), 2u);
    std::vector<std::vector<Json>> wedgesOf(2);
    std::size_t at = 0;
    for (std::size_t p = 0; p < 2; ++p) {
        EXPECT_EQ(photographs[p]["photo"], p == 0 ? sharp : small);
        EXPECT_EQ(photographs[p]["chart"], lines.at(at++));
        for (const Json& wedge : photographs[p]["wedges"]) {
            EXPECT_EQ(wedge, lines.at(at++));
            wedgesOf[p].push_back(wedge);
        }
    }
    EXPECT_EQ(at, lines.size());
    EXPECT_EQ(wedgesOf[0].size(), 6u + 16u);

    // The BMP says nothing of how it was taken; the JPEG says it all.
    for (const auto& [key, fact] : photographs[0]["exif"].items()) EXPECT_TRUE(fact.is_null()) << key;
    const Json& exif = photographs[1]["exif"];
    EXPECT_EQ(exif["camera"], "Canon EOS 10D");
    EXPECT_EQ(exif["lens"], "EF50mm f/1.8 II");
    EXPECT_EQ(exif["focalLength"], 50.0);
    EXPECT_EQ(exif["aperture"], 8.0);
    EXPECT_EQ(exif["iso"], 100);
    EXPECT_EQ(exif["exposureTime"], 1.0 / 125);
    EXPECT_EQ(exif["date"], "2026:12:18 13:40:02");

    // One CSV row per photograph, the values and flag codes of every wedge, and the two means.
    const auto rows = csvRows(readText(out + "/report.csv"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].at("Camera"), "Canon EOS 10D");
    EXPECT_EQ(rows[1].at("Lens"), "EF50mm f/1.8 II");
    EXPECT_EQ(rows[1].at("Aperture (f-number)"), "8");
    EXPECT_EQ(rows[1].at("Focal length (mm)"), "50");
    EXPECT_EQ(rows[1].at("ISO"), "100");
    EXPECT_EQ(rows[1].at("Exposure time (s)"), "0.008");
    EXPECT_EQ(rows[0].at("Aperture (f-number)"), "");
    for (std::size_t p = 0; p < 2; ++p) {
        const auto& row = rows[p];
        EXPECT_EQ(row.at("Photograph"), photographs[p]["photo"]);
        EXPECT_EQ(row.at("Chart height (px)"), numberText(photographs[p]["chart"]["chartHeight"].get<double>()));
        EXPECT_EQ(row.at("Framing"), numberText(photographs[p]["chart"]["framing"].get<double>()));
        for (const Json& wedge : wedgesOf[p]) {
            const std::string name = wedge["wedge"];
            const std::string value = wedge["resolution"].is_null() ? "" : std::to_string(wedge["resolution"].get<int>());
            EXPECT_EQ(row.at(name + " value"), value) << name;
            std::string codes;
            for (const Json& flag : wedge.value("flags", Json::array())) codes += (codes.empty() ? "" : " ") + flag["code"].get<std::string>();
            EXPECT_EQ(row.at(name + " flags"), codes) << name;
        }
        EXPECT_EQ(row.at("Centre mean"), meanOf(wedgesOf[p], centre)) << p;
        EXPECT_EQ(row.at("Corners mean"), meanOf(wedgesOf[p], corner)) << p;
    }
    // The sharp chart gives both means (its V9, H9 and 9-line arms all have values).
    EXPECT_FALSE(rows[0].at("Centre mean").empty());
    EXPECT_FALSE(rows[0].at("Corners mean").empty());

    // The page: both annotated pictures inlined as PNG, no address outside it, the plots drawn.
    const std::string html = readText(out + "/report.html");
    EXPECT_EQ(html.find("http"), std::string::npos);
    EXPECT_EQ(html.find("src=\"h"), std::string::npos);
    const std::string head = "src=\"data:image/png;base64,";
    std::vector<QImage> pictures;
    for (std::size_t from = html.find("<img"); from != std::string::npos; from = html.find("<img", from + 1)) {
        const std::size_t start = html.find(head, from);
        ASSERT_NE(start, std::string::npos);
        const std::size_t end = html.find('"', start + head.size());
        const std::string base64 = html.substr(start + head.size(), end - start - head.size());
        pictures.push_back(QImage::fromData(QByteArray::fromBase64(QByteArray::fromStdString(base64)), "PNG"));
    }
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].width(), 720);  // the 1800-pixel photograph scaled down
    EXPECT_EQ(pictures[0].height(), 480);
    EXPECT_EQ(pictures[1].width(), 720);
    EXPECT_NE(html.find("<h3>V5 against aperture</h3>\n<svg"), std::string::npos);
    EXPECT_NE(html.find("Vertical against horizontal"), std::string::npos);
    EXPECT_NE(html.find("<svg"), std::string::npos);
    EXPECT_EQ(html.find("<script src"), std::string::npos);
}

// A value with flags is a hollow point whose tooltip gives the flag; its CSV column names the code,
// and a mean leaves it out. An entered height the chart does not fill flags every value.
TEST_F(ReportCli, FlaggedValuesAreHollowPoints) {
    const std::string out = folder.file("flagged");
    const testing::CliOutput run = lumik({"chart", small, "--height", "1500", "--report", out, "--json"});
    const std::vector<Json> lines = run.json();
    ASSERT_GE(lines.size(), 2u) << run.err;
    std::string message;
    for (const Json& line : lines) {
        if (line["kind"] == "wedge" && !line.value("flags", Json::array()).empty()) message = line["flags"][0]["message"];
    }
    ASSERT_FALSE(message.empty()) << run.out;
    const std::string html = readText(out + "/report.html");
    const std::size_t hollow = html.find("fill=\"#fff\" class=\"flagged\"><title>");
    ASSERT_NE(hollow, std::string::npos);
    // The tooltip holds the flag's message as the page writes text.
    std::string shown;
    for (char c : message) shown += c == '\'' ? std::string("&#39;") : std::string(1, c);
    const std::size_t tipEnd = html.find("</title>", hollow);
    EXPECT_LT(html.find(shown, hollow), tipEnd) << html.substr(hollow, tipEnd - hollow);
    const auto rows = csvRows(readText(out + "/report.csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("V5 flags").find("framing"), 0u) << rows[0].at("V5 flags");
    EXPECT_EQ(rows[0].at("Centre mean"), "");
}

// Reports made apart and merged are the report made at once: the same three files, byte for byte.
// JSON lines of lumik chart --json merge to the same readings, without facts or pictures.
TEST_F(ReportCli, AMergeOfReportsIsTheReportOfAll) {
    const std::string first = folder.file("first"), second = folder.file("second"), both = folder.file("both");
    ASSERT_EQ(lumik({"chart", sharp, "--report", first}).exitCode, 0);
    lumik({"chart", small, "--report", second});
    lumik({"chart", sharp, small, "--report", both});
    const std::string merged = folder.file("merged");
    const testing::CliOutput merge = lumik({"report", "--merge", first + "/report.json", second + "/report.json", "--report", merged});
    ASSERT_EQ(merge.exitCode, 0) << merge.err;
    for (const char* file : {"/report.json", "/report.csv", "/report.html"}) {
        EXPECT_EQ(readText(merged + file), readText(both + file)) << file;
    }

    const testing::CliOutput lines = lumik({"chart", small, "--json"});
    const std::string linesFile = folder.file("small.jsonl");
    testing::writeFile(linesFile, std::vector<std::uint8_t>(lines.out.begin(), lines.out.end()));
    const std::string fromLines = folder.file("from-lines");
    ASSERT_EQ(lumik({"report", "--merge", first + "/report.json", linesFile, "--report", fromLines}).exitCode, 0);
    const Json expected = reportJson(both), got = reportJson(fromLines);
    ASSERT_EQ(got["photographs"].size(), 2u);
    EXPECT_EQ(got["photographs"][0], expected["photographs"][0]);
    EXPECT_EQ(got["photographs"][1]["chart"], expected["photographs"][1]["chart"]);
    EXPECT_EQ(got["photographs"][1]["wedges"], expected["photographs"][1]["wedges"]);
    EXPECT_TRUE(got["photographs"][1]["picture"].is_null());
    EXPECT_TRUE(got["photographs"][1]["exif"]["aperture"].is_null());
}

// Input that is not a reading is refused, naming the file and what is wrong, and the report folder
// keeps what it held: nothing is half-written.
struct Malformed {
    const char* name;
    std::string content;
    const char* reason;
};
void PrintTo(const Malformed& c, std::ostream* out) { *out << c.name; }

class ReportCliMalformed : public ReportCli, public ::testing::WithParamInterface<Malformed> {};

TEST_P(ReportCliMalformed, IsRefusedAndNothingIsWritten) {
    const Malformed& c = GetParam();
    const std::string good = folder.file("good.jsonl");
    const testing::CliOutput lines = lumik({"chart", small, "--json", "--wedges", "V5"});
    testing::writeFile(good, std::vector<std::uint8_t>(lines.out.begin(), lines.out.end()));
    const std::string bad = folder.file("bad.json");
    testing::writeFile(bad, std::vector<std::uint8_t>(c.content.begin(), c.content.end()));
    const std::string out = folder.file("out");
    std::filesystem::create_directories(out);
    testing::writeFile(out + "/report.json", {'o', 'l', 'd'});
    const testing::CliOutput run = lumik({"report", "--merge", good, bad, "--report", out});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(bad + " is not a report of lumik chart"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(readText(out + "/report.json"), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), std::filesystem::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReportCliMalformed,
    ::testing::Values(
        Malformed{"notJson", "{\"kind\": \"chart\", \"photo\": \"a.bmp\"}\n{\"kind\": \"wedge\", \"photo\"", "line 2: not JSON"},
        Malformed{"cutReport", "{\"lumikReport\": 1, \"photographs\": [{\"photo\": ", "line 1: not JSON"},
        Malformed{"wedgeWithoutChart", "{\"kind\": \"wedge\", \"photo\": \"a.bmp\", \"wedge\": \"V5\"}\n",
                  "a wedge line does not follow its photograph's chart line"},
        Malformed{"valueAsText", "{\"kind\": \"chart\", \"photo\": \"a.bmp\"}\n{\"kind\": \"wedge\", \"photo\": \"a.bmp\", "
                                 "\"wedge\": \"V5\", \"resolution\": \"588\"}\n",
                  "line 2: a wedge's value is not a number"},
        Malformed{"apertureBelowZero",
                  "{\"lumikReport\": 1, \"photographs\": [{\"chart\": {\"kind\": \"chart\", \"photo\": \"a.bmp\"}, "
                  "\"wedges\": [], \"exif\": {\"aperture\": -8}}]}",
                  "photograph 1: \"exif\".aperture is not a positive number"},
        Malformed{"otherObject", "{\"photographs\": []}", "it lacks \"lumikReport\""},
        Malformed{"pictureNotBase64",
                  "{\"lumikReport\": 1, \"photographs\": [{\"chart\": {\"kind\": \"chart\", \"photo\": \"a.bmp\"}, "
                  "\"wedges\": [], \"picture\": \"data:image/png;base64,\\\"><script>\"}]}",
                  "its \"picture\" is not a PNG picture in base64"}),
    [](const ::testing::TestParamInfo<Malformed>& row) { return std::string(row.param.name); });

// A report folder that is a file, and a folder without photographs, are refused before anything is
// read; a merge of a file that is not there says so.
TEST_F(ReportCli, RefusesWhatCannotBeAReport) {
    const std::string file = folder.file("taken");
    testing::writeFile(file, {'x'});
    const testing::CliOutput intoFile = lumik({"chart", small, "--report", file});
    EXPECT_EQ(intoFile.exitCode, 2);
    EXPECT_NE(intoFile.err.find(file + " is a file, not a folder for the report"), std::string::npos) << intoFile.err;
    EXPECT_TRUE(intoFile.out.empty()) << intoFile.out;

    const std::string empty = folder.file("empty");
    std::filesystem::create_directories(empty);
    const testing::CliOutput none = lumik({"chart", empty, "--report", folder.file("out")});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_NE(none.err.find(empty + " holds no photograph"), std::string::npos) << none.err;

    const std::string absent = folder.file("absent.json");
    const testing::CliOutput merge = lumik({"report", "--merge", absent, "--report", folder.file("out")});
    EXPECT_EQ(merge.exitCode, 2);
    EXPECT_NE(merge.err.find(absent + " is not a report of lumik chart: it does not exist"), std::string::npos) << merge.err;
}

}  // namespace
}  // namespace lumik
