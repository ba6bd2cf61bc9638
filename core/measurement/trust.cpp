/*
 * Raises warnings about a measured value by comparing it with the wedge's geometry and the
 * picture's own rows. The full path is trustFlags: it copies the scan's state through
 * trustInputOf, adds the two facts that copy lacks, and hands the result to checkTrust, which
 * looks at nothing but that struct. judgedByLocatedChart starts from flags raised earlier and
 * decides framing anew against a chart found in the picture. Without a shown value each of these
 * checks returns an empty list. Nothing is kept between calls.
 */
#include "core/measurement/trust.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <optional>

#include "core/measurement/measure_state.h"

namespace lumik {

const char* trustCodeName(TrustCode code) {
    switch (code) {
        case TrustCode::aliasing:
            return "aliasing";
        case TrustCode::framing:
            return "framing";
        case TrustCode::earlyBottom:
            return "earlyBottom";
        case TrustCode::height:
            return "height";
        case TrustCode::recovered:
            return "recovered";
        case TrustCode::siblings:
            return "siblings";
        case TrustCode::agreement:
            return "agreement";
        case TrustCode::loneMerge:
            return "loneMerge";
    }
    // Reached only by a value outside the enumerators, since each of them returns above.
    return "unknown";
}

MessageKey trustMessage(TrustCode code) {
    switch (code) {
        case TrustCode::aliasing:
            return MessageKey::flagAliasing;
        case TrustCode::framing:
            return MessageKey::flagFraming;
        case TrustCode::earlyBottom:
            return MessageKey::flagEarlyBottom;
        case TrustCode::recovered:
            return MessageKey::flagRecovered;
        case TrustCode::siblings:
            return MessageKey::flagSiblings;
        case TrustCode::agreement:
            return MessageKey::flagAgreement;
        case TrustCode::loneMerge:
            return MessageKey::flagLoneMerge;
        // Height leaves the switch for the shared return below, so a value outside the enumerators
        // gets the height text too.
        case TrustCode::height:
            break;
    }
    return MessageKey::flagHeight;
}

// True from three rows above the bottom onwards: with the bottom at row 500, limit row 497 counts
// as a lower bound and 496 does not.
bool onlyLowerBound(int limitRow, int wedgeBottom) { return !(limitRow + lowerBoundRows < wedgeBottom); }

RowExtremes rowExtremes(const LuminanceRows& luminance, int row) {
    const int columns = luminance.columns();
    if (row < 0 || row >= luminance.rows() || columns < 1) {
        throw IndexError("row " + std::to_string(row) + " outside the picture");
    }
    const float* y = luminance.rowData(row);
    // A picture of one or two columns has fewer than three values, so the means are taken over
    // what there is; dividing by three would pull them towards zero.
    const int take = std::min(columns, 3);
    float darkest[3] = {};
    float lightest[3] = {};
    std::partial_sort_copy(y, y + columns, darkest, darkest + take);
    std::partial_sort_copy(y, y + columns, lightest, lightest + take, std::greater<float>());
    double dark = 0;
    double light = 0;
    for (int i = 0; i < take; ++i) {
        dark += darkest[i];
        light += lightest[i];
    }
    return {static_cast<float>(dark / take), static_cast<float>(light / take)};
}

// Row fromRow is itself tested and counted. The first row that fails ends the run, so wedge-like
// rows after a gap do not add to it, and a start past the last row gives 0.
int wedgeRowsBelow(const LuminanceRows& luminance, int fromRow, float whiteLevel, float blackLevel) {
    const float margin = wedgeMarginShare * (whiteLevel - blackLevel);
    int count = 0;
    for (int row = std::max(fromRow, 0); row < luminance.rows(); ++row) {
        const RowExtremes level = rowExtremes(luminance, row);
        // With white 240 and black 40 the margin is 40: a row counts while its darkest mean is
        // below 200 and its lightest above 80. Merged grey at 140 passes both tests.
        if (!(level.darkest < whiteLevel - margin && level.lightest > blackLevel + margin)) {
            break;
        }
        ++count;
    }
    return count;
}

std::vector<TrustCode> checkTrust(const TrustInput& input) {
    std::vector<TrustCode> flags;
    if (!input.valueShown) {
        return flags;
    }
    // A 45-degree wedge samples the chart along the diagonal, finer than the picture's rows by the
    // direction's factor.
    const double samplingLimit = input.pictureHeight * static_cast<double>(directionFactor(input.direction));
    // At a picture height of 1000 the limit is 1000 upright and about 1414 at 45 degrees.
    if (input.resolution > samplingLimit) {
        flags.push_back(TrustCode::aliasing);
    }
    // A kind without a scale in the table is not judged for framing at all, rather than counted as
    // failed.
    const std::optional<WedgeScale> scale = wedgeScale({input.wedgeType, input.direction});
    const int length = input.wedgeBottom - input.wedgeTop;
    if (scale) {
        // An upright 5-line wedge 300 rows long implies a chart of 10/3 * 300 = 1000 rows. At 45
        // degrees 212 rows imply 20/3 * 212 / 1.414, again about 1000. For an entered height of
        // 900, the accepted span is 720 to 990, so both would be flagged.
        const double chartHeight =
            scale->divisor * length / static_cast<double>(directionFactor(input.direction));
        if (chartHeight < framingLeast * input.pictureHeight || chartHeight > framingMost * input.pictureHeight) {
            flags.push_back(TrustCode::framing);
        }
    }
    // The comparison is strict: a wedge 300 rows long is flagged at 31 rows, not at 30.
    if (input.wedgeRowsBelowBottom > earlyBottomShare * length) {
        flags.push_back(TrustCode::earlyBottom);
    }
    if (!input.plainHeight) {
        flags.push_back(TrustCode::height);
    }
    if (input.recoveredRows > recoveredShare * length) {
        flags.push_back(TrustCode::recovered);
    }
    // A value resolved to the wedge's end is a lower bound already: a speck there moves it by a few rows.
    if (input.loneMerge && !onlyLowerBound(input.limitRow, input.wedgeBottom)) {
        flags.push_back(TrustCode::loneMerge);
    }
    return flags;
}

std::vector<TrustCode> judgedByLocatedChart(const std::vector<TrustCode>& flags, const TrustInput& input,
                                            double chartHeight) {
    if (!input.valueShown) {
        return {};
    }
    TrustInput byChart = input;
    // With the located height in place of the entered one, the framing check compares the chart
    // implied by the wedge with the chart found. Only framing is taken from this second run,
    // because its aliasing verdict rests on the located height too.
    byChart.pictureHeight = static_cast<int>(std::lround(chartHeight));
    const std::vector<TrustCode> lengthCheck = checkTrust(byChart);
    const bool lengthOff = std::find(lengthCheck.begin(), lengthCheck.end(), TrustCode::framing) != lengthCheck.end();
    // The entered height still counts: a located chart 700 high against an entered 1000 raises
    // framing even when the wedge's length fits that chart.
    const bool chartOff = chartHeight < framingLeast * input.pictureHeight || chartHeight > framingMost * input.pictureHeight;
    std::vector<TrustCode> judged;
    // Walking a fixed list sets the order of the result whatever the order of the flags passed in,
    // and yields a code at most once.
    for (TrustCode code : {TrustCode::aliasing, TrustCode::framing, TrustCode::earlyBottom, TrustCode::height,
                           TrustCode::recovered, TrustCode::loneMerge, TrustCode::siblings}) {
        const bool raised = code == TrustCode::framing ? lengthOff || chartOff
                                                       : std::find(flags.begin(), flags.end(), code) != flags.end();
        if (raised) {
            judged.push_back(code);
        }
    }
    return judged;
}

TrustInput trustInputOf(const MeasureState& state) {
    // plainHeight and wedgeRowsBelowBottom keep their defaults, so a wedge of positive length
    // cannot raise height or earlyBottom until the caller fills them in.
    TrustInput input;
    input.valueShown = state.resolutionShown;
    input.resolution = state.resolutionValue;
    input.wedgeType = state.wedgeType;
    input.direction = state.direction;
    input.pictureHeight = state.pictureHeight;
    input.wedgeTop = state.wedgeTop;
    input.wedgeBottom = state.wedgeBottom;
    input.limitRow = state.limitRow;
    input.recoveredRows = state.recoveredRows;
    input.loneMerge = state.loneMerge;
    return input;
}

std::vector<TrustCode> trustFlags(const MeasureState& state, const LuminanceRows& luminance,
                                  bool plainHeight) {
    TrustInput input = trustInputOf(state);
    if (!input.valueShown) {
        return {};
    }
    input.plainHeight = plainHeight;
    // The black of the wedge: its darkest analysed row, where the lines are fully formed.
    float blackLevel = state.whiteLevel;
    // The size becomes an int before 1 is subtracted, so an empty rowLevel gives -1 and the loop
    // does not run; the black level then stays at the white level.
    const int last = std::min<int>(state.wedgeBottom, static_cast<int>(state.rowLevel.size()) - 1);
    for (int row = std::max<int>(state.wedgeTop, 0); row <= last; ++row) {
        blackLevel = std::min(blackLevel, state.rowLevel[static_cast<std::size_t>(row)]);
    }
    input.wedgeRowsBelowBottom = wedgeRowsBelow(luminance, state.wedgeBottom, state.whiteLevel, blackLevel);
    return checkTrust(input);
}

}  // namespace lumik
