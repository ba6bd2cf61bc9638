// The area selection: press, move and release, the rectangle and the 45-degree shape, the labels and
// the outline; and the photograph side of the trimming window's open flow.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/trimming/selection.h"
#include "tests/core/trimming_test_support.h"

namespace lumik::testing {
namespace {

// Drives one AreaSelection by mouse positions and lets the tests look at both results: the numbers
// kept in session.selection, and the labels and outline shown by the fake host. No photograph is
// opened; the constructor supplies only the limits that a selection needs.
class Selection : public TrimmingFixture {
protected:
    Selection() {
        // The last column and row, as for a picture of 200 x 150. Press and release points are
        // limited to them, so a press at x = 500 counts as 199.
        session.trimSource.trimLastX = 199;
        session.trimSource.trimLastY = 149;
    }
    // Plays a whole drag with a single move. The direction is read from the fake at each step, so
    // a test must set fake.trimDirection before calling this.
    void drag(double x1, double y1, double x2, double y2) {
        selection.press(x1, y1);
        selection.move(fake.trimDirectionSetting(), x2, y2);
        selection.release(fake.trimDirectionSetting(), x2, y2);
    }
    // Bound to the fixture's own session and host, which the base class has already built when
    // this member is initialised.
    AreaSelection selection{session, host};
};

// One drag and what it must leave behind. In rectangle rows, offset and rest are the 77 and 66 the
// test put there beforehand; in tilted rows they are computed values.
struct DragCase {
    const char* name;
    bool slant;
    double x1, y1, x2, y2;
    int left, top, width, height, offset, rest;
    const char* labelX;  // after the release
    const char* labelY;
};
// GoogleTest finds this by argument lookup and prints the row's name in failures instead of the
// raw bytes of the struct.
void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

// Selection already brings in the test base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class SelectionDrag : public Selection, public ::testing::WithParamInterface<DragCase> {};

TEST_P(SelectionDrag, FixesTheBoundingBoxAtRelease) {
    const DragCase c = GetParam();
    // Must come before the drag: this text decides between the upright rectangle and the tilted
    // shape.
    fake.trimDirection = c.slant ? "Slant45d" : "Horz,Vert";
    SelectionState& s = session.selection;
    s.slantOffset = 77;  // a rectangle leaves these alone
    s.slantRest = 66;
    drag(c.x1, c.y1, c.x2, c.y2);
    // The release ends the drag, so later moves are ignored until the next press.
    EXPECT_EQ(s.selecting, 0);
    EXPECT_EQ(s.trimLeft, c.left);
    EXPECT_EQ(s.trimTop, c.top);
    EXPECT_EQ(s.trimWidth, c.width);
    EXPECT_EQ(s.trimHeight, c.height);
    EXPECT_EQ(s.slantOffset, c.offset);
    EXPECT_EQ(s.slantRest, c.rest);
    // For a rectangle the final labels give the size without a sign. For a tilted shape they keep
    // the signed way from press to release: "-3" and "-10" in a row whose box is 10 x 10.
    EXPECT_EQ(fake.selectionX, c.labelX);
    EXPECT_EQ(fake.selectionY, c.labelY);
}

// In tilted rows the box side is the larger of the two extents. Take 100,100 to 110,103: the upper
// corner is (103.5, 96.5), which rounds to (104, 96). So top is 96, offset is 104 - 100 = 4 and
// rest is 10 - 4 = 6. With 105 the corner is (102.5, 97.5), rounded to (102, 98), giving 2 and 8.
// Only the two mouse points are limited to the picture, not the computed corners, so top can be
// -1.
INSTANTIATE_TEST_SUITE_P(
    Examples, SelectionDrag,
    ::testing::Values(
        DragCase{"rectangle", false, 50, 40, 20, 70, 20, 40, 30, 30, 77, 66, " 30", " 30"},
        DragCase{"rectangleHorizontalStroke", false, 10, 10, 30, 10, 10, 10, 20, 0, 77, 66, " 20", " 0"},
        DragCase{"rectangleClick", false, 10, 10, 10, 10, 10, 10, 0, 0, 77, 66, " 0", " 0"},
        // A press beyond the right edge takes trimLastX; a release above the picture takes y = 0.
        DragCase{"rectangleClamped", false, 500, 20, 150, -10, 150, 0, 49, 20, 77, 66, " 49", " 20"},
        // Halves round to the even neighbour: 96.5 -> 96, 97.5 -> 98.
        DragCase{"rectangleRounding", false, 96.5, 97.5, 20.5, 30.5, 20, 30, 76, 68, 77, 66, " 76", " 68"},
        DragCase{"tiltedClick", true, 10, 10, 10, 10, 10, 10, 0, 0, 0, 0, " 0", " 0"},
        DragCase{"diamond", true, 100, 100, 110, 100, 100, 95, 10, 10, 5, 5, " 10", " 0"},
        DragCase{"oddExtentsRoundDown", true, 100, 100, 110, 103, 100, 96, 10, 10, 4, 6, " 10", " 3"},
        DragCase{"oddExtentsRoundUp", true, 100, 100, 110, 105, 100, 98, 10, 10, 2, 8, " 10", " 5"},
        DragCase{"equalExtents", true, 100, 100, 110, 110, 100, 100, 10, 10, 0, 10, " 10", " 10"},
        DragCase{"aboveThePicture", true, 2, 2, 10, 4, 2, -1, 8, 8, 3, 5, " 8", " 2"},
        DragCase{"tallUpAndLeft", true, 100, 100, 97, 90, 94, 90, 10, 10, 3, 7, "-3", "-10"},
        DragCase{"wideLeftwards", true, 110, 103, 100, 100, 100, 96, 10, 10, 4, 6, "-10", "-3"}),
    caseName<DragCase>);

TEST_F(Selection, PressLimitsAndRoundsTheAnchor) {
    selection.press(-3.2, 96.5);
    // A reference to the live state, so the checks after the release see its new values.
    const SelectionState& s = session.selection;
    EXPECT_EQ(s.selecting, 1);
    EXPECT_EQ(s.anchorX, 0);
    EXPECT_EQ(s.anchorY, 96);
    // The release point starts at the anchor, so nothing of an earlier drag remains in it.
    EXPECT_EQ(s.releaseX, 0);
    EXPECT_EQ(s.releaseY, 96);
    // At the press the labels show the anchor's position; a distance appears only once the mouse
    // moves.
    EXPECT_EQ(fake.selectionX, " 0");
    EXPECT_EQ(fake.selectionY, " 96");
    // No move comes first, so the release must do its own limiting: 250.7 becomes the last row,
    // 149.
    selection.release(fake.trimDirectionSetting(), 150, 250.7);
    EXPECT_EQ(s.releaseX, 150);
    EXPECT_EQ(s.releaseY, 149);
}

TEST_F(Selection, RectangleLabelsFollowTheMouseThenShowTheSize) {
    selection.press(50, 40);
    // The box is fixed only at the release, so its width is still 0 after the press.
    EXPECT_EQ(session.selection.trimWidth, 0);
    selection.move(fake.trimDirectionSetting(), 20, 70);
    // During the drag the labels give the signed way from the anchor: 20 - 50 = -30 and 70 - 40 =
    // 30.
    EXPECT_EQ(fake.selectionX, "-30");
    EXPECT_EQ(fake.selectionY, " 30");
    ASSERT_EQ(fake.outline.size(), 4u);
    selection.move(fake.trimDirectionSetting(), 20.5, 70);
    // Moves are not rounded: 20.5 - 50 = -29.5. Only the press and release points become whole
    // numbers.
    EXPECT_EQ(fake.selectionX, "-29.5");
    EXPECT_EQ(fake.outline.size(), 4u);  // each move clears first
    selection.release(fake.trimDirectionSetting(), 20, 70);
    // The same way to the left now reads 30, because the release replaces the signed distance with
    // the width.
    EXPECT_EQ(fake.selectionX, " 30");
    EXPECT_EQ(fake.selectionY, " 30");
    // The final outline runs from (trimLeft, trimTop) to (trimLeft + trimWidth, trimTop + trimHeight).
    ASSERT_EQ(fake.outline.size(), 4u);
    // The start values lie far outside the picture, so the first segment replaces them. Taking the
    // extremes keeps the check independent of the order and direction in which the sides are
    // drawn.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const Segment& segment : fake.outline) {
        minX = std::min({minX, segment.x1, segment.x2});
        minY = std::min({minY, segment.y1, segment.y2});
        maxX = std::max({maxX, segment.x1, segment.x2});
        maxY = std::max({maxY, segment.y1, segment.y2});
    }
    EXPECT_EQ(minX, 20.0f);
    EXPECT_EQ(minY, 40.0f);
    EXPECT_EQ(maxX, 50.0f);
    EXPECT_EQ(maxY, 70.0f);
}

// Lines at 45 degrees through both points cross at the two other corners. For the first, x is (100
// + 110 + 100 - 103) / 2 = 103.5 and y is (100 + 103 + 100 - 110) / 2 = 96.5; the second swaps the
// signs of the differences and gives 106.5 twice. Nothing is rounded or limited here.
TEST(SlantCornersTest, CrossTheLinesThroughTheTwoPoints) {
    const SlantCorners c = slantCorners(100, 100, 110, 103);
    EXPECT_DOUBLE_EQ(c.p1x, 103.5);
    EXPECT_DOUBLE_EQ(c.p1y, 96.5);
    EXPECT_DOUBLE_EQ(c.p2x, 106.5);
    EXPECT_DOUBLE_EQ(c.p2y, 106.5);
    // A corner may fall outside the picture: (2 + 4 + 2 - 10) / 2 = -1.
    const SlantCorners d = slantCorners(2, 2, 10, 4);
    EXPECT_DOUBLE_EQ(d.p1x, 5);
    EXPECT_DOUBLE_EQ(d.p1y, -1);
}

TEST_F(Selection, TiltedOutlineJoinsTheAnchorTheCornersAndTheMouse) {
    fake.trimDirection = "Slant45d";
    selection.press(100, 100);
    selection.move(fake.trimDirectionSetting(), 110, 103);
    ASSERT_EQ(fake.outline.size(), 4u);
    // The first two segments end at the crossing corners, the last two at the mouse. The halves
    // are exact in a float, so plain equality is enough.
    EXPECT_EQ(fake.outline[0].x1, 100.0f);
    EXPECT_EQ(fake.outline[0].x2, 103.5f);
    EXPECT_EQ(fake.outline[0].y2, 96.5f);
    EXPECT_EQ(fake.outline[1].x2, 106.5f);
    EXPECT_EQ(fake.outline[1].y2, 106.5f);
    EXPECT_EQ(fake.outline[2].x2, 110.0f);
    EXPECT_EQ(fake.outline[3].y2, 103.0f);
    // The release draws the shape once more, to the rounded release point, and keeps the labels.
    selection.release(fake.trimDirectionSetting(), 110.4, 103);
    // Four segments from the move and four from the release: for the tilted shape the release adds
    // to the outline without clearing it. Index 6 is therefore the third segment of the second
    // drawing, ending at 110.4 rounded to 110.
    ASSERT_EQ(fake.outline.size(), 8u);
    EXPECT_EQ(fake.outline[6].x2, 110.0f);
    EXPECT_EQ(fake.selectionX, " 10");
    EXPECT_EQ(fake.selectionY, " 3");
}

// Without a press no drag is under way, so both calls must leave state, outline and labels alone.
// The label "0" has no leading blank, which shows it is still the starting text; a written zero
// would be " 0".
TEST_F(Selection, MoveAndReleaseWithoutPressDoNothing) {
    selection.move(fake.trimDirectionSetting(), 10, 10);
    selection.release(fake.trimDirectionSetting(), 20, 20);
    EXPECT_EQ(session.selection.trimWidth, 0);
    EXPECT_EQ(session.selection.releaseX, 0);
    EXPECT_TRUE(fake.outline.empty());
    EXPECT_EQ(fake.selectionX, "0");
}

// The second press replaces the anchor, so the size is 60 - 40 = 20 by 60 - 50 = 10. Measured from
// the first anchor it would be 50 by 50.
TEST_F(Selection, PressWhileDraggingStartsAgain) {
    selection.press(10, 10);
    selection.press(40, 50);
    selection.release(fake.trimDirectionSetting(), 60, 60);
    EXPECT_EQ(session.selection.trimLeft, 40);
    EXPECT_EQ(session.selection.trimWidth, 20);
    EXPECT_EQ(session.selection.trimHeight, 10);
}

TEST_F(Selection, DirectionChangeClearsAllButSelecting) {
    drag(10, 10, 40, 30);
    // Leaves a finished box from the first drag and a new drag under way, so the clearing has
    // something to clear in both.
    selection.press(5, 5);
    selection.clearSelection();
    const SelectionState& s = session.selection;
    EXPECT_EQ(s.selecting, 1);
    EXPECT_EQ(s.anchorX, 0);
    EXPECT_EQ(s.releaseY, 0);
    EXPECT_EQ(s.trimLeft, 0);
    EXPECT_EQ(s.trimWidth, 0);
    EXPECT_EQ(s.slantRest, 0);
    EXPECT_EQ(fake.selectionX, "0");  // no blank
    EXPECT_EQ(fake.selectionY, "0");
    EXPECT_TRUE(fake.outline.empty());
    // Unlike clearSelection, this also ends the drag that is under way.
    selection.resetForOpen();
    EXPECT_EQ(s.selecting, 0);
}

// Positive numbers and zero get a blank in the sign's place, negative ones the minus. Fractions
// are kept, and -0.25 keeps the zero before its point.
TEST(SelectionNumberText, LeavesABlankWhereAMinusWouldStand) {
    EXPECT_EQ(selectionNumberText(30), " 30");
    EXPECT_EQ(selectionNumberText(-30), "-30");
    EXPECT_EQ(selectionNumberText(0), " 0");
    EXPECT_EQ(selectionNumberText(2.5), " 2.5");
    EXPECT_EQ(selectionNumberText(-0.25), "-0.25");
}

// ---------------------------------------------------------------------------------------------
// The photograph side of the open flow.

TEST_F(TrimmingFixture, BmpIsTakenAsItIs) {
    // Nothing is written at this path, and still no message comes: a .bmp is taken by its name
    // here, and its content is left to checkTrimSource.
    const std::string path = folder.file("photo.bmp");
    EXPECT_EQ(takeTrimSource(session, host, path), path);
    EXPECT_EQ(session.trimSource.trimSourcePath, path);
    EXPECT_TRUE(fake.messages.empty());
}

// Neither name is one of the two spellings, so both paths come back unchanged and no conversion is
// tried. The next test shows .JPG being converted.
TEST_F(TrimmingFixture, OnlyTwoSpellingsAreTakenForJpeg) {
    EXPECT_EQ(takeTrimSource(session, host, folder.file("a.Jpg")), folder.file("a.Jpg"));
    EXPECT_EQ(takeTrimSource(session, host, folder.file("a.jpeg")), folder.file("a.jpeg"));
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(TrimmingFixture, FailedJpegConversionLeavesNoBufferAndTakesItAnyway) {
    // If this old buffer survived a failed conversion, the path handed back would lead to the
    // earlier photograph.
    writeFile(session.shell.convertedPicturePath, {1, 2, 3});  // left from an earlier open
    // A JPEG by its first bytes whose picture data is nonsense.
    const std::string notJpeg = folder.file("photo.JPG");
    writeFile(notJpeg, {0xFF, 0xD8, 0xFF, 'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
    // The buffer's path is returned and stored even though the conversion failed; the message is
    // the only sign of the failure at this point.
    EXPECT_EQ(takeTrimSource(session, host, notJpeg), session.shell.convertedPicturePath);
    EXPECT_EQ(session.trimSource.trimSourcePath, session.shell.convertedPicturePath);
    EXPECT_EQ(fake.messages, std::vector<std::string>{"Aborted by JPEG file opening trouble"});
    EXPECT_FALSE(std::filesystem::exists(session.shell.convertedPicturePath));
}

TEST_F(TrimmingFixture, HeaderCheckFillsTheSourceHeaderAndClosesTheFile) {
    const std::string path = folder.file("grey.bmp");
    writeFile(path, bmpBytes(numberedPicture(7, 5), 8));
    // Must come first, because checkTrimSource gets no path of its own and works on the one stored
    // in the session.
    takeTrimSource(session, host, path);
    EXPECT_TRUE(checkTrimSource(session, host));
    EXPECT_EQ(session.trimSource.trimSourceHeader.width, 7);
    EXPECT_EQ(session.trimSource.trimSourceHeader.height, 5);
    EXPECT_EQ(session.trimSource.trimSourceHeader.bitCount, 8);
    // The session's file slot must be empty again, or the photograph would stay open after the
    // check.
    EXPECT_FALSE(session.shell.fileSlot.file.has_value());
}

TEST_F(TrimmingFixture, HeaderCheckShowsItsOwnMessage) {
    const std::string path = folder.file("odd.bmp");
    std::vector<std::uint8_t> bytes = bmpBytes(numberedPicture(7, 5), 8);
    // The palette follows 14 + 40 = 54 header bytes and has 4 bytes per entry, so entry 128 starts
    // at 54 + 512 = 566. Its three colours become 127 instead of 128.
    put32(bytes, 54 + 4 * 128, 0x7F7F7F);  // palette entry 128 not middle grey
    writeFile(path, bytes);
    takeTrimSource(session, host, path);
    EXPECT_FALSE(checkTrimSource(session, host));
    EXPECT_EQ(fake.messages,
              std::vector<std::string>{"Files other than full color or 8-bit gray-scale image are inapplicable"});
    // The refusal must release the file just as a success does.
    EXPECT_FALSE(session.shell.fileSlot.file.has_value());
}

}  // namespace
}  // namespace lumik::testing
