// Vertical inversion through the buffer file, and Regenerate with and without "Vrt Invrt".
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/measurement/measurement.h"
#include "core/measurement/measure_open.h"
#include "core/picture/bmp_reader.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/fake_host.h"
#include "tests/support/session_fixture.h"

namespace lumik {
namespace {

using testing::FakeHost;
using testing::Picture;
using testing::Pixel;
using testing::TempFolder;

// Assembles four bytes, lowest first, as BMP headers store them. Each byte is widened to unsigned
// before its shift, because a byte of 128 or more shifted left by 24 would not fit a signed int.
// at() throws on a file that is too short, so the test fails instead of reading past the end.
std::uint32_t field32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return static_cast<std::uint32_t>(bytes.at(offset)) | (static_cast<std::uint32_t>(bytes.at(offset + 1)) << 8) |
           (static_cast<std::uint32_t>(bytes.at(offset + 2)) << 16) |
           (static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24);
}

std::uint16_t field16(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

// The fixed seed gives the same pixels within a build, so a failure can be repeated. The
// distribution draws int because the standard does not allow it for 8-bit types.
Picture randomPicture(int width, int height, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    Picture picture(width, height);
    for (Pixel& p : picture.pixels) {
        p = {static_cast<std::uint8_t>(byte(random)), static_cast<std::uint8_t>(byte(random)),
             static_cast<std::uint8_t>(byte(random))};
    }
    return picture;
}

// Each test writes a BMP into its own temporary folder, opens it through the real opening code and
// calls regenerate. It then compares three results: the bytes of the buffer file, the colour
// planes in the session and what the fake host recorded.
class InversionTest : public testing::SessionFixture<> {
protected:
    // The folder member already exists when the constructor body runs, so the buffer path can
    // point into it. No file is created here, and one test relies on that.
    InversionTest() { session.shell.trimmedPicturePath = folder.file("LumikBuf1.bmp"); }

    TempFolder folder;
    Measurement measurement{session, host};

    // A failed opening is recorded but does not stop the test, so later failures may only follow
    // from it.
    std::string open(const Picture& picture, int bitCount = 24, const std::string& name = "wedge.bmp") {
        const std::string path = folder.file(name);
        testing::writeFile(path, testing::bmpBytes(picture, bitCount));
        EXPECT_TRUE(openMeasuringPicture(session, host, path));
        return path;
    }

    // The box is ticked again on each call because a regenerate with inversion is expected to
    // leave it unticked.
    void regenerateTicked() {
        fake.invert = true;
        measurement.regenerate(fake.invert);
    }

    std::vector<std::uint8_t> buffer() const { return testing::readFile(session.shell.trimmedPicturePath); }

    // Row 0 of the planes is the top row as displayed, the same as in Picture, so both can be
    // compared with equal coordinates.
    Pixel planePixel(int x, int y) const {
        const PictureState& p = session.picture;
        return {p.planeRed.at(x, y), p.planeGreen.at(x, y), p.planeBlue.at(x, y)};
    }

    std::string text(MessageKey key) const { return std::string(session.catalogue.text(key)); }
};

TEST_F(InversionTest, ThreeByTwoPictureIsStoredTopRowFirstAndReadBackUpsideDown) {
    const Picture picture = randomPicture(3, 2, 11);
    open(picture);
    regenerateTicked();

    const std::vector<std::uint8_t> file = buffer();
    // Three pixels take 9 bytes, padded to a stride of 12, so the size is 54 + 2 * 12 = 78.
    ASSERT_EQ(file.size(), 78u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(field32(file, 2), 78u);
    EXPECT_EQ(field32(file, 6), 0u);
    EXPECT_EQ(field32(file, 10), 54u);
    EXPECT_EQ(field32(file, 14), 40u);
    EXPECT_EQ(field32(file, 18), 3u);
    // A positive height means that a BMP stores its bottom row first. Writing the former top row
    // first is therefore what turns the picture over.
    EXPECT_EQ(field32(file, 22), 2u);
    EXPECT_EQ(field16(file, 26), 1u);
    EXPECT_EQ(field16(file, 28), 24u);
    EXPECT_EQ(field32(file, 30), 0u);
    EXPECT_EQ(field32(file, 34), 24u);
    for (std::size_t i = 38; i < 54; ++i) EXPECT_EQ(file[i], 0) << "header byte " << i;
    // The first stored row (stride 12) holds the former top row; 3 padding bytes of 0 end each row.
    for (int x = 0; x < 3; ++x) {
        const std::size_t at = 54 + 3 * static_cast<std::size_t>(x);
        // BMP stores blue, green, red, so the indexes run backwards to build a Pixel.
        EXPECT_EQ((Pixel{file[at + 2], file[at + 1], file[at]}), picture.at(x, 0)) << "column " << x;
        const std::size_t second = at + 12;
        EXPECT_EQ((Pixel{file[second + 2], file[second + 1], file[second]}), picture.at(x, 1)) << "column " << x;
    }
    // The rows start at 54 and 66 and hold 9 pixel bytes each, which leaves 63 to 65 and 75 to 77
    // as padding.
    for (std::size_t i : {63u, 64u, 65u, 75u, 76u, 77u}) EXPECT_EQ(file[i], 0) << "padding byte " << i;

    // Re-acquired: plane row 0 holds the former bottom row.
    EXPECT_EQ(fake.status, MessageKey::statusAcquired);
    for (int x = 0; x < 3; ++x) {
        EXPECT_EQ(planePixel(x, 0), picture.at(x, 1));
        EXPECT_EQ(planePixel(x, 1), picture.at(x, 0));
    }
    EXPECT_FALSE(fake.invert);
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(InversionTest, AnEightBitPictureBecomesATwentyFourBitFileOfEqualBytes) {
    const Picture picture = randomPicture(5, 3, 12);  // the builder stores red as the grey level
    open(picture, 8);
    regenerateTicked();
    const std::vector<std::uint8_t> file = buffer();
    ASSERT_EQ(field16(file, 28), 24u);
    // Five pixels at 24 bits take 15 bytes, padded to 16.
    ASSERT_EQ(file.size(), 54u + 3 * 16);
    for (int storedRow = 0; storedRow < 3; ++storedRow) {
        for (int x = 0; x < 5; ++x) {
            const std::size_t at = 54 + 16 * static_cast<std::size_t>(storedRow) + 3 * static_cast<std::size_t>(x);
            // Stored row 0 is the former top row.
            const std::uint8_t grey = picture.at(x, storedRow).red;
            EXPECT_EQ(file[at], grey);
            EXPECT_EQ(file[at + 1], grey);
            EXPECT_EQ(file[at + 2], grey);
        }
    }
}

struct SizeCase {
    int width;
    int height;
    friend std::ostream& operator<<(std::ostream& out, const SizeCase& c) { return out << c.width << 'x' << c.height; }
};
class InvertingTwice : public InversionTest, public ::testing::WithParamInterface<SizeCase> {};

// The second inversion starts with the buffer file as the current picture and writes to that same
// path, so this also covers replacing the file it came from.
TEST_P(InvertingTwice, GivesTheOriginalPlanesAndFileBack) {
    const auto [width, height] = GetParam();
    const Picture picture = randomPicture(width, height, static_cast<std::uint32_t>(width * 100 + height));
    open(picture);
    regenerateTicked();
    regenerateTicked();
    // The size is asserted first, so that the loops below do not read planes of another size.
    ASSERT_EQ(session.picture.lastColumn, width - 1);
    ASSERT_EQ(session.picture.lastRow, height - 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) EXPECT_EQ(planePixel(x, y), picture.at(x, y)) << x << ", " << y;
    }
    // The buffer file is then the same 24-bit file the picture started from.
    EXPECT_EQ(buffer(), testing::bmpBytes(picture, 24));
    EXPECT_TRUE(fake.messages.empty());
}

// The widths give each possible row padding: 4 pixels need 0 bytes, 1 needs 1, 2 needs 2, and 3 or
// 7 need 3. Odd heights add a middle row that must stay in place.
INSTANTIATE_TEST_SUITE_P(Sizes, InvertingTwice,
                         ::testing::Values(SizeCase{1, 1}, SizeCase{1, 4}, SizeCase{2, 2}, SizeCase{3, 2},
                                           SizeCase{4, 5}, SizeCase{7, 3}));

TEST_F(InversionTest, UntickedRegenerateOnlyShowsThePictureAgainWithoutDrawings) {
    const Picture picture = randomPicture(4, 3, 13);
    const std::string path = open(picture);
    fake.drawRectangle(0, 1, 3, 1, red);
    fake.setPoint(2, 2, orange);
    // Copies taken after opening, so that any status or progress value added by regenerate shows
    // up as a difference.
    const auto statuses = fake.statuses;
    const auto progress = fake.progressValues;
    const int shown = static_cast<int>(fake.shownPictures.size());

    measurement.regenerate(fake.invert);

    ASSERT_EQ(static_cast<int>(fake.shownPictures.size()), shown + 1);
    EXPECT_EQ(fake.shownPictures.back(), path);
    EXPECT_TRUE(fake.rectangles.empty());
    EXPECT_TRUE(fake.points.empty());
    EXPECT_EQ(session.picture.picturePath, path);
    // The missing buffer file shows that no inversion was written.
    EXPECT_FALSE(std::filesystem::exists(session.shell.trimmedPicturePath));
    EXPECT_EQ(fake.statuses, statuses);
    EXPECT_EQ(fake.progressValues, progress);
    EXPECT_TRUE(fake.messages.empty());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) EXPECT_EQ(planePixel(x, y), picture.at(x, y));
    }
}

TEST_F(InversionTest, APictureOpenedDirectlyIsInvertedIntoTheBufferFileAndKeepsItsName) {
    const std::string path = open(randomPicture(3, 3, 14), 24, "mine.bmp");
    const std::vector<std::uint8_t> before = testing::readFile(path);
    regenerateTicked();
    EXPECT_EQ(testing::readFile(path), before);
    EXPECT_EQ(session.picture.picturePath, session.shell.trimmedPicturePath);
    // The displayed name stays that of the opened file, although the picture path now leads to the
    // buffer file.
    EXPECT_EQ(fake.fileName, " mine.bmp ");
    ASSERT_FALSE(fake.shownPictures.empty());
    EXPECT_EQ(fake.shownPictures.back(), session.shell.trimmedPicturePath);
}

TEST_F(InversionTest, CancelLeavesAFullLengthFileWithZeroRowsAndIsStillReacquired) {
    const Picture picture = randomPicture(3, 4, 15);
    open(picture);
    // Counted from the passes already made, since opening the picture may have used some.
    fake.cancelAtPass = fake.passes + 1;  // after the first written row
    regenerateTicked();

    EXPECT_EQ(fake.messages, std::vector<std::string>{text(MessageKey::aborted)});
    // The abort request must be cleared again, not left standing for the next operation.
    EXPECT_EQ(session.shell.abortRequested, 0);
    const std::vector<std::uint8_t> file = buffer();
    ASSERT_EQ(file.size(), 54u + 4 * 12);
    EXPECT_EQ(field32(file, 2), 102u);
    for (int x = 0; x < 3; ++x) {
        const std::size_t at = 54 + 3 * static_cast<std::size_t>(x);
        EXPECT_EQ((Pixel{file[at + 2], file[at + 1], file[at]}), picture.at(x, 0));
    }
    // Row one ends at 54 + 12 = 66, and the three rows after it were never filled.
    for (std::size_t i = 54 + 12; i < file.size(); ++i) EXPECT_EQ(file[i], 0) << "byte " << i;

    // Regenerate went on: the file was acquired, the box unticked, and the written row is the bottom row.
    EXPECT_EQ(fake.status, MessageKey::statusAcquired);
    EXPECT_FALSE(fake.invert);
    EXPECT_EQ(session.picture.picturePath, session.shell.trimmedPicturePath);
    for (int y = 0; y < 4; ++y) {
        // The single written row is stored first and so appears at the bottom, y = 3. The zero
        // rows above it read back as black.
        for (int x = 0; x < 3; ++x) EXPECT_EQ(planePixel(x, y), y == 3 ? picture.at(x, 0) : Pixel{});
    }
}

TEST_F(InversionTest, ProgressUsesTheSecondHalfOfTheBar) {
    open(randomPicture(2, 4, 16));
    // Drops the values reported while opening, so that only those of regenerate are compared.
    fake.progressValues.clear();
    regenerateTicked();
    // Inversion 3..6 of 6, then the acquisition's own 0..3 of 3.
    EXPECT_EQ(fake.progressValues, (std::vector<int>{3, 4, 5, 6, 0, 1, 2, 3}));
    EXPECT_FALSE(fake.progressVisible);
}

// The written picture's row length 3 x width and the bar's 2 x (height - 1) are 16-bit numbers.
struct LimitCase {
    int width;
    int height;
    bool inverted;
    friend std::ostream& operator<<(std::ostream& out, const LimitCase& c) {
        return out << c.width << 'x' << c.height << (c.inverted ? "_inverted" : "_refused");
    }
};
class InversionLimits : public InversionTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(InversionLimits, PicturesBeyondSixteenBitsEndInError) {
    const LimitCase& c = GetParam();
    const Picture picture(c.width, c.height, Pixel{1, 2, 3});
    // Opening must succeed for the refused sizes too, because the limit belongs to the inversion
    // and not to the acquisition.
    open(picture);
    regenerateTicked();
    if (c.inverted) {
        EXPECT_TRUE(fake.messages.empty());
        EXPECT_EQ(buffer().size(), 54 + static_cast<std::size_t>(rowStride(c.width, 24)) * c.height);
    } else {
        ASSERT_FALSE(fake.messages.empty());
        // Only the first message is checked, so further ones may follow it.
        EXPECT_EQ(fake.messages[0], text(MessageKey::error));
        EXPECT_FALSE(fake.progressVisible);
        // A refused inversion must not leave a file open in the session's slot.
        EXPECT_FALSE(session.shell.fileSlot.file.has_value());
    }
    EXPECT_FALSE(fake.invert);
}

// The pairs sit on both sides of 32767, the largest signed 16-bit number. 3 * 10922 = 32766 fits
// and 3 * 10923 = 32769 does not; 2 * 16383 = 32766 fits and 2 * 16384 = 32768 does not.
INSTANTIATE_TEST_SUITE_P(Sizes, InversionLimits,
                         ::testing::Values(LimitCase{10922, 1, true}, LimitCase{10923, 1, false},
                                           LimitCase{1, 16384, true}, LimitCase{1, 16385, false}));

// Nothing is opened here, so regenerate meets a session without a picture; it must report the
// error and still untick the box.
TEST_F(InversionTest, WithoutAPictureTheInversionReportsError) {
    regenerateTicked();
    ASSERT_FALSE(fake.messages.empty());
    EXPECT_EQ(fake.messages[0], text(MessageKey::error));
    EXPECT_FALSE(fake.invert);
}

}  // namespace
}  // namespace lumik
