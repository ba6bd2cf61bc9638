// PNG and TIFF intake and the orientation of JPEG and TIFF photographs: files of every kind taken decode
// to the expected pixels, the type comes from the content, and hostile files are refused with a reason
// and without taking the memory that they claim.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/picture/bmp_reader.h"
#include "core/picture/photo_intake.h"
#include "core/trimming/trim_open.h"
#include "tests/support/fake_host.h"
#include "tests/support/photo_builder.h"

// Under the sanitizers: LeakSanitizer's tracer crashed walking this program's thread-local storage at
// its end, after every test had passed (the conversions load libimgctl.so with its own libraries). No
// allocation of ours is held only there, and leaving it unwalked can only report more, never less.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }

namespace lumik {
namespace {

using testing::Bytes;
using testing::FakeHost;
using testing::Picture;
using testing::Pixel;
using testing::Samples;
using testing::TempFolder;

// 16 bits to 8, worked out as the nearest of v / 257 (v x 255 / 65535 never lies half-way).
std::uint8_t nearest8(std::uint32_t v) { return static_cast<std::uint8_t>((v + 128) / 257); }

// Depths other than 16 pass unscaled; the callers here use it for 8 and 16 bits, while palette
// indices go straight to the palette.
std::uint8_t eight(std::uint16_t v, int depth) { return depth == 16 ? nearest8(v) : static_cast<std::uint8_t>(v); }

// The converted BMP acquired into the planes, as the measuring side reads it.
struct Converted {
    // While this is false, diagnostic holds the reason for the refusal, and bitCount and picture
    // keep their defaults, because convert returns before it acquires anything.
    bool written = false;
    std::string diagnostic;
    // Taken from the header that acquirePicture read back, so it tells the depth of the BMP and
    // not that of the photograph: 16-bit grey comes out as 8.
    int bitCount = 0;
    Picture picture;
};

// The photograph decoded into memory holds the BMP's header and its rows byte for byte, or is refused
// for the same reason.
void expectDecodedAsWritten(const std::string& photograph, const Converted& c, const std::string& bmp) {
    std::string diagnostic;
    const DecodedPhotograph decoded = DecodedPhotograph::decode(photograph, diagnostic);
    // A failed ASSERT leaves this helper but not its caller: convert goes on with its own checks
    // afterwards.
    ASSERT_EQ(decoded.decoded(), c.written) << diagnostic;
    if (!c.written) {
        EXPECT_EQ(diagnostic, c.diagnostic);
        return;
    }
    const std::vector<std::uint8_t> file = testing::readFile(bmp);
    const BmpHeader& header = decoded.header();
    // Checked before the casts to size_t below, where a negative offset would turn into a huge
    // one.
    ASSERT_GE(header.dataOffset, 0);
    // The stride counts the padding too: 37 pixels of 24 bits are 111 bytes, padded to 112 in a
    // BMP, so 23 rows take 2576 bytes.
    const std::size_t rows = static_cast<std::size_t>(rowStride(header.width, header.bitCount)) *
                             static_cast<std::size_t>(header.height);
    // The exact size, with nothing after the rows, also keeps the comparison of the rows below
    // inside the decoded memory, since that runs to the end of the file.
    ASSERT_EQ(file.size(), static_cast<std::size_t>(header.dataOffset) + rows);
    // The file's header fields as the trimming reads them.
    const auto field = [&file](std::size_t at, int bytes) {
        std::int64_t v = 0;
        // BMP fields are little-endian, so the loop starts at the highest byte: 25 00 00 00 in hex
        // gives 37. The 64-bit result keeps four bytes unsigned, so a height stored as negative
        // would not pass for the positive one.
        for (int i = bytes - 1; i >= 0; --i) v = v << 8 | file[at + static_cast<std::size_t>(i)];
        return v;
    };
    EXPECT_EQ(field(bmp::dataOffsetAt, 4), header.dataOffset);
    EXPECT_EQ(field(bmp::widthAt, 4), header.width);
    EXPECT_EQ(field(bmp::heightAt, 4), header.height);
    EXPECT_EQ(field(bmp::bitCountAt, 2), header.bitCount);
    // Whole rows are compared, so the padding bytes have to agree as well as the pixels.
    EXPECT_TRUE(std::equal(file.begin() + header.dataOffset, file.end(), decoded.rows())) << "the rows differ";
    // Read in place top row first, as the chart locator reads it.
    const PictureSource source = decoded.pictureSource();
    // A BMP keeps its bottom row first. Counted from the top, the last row is therefore the one
    // where the decoded rows begin.
    EXPECT_EQ(source.rowBytes(source.height - 1), decoded.rows());
}

// Runs a photograph through the whole way: written as a BMP, compared with the decoding into
// memory, then acquired from the file into the colour planes and copied out pixel by pixel. A test
// that calls this therefore covers both ways of decoding, and compares what the measuring side
// would see instead of the raw file.
Converted convert(const std::string& photograph) {
    TempFolder out;
    const std::string bmp = out.file("LumikBuf2.bmp");
    Converted c;
    c.written = convertPhotographToBmp(bmp, photograph, c.diagnostic);
    // Stands before the early return so that refusals are compared too: both ways must refuse the
    // same file and give the same diagnostic.
    expectDecodedAsWritten(photograph, c, bmp);
    if (!c.written) {
        EXPECT_FALSE(std::filesystem::exists(bmp)) << "a refused photograph left a buffer";
        return c;
    }
    Session session(englishCatalogue());
    FakeHost fake(session);
    Host host = fake.host();
    session.picture.picturePath = bmp;
    EXPECT_EQ(acquirePicture(session, host), Acquisition::acquired);
    // The acquisition has to pass without a message to the user; a converted BMP that needs a
    // warning counts as a failure even if its pixels are right.
    EXPECT_TRUE(fake.messages.empty());
    c.bitCount = session.picture.pictureHeader.bitCount;
    // lastColumn and lastRow are indices from zero, so a picture 37 pixels wide has 36 as its last
    // column.
    const int width = session.picture.lastColumn + 1;
    const int height = session.picture.lastRow + 1;
    c.picture = Picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            c.picture.at(x, y) = Pixel{session.picture.planeRed.at(x, y), session.picture.planeGreen.at(x, y),
                                       session.picture.planeBlue.at(x, y)};
        }
    }
    return c;
}

// The first pixel that differs, or an empty text.
std::string firstDifference(const Picture& got, const Picture& want) {
    // The sizes come first because the loops below run over want and read got at the same places.
    // The result is a text so that an EXPECT_EQ against "" prints the place and both colours on
    // failure.
    if (got.width != want.width || got.height != want.height) {
        return "size " + std::to_string(got.width) + " x " + std::to_string(got.height) + " instead of " +
               std::to_string(want.width) + " x " + std::to_string(want.height);
    }
    for (int y = 0; y < want.height; ++y) {
        for (int x = 0; x < want.width; ++x) {
            const Pixel& g = got.at(x, y);
            const Pixel& w = want.at(x, y);
            if (!(g == w)) {
                return "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(g.red) + "," +
                       std::to_string(g.green) + "," + std::to_string(g.blue) + " instead of " + std::to_string(w.red) +
                       "," + std::to_string(w.green) + "," + std::to_string(w.blue);
            }
        }
    }
    return {};
}

