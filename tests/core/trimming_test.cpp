// Straight and slant trimming, Trim Execute and its hand-over, against photographs of known pixels.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "core/trimming/selection.h"
#include "tests/core/trimming_test_support.h"

namespace lumik::testing {
namespace {

// Trims photographs whose pixels are known and checks the written picture pixel by pixel against a
// source position worked out here, with writtenCell for straight areas and slantSource for tilted
// ones. A typical test opens a photograph, sets a selection, scripts the user's settings and
// cancelling in the fake, runs a Trimming and reads the result back. Trimming takes its input from
// the shared session, so the photograph and the selection must be in place before it runs. Tilted
// rectangles may reach beyond the photograph, and clampTo then gives the nearest edge pixel. Later
// tests cover refusals, cancelling, shortened files and mouse selections.
int clampTo(int value, int low, int high) { return std::max(low, std::min(value, high)); }

// ---------------------------------------------------------------------------------------------
// Straight trimming.

struct StraightCase {
    // Becomes part of the test's name through caseName, so it must be unique within the suite and
    // hold letters and digits without blanks, as GoogleTest requires.
    const char* name;
    int bitCount;
    int left, top, lastColumn, lastRow;  // the selection: trimLeft, trimTop, trimWidth, trimHeight
    // Text as it stands in the input field, leading blanks included. For an area at least as wide
    // as high, 5 turns it clockwise and 9 counter-clockwise.
    const char* wedge;
    TrimRotation rotation;  // how the area must appear in the picture
    const char* direction;
};
void PrintTo(const StraightCase& c, std::ostream* out) { *out << c.name; }

class TrimStraight : public TrimmingFixture, public ::testing::WithParamInterface<StraightCase> {};

TEST_P(TrimStraight, CutsTurnsAndNamesTheDirection) {
    const StraightCase c = GetParam();
    const Picture photo = numberedPicture(101, 120);
    openPhotograph(photo, c.bitCount);
    selectArea(c.left, c.top, c.lastColumn, c.lastRow);
    fake.trimWedge = c.wedge;

    Trimming(session, host, fake.trimSettings()).trimStraight();

    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(fake.measureDirection, c.direction);
    EXPECT_FALSE(fake.progressVisible);
    const WrittenBmp bmp = trimmed();
    const bool turned = c.rotation != TrimRotation::none;
    // A quarter turn swaps the sides, and the selection holds last indices, hence the + 1. The
    // case wide5 selects 61 x 11 pixels and gives a picture 11 wide and 61 high.
    ASSERT_EQ(bmp.width, (turned ? c.lastRow : c.lastColumn) + 1);
    ASSERT_EQ(bmp.height, (turned ? c.lastColumn : c.lastRow) + 1);
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            const TrimCell cell = writtenCell(c.rotation, c.lastColumn, c.lastRow, x, y);
            // The bit count matters to the expected value: an 8-bit photograph stores one level
            // per pixel, so the numbered colours do not survive as they were.
            ASSERT_EQ(bmp.at(x, y), storedPixel(photo, c.left + cell.column, c.top + cell.row, c.bitCount))
                << x << ", " << y;
        }
    }
}

// An area stays upright only when its last column is less than its last row, so the square of 20
// and 20 counts as wide and is turned. The ideographic blank is the three UTF-8 bytes of U+3000,
// and its literal is split before the 9 because a hexadecimal escape would otherwise take in that
// digit. The edge cases end exactly on the last pixel: 100 + 19 = 119 for the rows, 99 + 1 = 100
// for the columns.
INSTANTIATE_TEST_SUITE_P(
    Selections, TrimStraight,
    ::testing::Values(
        StraightCase{"tall", 24, 10, 5, 39, 99, "  5", TrimRotation::none, "  Horz  "},
        StraightCase{"square", 24, 3, 4, 20, 20, "  5", TrimRotation::clockwise, "  Vert  "},
        StraightCase{"wide5", 24, 0, 0, 60, 10, "  5", TrimRotation::clockwise, "  Vert  "},
        StraightCase{"wide9", 24, 40, 30, 60, 10, "  9", TrimRotation::counterclockwise, "  Vert  "},
        StraightCase{"ideographicBlank", 24, 40, 30, 60, 10, "\xE3\x80\x80" "9", TrimRotation::counterclockwise,
                     "  Vert  "},
        // The bottom rows of the photograph are the first ones stored in the file.
        StraightCase{"bottomEdge", 24, 0, 100, 100, 19, "  9", TrimRotation::counterclockwise, "  Vert  "},
        StraightCase{"rightEdge", 24, 99, 0, 1, 119, "  5", TrimRotation::none, "  Horz  "},
        StraightCase{"twoByTwo", 24, 100 - 1, 119 - 1, 1, 1, "  5", TrimRotation::clockwise, "  Vert  "},
        StraightCase{"greyTall", 8, 10, 5, 39, 99, "  5", TrimRotation::none, "  Horz  "},
        StraightCase{"greyWide", 8, 1, 2, 33, 7, "  9", TrimRotation::counterclockwise, "  Vert  "}),
    caseName<StraightCase>);

