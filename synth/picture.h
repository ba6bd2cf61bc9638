// A picture in memory and the bytes of its BMP file: what the renderer draws into and what its
// programs and the tests write out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace lumik::synth {

struct Pixel {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// A picture in memory, row 0 at the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;
    Picture() = default;
    Picture(int w, int h, Pixel fill = {255, 255, 255}) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}
    Pixel& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    const Pixel& at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The bytes of a BMP file: 24-bit, or 8-bit grey with a grey palette (pixel = its red value).
std::vector<std::uint8_t> bmpBytes(const Picture& picture, int bitCount = 24);

// Little-endian field setters, for the header of a BMP file (and for broken headers in tests).
void put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value);
void put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);

// Writes the bytes as the whole file; throws std::runtime_error when that fails.
void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace lumik::synth
