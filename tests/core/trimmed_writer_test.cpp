// The trimmed-picture writer: the 54-byte layout, the rotations, the row padding, and an abort.
#include <cstdint>
#include <filesystem>
#include <ostream>

#include <gtest/gtest.h>

#include "tests/core/trimming_test_support.h"

namespace lumik::testing {
namespace {

// Drives writeTrimmedPicture without a photograph or a read pass: the tests fill the session's
// three colour planes themselves, then call the writer with a rotation and the last column and
// last row of the area, which are indices and not counts. Where a file is expected, it is read
// back through trimmed() and its pixels are compared with cellPixel, which repeats the formula of
// fillPlanes. The planes must be filled before the call, since the writer takes its pixels from
// them. Progress, messages and cancelling go through the fake.
class TrimmedWriter : public TrimmingFixture {
protected:
    // Planes of the given cells, each cell telling its column and row (red = column, green = row).
    void fillPlanes(int columns, int rows) {
        TrimPlanes& planes = session.trimPlanes;
        planes.trimRed.reset(columns, rows);
        planes.trimGreen.reset(columns, rows);
        planes.trimBlue.reset(columns, rows);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                planes.trimRed.at(c, r) = static_cast<std::uint8_t>(c);
                planes.trimGreen.at(c, r) = static_cast<std::uint8_t>(r);
                // Blue runs from 200 to 249, so it fits a byte and is never zero; a written pixel
                // therefore cannot be mistaken for padding or for a row left empty. Cell (100, 40)
                // gets 200 + 140 % 50 = 240. The same formula stands in cellPixel and both must
                // change together.
                planes.trimBlue.at(c, r) = static_cast<std::uint8_t>(200 + (c + r) % 50);
            }
        }
    }
    static Pixel cellPixel(int c, int r) {
        return Pixel{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(200 + (c + r) % 50)};
    }
    Trimming trimming{session, host, fake.trimSettings()};
};

TEST_F(TrimmedWriter, ThreeByTwoPictureHasTheCompleteHeader) {
    fillPlanes(6, 5);
    trimming.writeTrimmedPicture(TrimRotation::none, 2, 1);

    const WrittenBmp bmp = trimmed();
    // Three pixels take 9 bytes, padded to 12, so two rows and the header make 54 + 2 * 12 = 78.
    // This is an assertion that stops the test, because the lines below index straight into the
    // bytes.
    ASSERT_EQ(bmp.bytes.size(), 78u);
    EXPECT_EQ(bmp.bytes[0], 'B');
    EXPECT_EQ(bmp.bytes[1], 'M');
    EXPECT_EQ(bmp.field32(2), 78u);   // file size
    EXPECT_EQ(bmp.field32(6), 0u);    // reserved
    EXPECT_EQ(bmp.field32(10), 54u);  // pixel data offset
    EXPECT_EQ(bmp.field32(14), 40u);  // information-header size
    EXPECT_EQ(bmp.width, 3);
    EXPECT_EQ(bmp.height, 2);
    // One 32-bit little-endian read covers two 16-bit fields: the plane count at offset 26 is the
    // low half, the bits per pixel at offset 28 the high half.
    EXPECT_EQ(bmp.field32(26) & 0xFFFF, 1u);  // colour planes
    EXPECT_EQ(bmp.field32(26) >> 16, 24u);    // bits per pixel
    EXPECT_EQ(bmp.field32(30), 0u);           // compression
    EXPECT_EQ(bmp.field32(34), 24u);          // pixel data size: 2 rows of 12 bytes
    for (std::size_t offset = 38; offset < 54; ++offset) {
        EXPECT_EQ(bmp.bytes[offset], 0) << "byte " << offset;
    }
    // The first stored row is the bottom row; each row ends in three zero bytes of padding.
    EXPECT_EQ(bmp.bytes[54], cellPixel(0, 1).blue);
    EXPECT_EQ(bmp.bytes[55], cellPixel(0, 1).green);
    EXPECT_EQ(bmp.bytes[56], cellPixel(0, 1).red);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(bmp.at(x, y), cellPixel(x, y));
        }
        for (int pad = 9; pad < 12; ++pad) {
            EXPECT_EQ(bmp.rowAt(y)[pad], 0);
        }
    }
    EXPECT_TRUE(trimming.outcome().written);
    EXPECT_TRUE(fake.messages.empty());
}

