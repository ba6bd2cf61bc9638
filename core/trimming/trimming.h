// Trimming: cutting the selected wedge out of the photograph file, turning it, writing it, and
// Trim Execute with its save question and hand-over.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>

#include "core/session/session.h"
#include "core/shell/host.h"
#include "core/trimming/trim_settings.h"

namespace lumik {

enum class TrimRotation { none, clockwise, counterclockwise };

// A cell of the trimming planes, (column, row), row 0 at the top.
struct TrimCell {
    int column = 0;
    int row = 0;
    friend bool operator==(const TrimCell&, const TrimCell&) = default;
};

// The plane cell that pixel (x, y) of the written picture (y from its top) takes its bytes from.
TrimCell writtenCell(TrimRotation rotation, int areaLastColumn, int areaLastRow, int x, int y);

// The pixels u = first..last of row v of a 45-degree rectangle in its bounding square of side
// s = p + q: p is its rising side (left corner up to the top corner), q its falling side.
struct SlantSpan {
    int first = 0;
    int last = 0;
};
SlantSpan slantRowSpan(int s, int p, int q, int v);

// Where the tilted rectangle's pixel (u, v) lands in the planes: counterclockwise turns the photograph
// 45 degrees counter-clockwise, clockwise 45 degrees clockwise.
TrimCell slantCell(TrimRotation turn, int p, int u, int v);

// How the last trim ended: whether it wrote a complete picture at trimmedPicturePath, and its size.
struct TrimOutcome {
    bool written = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

class PhotographRows;

class Trimming {
public:
    Trimming(Session& session, Host& host, TrimSettings settings);

    // The trimmed picture goes into the session's picture planes, as the measuring window would read
    // it, instead of into the buffer file: for a cut that nobody asked to see or save.
    void keepInMemory() { inMemory_ = true; }

    // Writes plane columns 0..areaLastColumn and rows 0..areaLastRow, laid in by rotation, as a 24-bit
    // BMP at trimmedPicturePath (or into the picture planes, see keepInMemory).
    void writeTrimmedPicture(TrimRotation rotation, std::int16_t areaLastColumn, std::int16_t areaLastRow);
    void trimStraight();
    void trimSlantCounterclockwise();
    void trimSlantClockwise();
    // Trim Execute: header re-check, selection check, the trim, the save question, the hand-over.
    void executeTrim();
    // The save flow: asks for a name and copies the trimmed picture there.
    void savePicture();

    // Trim Execute up to the trim itself: the source's header checked again, the selection check and
    // the procedure that fits the direction. False when it ended before any procedure ran (the
    // save question and the hand-over are then skipped).
    bool trimSelection();
    // The question after a trim; Yes runs the save flow.
    void offerSave();
    const TrimOutcome& outcome() const { return outcome_; }

private:
    using RowFill = std::function<void(PhotographRows&, int)>;
    // The read pass: fresh planes, the first half of the bar, rows lastRow down to 0 of the area
    // handed to fill. False when it was cancelled or failed (already reported).
    bool readPass(int planeLastColumn, int planeLastRow, int lastRow, const RowFill& fill);
    void trimSlant(TrimRotation turn);
    void fail(const char* what, const std::exception& failure);
    // The direction item the trimmed picture is measured in, shown in the measuring window.
    void showMeasuringDirection(MessageKey item);

    Session& session_;
    Host& host_;
    TrimSettings settings_;
    TrimOutcome outcome_;
    bool inMemory_ = false;
};

}  // namespace lumik
