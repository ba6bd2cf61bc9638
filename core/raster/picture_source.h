// PictureSource: the full-resolution picture the chart locator reads, whichever way it is held.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/raster/grey_image.h"
#include "core/raster/grid.h"
#include "core/raster/luma.h"
#include "core/raster/picture_tiles.h"

namespace lumik {

// A grey picture, colour planes, rows of interleaved pixels (a mapped BMP file, a shown picture's
// memory) or the tiles of a photograph that are held, whose grey is computed where it is read (a
// 100-megapixel photograph is never copied whole).
struct PictureSource {
    int width = 0;
    int height = 0;
    const GreyImage* grey = nullptr;
    const BytePlane* red = nullptr;
    const BytePlane* green = nullptr;
    const BytePlane* blue = nullptr;
    // Interleaved rows: the top row's first byte, the step from a row to the one below it (negative
    // for rows stored bottom-up), the bytes of a pixel (1: grey) and where red, green and blue lie in it.
    const std::uint8_t* top = nullptr;
    std::ptrdiff_t stride = 0;
    int pixelBytes = 0;
    int redAt = 0;
    int greenAt = 0;
    int blueAt = 0;
    // The tiles of a photograph that its reading looks at, the rest never held (PictureTiles).
    const PictureTiles* tiles = nullptr;

    static PictureSource of(const GreyImage& picture);
    static PictureSource of(const PictureTiles& tiles);
    static PictureSource of(const BytePlane& red, const BytePlane& green, const BytePlane& blue);
    static PictureSource interleaved(const std::uint8_t* top, std::ptrdiff_t stride, int width, int height, int pixelBytes,
                                     int redAt, int greenAt, int blueAt);
    const std::uint8_t* rowBytes(int y) const { return top + stride * static_cast<std::ptrdiff_t>(y); }
    // The grey of a colour pixel is the locator's (locatingGrey), not the measurement's.
    float at(int x, int y) const {
        if (grey) return grey->at(x, y);
        if (top) {
            const std::uint8_t* p = rowBytes(y) + static_cast<std::ptrdiff_t>(pixelBytes) * x;
            return pixelBytes == 1 ? p[0] : locatingGrey(p[redAt], p[greenAt], p[blueAt]);
        }
        if (tiles) return tiles->grey(x, y);
        return locatingGrey(red->rowData(y)[x], green->rowData(y)[x], blue->rowData(y)[x]);
    }
    // The first `count` grey values of row y.
    void greyRow(int y, int count, float* out) const;
    // Row y's red, green and blue values into three arrays of `width` values.
    void colourRow(int y, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const;
    // Pixels first .. first + count - 1 of row y's red, green and blue values (tiles read only there).
    void colourSpan(int y, int first, int count, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const;
};

}  // namespace lumik
