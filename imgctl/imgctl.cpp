// imgctl over libjpeg-turbo: JPGtoDIB decodes a JPEG straight into the rows of a BMP held in memory,
// DIBtoBMP writes them out behind a header, DeleteDIB frees them. Decoded pictures live in a handle
// table so that a 32-bit value names them.
#include "imgctl/imgctl.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <unordered_map>

// jpeglib.h first: jerror.h's list of messages depends on its configuration.
#include <jpeglib.h>
#include <jerror.h>

#include "core/picture/bmp_layout.h"
#include "imgctl/picture_limits.h"

namespace imgctl {
namespace {

struct FreeBytes {
    void operator()(unsigned char* bytes) const { std::free(bytes); }
};

// A decoded picture: BMP pixel rows, bottom row first, each padded with zeros to a multiple of 4 bytes.
struct Dib {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitCount = 24;  // 24 (blue, green, red) or 8 (grey)
    std::uint64_t stride = 0;
    std::unique_ptr<unsigned char, FreeBytes> bits;
};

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
    unsigned char* bits = nullptr;      // the bitmap being filled
    unsigned char* cmykRows = nullptr;  // CMYK scanlines on their way to the bitmap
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

// Decodes path into d.bits. After a longjmp this function only returns: what the clean-up needs lives
// in d, never in a local of this function.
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
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }

    bool cmyk = false;
    switch (d.info.jpeg_color_space) {
        case JCS_GRAYSCALE:
            d.info.out_color_space = JCS_GRAYSCALE;
            dib.bitCount = 8;
            break;
        case JCS_YCbCr:
        case JCS_RGB:
            // The decoder writes blue, green, red itself: the rows need no second pass.
            d.info.out_color_space = JCS_EXT_BGR;
            dib.bitCount = 24;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            d.info.out_color_space = JCS_CMYK;
            dib.bitCount = 24;
            cmyk = true;
            break;
        default:
            return false;
    }

    // The size is judged from the header alone, before any picture memory is taken.
    dib.width = d.info.image_width;
    dib.height = d.info.image_height;
    if (!decodable(dib.width, dib.height, dib.bitCount, d.info.num_components, d.info.progressive_mode != 0)) {
        return false;
    }
    dib.stride = bmpRowStride(dib.width, dib.bitCount);
    // calloc: the row padding must read as zeros.
    d.bits = static_cast<unsigned char*>(std::calloc(static_cast<std::size_t>(dib.stride * dib.height), 1));
    if (d.bits == nullptr) {
        return false;
    }
    if (cmyk) {
        d.cmykRows = static_cast<unsigned char*>(std::malloc(std::size_t{4} * dib.width * batchRows));
        if (d.cmykRows == nullptr) {
            return false;
        }
    }

    jpeg_start_decompress(&d.info);
    if (d.info.output_width != dib.width || d.info.output_height != dib.height) {
        return false;
    }
    JSAMPROW rows[batchRows];
    while (d.info.output_scanline < dib.height) {
        const std::uint32_t first = d.info.output_scanline;
        const std::uint32_t count = std::min<std::uint32_t>(batchRows, dib.height - first);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Rows are stored bottom-up: picture row y goes to stored row height - 1 - y.
            rows[i] = cmyk ? d.cmykRows + std::size_t{4} * dib.width * i
                           : d.bits + dib.stride * (dib.height - 1 - (first + i));
        }
        const JDIMENSION got = jpeg_read_scanlines(&d.info, rows, count);
        if (got == 0) {
            return false;  // a suspending source never happens with a file; stop rather than spin
        }
        if (cmyk) {
            for (JDIMENSION i = 0; i < got; ++i) {
                cmykToBgr(rows[i], d.bits + dib.stride * (dib.height - 1 - (first + i)), dib.width,
                          d.info.saw_Adobe_marker != 0);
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

}  // namespace
}  // namespace imgctl

extern "C" {

uint32_t JPGtoDIB(const char* jpegPath) {
    using namespace imgctl;
    if (jpegPath == nullptr) {
        return 0;
    }
    try {
        Decoding decoding{};
        Dib dib;
        const bool decoded = decodeInto(decoding, jpegPath, dib);
        jpeg_destroy_decompress(&decoding.info);
        if (decoding.file != nullptr) {
            std::fclose(decoding.file);
        }
        std::free(decoding.cmykRows);
        dib.bits.reset(decoding.bits);
        return decoded ? dibTable().add(std::move(dib)) : 0;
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
