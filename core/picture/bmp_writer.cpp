/*
 * Writes a 24-bit BMP: the constructor puts down the header and stretches the file to full length,
 * then each writeRowBuffer call adds one padded row from a reused buffer. Callers refill rowBuffer
 * before each call, bottom row first.
 */
#include "core/picture/bmp_writer.h"

#include <algorithm>

#include "core/picture/bmp_header.h"
#include "format/bmp_layout.h"

namespace lumik {
std::array<std::uint8_t, 54> bmp24Header(std::int32_t width, std::int32_t height) {
    const bmp::WrittenHeader written = bmp::writeHeader(width, height, 24);
    std::array<std::uint8_t, 54> header{};
    std::copy_n(written.bytes.begin(), header.size(), header.begin());
    return header;
}

Bmp24Writer::Bmp24Writer(FileSlot& slot, const std::string& path, std::int32_t width, std::int32_t height)
    : file_(slot.file.emplace(path, BinaryFile::Mode::create)),
      pixelBytes_(static_cast<std::size_t>(width) * 3),
      row_(static_cast<std::size_t>(rowStride(width, 24)), 0) {
    const auto header = bmp24Header(width, height);
    file_.write(header.data(), header.size());
    // Width 5 and height 3 give 16-byte rows and 54 + 16 x 3 = 102 bytes. The 64-bit factor keeps
    // large products from overflowing.
    file_.resize(54 + static_cast<std::int64_t>(row_.size()) * height);
    file_.seek(54);
}

void Bmp24Writer::writeRowBuffer() {
    std::fill(row_.begin() + static_cast<std::ptrdiff_t>(pixelBytes_), row_.end(), std::uint8_t{0});
    file_.write(row_.data(), row_.size());
}

}  // namespace lumik
