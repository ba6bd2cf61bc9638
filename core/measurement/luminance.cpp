// The luminance plane from the colour planes; the row level of scanRow and the white level of row 0.
#include <array>

#include "core/measurement/measurement.h"
#include "core/measurement/scan_kernel.h"

namespace lumik {
namespace {

// The weights add up to exactly 1: white stays 255 and a grey pixel keeps its grey value.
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

void Measurement::computeLuminance() {
    static const Weights weights;
    const PictureState& picture = session_.picture;
    const int columns = picture.lastColumn + 1;
    const int rows = picture.lastRow + 1;
    requireRows(picture.planeRed, columns, rows);
    requireRows(picture.planeGreen, columns, rows);
    requireRows(picture.planeBlue, columns, rows);
    state_.luminance.reset(columns, rows);
    for (int y = 0; y < rows; ++y) {
        const std::uint8_t* r = picture.planeRed.rowData(y);
        const std::uint8_t* g = picture.planeGreen.rowData(y);
        const std::uint8_t* b = picture.planeBlue.rowData(y);
        float* out = state_.luminance.rowData(y);
        for (int x = 0; x < columns; ++x) {
            out[x] = static_cast<float>(weights.red[r[x]] + weights.green[g[x]] + weights.blue[b[x]]);
        }
    }
}

void Measurement::computeRowLevel() { lumik::computeRowLevel(state_.luminance, state_); }

void Measurement::computeWhiteLevel() {
    lumik::computeWhiteLevel(state_.luminance, session_.picture.lastColumn + 1, state_);
}

}  // namespace lumik
