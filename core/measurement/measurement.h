// Measurement: the luminance plane, black-line detection, the wedge scan, the resolution value,
// the vertical inversion and the detection record, working on one Session.
#pragma once

#include <cstdint>

#include "core/measurement/measure_settings.h"
#include "core/measurement/wedge_geometry.h"
#include "core/session/session.h"
#include "core/shell/host.h"

namespace lumik {

class RowObserver;

// How a column compared with its neighbour: which step of the classification applied.
enum class ColumnStep { rose, fell, held };

// Hysteresis classification of one column value y against the running extremes.
// Returns the step that applied; state is the column's new state (1 light, 0 dark).
ColumnStep classifyColumn(float y, std::int16_t neighbourState, std::int16_t rise, std::int16_t fall,
                          std::int16_t& runMax, std::int16_t& runMin, std::int16_t& state);

// Resolution in LW/PH from the wedge rows, the wedge type, the picture height and the direction
// (whose factor is 1 or slantFactor()); the caller guarantees limitRow < wedgeBottom. A wedge type that no wedge
// has throws IndexError.
std::int32_t resolutionFor(std::int16_t wedgeType, std::int16_t wedgeTop, std::int16_t wedgeBottom,
                           std::int16_t limitRow, std::int16_t pictureHeight, Direction direction);

// Shows text in the result label and keeps it as the text the label holds: a measurement without a
// value adds its message to it.
void showResultText(MeasureState& state, MeasuringView& view, std::string_view text);

class Measurement {
public:
    Measurement(Session& session, Host& host) : session_(session), state_(session.measure), host_(host) {}

    // Fills the luminance plane from the colour planes.
    void computeLuminance();
    // The mean of the three smallest luminances of scanRow inside the column window.
    void computeRowLevel();
    // The mean luminance of row 0.
    void computeWhiteLevel();
    // Counts the black lines crossing scanRow and narrows the column window to them.
    void detectBlackLines();
    // Execute: the wedge scan with the settings, to the markers and the result. observer, when given,
    // sees every analysed row.
    void executeMeasurement(const MeasureSettings& settings, RowObserver* observer = nullptr);
    void computeResolution();
    void showResult();
    // Writes the planes upside down to the trimmed-picture buffer file.
    void invertVertically();
    // Regenerate: inverts when the invert box is ticked, then shows the picture afresh without drawings.
    void regenerate(bool invertTicked);
    // Draws the recorded line edges of the last scan as orange points.
    void showDetectionRecord();

private:
    // The scan kernel run on this session's picture with the settings, its end shown.
    void runScan(const MeasureSettings& settings, RowObserver* observer);

    Session& session_;
    MeasureState& state_;
    Host& host_;
};

}  // namespace lumik
