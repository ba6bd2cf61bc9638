// The photograph's facts from a JPEG's EXIF block, as the intake's readExif gives them to the chart line
// and the lens test's report: every fact a camera writes, the camera's name made of make and model, and
// nothing from files without a block or from a block whose fields lie.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/picture/photo_intake.h"
#include "tests/support/photo_builder.h"
#include "tests/support/process.h"

namespace lumik {
namespace {

using testing::Bytes;
using testing::ExifField;

constexpr std::uint16_t ascii = 2, shortType = 3, rational = 5;

// What a camera writes: make and model in the first directory, the rest in the EXIF one.
std::vector<ExifField> cameraFields() {
    return {{0x010f, ascii, "Canon"},
            {0x0110, ascii, "Canon EOS 10D"},
            {0x829a, rational, {}, 1, 125, true},
            {0x829d, rational, {}, 56, 10, true},
            {0x8827, shortType, {}, 200, 1, true},
            {0x9003, ascii, "2026:12:18 13:40:02", 0, 1, true},
            {0x920a, rational, {}, 50, 1, true},
            {0xa434, ascii, "EF50mm f/1.8 II", 0, 1, true}};
}

class PhotoFactsTest : public ::testing::Test {
protected:
    testing::TempFolder folder;
    const testing::Picture picture{48, 32, {120, 130, 140}};

    PhotoFacts factsOfJpeg(const std::vector<ExifField>& fields) {
        const std::string path = folder.file("photo.jpg");
        testing::writeJpeg(path, picture, testing::exifBlock(fields));
        return readExif(path);
    }
};

TEST_F(PhotoFactsTest, ReadsEveryFactACameraWrites) {
    const PhotoFacts facts = factsOfJpeg(cameraFields());
    EXPECT_EQ(facts.make, "Canon");
    EXPECT_EQ(facts.model, "Canon EOS 10D");
    EXPECT_EQ(facts.camera(), "Canon EOS 10D");  // the model already names the make
    EXPECT_EQ(facts.lens, "EF50mm f/1.8 II");
    EXPECT_EQ(facts.focalLengthMm, 50.0);
    EXPECT_EQ(facts.fNumber, 5.6);
    EXPECT_EQ(facts.iso, 200);
    EXPECT_EQ(facts.exposureSeconds, 1.0 / 125);
    EXPECT_EQ(facts.date, "2026:12:18 13:40:02");
}

TEST_F(PhotoFactsTest, TheCameraNamesTheMakeWhenTheModelDoesNot) {
    PhotoFacts facts;
    EXPECT_FALSE(facts.camera());
    facts.make = "NIKON CORPORATION";
    EXPECT_EQ(facts.camera(), "NIKON CORPORATION");
    facts.model = "NIKON D850";
    EXPECT_EQ(facts.camera(), "NIKON CORPORATION NIKON D850");
}

// Files that say nothing: no block, no JPEG at all. A BMP whose bytes hold an EXIF block is still a
// BMP: the kind comes from the content.
TEST_F(PhotoFactsTest, FilesWithoutABlockSayNothing) {
    const std::string bare = folder.file("bare.jpg");
    testing::writeJpeg(bare, picture);
    const std::string bmp = folder.file("photo.bmp");
    Bytes bytes = testing::bmpBytes(picture);
    const Bytes block = testing::exifBlock(cameraFields());
    bytes.insert(bytes.end(), block.begin(), block.end());
    testing::writeFile(bmp, bytes);
    for (const std::string& path : {bare, bmp, folder.file("absent.jpg"), folder.path().string()}) {
        EXPECT_EQ(readExif(path), PhotoFacts()) << path;
    }
}

// Fields whose counts, types or values lie are left out; the others are still read.
TEST_F(PhotoFactsTest, FieldsThatLieAreLeftOut) {
    struct Case {
        const char* name;
        ExifField field;
    };
    const std::vector<Case> cases{
        {"a lens name longer than the block", {0xa434, ascii, "EF50mm", 0, 1, true, 0x7fffffff}},
        {"a focal length over zero", {0x920a, rational, {}, 50, 0, true}},
        {"an aperture of zero", {0x829d, rational, {}, 0, 1, true}},
        {"an aperture written as a text", {0x829d, ascii, "f/8", 0, 1, true}},
        {"an aperture whose values run past the block", {0x829d, rational, {}, 8, 1, true, 0x10000000}},
        {"an ISO of zero", {0x8827, shortType, {}, 0, 1, true}},
    };
    for (const Case& c : cases) {
        std::vector<ExifField> fields{{0x0110, ascii, "Canon EOS 10D"}, c.field};
        const PhotoFacts facts = factsOfJpeg(fields);
        EXPECT_EQ(facts.model, "Canon EOS 10D") << c.name;
        EXPECT_FALSE(facts.lens) << c.name;
        EXPECT_FALSE(facts.focalLengthMm) << c.name;
        EXPECT_FALSE(facts.fNumber) << c.name;
        EXPECT_FALSE(facts.iso) << c.name;
    }
    // A block cut short in its first directory: nothing read, nothing broken.
    Bytes cut = testing::exifBlock(cameraFields());
    cut.resize(20);
    const std::string path = folder.file("cut.jpg");
    testing::writeJpeg(path, picture, cut);
    const PhotoFacts facts = readExif(path);
    EXPECT_FALSE(facts.model);
    EXPECT_FALSE(facts.fNumber);
}

}  // namespace
}  // namespace lumik
