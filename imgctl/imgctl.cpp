// imgctl over libjpeg-turbo, libpng and libtiff: JPGtoDIB decodes a JPEG straight into the rows of a BMP
// held in memory (PNGtoDIB and TIFtoDIB do the same through png_decode.cpp and tiff_decode.cpp),
// DIBtoBMP writes them out behind a header, DeleteDIB frees them. Decoded pictures live in a handle
// table so that a 32-bit value names them.
#include "imgctl/imgctl.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <memory>
#include <mutex>
#include <unordered_map>

// jpeglib.h first: jerror.h's list of messages depends on its configuration.
#include <jpeglib.h>
#include <jerror.h>

#include "core/picture/bmp_layout.h"
#include "imgctl/dib.h"
#include "imgctl/picture_limits.h"

namespace imgctl {
namespace {

// libjpeg reports a fatal error through error_exit and a recoverable one through emit_message; both
// come back here by longjmp, so the library never prints or ends the process.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf escape;
};

// Everything one decode holds, owned by the caller of decodeInto: the longjmp out of libjpeg never
// skips its clean-up, and nothing the clean-up needs lives in a local of the function holding the setjmp.
struct Decoding {
    jpeg_decompress_struct info;
    ErrorManager errors;
    std::FILE* file = nullptr;
    unsigned char* rows = nullptr;     // scanlines on their way to the bitmap (CMYK, or to be turned)
    unsigned char* bgrRow = nullptr;   // one CMYK scanline made blue, green, red, to be turned
};

[[noreturn]] void leaveDecode(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

// Warnings that mean picture data was lost (the file ends early, a data segment breaks off, entropy
// data is corrupt) end the decode: the rows libjpeg would make up for them are grey, and a half-grey
// photograph must never reach the measurement. Other warnings (stray bytes between markers, an odd
// progression, an unknown JFIF revision) leave the picture whole and are ignored.
void noteMessage(j_common_ptr info, int level) {
    if (level >= 0) {
        return;  // trace messages
    }
    ++info->err->num_warnings;
    switch (info->err->msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_MUST_RESYNC:
        case JWRN_HUFF_BAD_CODE:
#ifdef D_ARITH_CODING_SUPPORTED
        case JWRN_ARITH_BAD_CODE:
#endif
            leaveDecode(info);
        default:
            break;
    }
}

void silent(j_common_ptr) {}

// Rows handed to libjpeg per call: enough for any output batch it prefers (at most 4 rows).
constexpr int batchRows = 16;

unsigned char scaled(unsigned a, unsigned b) { return static_cast<unsigned char>((a * b + 127) / 255); }

// CMYK scanlines into blue, green, red. Files with an Adobe marker store the inks inverted (255 = no
// ink), as Adobe's programs write them; files without it store them plainly.
void cmykToBgr(const unsigned char* cmyk, unsigned char* bgr, std::uint32_t width, bool inverted) {
    for (std::uint32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        bgr[0] = scaled(y, k);
        bgr[1] = scaled(m, k);
        bgr[2] = scaled(c, k);
    }
}

std::uint32_t exifNumber(const unsigned char* at, bool bigEndian, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
        value |= static_cast<std::uint32_t>(at[i]) << shift;
    }
    return value;
}

}  // namespace

// The orientation tag (0x0112) of the first picture directory of an EXIF block ("Exif\0\0" and a TIFF
// header), or 1 when the block has none or breaks.
int exifOrientation(const unsigned char* data, std::size_t size) {
    constexpr std::size_t exifHeader = 6;
    if (size < exifHeader + 8 || std::memcmp(data, "Exif\0\0", exifHeader) != 0) {
        return 1;
    }
    const unsigned char* tiff = data + exifHeader;
    const std::size_t length = size - exifHeader;
    bool bigEndian = false;
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        bigEndian = true;
    } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
        return 1;
    }
    const std::uint32_t directory = exifNumber(tiff + 4, bigEndian, 4);
    if (directory > length - 2) {
        return 1;
    }
    const std::uint32_t entries = exifNumber(tiff + directory, bigEndian, 2);
    constexpr std::uint32_t entryBytes = 12;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = std::uint64_t{directory} + 2 + std::uint64_t{entryBytes} * i;
        if (entry + entryBytes > length) {
            return 1;
        }
        const unsigned char* at = tiff + entry;
        constexpr std::uint32_t orientationTag = 0x0112;
        constexpr std::uint32_t shortType = 3;
        if (exifNumber(at, bigEndian, 2) == orientationTag && exifNumber(at + 2, bigEndian, 2) == shortType) {
            return Placement::taken(exifNumber(at + 8, bigEndian, 2));
        }
    }
    return 1;
}

