// What the photo harnesses compare imgctl's BMP with: each file decoded by its own library through a
// road of our own (libjpeg's scanlines, libpng's whole-picture read, libtiff's tags), then stood
// upright as its orientation tag says, by a turn written here apart from imgctl's.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace lumik::fuzz {

// A picture as rows of pixels, top row first, bytesPerPixel bytes each (1 grey; 3 blue, green, red).
struct Rows {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bytesPerPixel = 3;
    std::vector<std::uint8_t> bytes;
    const std::uint8_t* row(std::uint32_t y) const {
        return bytes.data() + std::size_t{width} * static_cast<std::size_t>(bytesPerPixel) * y;
    }
};

// The upright picture of stored rows under an orientation tag (1 to 8; any other value leaves it as
// stored): 2 mirrored, 3 turned half round, 4 upside down, 5 mirrored along the diagonal, 6 a quarter
// turn clockwise, 7 mirrored along the other diagonal, 8 a quarter turn the other way.
inline Rows upright(const Rows& stored, int orientation) {
    const bool across = orientation >= 5 && orientation <= 8;
    Rows out;
    out.width = across ? stored.height : stored.width;
    out.height = across ? stored.width : stored.height;
    out.bytesPerPixel = stored.bytesPerPixel;
    out.bytes.resize(stored.bytes.size());
    const auto pb = static_cast<std::size_t>(stored.bytesPerPixel);
    const std::uint32_t w = stored.width;
    const std::uint32_t h = stored.height;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t ux = x;
            std::uint32_t uy = y;
            switch (orientation) {
                case 2: ux = w - 1 - x; break;
                case 3: ux = w - 1 - x; uy = h - 1 - y; break;
                case 4: uy = h - 1 - y; break;
                case 5: ux = y; uy = x; break;
                case 6: ux = h - 1 - y; uy = x; break;
                case 7: ux = h - 1 - y; uy = w - 1 - x; break;
                case 8: ux = y; uy = w - 1 - x; break;
                default: break;
            }
            std::memcpy(out.bytes.data() + (std::size_t{out.width} * uy + ux) * pb,
                        stored.bytes.data() + (std::size_t{w} * y + x) * pb, pb);
        }
    }
    return out;
}

// The orientation of an EXIF block ("Exif\0\0", then a TIFF header and its first directory): the first
// entry tagged 0x0112 of type SHORT; 1 when there is none, the block breaks off or the value is not
// 1 to 8.
inline int exifOrientationOf(const std::uint8_t* data, std::size_t size) {
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0) {
        return 1;
    }
    const std::uint8_t* t = data + 6;
    const std::size_t n = size - 6;
    const bool big = t[0] == 'M' && t[1] == 'M';
    if (!big && !(t[0] == 'I' && t[1] == 'I')) {
        return 1;
    }
    const auto number = [&](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v = big ? v << 8 | t[at + static_cast<std::size_t>(i)]
                    : v | static_cast<std::uint32_t>(t[at + static_cast<std::size_t>(i)]) << (8 * i);
        }
        return v;
    };
    const std::size_t directory = number(4, 4);
    if (directory + 2 > n) {
        return 1;
    }
    const std::uint32_t entries = number(directory, 2);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + std::size_t{12} * i;
        if (entry + 12 > n) {
            return 1;
        }
        if (number(entry, 2) == 0x0112 && number(entry + 2, 2) == 3) {
            const std::uint32_t value = number(entry + 8, 2);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
        }
    }
    return 1;
}

// ---- JPEG: libjpeg's own decode, for the colour spaces imgctl passes on unchanged.

struct JpegReference {
    bool decoded = false;
    bool colour = false;  // JCS_YCbCr or JCS_RGB, decoded to blue, green, red
    bool grey = false;
    std::uint32_t declaredWidth = 0, declaredHeight = 0;
    int orientation = 1;  // of the first APP1 marker
    Rows picture;         // upright
};