TEST_F(TrimmingFixture, StraightTrimReadsTheRowsIntoPlanesThreeLargerThanTheArea) {
    openPhotograph(numberedPicture(30, 20));
    selectArea(2, 3, 9, 14);
    Trimming(session, host, fake.trimSettings()).trimStraight();
    // The last column is 9, so the area has 10 columns, and three spare ones make 13.
    EXPECT_EQ(session.trimPlanes.trimRed.columns(), 9 + 4);
    EXPECT_EQ(session.trimPlanes.trimRed.rows(), 14 + 4);
    EXPECT_EQ(session.trimPlanes.trimRed.at(9, 14), 2 + 9);
    EXPECT_EQ(session.trimPlanes.trimGreen.at(9, 14), 3 + 14);
    // The read pass fills the first half of the bar, the writer the second.
    EXPECT_EQ(fake.progressValues.front(), 0);
    // The read pass reports each row's number, starting at 0, so entry 14 is the last row read.
    // The area is not turned, so the written picture's last row is 14 too, and both passes share
    // the maximum 2 * 14 = 28.
    EXPECT_EQ(fake.progressValues[14], 14);
    EXPECT_EQ(fake.progressMaximum, 28);
    EXPECT_EQ(fake.progressValues.back(), 28);
}

TEST_F(TrimmingFixture, GreyPhotographGivesEqualBlueGreenRed) {
    Picture photo = numberedPicture(13, 9);
    // Makes this pixel coloured, so equal channels in the result come from the stored file and not
    // from a source that was grey already. The area from (1, 1) to (11, 7) includes it.
    photo.at(4, 4).green = 0;  // an 8-bit file keeps only one level per pixel
    openPhotograph(photo, 8);
    selectArea(1, 1, 10, 6);
    Trimming(session, host, fake.trimSettings()).trimStraight();
    const WrittenBmp bmp = trimmed();
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            const Pixel p = bmp.at(x, y);
            EXPECT_EQ(p.red, p.green);
            EXPECT_EQ(p.red, p.blue);
        }
    }
}

TEST_F(TrimmingFixture, WedgeTypeOtherThanFiveOrNineWritesNothingButNamesTheDirection) {
    openPhotograph(numberedPicture(20, 20));
    selectArea(0, 0, 15, 5);
    // A valid number with no turn assigned to it. The area is wider than high, the shape for which
    // the wedge type selects the turn, so nothing is written; the direction is still set because
    // it follows from the shape.
    fake.trimWedge = "  7";
    Trimming trimming(session, host, fake.trimSettings());
    trimming.trimStraight();
    EXPECT_FALSE(trimmedExists());
    EXPECT_FALSE(trimming.outcome().written);
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(fake.measureDirection, "  Vert  ");
    EXPECT_FALSE(fake.progressVisible);
}

TEST_F(TrimmingFixture, WedgeTypeThatIsNoNumberIsAnError) {
    openPhotograph(numberedPicture(20, 20));
    selectArea(0, 0, 15, 5);
    fake.trimWedge = "five";
    Trimming(session, host, fake.trimSettings()).trimStraight();
    EXPECT_EQ(fake.messages, std::vector<std::string>{"Error"});
    // Unlike the number 7 above, text that cannot be read as a number ends the trim before the
    // direction is named.
    EXPECT_EQ(fake.measureDirection, "Horz,Vert");
    EXPECT_FALSE(trimmedExists());
    EXPECT_FALSE(fake.progressVisible);
}

TEST_F(TrimmingFixture, LeftoverCancelRequestIsClearedFirst) {
    openPhotograph(numberedPicture(20, 20));
    selectArea(0, 0, 5, 15);
    // A request left from an earlier operation. If trimStraight did not reset it at the start,
    // this trim would end as aborted without the user having cancelled it.
    session.shell.abortRequested = 1;
    Trimming(session, host, fake.trimSettings()).trimStraight();
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_TRUE(trimmedExists());
}

// ---------------------------------------------------------------------------------------------
// Slant trimming.

TEST(SlantRows, FourByThreeByOneContributesOneThreeThreeThreeOne) {
    // With p = 3 and q = 1 the corners are (3, 0) at the top, (4, 1) on the right, (0, 3) on the
    // left and (1, 4) at the bottom. The rows then hold u = 3, 2..4, 1..3, 0..2 and 1, which are
    // 11 pixels together.
    const int counts[] = {1, 3, 3, 3, 1};  // v = 0 .. 4
    for (int v = 0; v <= 4; ++v) {
        const SlantSpan span = slantRowSpan(4, 3, 1, v);
        EXPECT_EQ(span.last - span.first + 1, counts[v]) << "row " << v;
    }
}

