/*
 * Turns a picture into the bytes of an uncompressed BMP file and writes bytes to disk. bmpBytes
 * sizes one zeroed buffer up front, fills the header through put16 and put32, then copies the rows
 * in. It does not touch the disk, so callers can alter the bytes before passing them to writeFile.
 */
#include "synth/picture.h"

#include <fstream>
#include <stdexcept>

namespace lumik::synth {

void put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value) {
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

// Low half first: 0x12345678 is stored as 78 56 34 12. The buffer must already reach offset + 3,
// since at() throws std::out_of_range instead of growing it.
void put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    put16(bytes, offset, static_cast<std::uint16_t>(value));
    put16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

std::vector<std::uint8_t> bmpBytes(const Picture& picture, int bitCount) {
    const std::size_t rowLength = static_cast<std::size_t>(picture.width) * (bitCount == 24 ? 3 : 1);
    // Rows are padded to a multiple of 4 bytes: 2 pixels of 24 bits take 6 bytes, so the stride is
    // 8.
    const std::size_t stride = (rowLength + 3) / 4 * 4;
    const std::size_t palette = bitCount == 8 ? 1024 : 0;
    const std::size_t offset = 54 + palette;
    // The zeros serve as row padding and as the header fields not set below, among them
    // compression, where 0 means none.
    std::vector<std::uint8_t> bytes(offset + stride * static_cast<std::size_t>(picture.height), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    put32(bytes, 10, static_cast<std::uint32_t>(offset));
    put32(bytes, 14, 40);
    put32(bytes, 18, static_cast<std::uint32_t>(picture.width));
    // A positive height declares bottom-up rows, which the pixel loop must match.
    put32(bytes, 22, static_cast<std::uint32_t>(picture.height));
    put16(bytes, 26, 1);
    put16(bytes, 28, static_cast<std::uint16_t>(bitCount));
    put32(bytes, 34, static_cast<std::uint32_t>(stride * static_cast<std::size_t>(picture.height)));
    if (bitCount == 8) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            put32(bytes, 54 + 4 * i, i | (i << 8) | (i << 16));
        }
    }
    for (int y = 0; y < picture.height; ++y) {
        // Rows are stored bottom-up.
        std::uint8_t* row = bytes.data() + offset + stride * static_cast<std::size_t>(picture.height - 1 - y);
        for (int x = 0; x < picture.width; ++x) {
            const Pixel& p = picture.at(x, y);
            if (bitCount == 24) {
                row[3 * x] = p.blue;
                row[3 * x + 1] = p.green;
                row[3 * x + 2] = p.red;
            } else {
                row[x] = p.red;
            }
        }
    }
    return bytes;
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace lumik::synth
