// The pieces the windows, the command line and batch code share: the scan kernel with its observer and
// control, the wedge geometry table, the BMP layout, reading a picture without a session, selections as
// data, and the trimming window's open flow.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/measurement/measure_settings.h"
#include "core/measurement/measurement.h"
#include "core/measurement/scan_kernel.h"
#include "core/measurement/wedge_geometry.h"
#include "core/picture/bmp_reader.h"
#include "core/picture/bmp_writer.h"
#include "core/raster/luminance_rows.h"
#include "core/shell/job_crew.h"
#include "core/shell/run_in_order.h"
#include "core/shell/work_folder.h"
#include "core/trimming/selection.h"
#include "core/trimming/trim_open.h"
#include "core/trimming/trim_settings.h"
#include "format/bmp_layout.h"
#include "synth/wedge_renderer.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/fake_host.h"
#include "tests/support/session_fixture.h"

namespace lumik {
namespace {

using testing::FakeHost;
using testing::Picture;
using testing::Pixel;
using testing::TempFolder;

// Records every analysed row; stops the scan at a given row when asked to.
struct Recorder : RowObserver, ScanControl {
    // Grows in step with edges: rows[i] and edges[i] come from the same call, and the tests pair
    // them by that index.
    std::vector<RowObservation> rows;
    std::vector<std::vector<std::int16_t>> edges;
    int startedWith = -1;
    // No row is numbered -1, so by default rowDone keeps answering false and the scan runs to its
    // own end.
    int stopAtRow = -1;
    void rowAnalysed(const RowObservation& observation) override {
        rows.push_back(observation);
        // The edge values are copied during the call, so comparing them after the scan does not
        // depend on how long the storage behind observation.edges lives. Slots count from 1 in the
        // line-edge record, so slot s ends up at index s - 1.
        edges.emplace_back(observation.edges, observation.edges + lineEdgeSlots - 1);
    }
    void scanStarts(int lastRow) override { startedWith = lastRow; }
    // Answering true asks the kernel to stop. The test is for equality, so the request is made on
    // that one row and not on later ones.
    bool rowDone(int row) override { return row == stopAtRow; }
};

// Renders a wedge with light blur and noise. Any line count other than 5 takes the length of 360.
synth::RenderedWedge wedge(int lines, bool slant) {
    synth::WedgeLook look;
    look.wedgeType = lines;
    look.slant = slant;
    look.blurSigma = 1.2;
    look.noiseSigma = 1;
    look.wedgeLength = lines == 5 ? 200 : 360;
    look.supersampling = 4;
    return synth::renderWedge(look);
}

// One case is turned into two forms by the test: the texts of the setting boxes for Execute, and a
// number with a Direction for the kernel.
struct KernelCase {
    int lines;
    bool slant;
};
// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// KernelCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const KernelCase& c, std::ostream* out) { *out << c.lines << (c.slant ? " lines at 45 degrees" : " lines upright"); }

class ScanKernel : public ::testing::TestWithParam<KernelCase> {};

// The kernel alone finds what Execute finds, and tells its observer every analysed row with the edges
// that the line-edge record holds for that row.
TEST_P(ScanKernel, AgreesWithExecuteAndReportsEveryAnalysedRow) {
    const KernelCase c = GetParam();
    const synth::RenderedWedge rendered = wedge(c.lines, c.slant);

    // Two sessions hold the same picture. This one goes through Execute; the second only gets its
    // luminance computed and is then scanned directly, so no result of Execute can reach the
    // direct scan through shared state.
    Session windowSession(englishCatalogue());
    FakeHost fake(windowSession);
    Host host = fake.host();
    synth::loadPlanes(windowSession, rendered.picture);
    fake.measureWedge = c.lines == 5 ? "  5" : "  9";
    fake.measureDirection = c.slant ? "Slant45d" : "Horz,Vert";
    Recorder throughExecute;
    Measurement(windowSession, host).executeMeasurement(fake.measureSettings(), &throughExecute);
    // Stops here on failure, because the rows of this run are the reference for everything
    // compared below.
    ASSERT_TRUE(windowSession.measure.resolutionShown) << fake.result;

    Session session(englishCatalogue());
    synth::loadPlanes(session, rendered.picture);
    // Has to run before scanWedge, which reads the luminance plane that this call fills in
    // session.measure.
    Measurement(session, host).computeLuminance();
    Recorder recorder;
    // The recorder is passed twice, as the observer and as the control. Its stopAtRow is still -1,
    // so it only listens.
    const ScanResult result =
        scanWedge(session.measure.luminance, session.measure,
                  {static_cast<std::int16_t>(c.lines), c.slant ? Direction::slant45 : Direction::straight}, &recorder,
                  recorder);
    EXPECT_EQ(result.end, ScanEnd::found);
    EXPECT_EQ(result.wedgeTop, windowSession.measure.wedgeTop);
    EXPECT_EQ(result.limitRow, windowSession.measure.limitRow);
    EXPECT_EQ(result.wedgeBottom, windowSession.measure.wedgeBottom);
    EXPECT_EQ(recorder.startedWith, rendered.picture.height - 1);

    // Both checks are fatal because front() and back() below need at least one row.
    ASSERT_EQ(recorder.rows.size(), throughExecute.rows.size());
    ASSERT_FALSE(recorder.rows.empty());
    EXPECT_EQ(recorder.rows.front().row, session.measure.firstScanRow);
    EXPECT_EQ(recorder.rows.back().row, result.wedgeBottom);
    std::vector<int> resolvedRows;
    for (std::size_t i = 0; i < recorder.rows.size(); ++i) {
        const RowObservation& o = recorder.rows[i];
        // The flag must mean exactly that the counted lines equal the wedge's lines, in both
        // directions: set when they match, clear when they do not.
        EXPECT_EQ(o.expectedCount, o.lineCount == c.lines);
        // Rows below the limit row are left out even if they happen to show the right count, since
        // only the rows down to the limit have to be complete.
        if (o.expectedCount && o.row <= result.limitRow) resolvedRows.push_back(o.row);
        // A row may be observed more than once, and a later observation replaces the earlier one
        // in the record. With observations of rows 20, 20, 21, the first is skipped and the second
        // and third are compared.
        for (int slot = 1; slot < lineEdgeSlots; ++slot) {
            // The last observation of a row holds what the record keeps of it.
            if (i + 1 == recorder.rows.size() || recorder.rows[i + 1].row != o.row) {
                EXPECT_EQ(recorder.edges[i][static_cast<std::size_t>(slot - 1)], session.measure.lineEdges.at(slot, o.row))
                    << "row " << o.row << " slot " << slot;
            }
        }
    }
    // Every row from the first analysed one to the limit row showed the wedge's lines, once each.
    ASSERT_EQ(static_cast<int>(resolvedRows.size()), result.limitRow - session.measure.firstScanRow + 1);
    // With the length already fixed, matching each position rules out both gaps and repeats. If
    // the first row were 10 and the limit row 14, the list would have to be 10, 11, 12, 13, 14.
    for (std::size_t i = 0; i < resolvedRows.size(); ++i) {
        EXPECT_EQ(resolvedRows[i], session.measure.firstScanRow + static_cast<int>(i));
    }
}

INSTANTIATE_TEST_SUITE_P(Wedges, ScanKernel,
                         ::testing::Values(KernelCase{5, false}, KernelCase{9, false}, KernelCase{5, true},
                                           KernelCase{9, true}));

// An abort is reported as its own kind of end, and the session keeps the row at which the scan
// stopped.
TEST(ScanKernelControl, StopsAtTheRowTheControlAsksAndSaysSo) {
    const synth::RenderedWedge rendered = wedge(5, false);
    Session session(englishCatalogue());
    synth::loadPlanes(session, rendered.picture);
    FakeHost fake(session);
    Host host = fake.host();
    Measurement(session, host).computeLuminance();
    Recorder recorder;
    // 40 rows below the top is well inside a wedge of length 200, so the request arrives while
    // there is still wedge left to scan.
    recorder.stopAtRow = rendered.geometry.wedgeTop + 40;
    const ScanResult result = scanWedge(session.measure.luminance, session.measure, {5, Direction::straight}, &recorder,
                                        recorder);
    EXPECT_EQ(result.end, ScanEnd::aborted);
    EXPECT_EQ(session.measure.scanRow, recorder.stopAtRow);
    // The last observation may lie above the stop row, because a scanned row need not be an
    // analysed one. What must not happen is an observation beyond it.
    EXPECT_LE(recorder.rows.back().row, recorder.stopAtRow);
}

TEST(WedgeGeometryTable, HoldsTheFourCentralKindsAndNoOther) {
    EXPECT_TRUE(wedgeScale({5, Direction::straight}).has_value());
    EXPECT_TRUE(wedgeScale({9, Direction::straight}).has_value());
    EXPECT_TRUE(wedgeScale({5, Direction::slant45}).has_value());
    EXPECT_TRUE(wedgeScale({9, Direction::slant45}).has_value());
    EXPECT_FALSE(wedgeScale({7, Direction::straight}).has_value());
    EXPECT_FALSE(wedgeScale({0, Direction::slant45}).has_value());
    // The 45-degree 9-line wedge spans a third of the upright one, over the same start.
    EXPECT_EQ(wedgeScale({9, Direction::slant45})->start, wedgeScale({9, Direction::straight})->start);
    EXPECT_EQ(3 * wedgeScale({9, Direction::slant45})->span, wedgeScale({9, Direction::straight})->span);
    // There is no scale for 7 lines, so the call throws instead of returning a resolution.
    EXPECT_THROW(resolutionFor(7, 10, 100, 50, 1680, Direction::straight), IndexError);
}

// Only the exact text counts as slanted. A different case, a trailing blank, an empty text or an
// unknown word gives the straight direction without any error.
TEST(WedgeGeometryTable, DirectionIsDecidedOnceFromTheBuildsOwnText) {
    const Catalogue& c = englishCatalogue();
    EXPECT_EQ(directionFromText(c, "Slant45d"), Direction::slant45);
    for (const char* text : {"Horz,Vert", "slant45d", "Slant45d ", "", "  Horz  "}) {
        EXPECT_EQ(directionFromText(c, text), Direction::straight) << text;
    }
    EXPECT_EQ(directionFactor(Direction::straight), 1.0f);
    EXPECT_EQ(directionFactor(Direction::slant45), slantFactor());
    // The factor is the square root of two held as a float. Its square can miss 2 by rounding,
    // hence the tolerant comparison here and the exact one above, where the same value is
    // returned.
    EXPECT_FLOAT_EQ(slantFactor() * slantFactor(), 2.0f);
}

// The settings are read from their boxes by one parser each; a number that does not fit 16 bits is
// refused only when the measurement or the trim takes it, inside their own error handling.
TEST(SettingsParsers, ReadTheBoxesAsTheWindowsShowThem) {
    // numeric tells a box without a readable number apart from one that holds a number; number is
    // 0 in the first case.
    struct WedgeCase {
        const char* text;
        double number;
        bool numeric;
    };
    // Leading blanks, a plus sign and trailing words do not prevent a number from being read,
    // while a lone minus sign is no number. The literal before "9" is split because a hex escape
    // swallows every hex digit after it: joined, \x80 and 9 would be read as the single escape
    // \x809.
    for (const WedgeCase& c : {WedgeCase{"  5", 5, true}, WedgeCase{"9 lines", 9, true},
                               WedgeCase{"\xE3\x80\x80\xE3\x80\x80" "9", 9, true}, WedgeCase{"+9", 9, true},
                               WedgeCase{"five", 0, false}, WedgeCase{"", 0, false}, WedgeCase{" -", 0, false}}) {
        const WedgeTypeSetting parsed = parseWedgeType(c.text);
        EXPECT_EQ(parsed.number, c.number) << c.text;
        EXPECT_EQ(parsed.numeric, c.numeric) << c.text;
    }
    // 70000 is above 32767, the largest signed 16-bit value. Parsing accepts it and only lines()
    // throws, so the error arises where the caller takes the number. The cast to void marks the
    // result as deliberately dropped.
    EXPECT_THROW((void)parseWedgeType("70000").lines(), ArithmeticError);
    EXPECT_THROW((void)parseHeight("99999").pixels(), ArithmeticError);
    // The height is not plain here, but it is for " 1680 " below, so surrounding blanks alone do
    // not cost a height that mark.
    EXPECT_FALSE(parseHeight("99999").plain);

    const MeasureSettings settings = measureSettingsOf(englishCatalogue(), "  9", "Slant45d", " 1680 ");
    EXPECT_EQ(settings.wedgeType.lines(), 9);
    EXPECT_EQ(settings.direction, Direction::slant45);
    EXPECT_EQ(settings.height.pixels(), 1680);
    EXPECT_TRUE(settings.height.plain);
    const TrimSettings trim = trimSettingsOf(englishCatalogue(), "  5", "Horz,Vert", "  Vert  ");
    EXPECT_EQ(trim.direction, Direction::straight);
    EXPECT_EQ(trim.measuringDirection, MessageKey::dirVert);
    // The measuring direction is matched with its two blanks on each side. "Vert" without them is
    // not recognised and falls back to dirHorz.
    EXPECT_EQ(trimSettingsOf(englishCatalogue(), "  5", "Horz,Vert", "Vert").measuringDirection, MessageKey::dirHorz);
}

// The layout of the 54 header bytes: what is laid out, and each refusal.
struct LayoutCase {
    const char* name;
    std::size_t at;
    std::uint32_t value;
    int bytes;
    bool laidOut;
};
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class BmpLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BmpLayout, ReadsOrRefusesTheHeader) {
    const LayoutCase c = GetParam();
    // Each case starts from a header that is accepted, a 24-bit picture of 7 by 5, and changes one
    // field, so a refusal can only come from that field.
    const bmp::WrittenHeader written = bmp::writeHeader(7, 5, 24);
    std::array<std::uint8_t, bmp::headerSize> bytes{};
    std::copy_n(written.bytes.begin(), bytes.size(), bytes.begin());
    if (c.bytes == 4) bmp::put32(&bytes[c.at], c.value);
    if (c.bytes == 2) bmp::put16(&bytes[c.at], c.value);
    if (c.bytes == 1) bytes[c.at] = static_cast<std::uint8_t>(c.value);
    const bmp::LayoutReading reading = bmp::readLayout(bytes);
    EXPECT_EQ(reading.laidOut, c.laidOut) << reading.refusal;
    // The refusal text is filled exactly when the header is not laid out, so a caller can rely on
    // either of the two.
    EXPECT_EQ(reading.refusal.empty(), c.laidOut);
}

// Negative sizes are stored as their 32-bit two's complement, so -5 becomes 0xFFFFFFFB. A negative
// height means rows stored from the top and is accepted; a negative width is refused. Offset 53 is
// one byte short of the 54 header bytes, while 80 leaves a gap of 26 bytes, which is allowed.
INSTANTIATE_TEST_SUITE_P(
    Fields, BmpLayout,
    ::testing::Values(LayoutCase{"as written", 0, 'B', 1, true}, LayoutCase{"lowercase signature", 0, 'b', 1, false},
                      LayoutCase{"top-down rows", bmp::heightAt, static_cast<std::uint32_t>(-5), 4, true},
                      LayoutCase{"zero height", bmp::heightAt, 0, 4, false},
                      LayoutCase{"zero width", bmp::widthAt, 0, 4, false},
                      LayoutCase{"negative width", bmp::widthAt, static_cast<std::uint32_t>(-7), 4, false},
                      LayoutCase{"32 bits", bmp::bitCountAt, 32, 2, false},
                      LayoutCase{"run-length coded", bmp::compressionAt, 1, 4, false},
                      LayoutCase{"short information header", bmp::infoSizeAt, 12, 4, false},
                      LayoutCase{"data offset 0", bmp::dataOffsetAt, 0, 4, false},
                      LayoutCase{"data offset inside the headers", bmp::dataOffsetAt, 53, 4, false},
                      LayoutCase{"data offset after a gap", bmp::dataOffsetAt, 80, 4, true}));

TEST(BmpLayoutWriting, WrittenHeadersReadBackAsTheirLayout) {
    for (int bitCount : {24, 8}) {
        // The widths cover different amounts of row padding. At 24 bits, width 1 needs 3 bytes and
        // takes 4, width 2 needs 6 and takes 8, width 4 needs 12 and takes 12, and width 13 needs
        // 39 and takes 40.
        for (int width : {1, 2, 3, 4, 5, 13}) {
            const bmp::WrittenHeader header = bmp::writeHeader(width, 7, bitCount);
            std::array<std::uint8_t, bmp::headerSize> head{};
            // Only the fixed header bytes are handed to readLayout. header.size can be larger, as
            // an 8-bit picture has its palette between these bytes and the pixels.
            std::copy_n(header.bytes.begin(), head.size(), head.begin());
            const bmp::LayoutReading reading = bmp::readLayout(head);
            ASSERT_TRUE(reading.laidOut) << reading.refusal;
            EXPECT_EQ(reading.layout.width, width);
            EXPECT_EQ(reading.layout.height, 7);
            EXPECT_EQ(reading.layout.bitCount, bitCount);
            EXPECT_EQ(reading.layout.dataOffset, header.size);
            // The file size field counts every row padded.
            EXPECT_EQ(bmp::get32(&header.bytes[bmp::fileSizeAt]), header.size + 7 * bmp::rowStride(width, bitCount));
            EXPECT_EQ(reading.layout.stride % 4, 0);
        }
    }
    // The trimmed-picture writer's header is the layout's.
    const auto trimmed = bmp24Header(9, 4);
    const bmp::WrittenHeader header = bmp::writeHeader(9, 4, 24);
    // Compares as many bytes as the trimming writer produces; whatever follows in header.bytes is
    // not looked at.
    EXPECT_TRUE(std::equal(trimmed.begin(), trimmed.end(), header.bytes.begin()));
}

// A data offset inside the headers would read header bytes as pixels: refused before any plane is made.
TEST(PictureWithoutSession, RefusesPixelsInsideTheHeaders) {
    TempFolder folder;
    for (int bitCount : {24, 8}) {
        std::vector<std::uint8_t> bytes = testing::bmpBytes(Picture(4, 4), bitCount);
        // An 8-bit picture has 256 palette entries of 4 bytes after the 54 header bytes, so its
        // pixels start at 1078. Offset 1000 clears the fixed headers but still points into the
        // palette. The 24-bit picture has no palette and gets offset 0.
        testing::put32(bytes, bmp::dataOffsetAt, bitCount == 8 ? 1000 : 0);
        const std::string path = folder.file("offset-inside-headers.bmp");
        testing::writeFile(path, bytes);
        try {
            readBmpPicture(path);
            // Reached only when the read returned normally; the expected path leaves through the
            // FileError handler below.
            ADD_FAILURE() << bitCount << "-bit picture with its pixels inside the headers was read";
        } catch (const FileError& refusal) {
            EXPECT_NE(std::string(refusal.what()).find("inside the headers"), std::string::npos) << refusal.what();
        }
    }
}

TEST(PictureWithoutSession, ReadsWhatAcquisitionReads) {
    TempFolder folder;
    Picture picture(13, 6);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Red follows x, green follows y and blue their sum, so swapped channels, axes or row
            // order would show. The largest values are 240, 200 and 17, so nothing wraps. At 13
            // pixels a row also carries one padding byte, which must not end up in a plane.
            picture.at(x, y) = {static_cast<std::uint8_t>(20 * x), static_cast<std::uint8_t>(40 * y),
                                static_cast<std::uint8_t>(x + y)};
        }
    }
    const std::string path = folder.file("picture.bmp");
    testing::writeFile(path, testing::bmpBytes(picture, 24));
    const PictureReading reading = readBmpPicture(path);
    ASSERT_TRUE(reading.accepted);

    Session session(englishCatalogue());
    FakeHost fake(session);
    Host host = fake.host();
    // acquirePicture takes no path argument; it finds the file through the session.
    session.picture.picturePath = path;
    ASSERT_EQ(acquirePicture(session, host), Acquisition::acquired);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            EXPECT_EQ(reading.red.at(x, y), session.picture.planeRed.at(x, y));
            EXPECT_EQ(reading.green.at(x, y), session.picture.planeGreen.at(x, y));
            EXPECT_EQ(reading.blue.at(x, y), session.picture.planeBlue.at(x, y));
            // Comparing with the source as well catches a mistake that both readers would share.
            EXPECT_EQ(reading.red.at(x, y), picture.at(x, y).red);
        }
    }

    // A header the check refuses comes back as the refusal's message, nothing read.
    testing::writeFile(path, testing::bmpBytes(picture, 24));
    std::vector<std::uint8_t> bytes = testing::bmpBytes(picture, 24);
    testing::put16(bytes, bmp::bitCountAt, 32);
    testing::writeFile(path, bytes);
    const PictureReading refused = readBmpPicture(path);
    // This refusal comes back as a value with a message key, unlike pixels inside the headers,
    // which raise FileError.
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.refusal, MessageKey::msgDepth);
    EXPECT_TRUE(refused.red.empty());
}

