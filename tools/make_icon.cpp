// make_icon: draws the measuring program's icon, a wedge of five black lines that close in towards
// the bottom on a white card, with the red line of the last resolved row across it, and writes it as
// a PNG of SIZE x SIZE pixels (any size; the desktop entry takes 48 and 256).
//
//   make_icon SIZE OUTPUT.png
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Rgba {
    double red = 0, green = 0, blue = 0, alpha = 0;
};

// Shapes in a unit square, y downwards; each answers whether a point lies inside.
bool insideCard(double x, double y) {
    constexpr double margin = 0.06;
    constexpr double corner = 0.12;
    const double cx = std::clamp(x, margin + corner, 1 - margin - corner);
    const double cy = std::clamp(y, margin + corner, 1 - margin - corner);
    return std::hypot(x - cx, y - cy) <= corner;
}

// Five lines from the top edge of the wedge (spread) to its bottom (close together).
bool insideWedgeLine(double x, double y) {
    constexpr double top = 0.16;
    constexpr double bottom = 0.86;
    constexpr int lines = 5;
    if (y < top || y > bottom) {
        return false;
    }
    const double along = (y - top) / (bottom - top);
    const double spacing = 0.13 - 0.095 * along;  // the gaps narrow down the wedge
    const double width = spacing * 0.48;
    for (int i = 0; i < lines; ++i) {
        const double centre = 0.5 + (i - (lines - 1) / 2.0) * spacing;
        if (std::abs(x - centre) <= width / 2) {
            return true;
        }
    }
    return false;
}

bool insideLimitLine(double x, double y) {
    constexpr double row = 0.68;
    constexpr double half = 0.022;
    return std::abs(y - row) <= half && x >= 0.14 && x <= 0.86;
}

Rgba colourAt(double x, double y) {
    if (!insideCard(x, y)) {
        return {};
    }
    if (insideLimitLine(x, y)) {
        return {0.86, 0.08, 0.08, 1};
    }
    if (insideWedgeLine(x, y)) {
        return {0.05, 0.05, 0.05, 1};
    }
    return {0.98, 0.98, 0.96, 1};
}

// Each pixel averages a grid of samples, so the edges are smooth at every size.
std::vector<png_byte> draw(int size) {
    constexpr int samples = 4;
    std::vector<png_byte> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            Rgba sum;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const Rgba c = colourAt((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size);
                    sum.red += c.red * c.alpha;
                    sum.green += c.green * c.alpha;
                    sum.blue += c.blue * c.alpha;
                    sum.alpha += c.alpha;
                }
            }
            png_byte* out = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            const double alpha = sum.alpha / (samples * samples);
            const auto level = [&](double v) {
                return static_cast<png_byte>(std::lround(sum.alpha > 0 ? 255 * v / sum.alpha : 0));
            };
            out[0] = level(sum.red);
            out[1] = level(sum.green);
            out[2] = level(sum.blue);
            out[3] = static_cast<png_byte>(std::lround(255 * alpha));
        }
    }
    return pixels;
}

bool writePng(const char* path, int size, std::vector<png_byte>& pixels) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_bytep> rows;
    for (int y = 0; y < size; ++y) {
        rows.push_back(&pixels[static_cast<std::size_t>(y) * size * 4]);
    }
    // Set between setjmp and a possible longjmp, so kept in memory.
    volatile bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(size), static_cast<png_uint_32>(size), 8,
                     PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        png_write_image(png, rows.data());
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr int smallest = 16;
    constexpr int largest = 1024;
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < smallest || size > largest) {
        std::fprintf(stderr, "usage: make_icon SIZE OUTPUT.png (SIZE %d to %d)\n", smallest, largest);
        return 2;
    }
    std::vector<png_byte> pixels = draw(size);
    if (!writePng(argv[2], size, pixels)) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