// The photograph pixel (local u, v) that a written cell (c, r) shows: cells with c + r even hold a
// pixel, the others a copy of the cell below.
struct Local {
    int u, v;
};
// Inverts the turn: it starts from a written cell and solves for the photograph position. After
// the step to the cell below, c and r have equal parity, so their sum and difference are even and
// the halving is exact for negative values too. Counter-clockwise with p = 3, cell (0, 5) moves to
// (0, 6) and gives u = -6 / 2 + 3 = 0 and v = 3, the left corner.
Local slantSource(TrimRotation turn, int p, int c, int r) {
    if ((c + r) % 2 != 0) {
        ++r;
    }
    if (turn == TrimRotation::counterclockwise) {
        // c = u + v - p, r = v - u + p
        return {(c - r) / 2 + p, (c + r) / 2};
    }
    // c = p + u - v, r = u + v - p
    return {(c + r) / 2, (r - c) / 2 + p};
}

struct SlantCase {
    const char* name;
    int bitCount;
    // The first two place the rectangle's bounding box and may be negative. The rising side runs p
    // pixels across and up, from the left corner (0, p) to the top corner (p, 0); the falling side
    // runs q across and down to (p + q, q).
    int left, top, p, q;
    TrimRotation turn;
};
void PrintTo(const SlantCase& c, std::ostream* out) { *out << c.name; }

class TrimSlant : public TrimmingFixture, public ::testing::WithParamInterface<SlantCase> {};

// Every written pixel is the photograph's pixel that the turn puts there, taken from the nearest
// edge pixel where the tilted rectangle reaches beyond the photograph.
TEST_P(TrimSlant, EveryWrittenPixelComesFromItsPlaceInTheTiltedRectangle) {
    const SlantCase c = GetParam();
    const Picture photo = numberedPicture(23, 17);
    openPhotograph(photo, c.bitCount);
    selectTilted(c.left, c.top, c.p, c.q);
    Trimming trimming(session, host, fake.trimSettings());
    // The turn is chosen here by calling its method directly; executeTrim, which picks the turn
    // from the sides, is covered by TrimChoice.
    if (c.turn == TrimRotation::counterclockwise) {
        trimming.trimSlantCounterclockwise();
    } else {
        trimming.trimSlantClockwise();
    }

    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(fake.measureDirection, "Slant45d");
    const bool ccw = c.turn == TrimRotation::counterclockwise;
    const WrittenBmp bmp = trimmed();
    // Neighbouring diagonal pixels lie two cells apart in the written grid, so a side of length n
    // spans the cells 0 to 2n. The width keeps the whole span, while the height drops the last
    // row, which is used just as the source of the copies above it. For p = 3 and q = 1,
    // counter-clockwise, that is 3 x 6.
    ASSERT_EQ(bmp.width, 2 * (ccw ? c.q : c.p) + 1);
    ASSERT_EQ(bmp.height, 2 * (ccw ? c.p : c.q));
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            const Local local = slantSource(c.turn, c.p, x, y);
            // Clamping is done per axis. In the case outsideEntirely the columns start at 30 and
            // the rows end at -15, so each written pixel shows the top-right pixel (22, 0).
            const int px = clampTo(c.left + local.u, 0, photo.width - 1);
            const int py = clampTo(c.top + local.v, 0, photo.height - 1);
            ASSERT_EQ(bmp.at(x, y), storedPixel(photo, px, py, c.bitCount)) << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, TrimSlant,
    ::testing::Values(SlantCase{"fourThreeOne", 24, 5, 6, 3, 1, TrimRotation::counterclockwise},
                      SlantCase{"equalSides", 24, 2, 3, 4, 4, TrimRotation::clockwise},
                      SlantCase{"fallingLonger", 24, 1, 1, 3, 8, TrimRotation::clockwise},
                      SlantCase{"risingLonger", 24, 1, 1, 9, 4, TrimRotation::counterclockwise},
                      SlantCase{"risingDiagonal", 24, 4, 4, 6, 0, TrimRotation::counterclockwise},
                      SlantCase{"fallingDiagonal", 24, 4, 4, 0, 6, TrimRotation::clockwise},
                      SlantCase{"grey", 8, 3, 2, 5, 3, TrimRotation::counterclockwise},
                      // Tilted rectangles reaching beyond every edge of the 23 x 17 photograph.
                      SlantCase{"beyondTopLeft", 24, -3, -2, 7, 5, TrimRotation::counterclockwise},
                      SlantCase{"beyondBottomRight", 24, 15, 10, 6, 8, TrimRotation::clockwise},
                      SlantCase{"beyondAllSides", 24, -4, -5, 14, 16, TrimRotation::clockwise},
                      SlantCase{"greyBeyondAllSides", 8, -6, -4, 16, 14, TrimRotation::counterclockwise},
                      SlantCase{"outsideEntirely", 24, 30, -20, 2, 3, TrimRotation::clockwise}),
    caseName<SlantCase>);