// The casts wrap modulo 256, which is intended to work for up to 256 entries: 37 is odd, so i x 37
// takes a different red for each of them, and a mixed-up index always shows. For example, entry 24
// has a green of 255 - 264 = -9, stored as 247.
std::vector<Pixel> rainbowPalette(int entries) {
    std::vector<Pixel> palette;
    for (int i = 0; i < entries; ++i) {
        palette.push_back(Pixel{static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i * 11),
                                static_cast<std::uint8_t>(i * i)});
    }
    return palette;
}

// ---------------------------------------------------------------------------------------------
// PNG of every kind taken.

struct PngCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only letters, digits or underscores.
    const char* name;
    // PNG's own number: 0 grey, 2 RGB, 3 palette, 4 grey with alpha, 6 RGB with alpha. The test
    // derives the number of channels from it.
    int colourType;
    int depth;
    bool interlaced;
    bool transparency;  // a tRNS chunk, which is ignored
};

class PngKinds : public ::testing::TestWithParam<PngCase> {};

// Builds the expected picture straight from the samples that went into the file, then compares it
// with what convert gives back. Alpha is left out of the expectation: with grey and alpha only
// channel 0 is read, and with RGBA channel 3 is not looked at, so a decoder that blended or
// premultiplied would fail here.
TEST_P(PngKinds, DecodeToTheirPixelsAsTheyLook) {
    const PngCase c = GetParam();
    const bool palette = c.colourType == 3;
    const int channels = palette ? 1 : c.colourType == 0 ? 1 : c.colourType == 4 ? 2 : c.colourType == 2 ? 3 : 4;
    // 37 x 23: odd sizes put padding on the BMP rows and cut the interlace passes unevenly.
    const Samples samples = testing::patternedSamples(37, 23, channels, c.depth);
    testing::PngLook look;
    look.colourType = c.colourType;
    look.depth = c.depth;
    look.interlaced = c.interlaced;
    // One entry for every index the depth can hold: 2 at one bit, 16 at four, 256 at eight. No
    // sample can then point past the end of the palette.
    if (palette) look.palette = rainbowPalette(1 << c.depth);
    // Alpha for the first two palette entries, the first fully transparent and the second about
    // half. The expected colours below remain those of the palette, so applying the alpha would
    // show up as a difference.
    if (c.transparency) look.paletteAlpha = {0, 128};
    TempFolder folder;
    const std::string path = folder.file("photo.png");
    testing::writePng(path, samples, look);

    Picture want(samples.width, samples.height);
    for (int y = 0; y < samples.height; ++y) {
        for (int x = 0; x < samples.width; ++x) {
            if (palette) {
                want.at(x, y) = look.palette.at(samples.at(x, y, 0));
            } else if (channels <= 2) {
                const std::uint8_t v = eight(samples.at(x, y, 0), c.depth);
                want.at(x, y) = Pixel{v, v, v};
            } else {
                want.at(x, y) = Pixel{eight(samples.at(x, y, 0), c.depth), eight(samples.at(x, y, 1), c.depth),
                                      eight(samples.at(x, y, 2), c.depth)};
            }
        }
    }
    const Converted got = convert(path);
    ASSERT_TRUE(got.written) << got.diagnostic;
    // Grey gives a BMP of 8 bits, everything else one of 24. A palette picture has a single
    // channel as well and must be excluded by name, since its colours need all three bytes.
    EXPECT_EQ(got.bitCount, channels <= 2 && !palette ? 8 : 24);
    EXPECT_EQ(firstDifference(got.picture, want), "");
}

// Grey below 8 bits is absent because it is refused; the HostileFiles cases expect that. Low
// depths are taken for palettes, here with 1, 2 and 4 bits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PngKinds,
    ::testing::Values(PngCase{"grey8", 0, 8, false, false}, PngCase{"grey16", 0, 16, false, false},
                      PngCase{"greyAlpha8", 4, 8, false, false}, PngCase{"greyAlpha16", 4, 16, false, false},
                      PngCase{"rgb8", 2, 8, false, false}, PngCase{"rgb16", 2, 16, false, false},
                      PngCase{"rgba8", 6, 8, false, false}, PngCase{"rgba16", 6, 16, false, false},
                      PngCase{"palette8", 3, 8, false, false}, PngCase{"palette4", 3, 4, false, false},
                      PngCase{"palette1WithTransparency", 3, 1, false, true},
                      PngCase{"interlacedRgb8", 2, 8, true, false}, PngCase{"interlacedGrey16", 0, 16, true, false},
                      PngCase{"interlacedPalette2", 3, 2, true, true}),
    [](const ::testing::TestParamInfo<PngCase>& row) { return std::string(row.param.name); });

// Every 16-bit value: the rounding is (v x 255 + 32767) / 65535, not the high byte.
TEST(PngRounding, EverySixteenBitValueGoesToItsNearestEightBitValue) {
    // A ramp with each 16-bit value once: the values run row by row, so v lies at column v % 256
    // and row v / 256, where the check below looks for it.
    Samples samples(256, 256, 1);
    for (int v = 0; v < 65536; ++v) samples.values[static_cast<std::size_t>(v)] = static_cast<std::uint16_t>(v);
    TempFolder folder;
    const std::string path = folder.file("ramp.png");
    testing::writePng(path, samples, testing::PngLook{0, 16, false, {}, {}});
    const Converted got = convert(path);
    ASSERT_TRUE(got.written) << got.diagnostic;
    for (int v = 0; v < 65536; ++v) {
        // With v = 129 this gives (32895 + 32767) / 65535 = 1, although the high byte of 129 is 0;
        // with v = 128 it still gives 0.
        const std::uint8_t want = static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) * 255 + 32767) / 65535);
        ASSERT_EQ(got.picture.at(v % 256, v / 256).red, want) << "value " << v;
    }
}

// ---------------------------------------------------------------------------------------------
// TIFF of every kind taken.

struct TiffCase {
    const char* name;
    // TIFF's own number: 0 grey with white as zero, 1 grey with black as zero, 2 RGB, 3 palette.
    std::uint16_t photometric;
    int bits;
    // TIFF's own number: 1 stored, 5 LZW, 8 Deflate, 32773 PackBits.
    std::uint16_t compression;
    bool tiled;
    // The channels lie apart, each in strips or tiles of its own, instead of side by side in each
    // pixel; the reader has to bring them together again.
    bool planes;
    // Channels beyond the grey or the three colours, such as alpha. They are written to the file
    // but do not enter the expected picture.
    int extraSamples;
    // The picture has 23 rows, a prime, so the small values here leave a short last strip: 3 rows
    // a strip make seven full strips and one of 2 rows. A value of 1000 puts the whole picture
    // into one strip, and the tiled cases give 0.
    std::uint32_t rowsPerStrip;
};

