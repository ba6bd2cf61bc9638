// JPEG intake on real JPEG files: variants made by cjpeg at test time, CMYK files made through libjpeg,
// broken and oversized files, and the order of effects of the three library calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/picture/bmp_reader.h"
#include "core/picture/jpeg_intake.h"
#include "imgctl/picture_limits.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/fake_host.h"
#include "tests/support/photo_builder.h"
#include "synth/wedge_renderer.h"

namespace lumik {
namespace {

using testing::FakeHost;
using testing::Picture;
using testing::Pixel;
using testing::TempFolder;

using Bytes = std::vector<std::uint8_t>;

// Test names from the table rows' own names.
struct ByName {
    template <typename Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
        return row.param.name;
    }
};

// Flat colour blocks on the 16-pixel grid of the JPEG's colour blocks, so the colours survive the
// compression within a small tolerance away from the block edges.
constexpr int blockSize = 16;
constexpr int edgeMargin = 3;
constexpr int tolerance = 12;
const Pixel blockColours[] = {{200, 30, 40}, {20, 160, 60}, {40, 60, 210}, {230, 220, 40}, {120, 120, 120}, {250, 250, 250}};

Picture blocks(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.at(x, y) = blockColours[(x / blockSize + 2 * (y / blockSize)) % 6];
        }
    }
    return picture;
}

int luma(const Pixel& p) { return static_cast<int>(0.299 * p.red + 0.587 * p.green + 0.114 * p.blue + 0.5); }

// Away from the edges between blocks (the picture's own edges are fine).
bool awayFromBlockEdges(int v, int size) {
    const int offset = v % blockSize;
    return !(offset < edgeMargin && v >= blockSize) && !(offset >= blockSize - edgeMargin && v - offset + blockSize < size);
}

void run(const char* program, const std::string& options, const std::string& input, const std::string& output) {
    const std::string command = std::string("'") + program + "' " + options + " -outfile '" + output + "' '" + input + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The pixel rows of a BMP file, from its data offset on.
Bytes pixelRows(const Bytes& bmp) {
    const std::size_t offset = bmp.at(10) | bmp.at(11) << 8 | bmp.at(12) << 16 | static_cast<std::size_t>(bmp.at(13)) << 24;
    return Bytes(bmp.begin() + static_cast<std::ptrdiff_t>(offset), bmp.end());
}

// A JPEG of the blocks picture made by cjpeg from a 24-bit BMP.
std::string cjpegFile(const TempFolder& folder, const Picture& picture, const std::string& options,
                      const std::string& name = "photo.jpg") {
    const std::string source = folder.file("source.bmp");
    testing::writeFile(source, testing::bmpBytes(picture));
    const std::string jpeg = folder.file(name);
    run(LUMIK_CJPEG, options, source, jpeg);
    return jpeg;
}

// A CMYK JPEG written through libjpeg: YCCK or plain CMYK, with or without Adobe's marker (and then
// with the inks inverted, as Adobe's programs store them).
void writeCmykJpeg(const std::string& path, const Picture& picture, J_COLOR_SPACE colourSpace, bool adobe) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, colourSpace);
    info.write_Adobe_marker = adobe ? TRUE : FALSE;
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(4 * static_cast<std::size_t>(picture.width));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Pixel& p = picture.at(x, y);
            const int maximum = std::max({p.red, p.green, p.blue});
            const int k = 255 - maximum;
            const auto ink = [&](int channel) { return maximum == 0 ? 0 : (maximum - channel) * 255 / maximum; };
            const int inks[4] = {ink(p.red), ink(p.green), ink(p.blue), k};
            for (int i = 0; i < 4; ++i) {
                row[4 * static_cast<std::size_t>(x) + static_cast<std::size_t>(i)] =
                    static_cast<JSAMPLE>(adobe ? 255 - inks[i] : inks[i]);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// Converts jpeg, then acquires the BMP it gave and checks its header and pixels against the picture.
// Keeps the BMP's bytes in written.
void expectConvertedPicture(const std::string& jpeg, const Picture& picture, bool grey, Bytes* written = nullptr) {
    TempFolder out;
    const std::string bmp = out.file("LumikBuf2.bmp");
    ASSERT_TRUE(convertJpegToBmp(bmp, jpeg));
    if (written != nullptr) {
        *written = testing::readFile(bmp);
    }

    Session session(englishCatalogue());
    FakeHost fake(session);
    Host host = fake.host();
    session.picture.picturePath = bmp;
    ASSERT_EQ(acquirePicture(session, host), Acquisition::acquired);
    EXPECT_TRUE(fake.messages.empty());
    const BmpHeader& header = session.picture.pictureHeader;
    EXPECT_EQ(header.bitCount, grey ? 8 : 24);
    EXPECT_EQ(header.width, picture.width);
    EXPECT_EQ(header.height, picture.height);
    EXPECT_EQ(std::filesystem::file_size(bmp),
              static_cast<std::uintmax_t>(header.dataOffset + rowStride(picture.width, header.bitCount) * picture.height));

    int wrong = 0;
    std::string first;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (!awayFromBlockEdges(x, picture.width) || !awayFromBlockEdges(y, picture.height)) {
                continue;
            }
            const Pixel& want = picture.at(x, y);
            const int expected[3] = {grey ? luma(want) : want.red, grey ? luma(want) : want.green,
                                     grey ? luma(want) : want.blue};
            const int got[3] = {session.picture.planeRed.at(x, y), session.picture.planeGreen.at(x, y),
                                session.picture.planeBlue.at(x, y)};
            for (int c = 0; c < 3; ++c) {
                if (std::abs(got[c] - expected[c]) > tolerance) {
                    if (wrong++ == 0) {
                        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") channel " + std::to_string(c) +
                                ": " + std::to_string(got[c]) + " instead of " + std::to_string(expected[c]);
                    }
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "first: " << first;
}

// 35 x 34: rows carry padding both at 24 bits (105 -> 108 bytes) and at 8 bits (35 -> 36), and the
// last blocks are cut by the picture's edges.
constexpr int pictureWidth = 35;
constexpr int pictureHeight = 34;

struct CjpegVariant {
    const char* name;
    const char* options;
    bool grey;
};
void PrintTo(const CjpegVariant& c, std::ostream* out) { *out << c.name; }
class CjpegVariants : public ::testing::TestWithParam<CjpegVariant> {};

TEST_P(CjpegVariants, BecomeABmpThatAcquisitionReadsWithTheSamePixels) {
    TempFolder folder;
    const Picture picture = blocks(pictureWidth, pictureHeight);
    const std::string jpeg = cjpegFile(folder, picture, GetParam().options);
    Bytes written;
    expectConvertedPicture(jpeg, picture, GetParam().grey, &written);

    // Row for row, padding included, what libjpeg-turbo's own djpeg writes as a BMP.
    const std::string reference = folder.file("djpeg.bmp");
    run(LUMIK_DJPEG, "-bmp", jpeg, reference);
    EXPECT_EQ(pixelRows(written), pixelRows(testing::readFile(reference)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, CjpegVariants,
    ::testing::Values(CjpegVariant{"baseline", "-quality 95", false},
                      CjpegVariant{"progressive", "-quality 95 -progressive", false},
                      CjpegVariant{"restartEveryBlock", "-quality 95 -restart 1B", false},
                      CjpegVariant{"fullChromaOptimized", "-quality 95 -sample 1x1 -optimize", false},
                      CjpegVariant{"arithmetic", "-quality 95 -arithmetic", false},
                      CjpegVariant{"rgbComponents", "-quality 95 -rgb", false},
                      CjpegVariant{"greyscale", "-quality 95 -grayscale", true},
                      CjpegVariant{"greyscaleProgressive", "-quality 95 -grayscale -progressive", true}),
    ByName());

struct CmykVariant {
    const char* name;
    J_COLOR_SPACE colourSpace;
    bool adobe;
};
void PrintTo(const CmykVariant& c, std::ostream* out) { *out << c.name; }
class CmykVariants : public ::testing::TestWithParam<CmykVariant> {};

TEST_P(CmykVariants, BecomeTwentyFourBitColour) {
    TempFolder folder;
    const Picture picture = blocks(pictureWidth, pictureHeight);
    const std::string jpeg = folder.file("cmyk.jpg");
    writeCmykJpeg(jpeg, picture, GetParam().colourSpace, GetParam().adobe);
    expectConvertedPicture(jpeg, picture, false);
}

INSTANTIATE_TEST_SUITE_P(Files, CmykVariants,
                         ::testing::Values(CmykVariant{"adobeYcck", JCS_YCCK, true},
                                           CmykVariant{"adobeCmyk", JCS_CMYK, true},
                                           CmykVariant{"plainCmyk", JCS_CMYK, false}),
                         ByName());

// The offsets of the markers 0xFF code in a JPEG file, in file order (the entropy data stuffs every
// 0xFF data byte with a 0x00, so no data byte looks like a marker).
std::vector<std::size_t> markers(const Bytes& jpeg, std::uint8_t code) {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code) {
            found.push_back(i);
        }
    }
    return found;
}

// The offset of the baseline frame header's height field; the width follows it.
std::size_t frameSizeOffset(const Bytes& jpeg) {
    const auto found = markers(jpeg, 0xC0);
    if (found.empty()) {
        ADD_FAILURE() << "no SOF0 marker";
        return 0;
    }
    return found.front() + 5;
}

void putBigEndian16(Bytes& bytes, std::size_t offset, int value) {
    bytes.at(offset) = static_cast<std::uint8_t>(value >> 8);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value);
}

// Files that give no picture: false, and nothing at the destination.
struct BrokenFile {
    const char* name;
    Bytes (*make)(const Bytes& baseline, const Bytes& progressive);
};
void PrintTo(const BrokenFile& c, std::ostream* out) { *out << c.name; }
class BrokenFiles : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenFiles, GiveFalseAndWriteNothing) {
    TempFolder folder;
    const Picture picture = blocks(pictureWidth, pictureHeight);
    const Bytes baseline = testing::readFile(cjpegFile(folder, picture, "-quality 95", "baseline.jpg"));
    const Bytes progressive = testing::readFile(cjpegFile(folder, picture, "-quality 95 -progressive", "progressive.jpg"));
    const std::string jpeg = folder.file("broken.jpg");
    testing::writeFile(jpeg, GetParam().make(baseline, progressive));
    const std::string bmp = folder.file("LumikBuf2.bmp");
    EXPECT_FALSE(convertJpegToBmp(bmp, jpeg));
    EXPECT_FALSE(std::filesystem::exists(bmp));
}

Bytes cut(const Bytes& bytes, std::size_t length) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)); }

