// MeasureState: what the session holds for the measurement: the luminance plane and row levels, the black
// lines found, the wedge scan's rows and the resolution value with its trust flags.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/measurement/trust.h"
#include "core/raster/grid.h"
#include "text/message_key.h"

namespace lumik {

// Slots 0 to 30 of each row's line edges; slot 0 is never used.
inline constexpr int lineEdgeSlots = 31;

struct MeasureState {
    // Luminance plane and row levels.
    FloatPlane luminance;
    std::vector<float> rowLevel;
    std::int16_t scanRow = 0;
    std::int16_t windowLeft = 0;
    std::int16_t windowRight = 0;
    float whiteLevel = 0;
    float noiseLevel = 0;
    // Black-line detection.
    std::int16_t riseThreshold = 0;
    std::int16_t fallThreshold = 0;
    std::int16_t runMax = 0;
    std::int16_t runMin = 0;
    std::vector<std::int16_t> columnState;
    std::int16_t lineCount = 0;
    Grid<std::int16_t> lineEdges;  // indexed (slot, row)
    std::int16_t innerEnd = 0;
    MessageKey detectionResult = MessageKey::outcomeNone;
    bool resolutionShown = false;  // the last scan showed a value in the result label
    std::string resultText;        // what the result label holds
    // Wedge scan.
    std::int16_t wedgeType = 0;
    std::int16_t pictureHeight = 0;
    Direction direction = Direction::straight;  // its factor: directionFactor(direction)
    std::int16_t topMargin = 0;
    std::int16_t wedgeTop = 0;
    std::int16_t firstScanRow = 0;
    float startContrast = 0;
    std::int16_t limitRow = 0;
    std::int16_t wedgeBottom = 0;
    std::int16_t thresholdStep = 0;
    // The longest run of rows below the limit row that showed the wedge's lines again.
    int recoveredRows = 0;
    // The lines merged in one row only: the row after the limit row lost them, the row after that
    // showed them again with the limit row's own thresholds, which held them clearly apart.
    bool loneMerge = false;
    // Resolution value.
    std::int32_t resolutionValue = 0;
    // The checks the shown value failed; empty when it passed them all or no value was shown.
    std::vector<TrustCode> trustFlags;
};

}  // namespace lumik
