// The luminance of a picture as the scan reads it, one row at a time: computed from the colour planes
// with the measuring weights (core/raster/luma.h) when the scan first reaches a row, or read from a
// whole luminance plane. The scan never holds more than a few rows of it, so a 100-megapixel picture
// needs no plane of floats beside its colours.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/raster/grid.h"

namespace lumik {

// Throws IndexError when a colour plane holds fewer than columns x rows pixels.
void requirePixels(const BytePlane& plane, int columns, int rows);

class LuminanceRows {
public:
    // The rows of a whole luminance plane.
    LuminanceRows(const FloatPlane& plane);  // NOLINT(google-explicit-constructor): a plane is its rows
    // The rows of the first columns x rows pixels of the colour planes, computed as they are asked for.
    LuminanceRows(const BytePlane& planeRed, const BytePlane& planeGreen, const BytePlane& planeBlue, int columns, int rows);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    bool contains(int column, int row) const { return column >= 0 && row >= 0 && column < columns_ && row < rows_; }
    // The values of a row inside the picture; the pointer stays valid while fewer than four other rows
    // are asked for.
    const float* rowData(int row) const;
    // One value; outside the picture an IndexError, as a plane's.
    float at(int column, int row) const;

private:
    static constexpr int rowsKept = 4;
    const FloatPlane* plane_ = nullptr;
    const BytePlane* red_ = nullptr;
    const BytePlane* green_ = nullptr;
    const BytePlane* blue_ = nullptr;
    int columns_ = 0;
    int rows_ = 0;
    mutable std::array<int, rowsKept> keptRow_{-1, -1, -1, -1};
    mutable std::vector<float> kept_;
    mutable int nextSlot_ = 0;
};

}  // namespace lumik