// The source positions are worked out by hand, so this test does not rely on slantSource. It
// covers both kinds of cell: (0, 0) and (2, 0) have an even sum and hold a pixel, while (0, 5) has
// an odd sum and shows a copy.
TEST_F(TrimmingFixture, SlantFourThreeOneCorners) {
    const Picture photo = numberedPicture(20, 20);
    openPhotograph(photo);
    selectTilted(5, 6, 3, 1);
    Trimming(session, host, fake.trimSettings()).trimSlantCounterclockwise();
    const WrittenBmp bmp = trimmed();
    ASSERT_EQ(bmp.width, 3);
    ASSERT_EQ(bmp.height, 6);
    EXPECT_EQ(bmp.at(0, 0), photo.at(5 + 3, 6 + 0));  // local (3, 0), the top corner
    EXPECT_EQ(bmp.at(2, 0), photo.at(5 + 4, 6 + 1));  // local (4, 1)
    EXPECT_EQ(bmp.at(0, 5), photo.at(5 + 0, 6 + 3));  // a copy of local (0, 3), the left corner
    EXPECT_EQ(fake.progressMaximum, 2 * 5);           // the writer's: twice its last row
}

TEST_F(TrimmingFixture, SlantOnTheFallingDiagonalHoldsItsPixelsTwiceButTheEnds) {
    const Picture photo = numberedPicture(20, 20);
    openPhotograph(photo);
    selectTilted(2, 3, 0, 3);
    Trimming(session, host, fake.trimSettings()).trimSlantClockwise();
    const WrittenBmp bmp = trimmed();
    ASSERT_EQ(bmp.width, 1);
    ASSERT_EQ(bmp.height, 6);
    // With p = 0 the rectangle shrinks to a line and the picture to a single column. Rows 0, 2 and
    // 4 hold the pixels 0, 1 and 2, and each odd row copies the one below it. Pixel 3 would stand
    // in row 6, which is not written, so it appears just once, as the copy in row 5.
    const int diagonal[] = {0, 1, 1, 2, 2, 3};
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(bmp.at(0, y), photo.at(2 + diagonal[y], 3 + diagonal[y])) << y;
    }
}

TEST_F(TrimmingFixture, SlantOnTheRisingDiagonalRunsFromTheTopCornerDown) {
    const Picture photo = numberedPicture(20, 20);
    openPhotograph(photo);
    selectTilted(2, 3, 3, 0);
    Trimming(session, host, fake.trimSettings()).trimSlantCounterclockwise();
    const WrittenBmp bmp = trimmed();
    ASSERT_EQ(bmp.width, 1);
    ASSERT_EQ(bmp.height, 6);
    // The mirror case with q = 0: u + v stays 3 along the line, so v is 3 - u. Turning
    // counter-clockwise puts the top corner (3, 0) first and the left corner (0, 3) last.
    const int u[] = {3, 2, 2, 1, 1, 0};
    for (int y = 0; y < 6; ++y) {
        EXPECT_EQ(bmp.at(0, y), photo.at(2 + u[y], 3 + 3 - u[y])) << y;
    }
}

// ---------------------------------------------------------------------------------------------
// Trim Execute.

struct ChoiceCase {
    int p, q;
    int width, height;  // of the written picture
};
void PrintTo(const ChoiceCase& c, std::ostream* out) { *out << "P " << c.p << ", Q " << c.q; }

class TrimChoice : public TrimmingFixture, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(TrimChoice, TurnsTheLongerSideUpright) {
    const ChoiceCase c = GetParam();
    openPhotograph(numberedPicture(80, 80));
    selectTilted(10, 10, c.p, c.q);
    // executeTrim takes the kind of trim from this setting; selectTilted alone supplies the shape.
    fake.trimDirection = "Slant45d";
    Trimming(session, host, fake.trimSettings()).executeTrim();
    const WrittenBmp bmp = trimmed();
    // The size shows whether the right side was stood up: for P 30 and Q 20 the wrong turn would
    // give 61 x 40 in place of 41 x 60.
    EXPECT_EQ(bmp.width, c.width);
    EXPECT_EQ(bmp.height, c.height);
    EXPECT_EQ(fake.measureDirection, "Slant45d");
}

