// The resolution value in LW/PH and the result text.
#include <optional>
#include <string>

#include "core/measurement/measurement.h"
#include "core/measurement/wedge_geometry.h"
#include "core/numeric/numeric.h"

namespace lumik {

// Looks up the scale for this wedge type and cut direction, then hands over to the overload that
// takes a scale; the differing first argument keeps this from calling itself.
std::int32_t resolutionFor(std::int16_t wedgeType, std::int16_t wedgeTop, std::int16_t wedgeBottom,
                           std::int16_t limitRow, std::int16_t pictureHeight, Direction direction) {
    // Only the two factors ever meet here: 1 is the upright cut.
    const std::optional<WedgeScale> scale = wedgeScale({wedgeType, direction});
    if (!scale) {
        throw IndexError("no wedge has " + std::to_string(wedgeType) + " lines");
    }
    return resolutionFor(*scale, wedgeTop, wedgeBottom, limitRow, pictureHeight, directionFactor(direction));
}

void showResultText(MeasureState& state, MeasuringView& view, std::string_view text) {
    // The text is kept because showResult passes it back to resultIncapable when a later
    // measurement yields no value.
    state.resultText = text;
    view.setResultText(text);
}

void Measurement::computeResolution() {
    // For any other type resolutionValue keeps what it held before.
    if (state_.wedgeType != 5 && state_.wedgeType != 9) {
        return;
    }
    state_.resolutionValue = resolutionFor(state_.wedgeType, state_.wedgeTop, state_.wedgeBottom, state_.limitRow,
                                           state_.pictureHeight, state_.direction);
}

void Measurement::showResult() {
    const Catalogue& catalogue = session_.catalogue;
    const bool known = isWedgeType(state_.wedgeType);
    // scanWedge leaves wedgeBottom at wedgeTop until it finds the bottom, so a scan whose lines
    // stay resolved to the last row, say top 10 and limit 200, fails this test and gets no value.
    if (state_.limitRow < state_.wedgeBottom && known) {
        // Must come first, since both texts below print resolutionValue.
        computeResolution();
        if (!onlyLowerBound(state_.limitRow, state_.wedgeBottom)) {
            host_.measuring.setResultFontSize(24);
            showResultText(state_, host_.measuring, catalogue.resultLines(state_.resolutionValue));
        } else {
            showResultText(state_, host_.measuring, catalogue.resultAllResolved(state_.resolutionValue));
        }
        // Set for a lower bound too, but not cleared in the other branch.
        state_.resolutionShown = true;
    } else {
        // No value: never a stale one from an earlier picture.
        showResultText(state_, host_.measuring, catalogue.resultIncapable(state_.resultText));
    }
}

}  // namespace lumik