// A grey picture is held once for its three colours, and measures as its 24-bit twin does.
TEST(PictureWithoutSession, AGreyPictureHoldsOnePlaneAndMeasuresAsItsColourTwin) {
    TempFolder folder;
    const synth::RenderedWedge rendered = wedge(9, false);
    // Index 0 of both lists belongs to the 8-bit run and index 1 to the 24-bit run, following the
    // order of the loop.
    std::vector<std::string> results;
    std::vector<std::vector<int>> rows;
    for (int bitCount : {8, 24}) {
        const std::string path = folder.file("wedge" + std::to_string(bitCount) + ".bmp");
        testing::writeFile(path, testing::bmpBytes(rendered.picture, bitCount));
        Session session(englishCatalogue());
        FakeHost fake(session);
        Host host = fake.host();
        session.picture.picturePath = path;
        ASSERT_EQ(acquirePicture(session, host), Acquisition::acquired);
        // Sharing is expected for 8 bits and must be absent for 24 bits, where each colour needs
        // its own cells.
        EXPECT_EQ(session.picture.planeGreen.sharesCellsWith(session.picture.planeRed), bitCount == 8);
        EXPECT_EQ(session.picture.planeBlue.sharesCellsWith(session.picture.planeRed), bitCount == 8);
        fake.measureWedge = "  9";
        Measurement(session, host).executeMeasurement(fake.measureSettings());
        results.push_back(fake.result);
        const MeasureState& m = session.measure;
        rows.push_back({m.wedgeTop, m.limitRow, m.wedgeBottom, m.resolutionValue});
        // Execute never needs a whole plane of luminance.
        EXPECT_TRUE(m.luminance.empty());
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(rows[0], rows[1]);
    // Two runs that both failed to find a resolution would also be equal, so the value at index 3,
    // resolutionValue, must not be zero.
    EXPECT_NE(rows[0][3], 0);
}

// Rows computed as they are asked for equal the whole plane's, in any order and after being dropped.
TEST(LuminanceByRow, EqualsTheWholePlaneInAnyOrder) {
    Picture picture(37, 11);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            // Red passes 255 in the last column: at x = 36, y = 4 the sum is 256 and the cast
            // makes it 0. That is harmless, as both ways of computing luminance read the same
            // planes.
            picture.at(x, y) = {static_cast<std::uint8_t>(7 * x + y), static_cast<std::uint8_t>(255 - 3 * x),
                                static_cast<std::uint8_t>(11 * y)};
        }
    }
    Session session(englishCatalogue());
    synth::loadPlanes(session, picture);
    FakeHost fake(session);
    Host host = fake.host();
    Measurement(session, host).computeLuminance();
    const PictureState& p = session.picture;
    const LuminanceRows rows(p.planeRed, p.planeGreen, p.planeBlue, picture.width, picture.height);
    // The order jumps ahead, goes back, walks forward, reaches the last row and returns to rows 0
    // and 5 after others were asked for, so rows have to come out right both when first computed
    // and when asked for again.
    for (int row : {0, 5, 1, 2, 3, 4, 0, 10, 5, 9, 0}) {
        // The row is compared completely before the next one is requested, so the test does not
        // count on the pointer staying good after a later rowData call.
        const float* values = rows.rowData(row);
        for (int x = 0; x < picture.width; ++x) {
            ASSERT_EQ(values[x], session.measure.luminance.at(x, row)) << x << ", " << row;
        }
        EXPECT_EQ(rows.at(36, row), session.measure.luminance.at(36, row));
    }
    // Columns run from 0 to 36 and rows from 0 to 10, so 37 and 11 are the first values past the
    // end.
    EXPECT_THROW(rows.at(37, 0), IndexError);
    EXPECT_THROW(rows.at(0, 11), IndexError);
    EXPECT_THROW(rows.at(-1, 3), IndexError);
}

