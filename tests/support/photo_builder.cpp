/*
 * Makes image files for tests in two ways. Sample grids and pictures go to disk through libpng,
 * libtiff and libjpeg, with the look structures choosing the options of a PNG or TIFF. Other
 * functions build bytes by hand: pieces that a test joins into a PNG, a whole TIFF, or an EXIF
 * block that writeJpeg can take as its marker. TIFF and EXIF bytes are little-endian and PNG
 * integers big-endian, so the two kinds of byte helper must not be mixed. A caller of tiffBytes
 * gets its strip offsets from tiffDataOffset, asked with the same number of entries.
 */
#include "tests/support/photo_builder.h"

#include <cstdio>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace lumik::testing {

Samples patternedSamples(int width, int height, int channels, int depth) {
    Samples s(width, height, channels);
    // The largest value of the depth: 255 for 8 bits, 65535 for 16, which is the most a stored
    // sample can hold.
    const std::uint32_t top = (1u << depth) - 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // A spread of values: corners at the extremes, everything else scattered by a hash.
                std::uint32_t v = static_cast<std::uint32_t>(x * 7919 + y * 104729 + c * 1299709) * 2654435761u;
                // The low bits of a product depend on the low bits of its factors alone, so the
                // shift drops the weakest ones. The remainder then keeps v within 0..top.
                v = (v >> 7) % (top + 1);
                if (x == 0 && y == 0) v = 0;
                // Comes after the zero corner, so a picture of one pixel holds top, not 0.
                if (x == width - 1 && y == height - 1) v = top;
                s.at(x, y, c) = static_cast<std::uint16_t>(v);
            }
        }
    }
    return s;
}