// TIFF keeps a colour map as three runs, first the reds, then the greens, then the blues. With 256
// entries the green of index i is therefore at 256 + i and its blue at 512 + i, which is how the
// test below reads them.
std::vector<std::uint16_t> colourMapOf(const std::vector<Pixel>& palette) {
    std::vector<std::uint16_t> map;
    for (int c = 0; c < 3; ++c) {
        for (const Pixel& p : palette) {
            const std::uint8_t v = c == 0 ? p.red : c == 1 ? p.green : p.blue;
            // A component of 3 becomes 771 + 100 = 871, which nearest8 takes back to 3; one of 4
            // stays at the exact multiple 1028.
            map.push_back(static_cast<std::uint16_t>(v * 257 + (v % 3 == 0 ? 100 : 0)));  // not only exact multiples
        }
    }
    return map;
}

class TiffKinds : public ::testing::TestWithParam<TiffCase> {};

// Follows the same plan as the PNG test: patterned samples go into the file and the expected
// picture is worked out from them without the decoder. The layout fields, such as strips, tiles,
// planes and compression, have no part in the expectation, because the same samples must look the
// same however they are stored.
TEST_P(TiffKinds, DecodeToTheirPixelsAsTheyLook) {
    const TiffCase c = GetParam();
    const bool colour = c.photometric == 2;
    const bool palette = c.photometric == 3;
    const int channels = (colour ? 3 : 1) + c.extraSamples;
    const Samples samples = testing::patternedSamples(37, 23, channels, c.bits);
    testing::TiffLook look;
    look.photometric = c.photometric;
    look.bits = c.bits;
    look.compression = c.compression;
    look.tiled = c.tiled;
    look.planes = c.planes;
    look.extraSamples = c.extraSamples;
    look.rowsPerStrip = c.rowsPerStrip;
    const std::vector<Pixel> paletteColours = rainbowPalette(256);
    if (palette) look.colourMap = colourMapOf(paletteColours);
    TempFolder folder;
    const std::string path = folder.file("photo.tif");
    testing::writeTiff(path, samples, look);

    Picture want(samples.width, samples.height);
    for (int y = 0; y < samples.height; ++y) {
        for (int x = 0; x < samples.width; ++x) {
            if (palette) {
                const std::size_t index = samples.at(x, y, 0);
                // Worked out from the 16-bit map that is written into the file, not from the 8-bit
                // palette it was made of, so the expectation includes the rounding of the map's
                // values.
                want.at(x, y) = Pixel{nearest8(look.colourMap[index]), nearest8(look.colourMap[256 + index]),
                                      nearest8(look.colourMap[512 + index])};
            } else if (!colour) {
                std::uint8_t v = eight(samples.at(x, y, 0), c.bits);
                // Turned round after the reduction to 8 bits: a sample of 0 becomes 255 and one of
                // 200 becomes 55.
                if (c.photometric == 0) v = static_cast<std::uint8_t>(255 - v);  // white is zero
                want.at(x, y) = Pixel{v, v, v};
            } else {
                want.at(x, y) = Pixel{eight(samples.at(x, y, 0), c.bits), eight(samples.at(x, y, 1), c.bits),
                                      eight(samples.at(x, y, 2), c.bits)};
            }
        }
    }
    const Converted got = convert(path);
    ASSERT_TRUE(got.written) << got.diagnostic;
    EXPECT_EQ(got.bitCount, colour || palette ? 24 : 8);
    EXPECT_EQ(firstDifference(got.picture, want), "");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TiffKinds,
    ::testing::Values(TiffCase{"grey8Stored", 1, 8, 1, false, false, 0, 3},
                      TiffCase{"grey16Lzw", 1, 16, 5, false, false, 0, 4},
                      TiffCase{"whiteIsZero8PackBits", 0, 8, 32773, false, false, 0, 5},
                      TiffCase{"greyAlpha16Deflate", 1, 16, 8, false, false, 1, 2},
                      TiffCase{"rgb8Stored", 2, 8, 1, false, false, 0, 3},
                      TiffCase{"rgb8OneLzwStrip", 2, 8, 5, false, false, 0, 1000},
                      TiffCase{"rgb16Deflate", 2, 16, 8, false, false, 0, 7},
                      TiffCase{"rgba8PackBits", 2, 8, 32773, false, false, 1, 3},
                      TiffCase{"rgb8Tiles", 2, 8, 1, true, false, 0, 0},
                      TiffCase{"rgb16LzwTiles", 2, 16, 5, true, false, 0, 0},
                      TiffCase{"grey8DeflateTiles", 1, 8, 8, true, false, 0, 0},
                      TiffCase{"rgb8Planes", 2, 8, 5, false, true, 0, 4},
                      TiffCase{"rgba16PlanesTiles", 2, 16, 8, true, true, 1, 0},
                      TiffCase{"palette8", 3, 8, 5, false, false, 0, 6}),
    [](const ::testing::TestParamInfo<TiffCase>& row) { return std::string(row.param.name); });

// The second picture has another size, 20 x 30 against 9 x 7, so taking the wrong page already
// shows in the width and height. The pixel at (3, 2) confirms that the samples are those of the
// first.
TEST(TiffPages, OnlyTheFirstPictureOfAMultiPageFileIsTaken) {
    const Samples first = testing::patternedSamples(9, 7, 3, 8);
    Samples second(20, 30, 3);
    TempFolder folder;
    const std::string path = folder.file("pages.tif");
    testing::writeTiff(path, first, testing::TiffLook{}, &second);
    const Converted got = convert(path);
    ASSERT_TRUE(got.written) << got.diagnostic;
    EXPECT_EQ(got.picture.width, 9);
    EXPECT_EQ(got.picture.height, 7);
    EXPECT_EQ(got.picture.at(3, 2), (Pixel{static_cast<std::uint8_t>(first.at(3, 2, 0)),
                                           static_cast<std::uint8_t>(first.at(3, 2, 1)),
                                           static_cast<std::uint8_t>(first.at(3, 2, 2))}));
}

// ---------------------------------------------------------------------------------------------
// Orientation: the picture as the camera meant it. Each tag value is written as the plain turn or
// mirror it stands for.