// A selection given as data cuts what the same drag by mouse cuts, in both directions.
TEST(SelectionAsData, CutsWhatTheSameDragCuts) {
    struct Drag {
        double x1, y1, x2, y2;
    };
    for (Direction direction : {Direction::straight, Direction::slant45}) {
        // The drags go down to the right, down to the left, up to the right, and across a wide
        // flat area. Some ends are fractional, so both ways must also round alike.
        for (const Drag& d : {Drag{10, 20, 60.4, 90.6}, Drag{80, 10, 20.5, 40}, Drag{30, 100, 70, 20}, Drag{5, 5, 150, 30}}) {
            Session byMouse(englishCatalogue());
            Session byData(englishCatalogue());
            FakeHost mouseHost(byMouse);
            FakeHost dataHost(byData);
            Host mouse = mouseHost.host();
            Host data = dataHost.host();
            for (Session* s : {&byMouse, &byData}) {
                // No picture is loaded. The last column and row are all that is set, as for a
                // picture of 200 by 150.
                s->trimSource.trimLastX = 199;
                s->trimSource.trimLastY = 149;
            }
            mouseHost.trimDirection = direction == Direction::slant45 ? "Slant45d" : "Horz,Vert";
            AreaSelection gesture(byMouse, mouse);
            // A mouse selection needs this order: press sets the starting point, move stretches
            // the area and release ends it. The direction comes from the box text, read anew for
            // move and release.
            gesture.press(d.x1, d.y1);
            gesture.move(mouseHost.trimDirectionSetting(), d.x2, d.y2);
            gesture.release(mouseHost.trimDirectionSetting(), d.x2, d.y2);
            // The data carries its own direction, whatever the box says.
            dataHost.trimDirection = "Horz,Vert";
            AreaSelection(byData, data).select({d.x1, d.y1, d.x2, d.y2, direction});
            const SelectionState& a = byMouse.selection;
            const SelectionState& b = byData.selection;
            EXPECT_EQ((std::vector<int>{a.trimLeft, a.trimTop, a.trimWidth, a.trimHeight, a.slantOffset, a.slantRest}),
                      (std::vector<int>{b.trimLeft, b.trimTop, b.trimWidth, b.trimHeight, b.slantOffset, b.slantRest}));
            EXPECT_EQ(mouseHost.outline.size(), dataHost.outline.size());
            // The cut is worked out a third time, straight from the anchor the gesture left
            // behind. The end point is limited to the last column and row; the drags listed here
            // all end inside, so their ends pass unchanged.
            const CutArea area = cutArea(direction, a.anchorX, a.anchorY, std::min(d.x2, 199.0), std::min(d.y2, 149.0));
            EXPECT_EQ(area.trimWidth, a.trimWidth);
            EXPECT_EQ(area.trimHeight, a.trimHeight);
        }
    }
}

