// The decoded picture that every reader of imgctl fills: BMP pixel rows held in memory, and the
// placement of a file's stored rows into them upright, as an orientation tag asks.
#pragma once

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "imgctl/imgctl.h"
#include "imgctl/picture_limits.h"

namespace imgctl {

// Gives back a bitmap's memory: mapped pages for a large one, the heap's for a small one.
struct FreeBytes {
    std::size_t mappedBytes = 0;
    void operator()(unsigned char* bytes) const {
        if (mappedBytes != 0) {
            munmap(bytes, mappedBytes);
        } else {
            std::free(bytes);
        }
    }
};

// A decoded picture: BMP pixel rows, bottom row first, each padded with zeros to a multiple of 4 bytes.
struct Dib {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitCount = 24;  // 24 (blue, green, red) or 8 (grey)
    std::uint64_t stride = 0;
    std::unique_ptr<unsigned char, FreeBytes> bits;
};

// How the stored rows stand to the upright picture, by the values of the orientation tag that JPEG
// (EXIF) and TIFF share: 1 as stored, 2 mirrored, 3 turned half round, 4 upside down, 5 to 8 with rows
// and columns exchanged (6: the camera was turned clockwise, so the picture turns clockwise to stand).
struct Placement {
    int orientation = 1;
    std::uint32_t storedWidth = 0;
    std::uint32_t storedHeight = 0;
    int bytesPerPixel = 3;

    // Values outside 1 to 8 mean "as stored".
    static int taken(long value) { return value >= 1 && value <= 8 ? static_cast<int>(value) : 1; }
    bool exchanged() const { return orientation >= 5; }
    std::uint32_t uprightWidth() const { return exchanged() ? storedHeight : storedWidth; }
    std::uint32_t uprightHeight() const { return exchanged() ? storedWidth : storedHeight; }

    // Stored row y lands whole on one BMP row, left to right: a reader may decode straight into it.
    bool rowsStayWhole() const { return orientation == 1 || orientation == 4; }
    unsigned char* wholeRow(const Dib& dib, std::uint32_t y) const {
        // Upright row y (as stored) or H-1-y (upside down); rows are stored bottom-up.
        const std::uint32_t uprightY = orientation == 1 ? y : storedHeight - 1 - y;
        return dib.bits.get() + dib.stride * (dib.height - 1 - uprightY);
    }

    // Puts stored row y (pixels of bytesPerPixel bytes, left to right as stored) where the upright
    // picture has them.
    void putRow(const Dib& dib, std::uint32_t y, const unsigned char* row) const {
        if (rowsStayWhole()) {
            std::memcpy(wholeRow(dib, y), row, std::size_t{storedWidth} * static_cast<std::size_t>(bytesPerPixel));
            return;
        }
        const std::uint32_t w = storedWidth;
        const std::uint32_t h = storedHeight;
        const auto bpp = static_cast<std::size_t>(bytesPerPixel);
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint32_t uprightX = 0;
            std::uint32_t uprightY = 0;
            switch (orientation) {
                case 2: uprightX = w - 1 - x; uprightY = y; break;
                case 3: uprightX = w - 1 - x; uprightY = h - 1 - y; break;
                case 5: uprightX = y; uprightY = x; break;
                case 6: uprightX = h - 1 - y; uprightY = x; break;
                case 7: uprightX = h - 1 - y; uprightY = w - 1 - x; break;
                default: uprightX = y; uprightY = w - 1 - x; break;  // 8
            }
            unsigned char* to = dib.bits.get() + dib.stride * (dib.height - 1 - uprightY) + bpp * uprightX;
            std::memcpy(to, row + bpp * x, bpp);
        }
    }
};

// Bitmaps from this size on are mapped pages of their own (the size of a huge page on x86-64).
inline constexpr std::size_t hugePageBytes = std::size_t{2} << 20;

// Takes the zeroed bitmap of the upright picture; false when the memory is not there.
inline bool allocateBits(Dib& dib, const Placement& placement, int bitCount) {
    dib.width = placement.uprightWidth();
    dib.height = placement.uprightHeight();
    dib.bitCount = bitCount;
    dib.stride = bmpRowStride(dib.width, bitCount);
    // Zeroed memory: the row padding must read as zeros.
    const auto bytes = static_cast<std::size_t>(dib.stride * dib.height);
    if (bytes < hugePageBytes) {
        dib.bits = std::unique_ptr<unsigned char, FreeBytes>(static_cast<unsigned char*>(std::calloc(bytes, 1)));
        return dib.bits != nullptr;
    }
    // A photograph's pages are all written by its decoder: taken in huge pages where the system
    // gives them, a 24-megapixel picture then costs some 36 page faults instead of 18,000.
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        dib.bits.reset();
        return false;
    }
    madvise(pages, bytes, MADV_HUGEPAGE);
    dib.bits = std::unique_ptr<unsigned char, FreeBytes>(static_cast<unsigned char*>(pages), FreeBytes{bytes});
    return true;
}

// 16 bits a sample to 8, to the nearest value.
constexpr unsigned char to8(std::uint32_t v) { return static_cast<unsigned char>((v * 255 + 32767) / 65535); }

// The readers of the PNG and TIFF files. False when no whole picture came out; why then says what the
// file claims or where the data broke, for developers.
bool decodePng(const char* path, Dib& dib, std::string& why);
bool decodeTiff(const char* path, Dib& dib, std::string& why);
// The camera raw reader (demosaic: LibRaw's method number) and the HEIF reader.
bool decodeRaw(const char* path, int demosaic, Dib& dib, std::string& why);
bool decodeHeif(const char* path, Dib& dib, std::string& why);
// The facts of the shot, for PhotoFacts.
bool photoFacts(const char* path, int kind, ImgctlPhotoFacts& facts);
// Whether LibRaw takes path as a camera raw with a colour filter array.
bool identifyRaw(const char* path);

// The size of a file in bytes, or -1.
long long fileBytes(const char* path);

}  // namespace imgctl
