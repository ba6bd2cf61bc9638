// What the session holds for the trimming: the photograph being trimmed (TrimSource), the selected area
// (SelectionState) and the colour planes of the cut (TrimPlanes).
#pragma once

#include <cstdint>
#include <string>

#include "core/picture/bmp_header.h"
#include "core/picture/photo_intake.h"
#include "core/raster/grid.h"
#include "core/raster/picture_tiles.h"

namespace lumik {

struct TrimSource {
    std::string trimSourcePath;
    // What the window's file name and height labels show of it (Label10, Label6).
    std::string nameText;
    std::string heightText;
    BmpHeader trimSourceHeader;
    std::int16_t trimLastX = 0;
    std::int16_t trimLastY = 0;
    // How a camera raw photograph is demosaiced when it is opened.
    RawDemosaic rawDemosaic = defaultRawDemosaic;
    // A photograph decoded into memory by its owner: its rows as the buffer file would hold them
    // (bottom row first, after trimSourceHeader, which is then its own and not read again), read in
    // place instead of trimSourcePath's file. The owner keeps them while the source is used.
    const std::uint8_t* heldRows = nullptr;
    // Or the tiles of such a photograph that its reading looks at (the owner keeps them likewise).
    const PictureTiles* heldTiles = nullptr;
};

struct SelectionState {
    std::int16_t selecting = 0;
    std::int16_t anchorX = 0;
    std::int16_t anchorY = 0;
    std::int16_t releaseX = 0;
    std::int16_t releaseY = 0;
    std::int16_t trimLeft = 0;
    std::int16_t trimTop = 0;
    std::int16_t trimWidth = 0;
    std::int16_t trimHeight = 0;
    std::int16_t slantOffset = 0;
    std::int16_t slantRest = 0;
};

struct TrimPlanes {
    BytePlane trimRed;
    BytePlane trimGreen;
    BytePlane trimBlue;
};

}  // namespace lumik