class TrimOpenFlow : public testing::SessionFixture<> {
protected:
    // Members are built before the constructor body runs, so folder already exists when its path
    // becomes the place for the session's buffer files.
    TrimOpenFlow() { setBufferPaths(session.shell, folder.path().string()); }
    TempFolder folder;
};

TEST_F(TrimOpenFlow, AnAcceptedPhotographGivesItsSizeAndHeight) {
    const std::string path = folder.file("photo.bmp");
    testing::writeFile(path, testing::bmpBytes(Picture(120, 80), 24));
    fake.trimDirection = "Slant45d";
    EXPECT_TRUE(openTrimSource(session, host, path, fake.trimDirectionSetting()));
    // The name is shown without its folder and with one blank on each side, while the photograph
    // itself is shown by its full path.
    EXPECT_EQ(fake.trimFileName, " photo.bmp ");
    EXPECT_EQ(fake.shownPhotograph, path);
    EXPECT_FALSE(fake.loadingMode);
    EXPECT_EQ(fake.trimHeight, "80");
    // The limits are the last valid indexes, not sizes: 120 columns end at 119 and 80 rows at 79.
    EXPECT_EQ(session.trimSource.trimLastX, 119);
    EXPECT_EQ(session.trimSource.trimLastY, 79);
    // Opening also carries the direction from the trimming box into session.measure.
    EXPECT_EQ(directionFactor(session.measure.direction), slantFactor());
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_FALSE(session.shell.operationRunning);
}