void writePng(const std::string& path, const Samples& samples, const PngLook& look) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With no error handler given, libpng reports a failure by jumping back to this point, where
    // the structures and the file are released before the throw.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        throw std::runtime_error("libpng could not write " + path);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(samples.width), static_cast<png_uint_32>(samples.height),
                 look.depth, look.colourType, look.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (const Pixel& p : look.palette) palette.push_back(png_color{p.red, p.green, p.blue});
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // The list may be shorter than the palette: PNG takes the entries beyond it as opaque.
    if (!look.paletteAlpha.empty()) {
        png_set_tRNS(png, info, look.paletteAlpha.data(), static_cast<int>(look.paletteAlpha.size()), nullptr);
    }
    png_write_info(png, info);
    // The rows below hold one byte per sample even at depths 1, 2 and 4; libpng packs them. Row
    // transformations such as this one are set after png_write_info and before the first row.
    if (look.depth < 8) png_set_packing(png);
    if (look.depth == 16) png_set_swap(png);  // rows below are in the machine's order
    const int bytes = look.depth == 16 ? 2 : 1;
    // The whole picture stays in memory because png_write_image takes pointers to all rows at once
    // and goes over them again for the Adam7 passes. The outer vector has its full size from the
    // start, so the collected pointers stay valid.
    std::vector<std::vector<png_byte>> rows(static_cast<std::size_t>(samples.height));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < samples.height; ++y) {
        auto& row = rows[static_cast<std::size_t>(y)];
        row.resize(static_cast<std::size_t>(samples.width) * samples.channels * bytes);
        for (int x = 0; x < samples.width; ++x) {
            for (int c = 0; c < samples.channels; ++c) {
                const std::uint16_t v = samples.at(x, y, c);
                const std::size_t i = (static_cast<std::size_t>(x) * samples.channels + c) * bytes;
                if (bytes == 2) {
                    // Low byte first: 0x1234 is laid down as 34 12, and the swap set above turns
                    // it into the 12 34 that PNG stores.
                    row[i] = static_cast<png_byte>(v);
                    row[i + 1] = static_cast<png_byte>(v >> 8);
                } else {
                    row[i] = static_cast<png_byte>(v);
                }
            }
        }
        pointers.push_back(row.data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

namespace {

// Writes one picture into the file's current directory: first the tags, then the pixels as strips
// or tiles. The tags must come first, since libtiff lays out and encodes the pixel data by them.
void writeDirectory(TIFF* tiff, const Samples& samples, const TiffLook& look) {
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(samples.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(samples.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(samples.channels));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(look.bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, look.sampleFormat);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, look.photometric);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, look.compression);
    // With a single channel both layouts hold the same data, so the request for planes is dropped.
    const bool planes = look.planes && samples.channels > 1;
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    if (look.orientation != 0) TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(look.orientation));
    if (look.extraSamples > 0) {
        // The extra samples are counted within samples.channels, not added to it: RGB with alpha
        // has 4 channels and extraSamples 1.
        std::vector<std::uint16_t> kinds(static_cast<std::size_t>(look.extraSamples), EXTRASAMPLE_UNASSALPHA);
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(look.extraSamples), kinds.data());
    }
    if (!look.colourMap.empty()) {
        // The map is three equal runs, one after another: for 8 bits 768 entries, with green
        // starting at 256 and blue at 512. libtiff reads 2^bits entries from each pointer, so the
        // map must be that long and the bit depth must already be set.
        const std::size_t n = look.colourMap.size() / 3;
        TIFFSetField(tiff, TIFFTAG_COLORMAP, look.colourMap.data(), look.colourMap.data() + n, look.colourMap.data() + 2 * n);
    }
    if (look.tiled) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, look.tileSize);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, look.tileSize);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, look.rowsPerStrip);
    }

    const int bytes = (look.bits + 7) / 8;
    // Separate planes are written as several one-sample pictures: RGB gives perPlane 1 and
    // planeCount 3, while the interleaved layout gives 3 and 1.
    const int perPlane = planes ? 1 : samples.channels;
    const int planeCount = planes ? samples.channels : 1;
    // One sample, stored as the file's bits ask (only whole bytes here: 8, 16, 32 bits).
    auto put = [&](std::vector<std::uint8_t>& to, std::size_t at, std::uint32_t v) {
        for (int b = 0; b < bytes; ++b) to[at * bytes + b] = static_cast<std::uint8_t>(v >> (8 * b));
    };
    if (!look.tiled) {
        std::vector<std::uint8_t> row(static_cast<std::size_t>(samples.width) * perPlane * bytes);
        for (int plane = 0; plane < planeCount; ++plane) {
            for (int y = 0; y < samples.height; ++y) {
                for (int x = 0; x < samples.width; ++x) {
                    for (int c = 0; c < perPlane; ++c) {
                        put(row, static_cast<std::size_t>(x) * perPlane + c, samples.at(x, y, planes ? plane : c));
                    }
                }
                // Rows go in ascending order within a plane, because libtiff cannot write the rows
                // of a compressed strip at random.
                if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), static_cast<std::uint16_t>(plane)) != 1) {
                    throw std::runtime_error("libtiff could not write a row");
                }
            }
        }
        return;
    }
    const std::uint32_t t = look.tileSize;
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(t) * t * perPlane * bytes);
    for (int plane = 0; plane < planeCount; ++plane) {
        for (std::uint32_t ty = 0; ty < static_cast<std::uint32_t>(samples.height); ty += t) {
            for (std::uint32_t tx = 0; tx < static_cast<std::uint32_t>(samples.width); tx += t) {
                // The buffer is reused and tiles at the right and bottom edges are filled in part.
                // At width 20 and tile size 16 the second tile holds columns 16 to 19, and without
                // this the other 12 would repeat the tile before.
                std::fill(tile.begin(), tile.end(), 0);
                for (std::uint32_t y = 0; y < t && ty + y < static_cast<std::uint32_t>(samples.height); ++y) {
                    for (std::uint32_t x = 0; x < t && tx + x < static_cast<std::uint32_t>(samples.width); ++x) {
                        for (int c = 0; c < perPlane; ++c) {
                            put(tile, (static_cast<std::size_t>(y) * t + x) * perPlane + c,
                                samples.at(static_cast<int>(tx + x), static_cast<int>(ty + y), planes ? plane : c));
                        }
                    }
                }
                // Success returns a byte count and failure -1, unlike the scanline call, which
                // returns 1 on success.
                if (TIFFWriteTile(tiff, tile.data(), tx, ty, 0, static_cast<std::uint16_t>(plane)) < 0) {
                    throw std::runtime_error("libtiff could not write a tile");
                }
            }
        }
    }
}

