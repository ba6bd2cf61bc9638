// Writing a 24-bit BMP: the 54-byte header, then the rows bottom-up.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/shell/binary_file.h"

namespace lumik {

// The complete 54-byte header of a 24-bit BMP with no colour table.
std::array<std::uint8_t, 54> bmp24Header(std::int32_t width, std::int32_t height);

// Writes a 24-bit BMP into the file slot. The header goes first and the file is sized to its full
// length at once, so an interrupted write leaves a full-length file whose unwritten rows are zero.
class Bmp24Writer {
public:
    Bmp24Writer(FileSlot& slot, const std::string& path, std::int32_t width, std::int32_t height);

    // The row buffer callers fill with blue-green-red bytes for each pixel (3 x width bytes).
    std::vector<std::uint8_t>& rowBuffer() { return row_; }
    // Writes the buffer as the next stored row, padding zeroed; rows go bottom-up.
    void writeRowBuffer();

private:
    BinaryFile& file_;
    std::size_t pixelBytes_;
    std::vector<std::uint8_t> row_;
};

}  // namespace lumik
