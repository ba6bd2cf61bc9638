// Acquisition of BMP files into the colour planes: row padding, row order, the header checks, Cancel,
// and a table of hostile files that must be refused cleanly with the previous picture kept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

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

using testing::dataFile;

// Pixels that differ in every plane, column and row; none of them equals the padding filler.
Pixel patterned(int x, int y) {
    // The sum x + 10 * y reaches 55 at most in the pictures built here (column 5, row 5 of the 6 x
    // 6 one), where blue is 255; a larger sum would wrap round in the cast. From column 10 on
    // values recur: (10, 0) and (0, 1) both have red 11.
    return {static_cast<std::uint8_t>(1 + x + 10 * y), static_cast<std::uint8_t>(100 + x + 10 * y),
            static_cast<std::uint8_t>(200 + x + 10 * y)};
}

Picture patternedPicture(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) picture.at(x, y) = patterned(x, y);
    }
    return picture;
}

// 171 lies between the largest green used here, 155, and the smallest blue, 200, so a padding byte
// taken for a pixel shows up as a wrong value.
constexpr std::uint8_t paddingFiller = 0xAB;

// The BMP bytes with every padding byte set to a filler the reader must skip.
std::vector<std::uint8_t> bytesWithFilledPadding(const Picture& picture, int bitCount) {
    std::vector<std::uint8_t> bytes = testing::bmpBytes(picture, bitCount);
    // Pixel data follows the 14 byte file header and the 40 byte info header; an 8-bit file has
    // 256 palette entries of 4 bytes in between, so its rows start at 1078.
    const std::size_t offset = bitCount == 8 ? 54 + 1024 : 54;
    const std::size_t length = static_cast<std::size_t>(picture.width) * (bitCount / 8);
    const std::size_t stride = static_cast<std::size_t>(rowStride(picture.width, bitCount));
    for (int row = 0; row < picture.height; ++row) {
        std::uint8_t* stored = bytes.data() + offset + static_cast<std::size_t>(row) * stride;
        // A 24-bit row of 5 pixels uses 15 of its 16 bytes and gets one filler; a row of 4 uses
        // all 12 and the loop does nothing.
        for (std::size_t i = length; i < stride; ++i) stored[i] = paddingFiller;
    }
    return bytes;
}

// Tests of the reading itself call acquire and look at its outcome; tests of refusals go through
// openMeasuringPicture, which answers with a bool and whose message box they check. Both leave
// their result in the session, and the fake records what the user would have seen.
class AcquisitionTest : public testing::SessionFixture<> {
protected:
    TempFolder folder;

    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = folder.file(name);
        testing::writeFile(path, bytes);
        return path;
    }

    // The path has to be in the session first, because acquirePicture is handed no file name of
    // its own.
    Acquisition acquire(const std::string& path) {
        session.picture.picturePath = path;
        return acquirePicture(session, host);
    }

    // The fake keeps message boxes as text, not as keys, so expected messages are looked up in the
    // session's own catalogue.
    std::string text(MessageKey key) const { return std::string(session.catalogue.text(key)); }

    Pixel planePixel(int x, int y) const {
        const PictureState& p = session.picture;
        return {p.planeRed.at(x, y), p.planeGreen.at(x, y), p.planeBlue.at(x, y)};
    }
};

// The width series: rows padded by 3 - 0 bytes must not shift any pixel.
struct WidthCase {
    int bitCount;
    int width;
};
// GoogleTest finds PrintTo by the namespace of its argument, so it has to stand beside the type;
// otherwise a failure would print the raw bytes of the case.
void PrintTo(const WidthCase& c, std::ostream* out) { *out << c.bitCount << "bit_width" << c.width; }
class AcquisitionWidths : public AcquisitionTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(AcquisitionWidths, EveryPixelByteLandsAtItsPlaceInAllThreePlanes) {
    const auto [bitCount, width] = GetParam();
    // More than one row is needed: if padding were not skipped, the first stored row would still
    // be right and only the later ones would shift.
    const int height = 3;
    const Picture picture = patternedPicture(width, height);
    ASSERT_EQ(acquire(write("series.bmp", bytesWithFilledPadding(picture, bitCount))), Acquisition::acquired);

