// The BMP file layout, in one place for every reader and writer of the program (the core, the windows'
// picture loader and the JPEG library): where each header field lies, the row stride, the 54 header
// bytes read into a layout or refused, and the header written. Header-only, standard library only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace lumik::bmp {

// The most pixels on a side of any picture the program takes, whatever its format: the last column
// and the last row, 32767, are still 16-bit numbers.
inline constexpr std::int32_t largestSide = 32768;

// A file header of 14 bytes and an information header of 40; an 8-bit picture's palette follows.
inline constexpr std::size_t fileHeaderSize = 14;
inline constexpr std::size_t infoHeaderSize = 40;
inline constexpr std::size_t headerSize = fileHeaderSize + infoHeaderSize;
inline constexpr std::size_t greyPaletteSize = 256 * 4;

// Byte offsets of the header fields, all little-endian.
inline constexpr std::size_t fileSizeAt = 2;
inline constexpr std::size_t dataOffsetAt = 10;
inline constexpr std::size_t infoSizeAt = 14;
inline constexpr std::size_t widthAt = 18;
inline constexpr std::size_t heightAt = 22;
inline constexpr std::size_t planesAt = 26;
inline constexpr std::size_t bitCountAt = 28;
inline constexpr std::size_t compressionAt = 30;
inline constexpr std::size_t imageSizeAt = 34;
inline constexpr std::size_t coloursUsedAt = 46;

// Bytes of one stored row: 3 x width (24-bit) or width (8-bit), rounded up to a multiple of 4.
constexpr std::int64_t rowStride(std::int64_t width, int bitCount) {
    const std::int64_t length = bitCount == 24 ? 3 * width : width;
    return (length + 3) / 4 * 4;
}

constexpr std::uint16_t get16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
constexpr std::uint32_t get32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}
constexpr void put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
constexpr void put32(std::uint8_t* at, std::uint32_t value) {
    put16(at, value);
    put16(at + 2, value >> 16);
}

// An uncompressed 24-bit or 8-bit picture as its header lays it out.
struct Layout {
    std::uint32_t dataOffset = 0;
    std::uint32_t infoSize = 0;
    std::int32_t width = 0;
    std::int64_t height = 0;  // rows, positive
    bool topDown = false;     // a negative stored height: rows stored top-down
    int bitCount = 0;
    std::uint32_t coloursUsed = 0;
    std::int64_t stride = 0;    // bytes of a stored row
    std::int64_t rowBytes = 0;  // bytes of a row's pixels
    // Where the pixel data ends; the very last stored row may lack its padding.
    std::int64_t pixelEnd() const { return static_cast<std::int64_t>(dataOffset) + stride * (height - 1) + rowBytes; }
};

// What the 54 header bytes describe: a layout, or why they describe none of the pictures laid out here.
struct LayoutReading {
    bool laidOut = false;
    Layout layout;
    std::string refusal;
};

inline LayoutReading readLayout(const std::array<std::uint8_t, headerSize>& bytes) {
    LayoutReading reading;
    auto refuse = [&reading](std::string why) {
        reading.refusal = std::move(why);
        return reading;
    };
    if (bytes[0] != 'B' || bytes[1] != 'M') {
        return refuse("the file does not start with \"BM\"");
    }
    Layout& l = reading.layout;
    l.dataOffset = get32(&bytes[dataOffsetAt]);
    l.infoSize = get32(&bytes[infoSizeAt]);
    l.width = static_cast<std::int32_t>(get32(&bytes[widthAt]));
    const auto storedHeight = static_cast<std::int32_t>(get32(&bytes[heightAt]));
    l.bitCount = get16(&bytes[bitCountAt]);
    const std::uint32_t compression = get32(&bytes[compressionAt]);
    l.coloursUsed = get32(&bytes[coloursUsedAt]);
    if (l.infoSize < infoHeaderSize) {
        return refuse("an information header of " + std::to_string(l.infoSize) + " bytes; at least 40 are needed");
    }
    if (compression != 0) {
        return refuse("compression " + std::to_string(compression) + "; only 0 (none) is laid out here");
    }
    if (l.bitCount != 24 && l.bitCount != 8) {
        return refuse(std::to_string(l.bitCount) + " bits a pixel; only 24 or 8 are laid out here");
    }
    if (l.width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN) {
        return refuse("a " + std::to_string(l.width) + " x " + std::to_string(storedHeight) + " picture");
    }
    l.topDown = storedHeight < 0;
    l.height = l.topDown ? -static_cast<std::int64_t>(storedHeight) : storedHeight;
    l.rowBytes = l.bitCount == 24 ? 3LL * l.width : l.width;
    l.stride = rowStride(l.width, l.bitCount);
    // The pixels may not overlap the headers (and the palette of an 8-bit picture).
    const std::uint64_t headersEnd =
        fileHeaderSize + static_cast<std::uint64_t>(l.infoSize) + (l.bitCount == 8 ? greyPaletteSize : 0);
    if (l.dataOffset < headersEnd) {
        return refuse("pixel data at byte " + std::to_string(l.dataOffset) + ", inside the headers, which end at byte " +
                      std::to_string(headersEnd));
    }
    reading.laidOut = true;
    return reading;
}

// The headers of a picture stored bottom-up, uncompressed: 54 bytes, and for 8 bits the grey palette.
struct WrittenHeader {
    std::array<std::uint8_t, headerSize + greyPaletteSize> bytes{};
    std::size_t size = headerSize;
};

inline WrittenHeader writeHeader(std::int32_t width, std::int32_t height, int bitCount) {
    WrittenHeader header;
    const std::size_t palette = bitCount == 8 ? greyPaletteSize : 0;
    header.size = headerSize + palette;
    // Pictures are kept far below 4 GiB, so the 32-bit size fields hold them.
    const auto imageSize = static_cast<std::uint32_t>(static_cast<std::uint64_t>(rowStride(width, bitCount)) *
                                                      static_cast<std::uint32_t>(height));
    std::uint8_t* b = header.bytes.data();
    b[0] = 'B';
    b[1] = 'M';
    put32(b + fileSizeAt, static_cast<std::uint32_t>(header.size) + imageSize);
    put32(b + dataOffsetAt, static_cast<std::uint32_t>(header.size));
    put32(b + infoSizeAt, static_cast<std::uint32_t>(infoHeaderSize));
    put32(b + widthAt, static_cast<std::uint32_t>(width));
    put32(b + heightAt, static_cast<std::uint32_t>(height));  // positive: rows stored bottom-up
    put16(b + planesAt, 1);
    put16(b + bitCountAt, static_cast<std::uint32_t>(bitCount));
    put32(b + imageSizeAt, imageSize);
    // Compression, resolution and colour counts stay 0: none, unknown, and a full palette for 8 bits.
    for (std::uint32_t grey = 0; palette != 0 && grey < 256; ++grey) {
        put32(b + headerSize + 4 * grey, grey | grey << 8 | grey << 16);
    }
    return header;
}

}  // namespace lumik::bmp
