// The sizes of picture that imgctl decodes: it refuses the others after reading the header, before
// any picture memory is taken.
#pragma once

#include <cstdint>

#include "format/bmp_layout.h"

namespace imgctl {

// Pixels on a side: the program's one limit, which its BMP reader applies too.
inline constexpr auto largestSide = static_cast<std::uint32_t>(lumik::bmp::largestSide);

// The most memory a decode may hold at its peak. 1.5 GiB keeps the decode of any accepted photograph
// (a 100-megapixel colour picture needs 300 MB) well inside a desktop's memory, while a header that
// declares 32768 x 32768 pixels (3 GB decoded) is refused before it can exhaust it.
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

// The pixels a JPEG file of a given length may declare. Picture memory is taken after the header is
// read and before the first scan, so a file of a few hundred bytes could otherwise ask for the largest
// picture (a gigabyte and more of bitmap, and of coefficients when progressive) and, with arithmetic
// coding, have it filled with made-up zeros. The rule: a file must hold at least one byte for every
// pixelsPerFileByte pixels it declares beyond the first pixelsWithoutBytes, so that a decode never
// holds more than about 9 x 4096 bytes (3 of bitmap and 6 of coefficients a pixel) per byte of file,
// beyond 9 MB.
// Photographs come nowhere near it. Charts rendered without noise or with a little (the hardest case:
// flat white paper), 640 x 480 to 20000 x 13333 pixels, made by cjpeg at qualities 50 to 100, hold a
// byte for every 2 to 135 pixels with Huffman coding (baseline, optimised or progressive) and for
// every 2 to 785 with arithmetic coding, the most at quality 50 and the largest size. The pixels a
// byte grows about as the 0.35th power of the picture's size, which makes about 1300 at the largest
// picture taken, a third of the rule.
inline constexpr std::uint64_t pixelsPerFileByte = 4096;
inline constexpr std::uint64_t pixelsWithoutBytes = std::uint64_t{1} << 20;

constexpr bool plausibleForFileSize(std::uint32_t width, std::uint32_t height, std::uint64_t fileBytes) {
    const std::uint64_t pixels = std::uint64_t{width} * height;
    return pixels <= pixelsWithoutBytes || pixels - pixelsWithoutBytes <= fileBytes * pixelsPerFileByte;
}

// The shortest file that may declare width x height pixels.
constexpr std::uint64_t smallestPlausibleFile(std::uint32_t width, std::uint32_t height) {
    const std::uint64_t pixels = std::uint64_t{width} * height;
    return pixels <= pixelsWithoutBytes ? 0 : (pixels - pixelsWithoutBytes + pixelsPerFileByte - 1) / pixelsPerFileByte;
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
