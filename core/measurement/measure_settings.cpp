/*
 * Turns the texts of the measuring boxes into plain values. Both parsers take the number from
 * leadingNumber and work out their flag separately, so a text that fails the check still carries a
 * number. Conversion to 16 bits waits until lines() or pixels() is called, so a number out of
 * range raises its error there and not during parsing.
 */
#include "core/measurement/measure_settings.h"

#include "core/numeric/numeric.h"
#include "core/shell/recording_host.h"

namespace lumik {

// Strips a copy of the text only to see whether a digit follows the blanks, one sign and one
// point: " -.5" is numeric, "+-5" is not.
WedgeTypeSetting parseWedgeType(std::string_view text) {
    // The three UTF-8 bytes of U+3000, removed together as one character.
    const std::string_view ideographicSpace = "\xE3\x80\x80";
    std::string_view rest = text;
    while (!rest.empty()) {
        if (rest.front() == ' ') {
            rest.remove_prefix(1);
        } else if (rest.substr(0, ideographicSpace.size()) == ideographicSpace) {
            rest.remove_prefix(ideographicSpace.size());
        } else {
            break;
        }
    }
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        rest.remove_prefix(1);
    }
    if (!rest.empty() && rest.front() == '.') {
        rest.remove_prefix(1);
    }
    return {leadingNumber(text), !rest.empty() && rest.front() >= '0' && rest.front() <= '9'};
}

std::int16_t WedgeTypeSetting::lines() const { return nearest16(number); }

std::int16_t HeightSetting::pixels() const { return nearest16(number); }

namespace {

bool plainPixelText(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.empty()) {
        return false;
    }
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
        // Tested after each digit, so value never exceeds 327679 and a long run of digits cannot
        // overflow.
        if (value > 32767) {
            return false;
        }
    }
    // Refuses zero, also when written as "000".
    return value > 0;
}

}  // namespace

HeightSetting parseHeight(std::string_view text) { return {leadingNumber(text), plainPixelText(text)}; }

MeasureSettings measureSettingsOf(const Catalogue& catalogue, std::string_view wedgeTypeText,
                                  std::string_view directionText, std::string_view heightText) {
    return {parseWedgeType(wedgeTypeText), directionFromText(catalogue, directionText), parseHeight(heightText)};
}

MeasureSettings measureSettingsOf(const Catalogue& catalogue, const RecordingHost& windows) {
    return measureSettingsOf(catalogue, windows.measureWedge, windows.measureDirection, windows.measureHeight);
}

}  // namespace lumik
