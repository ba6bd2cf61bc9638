// The luminance of the colour planes, as a whole plane or row by row; the row level of scanRow and the
// white level of row 0.
#include <array>
#include <string>

#include "core/measurement/luminance_rows.h"
#include "core/measurement/measurement.h"
#include "core/measurement/scan_kernel.h"

namespace lumik {
namespace {

struct Weights {
    std::array<double, 256> red{};
    std::array<double, 256> green{};
    std::array<double, 256> blue{};
    Weights() {
        for (int v = 0; v < 256; ++v) {
            red[static_cast<std::size_t>(v)] = 0.2988 * v;
            green[static_cast<std::size_t>(v)] = 0.5868 * v;
            blue[static_cast<std::size_t>(v)] = 0.1144 * v;
        }
    }
};

void requireRows(const BytePlane& plane, int columns, int rows) {
    if (plane.columns() < columns || plane.rows() < rows) {
        throw IndexError("the colour planes hold " + std::to_string(plane.columns()) + " x " +
                         std::to_string(plane.rows()) + " pixels, fewer than the picture's " +
                         std::to_string(columns) + " x " + std::to_string(rows));
    }
}

}  // namespace

void luminanceRow(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, int count, float* out) {
    static const Weights weights;
    for (int x = 0; x < count; ++x) {
        out[x] = static_cast<float>(weights.red[r[x]] + weights.green[g[x]] + weights.blue[b[x]]);
    }
}

LuminanceRows::LuminanceRows(const FloatPlane& plane) : plane_(&plane), columns_(plane.columns()), rows_(plane.rows()) {}

LuminanceRows::LuminanceRows(const BytePlane& planeRed, const BytePlane& planeGreen, const BytePlane& planeBlue, int columns, int rows)
    : red_(&planeRed), green_(&planeGreen), blue_(&planeBlue), columns_(columns), rows_(rows) {
    requireRows(planeRed, columns, rows);
    requireRows(planeGreen, columns, rows);
    requireRows(planeBlue, columns, rows);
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
    const int slot = nextSlot_;
    nextSlot_ = (nextSlot_ + 1) % rowsKept;
    float* out = kept_.data() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(columns_);
    luminanceRow(red_->rowData(row), green_->rowData(row), blue_->rowData(row), columns_, out);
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

void Measurement::computeLuminance() {
    const PictureState& picture = session_.picture;
    const int columns = picture.lastColumn + 1;
    const int rows = picture.lastRow + 1;
    requireRows(picture.planeRed, columns, rows);
    requireRows(picture.planeGreen, columns, rows);
    requireRows(picture.planeBlue, columns, rows);
    state_.luminance.reset(columns, rows);
    for (int y = 0; y < rows; ++y) {
        luminanceRow(picture.planeRed.rowData(y), picture.planeGreen.rowData(y), picture.planeBlue.rowData(y), columns,
                     state_.luminance.rowData(y));
    }
}

void Measurement::computeRowLevel() { lumik::computeRowLevel(state_.luminance, state_); }

void Measurement::computeWhiteLevel() {
    lumik::computeWhiteLevel(state_.luminance, session_.picture.lastColumn + 1, state_);
}

}  // namespace lumik
