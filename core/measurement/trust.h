// Trust flags: checks of a shown value against the wedge's geometry and the picture. A failed check
// never changes the value or its texts; it is reported beside them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/measurement/wedge_geometry.h"
#include "core/raster/grid.h"
#include "core/raster/luminance_rows.h"
#include "text/message_key.h"

namespace lumik {

struct MeasureState;

enum class TrustCode : std::uint8_t {
    aliasing,     // the value lies above what the picture's sampling can carry
    framing,      // the wedge's length implies a chart that does not fill the entered height
    earlyBottom,  // the merged lines go on well below the found wedge bottom
    height,       // the height text is not a plain positive whole number
    recovered,    // below the limit row the wedge's lines hold again over a long stretch
    siblings,     // the value contradicts the chart's other wedges (judged by the chart reading)
    agreement,    // fewer than half of the wedge's family of cuts give the value (the chart reading)
    loneMerge,    // the lines merged in one row only, between rows that hold them clearly apart
};

// "aliasing", "framing", "earlyBottom", "height", "recovered", "siblings", "agreement", "loneMerge".
const char* trustCodeName(TrustCode code);
// The catalogue text that explains the flag.
MessageKey trustMessage(TrustCode code);

// The chart implied by the wedge's length may be this much smaller or larger than the entered height.
inline constexpr double framingLeast = 0.80;
inline constexpr double framingMost = 1.10;
// A row below the found bottom still belongs to the wedge when its darkest pixels lie below the white
// paper, and its lightest above the black of the lines, by more than this share of the wedge's
// contrast: the merged lines' grey, or lines the scan lost. White paper ends the wedge, and so does a
// solid black band (the chart's central square below a horizontal wedge).
inline constexpr float wedgeMarginShare = 0.2f;
// More such rows below the found bottom than this share of the wedge's found length: an early bottom.
inline constexpr double earlyBottomShare = 0.1;
// More rows than this share of the wedge's found length, one after the other below the limit row,
// that show the wedge's lines again: the limit was a local disturbance (a mark, a blemish, JPEG
// blocks), not where the lines merge.
inline constexpr double recoveredShare = 0.1;

// Whether a shown value is only a lower bound: the lines stay resolved to within a few rows of the
// wedge's end ("Since all are resolved to the 590th line..."), so the camera resolves at least that.
inline constexpr int lowerBoundRows = 3;
bool onlyLowerBound(int limitRow, int wedgeBottom);

// The means of the three darkest and of the three lightest values of a row across the whole picture:
// a row of merged lines is grey in both, lines on paper dark and light, paper light in both, a black
// band dark in both.
struct RowExtremes {
    float darkest = 0;
    float lightest = 0;
};
RowExtremes rowExtremes(const LuminanceRows& luminance, int row);

// How many rows from `fromRow` downwards still belong to a wedge of the given black and white,
// without a break.
int wedgeRowsBelow(const LuminanceRows& luminance, int fromRow, float whiteLevel, float blackLevel);

// What the checks look at.
struct TrustInput {
    bool valueShown = false;
    std::int32_t resolution = 0;
    int wedgeType = 5;
    Direction direction = Direction::straight;
    int pictureHeight = 0;     // the number read from the height text
    bool plainHeight = true;   // whether the height text is a plain number
    int wedgeTop = 0;
    int wedgeBottom = 0;
    int limitRow = 0;
    int wedgeRowsBelowBottom = 0;
    int recoveredRows = 0;  // the longest run of rows below the limit row showing the wedge's lines
    bool loneMerge = false;  // the lines merged in the row after the limit row alone
};

// The failed checks, in the order aliasing, framing, earlyBottom, height, recovered, loneMerge; none
// when no value was shown.
std::vector<TrustCode> checkTrust(const TrustInput& input);

// The flags of a wedge read from a located chart `chartHeight` pixels high: framing is judged by that
// chart, raised when it does not fill the entered height (input.pictureHeight), or when the chart the
// wedge's found length implies (its top to its bottom, with the scale it was measured with) misses
// it; the other flags stay, in their order. None when no value was shown.
std::vector<TrustCode> judgedByLocatedChart(const std::vector<TrustCode>& flags, const TrustInput& input,
                                            double chartHeight);

// What the checks look at in a measurement's state: the value, the wedge type, the direction it was
// measured with, the height number read, the wedge's top and bottom and the rows that recovered below
// the limit (nothing of the picture's rows below the bottom, and a plain height text).
TrustInput trustInputOf(const MeasureState& state);

// The checks of the measurement the state holds, of the picture whose luminance it scanned, with
// whether the height it was given is a plain number.
std::vector<TrustCode> trustFlags(const MeasureState& state, const LuminanceRows& luminance,
                                  bool plainHeight);

}  // namespace lumik
