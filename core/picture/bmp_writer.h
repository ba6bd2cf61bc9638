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

    // The next stored row, blue-green-red bytes for each pixel; rows go bottom-up.
    // The padding is added here.
    void writeRow(const std::uint8_t* bgr);

    // The row buffer callers fill (3 x width bytes followed by zero padding).
    std::vector<std::uint8_t>& rowBuffer() { return row_; }
    void writeRowBuffer();

private:
    BinaryFile& file_;
    std::size_t pixelBytes_;
    std::vector<std::uint8_t> row_;
};

}  // namespace lumik