// A refused header leaves the photograph on the screen with the check's message; drags on it stay
// limited to it (Trim Execute checks the header again).
TEST_F(TrimOpenFlow, ARefusedHeaderStaysShownWithItsMessage) {
    // An 8-bit picture whose palette is not grey: shown as it is, refused by the header check.
    const std::string path = folder.file("coloured.bmp");
    std::vector<std::uint8_t> bytes = testing::bmpBytes(Picture(10, 10), 8);
    // Palette entries take 4 bytes each, so entry 128 starts 512 bytes after the headers. Stored
    // low byte first, the value gives blue 0, green 0 and red 255, and one such entry is enough to
    // make the palette not grey.
    testing::put32(bytes, bmp::headerSize + 4 * 128, 0x00FF0000);
    testing::writeFile(path, bytes);
    // A height left from before, to show that a refused picture does not overwrite the box.
    fake.trimHeight = "1234";
    EXPECT_FALSE(openTrimSource(session, host, path, fake.trimDirectionSetting()));
    EXPECT_EQ(fake.shownPhotograph, path);
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0], englishCatalogue().text(MessageKey::msgDepth));
    EXPECT_EQ(session.trimSource.trimLastX, 9);
    EXPECT_EQ(session.trimSource.trimLastY, 9);
    EXPECT_EQ(fake.trimHeight, "1234");
}