// Overwrites bytes in place, so the buffer must already reach past at + 1; the append helpers are
// the ones that grow it.
void putLe16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32le(Bytes& b, std::size_t at, std::uint32_t v) {
    putLe16(b, at, v);
    putLe16(b, at + 2, v >> 16);
}
void append32be(Bytes& b, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

void writeTiff(const std::string& path, const Samples& samples, const TiffLook& look, const Samples* secondPage) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (tiff == nullptr) throw std::runtime_error("cannot write " + path);
    writeDirectory(tiff, samples, look);
    if (secondPage != nullptr) {
        // Finishes the first page and starts an empty directory, so the second call sets all the
        // tags again, from the same look. TIFFClose writes out the directory that is still open.
        TIFFWriteDirectory(tiff);
        writeDirectory(tiff, *secondPage, look);
    }
    TIFFClose(tiff);
}

Bytes pngSignature() { return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}; }

void appendPngChunk(Bytes& file, const char type[4], const Bytes& data) {
    append32be(file, static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so these two are joined first.
    // The length counts the data alone: an empty chunk says 0 and takes 12 bytes.
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    file.insert(file.end(), typed.begin(), typed.end());
    append32be(file, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// Values are written as given, with no check that they fit together, so a test can describe a
// picture that its data does not match.
Bytes pngHeader(std::uint32_t width, std::uint32_t height, int depth, int colourType, int compression, int interlace) {
    Bytes b;
    append32be(b, width);
    append32be(b, height);
    b.push_back(static_cast<std::uint8_t>(depth));
    b.push_back(static_cast<std::uint8_t>(colourType));
    b.push_back(static_cast<std::uint8_t>(compression));
    b.push_back(0);  // filter method
    b.push_back(static_cast<std::uint8_t>(interlace));
    return b;
}

Bytes deflated(const Bytes& data) {
    // Room for the worst case, since small or random data can grow when compressed. compress then
    // replaces size with the length it really used, and the resize below cuts the rest.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress(out.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK) {
        throw std::runtime_error("zlib could not compress");
    }
    out.resize(size);
    return out;
}

std::uint32_t tiffDataOffset(std::size_t entryCount) {
    // Header, entry count, 12 bytes for an entry and the next directory's offset: 10 entries give
    // 8 + 2 + 120 + 4 = 134.
    return static_cast<std::uint32_t>(8 + 2 + 12 * entryCount + 4);
}

Bytes tiffBytes(const std::vector<TiffEntry>& entries, const Bytes& data) {
    std::vector<TiffEntry> sorted = entries;
    // TIFF wants entries in ascending tag order. Sorting a copy lets the caller list them in
    // another order.
    std::sort(sorted.begin(), sorted.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    // The zero fill matters: the last four bytes before the data are left untouched and say that
    // no directory follows.
    Bytes b(tiffDataOffset(sorted.size()), 0);
    b[0] = 'I';
    b[1] = 'I';
    putLe16(b, 2, 42);
    put32le(b, 4, 8);
    putLe16(b, 8, static_cast<std::uint32_t>(sorted.size()));
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const std::size_t at = 10 + 12 * i;
        putLe16(b, at, sorted[i].tag);
        putLe16(b, at + 2, sorted[i].type);
        put32le(b, at + 4, sorted[i].count);
        // A lone SHORT takes the first two bytes of the value field and leaves the others zero.
        // Two SHORTs come already packed by the caller, the first in the low half: 0x00080010
        // means 16, then 8.
        if (sorted[i].type == 3 && sorted[i].count == 1) {
            putLe16(b, at + 8, sorted[i].value);
        } else {
            put32le(b, at + 8, sorted[i].value);
        }
    }
    // next directory: none
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

namespace {

void append16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void append32(Bytes& b, std::uint32_t v) {
    append16(b, v & 0xffff);
    append16(b, v >> 16);
}

// One directory at `start` (an offset in the TIFF block): its entries sorted by tag, the next
// directory's offset (none), then the values longer than four bytes.
Bytes exifDirectory(std::vector<ExifField> fields, std::uint32_t start) {
    std::sort(fields.begin(), fields.end(), [](const ExifField& a, const ExifField& b) { return a.tag < b.tag; });
    Bytes entries;
    Bytes data;
    // Offsets count from the start of the TIFF block, not of this directory: at start 8 with 3
    // fields the values begin at 8 + 2 + 36 + 4 = 50.
    const std::uint32_t dataStart = start + 2 + 12 * static_cast<std::uint32_t>(fields.size()) + 4;
    append16(entries, static_cast<std::uint32_t>(fields.size()));
    for (const ExifField& field : fields) {
        Bytes value;
        std::uint32_t count = 1;
        if (field.type == 2) {
            value.assign(field.text.begin(), field.text.end());
            value.push_back(0);
            count = static_cast<std::uint32_t>(value.size());
        } else if (field.type == 3) {
            append16(value, field.number);
        } else if (field.type == 4) {
            append32(value, field.number);
        } else {
            // Any type other than 2, 3 and 4 is written as a RATIONAL: two 32-bit numbers that
            // count as one value.
            append32(value, field.number);
            append32(value, field.denominator);
        }
        append16(entries, field.tag);
        append16(entries, field.type);
        // Replaces the stated count alone; the bytes written and their place stay those of the
        // real value.
        append32(entries, field.count != 0 ? field.count : count);
        // Up to four bytes sit in the entry itself, padded with zeros. With its NUL "abc" just
        // fits, while "abcd" needs five and goes to the data area.
        if (value.size() <= 4) {
            value.resize(4, 0);
            entries.insert(entries.end(), value.begin(), value.end());
        } else {
            // Must be taken before the value is appended, while the data's size is still where the
            // value will start.
            append32(entries, dataStart + static_cast<std::uint32_t>(data.size()));
            data.insert(data.end(), value.begin(), value.end());
            // Keeps the next value on an even offset, as TIFF asks. The padding is not part of the
            // count: a value of 5 bytes takes 6.
            if (data.size() % 2 != 0) data.push_back(0);
        }
    }
    append32(entries, 0);
    entries.insert(entries.end(), data.begin(), data.end());
    return entries;
}

}  // namespace

Bytes exifBlock(const std::vector<ExifField>& fields) {
    std::vector<ExifField> first, photo;
    for (const ExifField& field : fields) (field.photoDirectory ? photo : first).push_back(field);
    Bytes tiff{'I', 'I'};
    append16(tiff, 42);
    append32(tiff, 8);
    if (!photo.empty()) {
        // The pointer's value is known once the first directory's length is: it has one entry more.
        first.push_back({0x8769, 4, {}, 0, 1, false, 0});
        // Built once just to be measured. The pointer is a LONG held inside its entry, so putting
        // in the real number leaves the length as it is. The directory function sorts its own
        // copy, so the pointer is still the last element here.
        const std::uint32_t photoStart = 8 + static_cast<std::uint32_t>(exifDirectory(first, 8).size());
        first.back().number = photoStart;
    }
    const Bytes firstBytes = exifDirectory(first, 8);
    tiff.insert(tiff.end(), firstBytes.begin(), firstBytes.end());
    if (!photo.empty()) {
        // The block's size now equals the photoStart stored in the pointer, so nothing may be
        // inserted between the two directories.
        const Bytes photoBytes = exifDirectory(photo, static_cast<std::uint32_t>(tiff.size()));
        tiff.insert(tiff.end(), photoBytes.begin(), photoBytes.end());
    }
    // The offsets above count from the "II", so this prefix is added last and takes no part in
    // them.
    Bytes block{'E', 'x', 'i', 'f', 0, 0};
    block.insert(block.end(), tiff.begin(), tiff.end());
    return block;
}

void writeJpeg(const std::string& path, const Picture& picture, const Bytes& app1) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) throw std::runtime_error("cannot write " + path);
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Needs the input colour space set before it, and resets the other parameters, so the quality
    // has to follow it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    // libjpeg takes extra markers between the start of compression and the first row. A marker's
    // payload can be at most 65533 bytes.
    if (!app1.empty()) jpeg_write_marker(&info, JPEG_APP0 + 1, app1.data(), static_cast<unsigned>(app1.size()));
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
    // Writes out what libjpeg still buffers, so the file must stay open until it returns.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

}  // namespace lumik::testing