// Halfway through the baseline file's entropy data.
std::size_t middleOfScan(const Bytes& baseline) {
    const std::size_t scan = markers(baseline, 0xDA).at(0);
    return scan + (baseline.size() - scan) / 2;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BrokenFiles,
    ::testing::Values(
        BrokenFile{"endsInTheScan", [](const Bytes& b, const Bytes&) { return cut(b, middleOfScan(b)); }},
        // Ends between two whole scans: libjpeg could show a coarse picture, but the file ends early.
        BrokenFile{"endsBetweenProgressiveScans",
                   [](const Bytes&, const Bytes& p) { return cut(p, markers(p, 0xDA).at(3)); }},
        BrokenFile{"endsBeforeItsEndMarker", [](const Bytes& b, const Bytes&) { return cut(b, b.size() - 2); }},
        BrokenFile{"endsBeforeTheScan", [](const Bytes& b, const Bytes&) { return cut(b, markers(b, 0xDA).at(0)); }},
        BrokenFile{"markersInTheScanData",
                   [](const Bytes& b, const Bytes&) {
                       Bytes bytes = b;
                       for (std::size_t i = middleOfScan(b); i + 2 < bytes.size(); i += 7) {
                           bytes[i] = 0xFF;
                       }
                       return bytes;
                   }},
        BrokenFile{"aBmpFile", [](const Bytes&, const Bytes&) { return testing::bmpBytes(Picture(8, 8)); }},
        BrokenFile{"empty", [](const Bytes&, const Bytes&) { return Bytes{}; }}),
    ByName());

TEST(JpegIntake, AMissingSourceGivesFalseAndWritesNothing) {
    TempFolder folder;
    const std::string bmp = folder.file("LumikBuf2.bmp");
    EXPECT_FALSE(convertJpegToBmp(bmp, folder.file("absent.jpg")));
    EXPECT_FALSE(std::filesystem::exists(bmp));
}

// The largest side the program takes is 32768 pixels, in a JPEG as in a BMP. The refused files say one
// pixel more in their frame header than that, over the data of a picture a pixel wider (or taller)
// still: the data decodes in full (the coded picture is rounded up to whole 16-pixel blocks anyway),
// so only the check of the sides can refuse them.
struct SideCase {
    const char* name;
    int width, height;
    int declaredWidth, declaredHeight;
};
void PrintTo(const SideCase& c, std::ostream* out) { *out << c.name; }
class SideLimit : public ::testing::TestWithParam<SideCase> {};