TEST_F(TrimOpenFlow, WhatCannotBeShownOrSizedEndsAsAbortedOpening) {
    const std::string topDown = folder.file("top-down.bmp");
    std::vector<std::uint8_t> bytes = testing::bmpBytes(Picture(10, 10), 24);
    // A negative height passes the layout reading on its own, yet opening such a picture for
    // trimming ends as aborted.
    testing::put32(bytes, bmp::heightAt, static_cast<std::uint32_t>(-10));
    testing::writeFile(topDown, bytes);
    for (const std::string& path : {folder.file("missing.bmp"), topDown, std::string()}) {
        // The same fake host serves all three paths, so what the previous round recorded has to go
        // before the counts are checked.
        fake.messages.clear();
        fake.diagnostics.clear();
        EXPECT_FALSE(openTrimSource(session, host, path, fake.trimDirectionSetting())) << path;
        ASSERT_EQ(fake.messages.size(), 1u) << path;
        EXPECT_EQ(fake.messages[0], englishCatalogue().text(MessageKey::msgOpenAborted));
        EXPECT_FALSE(fake.loadingMode);
        // The missing file and the top-down picture must each leave a diagnostic; an empty path
        // gives the message alone.
        EXPECT_EQ(fake.diagnostics.empty(), path.empty()) << path;
    }
}

