// The TIFF reader of imgctl over libtiff: the first picture of the file, 8 or 16 bits a sample, grey
// (either polarity), RGB or an 8-bit palette, with or without extra samples such as alpha, in strips
// or tiles, interleaved or in planes, stored, LZW, Deflate or PackBits. Rows come out in the file's
// order and are placed upright in the BMP rows as the orientation tag asks; besides the bitmap only a
// band of one strip or one row of tiles is held.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "imgctl/dib.h"

namespace imgctl {
namespace {

// libtiff's complaints for one file, the first error kept for the diagnostic.
int noteError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
    auto* firstError = static_cast<std::string*>(user);
    if (firstError->empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        *firstError = std::string(module != nullptr ? module : "libtiff") + ": " + text;
    }
    return 1;  // handled: nothing is printed
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct FreeOptions {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

const char* compressionName(std::uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE: return "none";
        case COMPRESSION_LZW: return "LZW";
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE: return "Deflate";
        case COMPRESSION_PACKBITS: return "PackBits";
        default: return nullptr;
    }
}

std::uint64_t expansionOf(std::uint16_t compression) {
    switch (compression) {
        case COMPRESSION_LZW: return lzwExpansion;
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE: return deflateExpansion;
        case COMPRESSION_PACKBITS: return packBitsExpansion;
        default: return storedExpansion;
    }
}

// What the picture's tags say, checked.
struct Layout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t samples = 1;  // per pixel
    std::uint16_t bits = 8;     // per sample
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    std::uint16_t compression = COMPRESSION_NONE;
    bool tiled = false;
    std::uint32_t blockWidth = 0;   // tile width, or the picture's width
    std::uint32_t blockHeight = 0;  // tile length, or rows per strip
    int orientation = 1;
    bool grey() const { return photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE; }
};

// The tags, with the reason when the picture is not one that is taken.
bool readLayout(TIFF* tiff, Layout& l, std::string& why) {
    std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    std::uint16_t orientation = ORIENTATION_TOPLEFT;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &l.width) != 1 || TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &l.height) != 1) {
        why = "the picture has no width or height";
        return false;
    }
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &l.bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &l.compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &l.photometric) != 1) {
        l.photometric = l.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    }
    l.orientation = Placement::taken(orientation);
    l.tiled = TIFFIsTiled(tiff) != 0;

    const std::string claim = std::to_string(l.width) + " x " + std::to_string(l.height) + " TIFF with " +
                              std::to_string(l.samples) + " samples of " + std::to_string(l.bits) + " bits";
    if (sampleFormat != SAMPLEFORMAT_UINT) {
        why = claim + ": sample format " + std::to_string(sampleFormat) + " (only unsigned integers are taken)";
        return false;
    }
    if (l.bits != 8 && l.bits != 16) {
        why = claim + ": only 8 or 16 bits a sample are taken";
        return false;
    }
    const bool colour = l.photometric == PHOTOMETRIC_RGB && l.samples >= 3;
    const bool palette = l.photometric == PHOTOMETRIC_PALETTE && l.samples >= 1 && l.bits == 8;
    if (!(l.grey() && l.samples >= 1) && !colour && !palette) {
        why = claim + ": photometric interpretation " + std::to_string(l.photometric) +
              " (grey, RGB and 8-bit palette are taken)";
        return false;
    }
    if (compressionName(l.compression) == nullptr || TIFFIsCODECConfigured(l.compression) == 0) {
        why = claim + ": compression " + std::to_string(l.compression) + " (stored, LZW, Deflate and PackBits are taken)";
        return false;
    }
    const int bitCount = colour || palette ? 24 : 8;
    if (!decodable(l.width, l.height, bitCount, 0, false)) {
        why = "header claims a " + claim + "; more than " + std::to_string(largestSide) + " pixels on a side or " +
              std::to_string(largestDecodedBytes >> 20) + " MB decoded is refused";
        return false;
    }
    if (l.tiled) {
        if (TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &l.blockWidth) != 1 ||
            TIFFGetField(tiff, TIFFTAG_TILELENGTH, &l.blockHeight) != 1 || l.blockWidth == 0 || l.blockHeight == 0) {
            why = claim + ": tiles without a size";
            return false;
        }
    } else {
        l.blockWidth = l.width;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &l.blockHeight);
        if (l.blockHeight == 0 || l.blockHeight > l.height) {
            l.blockHeight = l.height;
        }
    }
    return true;
}

