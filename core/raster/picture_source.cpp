/*
 * Lets the chart locator read rows of grey or colour from four kinds of holder: a float picture,
 * three colour planes, interleaved bytes or tiles. A factory sets the pointers of one holder and
 * the size, and the row readers branch on whichever pointer is set. The source stores pointers
 * alone, so the picture must outlive it. Rows are read without bounds checks: the caller keeps y,
 * first and count inside the picture.
 */
#include "core/raster/picture_source.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace lumik {
namespace {

// Each weighted channel of locatingGrey for every byte value.
struct GreyWeights {
    float red[256];
    float green[256];
    float blue[256];
};

// Built on the first call; the language runs the initialiser a single time even when several
// threads arrive together.
const GreyWeights& greyWeights() {
    static const GreyWeights weights = [] {
        GreyWeights w{};
        for (int v = 0; v < 256; ++v) {
            const auto byte = static_cast<std::uint8_t>(v);
            // With the other two channels at 0 their products add exactly nothing, so the entry is
            // the same float locatingGrey forms for that channel: red[100] is 0.299f * 100.
            w.red[v] = locatingGrey(byte, 0, 0);
            w.green[v] = locatingGrey(0, byte, 0);
            w.blue[v] = locatingGrey(0, 0, byte);
        }
        return w;
    }();
    return weights;
}

}  // namespace

void locatingGreyRow(const std::uint8_t* pixels, int count, int pixelBytes, int redAt, int greenAt, int blueAt,
                     float* out) {
    if (pixelBytes == 1) {
        for (int x = 0; x < count; ++x) out[x] = pixels[x];
        return;
    }
    // locatingGrey's three products looked up: the same floats, summed in the same order.
    const GreyWeights& weights = greyWeights();
    const std::uint8_t* p = pixels;
    for (int x = 0; x < count; ++x, p += pixelBytes) {
        out[x] = weights.red[p[redAt]] + weights.green[p[greenAt]] + weights.blue[p[blueAt]];
    }
}

PictureSource PictureSource::of(const GreyImage& picture) {
    PictureSource source;
    source.width = picture.width;
    source.height = picture.height;
    source.grey = &picture;
    return source;
}

// The size comes from the red plane alone; green and blue must be at least as large, since rowData
// does not check.
PictureSource PictureSource::of(const BytePlane& red, const BytePlane& green, const BytePlane& blue) {
    PictureSource source;
    source.width = red.columns();
    source.height = red.rows();
    source.red = &red;
    source.green = &green;
    source.blue = &blue;
    return source;
}

PictureSource PictureSource::of(const PictureTiles& tiles) {
    PictureSource source;
    source.width = tiles.width();
    source.height = tiles.height();
    source.tiles = &tiles;
    return source;
}

// For rows stored bottom-up, top is the last stored row and stride is negative: with a stride of
// -300, row 2 starts 600 bytes before top.
PictureSource PictureSource::interleaved(const std::uint8_t* top, std::ptrdiff_t stride, int width, int height,
                                         int pixelBytes, int redAt, int greenAt, int blueAt) {
    PictureSource source;
    source.width = width;
    source.height = height;
    source.top = top;
    source.stride = stride;
    source.pixelBytes = pixelBytes;
    source.redAt = redAt;
    source.greenAt = greenAt;
    source.blueAt = blueAt;
    return source;
}

void PictureSource::colourSpan(int y, int first, int count, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const {
    const auto n = static_cast<std::size_t>(count);
    const auto from = static_cast<std::size_t>(first);
    // Each factory sets one kind of holder, so the order of these tests does not matter for its
    // source; the planes come last and are dereferenced untested.
    if (tiles) {
        tiles->colourSpan(y, first, count, r, g, b);
    } else if (grey) {
        const float* row = grey->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + from;
        for (std::size_t x = 0; x < n; ++x) {
            // Rounded half away from zero, then held to a byte: 127.5 becomes 128, and 260.0
            // becomes 255 instead of wrapping to 4.
            r[x] = g[x] = b[x] = static_cast<std::uint8_t>(std::clamp(std::lround(row[x]), 0L, 255L));
        }
    } else if (top) {
        const std::uint8_t* row = rowBytes(y) + from * static_cast<std::size_t>(pixelBytes);
        if (pixelBytes == 1) {
            std::copy_n(row, n, r);
            std::copy_n(row, n, g);
            std::copy_n(row, n, b);
        } else {
            for (std::size_t x = 0; x < n; ++x, row += pixelBytes) {
                r[x] = row[redAt];
                g[x] = row[greenAt];
                b[x] = row[blueAt];
            }
        }
    } else {
        std::copy_n(red->rowData(y) + from, n, r);
        std::copy_n(green->rowData(y) + from, n, g);
        std::copy_n(blue->rowData(y) + from, n, b);
    }
}

void PictureSource::colourRow(int y, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const {
    colourSpan(y, 0, width, r, g, b);
}

void PictureSource::greyRow(int y, int count, float* out) const {
    if (grey) {
        std::copy_n(grey->pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width), count, out);
    } else if (top) {
        locatingGreyRow(rowBytes(y), count, pixelBytes, redAt, greenAt, blueAt, out);
    } else if (tiles) {
        tiles->greyRow(y, count, out);
    } else {
        const std::uint8_t* r = red->rowData(y);
        const std::uint8_t* g = green->rowData(y);
        const std::uint8_t* b = blue->rowData(y);
        // Adds the same products in the same order as the tables of locatingGreyRow, so planes and
        // interleaved bytes of one picture give equal greys.
        for (int x = 0; x < count; ++x) out[x] = locatingGrey(r[x], g[x], b[x]);
    }
}

}  // namespace lumik