    const PictureState& p = session.picture;
    EXPECT_EQ(p.lastColumn, width - 1);
    EXPECT_EQ(p.lastRow, height - 1);
    // Fatal checks, since the loops below index the planes by the expected size.
    ASSERT_EQ(p.planeRed.columns(), width);
    ASSERT_EQ(p.planeRed.rows(), height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel expected = patterned(x, y);
            // An 8-bit file stores one grey byte per pixel (the builder takes red), shown in all three planes.
            const Pixel wanted = bitCount == 24 ? expected : Pixel{expected.red, expected.red, expected.red};
            EXPECT_EQ(planePixel(x, y), wanted) << "pixel (" << x << ", " << y << ")";
        }
    }
}

// Widths 1 to 4 cover each padding length: 1, 2, 3 and 0 bytes at 24 bits, 3, 2, 1 and 0 at 8
// bits. Width 5 and 11 stay below a block of sixteen, 16 fills one exactly, and 35 makes two
// blocks with three pixels over.
INSTANTIATE_TEST_SUITE_P(Padding, AcquisitionWidths,
                         // Beyond 4: rows split sixteen pixels at a time, with the rest one by one.
                         ::testing::Values(WidthCase{24, 1}, WidthCase{24, 2}, WidthCase{24, 3}, WidthCase{24, 4},
                                           WidthCase{24, 5}, WidthCase{24, 11}, WidthCase{24, 16}, WidthCase{24, 35},
                                           WidthCase{8, 1}, WidthCase{8, 2}, WidthCase{8, 3}, WidthCase{8, 4}),
                         [](const ::testing::TestParamInfo<WidthCase>& caseInfo) {
                             return std::to_string(caseInfo.param.bitCount) + "bit_width" +
                                    std::to_string(caseInfo.param.width);
                         });

// Comparing with the raw bytes matters: a builder and a reader that both went from top to bottom
// would agree on every pixel, yet fail the check at the last row.
TEST_F(AcquisitionTest, TheFirstStoredPixelIsTheBottomLeftOne) {
    const Picture picture = patternedPicture(3, 4);
    const std::vector<std::uint8_t> bytes = testing::bmpBytes(picture, 24);
    ASSERT_EQ(acquire(write("order.bmp", bytes)), Acquisition::acquired);
    // Bytes 54..56 are blue, green, red of the first pixel in the file.
    EXPECT_EQ(planePixel(0, session.picture.lastRow), (Pixel{bytes[56], bytes[55], bytes[54]}));
    EXPECT_EQ(planePixel(0, 3), patterned(0, 3));
    EXPECT_EQ(planePixel(2, 0), patterned(2, 0));
}

// The data starts at byte 64, ten bytes after the headers end, so a reader that went on straight
// from the headers would take the gap for pixels.
TEST_F(AcquisitionTest, ReadingStartsExactlyAtTheDataOffsetBehindAGap) {
    ASSERT_EQ(acquire(dataFile("data-offset-gap.bmp")), Acquisition::acquired);
    ASSERT_EQ(session.picture.lastColumn, 2);
    ASSERT_EQ(session.picture.lastRow, 1);
    // The rule make_broken.py draws the picture with.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const Pixel expected{static_cast<std::uint8_t>(10 * x + 1), static_cast<std::uint8_t>(20 * y + 2),
                                 static_cast<std::uint8_t>(x + y + 3)};
            EXPECT_EQ(planePixel(x, y), expected) << "pixel (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(session.picture.pictureHeader.dataOffset, 64);
}

// Rows are stored from the bottom up, so the row without padding at the end of the file is the top
// one, y = 0.
TEST_F(AcquisitionTest, TheLastRowMayLackItsPadding) {
    ASSERT_EQ(acquire(dataFile("last-row-unpadded.bmp")), Acquisition::acquired);
    EXPECT_EQ(fake.status, MessageKey::statusAcquired);
    EXPECT_EQ(planePixel(0, 0), (Pixel{200, 100, 50}));
    EXPECT_EQ(planePixel(0, 1), (Pixel{200, 100, 51}));
}

