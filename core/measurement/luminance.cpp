// The luminance of the colour planes as a whole plane; the row level of scanRow and the white level of
// row 0.
#include "core/measurement/measurement.h"
#include "core/measurement/scan_kernel.h"
#include "core/raster/luma.h"
#include "core/raster/luminance_rows.h"

namespace lumik {

void Measurement::computeLuminance() {
    const PictureState& picture = session_.picture;
    const int columns = picture.lastColumn + 1;
    const int rows = picture.lastRow + 1;
    requirePixels(picture.planeRed, columns, rows);
    requirePixels(picture.planeGreen, columns, rows);
    requirePixels(picture.planeBlue, columns, rows);
    state_.luminance.reset(columns, rows);
    for (int y = 0; y < rows; ++y) {
        measuringLuminanceRow(picture.planeRed.rowData(y), picture.planeGreen.rowData(y), picture.planeBlue.rowData(y),
                              columns, state_.luminance.rowData(y));
    }
}

void Measurement::computeRowLevel() { lumik::computeRowLevel(state_.luminance, state_); }

void Measurement::computeWhiteLevel() {
    lumik::computeWhiteLevel(state_.luminance, session_.picture.lastColumn + 1, state_);
}

}  // namespace lumik
