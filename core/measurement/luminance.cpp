// The luminance plane, the row level of scanRow and the white level of row 0.
#include <array>
#include <cmath>

#include "core/measurement/measurement.h"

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

float slantFactor() { return static_cast<float>(std::pow(2.0, 0.5)); }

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

float Measurement::level(int column) const { return state_.luminance.at(column, state_.scanRow); }

void Measurement::computeRowLevel() {
    const int left = state_.windowLeft;
    const int right = state_.windowRight;
    const int row = state_.scanRow;
    if (row < 0 || row >= static_cast<int>(state_.rowLevel.size())) {
        throw IndexError("row " + std::to_string(row) + " has no row level");
    }
    double levelSum = 0;
    if (right < left + 3) {
        // Windows of fewer than four columns take this short form as it stands.
        levelSum = static_cast<double>(level(left)) + level(left + 1) + level(right);
    } else {
        if (!state_.luminance.contains(left, row) || !state_.luminance.contains(right, row)) {
            throw IndexError("column window " + std::to_string(left) + ".." + std::to_string(right) +
                             " outside the picture");
        }
        const float* y = state_.luminance.rowData(row);
        // The three smallest values, held in ascending order; an equal value does not displace one held.
        float a = y[left];
        float b = y[left + 1];
        float c = y[left + 2];
        if (b < a) std::swap(a, b);
        if (c < b) {
            std::swap(b, c);
            if (b < a) std::swap(a, b);
        }
        for (int x = left + 3; x <= right; ++x) {
            const float v = y[x];
            if (v < c) {
                if (v < b) {
                    c = b;
                    if (v < a) {
                        b = a;
                        a = v;
                    } else {
                        b = v;
                    }
                } else {
                    c = v;
                }
            }
        }
        levelSum = static_cast<double>(a) + b + c;
    }
    state_.rowLevel[static_cast<std::size_t>(row)] = static_cast<float>(levelSum / 3.0);
}

void Measurement::computeWhiteLevel() {
    const int columns = session_.picture.lastColumn + 1;
    float sum = 0;
    for (int x = 0; x < columns; ++x) {
        sum += state_.luminance.at(x, 0);
    }
    state_.whiteLevel = static_cast<float>(static_cast<double>(sum) / columns);
}

}  // namespace lumik