// One hand-worked pixel for a rotation. The plane cell is written out as numbers, so the
// expectation does not depend on writtenCell, which the test uses for the rest of the picture.
struct RotationCase {
    TrimRotation rotation;
    int width, height;       // of the written picture
    int x, y;                // a pixel of it
    int column, row;         // the plane cell it shows
};
void PrintTo(const RotationCase& c, std::ostream* out) {
    *out << "rotation " << static_cast<int>(c.rotation) << " pixel (" << c.x << ", " << c.y << ")";
}

class WriterRotation : public TrimmedWriter, public ::testing::WithParamInterface<RotationCase> {};

// An area 101 columns wide and 41 rows high (areaLastColumn 100, areaLastRow 40).
TEST_P(WriterRotation, LaysTheAreaIntoThePicture) {
    const RotationCase c = GetParam();
    // Three columns and three rows more than the 101 x 41 area, so a writer that ran past the area
    // would pick up cells with other values. Columns and rows stay below 256, which keeps the red
    // and green of each cell unique.
    fillPlanes(104, 44);
    trimming.writeTrimmedPicture(c.rotation, 100, 40);
    const WrittenBmp bmp = trimmed();
    ASSERT_EQ(bmp.width, c.width);
    ASSERT_EQ(bmp.height, c.height);
    // The stride includes the padding: 41 pixels are 123 bytes, stored as 124, so a turned picture
    // has 54 + 124 * 101 = 12578 bytes.
    EXPECT_EQ(bmp.bytes.size(), 54 + bmp.stride() * static_cast<std::size_t>(c.height));
    EXPECT_EQ(bmp.at(c.x, c.y), cellPixel(c.column, c.row));
    // Every pixel follows the same rule.
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            // The corner cases fit column = y, row = 40 - x for clockwise and column = 100 - y,
            // row = x for counter-clockwise. Clockwise pixel (40, 100) thus shows cell (100, 0).
            const TrimCell cell = writtenCell(c.rotation, 100, 40, x, y);
            ASSERT_EQ(bmp.at(x, y), cellPixel(cell.column, cell.row)) << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corners, WriterRotation,
    ::testing::Values(RotationCase{TrimRotation::none, 101, 41, 0, 0, 0, 0},
                      RotationCase{TrimRotation::none, 101, 41, 100, 40, 100, 40},
                      // Clockwise: the area's bottom-left pixel becomes the top-left pixel.
                      RotationCase{TrimRotation::clockwise, 41, 101, 0, 0, 0, 40},
                      RotationCase{TrimRotation::clockwise, 41, 101, 40, 0, 0, 0},
                      RotationCase{TrimRotation::clockwise, 41, 101, 40, 100, 100, 0},
                      // Counter-clockwise: the area's top-right pixel becomes the top-left pixel.
                      RotationCase{TrimRotation::counterclockwise, 41, 101, 0, 0, 100, 0},
                      RotationCase{TrimRotation::counterclockwise, 41, 101, 0, 100, 0, 0},
                      RotationCase{TrimRotation::counterclockwise, 41, 101, 40, 100, 0, 40}));

// The stride is three bytes per pixel rounded up to a multiple of four. Widths 1 to 4 need 3, 6, 9
// and 12 bytes, which covers one, two, three and no padding bytes.
struct PaddingCase {
    int width;
    std::size_t stride;
};
void PrintTo(const PaddingCase& c, std::ostream* out) { *out << "width " << c.width; }

class WriterPadding : public TrimmedWriter, public ::testing::WithParamInterface<PaddingCase> {};

TEST_P(WriterPadding, PadsEveryRowWithZerosToFourBytes) {
    const PaddingCase c = GetParam();
    fillPlanes(c.width + 3, 5);
    // The writer takes last indices: width 4 is passed as last column 3, and last row 1 means two
    // rows.
    trimming.writeTrimmedPicture(TrimRotation::none, static_cast<std::int16_t>(c.width - 1), 1);
    const WrittenBmp bmp = trimmed();
    ASSERT_EQ(bmp.stride(), c.stride);
    ASSERT_EQ(bmp.bytes.size(), 54 + 2 * c.stride);
    EXPECT_EQ(bmp.field32(34), 2 * c.stride);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(bmp.at(x, y), cellPixel(x, y));
        }
        // For width 4 the pixels already fill the 12 bytes, so this loop does not run.
        for (std::size_t pad = 3 * static_cast<std::size_t>(c.width); pad < c.stride; ++pad) {
            EXPECT_EQ(bmp.rowAt(y)[pad], 0) << "padding byte " << pad << " of row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, WriterPadding,
                         ::testing::Values(PaddingCase{1, 4}, PaddingCase{2, 8}, PaddingCase{3, 12}, PaddingCase{4, 12}));