TEST_P(SideLimit, RefusesMoreThan32768PixelsOnASide) {
    const SideCase c = GetParam();
    TempFolder folder;
    const Picture picture = blocks(c.width, c.height);
    const std::string jpeg = cjpegFile(folder, picture, "-quality 90");
    const bool accepted = c.declaredWidth == c.width && c.declaredHeight == c.height;
    if (!accepted) {
        Bytes bytes = testing::readFile(jpeg);
        const std::size_t at = frameSizeOffset(bytes);
        putBigEndian16(bytes, at, c.declaredHeight);
        putBigEndian16(bytes, at + 2, c.declaredWidth);
        testing::writeFile(jpeg, bytes);
    }
    const std::string bmp = folder.file("LumikBuf2.bmp");
    EXPECT_EQ(convertJpegToBmp(bmp, jpeg), accepted);
    EXPECT_EQ(std::filesystem::exists(bmp), accepted);
}

INSTANTIATE_TEST_SUITE_P(Files, SideLimit,
                         ::testing::Values(SideCase{"width32768", 32768, 16, 32768, 16},
                                           SideCase{"width32769", 32770, 16, 32769, 16},
                                           SideCase{"height32768", 16, 32768, 16, 32768},
                                           SideCase{"height32769", 16, 32770, 16, 32769}),
                         ByName());

// The memory rule, judged from the header: the bitmap, plus the coefficients a progressive file keeps.
struct SizeCase {
    std::uint32_t width, height;
    int bitCount, components;
    bool progressive;
    bool decodable;
    friend std::ostream& operator<<(std::ostream& out, const SizeCase& c) {
        return out << c.width << 'x' << c.height << '_' << c.bitCount << "bit" << (c.progressive ? "_progressive" : "");
    }
};
class DecodedSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(DecodedSize, StaysWithinTheCap) {
    const SizeCase c = GetParam();
    EXPECT_EQ(imgctl::decodable(c.width, c.height, c.bitCount, c.components, c.progressive), c.decodable);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DecodedSize,
    ::testing::Values(SizeCase{11648, 8736, 24, 3, true, true},       // 100 megapixels, progressive
                      SizeCase{20000, 20000, 24, 3, false, true},     // 1.2 GB bitmap
                      SizeCase{20000, 20000, 24, 3, true, false},     // + 2.4 GB coefficients
                      SizeCase{24000, 24000, 24, 3, false, false},    // 1.73 GB bitmap
                      SizeCase{32767, 32767, 8, 1, false, true},      // 1.07 GB grey
                      SizeCase{32767, 32767, 24, 3, false, false},    // 3.2 GB
                      SizeCase{0, 10, 24, 3, false, false}));

// The order of effects of the three calls, with stand-in routines that record what they were asked.
struct Recorder {
    std::vector<std::string> calls;
    std::uint32_t handle = 0;
    std::int32_t written = 0;
};
Recorder recorder;

std::uint32_t recordJpgToDib(const char* path) {
    recorder.calls.push_back(std::string("JPGtoDIB ") + path);
    return recorder.handle;
}
std::int32_t recordDibToBmp(const char* path, std::uint32_t handle) {
    recorder.calls.push_back(std::string("DIBtoBMP ") + path + " " + std::to_string(handle));
    return recorder.written;
}
std::int32_t recordDeleteDib(std::uint32_t handle) {
    recorder.calls.push_back("DeleteDIB " + std::to_string(handle));
    return 1;
}

struct OrderCase {
    const char* name;
    bool hasJpgToDib, hasDibToBmp, hasDeleteDib;
    std::uint32_t handle;
    std::int32_t written;
    bool result;
    std::vector<std::string> calls;
};
void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.name; }
class CallOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CallOrder, DecodesWritesThenFreesWhateverTheWriteGave) {
    const OrderCase c = GetParam();
    recorder = Recorder{{}, c.handle, c.written};
    ImgctlRoutines routines;
    if (c.hasJpgToDib) routines.jpgToDib = recordJpgToDib;
    if (c.hasDibToBmp) routines.dibToBmp = recordDibToBmp;
    if (c.hasDeleteDib) routines.deleteDib = recordDeleteDib;
    EXPECT_EQ(convertJpegToBmp(routines, "out.bmp", "in.jpg"), c.result);
    EXPECT_EQ(recorder.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CallOrder,
    ::testing::Values(
        OrderCase{"written", true, true, true, 7, 1, true, {"JPGtoDIB in.jpg", "DIBtoBMP out.bmp 7", "DeleteDIB 7"}},
        OrderCase{"decodeFailed", true, true, true, 0, 1, false, {"JPGtoDIB in.jpg"}},
        OrderCase{"writeFailed", true, true, true, 7, 0, false, {"JPGtoDIB in.jpg", "DIBtoBMP out.bmp 7", "DeleteDIB 7"}},
        OrderCase{"noJpgToDib", false, true, true, 7, 1, false, {}},
        OrderCase{"noDibToBmp", true, false, true, 7, 1, false, {"JPGtoDIB in.jpg", "DeleteDIB 7"}},
        OrderCase{"noDeleteDib", true, true, false, 7, 1, true, {"JPGtoDIB in.jpg", "DIBtoBMP out.bmp 7"}}),
    ByName());

// A library that is not there, or one without the routines, only disables the intake.
class MissingLibrary : public ::testing::TestWithParam<const char*> {};

TEST_P(MissingLibrary, GivesFalseAndWritesNothing) {
    TempFolder folder;
    const std::string jpeg = cjpegFile(folder, blocks(pictureWidth, pictureHeight), "-quality 95");
    const ImgctlRoutines routines = bindImgctl(GetParam());
    EXPECT_EQ(routines.jpgToDib, nullptr);
    const std::string bmp = folder.file("LumikBuf2.bmp");
    EXPECT_FALSE(convertJpegToBmp(routines, bmp, jpeg));
    EXPECT_FALSE(std::filesystem::exists(bmp));
}

INSTANTIATE_TEST_SUITE_P(Names, MissingLibrary, ::testing::Values("libimgctl-absent.so", "libc.so.6"));

// The library's own handle table: handles name pictures until they are deleted.
TEST(Imgctl, AHandleNamesItsPictureUntilDeleted) {
    const ImgctlRoutines imgctl = bindImgctl("libimgctl.so");
    ASSERT_NE(imgctl.jpgToDib, nullptr);
    ASSERT_NE(imgctl.dibToBmp, nullptr);
    ASSERT_NE(imgctl.deleteDib, nullptr);
    TempFolder folder;
    const std::string jpeg = cjpegFile(folder, blocks(pictureWidth, pictureHeight), "-quality 95");

    const std::uint32_t first = imgctl.jpgToDib(jpeg.c_str());
    const std::uint32_t second = imgctl.jpgToDib(jpeg.c_str());
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);