INSTANTIATE_TEST_SUITE_P(Sides, TrimChoice,
                         ::testing::Values(ChoiceCase{30, 20, 41, 60},    // rising side longer: counter-clockwise
                                           ChoiceCase{25, 25, 51, 50},    // equal: clockwise
                                           ChoiceCase{20, 30, 41, 60}));  // falling side longer: clockwise

TEST_F(TrimmingFixture, ExecuteAsksToSaveThenHandsThePictureOver) {
    openPhotograph(numberedPicture(60, 50));
    fake.trimFileName = " photo.bmp ";
    fake.trimWedge = "  9";
    selectArea(5, 5, 30, 40);
    Trimming(session, host, fake.trimSettings()).executeTrim();

    EXPECT_EQ(fake.questions, std::vector<std::string>{"Do you want to save the trimed picture?"});
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(fake.measuringShown, 1);
    // The name is passed on with its blanks, not trimmed.
    EXPECT_EQ(fake.fileName, " photo.bmp ");
    EXPECT_EQ(fake.measureWedge, "  9");
    EXPECT_EQ(fake.measureHeight, "50");
    EXPECT_FALSE(fake.settingsEnabled);
    EXPECT_EQ(fake.measureDirection, "  Horz  ");
    // After the hand-over the trimmed file takes the photograph's place as the session's picture,
    // so the last column and row below describe the trimmed picture, 31 x 41 pixels.
    EXPECT_EQ(session.picture.picturePath, session.shell.trimmedPicturePath);
    EXPECT_EQ(fake.status, MessageKey::statusAcquired);
    EXPECT_EQ(session.picture.lastColumn, 30);
    EXPECT_EQ(session.picture.lastRow, 40);
    EXPECT_FALSE(session.shell.operationRunning);
    // The selection is kept: the same area can be trimmed again.
    EXPECT_EQ(session.selection.trimWidth, 30);
}

TEST_F(TrimmingFixture, ExecuteWithYesSavesACopyUnderTheChosenName) {
    openPhotograph(numberedPicture(30, 30));
    selectArea(1, 1, 5, 9);
    fake.answerYes = true;
    fake.savePath = folder.file("saved-without-extension");
    Trimming(session, host, fake.trimSettings()).executeTrim();
    EXPECT_TRUE(fake.messages.empty());
    // The copy is looked up under exactly the chosen name, which shows that no extension is added,
    // and it must match the trimmed picture byte for byte.
    EXPECT_EQ(readFile(fake.savePath), readFile(session.shell.trimmedPicturePath));
}

TEST_F(TrimmingFixture, SaveWithoutANameIsNotSaved) {
    openPhotograph(numberedPicture(30, 30));
    selectArea(1, 1, 5, 9);
    fake.answerYes = true;
    fake.savePath = "";
    Trimming(session, host, fake.trimSettings()).executeTrim();
    // Saving is a side step. The measuring part works on the trimmed picture itself and not on the
    // copy, so a missing name brings a message but does not hold up the hand-over.
    EXPECT_EQ(fake.messages, std::vector<std::string>{"The picture is NOT saved"});
    EXPECT_EQ(fake.measuringShown, 1);  // the hand-over still takes place
}

TEST_F(TrimmingFixture, ExecuteWithoutSelectionAsksForOne) {
    openPhotograph(numberedPicture(30, 30));
    // The real selection code is used here, since the point is what a press and a release on the
    // same pixel leave in the session: nothing that executeTrim accepts as an area.
    AreaSelection selection(session, host);
    selection.press(10, 10);
    selection.release(fake.trimDirectionSetting(), 10, 10);  // a click without dragging
    Trimming(session, host, fake.trimSettings()).executeTrim();
    EXPECT_EQ(fake.messages, std::vector<std::string>{"Trim for mesurement"});
    EXPECT_TRUE(fake.questions.empty());
    EXPECT_EQ(fake.measuringShown, 0);
    EXPECT_FALSE(trimmedExists());
}

TEST_F(TrimmingFixture, ExecuteWithoutPictureAsksForASelection) {
    Trimming(session, host, fake.trimSettings()).executeTrim();
    EXPECT_EQ(fake.messages, std::vector<std::string>{"Trim for mesurement"});
    EXPECT_TRUE(fake.questions.empty());
}

TEST_F(TrimmingFixture, ExecuteRefusesASourceWhoseHeaderNoLongerPasses) {
    const std::string path = openPhotograph(numberedPicture(30, 30));
    selectArea(1, 1, 5, 9);
    std::vector<std::uint8_t> bytes = readFile(path);
    // Offset 30 is the compression field of the BMP information header. The file passed the check
    // when it was opened, so the refusal shows that executeTrim checks the header again, before it
    // asks about saving or creates a picture.
    put32(bytes, 30, 1);  // now compressed
    writeFile(path, bytes);
    Trimming(session, host, fake.trimSettings()).executeTrim();
    EXPECT_EQ(fake.messages, std::vector<std::string>{"Compressed files are inapplicable"});
    EXPECT_TRUE(fake.questions.empty());
    EXPECT_EQ(fake.measuringShown, 0);
    EXPECT_FALSE(trimmedExists());
    EXPECT_FALSE(session.shell.fileSlot.file.has_value());
}