// Work spread over threads while the calling thread watches: every result in order when nothing
// stops it; a stop keeps the results finished before the first that was not, starts nothing after;
// a failure is thrown once the threads have ended.
TEST(RunWatched, GivesTheItemsInOrderStopsWhenToldAndThrowsAFailure) {
    auto square = [](std::size_t i) { return static_cast<int>(i * i); };
    std::size_t lastSeen = 0;
    const std::vector<int> all = runWatched<int>(40, 3, square, [&](std::size_t finished) {
        EXPECT_GE(finished, lastSeen);
        lastSeen = finished;
        return true;
    });
    ASSERT_EQ(all.size(), 40u);
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], static_cast<int>(i * i));

    std::atomic<std::size_t> started{0};
    const std::vector<int> stopped = runWatched<int>(
        1000, 2,
        [&](std::size_t i) {
            ++started;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return static_cast<int>(i);
        },
        [](std::size_t finished) { return finished < 4; }, std::chrono::milliseconds(1));
    EXPECT_LT(started.load(), 1000u);
    EXPECT_LE(stopped.size(), started.load());
    for (std::size_t i = 0; i < stopped.size(); ++i) EXPECT_EQ(stopped[i], static_cast<int>(i));

    EXPECT_THROW(runWatched<int>(
                     20, 2,
                     [](std::size_t i) -> int {
                         if (i == 5) throw std::runtime_error("no work folder");
                         return 0;
                     },
                     [](std::size_t) { return true; }),
                 std::runtime_error);
}


