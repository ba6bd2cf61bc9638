// The wedge scan: its endings, Cancel, the markers, the first analysed row, and known-answer
// synthetic wedges measured within the renderer's tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/measurement/measurement.h"
#include "core/measurement/measure_open.h"
#include "synth/wedge_renderer.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/fake_host.h"
#include "tests/support/session_fixture.h"

namespace lumik {
namespace {

using testing::FakeHost;
using testing::Picture;
using testing::Pixel;
using synth::RenderedWedge;
using synth::WedgeLook;

// Every scan starts with this text in the result field, so a test can tell a scan that wrote a
// result from one that left the field alone.
constexpr const char* previousResult = "previous result";

class WedgeScanTest : public testing::SessionFixture<> {
protected:
    // The shown text and the session's own copy start out equal. The type 7 ending relies on this:
    // it expects the old text with a new line added behind it.
    WedgeScanTest() { fake.result = session.measure.resultText = previousResult; }

    Measurement measurement{session, host};
    // A reference, not a copy: after each scan it shows the current state, and a test can set
    // values through it beforehand.
    MeasureState& m = session.measure;

    // Puts the picture straight into the session's planes, without a file, and runs one scan. The
    // fields are filled in before measureSettings() is called, and the direction is given as the
    // catalogue's text rather than as a key. The photograph height is not touched, so a test that
    // needs a certain one sets fake.measureHeight first.
    void measure(const Picture& picture, const char* wedgeType = "  5", bool slant = false) {
        synth::loadPlanes(session, picture);
        fake.measureWedge = wedgeType;
        fake.measureDirection = text(slant ? MessageKey::dirSlant : MessageKey::dirHorz);
        measurement.executeMeasurement(fake.measureSettings());
    }

    // The three markers of a finished scan: white bands at the wedge top and bottom, a red limit line.
    void expectMarkers() const {
        const int last = session.picture.lastColumn;
        // Fatal, because the three lines below index into the list and would read past its end if
        // a marker were missing.
        ASSERT_EQ(fake.rectangles.size(), 3u);
        const testing::DrawnRectangle& top = fake.rectangles[0];
        const testing::DrawnRectangle& bottom = fake.rectangles[1];
        const testing::DrawnRectangle& limit = fake.rectangles[2];
        // A band covers the found row and the one above it: with wedgeTop 40 its corners lie at
        // rows 39 and 40. The limit line below has the same row at both corners.
        EXPECT_EQ((std::vector<int>{top.x1, top.y1, top.x2, top.y2}),
                  (std::vector<int>{0, m.wedgeTop - 1, last, m.wedgeTop}));
        EXPECT_EQ((std::vector<int>{bottom.x1, bottom.y1, bottom.x2, bottom.y2}),
                  (std::vector<int>{0, m.wedgeBottom - 1, last, m.wedgeBottom}));
        EXPECT_EQ((std::vector<int>{limit.x1, limit.y1, limit.x2, limit.y2}),
                  (std::vector<int>{0, m.limitRow, last, m.limitRow}));
        EXPECT_EQ(top.colour, white);
        EXPECT_EQ(bottom.colour, white);
        EXPECT_EQ(limit.colour, red);
    }