Picture turnedClockwise(const Picture& p) {
    // Width and height change places. The stored top left pixel moves to the top right: for a
    // picture 4 rows high, out.at(3, 0) reads p.at(0, 0).
    Picture out(p.height, p.width);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.at(x, y) = p.at(y, p.height - 1 - x);
    return out;
}
// Left and right change places while the rows stay where they are.
Picture mirrored(const Picture& p) {
    Picture out(p.width, p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) out.at(x, y) = p.at(p.width - 1 - x, y);
    return out;
}
// Derives all the orientations from one quarter turn and one mirroring, so that the expectation
// can be checked by eye. The mirroring has to come before the turns: the other way round, values 5
// and 7 would change places. For 5, pixel (x, y) of the result is the stored pixel (y, x). Value 1
// and unknown ones leave the picture as stored.
Picture upright(const Picture& stored, int orientation) {
    const auto turns = [](Picture p, int n) {
        for (int i = 0; i < n; ++i) p = turnedClockwise(p);
        return p;
    };
    switch (orientation) {
        case 2: return mirrored(stored);
        case 3: return turns(stored, 2);
        case 4: return turns(mirrored(stored), 2);  // upside down
        case 5: return turns(mirrored(stored), 3);  // rows and columns exchanged
        case 6: return turns(stored, 1);
        case 7: return turns(mirrored(stored), 1);
        case 8: return turns(stored, 3);
        default: return stored;
    }
}

// Meant for 8-bit samples with at least three channels: the casts keep the low byte, so 16-bit
// samples would lose their high one instead of being rounded.
Picture picturedSamples(const Samples& s) {
    Picture p(s.width, s.height);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            p.at(x, y) = Pixel{static_cast<std::uint8_t>(s.at(x, y, 0)), static_cast<std::uint8_t>(s.at(x, y, 1)),
                               static_cast<std::uint8_t>(s.at(x, y, 2))};
    return p;
}

class TiffOrientation : public ::testing::TestWithParam<int> {};

// 7 x 4 is not square, so the four values with an odd number of quarter turns must also exchange
// width and height.
TEST_P(TiffOrientation, StandsThePictureUpright) {
    const Samples samples = testing::patternedSamples(7, 4, 3, 8);
    testing::TiffLook look;
    look.orientation = GetParam();
    TempFolder folder;
    const std::string path = folder.file("turned.tif");
    testing::writeTiff(path, samples, look);
    const Converted got = convert(path);
    ASSERT_TRUE(got.written) << got.diagnostic;
    EXPECT_EQ(firstDifference(got.picture, upright(picturedSamples(samples), GetParam())), "");
}

// The range leaves out its end, so the values are 1 to 8.
INSTANTIATE_TEST_SUITE_P(Tags, TiffOrientation, ::testing::Range(1, 9));

// A JPEG with an EXIF block holding only the orientation tag, little- or big-endian.
Bytes exifBlock(int orientation, bool bigEndian) {
    // This prefix marks the block as EXIF. The offsets inside count from the byte order mark that
    // follows it, not from here.
    Bytes b{'E', 'x', 'i', 'f', 0, 0};
    const auto put = [&b, bigEndian](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            // Picks the byte to write next: 42 in two bytes comes out as 2A 00 in little-endian
            // order and as 00 2A in big-endian order.
            const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
            b.push_back(static_cast<std::uint8_t>(v >> shift));
        }
    };
    b.push_back(bigEndian ? 'M' : 'I');
    b.push_back(bigEndian ? 'M' : 'I');
    put(42, 2);
    put(8, 4);  // the directory right after the header
    put(2, 2);  // two entries: a resolution unit, then the orientation
    // An entry is tag, type, count and a value field of four bytes. A short (type 3) fills the
    // first two of them in both byte orders, so the value and its padding are put separately; one
    // put of four bytes would move a big-endian value to the end of the field. With this entry in
    // front, a reader has to step over one to reach the orientation.
    put(0x0128, 2), put(3, 2), put(1, 4), put(2, 2), put(0, 2);
    put(0x0112, 2), put(3, 2), put(1, 4), put(static_cast<std::uint32_t>(orientation), 2), put(0, 2);
    // Offset zero of the next directory: there is none.
    put(0, 4);
    return b;
}

// Flat blocks of 16 pixels, as JPEG keeps them: compared away from the block edges.
void writeJpegWithExif(const std::string& path, const Picture& picture, const Bytes& exif) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler must be in place before jpeg_create_compress, which may already report
    // through it. The standard handler ends the program on an error, so the calls below return
    // only when they succeed.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Chooses its defaults by the input colour space, so that has to be set first; the quality
    // comes afterwards because this call would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 98, TRUE);
    jpeg_start_compress(&info, TRUE);
    // JPEG_APP0 + 1 is APP1, where EXIF lives. libjpeg takes markers only between
    // jpeg_start_compress and the first row of pixels.
    if (!exif.empty()) jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    std::vector<JSAMPLE> row(3 * static_cast<std::size_t>(picture.width));
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Pixel& p = picture.at(x, y);
            row[3 * static_cast<std::size_t>(x)] = p.red;
            row[3 * static_cast<std::size_t>(x) + 1] = p.green;
            row[3 * static_cast<std::size_t>(x) + 2] = p.blue;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Writes out what is still buffered, so the file may be closed only after it.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

// Orientation values are tried in both byte orders across the table; 6 appears in each, so a
// failure in just one of its two cases points to the byte order and not to the turning.
struct JpegTurnCase {
    const char* name;
    int orientation;
    bool bigEndian;
};
class JpegOrientation : public ::testing::TestWithParam<JpegTurnCase> {};

// JPEG loses detail, so exact pixels cannot be compared as for TIFF. Instead the picture consists
// of eight flat blocks with a colour each, and the middle of every block must hold the right
// colour after turning.
TEST_P(JpegOrientation, StandsThePictureUpright) {
    const JpegTurnCase c = GetParam();
    // 64 x 32 in blocks of 16 of clearly different colours: every block lands somewhere else when turned.
    const Pixel colours[] = {{220, 20, 20}, {20, 200, 40}, {30, 40, 220}, {240, 230, 30},
                             {20, 20, 20},  {250, 250, 250}, {200, 40, 200}, {40, 200, 200}};
    Picture stored(64, 32);
    // Four blocks across and two down number the colours from 0 to 7: pixel (40, 20) lies in
    // column 2 of row 1 and takes colour 2 + 4 = 6.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) stored.at(x, y) = colours[(x / 16 + 4 * (y / 16)) % 8];
    TempFolder folder;
    const std::string path = folder.file("turned.jpg");
    writeJpegWithExif(path, stored, exifBlock(c.orientation, c.bigEndian));
    const Converted got = convert(path);
    ASSERT_TRUE(got.written) << got.diagnostic;
    const Picture want = upright(stored, c.orientation);
    // The sizes must agree before the loops, which run over want and read got at the same places.
    ASSERT_EQ(got.picture.width, want.width);
    ASSERT_EQ(got.picture.height, want.height);
    // The middle of each block.
    for (int y = 8; y < want.height; y += 16) {
        // Both sides are multiples of 16, turned or not, so starting at 8 in steps of 16 meets the
        // middle of a block in either position.
        for (int x = 8; x < want.width; x += 16) {
            const Pixel g = got.picture.at(x, y);
            const Pixel w = want.at(x, y);
            // The sum of the three differences allows for the loss in compression. The two closest
            // block colours, green and cyan, are 180 apart by the same sum, so a block in the
            // wrong place cannot pass.
            EXPECT_LE(std::abs(g.red - w.red) + std::abs(g.green - w.green) + std::abs(g.blue - w.blue), 24)
                << "(" << x << ", " << y << ")";
        }
    }
}

