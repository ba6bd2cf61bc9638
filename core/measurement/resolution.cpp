// The resolution value in LW/PH and the result text.
#include "core/measurement/measurement.h"
#include "core/numeric/numeric.h"

namespace lumik {

std::int32_t resolutionFor(std::int16_t wedgeType, std::int16_t wedgeTop, std::int16_t wedgeBottom,
                           std::int16_t limitRow, std::int16_t pictureHeight, float directionFactor) {
    const bool straight = directionFactor == 1.0f;
    double start = 100;
    double span = 500;
    if (wedgeType == 9) {
        start = 500;
        span = straight ? 1500 : 500;
    }
    const double divisor = straight ? 10.0 / 3.0 : 20.0 / 3.0;
    const int height = wedgeBottom - wedgeTop;
    double v = span / height;
    v = start + v * (limitRow - wedgeTop);
    v = v / (divisor * height);
    v = v * pictureHeight;
    v = v * static_cast<double>(directionFactor);
    return nearest32(v);
}

void Measurement::computeResolution() {
    if (state_.wedgeType != 5 && state_.wedgeType != 9) {
        return;
    }
    state_.resolutionValue = resolutionFor(state_.wedgeType, state_.wedgeTop, state_.wedgeBottom, state_.limitRow,
                                           state_.pictureHeight, state_.directionFactor);
}

void Measurement::showResult() {
    const Catalogue& catalogue = session_.catalogue;
    const bool known = state_.wedgeType == 5 || state_.wedgeType == 9;
    if (state_.limitRow < state_.wedgeBottom && known) {
        computeResolution();
        if (state_.limitRow + 3 < state_.wedgeBottom) {
            host_.measuring.setResultFontSize(24);
            host_.measuring.setResultText(catalogue.resultLines(state_.resolutionValue));
        } else {
            host_.measuring.setResultText(catalogue.resultAllResolved(state_.resolutionValue));
        }
        state_.resolutionShown = true;
    } else {
        // No value: never a stale one from an earlier picture.
        host_.measuring.setResultText(catalogue.resultIncapable(host_.measuring.resultText()));
    }
}

}  // namespace lumik
