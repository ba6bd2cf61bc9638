// Builders for PNG and TIFF files in tests: pictures of known samples written through libpng and
// libtiff, and hand-made files whose every byte the test chooses (for lying or broken ones).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/bmp_builder.h"

namespace lumik::testing {

using Bytes = std::vector<std::uint8_t>;

// The samples of a picture as a file stores them: rows top-down, each pixel `channels` samples of
// up to 16 bits (8-bit files use 0..255).
struct Samples {
    int width = 0;
    int height = 0;
    int channels = 1;
    std::vector<std::uint16_t> values;
    Samples(int w, int h, int c) : width(w), height(h), channels(c), values(static_cast<std::size_t>(w) * h * c, 0) {}
    std::uint16_t& at(int x, int y, int c) {
        return values[(static_cast<std::size_t>(y) * width + x) * channels + c];
    }
    std::uint16_t at(int x, int y, int c) const {
        return values[(static_cast<std::size_t>(y) * width + x) * channels + c];
    }
};

// Samples that differ from pixel to pixel and channel to channel over the whole range of depth bits,
// the extremes included.
Samples patternedSamples(int width, int height, int channels, int depth);

struct PngLook {
    int colourType = 2;  // PNG_COLOR_TYPE_*: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int depth = 8;
    bool interlaced = false;
    std::vector<Pixel> palette;           // for colour type 3
    std::vector<std::uint8_t> paletteAlpha;  // a tRNS chunk when not empty
};
void writePng(const std::string& path, const Samples& samples, const PngLook& look);

struct TiffLook {
    std::uint16_t photometric = 2;  // PHOTOMETRIC_*: 0 white is zero, 1 black is zero, 2 RGB, 3 palette
    int bits = 8;
    std::uint16_t compression = 1;   // COMPRESSION_*: 1 none, 5 LZW, 8 Deflate, 32773 PackBits
    bool tiled = false;
    std::uint32_t tileSize = 16;
    std::uint32_t rowsPerStrip = 3;
    bool planes = false;            // PLANARCONFIG_SEPARATE
    int extraSamples = 0;           // alpha and the like after the colour samples
    int orientation = 0;            // no tag when 0
    std::vector<std::uint16_t> colourMap;  // red, green, blue runs of 2^bits entries
    std::uint16_t sampleFormat = 1;
};
// secondPage, when given, is written as a second picture of the same file.
void writeTiff(const std::string& path, const Samples& samples, const TiffLook& look, const Samples* secondPage = nullptr);

// A PNG chunk with its length and checksum.
void appendPngChunk(Bytes& file, const char type[4], const Bytes& data);
// The 13 bytes of an IHDR chunk's data.
Bytes pngHeader(std::uint32_t width, std::uint32_t height, int depth, int colourType, int compression = 0,
                int interlace = 0);
// The PNG signature.
Bytes pngSignature();
// zlib's compression of data.
Bytes deflated(const Bytes& data);

// A little-endian TIFF of one picture directory: the entries (tag, type, count, value; a value of
// more than four bytes goes in extra data the builder appends), then data at the offset the caller
// put in its strip-offset entry. Values that are offsets to the builder's data are taken as they are.
struct TiffEntry {
    std::uint16_t tag;
    std::uint16_t type;  // 3 SHORT, 4 LONG
    std::uint32_t count;
    std::uint32_t value;
};
// The bytes: header, directory at offset 8 with the entries (sorted by tag), then data placed right
// after it; dataOffset() tells where that is, for the strip offsets.
Bytes tiffBytes(const std::vector<TiffEntry>& entries, const Bytes& data);
std::uint32_t tiffDataOffset(std::size_t entryCount);

// One field of a hand-made EXIF block: its tag and type (2 ASCII, 3 SHORT, 5 RATIONAL) with the
// value that type takes; `count` replaces the count the value gives (for a block that lies).
struct ExifField {
    std::uint16_t tag;
    std::uint16_t type;
    std::string text;                // ASCII: written with its closing NUL
    std::uint32_t number = 0;        // SHORT, or the RATIONAL's numerator
    std::uint32_t denominator = 1;   // RATIONAL
    bool photoDirectory = false;     // in the EXIF directory (0x8769) instead of the first one
    std::uint32_t count = 0;         // 0: the value's own count
};
// The payload of a JPEG's APP1 marker: "Exif", then a little-endian TIFF block with the fields.
Bytes exifBlock(const std::vector<ExifField>& fields);
// A JPEG of the picture (quality 90), with `app1` as its APP1 marker when it is not empty.
void writeJpeg(const std::string& path, const Picture& picture, const Bytes& app1 = {});

}  // namespace lumik::testing
