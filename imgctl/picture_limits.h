// The sizes of picture that imgctl decodes: it refuses the others after reading the header, before
// any picture memory is taken.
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

// The most bytes that one byte of a file's picture data can decode to: deflate at most 1032, LZW
// (codes of at least 9 bits, each standing for at most 4096 bytes) below 4096, PackBits 64 (2 bytes
// for a run of 128), and stored data 1.
inline constexpr std::uint64_t deflateExpansion = 1032;
inline constexpr std::uint64_t lzwExpansion = 4096;
inline constexpr std::uint64_t packBitsExpansion = 64;
inline constexpr std::uint64_t storedExpansion = 1;

// Whether a file of fileSize bytes can hold the decoded bytes that its header claims at all: a header
// that claims more is refused before any picture memory is taken.
constexpr bool fileCanHold(std::uint64_t fileSize, std::uint64_t claimedBytes, std::uint64_t expansion) {
    return claimedBytes / expansion <= fileSize;
}

}  // namespace imgctl
