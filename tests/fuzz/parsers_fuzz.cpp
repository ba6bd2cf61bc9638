// The small parsers: the text of --select, the number at the start of a text, and the wedge-type and
// height texts read through it. Each result is checked against what the text says.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "core/numeric/numeric.h"
#include "tests/fuzz/fuzz_support.h"

using namespace lumik;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // --select: accepted only as four finite numbers, which read back the same when written out.
    std::array<double, 4> points{};
    if (cli::parseSelect(text, points)) {
        char written[200];
        std::snprintf(written, sizeof written, "%.17g,%.17g,%.17g,%.17g", points[0], points[1], points[2], points[3]);
        std::array<double, 4> again{};
        LUMIK_FUZZ_CHECK(cli::parseSelect(written, again), "written points read back");
        for (std::size_t i = 0; i < 4; ++i) {
            LUMIK_FUZZ_CHECK(std::isfinite(points[i]), "finite points");
            LUMIK_FUZZ_CHECK(again[i] == points[i], "the same points");
        }
        LUMIK_FUZZ_CHECK(text.find_first_not_of("+-.,0123456789eE") == std::string::npos, "only numbers and commas");
    }

    // The number at the start: finite; blind to what follows a character that ends it, and to spaces
    // (ordinary and ideographic) in front.
    const double number = leadingNumber(text);
    LUMIK_FUZZ_CHECK(!std::isnan(number), "a number");
    LUMIK_FUZZ_CHECK(leadingNumber(text + "\x01" "7") == number || text.find_first_not_of(' ') == std::string::npos ||
                         number == 0,
                     "what follows the number does not count");
    LUMIK_FUZZ_CHECK(leadingNumber(" \xE3\x80\x80 " + text) == number || (!text.empty() && text.front() == ' ') ||
                         text.rfind("\xE3\x80\x80", 0) == 0,
                     "spaces in front do not count");
    LUMIK_FUZZ_CHECK(leadingNumber("-" + text) == -number || text.empty() || text.front() == ' ' ||
                         text.front() == '+' || text.front() == '-' || text.rfind("\xE3\x80\x80", 0) == 0,
                     "a minus sign turns it round");

    // The wedge-type and height texts: rounded into 16 bits or refused with ArithmeticError.
    try {
        const std::int16_t rounded = leadingNumber16(text);
        LUMIK_FUZZ_CHECK(std::fabs(rounded - number) <= 0.5, "rounded to the nearest");
    } catch (const ArithmeticError&) {
        LUMIK_FUZZ_CHECK(!(std::fabs(number) < 32767.5), "refused only outside 16 bits");
    }
    return 0;
}