    // A write that fails leaves nothing behind and keeps the picture.
    const std::string nowhere = folder.file("no-such-folder/out.bmp");
    EXPECT_EQ(imgctl.dibToBmp(nowhere.c_str(), first), 0);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_NE(imgctl.dibToBmp(folder.file("first.bmp").c_str(), first), 0);

    EXPECT_NE(imgctl.deleteDib(first), 0);
    EXPECT_EQ(imgctl.deleteDib(first), 0);
    const std::string late = folder.file("late.bmp");
    EXPECT_EQ(imgctl.dibToBmp(late.c_str(), first), 0);
    EXPECT_FALSE(std::filesystem::exists(late));
    EXPECT_EQ(imgctl.dibToBmp(late.c_str(), 0), 0);

    EXPECT_NE(imgctl.dibToBmp(folder.file("second.bmp").c_str(), second), 0);
    EXPECT_EQ(testing::readFile(folder.file("first.bmp")), testing::readFile(folder.file("second.bmp")));
    EXPECT_NE(imgctl.deleteDib(second), 0);
}

// A photograph of the chart, as a 24-bit BMP in folder, rendered once per look.
std::string chartBmp(const TempFolder& folder, int width, int height, double noise) {
    synth::SheetLook look;
    look.width = width;
    look.height = height;
    look.noiseSigma = noise;
    look.supersampling = 2;
    const std::string path = folder.file("chart.bmp");
    testing::writeFile(path, testing::bmpBytes(synth::renderWedgeSheet(look).picture, 24));
    return path;
}

// The rule that ties the pixels a JPEG declares to its length (picture_limits.h).
struct PlausibleCase {
    const char* name;
    std::uint32_t width, height;
    std::uint64_t fileBytes;
    bool plausible;
};
class PlausibleSize : public ::testing::TestWithParam<PlausibleCase> {};

