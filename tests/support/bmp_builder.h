// Builders for BMP files in tests: pictures of known pixels, and hand-made headers for broken files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lumik::testing {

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

// Little-endian field setters for making broken headers.
void put16(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value);
void put32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace lumik::testing