// Rows of samples as the file stores them, read one band (a strip, or a row of tiles) at a time;
// strips of interleaved samples go row by row.
class RowSource {
public:
    RowSource(TIFF* tiff, const Layout& l) : tiff_(tiff), l_(l) {
        planes_ = l.planar == PLANARCONFIG_SEPARATE ? l.samples : 1;
        perPlane_ = l.planar == PLANARCONFIG_SEPARATE ? 1 : l.samples;
        bytes_ = l.bits / 8;
        byRow_ = !l.tiled && planes_ == 1;
        bandRows_ = byRow_ ? 1 : l.blockHeight;
        const std::uint64_t across = l.tiled ? (std::uint64_t{l.width} + l.blockWidth - 1) / l.blockWidth * l.blockWidth
                                             : l.width;
        bandStride_ = across * perPlane_ * bytes_;
    }

    // Bytes held besides the bitmap.
    std::uint64_t bandBytes() const {
        const std::uint64_t block = l_.tiled ? static_cast<std::uint64_t>(TIFFTileSize64(tiff_)) : 0;
        const std::uint64_t scanline = byRow_ ? static_cast<std::uint64_t>(TIFFScanlineSize64(tiff_)) : 0;
        return bandStride_ * bandRows_ * planes_ + block + scanline;
    }

    bool allocate() {
        try {
            band_.assign(static_cast<std::size_t>(bandStride_ * bandRows_ * planes_), 0);
            if (l_.tiled) {
                block_.assign(static_cast<std::size_t>(TIFFTileSize64(tiff_)), 0);
            }
            if (byRow_) {
                band_.assign(std::max<std::size_t>(band_.size(), static_cast<std::size_t>(TIFFScanlineSize64(tiff_))), 0);
            }
            return true;
        } catch (...) {
            return false;
        }
    }

    // Reads the band holding row y when needed; false when the data breaks.
    bool load(std::uint32_t y) {
        if (byRow_) {
            return TIFFReadScanline(tiff_, band_.data(), y, 0) == 1;
        }
        if (y >= bandTop_ && y < bandTop_ + bandRows_ && loaded_) {
            return true;
        }
        bandTop_ = y / bandRows_ * bandRows_;
        loaded_ = true;
        const std::uint32_t rows = std::min(bandRows_, l_.height - bandTop_);
        for (std::uint16_t plane = 0; plane < planes_; ++plane) {
            unsigned char* planeBand = band_.data() + bandStride_ * bandRows_ * plane;
            if (!l_.tiled) {
                const tmsize_t want = static_cast<tmsize_t>(bandStride_ * rows);
                if (TIFFReadEncodedStrip(tiff_, TIFFComputeStrip(tiff_, bandTop_, plane), planeBand, want) != want) {
                    return false;
                }
                continue;
            }
            const std::uint64_t tileRowBytes = std::uint64_t{l_.blockWidth} * perPlane_ * bytes_;
            for (std::uint32_t x = 0; x < l_.width; x += l_.blockWidth) {
                const tmsize_t got = TIFFReadEncodedTile(tiff_, TIFFComputeTile(tiff_, x, bandTop_, 0, plane),
                                                         block_.data(), static_cast<tmsize_t>(block_.size()));
                if (got != static_cast<tmsize_t>(block_.size())) {
                    return false;
                }
                for (std::uint32_t r = 0; r < rows; ++r) {
                    std::memcpy(planeBand + bandStride_ * r + std::uint64_t{x} * perPlane_ * bytes_,
                                block_.data() + tileRowBytes * r, static_cast<std::size_t>(tileRowBytes));
                }
            }
        }
        return true;
    }

