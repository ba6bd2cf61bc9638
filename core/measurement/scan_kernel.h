// The wedge scan as a kernel: from a luminance plane and the scan settings to the rows where the
// wedge starts, stops being resolved and ends. It knows nothing of windows: each analysed row is told
// to an observer, and a control decides between rows whether to go on.
#pragma once

#include <cstdint>

#include "core/measurement/measure_state.h"
#include "core/measurement/wedge_geometry.h"
#include "core/raster/luminance_rows.h"

namespace lumik {

// Row 0 may differ from the white level by at most this much: a noisier picture is no wedge to read.
inline constexpr float noiseLimit = 25;
// The wedge top is the first row darker than white by this many times the noise.
inline constexpr float topMarginPerNoise = 5;
// The first analysed row lies this many rows of the upright wedge below the top, where the lines are
// fully formed (times the direction factor in a 45-degree cut).
inline constexpr double rowsToFirstScan = 3;
// The fall threshold follows a quarter of the row's contrast: the lines' dark cores stay below it
// while the paper between them rises above it.
inline constexpr float contrastShare = 4;
// Below the limit the fall threshold never drops under twice the noise, so noise is not a line.
inline constexpr float noiseFloorPerNoise = 2;
// Lines counted with a rise threshold of at least this share of the fall threshold are clearly apart:
// a gap that rises that far is paper, not a ripple of merged lines.
inline constexpr int clearRiseShare = 4;

// The scan's settings, read from the windows' boxes.
struct ScanSettings {
    std::int16_t wedgeType = 5;
    Direction direction = Direction::straight;
};

// One analysed row, as the scan saw it when it counted the row's lines.
struct RowObservation {
    int row = 0;
    // Below the limit the scan counts a row's lines before it computes the row's level: rowLevel is
    // then not yet the row's (levelComputed false), and the observer hears of it in levelComputed.
    float rowLevel = 0;
    bool levelComputed = true;
    float whiteLevel = 0;  // of the whole scan: the row's contrast is whiteLevel - rowLevel
    std::int16_t riseThreshold = 0;
    std::int16_t fallThreshold = 0;
    std::int16_t lineCount = 0;
    // The row's line edges, slots 1 to 30 of lineEdges (0 where none was recorded).
    const std::int16_t* edges = nullptr;
    bool expectedCount = false;  // lineCount equals the wedge type
};

class RowObserver {
public:
    virtual ~RowObserver() = default;
    virtual void rowAnalysed(const RowObservation& observation) = 0;
    // The scan computed the level of a row (once it is analysed, or again below the limit).
    virtual void levelComputed(int /*row*/, float /*level*/) {}
};

// What the scan asks of whoever runs it.
class ScanControl {
public:
    virtual ~ScanControl() = default;
    // The row loop begins: rows up to lastRow will be reported.
    virtual void scanStarts(int lastRow) = 0;
    // Called after each step with the row reached; true stops the scan (a Cancel).
    virtual bool rowDone(int row) = 0;
};

// How the scan ended.
enum class ScanEnd {
    incapable,      // too noisy, no wedge top, or a top too close to the last row
    tooLow,         // the first analysed row does not show the expected lines
    aborted,        // stopped between two rows
    found,          // the limit row and the wedge bottom were found
    noBottom,       // the lines stay resolved down to the last row
    bottomMissing,  // resolved no more, but the wedge runs past the last row
};

struct ScanResult {
    ScanEnd end = ScanEnd::incapable;
    std::int16_t wedgeTop = 0;
    std::int16_t limitRow = 0;
    std::int16_t wedgeBottom = 0;
};

// Scans the luminance (one value per pixel, row 0 at the top) for a wedge of settings' kind.
// Fills the scan's items of state (row levels, thresholds, line edges, wedge top, limit row, wedge
// bottom, white and noise level) as it goes; observer may be null. Errors of the arithmetic or of the
// picture's size throw and leave state as far as it got.
ScanResult scanWedge(const LuminanceRows& luminance, MeasureState& state, const ScanSettings& settings,
                     RowObserver* observer, ScanControl& control);

// A fresh column window, row levels and line edges for a picture of lastColumn + 1 x lastRow + 1 pixels.
void resetScanState(MeasureState& state, int lastColumn, int lastRow);

// The parts of the scan, on the row state.scanRow of luminance:
// the mean of the three smallest luminances inside the column window, into state.rowLevel;
void computeRowLevel(const LuminanceRows& luminance, MeasureState& state);
// the mean luminance of the first `columns` pixels of row 0, into state.whiteLevel;
void computeWhiteLevel(const LuminanceRows& luminance, int columns, MeasureState& state);
// the black lines crossing the row of a picture whose last column is lastColumn, counted into
// state.lineCount and state.lineEdges; the column window narrows to them.
void detectBlackLines(const LuminanceRows& luminance, int lastColumn, MeasureState& state);

}  // namespace lumik