TEST_P(PlausibleSize, NeedsOneByteForEvery4096PixelsBeyondTheFirstMegapixel) {
    const PlausibleCase c = GetParam();
    EXPECT_EQ(imgctl::plausibleForFileSize(c.width, c.height, c.fileBytes), c.plausible);
    const std::uint64_t smallest = imgctl::smallestPlausibleFile(c.width, c.height);
    EXPECT_TRUE(imgctl::plausibleForFileSize(c.width, c.height, smallest));
    if (smallest > 0) {
        EXPECT_FALSE(imgctl::plausibleForFileSize(c.width, c.height, smallest - 1));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PlausibleSize,
    ::testing::Values(PlausibleCase{"oneMegapixelFromNothing", 1024, 1024, 0, true},
                      PlausibleCase{"onePixelMore", 1025, 1024, 0, false},
                      PlausibleCase{"onePixelMoreOneByte", 1025, 1024, 1, true},
                      PlausibleCase{"bomb210Bytes", 32767, 16384, 210, false},
                      PlausibleCase{"bombWithEnoughBytes", 32767, 16384, 130812, true},
                      PlausibleCase{"bombOneByteShort", 32767, 16384, 130811, false},
                      PlausibleCase{"largestFromSmallPhotograph", 32767, 32767, 262000, true},
                      PlausibleCase{"twentyFourMegapixelsIn6KB", 6000, 4000, 6000, true},
                      PlausibleCase{"twentyFourMegapixelsIn5KB", 6000, 4000, 5000, false}),
    ByName());

// Photographs of the chart, without noise (flat white paper compresses best) and with a little, as
// cjpeg makes them at qualities 50 to 100 with every coding: all of them are taken.
struct ChartCase {
    const char* name;
    int width, height;
    double noise;
    std::vector<std::string> options;
};
void PrintTo(const ChartCase& c, std::ostream* out) { *out << c.name; }
class ChartPhotographs : public ::testing::TestWithParam<ChartCase> {};

TEST_P(ChartPhotographs, AreTakenAtEveryQualityAndCoding) {
    const ChartCase c = GetParam();
    TempFolder folder;
    const std::string bmp = chartBmp(folder, c.width, c.height, c.noise);
    for (const std::string& options : c.options) {
        for (const int quality : {50, 75, 100}) {
            const std::string jpeg = folder.file("photo.jpg");
            run(LUMIK_CJPEG, "-quality " + std::to_string(quality) + " " + options, bmp, jpeg);
            const std::string out = folder.file("LumikBuf2.bmp");
            std::string reason;
            EXPECT_TRUE(convertJpegToBmp(out, jpeg, &reason)) << options << " quality " << quality << ": " << reason;
            EXPECT_EQ(reason, "");
            const Bytes written = testing::readFile(out);
            ASSERT_GE(written.size(), 26u);
            EXPECT_EQ(written[18] | written[19] << 8, c.width);
            EXPECT_EQ(written[22] | written[23] << 8, c.height);
        }
    }
}

const std::vector<std::string> allCodings = {"",
                                             "-optimize",
                                             "-progressive",
                                             "-arithmetic",
                                             "-progressive -arithmetic",
                                             "-grayscale -arithmetic",
                                             "-arithmetic -restart 1"};

INSTANTIATE_TEST_SUITE_P(Photographs, ChartPhotographs,
                         ::testing::Values(ChartCase{"small", 640, 480, 0.0, allCodings},
                                           ChartCase{"fourMegapixelsWithoutNoise", 2400, 1800, 0.0, allCodings},
                                           ChartCase{"fourMegapixelsWithNoise", 2400, 1800, 1.0,
                                                     {"-arithmetic", "-progressive -arithmetic"}}),
                         ByName());

// A scan whose data breaks off, closed with an end marker so that no end of file gives it away: the
// arithmetic decoder would make up the rest of the picture without a word. (For a progressive file only
// its first scan, the one of the block averages, is watched: see watchScanData in imgctl.)
struct EndedScan {
    const char* name;
    const char* options;
    int scan;         // which scan is cut (0 = the first)
    double fraction;  // how much of its data stays
    const char* reason;
};
class EndedScans : public ::testing::TestWithParam<EndedScan> {};

// The offsets of the markers that start the scans, and the end of each scan's data (the next marker
// that is neither a stuffed byte nor a restart marker).
std::vector<std::pair<std::size_t, std::size_t>> scans(const Bytes& jpeg) {
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (const std::size_t start : markers(jpeg, 0xDA)) {
        std::size_t i = start + 2 + (static_cast<std::size_t>(jpeg.at(start + 2)) << 8 | jpeg.at(start + 3));
        while (i + 1 < jpeg.size() && !(jpeg[i] == 0xFF && jpeg[i + 1] != 0x00 && (jpeg[i + 1] < 0xD0 || jpeg[i + 1] > 0xD7))) {
            ++i;
        }
        found.emplace_back(start, i);
    }
    return found;
}

TEST_P(EndedScans, AreRefusedWithTheirReason) {
    const EndedScan c = GetParam();
    TempFolder folder;
    const std::string bmp = chartBmp(folder, 1200, 900, 2.0);
    const std::string whole = folder.file("whole.jpg");
    run(LUMIK_CJPEG, c.options, bmp, whole);
    const Bytes bytes = testing::readFile(whole);
    const auto found = scans(bytes);
    ASSERT_GT(found.size(), static_cast<std::size_t>(c.scan));
    const auto [start, end] = found[static_cast<std::size_t>(c.scan)];
    Bytes cutShort = cut(bytes, start + static_cast<std::size_t>(static_cast<double>(end - start) * c.fraction));
    cutShort.push_back(0xFF);
    cutShort.push_back(0xD9);
    const std::string jpeg = folder.file("cut.jpg");
    testing::writeFile(jpeg, cutShort);

    const std::string out = folder.file("LumikBuf2.bmp");
    std::string reason;
    EXPECT_TRUE(convertJpegToBmp(out, whole, &reason)) << reason;
    EXPECT_FALSE(convertJpegToBmp(out + "2", jpeg, &reason));
    EXPECT_FALSE(std::filesystem::exists(out + "2"));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Files, EndedScans,
    ::testing::Values(
        EndedScan{"arithmeticHalf", "-quality 75 -arithmetic", 0, 0.5, "picture data ends after"},
        EndedScan{"arithmeticNearlyWhole", "-quality 75 -arithmetic", 0, 0.9, "picture data ends after"},
        EndedScan{"arithmeticWithRestarts", "-quality 75 -arithmetic -restart 4", 0, 0.5, "picture data ends after"},
        EndedScan{"arithmeticGrey", "-quality 50 -grayscale -arithmetic", 0, 0.5, "picture data ends after"},
        EndedScan{"progressiveArithmeticFirstScan", "-quality 75 -progressive -arithmetic", 0, 0.5,
                  "picture data ends after"},
        EndedScan{"huffman", "-quality 75", 0, 0.5, "breaks off"},
        EndedScan{"progressiveHuffman", "-quality 75 -progressive", 0, 0.5, "breaks off"}),
    ByName());

// Files that claim more than they hold, each refused before any picture memory is taken, with what the
// file claims and what is allowed.
struct ClaimingFile {
    const char* name;
    const char* file;
    const char* reason;
};
class ClaimingFiles : public ::testing::TestWithParam<ClaimingFile> {};

std::string hostileFile(const std::string& name) {
    const char* folder = std::getenv("LUMIK_TEST_DATA");
    return std::string(folder != nullptr ? folder : "tests/data") + "/hostile/" + name;
}

TEST_P(ClaimingFiles, AreRefusedSayingWhatTheyClaim) {
    const ClaimingFile c = GetParam();
    TempFolder folder;
    const std::string out = folder.file("LumikBuf2.bmp");
    std::string reason;
    EXPECT_FALSE(convertJpegToBmp(out, hostileFile(c.file), &reason));
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ClaimingFiles,
    ::testing::Values(
        ClaimingFile{"arithmeticBomb", "jpeg_arith_bomb_210B.jpg",
                     "claims a 32767 x 16384 picture in a file of 210 bytes; a JPEG must hold at least one byte "
                     "for every 4096 pixels beyond the first 1048576 (the file would need 130812)"},
        ClaimingFile{"arithmeticFound", "jpeg_arith_717B_declares_25344x4112.jpg",
                     "claims a 25344 x 4112 picture in a file of 717 bytes"},
        ClaimingFile{"arithmeticMinimal", "jpeg_arith_35B_asks_312MB.jpg",
                     "claims a 25344 x 4112 picture in a file of 35 bytes"},
        ClaimingFile{"progressiveLying", "jpeg_prog_lying_252B.jpg",
                     "claims a 16000 x 16000 picture in a file of 252 bytes"},
        ClaimingFile{"twelveBit", "jpeg_12bit.jpg", "claims 12-bit samples; only 8-bit JPEGs are taken"},
        ClaimingFile{"missing", "absent.jpg", "cannot open the JPEG file: No such file or directory"}),
    ByName());

// Too large a side, too much memory, not a JPEG at all, empty: each with its own reason.
struct ReasonCase {
    const char* name;
    Bytes (*make)(const Bytes& baseline);
    const char* reason;
};
class Reasons : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(Reasons, SayWhatTheFileClaimsAndWhatIsAllowed) {
    TempFolder folder;
    const Bytes baseline = testing::readFile(cjpegFile(folder, blocks(pictureWidth, pictureHeight), "-quality 95"));
    const std::string jpeg = folder.file("claims.jpg");
    testing::writeFile(jpeg, GetParam().make(baseline));
    std::string reason;
    EXPECT_FALSE(convertJpegToBmp(folder.file("LumikBuf2.bmp"), jpeg, &reason));
    EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
}

Bytes declaring(const Bytes& baseline, int width, int height, std::size_t padTo) {
    Bytes bytes = baseline;
    const std::size_t at = frameSizeOffset(bytes);
    putBigEndian16(bytes, at, height);
    putBigEndian16(bytes, at + 2, width);
    // Padding after the end marker makes the file long enough for the length rule.
    if (bytes.size() < padTo) bytes.resize(padTo, 0);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Files, Reasons,
    ::testing::Values(
        ReasonCase{"sideTooLong",
                   [](const Bytes& b) { return declaring(b, 65500, 65500, 0); },
                   "claims a 65500 x 65500 picture; at most 32768 pixels on a side are allowed"},
        ReasonCase{"tooMuchMemory",
                   [](const Bytes& b) { return declaring(b, 32767, 32767, 300000); },
                   "claims a 32767 x 32767 sequential picture, which needs 3071 MB to decode; at most 1536 MB"},
        ReasonCase{"notAJpeg", [](const Bytes&) { return testing::bmpBytes(Picture(8, 8)); }, "JPEG decoder: Not a JPEG file"},
        ReasonCase{"empty", [](const Bytes&) { return Bytes{}; }, "the JPEG file is empty"},
        ReasonCase{"endsEarly", [](const Bytes& b) { return cut(b, b.size() - 40); }, "ends before its picture data does"}),
    ByName());

// A library without the fourth routine still converts, and says that it gives no reason.
TEST(JpegIntake, ALibraryWithoutReasonsStillConverts) {
    ImgctlRoutines routines = bindImgctl("libimgctl.so");
    ASSERT_NE(routines.jpgToDibReason, nullptr);
    routines.jpgToDibReason = nullptr;
    TempFolder folder;
    std::string reason = "stale";
    const std::string good = cjpegFile(folder, blocks(pictureWidth, pictureHeight), "-quality 95");
    EXPECT_TRUE(convertJpegToBmp(routines, folder.file("a.bmp"), good, &reason));
    EXPECT_EQ(reason, "");
    EXPECT_FALSE(convertJpegToBmp(routines, folder.file("b.bmp"), folder.file("absent.jpg"), &reason));
    EXPECT_EQ(reason, "the JPEG library gave no picture and says not why");
}


// A JPEG read row by row (JPGRowsOpen, JPGRowsNext), as a large photograph's chart reading reads it in
// passes: every row exactly as JPGtoDIB decodes it into its bitmap, for every layout of file, on colours
// that change from pixel to pixel (so that the fancy upsampling of half-sized colour planes shows) in a
// picture whose size cuts its last blocks.
std::vector<std::vector<unsigned char>> rowsReadOneByOne(const std::string& jpeg, ImgctlRowsInfo& info) {
    const ImgctlRoutines& imgctl = imgctlLibrary();
    std::vector<std::vector<unsigned char>> rows;
    ImgctlRows* reading = imgctl.jpgRowsOpen(jpeg.c_str(), &info, nullptr, 0);
    if (reading == nullptr) return rows;
    std::vector<unsigned char> row(static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.bitCount / 8));
    while (imgctl.jpgRowsNext(reading, row.data()) != 0) rows.push_back(row);
    // Past the last row nothing more comes.
    EXPECT_EQ(imgctl.jpgRowsNext(reading, row.data()), 0);
    imgctl.jpgRowsClose(reading);
    return rows;
}