namespace detail {
struct JpegEscape {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
inline void jpegEscape(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegEscape*>(info->err)->jump, 1); }
inline void jpegQuiet(j_common_ptr, int) {}
}  // namespace detail

inline void decodeJpegReference(const std::uint8_t* data, std::size_t size, JpegReference& out) {
    jpeg_decompress_struct info{};
    detail::JpegEscape errors{};
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = detail::jpegEscape;
    errors.pub.emit_message = detail::jpegQuiet;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        out.decoded = false;
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&info, TRUE);
    out.grey = info.jpeg_color_space == JCS_GRAYSCALE;
    out.colour = info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB;
    out.declaredWidth = info.image_width;
    out.declaredHeight = info.image_height;
    for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
        if (m->marker == JPEG_APP0 + 1) {
            out.orientation = exifOrientationOf(m->data, m->data_length);
            break;
        }
    }
    if (!out.grey && !out.colour) {
        jpeg_destroy_decompress(&info);
        return;
    }
    info.out_color_space = out.grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    Rows stored;
    stored.width = info.output_width;
    stored.height = info.output_height;
    stored.bytesPerPixel = out.grey ? 1 : 3;
    const std::size_t rowBytes = std::size_t{stored.width} * static_cast<std::size_t>(stored.bytesPerPixel);
    stored.bytes.resize(rowBytes * stored.height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = stored.bytes.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out.picture = upright(stored, out.orientation);
    out.decoded = true;
}

// ---- PNG: libpng's whole-picture read with its high-level transforms: palette and grey expanded,
// 16 bits scaled, alpha stripped, colour as blue, green, red.

namespace detail {
inline void pngEscape(png_structp png, png_const_charp) { png_longjmp(png, 1); }
inline void pngQuiet(png_structp, png_const_charp) {}
}  // namespace detail

inline bool decodePngReference(const std::string& path, Rows& out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, detail::pngEscape, detail::pngQuiet);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool decoded = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_png(png, info,
                     PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_SCALE_16 | PNG_TRANSFORM_STRIP_ALPHA | PNG_TRANSFORM_BGR,
                     nullptr);
        const int channels = png_get_channels(png, info);
        out.width = png_get_image_width(png, info);
        out.height = png_get_image_height(png, info);
        out.bytesPerPixel = channels;
        if (channels == 1 || channels == 3) {
            png_bytepp rows = png_get_rows(png, info);
            const std::size_t rowBytes = std::size_t{out.width} * static_cast<std::size_t>(channels);
            out.bytes.resize(rowBytes * out.height);
            for (std::uint32_t y = 0; y < out.height; ++y) {
                std::memcpy(out.bytes.data() + rowBytes * y, rows[y], rowBytes);
            }
            decoded = true;
        }
    }
    png_destroy_read_struct(png != nullptr ? &png : nullptr, info != nullptr ? &info : nullptr, nullptr);
    std::fclose(file);
    return decoded;
}

// ---- TIFF: what the first directory's tags claim.

struct TiffClaim {
    bool read = false;
    std::uint32_t width = 0, height = 0;
    int orientation = 1;
    bool colour = false;  // RGB or palette: a 24-bit BMP
};

inline TiffClaim tiffClaim(const std::string& path) {
    TiffClaim claim;
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TIFF* tiff = TIFFOpen(path.c_str(), "rm");
    if (tiff == nullptr) {
        return claim;
    }
    std::uint16_t orientation = 1;
    std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    std::uint16_t samples = 1;
    claim.read = TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &claim.width) == 1 &&
                 TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &claim.height) == 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric) != 1) {
        photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    }
    claim.orientation = orientation >= 1 && orientation <= 8 ? orientation : 1;
    claim.colour = photometric == PHOTOMETRIC_RGB || photometric == PHOTOMETRIC_PALETTE;
    TIFFClose(tiff);
    return claim;
}

}  // namespace lumik::fuzz
