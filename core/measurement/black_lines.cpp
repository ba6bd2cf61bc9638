// Counting the black lines that cross scanRow, with a hysteresis classification of each column.
#include <algorithm>

#include "core/measurement/measurement.h"
#include "core/numeric/numeric.h"

namespace lumik {

ColumnStep classifyColumn(float y, std::int16_t neighbourState, std::int16_t rise, std::int16_t fall,
                          std::int16_t& runMax, std::int16_t& runMin, std::int16_t& state) {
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
    state = neighbourState;
    return ColumnStep::held;
}

void Measurement::detectBlackLines() {
    MeasureState& s = state_;
    const int lastColumn = session_.picture.lastColumn;
    const int row = s.scanRow;
    if (static_cast<int>(s.columnState.size()) < lastColumn + 1) {
        s.columnState.assign(static_cast<std::size_t>(lastColumn) + 1, 0);
    }
    // Every column the passes touch lies inside the window, so one check here covers the loops.
    if (s.windowLeft < 0 || s.windowRight > lastColumn || s.windowLeft >= s.windowRight ||
        !s.luminance.contains(lastColumn, row) || !s.luminance.contains(0, row)) {
        throw IndexError("column window " + std::to_string(s.windowLeft) + ".." + std::to_string(s.windowRight) +
                         " or row " + std::to_string(row) + " outside the picture");
    }
    const float* luminance = s.luminance.rowData(row);
    std::int16_t* state = s.columnState.data();
    auto stateAt = [state](int x) -> std::int16_t& { return state[x]; };
    auto level = [luminance](int x) { return luminance[x]; };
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
    s.runMax = s.runMin = nearest16(level(right));
    stateAt(right) = 1;
    int x = right - 1;
    while (true) {
        const ColumnStep step = classify(x, x + 1, s.riseThreshold, s.fallThreshold);
        if (step == ColumnStep::fell && stateAt(x + 1) == 1) {
            s.windowRight = checked16(std::min(x + 2, lastColumn));
        }
        if (stateAt(x) == 1 && stateAt(x + 1) == 0) {
            break;
        }
        --x;
        if (x <= s.windowLeft) {
            s.detectionResult = MessageKey::outcomeNone;
            return;
        }
    }

    // Pass 2, from the left: the leftmost line.
    s.lineCount = 1;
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
            setSlot(1, s.innerEnd);
            s.detectionResult = MessageKey::outcomeOne;
            return;
        }
    }

    // Pass 3, onwards to the right. The inner lines use the rise threshold for both tests: shallow
    // inner lines must still count.
    s.lineCount = 2;
    setSlot(1, x - 1);
    while (true) {
        ++x;
        classify(x, x - 1, s.riseThreshold, s.riseThreshold);
        if (stateAt(x) == 1 && stateAt(x - 1) == 0) {
            setSlot(s.lineCount, x - 1);
            s.lineCount = checked16(s.lineCount + 1);
        } else if (x >= s.innerEnd) {
            break;
        }
    }
    setSlot(s.lineCount, s.innerEnd);
    s.detectionResult = MessageKey::outcomeDone;
}

}  // namespace lumik
