// lumik trim and lumik run as processes: the JSON fields, the written picture, the exit codes, the
// refusals on stderr, and the whole road giving what trim followed by measure gives.
#include <gtest/gtest.h>

#include <ostream>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "format/bmp_layout.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/crisp_wedge.h"
#include "tests/support/photo_builder.h"
#include "tests/support/process.h"

namespace lumik {
namespace {

using testing::Json;
using testing::Picture;
using testing::Pixel;
using testing::TempFolder;

// A photograph with a crisp 5-line wedge standing upright, centred on column 55: lines 2 pixels wide
// whose gaps narrow by one pixel every 8 rows from row 20 until they merge, on white paper with a few
// grey marks elsewhere.
Picture wedgePhotograph() {
    // The height of 110 matters beyond the picture: RunMeasuresTheTrimmedWedge passes the same
    // number to measure as --height, so the two must change together.
    Picture photo(120, 110);
    testing::CrispWedge{.width = 110, .top = 20}.paint(photo);
    // The marks lie in columns 80 to 109, to the right of the columns 35 to 75 that the measuring
    // tests select.
    for (int x = 80; x < 110; ++x) photo.at(x, 90) = Pixel{90, 90, 90};
    testing::CrispWedge::markTopRow(photo);
    return photo;
}

using TrimCli = testing::CliTest;

// Compared as a whole vector, so a field that is added, missing or moved fails the test, not only
// a renamed one.
const std::vector<std::string> trimKeys{"direction", "trimLeft",  "trimTop", "trimWidth", "trimHeight",
                                        "slantOffset", "slantRest", "width",  "height"};

// Gives the keys in the object's own iteration order, which the comparison with trimKeys relies
// on.
std::vector<std::string> keysOf(const Json& j) {
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    return keys;
}

TEST_F(TrimCli, TallSelectionIsWrittenUnturned) {
    const Picture photo = wedgePhotograph();
    const std::string path = write("photo.bmp", photo);
    const std::string out = folder.file("out.bmp");
    // The drag runs from right to left and starts at a fraction: 70 to 40 gives left 40 and width
    // 30, and 10.4 to 80 gives top 10 and height 70.
    const testing::CliOutput run = lumik({"trim", path, "--select", "70,10.4,40,80", "-o", out, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json j = run.firstJson();
    EXPECT_EQ(keysOf(j), trimKeys);
    // The blanks around the word are part of the value. The area is taller than wide, 30 by 70,
    // which gives this direction.
    EXPECT_EQ(j["direction"], "  Horz  ");
    EXPECT_EQ(j["trimLeft"], 40);
    EXPECT_EQ(j["trimTop"], 10);
    EXPECT_EQ(j["trimWidth"], 30);
    EXPECT_EQ(j["trimHeight"], 70);
    EXPECT_EQ(j["slantOffset"], 0);
    EXPECT_EQ(j["slantRest"], 0);
    // The picture takes in both edges of the area, so each side is one more than the trim's: 30 +
    // 1 and 70 + 1.
    EXPECT_EQ(j["width"], 31);
    EXPECT_EQ(j["height"], 71);

    // The written picture is the area, pixel for pixel.
    Picture area(31, 71);
    for (int y = 0; y < 71; ++y) {
        for (int x = 0; x < 31; ++x) area.at(x, y) = photo.at(40 + x, 10 + y);
    }
    // The whole file is compared, headers included, so the output must be a 24-bit BMP laid out as
    // bmpBytes writes it.
    EXPECT_EQ(testing::readFile(out), testing::bmpBytes(area, 24));
}

TEST_F(TrimCli, TextReportNamesTheOutcome) {
    const std::string path = write("photo.bmp", wedgePhotograph());
    const std::string out = folder.file("out.bmp");
    // Leading blanks before the wedge number are accepted.
    const testing::CliOutput run = lumik({"trim", path, "--select", "10,10,60,20", "--wedge", "  9", "-o", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("direction: \"  Vert  \""), std::string::npos) << run.out;
    // The area is 50 wide and 10 high, and the picture's sides are swapped: 10 + 1 wide and 50 + 1
    // high. The tall selection in the test above keeps its sides.
    EXPECT_NE(run.out.find("(11 x 51)"), std::string::npos) << run.out;
}

TEST_F(TrimCli, SlantSelectionIsTurnedByFortyFiveDegrees) {
    // Written with 8 bits a pixel, so this test also takes the trim through a BMP that is not
    // 24-bit.
    const std::string path = write("grey.bmp", wedgePhotograph(), 8);
    const std::string out = folder.file("out.bmp");
    const testing::CliOutput run = lumik({"trim", path, "--select", "50,20,60,60", "--direction", "Slant45d", "-o", out, "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json j = run.firstJson();
    EXPECT_EQ(j["direction"], "Slant45d");
    // Tall drag: top and bottom corners; the square's side is the drag's height.
    EXPECT_EQ(j["trimWidth"], 40);
    // The drag is 10 wide and 40 high, so the square's side is 40.
    EXPECT_EQ(j["trimHeight"], 40);
    EXPECT_EQ(j["slantOffset"], 15);
    // Offset and rest add up to the side, 15 + 25 = 40, and differ by the drag's width of 10. The
    // picture's size follows from them: 31 wide and 50 high.
    EXPECT_EQ(j["slantRest"], 25);
    EXPECT_EQ(j["width"], 2 * 15 + 1);
    EXPECT_EQ(j["height"], 2 * 25);
    EXPECT_TRUE(std::filesystem::exists(out));
}

// A trim that is understood but ends without a picture. The options are added to a common command
// line, direction is what the JSON must still report, and message is a part of stderr.
struct NothingWritten {
    const char* name;
    std::vector<std::string> options;
    const char* direction;
    const char* message;
};
// GoogleTest finds this by the argument's type and shows the case's name instead of the raw bytes
// of the struct.
void PrintTo(const NothingWritten& c, std::ostream* out) { *out << c.name; }

class TrimCliNothing : public TrimCli, public ::testing::WithParamInterface<NothingWritten> {};

TEST_P(TrimCliNothing, ExitsWithOneAndNoPicture) {
    const NothingWritten c = GetParam();
    const std::string path = write("photo.bmp", wedgePhotograph());
    const std::string out = folder.file("out.bmp");
    std::vector<std::string> arguments{"trim", path, "-o", out, "--json"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const testing::CliOutput run = lumik(arguments);
    // Exit code 1 means that nothing was written although the photograph could be read. Refused
    // input ends in 2, as TrimCliRefusal checks, and a script can tell the two apart.
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const Json j = run.firstJson();
    // The JSON is printed even without a picture: the size is null, while direction tells how far
    // the choice had come.
    EXPECT_EQ(j["direction"], c.direction);
    EXPECT_TRUE(j["width"].is_null());
    EXPECT_TRUE(j["height"].is_null());
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
}

// A click has no extent and flatStroke is 80 wide but 0 high, so both leave the direction
// undecided as "Horz,Vert". wedgeSeven selects 50 by 10, which settles the direction before the
// trim ends without a picture. Messages are matched letter for letter, so a changed wording in the
// program must be changed here too.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TrimCliNothing,
    ::testing::Values(NothingWritten{"click", {"--select", "30,30,30,30"}, "Horz,Vert", "Trim for mesurement"},
                      NothingWritten{"flatStroke", {"--select", "10,30,90,30"}, "Horz,Vert", "Trim for mesurement"},
                      NothingWritten{"wedgeSeven", {"--select", "10,10,60,20", "--wedge", "7"}, "  Vert  ",
                                     "Do you want to save the trimed picture?"},
                      NothingWritten{"wedgeNoNumber", {"--select", "10,10,60,20", "--wedge", "x"}, "Horz,Vert", "Error"}),
    [](const ::testing::TestParamInfo<NothingWritten>& param) { return std::string(param.param.name); });

// A photograph that cannot be opened: its content, the name it is stored under, and the parts of
// stderr that must all appear.
struct Refusal {
    const char* name;
    std::vector<std::uint8_t> bytes;  // empty: no file at all
    const char* fileName;
    std::vector<const char*> messages;
};
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

class TrimCliRefusal : public TrimCli, public ::testing::WithParamInterface<Refusal> {};

// Both commands are run on the same file, since they must refuse a photograph with the same
// messages and exit code.
TEST_P(TrimCliRefusal, ExitsWithTwoAndTheWindowsMessage) {
    const Refusal c = GetParam();
    const std::string path = folder.file(c.fileName);
    if (!c.bytes.empty()) testing::writeFile(path, c.bytes);
    for (const char* command : {"trim", "run"}) {
        // The selection is a proper one, 4 wide and 8 high, so the refusal comes from the
        // photograph and not from the numbers.
        std::vector<std::string> arguments{command, path, "--select", "1,1,5,9"};
        // Only trim is given an output file; trim without -o is refused for that reason alone, as
        // WrongSelectIsRefused shows.
        if (std::string(command) == "trim") {
            arguments.insert(arguments.end(), {"-o", folder.file("out.bmp")});
        }
        const testing::CliOutput run = lumik(arguments);
        EXPECT_EQ(run.exitCode, 2) << command << ": " << run.err;
        for (const char* message : c.messages) {
            EXPECT_NE(run.err.find(message), std::string::npos) << command << ": " << run.err;
        }
    }
    // Checked after the loop, so it covers both commands.
    EXPECT_FALSE(std::filesystem::exists(folder.file("out.bmp")));
}

// A PNG whose header claims 65535 x 65535 pixels in a few dozen bytes.
std::vector<std::uint8_t> hugePng() {
    std::vector<std::uint8_t> bytes = testing::pngSignature();
    // Even at one byte a pixel this would decode to about 4.3 GB, so the refusal has to come from
    // the claimed size and not from an attempt to hold the picture.
    testing::appendPngChunk(bytes, "IHDR", testing::pngHeader(65535, 65535, 8, 2));
    // The compressed data is a valid stream but holds 40 bytes, less than a single row of 65535
    // pixels.
    testing::appendPngChunk(bytes, "IDAT", testing::deflated(std::vector<std::uint8_t>(40, 0)));
    testing::appendPngChunk(bytes, "IEND", {});
    return bytes;
}

// A TIFF of one 16-bit grey row that breaks off in its strip.
std::vector<std::uint8_t> truncatedTiff() {
    // The tags claim 64 x 64 samples of 16 bits, so the strip should hold 64 * 64 * 2 = 8192
    // bytes, but only 100 follow. The 7 given to tiffDataOffset is the number of entries in the
    // list and must change with it, or the strip would no longer start where the data does.
    return testing::tiffBytes({{256, 4, 1, 64}, {257, 4, 1, 64}, {258, 3, 1, 16}, {259, 3, 1, 1}, {262, 3, 1, 1},
                               {273, 4, 1, testing::tiffDataOffset(7)}, {279, 4, 1, 8192}},
                              std::vector<std::uint8_t>(100, 9));
}

std::vector<std::uint8_t> compressedBmp() {
    std::vector<std::uint8_t> bytes = testing::bmpBytes(Picture(8, 8), 24);
    // Byte 30 of a BMP with the usual header is its compression field, where 0 means plain pixels.
    // The rest of the file stays a valid 8 x 8 picture, so this field alone causes the refusal.
    testing::put32(bytes, 30, 1);
    return bytes;
}

// A 60-byte file that claims a 32768 x 32768 picture: refused at the open, before any plane is made for
// a selection (it once took 760 MB, 3 GB slanted, before ending in "Error").
std::vector<std::uint8_t> lyingHeader() {
    std::vector<std::uint8_t> bytes(60, 0);
    // Starts from a correct 8 x 8 header and then changes width and height only, so signature and
    // depth remain valid. At 24 bits the claimed picture needs 3 GiB of pixels.
    const bmp::WrittenHeader header = bmp::writeHeader(8, 8, 24);
    std::copy_n(header.bytes.begin(), bmp::headerSize, bytes.begin());
    testing::put32(bytes, bmp::widthAt, 32768);
    testing::put32(bytes, bmp::heightAt, 32768);
    return bytes;
}

// Pixels that would start inside the headers: header bytes are never read as pixels.
std::vector<std::uint8_t> pixelsInsideHeaders() {
    std::vector<std::uint8_t> bytes = testing::bmpBytes(Picture(8, 8), 24);
    // Offset 0 points at the file's own first byte, so pixels read from there would be header
    // fields.
    testing::put32(bytes, bmp::dataOffsetAt, 0);
    return bytes;
}

// The name matters only in part: a GIF signature gets the BMP message as a.bmp and the list of
// formats as photo.png, while the broken TIFF is reported as a TIFF although it is named
// photo.jpg.
INSTANTIATE_TEST_SUITE_P(
    Photographs, TrimCliRefusal,
    ::testing::Values(Refusal{"notBmp", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "a.bmp",
                              {"This file is not a regular BMP file"}},
                      Refusal{"compressed", compressedBmp(), "c.bmp", {"Compressed files are inapplicable"}},
                      Refusal{"missing", {}, "gone.bmp", {"Aborted the file opening"}},
                      Refusal{"lyingHeader", lyingHeader(), "lying.bmp", {"Aborted the file opening", "holds 60 bytes"}},
                      Refusal{"pixelsInsideHeaders", pixelsInsideHeaders(), "inside.bmp",
                              {"Aborted the file opening", "inside the headers"}},
                      // The content decides, not the name: text named .jpg is no JPEG.
                      Refusal{"textNamedJpeg", {'n', 'o', 'p', 'e'}, "photo.jpg",
                              {"Only BMP, JPEG, PNG and TIFF photographs can be opened"}},
                      Refusal{"hugePng", hugePng(), "photo.png",
                              {"Aborted by PNG file opening trouble", "Aborted the file opening", "65535 x 65535"}},
                      Refusal{"truncatedTiff", truncatedTiff(), "photo.jpg",
                              {"Aborted by TIFF file opening trouble", "Aborted the file opening", "64 x 64"}},
                      Refusal{"unknownContent", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, "photo.png",
                              {"Only BMP, JPEG, PNG and TIFF photographs can be opened"}}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

TEST_F(TrimCli, WrongSelectIsRefused) {
    const std::string path = write("photo.bmp", wedgePhotograph());
    // Too few numbers, too many, no numbers, and the wrong separator.
    for (const char* select : {"1,2,3", "1,2,3,4,5", "a,b,c,d", "1;2;3;4"}) {
        const testing::CliOutput run = lumik({"trim", path, "--select", select, "-o", folder.file("out.bmp")});
        EXPECT_EQ(run.exitCode, 2) << select;
    }
    // The selection is a good one here, so the missing output file is what is refused.
    EXPECT_EQ(lumik({"trim", path, "--select", "1,2,30,40"}).exitCode, 2);  // no -o
}

TEST_F(TrimCli, JpegPhotographIsConvertedFirst) {
    const std::string bmp = write("photo.bmp", wedgePhotograph());
    const std::string jpeg = folder.file("photo.JPG");
    // The JPEG is made by an external program. A failure to run it skips the test, since it says
    // nothing about lumik.
    if (std::system(("cjpeg -quality 95 -outfile " + testing::shellQuoted(jpeg) + " " + testing::shellQuoted(bmp) + " 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "cjpeg is not available";
    }
    const testing::CliOutput run = lumik({"trim", jpeg, "--select", "40,10,70,80", "-o", folder.file("out.bmp"), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Only the size is checked, 70 - 40 + 1 and 80 - 10 + 1, because JPEG does not keep the pixels
    // exactly.
    EXPECT_EQ(run.firstJson()["width"], 31);
    EXPECT_EQ(run.firstJson()["height"], 71);
}

// The same photograph as BMP, PNG and TIFF (16 bits, which round back to the same 8) gives the same
// report; so does a TIFF stored turned with its orientation tag, selected in the upright picture.
TEST_F(TrimCli, RunGivesTheSameReportForEveryFormat) {
    const Picture photo = wedgePhotograph();
    const std::string bmp = write("photo.bmp", photo);
    testing::Samples samples(photo.width, photo.height, 3);
    for (int y = 0; y < photo.height; ++y) {
        for (int x = 0; x < photo.width; ++x) {
            const Pixel& p = photo.at(x, y);
            samples.at(x, y, 0) = p.red;
            samples.at(x, y, 1) = p.green;
            samples.at(x, y, 2) = p.blue;
        }
    }
    const std::string png = folder.file("photo.png");
    testing::writePng(png, samples, testing::PngLook{});
    testing::Samples deep = samples;
    // Multiplying by 257 repeats the byte in both halves: 90 becomes 23130, and 255 becomes 65535,
    // the largest value that fits. Dividing by 257 gives the 8-bit value back without a remainder,
    // so rounding cannot make the reports differ.
    for (std::uint16_t& v : deep.values) v = static_cast<std::uint16_t>(v * 257);
    const std::string tiff = folder.file("photo.tif");
    testing::TiffLook look;
    look.bits = 16;
    // In TIFF, 5 stands for LZW, so this file also takes the reader through compressed strips.
    look.compression = 5;
    testing::writeTiff(tiff, deep, look);
    // Stored turned a quarter counterclockwise; the tag says to turn it clockwise to stand upright.
    testing::Samples lying(photo.height, photo.width, 3);
    for (int y = 0; y < lying.height; ++y) {
        for (int x = 0; x < lying.width; ++x) {
            // A row of the stored picture is a column of the upright one, taken from the right.
            // With a width of 120, the upright corner (0, 0) is stored at x 0, y 119, the bottom
            // left, which a clockwise turn brings back to the top left.
            for (int c = 0; c < 3; ++c) lying.at(x, y, c) = samples.at(lying.height - 1 - y, x, c);
        }
    }
    const std::string turned = folder.file("turned.tif");
    testing::TiffLook turnedLook;
    turnedLook.orientation = 6;
    testing::writeTiff(turned, lying, turnedLook);

    const testing::CliOutput expected = lumik({"run", bmp, "--select", "35,10,75,80", "--json"});
    ASSERT_EQ(expected.exitCode, 0) << expected.err;
    Json want = expected.firstJson();
    // The path is the one field that must differ, so it is checked by itself and removed on both
    // sides. Everything else in the report is compared as a whole.
    want.erase("file");
    for (const std::string& path : {png, tiff, turned}) {
        const testing::CliOutput run = lumik({"run", path, "--select", "35,10,75,80", "--json"});
        EXPECT_EQ(run.exitCode, 0) << path << ": " << run.err;
        Json got = run.firstJson();
        EXPECT_EQ(got["file"], path);
        got.erase("file");
        EXPECT_EQ(got, want) << path;
    }
}

// The whole road gives what trim followed by measure gives, with the photograph's own height.
TEST_F(TrimCli, RunMeasuresTheTrimmedWedge) {
    const std::string path = write("photo.bmp", wedgePhotograph());
    const std::string out = folder.file("out.bmp");
    ASSERT_EQ(lumik({"trim", path, "--select", "35,10,75,80", "-o", out}).exitCode, 0);
    // measure sees only the trimmed picture, 71 rows high, so it must be told the photograph's
    // height of 110. run takes that height from the photograph itself.
    const testing::CliOutput measured = lumik({"measure", "--json", "--height", "110", out});
    const testing::CliOutput road = lumik({"run", path, "--select", "35,10,75,80", "--json"});

    EXPECT_EQ(road.exitCode, measured.exitCode) << road.err;
    // Equal exit codes alone would also hold if both commands failed.
    EXPECT_EQ(road.exitCode, 0) << road.err;
    Json expected = measured.firstJson();
    Json actual = road.firstJson();
    EXPECT_EQ(actual["file"], path);
    EXPECT_TRUE(actual["message"].is_null()) << actual["message"];
    // Without this, two null resolutions would compare as equal below and the test would pass on a
    // wedge that was never measured.
    ASSERT_TRUE(actual["resolution"].is_number_integer()) << road.out;
    // The file fields are left out, as measure names the trimmed picture and run the photograph.
    for (const char* key : {"status", "result", "resolution", "wedgeTop", "wedgeBottom", "limitRow", "rows"}) {
        EXPECT_EQ(actual[key], expected[key]) << key;
    }

    // A height given on the command line replaces the photograph's own.
    const testing::CliOutput taller = lumik({"run", path, "--select", "35,10,75,80", "--height", "220", "--json"});
    const testing::CliOutput tallerMeasured = lumik({"measure", "--json", "--height", "220", out});
    EXPECT_EQ(taller.firstJson()["resolution"], tallerMeasured.firstJson()["resolution"]);
    // Doubling the height must change the value; otherwise the line above would also pass if both
    // commands ignored --height.
    EXPECT_NE(taller.firstJson()["resolution"], actual["resolution"]);
}

TEST_F(TrimCli, RunWithoutSelectionMeasuresNothing) {
    const std::string path = write("photo.bmp", wedgePhotograph());
    // Both corners are the same point, so nothing is selected. For run the notice is in the JSON's
    // message field, and the exit code is 1 as for a trim without a picture.
    const testing::CliOutput road = lumik({"run", path, "--select", "40,10,40,10", "--json"});
    EXPECT_EQ(road.exitCode, 1) << road.err;
    const Json j = road.firstJson();
    EXPECT_EQ(j["message"], "Trim for mesurement");
    EXPECT_TRUE(j["resolution"].is_null());
}

TEST_F(TrimCli, RunWritesTheEvidenceOfItsMeasurement) {
    const std::string path = write("photo.bmp", wedgePhotograph());
    const std::string evidence = folder.file("evidence");
    const testing::CliOutput road = lumik({"run", path, "--select", "35,10,75,80", "--json", "--evidence", evidence});
    ASSERT_EQ(road.exitCode, 0) << road.err;
    const Json j = road.firstJson();
    // Both files are named after the photograph without its ending, inside the folder given on the
    // command line.
    EXPECT_EQ(j["evidence"], (Json{{"csv", evidence + "/photo.evidence.csv"}, {"plot", evidence + "/photo.evidence.png"}}));
    // The sizes are only lower bounds that catch an empty or barely started file; the content is
    // not checked here.
    EXPECT_TRUE(std::filesystem::file_size(evidence + "/photo.evidence.csv") > 100);
    EXPECT_TRUE(std::filesystem::file_size(evidence + "/photo.evidence.png") > 1000);
    EXPECT_TRUE(j["flags"].is_array());

    // A folder that cannot be written ends the run before anything is trimmed.
    const testing::CliOutput refused = lumik({"run", path, "--select", "35,10,75,80", "--json", "--evidence", path + "/below"});
    EXPECT_EQ(refused.exitCode, 2);
    // An empty stdout shows that the refusal comes before any JSON is printed.
    EXPECT_TRUE(refused.out.empty()) << refused.out;
    EXPECT_NE(refused.err.find("error: the evidence folder " + path + "/below cannot be written"), std::string::npos)
        << refused.err;
}

}  // namespace
}  // namespace lumik
