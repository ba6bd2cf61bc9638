// The wedge scan: noise test, wedge top, thresholds, the row-by-row count of the black lines and
// where it ends.
#include "core/measurement/scan_kernel.h"

#include <algorithm>
#include <string>

#include "core/measurement/measurement.h"
#include "core/numeric/numeric.h"

namespace lumik {

// Reads the row and the column window from state, so state.scanRow and the window must be set
// before the call. The row has to exist in rowLevel, which resetScanState sizes, or the call
// throws.
void computeRowLevel(const LuminanceRows& luminance, MeasureState& state) {
    const int left = state.windowLeft;
    const int right = state.windowRight;
    const int row = state.scanRow;
    if (row < 0 || row >= static_cast<int>(state.rowLevel.size())) {
        throw IndexError("row " + std::to_string(row) + " has no row level");
    }
    double levelSum = 0;
    if (right < left + 3) {
        // A window of fewer than four columns: its two leftmost columns and its rightmost one, which
        // count the middle column twice in a window of three.
        levelSum = static_cast<double>(luminance.at(left, row)) + luminance.at(left + 1, row) + luminance.at(right, row);
    } else {
        // rowData is read without a check per column, so both ends of the window are tested once
        // before the loop.
        if (!luminance.contains(left, row) || !luminance.contains(right, row)) {
            throw IndexError("column window " + std::to_string(left) + ".." + std::to_string(right) +
                             " outside the picture");
        }
        const float* y = luminance.rowData(row);
        // The three smallest values, held in ascending order; an equal value does not displace one held.
        float a = y[left];
        float b = y[left + 1];
        float c = y[left + 2];
        // Sorts the first three values with at most three swaps, so that a <= b <= c holds when
        // the loop starts.
        if (b < a) std::swap(a, b);
        if (c < b) {
            std::swap(b, c);
            if (b < a) std::swap(a, b);
        }
        for (int x = left + 3; x <= right; ++x) {
            const float v = y[x];
            // c is the largest value held, so most columns cost one comparison. With 90, 40, 60,
            // 50 the start is a = 40, b = 60, c = 90; then 50 pushes 60 into c and takes b, and
            // the level is (40 + 50 + 60) / 3 = 50.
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
    state.rowLevel[static_cast<std::size_t>(row)] = static_cast<float>(levelSum / 3.0);
}

// The sum runs in single precision from left to right and only the division is double; another
// order or type could shift the level in its last digits. columns must not be 0.
void computeWhiteLevel(const LuminanceRows& luminance, int columns, MeasureState& state) {
    float sum = 0;
    for (int x = 0; x < columns; ++x) {
        sum += luminance.at(x, 0);
    }
    state.whiteLevel = static_cast<float>(static_cast<double>(sum) / columns);
}

// A light/dark switch with hysteresis: a column changes state only when it leaves the extremes
// gathered since the last step by more than a threshold. With runMin 100 and rise 20, 120 holds
// and 121 rises.
ColumnStep classifyColumn(float y, std::int16_t neighbourState, std::int16_t rise, std::int16_t fall,
                          std::int16_t& runMax, std::int16_t& runMin, std::int16_t& state) {
    // The rise is tested first, so it wins when a value satisfies both tests. Both extremes
    // restart at the new value, and the next step is measured from there.
    if (y > runMin + rise) {
        runMax = runMin = nearest16(y);
        state = 1;
        return ColumnStep::rose;
    }
    if (y < runMax - fall) {
        runMax = runMin = nearest16(y);
        state = 0;
        return ColumnStep::fell;
    }
    if (y < runMin) runMin = nearest16(y);
    if (y > runMax) runMax = nearest16(y);
    // Without a step the column inherits the state of the neighbour the pass came from, which must
    // therefore be classified first.
    state = neighbourState;
    return ColumnStep::held;
}

// Counts a line only when light follows its dark columns on the far side, so a dark run that
// reaches the end of the search is no line. The outer two lines are found first, from either side,
// then those between them.
void detectBlackLines(const LuminanceRows& luminance, int lastColumn, MeasureState& s) {
    const int row = s.scanRow;
    if (static_cast<int>(s.columnState.size()) < lastColumn + 1) {
        // States left over from another row do no harm: each pass writes a column's state before
        // it reads it as a neighbour's.
        s.columnState.assign(static_cast<std::size_t>(lastColumn) + 1, 0);
    }
    // Every column the passes touch lies inside the window, so one check here covers the loops.
    if (s.windowLeft < 0 || s.windowRight > lastColumn || s.windowLeft >= s.windowRight ||
        !luminance.contains(lastColumn, row) || !luminance.contains(0, row)) {
        throw IndexError("column window " + std::to_string(s.windowLeft) + ".." + std::to_string(s.windowRight) +
                         " or row " + std::to_string(row) + " outside the picture");
    }
    const float* values = luminance.rowData(row);
    std::int16_t* state = s.columnState.data();
    auto stateAt = [state](int x) -> std::int16_t& { return state[x]; };
    auto level = [values](int x) { return values[x]; };
    auto classify = [&](int x, int neighbour, std::int16_t rise, std::int16_t fall) {
        return classifyColumn(level(x), stateAt(neighbour), rise, fall, s.runMax, s.runMin, stateAt(x));
    };
    auto setSlot = [&s, row](int slot, int value) {
        if (slot >= lineEdgeSlots) {
            throw IndexError("row " + std::to_string(row) + " holds more than 30 lines");
        }
        s.lineEdges.at(slot, row) = checked16(value);
    };

    // Pass 1, from the right: the rightmost line. The window's edge column counts as light.
    s.lineCount = 0;
    const int right = s.windowRight;
    // Each search from an edge restarts the extremes at that edge's own value; those of the
    // previous pass belong to another part of the row.
    s.runMax = s.runMin = nearest16(level(right));
    stateAt(right) = 1;
    int x = right - 1;
    while (true) {
        const ColumnStep step = classify(x, x + 1, s.riseThreshold, s.fallThreshold);
        // A further fall inside a dark run also reports fell, so the neighbour must still be light
        // for this to be the line's outer edge.
        if (step == ColumnStep::fell && stateAt(x + 1) == 1) {
            // The window keeps one spare light column beside the line's outer edge.
            s.windowRight = checked16(std::min(x + 2, lastColumn));
        }
        if (stateAt(x) == 1 && stateAt(x + 1) == 0) {
            break;
        }
        --x;
        if (x <= s.windowLeft) {
            // The window may already have been narrowed here; only the count and the result say
            // that no line was found.
            s.detectionResult = MessageKey::outcomeNone;
            return;
        }
    }

    // Pass 2, from the left: the leftmost line.
    s.lineCount = 1;
    // x is the light column just left of the rightmost line, so innerEnd is that line's first dark
    // column and bounds the passes from the left.
    s.innerEnd = checked16(x + 1);
    const int left = s.windowLeft;
    s.runMax = s.runMin = nearest16(level(left));
    stateAt(left) = 1;
    x = left + 1;
    while (true) {
        const ColumnStep step = classify(x, x - 1, s.riseThreshold, s.fallThreshold);
        if (step == ColumnStep::fell && stateAt(x - 1) == 1) {
            s.windowLeft = checked16(std::max(x - 2, 0));
        }
        if (stateAt(x) == 1 && stateAt(x - 1) == 0) {
            break;
        }
        ++x;
        if (x >= s.innerEnd) {
            // The pass from the left met the same line again, so there is one line and its left
            // edge goes into slot 1.
            setSlot(1, s.innerEnd);
            s.detectionResult = MessageKey::outcomeOne;
            return;
        }
    }

    // Pass 3, onwards to the right. The inner lines use the rise threshold for both tests: shallow
    // inner lines must still count.
    s.lineCount = 2;
    // x is already light, so x - 1 is the last dark column of the leftmost line. The next pass
    // goes on from here with the extremes and states as they are.
    setSlot(1, x - 1);
    while (true) {
        ++x;
        classify(x, x - 1, s.riseThreshold, s.riseThreshold);
        if (stateAt(x) == 1 && stateAt(x - 1) == 0) {
            // lineCount already includes the rightmost line, so it is also the next free slot.
            // With five lines the inner ones take slots 2, 3 and 4, the count ends at 5, and slot
            // 5 receives innerEnd.
            setSlot(s.lineCount, x - 1);
            s.lineCount = checked16(s.lineCount + 1);
        } else if (x >= s.innerEnd) {
            break;
        }
    }
    setSlot(s.lineCount, s.innerEnd);
    s.detectionResult = MessageKey::outcomeDone;
}

void resetScanState(MeasureState& s, int lastColumn, int lastRow) {
    s.windowLeft = 0;
    s.windowRight = checked16(lastColumn);
    s.lineEdges.reset(lineEdgeSlots, lastRow + 1);
    // Rows the scan skips keep 255, so a later search for the darkest row passes over them.
    s.rowLevel.assign(static_cast<std::size_t>(lastRow) + 1, 255.0f);
    s.columnState.assign(static_cast<std::size_t>(lastColumn) + 1, 0);
}

ScanResult scanWedge(const LuminanceRows& luminance, MeasureState& s, const ScanSettings& settings,
                     RowObserver* observer, ScanControl& control) {
    const int lastColumn = luminance.columns() - 1;
    const int lastRow = luminance.rows() - 1;
    if (lastColumn < 1 || lastRow < 0) {
        throw IndexError("a picture of " + std::to_string(lastColumn + 1) + " column(s) cannot be measured");
    }
    resetScanState(s, lastColumn, lastRow);
    ScanResult result;
    auto finish = [&s, &result](ScanEnd end) {
        result.end = end;
        result.wedgeTop = s.wedgeTop;
        result.limitRow = s.limitRow;
        result.wedgeBottom = s.wedgeBottom;
        return result;
    };

    s.wedgeType = settings.wedgeType;
    s.direction = settings.direction;

    computeWhiteLevel(luminance, lastColumn + 1, s);
    s.scanRow = 0;
    computeRowLevel(luminance, s);
    s.noiseLevel = s.whiteLevel - s.rowLevel[0];
    if (s.noiseLevel > noiseLimit) {
        return finish(ScanEnd::incapable);
    }

    // Wedge top: the first row whose level lies more than the top margin below white.
    s.topMargin = floor16(topMarginPerNoise * s.noiseLevel);
    bool topFound = true;
    while (!(s.rowLevel[static_cast<std::size_t>(s.scanRow)] < s.whiteLevel - static_cast<float>(s.topMargin))) {
        s.scanRow = checked16(s.scanRow + 1);
        if (s.scanRow >= lastRow) {
            s.detectionResult = MessageKey::outcomeIncapable;
            topFound = false;
            break;
        }
        computeRowLevel(luminance, s);
    }
    s.wedgeTop = s.scanRow;
    s.firstScanRow = nearest16(s.wedgeTop + rowsToFirstScan * static_cast<double>(directionFactor(s.direction)));
    if (!topFound || s.firstScanRow > lastRow) {
        return finish(ScanEnd::incapable);
    }

    // Thresholds.
    s.scanRow = s.firstScanRow;
    computeRowLevel(luminance, s);
    s.startContrast = s.whiteLevel - s.rowLevel[static_cast<std::size_t>(s.scanRow)];
    const float quarterContrast = s.startContrast / contrastShare;
    s.fallThreshold = s.topMargin < quarterContrast ? nearest16(quarterContrast) : s.topMargin;
    s.riseThreshold = s.fallThreshold;
    s.limitRow = 0;
    s.thresholdStep = 1;
    s.recoveredRows = 0;
    s.loneMerge = false;
    s.wedgeBottom = s.wedgeTop;
    s.windowLeft = 0;
    s.windowRight = checked16(lastColumn);

    control.scanStarts(lastRow);

    // The row whose level was computed last: below the limit a row is analysed before its level is known.
    int levelRow = s.scanRow;
    auto levelDone = [&]() {
        levelRow = s.scanRow;
        if (observer != nullptr) {
            observer->levelComputed(s.scanRow, s.rowLevel[static_cast<std::size_t>(s.scanRow)]);
        }
    };

    auto fallFromRow = [&s]() {
        const float contrast = s.whiteLevel - s.rowLevel[static_cast<std::size_t>(s.scanRow)];
        return nearest16(contrast / contrastShare);
    };

    // The run of rows below the limit row that show the wedge's lines again, counted as the rows above
    // the limit are (the scan itself counts them with no rise threshold there, which finds every
    // ripple of the paper) inside the column window the limit row had.
    int recovering = 0;
    MeasureState recount;
    recount.lineEdges.reset(lineEdgeSlots, lastRow + 1);
    recount.columnState.assign(static_cast<std::size_t>(lastColumn) + 1, 0);
    std::int16_t limitLeft = 0;
    std::int16_t limitRight = 0;
    std::int16_t resolvedLeft = s.windowLeft;  // the window of the last row that showed the lines
    std::int16_t resolvedRight = s.windowRight;
    std::int16_t resolvedRise = s.riseThreshold;  // and the thresholds it showed them with
    std::int16_t resolvedFall = s.fallThreshold;
    std::int16_t limitRise = 0;
    std::int16_t limitFall = 0;
    auto showsTheLinesWith = [&](std::int16_t rise, std::int16_t fall) {
        recount.scanRow = s.scanRow;
        recount.windowLeft = limitLeft;
        recount.windowRight = limitRight;
        recount.riseThreshold = rise;
        recount.fallThreshold = fall;
        try {
            detectBlackLines(luminance, lastColumn, recount);
        } catch (const IndexError&) {
            return false;  // more than 30 lines: not the wedge's
        }
        return recount.lineCount == s.wedgeType;
    };
    auto showsTheLines = [&]() { return showsTheLinesWith(s.fallThreshold, s.fallThreshold); };
    while (true) {
        detectBlackLines(luminance, lastColumn, s);
        const bool expected = s.lineCount == s.wedgeType;
        if (s.thresholdStep == 0) {
            recovering = showsTheLines() ? recovering + 1 : 0;
            s.recoveredRows = std::max(s.recoveredRows, recovering);
            // The row after the one where the lines merged: a merge in that one row, between lines
            // that were clearly apart, is a dark speck in a gap rather than the wedge's limit.
            if (s.scanRow == s.limitRow + 2 && limitRise * clearRiseShare >= limitFall) {
                s.loneMerge = showsTheLinesWith(limitRise, limitFall);
            }
        }
        if (observer != nullptr) {
            observer->rowAnalysed({s.scanRow, s.rowLevel[static_cast<std::size_t>(s.scanRow)], levelRow == s.scanRow,
                                   s.whiteLevel, s.riseThreshold, s.fallThreshold, s.lineCount,
                                   &s.lineEdges.at(0, s.scanRow) + 1, expected});
        }
        if (expected && s.thresholdStep == 1) {
            resolvedLeft = s.windowLeft;
            resolvedRight = s.windowRight;
            resolvedRise = s.riseThreshold;
            resolvedFall = s.fallThreshold;
        }
        if (expected) {
            if (s.scanRow == lastRow) {
                s.limitRow = checked16(lastRow);
                return finish(ScanEnd::noBottom);
            }
            s.scanRow = checked16(s.scanRow + 1);
            computeRowLevel(luminance, s);
            levelDone();
            s.fallThreshold = fallFromRow();
        } else if (s.riseThreshold > 0) {
            if (s.scanRow == s.firstScanRow) {
                return finish(ScanEnd::tooLow);
            }
            s.riseThreshold = checked16(s.riseThreshold - s.thresholdStep);
        } else {
            if (s.thresholdStep == 1) {
                s.limitRow = checked16(s.scanRow - 1);
                s.thresholdStep = 0;
                limitLeft = resolvedLeft;
                limitRight = resolvedRight;
                limitRise = resolvedRise;
                limitFall = resolvedFall;
            }
            if (s.detectionResult == MessageKey::outcomeNone) {
                s.wedgeBottom = s.scanRow;
                return finish(ScanEnd::found);
            }
            if (s.scanRow == lastRow) {
                return finish(ScanEnd::bottomMissing);
            }
            computeRowLevel(luminance, s);
            levelDone();
            s.fallThreshold = fallFromRow();
            const float noiseFloor = noiseFloorPerNoise * s.noiseLevel;
            if (s.fallThreshold < noiseFloor) {
                s.fallThreshold = nearest16(noiseFloor);
            }
            s.scanRow = checked16(s.scanRow + 1);
        }
        if (control.rowDone(s.scanRow)) {
            return finish(ScanEnd::aborted);
        }
    }
}

}  // namespace lumik