// Only entries 0, 128 and 255 of an 8-bit palette are looked at, reserved byte included.
struct PaletteCase {
    const char* name;
    int entry;
    // The whole entry as one number: blue in the lowest byte, then green, red and the reserved
    // byte. 0x01808080 is therefore the right grey with a reserved byte of 1.
    std::uint32_t value;
    bool accepted;
};
void PrintTo(const PaletteCase& c, std::ostream* out) { *out << c.name; }
class AcquisitionPalette : public AcquisitionTest, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(AcquisitionPalette, OnlyTheThreeGreyEntriesCount) {
    const PaletteCase& c = GetParam();
    Picture picture(3, 2);
    // 7, 129 and 250 point at entries that are coloured below. They must still come out as grey 7,
    // 129 and 250, because the stored byte itself is the level and the palette is not looked up.
    const std::uint8_t greys[6] = {0, 7, 128, 129, 250, 255};
    for (int i = 0; i < 6; ++i) picture.pixels[static_cast<std::size_t>(i)] = Pixel{greys[i], 0, 0};
    std::vector<std::uint8_t> bytes = testing::bmpBytes(picture, 8);
    // Colours everywhere but at 0, 128 and 255.
    for (std::uint32_t i = 1; i < 255; ++i) {
        // Entry 7, for example, becomes 0x00FF0700 at byte 82: full red with its own index as
        // green.
        if (i != 128) testing::put32(bytes, 54 + 4 * i, 0x00FF0000u | (i << 8));
    }
    // Has to come after the loop, which would otherwise overwrite the cases for entries 1 and 254.
    testing::put32(bytes, 54 + 4 * static_cast<std::size_t>(c.entry), c.value);
    const Acquisition outcome = acquire(write("palette.bmp", bytes));
    if (c.accepted) {
        ASSERT_EQ(outcome, Acquisition::acquired);
        EXPECT_TRUE(fake.messages.empty());
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const std::uint8_t grey = greys[y * 3 + x];
                EXPECT_EQ(planePixel(x, y), (Pixel{grey, grey, grey})) << "pixel (" << x << ", " << y << ")";
            }
        }
    } else {
        EXPECT_EQ(outcome, Acquisition::rejected);
        EXPECT_EQ(fake.messages, std::vector<std::string>{text(MessageKey::msgDepth)});
    }
}