TEST_F(TrimmedWriter, AbortAfterTheFirstRowLeavesAFullLengthFileWithTheBottomRow) {
    fillPlanes(8, 7);
    fake.progressVisible = true;  // the caller shows the dialog
    fake.cancelAtPass = 1;
    trimming.writeTrimmedPicture(TrimRotation::none, 4, 3);  // 5 x 4 pixels, rows of 16 bytes

    EXPECT_EQ(fake.messages, std::vector<std::string>{"Aborted"});
    // The request is used up by the abort; left standing, it could cancel a later operation as
    // well.
    EXPECT_EQ(session.shell.abortRequested, 0);
    EXPECT_FALSE(fake.progressVisible);
    EXPECT_FALSE(trimming.outcome().written);
    EXPECT_FALSE(session.shell.fileSlot.file.has_value());
    const WrittenBmp bmp = trimmed();
    ASSERT_EQ(bmp.bytes.size(), 54u + 4 * 16);
    EXPECT_EQ(bmp.field32(2), 54u + 4 * 16);
    EXPECT_EQ(bmp.field32(34), 4u * 16);
    EXPECT_EQ(bmp.width, 5);
    EXPECT_EQ(bmp.height, 4);
    // Rows are stored bottom up, so the one row written before the cancel is y = 3, at the start
    // of the pixel data.
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(bmp.at(x, 3), cellPixel(x, 3));
    }
    for (int y = 0; y < 3; ++y) {
        for (std::size_t i = 0; i < 16; ++i) {
            // The header already promises 4 * 16 bytes, so the rows not reached are present as
            // zeros and the file stays readable at its full size.
            EXPECT_EQ(bmp.rowAt(y)[i], 0) << "row " << y;
        }
    }
}

TEST_F(TrimmedWriter, ProgressFillsTheSecondHalfOfTheBar) {
    fillPlanes(6, 6);
    trimming.writeTrimmedPicture(TrimRotation::clockwise, 2, 1);  // 2 wide, 3 high: H = 2
    // H is the last row of the written picture. The maximum is 2 * H = 4 and row r reports H + r,
    // giving 2, 3 and 4; the first half belongs to the read pass.
    EXPECT_EQ(fake.progressMaximum, 4);
    EXPECT_EQ(fake.progressValues, (std::vector<int>{2, 3, 4}));
}

TEST_F(TrimmedWriter, AnAreaBeyondThePlanesIsAnErrorAndWritesNothing) {
    fillPlanes(3, 3);
    fake.progressVisible = true;
    // Last column 3 needs four columns and the planes hold three. The row is within range, so the
    // width alone causes the error, and it is found before a file is created.
    trimming.writeTrimmedPicture(TrimRotation::none, 3, 1);
    EXPECT_EQ(fake.messages, std::vector<std::string>{"Error"});
    EXPECT_FALSE(fake.progressVisible);
    EXPECT_FALSE(trimmedExists());
    EXPECT_FALSE(fake.diagnostics.empty());
}

TEST_F(TrimmedWriter, APictureHigherThanTheBarCanCountIsAnError) {
    // The bar's maximum, twice the last row, is a 16-bit number: at most 16384 rows.
    fillPlanes(1, 16385);
    // Twice the last row is 32768, one more than a signed 16-bit number holds; last row 16383
    // would give 32766. The planes do hold 16385 rows, so the height is the reason for the error
    // and not missing cells.
    trimming.writeTrimmedPicture(TrimRotation::none, 0, 16384);
    EXPECT_EQ(fake.messages, std::vector<std::string>{"Error"});
    EXPECT_FALSE(trimmedExists());
}

}  // namespace
}  // namespace lumik::testing