    // Sample c of pixel x in row y (loaded), as 16 bits or 8 bits as stored.
    const unsigned char* rowOfPlane(std::uint32_t y, std::uint16_t plane) const {
        const std::uint32_t r = byRow_ ? 0 : y - bandTop_;
        return band_.data() + bandStride_ * bandRows_ * plane + bandStride_ * r;
    }
    std::uint16_t planes() const { return planes_; }
    std::uint16_t perPlane() const { return perPlane_; }

private:
    TIFF* tiff_;
    const Layout& l_;
    std::uint16_t planes_ = 1;
    std::uint16_t perPlane_ = 1;
    std::uint32_t bytes_ = 1;
    bool byRow_ = true;
    std::uint32_t bandRows_ = 1;
    std::uint64_t bandStride_ = 0;
    std::uint32_t bandTop_ = 0;
    bool loaded_ = false;
    std::vector<unsigned char> band_;
    std::vector<unsigned char> block_;
};

// Sample c of pixel x of a loaded row, made 8-bit.
unsigned char sampleAt(const RowSource& source, const Layout& l, std::uint32_t y, std::uint32_t x, std::uint16_t c) {
    const bool planes = source.planes() > 1;
    const unsigned char* row = source.rowOfPlane(y, planes ? c : 0);
    const std::size_t index = planes ? x : std::size_t{x} * source.perPlane() + c;
    if (l.bits == 8) {
        return row[index];
    }
    std::uint16_t v = 0;
    std::memcpy(&v, row + 2 * index, 2);  // libtiff hands 16-bit samples over in the machine's order
    return to8(v);
}

// One row of interleaved grey or RGB samples into grey or blue, green, red: the common case, kept tight.
template <typename Sample>
void interleavedRowOf(const unsigned char* samples, const Layout& l, unsigned char* out) {
    const auto eight = [](const unsigned char* at) -> unsigned char {
        if constexpr (sizeof(Sample) == 1) {
            return *at;
        } else {
            std::uint16_t v = 0;
            std::memcpy(&v, at, 2);
            return to8(v);
        }
    };
    const std::size_t step = std::size_t{l.samples} * sizeof(Sample);
    if (l.photometric == PHOTOMETRIC_RGB) {
        for (std::uint32_t x = 0; x < l.width; ++x, samples += step, out += 3) {
            out[0] = eight(samples + 2 * sizeof(Sample));
            out[1] = eight(samples + sizeof(Sample));
            out[2] = eight(samples);
        }
        return;
    }
    const bool inverted = l.photometric == PHOTOMETRIC_MINISWHITE;
    for (std::uint32_t x = 0; x < l.width; ++x, samples += step) {
        const unsigned char v = eight(samples);
        *out++ = inverted ? static_cast<unsigned char>(255 - v) : v;
    }
}

void interleavedRow(const unsigned char* samples, const Layout& l, unsigned char* out) {
    if (l.bits == 8) {
        interleavedRowOf<std::uint8_t>(samples, l, out);
    } else {
        interleavedRowOf<std::uint16_t>(samples, l, out);
    }
}

}  // namespace