// Value 9 is none that the tag defines, and upright leaves the picture as stored for it, so the
// photograph must still be taken, unturned.
INSTANTIATE_TEST_SUITE_P(Tags, JpegOrientation,
                         ::testing::Values(JpegTurnCase{"asStored", 1, false}, JpegTurnCase{"mirrored", 2, false},
                                           JpegTurnCase{"halfRound", 3, true}, JpegTurnCase{"upsideDown", 4, false},
                                           JpegTurnCase{"exchanged", 5, true}, JpegTurnCase{"clockwise", 6, false},
                                           JpegTurnCase{"clockwiseMotorola", 6, true},
                                           JpegTurnCase{"transverse", 7, false},
                                           JpegTurnCase{"counterclockwise", 8, true},
                                           JpegTurnCase{"unknownValue", 9, false}),
                         [](const ::testing::TestParamInfo<JpegTurnCase>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------------------------
// The type comes from the content.

TEST(PhotoKindTest, IsToldByTheSignatureNotTheName) {
    // Most of these files carry the ending of another kind. Some consist of a few header bytes
    // alone, which shows that the kind is told without a picture that can be decoded.
    TempFolder folder;
    const Samples samples = testing::patternedSamples(5, 4, 3, 8);
    const std::string pngNamedJpg = folder.file("really-png.jpg");
    testing::writePng(pngNamedJpg, samples, testing::PngLook{});
    const std::string tiffNamedBmp = folder.file("really-tiff.bmp");
    testing::writeTiff(tiffNamedBmp, samples, testing::TiffLook{});
    const std::string bigEndianTiff = folder.file("mm.tif");
    testing::writeFile(bigEndianTiff, {'M', 'M', 0, '*', 0, 0, 0, 8});
    const std::string bmp = folder.file("photo.png");
    testing::writeFile(bmp, testing::bmpBytes(Picture(2, 2)));
    const std::string jpeg = folder.file("photo.tif");
    testing::writeFile(jpeg, {0xFF, 0xD8, 0xFF, 0xE0});
    const std::string gif = folder.file("photo.gif");
    testing::writeFile(gif, {'G', 'I', 'F', '8', '9', 'a'});
    const std::string empty = folder.file("empty.png");
    testing::writeFile(empty, {});

    EXPECT_EQ(photoKind(pngNamedJpg), PhotoKind::png);
    EXPECT_EQ(photoKind(tiffNamedBmp), PhotoKind::tiff);
    EXPECT_EQ(photoKind(bigEndianTiff), PhotoKind::tiff);
    EXPECT_EQ(photoKind(bmp), PhotoKind::bmp);
    EXPECT_EQ(photoKind(jpeg), PhotoKind::jpeg);
    EXPECT_EQ(photoKind(gif), PhotoKind::unknown);
    // An empty file can be read but has no signature, so it is unknown; a file that is missing is
    // unreadable. The two results must stay apart.
    EXPECT_EQ(photoKind(empty), PhotoKind::unknown);
    EXPECT_EQ(photoKind(folder.file("missing.png")), PhotoKind::unreadable);

    // A name that lies gets the content's reader.
    const Converted got = convert(pngNamedJpg);
    ASSERT_TRUE(got.written) << got.diagnostic;
    EXPECT_EQ(firstDifference(got.picture, picturedSamples(samples)), "");
    EXPECT_TRUE(convert(tiffNamedBmp).written);
}

struct OpenCase {
    const char* name;
    std::function<void(const std::string&)> write;
    const char* fileName;
    // Whether the path handed back is that of the converted BMP. It is true for the broken PNG and
    // TIFF as well: their kind is recognised, the conversion fails, and the message tells of it.
    bool converted;
    // The messages shown to the user, compared as a whole: their number, order and wording must
    // match. An empty list demands silence.
    std::vector<std::string> messages;
};
class TrimOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(TrimOpen, TakesThePhotographByItsContent) {
    const OpenCase& c = GetParam();
    Session session(englishCatalogue());
    FakeHost fake(session);
    Host host = fake.host();
    TempFolder folder;
    // Set before takeTrimSource runs, since this is the path the test expects back for a converted
    // photograph.
    session.shell.convertedPicturePath = folder.file("LumikBuf2.bmp");
    const std::string path = folder.file(c.fileName);
    c.write(path);
    const std::string taken = takeTrimSource(session, host, path);
    EXPECT_EQ(taken, c.converted ? session.shell.convertedPicturePath : path);
    EXPECT_EQ(fake.messages, c.messages);
    // The further check needs a usable BMP, so it runs just for cases that were converted without
    // a message; after a failed conversion there is none to check.
    if (c.converted && c.messages.empty()) {
        EXPECT_TRUE(checkTrimSource(session, host));
    }
    if (!c.messages.empty()) {
        // An ASSERT, because the next line reads the first element. That diagnostic has to name
        // the photograph, which the messages in the table do not.
        ASSERT_FALSE(fake.diagnostics.empty());
        EXPECT_NE(fake.diagnostics[0].find(path), std::string::npos) << fake.diagnostics[0];
    }
}

void pngFile(const std::string& path) { testing::writePng(path, testing::patternedSamples(6, 5, 3, 8), {}); }
void tiffFile(const std::string& path) {
    testing::TiffLook look;
    look.photometric = 1;
    look.bits = 16;
    testing::writeTiff(path, testing::patternedSamples(6, 5, 1, 16), look);
}
// Keeps the first two thirds of the file. The signature at the start survives, so the kind is
// still recognised and the case reaches the failure of the decoder instead of the refusal of an
// unknown kind.
void cutShort(const std::string& path, void (*make)(const std::string&)) {
    make(path);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) * 2 / 3);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, TrimOpen,
    ::testing::Values(
        OpenCase{"png", pngFile, "photo.png", true, {}},
        OpenCase{"pngNamedBmp", pngFile, "photo.bmp", true, {}},
        // As wide as the widest BMP the program reads: converted, and its BMP taken.
        OpenCase{"png32768Wide",
                 [](const std::string& p) { testing::writePng(p, testing::patternedSamples(32768, 2, 3, 8), {}); },
                 "wide.png", true, {}},
        OpenCase{"tiff", tiffFile, "photo.TIFF", true, {}},
        OpenCase{"brokenPng", [](const std::string& p) { cutShort(p, pngFile); }, "photo.png", true,
                 {"Aborted by PNG file opening trouble"}},
        OpenCase{"brokenTiff", [](const std::string& p) { cutShort(p, tiffFile); }, "photo.tif", true,
                 {"Aborted by TIFF file opening trouble"}},
        OpenCase{"gif", [](const std::string& p) { testing::writeFile(p, {'G', 'I', 'F', '8', '9', 'a', 1, 0}); },
                 "photo.gif", false, {"Only BMP, JPEG, PNG and TIFF photographs can be opened"}},
        // The name promises a JPEG; the content is what counts.
        OpenCase{"textNamedJpg", [](const std::string& p) { testing::writeFile(p, {'n', 'o', 't', 'e', 's'}); },
                 "notes.jpg", false, {"Only BMP, JPEG, PNG and TIFF photographs can be opened"}}),
    [](const ::testing::TestParamInfo<OpenCase>& row) { return std::string(row.param.name); });

