// PictureState: what the session holds for the picture: the acquired photograph, its header and its three
// colour planes.
#pragma once

#include <cstdint>
#include <string>

#include "core/picture/bmp_header.h"
#include "core/raster/grid.h"

namespace lumik {

struct PictureState {
    std::string picturePath;
    BmpHeader pictureHeader;
    BytePlane planeRed;
    BytePlane planeGreen;
    BytePlane planeBlue;
    std::int16_t lastColumn = 0;
    std::int16_t lastRow = 0;
};

}  // namespace lumik