bool decodeTiff(const char* path, Dib& dib, std::string& why) {
    std::string firstError;
    std::unique_ptr<TIFFOpenOptions, FreeOptions> options(TIFFOpenOptionsAlloc());
    if (!options) {
        why = "libtiff could not start";
        return false;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), noteError, &firstError);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), ignoreWarning, nullptr);
    // No single allocation of libtiff beyond what a picture may take: tags that claim huge arrays
    // are refused by libtiff itself.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(largestDecodedBytes));
    // "m": read, not map, so that the file's pages are not counted as the decode's memory.
    std::unique_ptr<TIFF, CloseTiff> tiff(TIFFOpenExt(path, "rm", options.get()));
    if (!tiff) {
        why = "the TIFF cannot be opened: " + firstError;
        return false;
    }
    Layout l;
    if (!readLayout(tiff.get(), l, why)) {
        return false;
    }
    const bool colour = l.photometric == PHOTOMETRIC_RGB;
    const bool palette = l.photometric == PHOTOMETRIC_PALETTE;
    const int bitCount = colour || palette ? 24 : 8;
    const int pixelBytes = bitCount / 8;
    const std::string claim = std::to_string(l.width) + " x " + std::to_string(l.height) + " " +
                              compressionName(l.compression) + " TIFF" +
                              (l.tiled ? " in tiles of " + std::to_string(l.blockWidth) + " x " +
                                             std::to_string(l.blockHeight)
                                       : std::string());

    // Tiles are decoded whole, the parts beyond the picture's edge too: the file must hold them all.
    const std::uint64_t across = (std::uint64_t{l.width} + l.blockWidth - 1) / l.blockWidth * l.blockWidth;
    const std::uint64_t down = l.tiled ? (std::uint64_t{l.height} + l.blockHeight - 1) / l.blockHeight * l.blockHeight
                                       : l.height;
    const std::uint64_t claimed = across * down * l.samples * (l.bits / 8);
    const long long size = fileBytes(path);
    if (size < 0 || !fileCanHold(static_cast<std::uint64_t>(size), claimed, expansionOf(l.compression))) {
        why = "header claims a " + claim + " (" + std::to_string(claimed) + " bytes of samples) from a " +
              std::to_string(size) + " byte file";
        return false;
    }

    RowSource source(tiff.get(), l);
    const Placement placement{l.orientation, l.width, l.height, pixelBytes};
    if (bmpRowStride(placement.uprightWidth(), bitCount) * placement.uprightHeight() + source.bandBytes() >
        largestDecodedBytes) {
        why = claim + ": its strips or tiles with the picture need more than " +
              std::to_string(largestDecodedBytes >> 20) + " MB";
        return false;
    }

    std::uint16_t* map[3] = {nullptr, nullptr, nullptr};
    if (palette && TIFFGetField(tiff.get(), TIFFTAG_COLORMAP, &map[0], &map[1], &map[2]) != 1) {
        why = claim + ": a palette picture without its colour map";
        return false;
    }
    if (!source.allocate() || !allocateBits(dib, placement, bitCount)) {
        why = claim + ": no memory for the picture";
        dib.bits.reset();
        return false;
    }

    std::vector<unsigned char> row(std::size_t{l.width} * static_cast<std::size_t>(pixelBytes));
    for (std::uint32_t y = 0; y < l.height; ++y) {
        if (!source.load(y)) {
            why = claim + ": the data breaks at row " + std::to_string(y) + (firstError.empty() ? "" : ": " + firstError);
            dib.bits.reset();
            return false;
        }
        // Rows that stay whole are made in place; the others are placed pixel by pixel afterwards.
        unsigned char* out = placement.rowsStayWhole() ? placement.wholeRow(dib, y) : row.data();
        if (source.planes() == 1 && !palette) {
            interleavedRow(source.rowOfPlane(y, 0), l, out);
        } else {
            for (std::uint32_t x = 0; x < l.width; ++x) {
                if (palette) {
                    const unsigned char index = sampleAt(source, l, y, x, 0);
                    *out++ = to8(map[2][index]);
                    *out++ = to8(map[1][index]);
                    *out++ = to8(map[0][index]);
                } else if (colour) {
                    *out++ = sampleAt(source, l, y, x, 2);
                    *out++ = sampleAt(source, l, y, x, 1);
                    *out++ = sampleAt(source, l, y, x, 0);
                } else {
                    const unsigned char v = sampleAt(source, l, y, x, 0);
                    *out++ = l.photometric == PHOTOMETRIC_MINISWHITE ? static_cast<unsigned char>(255 - v) : v;
                }
            }
        }
        if (!placement.rowsStayWhole()) {
            placement.putRow(dib, y, row.data());
        }
    }
    return true;
}

}  // namespace imgctl