void expectTheWholeDecodesRows(const std::string& jpeg) {
    const ImgctlRoutines& imgctl = imgctlLibrary();
    ASSERT_NE(imgctl.jpgRowsOpen, nullptr);
    ImgctlRowsInfo info{};
    const auto rows = rowsReadOneByOne(jpeg, info);
    const std::uint32_t handle = imgctl.jpgToDib(jpeg.c_str());
    ASSERT_NE(handle, 0u);
    ImgctlDibView view{};
    ASSERT_NE(imgctl.dibView(handle, &view), 0);
    EXPECT_EQ(info.width, view.width);
    EXPECT_EQ(info.height, view.height);
    EXPECT_EQ(info.bitCount, view.bitCount);
    ASSERT_EQ(rows.size(), view.height);
    const std::size_t bytes = static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.bitCount / 8);
    int differing = 0;
    for (std::uint32_t y = 0; y < view.height; ++y) {
        // The bitmap holds its rows bottom-up.
        const unsigned char* whole = view.bits + view.stride * (view.height - 1 - y);
        differing += std::equal(rows[y].begin(), rows[y].end(), whole, whole + bytes) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0) << "rows differing from the whole decode";
    imgctl.deleteDib(handle);
}

// Colours that change from pixel to pixel: smooth ramps with a little hashed noise in each channel (up to
// `noise` either way).
std::string colourfulBmp(const TempFolder& folder, int width, int height, int noise = 20) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned hash = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
            const auto channel = [&](int ramp, unsigned shift) {
                const int shake = static_cast<int>((hash >> shift) % static_cast<unsigned>(2 * noise + 1)) - noise;
                return static_cast<std::uint8_t>(std::clamp(ramp + shake, 0, 255));
            };
            picture.at(x, y) = {channel(255 * x / width, 0), channel(255 * y / height, 8), channel(128 + (x - y) % 100, 16)};
        }
    }
    const std::string path = folder.file("colours.bmp");
    testing::writeFile(path, testing::bmpBytes(picture, 24));
    return path;
}

// Every layout of file that cjpeg writes.
const CjpegVariant fileLayouts[] = {{"halfChroma", "-quality 92", false},
                                    {"halfChromaAcross", "-quality 92 -sample 2x1", false},
                                    {"halfChromaDown", "-quality 92 -sample 1x2", false},
                                    {"fullChroma", "-quality 92 -sample 1x1", false},
                                    {"progressive", "-quality 92 -progressive", false},
                                    {"restartEveryRow", "-quality 92 -restart 1", false},
                                    {"restartEvery7Blocks", "-quality 92 -restart 7B", false},
                                    {"arithmetic", "-quality 92 -arithmetic", false},
                                    {"rgbComponents", "-quality 92 -rgb", false},
                                    {"greyscale", "-quality 92 -grayscale", true}};

class RowReading : public ::testing::TestWithParam<CjpegVariant> {};

TEST_P(RowReading, GivesTheRowsOfTheWholeDecode) {
    TempFolder folder;
    const std::string bmp = colourfulBmp(folder, 357, 203);
    const std::string jpeg = folder.file("photo.jpg");
    run(LUMIK_CJPEG, GetParam().options, bmp, jpeg);
    expectTheWholeDecodesRows(jpeg);
}

INSTANTIATE_TEST_SUITE_P(Files, RowReading, ::testing::ValuesIn(fileLayouts), ByName());

TEST(RowReadingCmyk, GivesTheRowsOfTheWholeDecode) {
    TempFolder folder;
    const std::string jpeg = folder.file("cmyk.jpg");
    writeCmykJpeg(jpeg, blocks(pictureWidth, pictureHeight), JCS_YCCK, true);
    expectTheWholeDecodesRows(jpeg);
}