namespace {

// The orientation of the decoded picture from its first EXIF block.
int jpegOrientation(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1) {
            return exifOrientation(marker->data, marker->data_length);
        }
    }
    return 1;
}

// Decodes path into dib, upright. After a longjmp this function only returns: what the clean-up needs
// lives in d or in the caller's dib, never in a local of this function.
bool decodeInto(Decoding& d, const char* path, Dib& dib) {
    d.info.err = jpeg_std_error(&d.errors.pub);
    d.errors.pub.error_exit = leaveDecode;
    d.errors.pub.emit_message = noteMessage;
    d.errors.pub.output_message = silent;
    if (setjmp(d.errors.escape) != 0) {
        return false;
    }
    jpeg_create_decompress(&d.info);
    d.file = std::fopen(path, "rb");
    if (d.file == nullptr) {
        return false;
    }
    jpeg_stdio_src(&d.info, d.file);
    constexpr unsigned longestMarker = 0xFFFF;
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, longestMarker);  // EXIF, for the orientation
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }

    bool cmyk = false;
    int bitCount = 24;
    switch (d.info.jpeg_color_space) {
        case JCS_GRAYSCALE:
            d.info.out_color_space = JCS_GRAYSCALE;
            bitCount = 8;
            break;
        case JCS_YCbCr:
        case JCS_RGB:
            // The decoder writes blue, green, red itself: the rows need no second pass.
            d.info.out_color_space = JCS_EXT_BGR;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            d.info.out_color_space = JCS_CMYK;
            cmyk = true;
            break;
        default:
            return false;
    }

    // The size is judged from the header alone, before any picture memory is taken.
    const std::uint32_t width = d.info.image_width;
    const std::uint32_t height = d.info.image_height;
    if (!decodable(width, height, bitCount, d.info.num_components, d.info.progressive_mode != 0)) {
        return false;
    }
    const Placement placement{jpegOrientation(d.info), width, height, bitCount / 8};
    if (!allocateBits(dib, placement, bitCount)) {
        return false;
    }
    const bool direct = placement.rowsStayWhole() && !cmyk;
    if (!direct) {
        const std::size_t scanline = std::size_t{cmyk ? 4u : static_cast<unsigned>(bitCount / 8)} * width;
        d.rows = static_cast<unsigned char*>(std::malloc(scanline * batchRows));
        d.bgrRow = static_cast<unsigned char*>(std::malloc(std::size_t{3} * width));
        if (d.rows == nullptr || d.bgrRow == nullptr) {
            return false;
        }
    }

    jpeg_start_decompress(&d.info);
    if (d.info.output_width != width || d.info.output_height != height) {
        return false;
    }
    const std::size_t scanline = std::size_t{width} * static_cast<std::size_t>(d.info.output_components);
    JSAMPROW rows[batchRows];
    while (d.info.output_scanline < height) {
        const std::uint32_t first = d.info.output_scanline;
        const std::uint32_t count = std::min<std::uint32_t>(batchRows, height - first);
        for (std::uint32_t i = 0; i < count; ++i) {
            rows[i] = direct ? placement.wholeRow(dib, first + i) : d.rows + scanline * i;
        }
        const JDIMENSION got = jpeg_read_scanlines(&d.info, rows, count);
        if (got == 0) {
            return false;  // a suspending source never happens with a file; stop rather than spin
        }
        if (!direct) {
            for (JDIMENSION i = 0; i < got; ++i) {
                const unsigned char* row = rows[i];
                if (cmyk) {
                    cmykToBgr(rows[i], d.bgrRow, width, d.info.saw_Adobe_marker != 0);
                    row = d.bgrRow;
                }
                placement.putRow(dib, first + i, row);
            }
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

class DibTable {
public:
    // 0 when the table cannot take another picture.
    std::uint32_t add(Dib&& dib) {
        std::lock_guard lock(mutex_);
        for (std::uint32_t tries = 0; tries < 1024; ++tries) {
            ++last_;
            if (last_ != 0 && dibs_.find(last_) == dibs_.end()) {
                dibs_.emplace(last_, std::move(dib));
                return last_;
            }
        }
        return 0;
    }

    bool remove(std::uint32_t handle) {
        std::lock_guard lock(mutex_);
        return dibs_.erase(handle) != 0;
    }

    // Runs write on the picture of handle while no other call can free it; false for an unknown handle.
    template <typename Write>
    bool with(std::uint32_t handle, Write write) {
        std::lock_guard lock(mutex_);
        const auto found = dibs_.find(handle);
        return found != dibs_.end() && write(found->second);
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::uint32_t, Dib> dibs_;
    std::uint32_t last_ = 0;
};

DibTable& dibTable() {
    static DibTable table;
    return table;
}

bool writeBmp(const char* path, const Dib& dib) {
    const lumik::bmp::WrittenHeader header = lumik::bmp::writeHeader(static_cast<std::int32_t>(dib.width),
                                                                     static_cast<std::int32_t>(dib.height), dib.bitCount);
    const auto dataOffset = static_cast<std::uint32_t>(header.size);
    // The size cap keeps every picture far below 4 GiB, so the 32-bit size fields hold it.
    const auto imageSize = static_cast<std::uint32_t>(dib.stride * dib.height);

    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(header.bytes.data(), 1, dataOffset, file) == dataOffset &&
                   std::fwrite(dib.bits.get(), 1, imageSize, file) == imageSize;
    written = std::fclose(file) == 0 && written;
    std::error_code ignored;
    if (!written && std::filesystem::is_regular_file(path, ignored)) {
        // A BMP with missing rows could still pass a header check; leave none behind (but never
        // remove what is not a plain file, such as a device).
        std::remove(path);
    }
    return written;
}

// Why the calling thread's last decode gave no picture, for developers.
std::string& lastError() {
    thread_local std::string error;
    return error;
}

// A decode by one of the readers into a new handle; its reason kept when it gives no picture.
uint32_t decodeWith(bool (*decode)(const char*, Dib&, std::string&), const char* path) {
    try {
        lastError().clear();
        Dib dib;
        std::string why;
        if (!decode(path, dib, why)) {
            lastError() = why.empty() ? "no picture came out" : why;
            return 0;
        }
        return dibTable().add(std::move(dib));
    } catch (...) {
        lastError() = "no memory to decode";  // what the readers throw is std::bad_alloc
        return 0;
    }
}

}  // namespace

long long fileBytes(const char* path) {
    std::error_code failed;
    const auto size = std::filesystem::file_size(path, failed);
    return failed ? -1 : static_cast<long long>(size);
}

}  // namespace imgctl

extern "C" {

uint32_t JPGtoDIB(const char* jpegPath) {
    using namespace imgctl;
    if (jpegPath == nullptr) {
        return 0;
    }
    try {
        lastError().clear();
        Decoding decoding{};
        Dib dib;
        const bool decoded = decodeInto(decoding, jpegPath, dib);
        jpeg_destroy_decompress(&decoding.info);
        if (decoding.file != nullptr) {
            std::fclose(decoding.file);
        }
        std::free(decoding.rows);
        std::free(decoding.bgrRow);
        if (!decoded) {
            char text[JMSG_LENGTH_MAX] = "the JPEG cannot be opened, or its size is refused";
            if (decoding.errors.pub.msg_code != 0) {
                decoding.errors.pub.format_message(reinterpret_cast<j_common_ptr>(&decoding.info), text);
            }
            lastError() = std::string("the JPEG breaks: ") + text;
        }
        return decoded ? dibTable().add(std::move(dib)) : 0;
    } catch (...) {
        return 0;
    }
}

uint32_t PNGtoDIB(const char* pngPath) {
    return pngPath == nullptr ? 0 : imgctl::decodeWith(imgctl::decodePng, pngPath);
}

uint32_t TIFtoDIB(const char* tiffPath) {
    return tiffPath == nullptr ? 0 : imgctl::decodeWith(imgctl::decodeTiff, tiffPath);
}

uint32_t DIBError(char* text, uint32_t size) {
    try {
        const std::string& error = imgctl::lastError();
        if (text != nullptr && size > 0) {
            const std::size_t length = std::min<std::size_t>(error.size(), size - 1);
            std::memcpy(text, error.data(), length);
            text[length] = '\0';
        }
        return static_cast<uint32_t>(error.size());
    } catch (...) {
        return 0;
    }
}

int32_t DIBtoBMP(const char* bmpPath, uint32_t handle) {
    using namespace imgctl;
    if (bmpPath == nullptr || handle == 0) {
        return 0;
    }
    try {
        return dibTable().with(handle, [bmpPath](const Dib& dib) { return writeBmp(bmpPath, dib); }) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t DeleteDIB(uint32_t handle) {
    try {
        return imgctl::dibTable().remove(handle) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
