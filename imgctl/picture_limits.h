// The sizes of JPEG picture that imgctl decodes: it refuses the others after reading the header,
// before any picture memory is taken.
#pragma once

#include <cstdint>

#include "core/picture/bmp_layout.h"

namespace imgctl {

// Pixels on a side: the program's coordinates are 16-bit.
inline constexpr std::uint32_t largestSide = 32767;

// The most memory a decode may hold at its peak. 1.5 GiB keeps the decode of any accepted photograph
// (a 100-megapixel colour picture needs 300 MB) well inside a desktop's memory, while a header that
// declares 32767 x 32767 pixels (3 GB decoded) is refused before it can exhaust it.
inline constexpr std::uint64_t largestDecodedBytes = std::uint64_t{1536} << 20;

// Bytes of one stored BMP row: 3 x width (24-bit) or width (8-bit), rounded up to a multiple of 4.
constexpr std::uint64_t bmpRowStride(std::uint64_t width, int bitCount) {
    return static_cast<std::uint64_t>(lumik::bmp::rowStride(static_cast<std::int64_t>(width), bitCount));
}

// The peak memory of a decode: the bitmap, and for a progressive file also the coefficients of the
// whole picture, which the decoder keeps until the last scan (at most two bytes a sample of each of
// the file's components).
constexpr std::uint64_t decodedBytes(std::uint32_t width, std::uint32_t height, int bitCount,
                                     int fileComponents, bool progressive) {
    const std::uint64_t bitmap = bmpRowStride(width, bitCount) * height;
    const std::uint64_t coefficients =
        progressive ? std::uint64_t{2} * width * height * static_cast<std::uint64_t>(fileComponents) : 0;
    return bitmap + coefficients;
}

constexpr bool decodable(std::uint32_t width, std::uint32_t height, int bitCount, int fileComponents,
                         bool progressive) {
    return width >= 1 && height >= 1 && width <= largestSide && height <= largestSide &&
           decodedBytes(width, height, bitCount, fileComponents, progressive) <= largestDecodedBytes;
}

}  // namespace imgctl
