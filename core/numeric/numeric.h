// The one place for 16-bit checked arithmetic, rounding and reading numbers from texts.
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumik {

// An intermediate or stored value that does not fit the 16-bit range of the product's integers.
class ArithmeticError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An index outside an array: the operation's error handling takes over.
class IndexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws ArithmeticError outside -32768..32767.
std::int16_t checked16(std::int64_t value);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -50.5 -> -50).
double roundHalfEven(double value);

// Throws the ArithmeticError of a value that does not round into 16 bits.
[[noreturn]] void throwNotSixteenBits(double value);

// roundHalfEven into a 16-bit integer; throws ArithmeticError when it does not fit.
// The scan rounds every luminance it compares, so the rounding is done in place: 2^52 added and taken
// away again (towards zero first for a negative value) leaves the whole number nearest to a value far
// below 2^52, halves to the even neighbour, as roundHalfEven gives it under the default rounding.
inline std::int16_t nearest16(double value) {
    if (value > -32769.0 && value < 32768.0) {  // false for a value that is not a number
        constexpr double shift = 4503599627370496.0;  // 2^52: from there on, doubles are whole numbers
        const double rounded = value >= 0 ? (value + shift) - shift : (value - shift) + shift;
        if (rounded >= -32768.0 && rounded <= 32767.0) {
            return static_cast<std::int16_t>(rounded);
        }
    }
    throwNotSixteenBits(value);
}

// roundHalfEven into a 32-bit integer; throws ArithmeticError when it does not fit.
std::int32_t nearest32(double value);

// floor into a 16-bit integer; throws ArithmeticError when it does not fit.
std::int16_t floor16(double value);

// The number at the start of a text: leading ordinary and ideographic spaces are skipped, then an
// optional sign, digits and an optional fraction are read ("  5" -> 5, " 1680 " -> 1680,
// "\u3000" "9" -> 9). A text that does not begin with a number gives 0.
double leadingNumber(std::string_view text);

// leadingNumber rounded with nearest16.
std::int16_t leadingNumber16(std::string_view text);

// Decimal digits of value; a value that is not negative gets one leading blank where a minus sign
// would stand ("-30", " 30").
std::string signedNumberText(std::int64_t value);

}  // namespace lumik