// The refused values include near misses: white with a blue of 254 and black with a red of 1 show
// that the entries are compared exactly.
INSTANTIATE_TEST_SUITE_P(Entries, AcquisitionPalette,
                         ::testing::Values(PaletteCase{"grey", 128, 0x00808080u, true},
                                           PaletteCase{"colourAt1", 1, 0x000000FFu, true},
                                           PaletteCase{"colourAt254", 254, 0x0012AB34u, true},
                                           PaletteCase{"entry0NotBlack", 0, 0x00010000u, false},
                                           PaletteCase{"entry128Reserved", 128, 0x01808080u, false},
                                           PaletteCase{"entry128Colour", 128, 0x00800000u, false},
                                           PaletteCase{"entry255NotWhite", 255, 0x00FFFFFEu, false}),
                         [](const ::testing::TestParamInfo<PaletteCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(AcquisitionTest, ProgressRunsFromZeroToLastRowAndTheDialogIsHiddenAfterwards) {
    ASSERT_EQ(acquire(write("five.bmp", testing::bmpBytes(patternedPicture(2, 5)))), Acquisition::acquired);
    // The maximum is the index of the last row, not the number of rows: five rows give 4, with one
    // progress value and one pass for each row.
    EXPECT_EQ(fake.progressMaximum, 4);
    EXPECT_EQ(fake.progressValues, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(fake.passes, 5);
    EXPECT_FALSE(fake.progressVisible);
    EXPECT_EQ(fake.statuses, (std::vector<MessageKey>{MessageKey::statusAcquiring, MessageKey::statusAcquired}));
    EXPECT_FALSE(session.shell.fileSlot.file.has_value());
}

TEST_F(AcquisitionTest, ALeftOverCancelRequestIsDroppedBeforeReading) {
    // Stands for a Cancel pressed before this acquisition began; it must not stop the new one.
    session.shell.abortRequested = 1;
    EXPECT_EQ(acquire(write("pic.bmp", testing::bmpBytes(patternedPicture(2, 3)))), Acquisition::acquired);
    EXPECT_EQ(session.shell.abortRequested, 0);
    // The top row is read last, so a right pixel there shows that the reading ran to its end.
    EXPECT_EQ(planePixel(1, 0), patterned(1, 0));
}

TEST_F(AcquisitionTest, CancelDuringTheFirstRowKeepsOnlyTheBottomRow) {
    // A larger picture without any zero byte goes first, so that values left over from it would
    // show in the rows expected to be 0.
    ASSERT_EQ(acquire(write("before.bmp", testing::bmpBytes(patternedPicture(6, 6)))), Acquisition::acquired);
    // The pass count runs on across acquisitions: the six rows above used six passes, so the
    // request comes at the seventh, during the first row of the next file. That row is still
    // completed.
    fake.cancelAtPass = fake.passes + 1;
    const Picture picture = patternedPicture(3, 4);
    EXPECT_EQ(acquire(write("cancelled.bmp", testing::bmpBytes(picture))), Acquisition::aborted);

    EXPECT_EQ(fake.status, MessageKey::aborted);
    // The request is used up by the abort and cannot cancel the next acquisition.
    EXPECT_EQ(session.shell.abortRequested, 0);
    EXPECT_FALSE(fake.progressVisible);
    EXPECT_FALSE(session.shell.fileSlot.file.has_value());
    // The planes were replaced: the new size, the bottom row read, every other row 0.
    ASSERT_EQ(session.picture.lastRow, 3);
    ASSERT_EQ(session.picture.planeRed.columns(), 3);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(planePixel(x, y), y == 3 ? patterned(x, y) : Pixel{}) << "pixel (" << x << ", " << y << ")";
        }
    }
}

// 32768 columns put the last index at 32767, the largest signed 16-bit number; one column more is
// refused.
TEST_F(AcquisitionTest, SidesUpTo32768PixelsAreReadLongerOnesRefused) {
    Picture widest(32768, 1, Pixel{9, 9, 9});
    // Only the last pixel differs, so a row cut short or wrapped round would show at its far end.
    widest.at(32767, 0) = Pixel{200, 200, 200};
    ASSERT_TRUE(openMeasuringPicture(session, host, write("widest.bmp", testing::bmpBytes(widest, 8))));
    EXPECT_EQ(session.picture.lastColumn, 32767);
    EXPECT_EQ(planePixel(32767, 0), (Pixel{200, 200, 200}));

    const Picture tooWide(32769, 1, Pixel{9, 9, 9});
    EXPECT_FALSE(openMeasuringPicture(session, host, write("too-wide.bmp", testing::bmpBytes(tooWide, 8))));
    // The list was not cleared in between, so this also shows that the widest picture opened
    // without a message.
    EXPECT_EQ(fake.messages, std::vector<std::string>{text(MessageKey::msgOpenAborted)});
    EXPECT_EQ(session.picture.lastColumn, 32767);
    ASSERT_EQ(fake.diagnostics.size(), 1u);
    EXPECT_NE(fake.diagnostics[0].find("32769 x 1"), std::string::npos) << fake.diagnostics[0];
}

// Hostile files from tests/data (made by make_broken.py): each gets its message box or the refusal
// "Aborted the file opening", and the planes keep the previous picture.
struct HostileCase {
    const char* file;
    MessageKey message;
    const char* claim;  // what the diagnostic must quote from the file
};
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.file; }
class HostileFiles : public AcquisitionTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFiles, AreRefusedAndThePreviousPictureStays) {
    const HostileCase& c = GetParam();
    const Picture previous = patternedPicture(3, 2);
    ASSERT_TRUE(openMeasuringPicture(session, host, write("previous.bmp", testing::bmpBytes(previous))));
    // Statuses and diagnostics of the first opening are dropped so that the checks below see the
    // hostile file alone. The messages are kept, so the single one expected also proves that the
    // previous picture opened without any.
    fake.statuses.clear();
    fake.diagnostics.clear();
    const int passesBefore = fake.passes;

    EXPECT_FALSE(openMeasuringPicture(session, host, dataFile(c.file)));