TEST_F(TrimmingFixture, ExecuteOnASourceThatIsGoneIsAnError) {
    const std::string path = openPhotograph(numberedPicture(30, 30));
    selectArea(1, 1, 5, 9);
    // The session still names the file and holds a valid selection, so the failure comes from
    // opening the source during the trim.
    std::filesystem::remove(path);
    Trimming(session, host, fake.trimSettings()).executeTrim();
    EXPECT_EQ(fake.messages, std::vector<std::string>{"Error"});
    EXPECT_TRUE(fake.questions.empty());
    EXPECT_FALSE(trimmedExists());
}

TEST_F(TrimmingFixture, CancelDuringReadingWritesNothingAndKeepsTheDirection) {
    openPhotograph(numberedPicture(30, 30));
    selectArea(1, 1, 5, 20);
    fake.measureDirection = "  Vert  ";
    // The selection has 21 rows, so the third pass falls within reading. The planes are then
    // incomplete, which is why the writer must not start and the earlier direction must stay.
    fake.cancelAtPass = 3;
    Trimming trimming(session, host, fake.trimSettings());
    trimming.trimStraight();
    EXPECT_EQ(fake.messages, std::vector<std::string>{"Aborted"});
    EXPECT_FALSE(trimmedExists());
    EXPECT_EQ(fake.measureDirection, "  Vert  ");
    EXPECT_EQ(session.shell.abortRequested, 0);
    EXPECT_FALSE(fake.progressVisible);
    EXPECT_FALSE(session.shell.fileSlot.file.has_value());
    EXPECT_EQ(fake.passes, 3);  // stopped after the row in progress
}

TEST_F(TrimmingFixture, CancelDuringSlantReadingWritesNothingAndKeepsTheDirection) {
    openPhotograph(numberedPicture(30, 30));
    selectTilted(2, 2, 6, 4);
    fake.cancelAtPass = 1;
    Trimming(session, host, fake.trimSettings()).trimSlantCounterclockwise();
    // The tilted read pass has to obey the same rule as the straight one: a cancel ends it with
    // one message, no file and an unchanged direction.
    EXPECT_EQ(fake.messages, std::vector<std::string>{"Aborted"});
    EXPECT_FALSE(trimmedExists());
    EXPECT_EQ(fake.measureDirection, "Horz,Vert");
}

TEST_F(TrimmingFixture, CancelledFirstTrimStillAsksAndReportsTheFailedHandOver) {
    openPhotograph(numberedPicture(30, 30));
    selectArea(1, 1, 5, 20);
    fake.cancelAtPass = 1;
    Trimming(session, host, fake.trimSettings()).executeTrim();
    // executeTrim goes on after a cancelled trim: it still asks about saving and then tries to
    // open the trimmed picture. Nothing was written, so the opening fails and adds the second
    // message.
    EXPECT_EQ(fake.messages, (std::vector<std::string>{"Aborted", "Aborted the file opening"}));
    EXPECT_EQ(fake.questions.size(), 1u);
    EXPECT_FALSE(fake.diagnostics.empty());
    EXPECT_FALSE(fake.progressVisible);
    EXPECT_FALSE(session.shell.operationRunning);
}

TEST_F(TrimmingFixture, CancelWhileWritingStillNamesTheDirection) {
    openPhotograph(numberedPicture(30, 30));
    selectArea(1, 1, 5, 20);  // 21 rows read, then the writer's rows
    // Passes 1 to 21 belong to reading, so pass 23 comes with the second row the writer stores.
    // Reading was complete by then, so the direction is set and a file exists, but the outcome
    // does not count it as written.
    fake.cancelAtPass = 23;
    Trimming trimming(session, host, fake.trimSettings());
    trimming.trimStraight();
    EXPECT_EQ(fake.messages, std::vector<std::string>{"Aborted"});
    EXPECT_EQ(fake.measureDirection, "  Horz  ");
    EXPECT_TRUE(trimmedExists());
    EXPECT_FALSE(trimming.outcome().written);
}

// A file cut short after its header check passed: the rows that are missing are an error, not zeros.
struct TruncationCase {
    const char* name;
    int bitCount;
    bool slant;
};
void PrintTo(const TruncationCase& c, std::ostream* out) { *out << c.name; }

class TruncatedPhotograph : public TrimmingFixture, public ::testing::WithParamInterface<TruncationCase> {};

