#include "core/measurement/wedge_geometry.h"

#include <array>
#include <cmath>

#include "core/numeric/numeric.h"

namespace lumik {
namespace {

struct WedgeEntry {
    WedgeKind kind;
    WedgeScale scale;
};

// The central wedges of the chart. A 5-line wedge runs from 100 to 600 LW/PH; a 9-line wedge from
// 500 to 2000 upright, and from 500 to 1000 along its own length at 45 degrees. An upright wedge is
// 3/10 of the picture height long, a 45-degree one 3/20 of it along the diagonal.
constexpr double straightDivisor = 10.0 / 3.0;
constexpr double slantDivisor = 20.0 / 3.0;
// The arms of the corner crosses are 3/20 of the picture height long and cut upright: the outer
// arms carry 5 lines from 100 to 600 LW/PH, the inner ones 9 lines from 500 to 1000. Read with a
// central wedge's scale they would come out twice too high.
constexpr double armDivisor = 20.0 / 3.0;
constexpr std::array<WedgeEntry, 6> wedgeEntries{{
    {{5, Direction::straight}, {100, 500, straightDivisor}},
    {{9, Direction::straight}, {500, 1500, straightDivisor}},
    {{5, Direction::slant45}, {100, 500, slantDivisor}},
    {{9, Direction::slant45}, {500, 500, slantDivisor}},
    {{5, Direction::straight, WedgeFamily::crossArm}, {100, 500, armDivisor}},
    {{9, Direction::straight, WedgeFamily::crossArm}, {500, 500, armDivisor}},
}};

}  // namespace

float slantFactor() { return static_cast<float>(std::pow(2.0, 0.5)); }

float directionFactor(Direction direction) { return direction == Direction::slant45 ? slantFactor() : 1.0f; }

Direction directionFromText(const Catalogue& catalogue, std::string_view text) {
    return catalogue.isSlant(text) ? Direction::slant45 : Direction::straight;
}

std::optional<WedgeScale> wedgeScale(WedgeKind kind) {
    for (const WedgeEntry& entry : wedgeEntries) {
        if (entry.kind == kind) {
            return entry.scale;
        }
    }
    return std::nullopt;
}

bool isWedgeType(int lines) { return wedgeScale({lines, Direction::straight, WedgeFamily::central}).has_value(); }

std::size_t wedgeTypeItem(int lines) {
    std::size_t item = 0;
    for (const WedgeEntry& entry : wedgeEntries) {
        if (entry.kind.direction != Direction::straight || entry.kind.family != WedgeFamily::central) continue;
        if (entry.kind.lines == lines) return item;
        ++item;
    }
    return 0;
}

std::int32_t resolutionFor(const WedgeScale& scale, std::int16_t wedgeTop, std::int16_t wedgeBottom,
                           std::int16_t limitRow, std::int16_t pictureHeight, float directionFactor) {
    const int height = wedgeBottom - wedgeTop;
    double v = scale.span / height;
    v = scale.start + v * (limitRow - wedgeTop);
    v = v / (scale.divisor * height);
    v = v * pictureHeight;
    v = v * static_cast<double>(directionFactor);
    return nearest32(v);
}

}  // namespace lumik