// ---------------------------------------------------------------------------------------------
// Hostile files: refused with what they claim, without taking the memory they claim.

struct HostileCase {
    const char* name;
    // Called inside the tests and not when the table is built, so the bytes are made anew for each
    // of the two tests that run on a case.
    std::function<Bytes()> make;
    // A part of the diagnostic that must appear in it, so the surrounding wording is free to
    // change.
    const char* claim;  // in the diagnostic
};

// A grey 8-bit PNG of 4 x 3 pixels with its rows as given (filter byte first), and the chunks after.
Bytes smallPng(const Bytes& ihdr, const Bytes& idat, bool end = true) {
    // The chunks are well formed whatever their contents, so a case built with this is refused for
    // what its header or data says and not for a broken frame.
    Bytes file = testing::pngSignature();
    testing::appendPngChunk(file, "IHDR", ihdr);
    testing::appendPngChunk(file, "IDAT", idat);
    if (end) testing::appendPngChunk(file, "IEND", {});
    return file;
}
// One filter byte and then the samples: 4 x 3 pixels make 3 rows of 5 bytes, 15 in all. Zeros mean
// no filter and black.
Bytes greyRows(int width, int height) { return Bytes(static_cast<std::size_t>(width + 1) * height, 0); }

// The rows are made for 8 bits whatever depth the header names. Depths 1, 2 and 4 are valid in PNG
// and their refusal names the depth; 12 is not valid in any PNG, so that case expects the wording
// for a broken file.
Bytes pngWithDepth(int depth, int colourType = 0) {
    return smallPng(testing::pngHeader(4, 3, depth, colourType), testing::deflated(greyRows(4, 3)));
}

// A little-endian TIFF of one strip of grey samples.
Bytes greyTiff(std::uint32_t width, std::uint32_t height, int bits, std::uint16_t compression, const Bytes& strip,
               std::uint16_t sampleFormat = 1, std::uint16_t photometric = 1, std::uint32_t claimedBytes = 0) {
    // Entries are tag, type, count and value, in rising order of tags. The rows per strip equal
    // the height, which makes one strip. A claimedBytes of 0 means the true length of the strip;
    // another value lets the file claim more than it holds.
    const std::vector<testing::TiffEntry> entries{
        {256, 4, 1, width},        {257, 4, 1, height}, {258, 3, 1, static_cast<std::uint32_t>(bits)},
        {259, 3, 1, compression},  {262, 3, 1, photometric},
        {273, 4, 1, testing::tiffDataOffset(9)},  // strip offset: right after the directory
        {277, 3, 1, 1},            {278, 4, 1, height},
        {279, 4, 1, claimedBytes != 0 ? claimedBytes : static_cast<std::uint32_t>(strip.size())},
    };
    std::vector<testing::TiffEntry> all = entries;
    // Sample format 1, unsigned whole numbers, is what TIFF assumes when the tag is absent, so it
    // is written just for other formats. Being the highest tag, it goes to the end.
    if (sampleFormat != 1) all.push_back({339, 3, 1, sampleFormat});
    Bytes data = strip;
    // The data starts behind the directory, so a tenth entry pushes it back. Index 5 is the strip
    // offset, tag 273; putting an entry in front of it means changing that index.
    if (all.size() != 9) {
        // The directory grew: move the strip offset along.
        all[5].value = testing::tiffDataOffset(all.size());
    }
    return testing::tiffBytes(all, data);
}

class HostileFiles : public ::testing::TestWithParam<HostileCase> {};

// The file name has no ending, so nothing but the content can tell the kind. convert adds two
// checks of its own: a refusal leaves no BMP behind, and decoding into memory refuses with the
// same text.
TEST_P(HostileFiles, AreRefusedWithWhatTheyClaim) {
    const HostileCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("hostile");
    testing::writeFile(path, c.make());
    const Converted got = convert(path);
    EXPECT_FALSE(got.written);
    EXPECT_NE(got.diagnostic.find(c.claim), std::string::npos) << got.diagnostic;
}

// The peak memory of a refusal, measured in a child process so that nothing before counts. The
// conversion runs once here first: the pages of the decoding libraries loaded at the first conversion
// (LibRaw, libheif and their codecs among them) are no memory the file claims.
long peakGrowthKiB(const std::string& path) {
    std::string loading;
    convertPhotographToBmp(path + ".bmp", path, loading);
    int pipeEnds[2];
    // -1 stands for a measurement that failed. The callers must check for it first, because it
    // would pass any upper limit.
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        std::string diagnostic;
        convertPhotographToBmp(path + ".bmp", path, diagnostic);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        // ru_maxrss is a high-water mark that does not fall again, so the difference is what this
        // one conversion added to the peak. Memory taken and given back in between still counts.
        // Linux gives it in KiB.
        const long growth = after.ru_maxrss - before.ru_maxrss;
        (void)!write(pipeEnds[1], &growth, sizeof growth);
        // _exit instead of exit: the child is a copy of the test program and must not run its exit
        // handlers or write out its buffered output a second time.
        _exit(0);
    }
    // The parent has to close its writing end before it reads. If the child dies without an
    // answer, read then meets the end of the pipe and the result is -1; with this end still open
    // it would wait forever. A fork that failed ends in -1 the same way.
    close(pipeEnds[1]);
    long growth = -1;
    if (read(pipeEnds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(pipeEnds[0]);
    int status = 0;
    // Collects the finished child, so that none are left behind as the cases run one after
    // another. The status needs no look: a child that crashed before answering has already given
    // -1.
    waitpid(child, &status, 0);
    return growth;
}

// Runs on the same files as the refusal test above: a right diagnostic is not enough if the memory
// was taken before the refusal. The header of 30000 x 30000 grey pixels, for example, claims 900
// million bytes, over a hundred times the allowance.
TEST_P(HostileFiles, TakeNoMemoryBeyondWhatTheFileCanFill) {
    TempFolder folder;
    const std::string path = folder.file("hostile");
    const Bytes bytes = GetParam().make();
    testing::writeFile(path, bytes);
    const long growth = peakGrowthKiB(path);
    // Needed ahead of the limit, since a failed measurement of -1 would otherwise count as a small
    // growth.
    ASSERT_GE(growth, 0);
    // The libraries' own state and a few rows; never the picture a header claims.
    constexpr long allowanceKiB = 8 * 1024;
    EXPECT_LT(growth, allowanceKiB) << "peak grew by " << growth << " KiB for a " << bytes.size() << " byte file";
}

Bytes validPng() {
    TempFolder folder;
    testing::writePng(folder.file("p.png"), testing::patternedSamples(40, 30, 3, 8), {});
    return testing::readFile(folder.file("p.png"));
}
// With 100 rows a strip, the 30 rows of the picture lie in a single strip, whatever the
// compression.
Bytes validTiff(std::uint16_t compression) {
    TempFolder folder;
    testing::TiffLook look;
    look.compression = compression;
    look.rowsPerStrip = 100;
    testing::writeTiff(folder.file("t.tif"), testing::patternedSamples(40, 30, 3, 8), look);
    return testing::readFile(folder.file("t.tif"));
}
// The bytes of the first IDAT's data of a PNG.
std::size_t idatData(const Bytes& png) {
    // Walks from chunk to chunk behind the 8 bytes of signature. A chunk is a length, a type, the
    // data and a checksum, so the next one starts 12 + length bytes further: the header chunk at 8
    // holds 13 bytes and the next begins at 33. The condition keeps the reading of length and type
    // inside the file.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::size_t length = static_cast<std::size_t>(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8)) == "IDAT") {
            return at + 8;
        }
        at += 12 + length;
    }
    // 0 means that there is no IDAT; no chunk's data can begin there, because the signature does.
    return 0;
}