// What the whole decode refuses, the row reading refuses too: from the header at once (with the same
// reason), or, where the data breaks off, by not giving every row. A JPEG stored turned is left to the
// whole decode, which turns it.
TEST(RowReadingRefusals, FollowTheWholeDecode) {
    TempFolder folder;
    const std::string bmp = chartBmp(folder, 600, 400, 2.0);
    const std::string whole = folder.file("whole.jpg");
    run(LUMIK_CJPEG, "-quality 75", bmp, whole);
    const Bytes bytes = testing::readFile(whole);
    const ImgctlRoutines& imgctl = imgctlLibrary();
    ImgctlRowsInfo info{};

    const std::string cutShort = folder.file("cut.jpg");
    Bytes half = cut(bytes, bytes.size() / 2);
    half.push_back(0xFF);
    half.push_back(0xD9);
    testing::writeFile(cutShort, half);
    EXPECT_EQ(imgctl.jpgToDib(cutShort.c_str()), 0u);
    ASSERT_EQ(rowsReadOneByOne(whole, info).size(), 400u);
    EXPECT_LT(rowsReadOneByOne(cutShort, info).size(), 400u);

    Bytes claiming = bytes;
    putBigEndian16(claiming, frameSizeOffset(claiming), 30000);
    putBigEndian16(claiming, frameSizeOffset(claiming) + 2, 30000);
    const std::string huge = folder.file("huge.jpg");
    testing::writeFile(huge, claiming);
    char wholeReason[256] = {}, rowsReason[256] = {};
    EXPECT_EQ(imgctl.jpgToDibReason(huge.c_str(), wholeReason, sizeof wholeReason), 0u);
    EXPECT_EQ(imgctl.jpgRowsOpen(huge.c_str(), &info, rowsReason, sizeof rowsReason), nullptr);
    EXPECT_STREQ(rowsReason, wholeReason);

    Picture picture = blocks(pictureWidth, pictureHeight);
    const std::string turned = folder.file("turned.jpg");
    testing::writeJpeg(turned, picture, testing::exifBlock({{0x0112, 3, "", 6}}));
    const std::uint32_t upright = imgctl.jpgToDib(turned.c_str());
    EXPECT_NE(upright, 0u);
    imgctl.deleteDib(upright);
    EXPECT_EQ(imgctl.jpgRowsOpen(turned.c_str(), &info, rowsReason, sizeof rowsReason), nullptr);
    EXPECT_NE(std::string(rowsReason).find("turned or mirrored"), std::string::npos) << rowsReason;

    // The sketch's rows are refused alike, with the same reasons, and scaled by 1, 2, 4 or 8 only.
    ASSERT_NE(imgctl.jpgRowsOpenScaled, nullptr);
    char sketchReason[256] = {};
    EXPECT_EQ(imgctl.jpgRowsOpenScaled(huge.c_str(), 8, &info, sketchReason, sizeof sketchReason), nullptr);
    EXPECT_STREQ(sketchReason, wholeReason);
    EXPECT_EQ(imgctl.jpgRowsOpenScaled(turned.c_str(), 8, &info, sketchReason, sizeof sketchReason), nullptr);
    EXPECT_STREQ(sketchReason, rowsReason);
    for (const std::uint32_t scale : {0u, 3u, 16u}) {
        EXPECT_EQ(imgctl.jpgRowsOpenScaled(whole.c_str(), scale, &info, sketchReason, sizeof sketchReason), nullptr);
        EXPECT_STREQ(sketchReason, "a JPEG is scaled by 1, 2, 4 or 8 only");
    }
}

// The rows scaled in the decoder (JPGRowsOpenScaled): each side rounded up, and each pixel close to the
// mean of the whole decode's pixels it stands for, for every layout of file; scaled by 1, the rows of
// JPGRowsOpen.
TEST_P(RowReading, ScaledGivesTheMeansOfTheWholeDecodesBlocks) {
    TempFolder folder;
    const std::string bmp = colourfulBmp(folder, 357, 203);
    const std::string jpeg = folder.file("photo.jpg");
    run(LUMIK_CJPEG, GetParam().options, bmp, jpeg);
    const ImgctlRoutines& imgctl = imgctlLibrary();
    ASSERT_NE(imgctl.jpgRowsOpenScaled, nullptr);
    ImgctlRowsInfo full{};
    const auto rows = rowsReadOneByOne(jpeg, full);
    ASSERT_EQ(rows.size(), 203u);
    const int pixel = full.bitCount / 8;
    for (const std::uint32_t scale : {1u, 4u, 8u}) {
        ImgctlRowsInfo info{};
        ImgctlRows* reading = imgctl.jpgRowsOpenScaled(jpeg.c_str(), scale, &info, nullptr, 0);
        ASSERT_NE(reading, nullptr);
        EXPECT_EQ(info.width, (357 + scale - 1) / scale);
        EXPECT_EQ(info.height, (203 + scale - 1) / scale);
        EXPECT_EQ(info.bitCount, full.bitCount);
        std::vector<unsigned char> row(static_cast<std::size_t>(info.width) * static_cast<std::size_t>(pixel));
        int worst = 0;
        double apart = 0;
        for (std::uint32_t y = 0; y < info.height; ++y) {
            ASSERT_NE(imgctl.jpgRowsNext(reading, row.data()), 0);
            for (std::uint32_t x = 0; x < info.width; ++x) {
                for (int c = 0; c < pixel; ++c) {
                    double sum = 0;
                    int count = 0;
                    for (std::uint32_t by = y * scale; by < std::min(203u, (y + 1) * scale); ++by) {
                        for (std::uint32_t bx = x * scale; bx < std::min(357u, (x + 1) * scale); ++bx, ++count) {
                            sum += rows[by][bx * static_cast<std::uint32_t>(pixel) + static_cast<std::uint32_t>(c)];
                        }
                    }
                    const int mean = static_cast<int>(std::lround(sum / count));
                    const int off = std::abs(mean - row[x * static_cast<std::uint32_t>(pixel) + static_cast<std::uint32_t>(c)]);
                    worst = std::max(worst, off);
                    apart += off;
                }
            }
        }
        EXPECT_EQ(imgctl.jpgRowsNext(reading, row.data()), 0);
        imgctl.jpgRowsClose(reading);
        // Scaled by 1 the rows are the whole decode's; by 4 or 8 each is its block's mean but for the rounding
        // of a transform cut to its first terms and, where the colours jump, the half-sized colour planes
        // scaled without the whole decode's upsampling.
        apart /= static_cast<double>(info.width) * info.height * pixel;
        EXPECT_LE(worst, scale == 1 ? 0 : 48) << "scaled by " << scale;
        EXPECT_LE(apart, scale == 1 ? 0.0 : 5.0) << "scaled by " << scale;
    }
}

// A large JPEG decoded on several threads (JPGtoDIBJobs: in bands of rows, each band's decoder skipping
// the rows above it) gives the bitmap of the decode in one pass, byte for byte, for every layout of file:
// the half-sized colour planes' fancy upsampling across the bands' edges, restart markers, a picture
// whose size cuts its last blocks, one stored upside down; and the files it decodes in one pass anyway.
// The pictures hold some 2.1 megapixels, the fewest that are decoded in bands, with little noise: a file
// of much data a pixel (where skipping rows costs nearly as much as decoding them) is decoded in one pass.
constexpr int bandedWidth = 1601;
constexpr int bandedHeight = 1333;
constexpr int bandedNoise = 3;