TEST_P(TruncatedPhotograph, EndsWithErrorAndWritesNothing) {
    const TruncationCase c = GetParam();
    const std::string path = openPhotograph(numberedPicture(40, 40), c.bitCount);
    std::vector<std::uint8_t> bytes = readFile(path);
    // For the 24-bit file, counting a 54-byte header, 4854 bytes shrink to 3236. At 120 bytes a
    // row that leaves 26 whole rows, 14 to 39 of the photograph, so both selections below, which
    // start at row 2, need rows that are gone.
    bytes.resize(bytes.size() - bytes.size() / 3);  // the top rows are stored last: they are gone
    writeFile(path, bytes);
    if (c.slant) {
        selectTilted(5, 2, 6, 5);
        fake.trimDirection = "Slant45d";
    } else {
        selectArea(5, 2, 10, 20);
    }
    Trimming(session, host, fake.trimSettings()).executeTrim();
    // Just the first message is compared, because executeTrim can add further ones after the trim
    // has failed, as it does after a cancel.
    EXPECT_EQ(fake.messages.front(), "Error");
    EXPECT_FALSE(trimmedExists());
    EXPECT_EQ(fake.measureDirection, "Horz,Vert");
    EXPECT_FALSE(fake.progressVisible);
    EXPECT_FALSE(session.shell.fileSlot.file.has_value());
}

INSTANTIATE_TEST_SUITE_P(Files, TruncatedPhotograph,
                         ::testing::Values(TruncationCase{"straight", 24, false}, TruncationCase{"slant", 24, true},
                                           TruncationCase{"greyStraight", 8, false}, TruncationCase{"greySlant", 8, true}),
                         caseName<TruncationCase>);

TEST_F(TrimmingFixture, TruncatedPhotographStillTrimsTheRowsItHolds) {
    const std::string path = openPhotograph(numberedPicture(40, 40));
    std::vector<std::uint8_t> bytes = readFile(path);
    bytes.resize(bytes.size() - bytes.size() / 3);
    writeFile(path, bytes);
    // Rows 30 to 39 are within the part that is left. The trim succeeds because a shortened file
    // matters only when a row of the selection is missing.
    selectArea(5, 30, 10, 9);  // near the bottom: among the first rows stored
    Trimming(session, host, fake.trimSettings()).trimStraight();
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_TRUE(trimmedExists());
}

// ---------------------------------------------------------------------------------------------
// Selections made with the mouse, against every edge and corner, trimmed whole.

struct DragCase {
    const char* name;
    const char* direction;
    // Start and end of the drag in picture coordinates. They may be fractions, lie outside the
    // photograph or run backwards.
    double x1, y1, x2, y2;
    int bitCount;
};
void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

class HostileSelection : public TrimmingFixture, public ::testing::WithParamInterface<DragCase> {};