// The claims tell the kinds of refusal apart. "65535 x 65535" is a size refused as such, "byte
// file" a size that the few bytes of the file cannot hold, and "breaks" a fault met in the file
// itself. The 12 bytes cut off in pngWithoutEnd are exactly the closing IEND chunk, which has no
// data.
INSTANTIATE_TEST_SUITE_P(
    Png, HostileFiles,
    ::testing::Values(
        HostileCase{"png65535Square", [] { return smallPng(testing::pngHeader(65535, 65535, 8, 2), testing::deflated(greyRows(4, 3))); },
                    "65535 x 65535"},
        HostileCase{"pngLyingSize", [] { return smallPng(testing::pngHeader(30000, 30000, 8, 0), testing::deflated(greyRows(4, 3))); },
                    "byte file"},
        HostileCase{"pngTruncated", [] { Bytes b = validPng(); b.resize(b.size() / 2); return b; }, "breaks"},
        HostileCase{"pngWithoutEnd", [] { Bytes b = validPng(); b.resize(b.size() - 12); return b; }, "breaks"},
        HostileCase{"pngBrokenCompression",
                    [] {
                        Bytes b = validPng();
                        const std::size_t at = idatData(b);
                        // Leaves the first two bytes, the zlib header, as they are, so that the
                        // stream starts properly and fails further on. The picture's data must be
                        // at least 40 bytes long for this to stay inside the chunk.
                        for (std::size_t i = at + 2; i < at + 40; ++i) b[i] = static_cast<std::uint8_t>(i * 31);
                        // Checksum made right again, so only the compressed data is wrong.
                        const std::size_t length = static_cast<std::size_t>(b[at - 8]) << 24 | b[at - 7] << 16 | b[at - 6] << 8 | b[at - 5];
                        Bytes data(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + length));
                        // Puts the file together again from what came before the chunk's length
                        // field, the chunk written anew, and what followed its old checksum, 4
                        // bytes behind the data.
                        Bytes fixed(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(at - 8));
                        testing::appendPngChunk(fixed, "IDAT", data);
                        fixed.insert(fixed.end(), b.begin() + static_cast<std::ptrdiff_t>(at + length + 4), b.end());
                        return fixed;
                    },
                    "breaks"},
        HostileCase{"pngBadChecksum", [] { Bytes b = validPng(); b[idatData(b) + 5] ^= 0xFF; return b; }, "breaks"},
        HostileCase{"pngUnknownCompression", [] { return smallPng(testing::pngHeader(4, 3, 8, 0, 1), testing::deflated(greyRows(4, 3))); },
                    "breaks"},
        HostileCase{"pngZeroWidth", [] { return smallPng(testing::pngHeader(0, 3, 8, 0), testing::deflated(greyRows(0, 3))); },
                    "breaks"},
        HostileCase{"pngOneBitGrey", [] { return pngWithDepth(1); }, "1 bits a sample"},
        HostileCase{"pngTwoBitGrey", [] { return pngWithDepth(2); }, "2 bits a sample"},
        HostileCase{"pngFourBitGrey", [] { return pngWithDepth(4); }, "4 bits a sample"},
        HostileCase{"pngTwelveBitGrey", [] { return pngWithDepth(12); }, "breaks"}),
    [](const ::testing::TestParamInfo<HostileCase>& row) { return std::string(row.param.name); });

