// The PNG reader of imgctl over libpng: the file is decoded straight into the BMP rows, libpng turning
// palette, 16-bit samples, alpha and the colour order into what the BMP holds, so the decoded bitmap is
// the only picture memory, interlaced files included.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "imgctl/dib.h"

namespace imgctl {
namespace {

// Everything one decode holds, owned by decodePng: the longjmp out of libpng never skips its
// clean-up, and nothing the clean-up needs lives in a local of the function holding the setjmp.
struct PngDecoding {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    png_bytep* rows = nullptr;
    std::string* why = nullptr;
    std::string claim;  // what the header claims, for the diagnostics
};

[[noreturn]] void leaveDecode(png_structp png, png_const_charp message) {
    auto* d = static_cast<PngDecoding*>(png_get_error_ptr(png));
    try {
        *d->why = std::string("the PNG data breaks: ") + message;
    } catch (...) {
    }
    png_longjmp(png, 1);
}

// Warnings leave the picture whole (an ancillary chunk with a bad checksum is skipped); data that is
// lost always comes as an error.
void ignoreWarning(png_structp, png_const_charp) {}

const char* colourName(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return "grey";
        case PNG_COLOR_TYPE_GRAY_ALPHA: return "grey+alpha";
        case PNG_COLOR_TYPE_RGB: return "RGB";
        case PNG_COLOR_TYPE_RGB_ALPHA: return "RGBA";
        case PNG_COLOR_TYPE_PALETTE: return "palette";
        default: return "unknown colour";
    }
}

int channelsOf(int colourType) {
    switch (colourType) {
        case PNG_COLOR_TYPE_GRAY: return 1;
        case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
        case PNG_COLOR_TYPE_RGB: return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
        default: return 1;
    }
}

// After a longjmp this function only returns: what the clean-up needs lives in d.
bool decodeInto(PngDecoding& d, const char* path, Dib& dib, std::string& why) {
    if (setjmp(png_jmpbuf(d.png)) != 0) {
        return false;
    }
    png_init_io(d.png, d.file);
    png_set_sig_bytes(d.png, 8);
    // Only the picture is read: its header, palette, transparency and data. Every other chunk (texts,
    // colour profiles, EXIF) is skipped unread, so that a compressed one cannot inflate into memory: a
    // few kilobytes of zTXt or iCCP would otherwise become megabytes each, kept until the end.
    png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(d.png, d.info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    png_get_IHDR(d.png, d.info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
    const std::string& claim = d.claim;
    d.claim = std::to_string(width) + " x " + std::to_string(height) + " " + colourName(colourType) +
              " PNG with " + std::to_string(depth) + " bits a sample";

    // Samples of 8 or 16 bits; palette indices of any depth, since the palette's colours are 8-bit.
    const bool palette = colourType == PNG_COLOR_TYPE_PALETTE;
    if (!palette && depth != 8 && depth != 16) {
        why = claim + ": only 8 or 16 bits a sample are taken";
        return false;
    }
    const bool grey = colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA;
    const int bitCount = grey ? 8 : 24;
    if (!decodable(width, height, bitCount, 0, false)) {
        why = "header claims a " + claim + "; more than " + std::to_string(largestSide) +
              " pixels on a side or " + std::to_string(largestDecodedBytes >> 20) + " MB decoded is refused";
        return false;
    }
    // The filtered rows that the compressed stream must yield.
    const std::uint64_t rowBytes = (std::uint64_t{width} * static_cast<std::uint64_t>(channelsOf(colourType)) *
                                        static_cast<std::uint64_t>(depth) + 7) / 8 + 1;
    const long long size = fileBytes(path);
    if (size < 0 || !fileCanHold(static_cast<std::uint64_t>(size), rowBytes * height, deflateExpansion)) {
        why = "header claims a " + claim + " (" + std::to_string(rowBytes * height) + " bytes of rows) from a " +
              std::to_string(size) + " byte file";
        return false;
    }

    if (palette) {
        png_set_palette_to_rgb(d.png);
    }
    if (depth == 16) {
        png_set_scale_16(d.png);  // (v x 255 + 32767) / 65535
    }
    // Alpha is ignored, and so is a transparent colour: the picture is composited on nothing.
    png_set_strip_alpha(d.png);
    if (!grey) {
        png_set_bgr(d.png);
    }
    png_set_interlace_handling(d.png);
    png_read_update_info(d.png, d.info);
    const std::uint64_t pixelBytes = grey ? 1 : 3;
    if (png_get_rowbytes(d.png, d.info) != pixelBytes * width) {
        why = claim + ": the rows do not come out as " + std::to_string(pixelBytes * 8) + "-bit pixels";
        return false;
    }

    Placement placement{1, width, height, static_cast<int>(pixelBytes)};
    if (!allocateBits(dib, placement, bitCount)) {
        why = claim + ": no memory for the picture";
        return false;
    }
    d.rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (d.rows == nullptr) {
        why = claim + ": no memory for the row table";
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        d.rows[y] = placement.wholeRow(dib, y);
    }
    png_read_image(d.png, d.rows);
    // To the end of the file: a file cut short after the picture data, or a broken checksum there,
    // is refused as a JPEG without its end marker is.
    png_read_end(d.png, nullptr);
    return true;
}

}  // namespace

bool decodePng(const char* path, Dib& dib, std::string& why) {
    PngDecoding d;
    d.why = &why;
    d.file = std::fopen(path, "rb");
    if (d.file == nullptr) {
        why = "the file cannot be opened";
        return false;
    }
    png_byte signature[8] = {};
    bool decoded = false;
    if (std::fread(signature, 1, sizeof signature, d.file) != sizeof signature || png_sig_cmp(signature, 0, 8) != 0) {
        why = "the file does not start with the PNG signature";
    } else {
        d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, leaveDecode, ignoreWarning);
        d.info = d.png != nullptr ? png_create_info_struct(d.png) : nullptr;
        if (d.info == nullptr) {
            why = "libpng could not start";
        } else {
            decoded = decodeInto(d, path, dib, why);
        }
    }
    png_destroy_read_struct(d.png != nullptr ? &d.png : nullptr, d.info != nullptr ? &d.info : nullptr, nullptr);
    std::free(d.rows);
    std::fclose(d.file);
    if (!decoded) {
        dib.bits.reset();
    }
    return decoded;
}

}  // namespace imgctl
