#include "core/picture/bmp_writer.h"

#include <algorithm>

#include "core/picture/bmp_header.h"

namespace lumik {
namespace {

void put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::uint8_t* at, std::uint32_t value) {
    put16(at, value);
    put16(at + 2, value >> 16);
}

}  // namespace

std::array<std::uint8_t, 54> bmp24Header(std::int32_t width, std::int32_t height) {
    std::array<std::uint8_t, 54> header{};
    const std::uint64_t dataSize = static_cast<std::uint64_t>(rowStride(width, 24)) * static_cast<std::uint32_t>(height);
    header[0] = 'B';
    header[1] = 'M';
    put32(&header[2], static_cast<std::uint32_t>(54 + dataSize));
    put32(&header[10], 54);
    put32(&header[14], 40);
    put32(&header[18], static_cast<std::uint32_t>(width));
    put32(&header[22], static_cast<std::uint32_t>(height));
    put16(&header[26], 1);
    put16(&header[28], 24);
    put32(&header[34], static_cast<std::uint32_t>(dataSize));
    // Compression, resolution and colour counts stay 0.
    return header;
}

Bmp24Writer::Bmp24Writer(FileSlot& slot, const std::string& path, std::int32_t width, std::int32_t height)
    : file_(slot.file.emplace(path, BinaryFile::Mode::create)),
      pixelBytes_(static_cast<std::size_t>(width) * 3),
      row_(static_cast<std::size_t>(rowStride(width, 24)), 0) {
    const auto header = bmp24Header(width, height);
    file_.write(header.data(), header.size());
    file_.resize(54 + static_cast<std::int64_t>(row_.size()) * height);
    file_.seek(54);
}

void Bmp24Writer::writeRowBuffer() {
    std::fill(row_.begin() + static_cast<std::ptrdiff_t>(pixelBytes_), row_.end(), std::uint8_t{0});
    file_.write(row_.data(), row_.size());
}

}  // namespace lumik
