// BmpHeader and the BMP row layout shared by every reader and writer.
#pragma once

#include <cstdint>
#include <string>

#include "format/bmp_layout.h"

namespace lumik {

struct BmpHeader {
    std::string signature;
    std::int32_t dataOffset = 0;
    std::int32_t infoSize = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int16_t bitCount = 0;
    std::int32_t compression = 0;
    std::int32_t paletteEntry0 = 0;
    std::int32_t paletteEntry128 = 0;
    std::int32_t paletteEntry255 = 0;
};

// Bytes of one stored row: 3 x width (24-bit) or width (8-bit), rounded up to a multiple of 4.
using bmp::rowStride;

}  // namespace lumik
