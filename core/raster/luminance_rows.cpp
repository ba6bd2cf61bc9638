/*
 * Serves luminance rows from one of two sources: a whole float plane, whose rows are returned in
 * place, or three colour planes, whose rows are computed on request into a ring of four buffers.
 * The planes are held by pointer and must outlive the object. With colour planes even const calls
 * change the ring, so threads must not share an object without a lock.
 */
#include "core/raster/luminance_rows.h"

#include <string>

#include "core/numeric/numeric.h"
#include "core/raster/luma.h"

namespace lumik {

// Larger planes pass; the picture is then their top left part.
void requirePixels(const BytePlane& plane, int columns, int rows) {
    if (plane.columns() < columns || plane.rows() < rows) {
        throw IndexError("the colour planes hold " + std::to_string(plane.columns()) + " x " +
                         std::to_string(plane.rows()) + " pixels, fewer than the picture's " +
                         std::to_string(columns) + " x " + std::to_string(rows));
    }
}

LuminanceRows::LuminanceRows(const FloatPlane& plane) : plane_(&plane), columns_(plane.columns()), rows_(plane.rows()) {}

LuminanceRows::LuminanceRows(const BytePlane& planeRed, const BytePlane& planeGreen, const BytePlane& planeBlue, int columns, int rows)
    : red_(&planeRed), green_(&planeGreen), blue_(&planeBlue), columns_(columns), rows_(rows) {
    requirePixels(planeRed, columns, rows);
    requirePixels(planeGreen, columns, rows);
    requirePixels(planeBlue, columns, rows);
    kept_.resize(static_cast<std::size_t>(rowsKept) * static_cast<std::size_t>(columns));
}

const float* LuminanceRows::rowData(int row) const {
    if (plane_ != nullptr) {
        return plane_->rowData(row);
    }
    for (int slot = 0; slot < rowsKept; ++slot) {
        if (keptRow_[static_cast<std::size_t>(slot)] == row) {
            return kept_.data() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(columns_);
        }
    }
    // The slot filled longest ago is overwritten, however recently it was read: after rows 0 to 3,
    // row 4 takes slot 0, and asking for row 0 again computes it anew into slot 1.
    const int slot = nextSlot_;
    nextSlot_ = (nextSlot_ + 1) % rowsKept;
    float* out = kept_.data() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(columns_);
    measuringLuminanceRow(red_->rowData(row), green_->rowData(row), blue_->rowData(row), columns_, out);
    keptRow_[static_cast<std::size_t>(slot)] = row;
    return out;
}

float LuminanceRows::at(int column, int row) const {
    if (plane_ != nullptr) {
        return plane_->at(column, row);
    }
    if (!contains(column, row)) {
        throw IndexError("index (" + std::to_string(column) + ", " + std::to_string(row) + ") outside a " +
                         std::to_string(columns_) + " x " + std::to_string(rows_) + " array");
    }
    return rowData(row)[column];
}

}  // namespace lumik