// The same split as for PNG. The lying sizes claim 400 and 900 million samples from 64 bytes,
// stored and with LZW, and the two strip cases claim a strip longer than the 100 bytes present.
// Depths, sample formats and compressions outside those taken must be named in the refusal.
INSTANTIATE_TEST_SUITE_P(
    Tiff, HostileFiles,
    ::testing::Values(
        HostileCase{"tiff65535Square", [] { return greyTiff(65535, 65535, 8, 1, Bytes(64, 0)); }, "65535 x 65535"},
        HostileCase{"tiffLyingSize", [] { return greyTiff(20000, 20000, 8, 1, Bytes(64, 0)); }, "byte file"},
        HostileCase{"tiffLyingLzwSize", [] { return greyTiff(30000, 30000, 8, 5, Bytes(64, 0)); }, "byte file"},
        HostileCase{"tiffStripBeyondTheEnd", [] { return greyTiff(64, 64, 8, 1, Bytes(100, 7), 1, 1, 4096); }, "64 x 64"},
        HostileCase{"tiffLzwStripClaimsTwoGigabytes",
                    [] { return greyTiff(64, 64, 8, 5, Bytes(100, 7), 1, 1, 2000000000); }, "64 x 64"},
        // libtiff writes the directory last: a file cut short loses it.
        HostileCase{"tiffTailCut", [] { Bytes b = validTiff(5); b.resize(b.size() * 2 / 3); return b; }, "cannot be opened"},
        HostileCase{"tiffTruncatedDeflate",
                    [] {
                        // 1200 bytes are the full 40 x 30 picture. The strip is halved before its
                        // length goes into the directory, so offsets and counts are true and just
                        // the compressed stream stops early.
                        Bytes strip = testing::deflated(Bytes(1200, 7));
                        strip.resize(strip.size() / 2);
                        return greyTiff(40, 30, 8, 8, strip);
                    },
                    "breaks"},
        HostileCase{"tiffBrokenLzw", [] { return greyTiff(40, 30, 8, 5, Bytes(600, 0xFF)); }, "breaks"},
        HostileCase{"tiffBrokenDeflate", [] { return greyTiff(40, 30, 8, 8, Bytes(600, 0x5A)); }, "breaks"},
        HostileCase{"tiffUnknownCompression", [] { return greyTiff(4, 3, 8, 99, Bytes(12, 0)); }, "compression 99"},
        HostileCase{"tiffJpegCompression", [] { return greyTiff(4, 3, 8, 7, Bytes(12, 0)); }, "compression 7"},
        HostileCase{"tiffZeroWidth", [] { return greyTiff(0, 3, 8, 1, Bytes(12, 0)); }, "TIFF"},
        HostileCase{"tiffOneBit", [] { return greyTiff(8, 3, 1, 1, Bytes(3, 0)); }, "1 bits"},
        HostileCase{"tiffTwoBit", [] { return greyTiff(8, 3, 2, 1, Bytes(6, 0)); }, "2 bits"},
        HostileCase{"tiffFourBit", [] { return greyTiff(8, 3, 4, 1, Bytes(12, 0)); }, "4 bits"},
        HostileCase{"tiffTwelveBit", [] { return greyTiff(8, 3, 12, 1, Bytes(36, 0)); }, "12 bits"},
        HostileCase{"tiffThirtyTwoBit", [] { return greyTiff(4, 3, 32, 1, Bytes(48, 0)); }, "32 bits"},
        HostileCase{"tiffFloat", [] { return greyTiff(4, 3, 32, 1, Bytes(48, 0), 3); }, "sample format 3"},
        HostileCase{"tiffSigned", [] { return greyTiff(4, 3, 16, 1, Bytes(24, 0), 2); }, "sample format 2"},
        HostileCase{"tiffYCbCr", [] { return greyTiff(4, 3, 8, 1, Bytes(12, 0), 1, 6); }, "cannot be opened"},
        HostileCase{"tiffNoDirectory", [] { return Bytes{'I', 'I', 42, 0, 0xF0, 0xFF, 0, 0}; }, "TIFF"}),
    [](const ::testing::TestParamInfo<HostileCase>& row) { return std::string(row.param.name); });

// A tile is decoded whole, beyond the picture's edge too: a picture of one pixel in a tile of
// 16000 x 16000 (256 MB) asks for what its few bytes cannot hold.
Bytes tiledGreyTiff(std::uint32_t side, std::uint32_t tile, const Bytes& data) {
    // Ten entries, hence the data offset for ten; it has to change with the list. Tags 322 and 323
    // give the size of a tile, 324 and 325 its place and length, and compression 8 is Deflate.
    return testing::tiffBytes({{256, 4, 1, side}, {257, 4, 1, side}, {258, 3, 1, 8}, {259, 3, 1, 8}, {262, 3, 1, 1},
                               {277, 3, 1, 1}, {322, 4, 1, tile}, {323, 4, 1, tile},
                               {324, 4, 1, testing::tiffDataOffset(10)}, {325, 4, 1, static_cast<std::uint32_t>(data.size())}},
                              data);
}

// In the second case the data would fill the picture, 300 x 300 = 90000 bytes, but not the one
// tile of over 536 million bytes that must be decoded for it. A check against the picture's size
// alone would let it through.
INSTANTIATE_TEST_SUITE_P(
    TiffTiles, HostileFiles,
    ::testing::Values(
        HostileCase{"onePixelInAHugeTile", [] { return tiledGreyTiff(1, 16000, testing::deflated(Bytes(100, 0))); },
                    "1 x 1 Deflate TIFF in tiles of 16000 x 16000 (256000000 bytes of samples) from a"},
        HostileCase{"hugeTilesOfASmallPicture", [] { return tiledGreyTiff(300, 23168, testing::deflated(Bytes(90000, 0))); },
                    "in tiles of 23168 x 23168"}),
    [](const ::testing::TestParamInfo<HostileCase>& row) { return std::string(row.param.name); });

// Texts, colour profiles and other chunks besides the picture are skipped unread: twenty compressed
// comments of 8 MB each (8 KB each in the file) cost nothing, and the picture still comes out.
TEST(PngChunks, CompressedTextsAreSkippedUnread) {
    TempFolder folder;
    const Samples samples = testing::patternedSamples(40, 30, 1, 8);
    const std::string plain = folder.file("plain.png");
    testing::PngLook grey;
    grey.colourType = 0;
    testing::writePng(plain, samples, grey);
    const Bytes file = testing::readFile(plain);
    // The layout of a zTXt chunk: the keyword, a zero that ends it, a zero for the compression
    // method, then the Deflate stream. The iCCP profile below has the same form.
    Bytes comment{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    const Bytes text = testing::deflated(Bytes(7'900'000, ' '));
    comment.insert(comment.end(), text.begin(), text.end());
    Bytes profile{'i', 'c', 'c', 0, 0};
    profile.insert(profile.end(), text.begin(), text.end());
    // After the signature and the header chunk (8 + 25 bytes), before the picture data.
    Bytes bombed(file.begin(), file.begin() + 33);
    // The chunks are complete, with true lengths, so a reader has no reason to refuse the file.
    // PNG wants the profile ahead of the picture data.
    testing::appendPngChunk(bombed, "iCCP", profile);
    for (int i = 0; i < 20; ++i) testing::appendPngChunk(bombed, "zTXt", comment);
    bombed.insert(bombed.end(), file.begin() + 33, file.end());
    const std::string path = folder.file("comments.png");
    testing::writeFile(path, bombed);

    const Converted got = convert(path);
    ASSERT_TRUE(got.written) << got.diagnostic;
    Picture want(samples.width, samples.height);
    for (int y = 0; y < samples.height; ++y) {
        for (int x = 0; x < samples.width; ++x) {
            const auto v = static_cast<std::uint8_t>(samples.at(x, y, 0));
            want.at(x, y) = Pixel{v, v, v};
        }
    }
    EXPECT_EQ(firstDifference(got.picture, want), "");
    // Unpacked and kept, the 21 streams would take about 166 million bytes, far above the limit.
    // The picture was checked first, so a low figure cannot come from a conversion that was
    // refused.
    const long growth = peakGrowthKiB(path);
    ASSERT_GE(growth, 0);
    EXPECT_LT(growth, 8 * 1024) << "peak grew by " << growth << " KiB for a " << bombed.size() << " byte file";
}

// A FIFO is never opened to tell its kind: opening it would wait for a writer.
TEST(PhotoKindTest, AFifoIsNotOpened) {
    TempFolder folder;
    const std::string fifo = folder.file("pipe.jpg");
    // Nobody opens the other end, so a photoKind or takenKind that opened the pipe for reading
    // would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(photoKind(fifo), PhotoKind::unreadable);
    EXPECT_EQ(takenKind(fifo), PhotoKind::unreadable);
}

}  // namespace
}  // namespace lumik