std::string bytesOfDecode(std::uint32_t handle) {
    const ImgctlRoutines& imgctl = imgctlLibrary();
    ImgctlDibView view{};
    if (handle == 0 || imgctl.dibView(handle, &view) == 0) return {};
    std::string bytes = std::to_string(view.width) + "x" + std::to_string(view.height) + "x" + std::to_string(view.bitCount) + ":";
    bytes.append(reinterpret_cast<const char*>(view.bits), view.stride * view.height);
    imgctl.deleteDib(handle);
    return bytes;
}

void expectTheBandsDecodeTheWhole(const std::string& jpeg) {
    const ImgctlRoutines& imgctl = imgctlLibrary();
    ASSERT_NE(imgctl.jpgToDibJobs, nullptr);
    const std::string whole = bytesOfDecode(imgctl.jpgToDib(jpeg.c_str()));
    ASSERT_FALSE(whole.empty());
    for (const std::uint32_t jobs : {2u, 3u, 8u}) {
        EXPECT_TRUE(bytesOfDecode(imgctl.jpgToDibJobs(jpeg.c_str(), jobs)) == whole) << jobs << " jobs";
    }
}

class BandedDecoding : public ::testing::TestWithParam<CjpegVariant> {};

TEST_P(BandedDecoding, GivesTheBitmapOfTheDecodeInOnePass) {
    TempFolder folder;
    const std::string bmp = colourfulBmp(folder, bandedWidth, bandedHeight, bandedNoise);
    const std::string jpeg = folder.file("photo.jpg");
    run(LUMIK_CJPEG, GetParam().options, bmp, jpeg);
    expectTheBandsDecodeTheWhole(jpeg);
}

INSTANTIATE_TEST_SUITE_P(Files, BandedDecoding, ::testing::ValuesIn(fileLayouts), ByName());

TEST(BandedDecodingTurned, GivesTheBitmapOfTheDecodeInOnePass) {
    TempFolder folder;
    Picture picture(bandedWidth, bandedHeight);
    for (int y = 0; y < bandedHeight; ++y) {
        for (int x = 0; x < bandedWidth; ++x) {
            picture.at(x, y) = {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 3), static_cast<std::uint8_t>(x ^ y)};
        }
    }
    for (const std::uint32_t orientation : {4u, 6u}) {
        const std::string jpeg = folder.file("turned" + std::to_string(orientation) + ".jpg");
        testing::writeJpeg(jpeg, picture, testing::exifBlock({{0x0112, 3, "", orientation}}));
        expectTheBandsDecodeTheWhole(jpeg);
    }
}

// A large JPEG whose data breaks off in any band is refused on several threads as in one pass, with
// the same reason; one whose data is overwritten with other bytes in any band gives what the decode in
// one pass gives: the same refusal, or the same bitmap of what the decoder makes of the bytes.
struct BandDamage {
    const char* name;
    double at;           // where in the scan's data, as a share of it
    bool cut;            // the file ends there (with its end marker); otherwise 200 bytes are overwritten
    const char* reason;  // what the decode in one pass says of a cut file
};
void PrintTo(const BandDamage& c, std::ostream* out) { *out << c.name; }
class BandedDamage : public ::testing::TestWithParam<BandDamage> {};

TEST_P(BandedDamage, GivesWhatTheDecodeInOnePassGives) {
    const BandDamage c = GetParam();
    TempFolder folder;
    const std::string whole = folder.file("whole.jpg");
    run(LUMIK_CJPEG, "-quality 75", colourfulBmp(folder, bandedWidth, bandedHeight, bandedNoise), whole);
    const Bytes bytes = testing::readFile(whole);
    const auto [start, end] = scans(bytes).at(0);
    const auto at = start + static_cast<std::size_t>(static_cast<double>(end - start) * c.at);
    Bytes damaged = bytes;
    if (c.cut) {
        damaged = cut(bytes, at);
        damaged.push_back(0xFF);
        damaged.push_back(0xD9);
    } else {
        for (std::size_t i = at; i < at + 200; ++i) {
            damaged.at(i) = static_cast<std::uint8_t>((i * 2654435761u) >> 24) & 0x7F;  // never a marker's 0xFF
        }
    }
    const std::string jpeg = folder.file("damaged.jpg");
    testing::writeFile(jpeg, damaged);
    const ImgctlRoutines& imgctl = imgctlLibrary();
    char onePass[256] = {};
    const std::string decoded = bytesOfDecode(imgctl.jpgToDibReason(jpeg.c_str(), onePass, sizeof onePass));
    if (c.cut) {
        EXPECT_TRUE(decoded.empty());
        EXPECT_NE(std::string(onePass).find(c.reason), std::string::npos) << onePass;
    }
    for (const std::uint32_t jobs : {2u, 3u}) {
        EXPECT_TRUE(bytesOfDecode(imgctl.jpgToDibJobs(jpeg.c_str(), jobs)) == decoded) << jobs << " jobs";
        char bands[256] = {};
        if (decoded.empty()) imgctl.dibError(bands, sizeof bands);
        EXPECT_STREQ(bands, decoded.empty() ? onePass : "") << jobs << " jobs";
    }
}

// Three bands hold about 54 %, 30 % and 16 % of the rows.
INSTANTIATE_TEST_SUITE_P(
    Files, BandedDamage,
    ::testing::Values(BandDamage{"endsInTheFirstBand", 0.2, true, "breaks off"},
                      BandDamage{"endsInTheSecondBand", 0.7, true, "breaks off"},
                      BandDamage{"endsInTheLastBand", 0.97, true, "breaks off"},
                      BandDamage{"overwrittenInTheFirstBand", 0.2, false, ""},
                      BandDamage{"overwrittenInTheSecondBand", 0.7, false, ""},
                      BandDamage{"overwrittenInTheLastBand", 0.97, false, ""}),
    ByName());

// The hostile files are refused on several threads with the reason of the decode in one pass.
TEST_P(ClaimingFiles, AreRefusedAlikeOnSeveralThreads) {
    const std::string path = hostileFile(GetParam().file);
    const ImgctlRoutines& imgctl = imgctlLibrary();
    char onePass[256] = {};
    ASSERT_EQ(imgctl.jpgToDibReason(path.c_str(), onePass, sizeof onePass), 0u);
    EXPECT_EQ(imgctl.jpgToDibJobs(path.c_str(), 3), 0u);
    char bands[256] = {};
    imgctl.dibError(bands, sizeof bands);
    EXPECT_STREQ(bands, onePass);
}

}  // namespace
}  // namespace lumik
