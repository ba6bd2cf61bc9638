// make_cursors: draws the trimming window's two cursor icons and writes them as ICO files:
// HVCross.ico, an upright cross, and 45Cross.ico, the cross turned by 45 degrees. Each is 32 x 32
// pixels, black lines with a white rim so they show on dark and light paper, and a gap around a
// single centre pixel, the hot spot, at (15, 15).
//
//   make_cursors OUTPUT_FOLDER
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int size = 32;
constexpr int centre = 15;

enum Ink : std::uint8_t { clear, rim, line };

using Mask = std::array<std::array<Ink, size>, size>;  // [y][x], row 0 at the top

void ink(Mask& mask, int x, int y) {
    if (x >= 0 && x < size && y >= 0 && y < size) {
        mask[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = line;
    }
}

// The arms run from 3 to `reach` pixels from the centre, in the four directions (dx, dy).
Mask cross(const std::array<std::array<int, 2>, 4>& directions, int reach) {
    Mask mask{};
    ink(mask, centre, centre);
    for (const auto& direction : directions) {
        for (int step = 3; step <= reach; ++step) {
            ink(mask, centre + direction[0] * step, centre + direction[1] * step);
        }
    }
    // A white rim around every black pixel.
    Mask rimmed = mask;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            if (mask[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] != line) {
                continue;
            }
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && nx < size && ny >= 0 && ny < size &&
                        rimmed[static_cast<std::size_t>(ny)][static_cast<std::size_t>(nx)] == clear) {
                        rimmed[static_cast<std::size_t>(ny)][static_cast<std::size_t>(nx)] = rim;
                    }
                }
            }
        }
    }
    return rimmed;
}

void put16(std::vector<std::uint8_t>& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFF));
    }
}

// An ICO file with one 32 x 32 image of 32 bits per pixel (alpha) and its AND mask.
std::vector<std::uint8_t> icoFile(const Mask& mask) {
    constexpr std::uint32_t colourBytes = size * size * 4;
    constexpr std::uint32_t maskBytes = size * 4;  // one bit per pixel, rows of 4 bytes
    constexpr std::uint32_t imageBytes = 40 + colourBytes + maskBytes;
    std::vector<std::uint8_t> bytes;
    // Icon directory and its one entry.
    put16(bytes, 0);
    put16(bytes, 1);  // an icon
    put16(bytes, 1);
    bytes.push_back(size);
    bytes.push_back(size);
    bytes.push_back(0);  // no palette
    bytes.push_back(0);
    put16(bytes, 1);   // planes
    put16(bytes, 32);  // bits per pixel
    put32(bytes, imageBytes);
    put32(bytes, 22);  // the image follows the directory
    // The image's header: twice the height, for the colour and the mask bitmaps.
    put32(bytes, 40);
    put32(bytes, size);
    put32(bytes, 2 * size);
    put16(bytes, 1);
    put16(bytes, 32);
    put32(bytes, 0);
    put32(bytes, colourBytes + maskBytes);
    for (int i = 0; i < 4; ++i) {
        put32(bytes, 0);
    }
    // Rows are stored bottom-up; pixels as blue, green, red, alpha.
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            switch (mask[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]) {
                case clear: put32(bytes, 0x00000000); break;
                case rim: put32(bytes, 0xFFFFFFFF); break;
                case line: put32(bytes, 0xFF000000); break;
            }
        }
    }
    // The AND mask: 1 where the screen shows through.
    for (int y = size - 1; y >= 0; --y) {
        std::uint32_t bits = 0;
        for (int x = 0; x < size; ++x) {
            if (mask[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == clear) {
                bits |= 0x80000000u >> x;
            }
        }
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>((bits >> shift) & 0xFF));
        }
    }
    return bytes;
}

bool writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cursors OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    const Mask upright = cross({{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}}, 14);
    const Mask turned = cross({{{1, 1}, {-1, -1}, {1, -1}, {-1, 1}}}, 11);
    if (!writeFile(folder + "/HVCross.ico", icoFile(upright)) || !writeFile(folder + "/45Cross.ico", icoFile(turned))) {
        std::fprintf(stderr, "make_cursors: cannot write the icons into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
