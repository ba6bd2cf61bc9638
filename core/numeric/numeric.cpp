/*
 * Narrows integers and doubles to 16 or 32 bits, throwing ArithmeticError where a plain cast would
 * give a wrong number, and reads and writes numbers as text. The double conversions round or floor
 * first and test the range afterwards, so the limits apply to the whole-number result.
 * leadingNumber16 passes what leadingNumber reads to the header's inline nearest16, which hands
 * its failures to throwNotSixteenBits.
 */
#include "core/numeric/numeric.h"

#include <cmath>
#include <charconv>
#include <limits>

namespace lumik {

std::int16_t checked16(std::int64_t value) {
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) {
        throw ArithmeticError("value " + std::to_string(value) + " does not fit 16 bits");
    }
    return static_cast<std::int16_t>(value);
}

double roundHalfEven(double value) {
    // nearbyint follows the current rounding mode, which is round-to-nearest-even by default.
    return std::nearbyint(value);
}

void throwNotSixteenBits(double value) {
    if (!std::isfinite(value)) {
        throw ArithmeticError("a value that is not a number cannot be rounded");
    }
    throw ArithmeticError("value " + std::to_string(roundHalfEven(value)) + " does not fit 16 bits");
}

std::int32_t nearest32(double value) {
    if (!std::isfinite(value)) {
        throw ArithmeticError("a value that is not a number cannot be rounded");
    }
    // The range is tested after rounding: 2147483647.4 becomes 2147483647 and passes, while
    // 2147483647.5 goes to the even 2147483648 and throws.
    const double rounded = roundHalfEven(value);
    if (rounded < -2147483648.0 || rounded > 2147483647.0) {
        throw ArithmeticError("value " + std::to_string(rounded) + " does not fit 32 bits");
    }
    return static_cast<std::int32_t>(rounded);
}

std::int16_t floor16(double value) {
    if (!std::isfinite(value)) {
        throw ArithmeticError("a value that is not a number cannot be floored");
    }
    // floor goes down for negative values too: -0.5 gives -1, where a plain cast would give 0.
    const double floored = std::floor(value);
    if (floored < -32768.0 || floored > 32767.0) {
        throw ArithmeticError("value " + std::to_string(floored) + " does not fit 16 bits");
    }
    return static_cast<std::int16_t>(floored);
}

double leadingNumber(std::string_view text) {
    static constexpr std::string_view ideographicSpace = "\xE3\x80\x80";  // U+3000 in UTF-8
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
        } else if (text.substr(i, ideographicSpace.size()) == ideographicSpace) {
            i += ideographicSpace.size();
        } else {
            break;
        }
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The digits are marked from after the sign because from_chars does not accept a plus; the
    // minus is applied at the return.
    const std::size_t begin = i;
    bool anyDigit = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        anyDigit = true;
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            anyDigit = true;
            ++i;
        }
    }
    // A lone sign or a lone point has no digit and counts as no number.
    if (!anyDigit) {
        return 0.0;
    }
    // from_chars ignores the process locale, so a decimal comma locale cannot change the reading.
    double value = 0.0;
    // The range ends at i, so an exponent is left out: "1e5" reads as 1.
    std::from_chars(text.data() + begin, text.data() + i, value);
    return negative ? -value : value;
}

std::int16_t leadingNumber16(std::string_view text) {
    return nearest16(leadingNumber(text));
}

std::string signedNumberText(std::int64_t value) {
    return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

}  // namespace lumik
