// The wedges' geometry: the directions a wedge is cut in, and for each kind of wedge the chart's
// frequency scale along it, from which a limit row becomes a resolution in LW/PH.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/catalogue.h"

namespace lumik {

// How the wedge was cut out of the photograph: upright (its lines horizontal or vertical on the
// chart), or along a diagonal.
enum class Direction { straight, slant45 };

// The single-precision square root of 2 that the 45-degree direction uses (1.41421354).
float slantFactor();

// 1 for an upright cut, the square root of 2 for a 45-degree one: a slant-trimmed row is a diagonal of
// the photograph, so its pixels lie that much closer together along the chart.
float directionFactor(Direction direction);

// The direction a box's text names: the build's own "Slant45d", character for character, is the
// 45-degree direction; every other text is upright.
Direction directionFromText(const Catalogue& catalogue, std::string_view text);

// The chart's frequency scale of one kind of wedge: `start` LW/PH at the wedge top, start + span at its
// bottom, and the divisor that ties the wedge's length in the cut to the chart's picture height.
struct WedgeScale {
    double start = 0;
    double span = 0;
    double divisor = 0;
};

// Which wedges of the chart: the six central ones, or the arms of the four corner crosses.
enum class WedgeFamily { central, crossArm };

// One kind of wedge: the number of its lines, the direction it is cut in, and its family.
struct WedgeKind {
    int lines = 5;
    Direction direction = Direction::straight;
    WedgeFamily family = WedgeFamily::central;
    friend bool operator==(const WedgeKind&, const WedgeKind&) = default;
};

// The scale of a kind of wedge, or nothing for a kind the chart does not have.
std::optional<WedgeScale> wedgeScale(WedgeKind kind);

// Whether the chart has wedges of this many lines (the geometry table holds a scale for them).
bool isWedgeType(int lines);
// Where the wedge type boxes list a wedge of this many lines: the five-line type first, then the
// nine-line one.
std::size_t wedgeTypeItem(int lines);

// Resolution in LW/PH from the wedge rows, the wedge's scale, the picture height and the direction
// factor; the caller guarantees limitRow < wedgeBottom.
std::int32_t resolutionFor(const WedgeScale& scale, std::int16_t wedgeTop, std::int16_t wedgeBottom,
                           std::int16_t limitRow, std::int16_t pictureHeight, float directionFactor);

}  // namespace lumik