    EXPECT_EQ(fake.messages, std::vector<std::string>{text(c.message)});
    // The acquiring status is set before the file is checked, and a refusal sets no further one.
    EXPECT_EQ(fake.statuses, std::vector<MessageKey>{MessageKey::statusAcquiring});
    EXPECT_EQ(fake.passes, passesBefore) << "no row was read";
    EXPECT_FALSE(fake.progressVisible);
    EXPECT_FALSE(session.shell.fileSlot.file.has_value());
    // The path and the displayed name move on to the refused file although the planes still hold
    // the previous picture.
    EXPECT_EQ(session.picture.picturePath, dataFile(c.file));
    EXPECT_EQ(fake.fileName, " " + std::string(c.file) + " ");
    // Nothing was allocated for the file's claim: the planes are those of the previous picture.
    const PictureState& p = session.picture;
    EXPECT_EQ(p.lastColumn, 2);
    EXPECT_EQ(p.lastRow, 1);
    for (const BytePlane* plane : {&p.planeRed, &p.planeGreen, &p.planeBlue}) {
        EXPECT_EQ(plane->columns(), 3);
        EXPECT_EQ(plane->rows(), 2);
    }
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) EXPECT_EQ(planePixel(x, y), previous.at(x, y));
    }
    ASSERT_EQ(fake.diagnostics.size(), 1u);
    EXPECT_NE(fake.diagnostics[0].find(c.claim), std::string::npos) << fake.diagnostics[0];
}

// A wrong signature, compression or colour depth has a message of its own; impossible sizes,
// offsets and lengths share the general refusal, and only the diagnostic tells them apart.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileFiles,
    ::testing::Values(HostileCase{"bm-lowercase.bmp", MessageKey::msgNotBmp, "\"bm\""},
                      HostileCase{"empty.bmp", MessageKey::msgNotBmp, "starts with \"\""},
                      HostileCase{"rle8.bmp", MessageKey::msgCompressed, "compression 1"},
                      HostileCase{"16-bit.bmp", MessageKey::msgDepth, "bit count 16"},
                      HostileCase{"32-bit.bmp", MessageKey::msgDepth, "bit count 32"},
                      HostileCase{"4-bit.bmp", MessageKey::msgDepth, "bit count 4"},
                      HostileCase{"1-bit.bmp", MessageKey::msgDepth, "bit count 1"},
                      HostileCase{"colour-palette.bmp", MessageKey::msgDepth, "00800000"},
                      HostileCase{"truncated.bmp", MessageKey::msgOpenAborted, "8 x 8"},
                      HostileCase{"huge-width.bmp", MessageKey::msgOpenAborted, "30000 x 30000"},
                      HostileCase{"negative-height.bmp", MessageKey::msgOpenAborted, "2 x -2"},
                      HostileCase{"zero-width.bmp", MessageKey::msgOpenAborted, "0 x 2"},
                      HostileCase{"data-offset-outside.bmp", MessageKey::msgOpenAborted, "byte 4000"},
                      HostileCase{"header-cut-short.bmp", MessageKey::msgOpenAborted, "20 byte file"},
                      HostileCase{"palette-beyond-end.bmp", MessageKey::msgOpenAborted, "5000"}),
    [](const ::testing::TestParamInfo<HostileCase>& caseInfo) {
        std::string name;
        // Test names may hold only letters, digits and underscores, so 16-bit.bmp becomes f16_bit.
        // The loop ends at the first dot, so each file in the table needs one in its name.
        for (const char* c = caseInfo.param.file; *c != '.'; ++c) name += (*c == '-') ? '_' : *c;
        return "f" + name;
    });

TEST_F(AcquisitionTest, AMissingFileIsRefusedWithoutTouchingThePlanes) {
    ASSERT_TRUE(openMeasuringPicture(session, host, write("previous.bmp", testing::bmpBytes(patternedPicture(2, 2)))));
    // The folder only makes up the path here; no file is written under it.
    EXPECT_FALSE(openMeasuringPicture(session, host, folder.file("nowhere.bmp")));
    EXPECT_EQ(fake.messages, std::vector<std::string>{text(MessageKey::msgOpenAborted)});
    EXPECT_EQ(session.picture.lastColumn, 1);
    EXPECT_EQ(planePixel(1, 1), patterned(1, 1));
}

}  // namespace
}  // namespace lumik