    // Makes a std::string of the catalogue's text, so that it compares directly with the messages
    // the fake host recorded.
    std::string text(MessageKey key) const { return std::string(session.catalogue.text(key)); }
};

// A 5-line wedge whose lines can be told apart down to about two thirds of it.
RenderedWedge blurredWedge(int height = 0) {
    WedgeLook look;
    look.blurSigma = 1.6;
    // The height decides how the scan ends in the cases below: with 0 the bottom is found, with
    // 120 the lines run to the last row, and with 240 the bottom is not detected.
    look.height = height;
    return synth::renderWedge(look);
}

// White paper (240) with five vertical lines (30) from row `top` down to the last row.
Picture linesFrom(int top, int width = 40, int height = 30) {
    Picture picture(width, height, Pixel{240, 240, 240});
    for (int y = top; y < height; ++y) {
        for (int k = 0; k < 5; ++k) {
            // Each line is three pixels wide with a gap of three: columns 6 to 8, 12 to 14, and so
            // on up to 30 to 32. A picture therefore needs at least 33 columns.
            for (int x = 6 + 6 * k; x < 9 + 6 * k; ++x) {
                picture.at(x, y) = Pixel{30, 30, 30};
            }
        }
    }
    return picture;
}

// How a scan ended, as the windows show it.
struct Ending {
    // Without a value, the scan must not show a message at all.
    std::optional<MessageKey> message;
    MessageKey status;
    std::string result;  // empty: a resolution value in lines
    // True asks for all three markers in their places, false for no rectangle whatsoever.
    bool markers;
};

struct EndingCase {
    const char* name;
    // A function instead of a picture, so that rendering waits until the case runs and isn't done
    // for all cases at registration.
    std::function<Picture()> picture;
    const char* wedgeType;
    bool slant;
    Ending expected;
};
// GoogleTest finds this by argument-dependent lookup. Without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class Endings : public WedgeScanTest, public ::testing::WithParamInterface<EndingCase> {};

// Runs one scan and compares everything the windows show with the case: messages, first and last
// status, progress dialog, result text and markers.
TEST_P(Endings, ShowWhatTheyShould) {
    const EndingCase& c = GetParam();
    measure(c.picture(), c.wedgeType, c.slant);
    const Ending& e = c.expected;
    if (e.message) {
        // Comparing the whole list also fails when the message is shown twice or another one comes
        // with it.
        EXPECT_EQ(fake.messages, std::vector<std::string>{text(*e.message)});
    } else {
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(fake.messages.empty()) << fake.messages.front();
    }
    EXPECT_EQ(fake.status, e.status);
    EXPECT_EQ(fake.statuses.front(), MessageKey::statusAnalyzing);
    EXPECT_FALSE(fake.progressVisible);
    // The value itself isn't fixed here. It is enough that the text shown is the one the catalogue
    // makes of the value kept in the state; the known-answer tests check the number.
    if (e.result.empty()) {
        EXPECT_TRUE(m.resolutionShown);
        EXPECT_EQ(fake.result, session.catalogue.resultLines(m.resolutionValue));
    } else {
        EXPECT_FALSE(m.resolutionShown);
        EXPECT_EQ(fake.result, e.result);
    }
    if (e.markers) {
        expectMarkers();
    } else {
        EXPECT_TRUE(fake.rectangles.empty());
    }
}

// Shared by the three cases that stop before the analysis: a message appears and the status still
// becomes measured, but the old result stays and nothing is drawn.
const Ending incapable{MessageKey::msgIncapable, MessageKey::statusMeasured, previousResult, false};

// The linesFrom cases pin the shortest wedge. Their pictures have 30 rows, so the last is row 29,
// and the analysis starts three rows below the top, or four at 45 degrees. A top at 26 gives row
// 29, which still exists; at 45 degrees it gives row 30, past the end, as does a top at 27 without
// the slant.
INSTANTIATE_TEST_SUITE_P(
    Scan, Endings,
    ::testing::Values(
        EndingCase{"BottomFound", [] { return blurredWedge().picture; }, "  5", false,
                   Ending{std::nullopt, MessageKey::statusMeasured, "", true}},
        EndingCase{"TooLowFiveLinesMeasuredAsNine", [] { return blurredWedge().picture; }, "  9", false,
                   Ending{MessageKey::msgTooLow, MessageKey::statusMeasured, previousResult, false}},
        EndingCase{"NoBottomLinesToTheLastRow", [] { return blurredWedge(120).picture; }, "  5", false,
                   Ending{std::nullopt, MessageKey::statusMeasured,
                          "The wedge has no bottom (all are resolved). \rIncapable Measurement", true}},
        EndingCase{"BottomNotDetected", [] { return blurredWedge(240).picture; }, "  5", false,
                   Ending{std::nullopt, MessageKey::statusMeasured,
                          "The bottom of the wedge is not detected. \rIncapable Measurement", true}},
        EndingCase{"TopSearchReachesTheLastRow", [] { return Picture(10, 10, Pixel{240, 240, 240}); }, "  5", false,
                   incapable},
        EndingCase{"TopTwoRowsAboveTheLastRow", [] { return linesFrom(27); }, "  5", false, incapable},
        EndingCase{"TopThreeRowsAboveTheLastRowAt45Degrees", [] { return linesFrom(26); }, "  5", true, incapable},
        EndingCase{"TopThreeRowsAboveTheLastRowIsAnalysed", [] { return linesFrom(26); }, "  5", false,
                   Ending{std::nullopt, MessageKey::statusMeasured,
                          "The wedge has no bottom (all are resolved). \rIncapable Measurement", true}},
        EndingCase{"WedgeTypeSevenShowsNoValue",
                   [] {
                       WedgeLook look;
                       look.wedgeType = 7;
                       look.blurSigma = 1.6;
                       return synth::renderWedge(look).picture;
                   },
                   "7", false,
                   Ending{std::nullopt, MessageKey::statusMeasured, std::string(previousResult) + "\rIncapable Measurement",
                          true}},
        EndingCase{"OneColumnIsAnError", [] { return Picture(1, 50, Pixel{240, 240, 240}); }, "  5", false,
                   Ending{std::nullopt, MessageKey::error, previousResult, false}}),
    [](const auto& named) { return std::string(named.param.name); });

// In a uniform row the three smallest values equal the mean, so the row level and the white level
// are both 255 and their difference, the noise level, is 0.
TEST_F(WedgeScanTest, UniformWhiteTopRowHasNoNoise) {
    measure(Picture(12, 8, Pixel{255, 255, 255}));
    EXPECT_EQ(m.whiteLevel, 255.0f);
    EXPECT_EQ(m.rowLevel[0], 255.0f);
    EXPECT_EQ(m.noiseLevel, 0.0f);
    // The top search ran to the last row without finding the wedge.
    EXPECT_EQ(m.detectionResult, MessageKey::outcomeIncapable);
    // Eight rows make 7 the last index, which is where the search stopped.
    EXPECT_EQ(m.wedgeTop, 7);
}

// The scan ends before it fills the luminance plane or sets a white level, but the host has been
// told to clear once by then.
TEST_F(WedgeScanTest, OneColumnComputesNothing) {
    measure(Picture(1, 50, Pixel{240, 240, 240}));
    EXPECT_TRUE(m.luminance.empty());
    EXPECT_EQ(m.whiteLevel, 0.0f);
    EXPECT_EQ(fake.clears, 1);
}

// Type 7 yields no value of its own, so a number left in the state must neither turn up in the
// text nor count as shown.
TEST_F(WedgeScanTest, WedgeTypeSevenKeepsNoStaleValue) {
    m.resolutionValue = 588;  // from an earlier picture
    WedgeLook look;
    look.wedgeType = 7;
    look.blurSigma = 1.6;
    measure(synth::renderWedge(look).picture, "7");
    EXPECT_EQ(fake.result.find("588"), std::string::npos) << fake.result;
    EXPECT_FALSE(m.resolutionShown);
}

// Row 0 of a 78-column wedge: 75 pixels of 240 and three darker ones. Their mean is 239 and the
// three smallest give the row level, so the noise level is exactly 25 with three pixels of 214.
struct NoiseCase {
    const char* name;
    Pixel darkest;  // one of the three darker pixels
    // True: the scan must stop at row 0 with a message. False: it must go on and deliver a value.
    bool tooNoisy;
};
void PrintTo(const NoiseCase& c, std::ostream* out) { *out << c.name; }
class NoiseLimit : public WedgeScanTest, public ::testing::WithParamInterface<NoiseCase> {};
TEST_P(NoiseLimit, TwentyFiveGoesOnAboveEnds) {
    WedgeLook look;
    // With 78 columns the mean comes out whole: (75 * 240 + 3 * 214) / 78 = 18642 / 78 = 239, and
    // 239 - 214 = 25. Another width would miss the limit.
    look.width = 78;
    look.wedgeLength = 150;
    look.blurSigma = 1.0;
    Picture picture = synth::renderWedge(look).picture;
    // Overwrites whatever the renderer put into row 0, so that only the three pixels set below
    // differ from 240.
    for (int x = 0; x < 78; ++x) picture.at(x, 0) = Pixel{240, 240, 240};
    picture.at(10, 0) = Pixel{214, 214, 214};
    picture.at(40, 0) = Pixel{214, 214, 214};
    picture.at(70, 0) = GetParam().darkest;
    measure(picture);
    if (GetParam().tooNoisy) {
        EXPECT_GT(m.noiseLevel, 25.0f);
        // A pixel of 213.93 lowers the row level by 0.07 / 3, about 0.023, and the mean by only
        // 0.07 / 78, about 0.001. The noise level thus rises to about 25.022, just above the
        // limit.
        EXPECT_LT(m.noiseLevel, 25.03f);
        EXPECT_EQ(fake.messages, std::vector<std::string>{text(MessageKey::msgIncapable)});
        EXPECT_EQ(fake.status, MessageKey::statusMeasured);
        EXPECT_EQ(fake.passes, 0);  // the progress dialog never came up
    } else {
        // Exact equality is intended: the case must sit on the limit itself to show that 25 is
        // still accepted.
        EXPECT_EQ(m.noiseLevel, 25.0f);
        EXPECT_TRUE(fake.messages.empty());
        EXPECT_EQ(m.topMargin, 125);
        EXPECT_GT(fake.passes, 0);
        EXPECT_TRUE(m.resolutionShown) << fake.result;
    }
}
INSTANTIATE_TEST_SUITE_P(Row0, NoiseLimit,
                         ::testing::Values(NoiseCase{"Exactly25", Pixel{214, 214, 214}, false},
                                           // Luminance 213.93: the noise level becomes 25.02.
                                           NoiseCase{"Above25", Pixel{213, 214, 216}, true}),
                         [](const auto& named) { return std::string(named.param.name); });

TEST_F(WedgeScanTest, CancelAtTheNthPassEndsAborted) {
    fake.cancelAtPass = 5;
    measure(blurredWedge().picture);
    EXPECT_EQ(fake.status, MessageKey::aborted);
    // The count stays at the pass that cancelled, so the scan made no further pass after it.
    EXPECT_EQ(fake.passes, 5);
    // The request must be used up, or it would still be standing when the next measurement begins.
    EXPECT_EQ(session.shell.abortRequested, 0);
    EXPECT_FALSE(fake.progressVisible);
    EXPECT_TRUE(fake.rectangles.empty());
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(fake.result, previousResult);
    EXPECT_EQ(fake.progressMaximum, session.picture.lastRow);
}

TEST_F(WedgeScanTest, TooLowAfterASuccessKeepsTheFirstResultAndClearsTheMarkers) {
    const Picture picture = blurredWedge().picture;
    measure(picture);
    // Without a first value shown, an unchanged result text would prove nothing about the second
    // scan.
    ASSERT_TRUE(m.resolutionShown);
    const std::string first = fake.result;
    measure(picture, "  9");
    EXPECT_EQ(fake.messages, std::vector<std::string>{text(MessageKey::msgTooLow)});
    EXPECT_EQ(fake.result, first);
    // The first scan drew its three markers, so an empty list means that the second one removed
    // them.
    EXPECT_TRUE(fake.rectangles.empty());
}

struct FirstRowCase {
    const char* name;
    bool slant;
    int firstScanRow;
};
void PrintTo(const FirstRowCase& c, std::ostream* out) { *out << c.name; }
class FirstAnalysedRow : public WedgeScanTest, public ::testing::WithParamInterface<FirstRowCase> {};
// With the wedge's top at row 40 the analysis begins at row 43, or at row 44 at 45 degrees. Zero
// in lineEdges stands for a row without a detection.
TEST_P(FirstAnalysedRow, LiesThreeOrFourRowsIntoTheWedge) {
    WedgeLook look;
    look.wedgeTop = 40;
    look.wedgeLength = 150;
    measure(synth::renderWedge(look).picture, "  5", GetParam().slant);
    EXPECT_EQ(m.wedgeTop, 40);
    EXPECT_EQ(m.firstScanRow, GetParam().firstScanRow);
    // The scan's first detection is of that row: nothing is recorded above it.
    EXPECT_NE(m.lineEdges.at(1, GetParam().firstScanRow), 0);
    for (int row = 0; row < GetParam().firstScanRow; ++row) {
        EXPECT_EQ(m.lineEdges.at(1, row), 0) << "row " << row;
    }
}
INSTANTIATE_TEST_SUITE_P(Directions, FirstAnalysedRow,
                         ::testing::Values(FirstRowCase{"HorzVert", false, 43}, FirstRowCase{"Slant45d", true, 44}),
                         [](const auto& named) { return std::string(named.param.name); });

// Known answers: rendered wedges, measured with the photograph height that their chart fills.
struct KnownCase {
    int wedgeType;
    bool slant;
    int length;
    double blur;
    double noise;
};

void PrintTo(const KnownCase& c, std::ostream* out) {
    *out << c.wedgeType << " lines" << (c.slant ? " at 45 degrees" : "") << ", " << c.length << " rows, blur "
         << c.blur << ", noise " << c.noise;
}

// Holds the check shared by the parameterised wedges and the test that goes through a file, which
// takes no parameter.
class KnownAnswerCheck : public WedgeScanTest {
protected:
    // Checks a finished measurement of the wedge against its known answer.
    void expectKnownAnswer(const RenderedWedge& wedge, double blur) {
        const int height = wedge.fittingPictureHeight();
        const double expected = wedge.expectedResolution(height);
        ASSERT_TRUE(m.resolutionShown) << fake.result;
        // The tolerance is a fraction, so the permitted error grows with the expected value.
        EXPECT_NEAR(m.resolutionValue, expected, synth::resolutionTolerance * expected)
            << "limit row " << m.limitRow << ", expected " << wedge.limitRow;
        // The blur moves the wedge's top and bottom outwards by a few rows.
        const int spread = static_cast<int>(std::ceil(3 * blur));
        EXPECT_LE(std::abs(m.wedgeTop - wedge.geometry.wedgeTop), spread + 1);
        EXPECT_LE(std::abs(m.wedgeBottom - wedge.geometry.wedgeBottom), spread + 2);
        // A limit within three rows of the bottom counts as resolved throughout. With the bottom
        // at 200, a limit row of 196 gives the plain text and 197 the one for a fully resolved
        // wedge.
        if (m.limitRow + 3 < m.wedgeBottom) {
            EXPECT_EQ(fake.result, session.catalogue.resultLines(m.resolutionValue));
        } else {
            EXPECT_EQ(fake.result, session.catalogue.resultAllResolved(m.resolutionValue));
        }
    }
};

class KnownAnswer : public KnownAnswerCheck, public ::testing::WithParamInterface<KnownCase> {};

TEST_P(KnownAnswer, MeasuresTheRenderedResolution) {
    const KnownCase& c = GetParam();
    WedgeLook look;
    look.wedgeType = c.wedgeType;
    look.slant = c.slant;
    look.wedgeLength = c.length;
    look.blurSigma = c.blur;
    look.noiseSigma = c.noise;
    const RenderedWedge wedge = synth::renderWedge(look);
    // The expected value is computed for this same height, so it has to be set before measure()
    // reads the settings.
    fake.measureHeight = std::to_string(wedge.fittingPictureHeight());
    // Any type other than 5 is measured as 9, so a case with a third type would need its own text
    // here.
    measure(wedge.picture, c.wedgeType == 5 ? "  5" : "  9", c.slant);
    expectKnownAnswer(wedge, c.blur);
}

// No name function is passed, so the cases are numbered, and the text from PrintTo tells which
// wedge failed.
INSTANTIATE_TEST_SUITE_P(Wedges, KnownAnswer,
                         ::testing::Values(KnownCase{5, false, 240, 1.0, 0},  // resolved to its bottom
                                           KnownCase{5, false, 240, 1.3, 0}, KnownCase{5, false, 240, 1.6, 1},
                                           KnownCase{5, false, 240, 2.0, 2}, KnownCase{9, false, 600, 1.0, 0},
                                           KnownCase{9, false, 600, 1.6, 1}, KnownCase{9, false, 600, 2.0, 2},
                                           KnownCase{5, true, 150, 1.6, 1}, KnownCase{5, true, 150, 2.0, 0},
                                           KnownCase{9, true, 200, 1.0, 1}));

TEST_F(KnownAnswerCheck, MeasuresAnEightBitFileOpenedFromDisk) {
    WedgeLook look;
    look.blurSigma = 1.6;
    look.noiseSigma = 1;
    const RenderedWedge wedge = synth::renderWedge(look);
    testing::TempFolder folder;
    const std::string path = folder.file("wedge8.bmp");
    testing::writeFile(path, testing::bmpBytes(wedge.picture, 8));
    ASSERT_TRUE(openMeasuringPicture(session, host, path));
    fake.measureHeight = std::to_string(wedge.fittingPictureHeight());
    // Called directly because measure() would load the planes from the rendered picture and so
    // bypass the file just opened.
    measurement.executeMeasurement(fake.measureSettings());
    expectKnownAnswer(wedge, look.blurSigma);
}

}  // namespace
}  // namespace lumik
