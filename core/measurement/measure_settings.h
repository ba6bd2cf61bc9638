// The measuring settings as plain values. The boxes that hold them (the windows' lists, the command
// line's options, a cut's provenance file) are read once, where they are read, by one parser per
// setting; the measurement takes the values.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/measurement/wedge_geometry.h"
#include "text/catalogue.h"

namespace lumik {

class RecordingHost;

// The wedge type box: the number its text begins with (leading blanks, ideographic ones too, a sign
// and a decimal point allowed, as a reader of numbers takes them), and whether it begins with one.
struct WedgeTypeSetting {
    double number = 0;
    bool numeric = false;
    // The number as a count of lines; throws ArithmeticError when it does not fit 16 bits.
    std::int16_t lines() const;
};
WedgeTypeSetting parseWedgeType(std::string_view text);

// The picture height box: the number its text begins with, and whether the text is a plain whole
// number of pixels from 1 to 32767 (blanks around it allowed) that a value can be trusted with.
struct HeightSetting {
    double number = 0;
    bool plain = false;
    // The number as pixels; throws ArithmeticError when it does not fit 16 bits.
    std::int16_t pixels() const;
};
HeightSetting parseHeight(std::string_view text);

// What Execute measures with: the wedge type, the direction the wedge was cut in and the picture's
// height.
struct MeasureSettings {
    WedgeTypeSetting wedgeType;
    Direction direction = Direction::straight;
    HeightSetting height;
};

// The measuring window's three boxes, each read by its parser.
MeasureSettings measureSettingsOf(const Catalogue& catalogue, std::string_view wedgeTypeText,
                                  std::string_view directionText, std::string_view heightText);
// The same, of the boxes a recording host plays.
MeasureSettings measureSettingsOf(const Catalogue& catalogue, const RecordingHost& windows);

}  // namespace lumik