TEST_P(HostileSelection, TrimsWithinThePhotographOrFromItsEdges) {
    const DragCase c = GetParam();
    const Picture photo = numberedPicture(9, 7);
    openPhotograph(photo, c.bitCount);
    fake.trimDirection = c.direction;
    AreaSelection selection(session, host);
    // The drag passes through press, move and release in the order in which a mouse delivers them,
    // with the end point given to both of the last two.
    selection.press(c.x1, c.y1);
    selection.move(fake.trimDirectionSetting(), c.x2, c.y2);
    selection.release(fake.trimDirectionSetting(), c.x2, c.y2);
    Trimming(session, host, fake.trimSettings()).executeTrim();

    ASSERT_TRUE(trimmedExists()) << (fake.messages.empty() ? "" : fake.messages.front());
    const WrittenBmp bmp = trimmed();
    // The test does not predict which area a drag selects. It takes the selection left in the
    // session and checks that the written picture agrees with it.
    const SelectionState& s = session.selection;
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            int px = 0;
            int py = 0;
            if (session.catalogue.isSlant(c.direction)) {
                // Here trimWidth is p + q and slantOffset is p, so the comparison asks whether q
                // is less than p. With p = 30 and q = 20, 50 is less than 60 and the turn is
                // counter-clockwise; equal sides go clockwise.
                const TrimRotation turn =
                    s.trimWidth < 2 * s.slantOffset ? TrimRotation::counterclockwise : TrimRotation::clockwise;
                const Local local = slantSource(turn, s.slantOffset, x, y);
                px = clampTo(s.trimLeft + local.u, 0, photo.width - 1);
                py = clampTo(s.trimTop + local.v, 0, photo.height - 1);
            } else {
                // A wide area is expected clockwise because the test leaves the wedge type at the
                // fixture's own setting. Changing that setting there would break this line.
                const TrimRotation rotation = s.trimWidth < s.trimHeight ? TrimRotation::none : TrimRotation::clockwise;
                const TrimCell cell = writtenCell(rotation, s.trimWidth, s.trimHeight, x, y);
                px = s.trimLeft + cell.column;
                py = s.trimTop + cell.row;
                // Straight areas must lie inside the photograph, so the position is checked and
                // not clamped as it is for tilted ones. The check also stops the test before the
                // photograph is read outside its bounds.
                ASSERT_TRUE(px >= 0 && px < photo.width && py >= 0 && py < photo.height);
            }
            ASSERT_EQ(bmp.at(x, y), storedPixel(photo, px, py, c.bitCount)) << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Drags, HostileSelection,
    ::testing::Values(DragCase{"wholePicture", "Horz,Vert", -5, -5, 50, 50, 24},
                      DragCase{"wholePictureGrey", "Horz,Vert", 50, 50, -5, -5, 8},
                      DragCase{"topRightCorner", "Horz,Vert", 8, 0, 7, 1, 24},
                      DragCase{"bottomLeftCorner", "Horz,Vert", 0, 6, 1, 5, 8},
                      DragCase{"tiltedDiagonalOfPicture", "Slant45d", 0, 0, 8, 6, 24},
                      DragCase{"tiltedOtherDiagonal", "Slant45d", 8, 0, 0, 6, 8},
                      DragCase{"tiltedAlongTopEdge", "Slant45d", 0, 0, 8, 0, 24},
                      DragCase{"tiltedAlongBottomEdge", "Slant45d", 8.4, 6.6, -3, 6, 24},
                      DragCase{"tiltedAlongLeftEdge", "Slant45d", 0, 0, 0, 6, 8},
                      DragCase{"tiltedAlongRightEdge", "Slant45d", 8, 6, 8, 0, 24},
                      DragCase{"tiltedCornerToCorner", "Slant45d", 0, 6, 8, 0, 24},
                      DragCase{"tiltedHalfPixels", "Slant45d", 1, 1, 8, 3, 8}),
    caseName<DragCase>);

// ---------------------------------------------------------------------------------------------
// Property: a clockwise then a counter-clockwise turn of the same area gives the area back.

TEST_F(TrimmingFixture, ClockwiseThenCounterclockwiseTrimGivesTheAreaBack) {
    // The seed is fixed and the C++ standard defines the sequence of mt19937, so a failing round
    // can be repeated on another platform. The remainders below keep that property, which the
    // standard distributions do not promise.
    std::mt19937 random(12233);
    for (int round = 0; round < 12; ++round) {
        const int side = 1 + static_cast<int>(random() % 14);  // trimWidth = trimHeight = side
        Picture photo(20, 18);
        for (Pixel& p : photo.pixels) {
            p = Pixel{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                      static_cast<std::uint8_t>(random())};
        }
        // The remainder keeps left + side within the last column: side 14 allows left 0 to 5, and
        // 5 + 14 = 19. The rows work the same way, with 3 + 14 = 17 as the largest.
        const int left = static_cast<int>(random() % static_cast<unsigned>(photo.width - side));
        const int top = static_cast<int>(random() % static_cast<unsigned>(photo.height - side));
        openPhotograph(photo, 24, "photo" + std::to_string(round) + ".bmp");
        selectArea(left, top, side, side);
        // A square area counts as wide, so the wedge type decides the turn here and again in the
        // second trim.
        fake.trimWedge = "  5";
        Trimming(session, host, fake.trimSettings()).trimStraight();  // clockwise

        // The turned picture becomes the photograph; its whole area is turned back.
        const std::string turned = folder.file("turned" + std::to_string(round) + ".bmp");
        // The second trim writes to the same trimmed path, so its source has to be a separate
        // file. The round number keeps the names apart, because copy_file fails when the target
        // exists.
        std::filesystem::copy_file(session.shell.trimmedPicturePath, turned);
        ASSERT_TRUE(openTrimSource(session, host, turned, fake.trimDirectionSetting()));
        selectArea(0, 0, side, side);
        fake.trimWedge = "  9";
        Trimming(session, host, fake.trimSettings()).trimStraight();  // counter-clockwise

        const WrittenBmp back = trimmed();
        ASSERT_EQ(back.width, side + 1);
        ASSERT_EQ(back.height, side + 1);
        for (int y = 0; y <= side; ++y) {
            for (int x = 0; x <= side; ++x) {
                // The two turns cancel out: with side 2, pixel (0, 0) of the result comes from (2,
                // 0) of the turned picture, which shows (0, 0) of the area.
                ASSERT_EQ(back.at(x, y), photo.at(left + x, top + y)) << "round " << round << " at " << x << ", " << y;
            }
        }
    }
    EXPECT_TRUE(fake.messages.empty());
}

}  // namespace
}  // namespace lumik::testing