// A crew's many runs in a row, of every size from none to more items than threads, give each item's
// result in its place, each item worked once, on one thread or several; a failure is thrown and the
// crew goes on working.
TEST(JobCrew, RunsEachItemOnceInOrderRunAfterRun) {
    for (const unsigned jobs : {1u, 3u, 8u}) {
        const JobCrew crew(jobs);
        ASSERT_EQ(crew.jobs(), jobs);
        for (std::size_t count = 0; count < 40; ++count) {
            std::vector<std::atomic<int>> worked(count);
            const std::vector<std::size_t> results = crew.runInOrder<std::size_t>(count, [&](std::size_t i) {
                ++worked[i];
                return 3 * i + 1;
            });
            ASSERT_EQ(results.size(), count);
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(results[i], 3 * i + 1) << jobs << " jobs, item " << i << " of " << count;
                EXPECT_EQ(worked[i].load(), 1) << jobs << " jobs, item " << i << " of " << count;
            }
        }
        EXPECT_THROW(crew.runInOrder<int>(30,
                                          [](std::size_t i) -> int {
                                              if (i == 7) throw std::runtime_error("no work folder");
                                              return 0;
                                          }),
                     std::runtime_error);
        EXPECT_EQ(crew.runInOrder<int>(5, [](std::size_t i) { return static_cast<int>(i); }), (std::vector<int>{0, 1, 2, 3, 4}));
    }
    // However many jobs are asked for (lumik chart --jobs 4294967295), the crew keeps a bounded number.
    EXPECT_EQ(JobCrew(4294967295u).jobs(), JobCrew::largestCrew);
    // A run of no item starts no thread and gives nothing, on a crew and on threads of its own alike.
    EXPECT_TRUE(runInOrder<int>(0, 4, [](std::size_t i) { return static_cast<int>(i); }).empty());
}

// A run within another's work (a wedge's box looked through on the crew that works out the boxes)
// takes the threads the outer run leaves free, and every result is the one its item gives alone.
TEST(JobCrew, RunsARunWithinAnothersWork) {
    const JobCrew crew(6);
    std::mutex lock;
    std::condition_variable joined;
    std::set<std::thread::id> innerThreads;
    const std::vector<std::vector<std::size_t>> outer = crew.runInOrder<std::vector<std::size_t>>(3, [&](std::size_t o) {
        return crew.runInOrder<std::size_t>(200, [&](std::size_t i) {
            // The first items wait (a while at most) for a thread besides the outer items' own.
            std::unique_lock<std::mutex> held(lock);
            innerThreads.insert(std::this_thread::get_id());
            joined.notify_all();
            joined.wait_for(held, std::chrono::seconds(20), [&] { return innerThreads.size() > 3; });
            return 1000 * o + i;
        });
    });
    ASSERT_EQ(outer.size(), 3u);
    for (std::size_t o = 0; o < outer.size(); ++o) {
        ASSERT_EQ(outer[o].size(), 200u);
        for (std::size_t i = 0; i < outer[o].size(); ++i) EXPECT_EQ(outer[o][i], 1000 * o + i);
    }
    // The three outer items' threads, and at least one the outer run left free.
    EXPECT_GT(innerThreads.size(), 3u);
}

#if !defined(__SANITIZE_ADDRESS__)
// When the system gives no thread (here: no room left for a thread's stack), the work is done on the
// threads there are, the calling one at least: every result in order, nothing ended or lost. Runs in
// a child process of its own and ends it: 0 when every result came.
[[noreturn]] void runWithoutRoomForThreads() {
    auto square = [](std::size_t i) { return static_cast<int>(i * i); };
    // The address space the process holds now, and 1 MiB more: an 8 MiB thread stack cannot be had.
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    const rlim_t held = static_cast<rlim_t>(pages) * 4096;
    const rlimit tight{held + (rlim_t{1} << 20), held + (rlim_t{1} << 20)};
    if (pages == 0 || setrlimit(RLIMIT_AS, &tight) != 0) std::_Exit(3);
    const std::vector<int> ordered = runInOrder<int>(30, 8, square);
    std::size_t watched = 0;
    const std::vector<int> watchedRun = runWatched<int>(30, 8, square, [&](std::size_t finished) {
        watched = finished;
        return true;
    });
    const std::vector<int> crewRun = JobCrew(8).runInOrder<int>(30, square);
    bool same = ordered.size() == 30 && watchedRun.size() == 30 && watched == 30 && crewRun.size() == 30;
    for (std::size_t i = 0; same && i < 30; ++i) {
        same = ordered[i] == square(i) && watchedRun[i] == square(i) && crewRun[i] == square(i);
    }
    std::_Exit(same ? 0 : 4);
}
#endif

TEST(RunInOrder, GoesOnOnTheCallingThreadWhenNoThreadCanStart) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#else
    EXPECT_EXIT(runWithoutRoomForThreads(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
}  // namespace lumik
