// The system locale's country, named in English through the Unicode library's locale data (ICU's C
// interface, which Qt uses underneath; the platform layer itself links no Qt).
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace lumik::platform {
namespace {

bool isAsciiLetters(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

bool isAsciiDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A territory code as locale names write it: two letters ("JP") or three digits ("419").
bool isTerritoryCode(std::string_view code) {
    return (code.size() == 2 && isAsciiLetters(code)) || (code.size() == 3 && isAsciiDigits(code));
}

// A language code: two or three letters ("ja", "haw"). "C" and "POSIX" are none.
bool isLanguageCode(std::string_view code) { return (code.size() == 2 || code.size() == 3) && isAsciiLetters(code); }

// The English name of a territory code; empty when the locale data does not know the code (it then
// gives the code back as the name).
std::string englishTerritoryName(std::string_view code) {
    std::string upper(code);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
    const std::string locale = "und_" + upper;
    std::array<UChar, 128> name{};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayCountry(locale.c_str(), "en", name.data(), static_cast<int32_t>(name.size()), &status);
    if (U_FAILURE(status) || length <= 0 || length >= static_cast<int32_t>(name.size())) {
        return {};
    }
    std::array<char, 512> utf8{};
    int32_t utf8Length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8.data(), static_cast<int32_t>(utf8.size()), &utf8Length, name.data(), length, &status);
    if (U_FAILURE(status) || utf8Length <= 0 || utf8Length >= static_cast<int32_t>(utf8.size())) {
        return {};
    }
    std::string english(utf8.data(), static_cast<std::size_t>(utf8Length));
    return english == upper ? std::string() : english;
}

// The main territory of a language ("ja" -> "JP"); empty when the locale data names none.
std::string mainTerritoryOf(std::string_view language) {
    const std::string code(language);
    std::array<char, ULOC_FULLNAME_CAPACITY> likely{};
    UErrorCode status = U_ZERO_ERROR;
    uloc_addLikelySubtags(code.c_str(), likely.data(), static_cast<int32_t>(likely.size()), &status);
    if (U_FAILURE(status)) {
        return {};
    }
    std::array<char, ULOC_COUNTRY_CAPACITY> territory{};
    status = U_ZERO_ERROR;
    const int32_t length = uloc_getCountry(likely.data(), territory.data(), static_cast<int32_t>(territory.size()), &status);
    if (U_FAILURE(status) || length <= 0) {
        return {};
    }
    return std::string(territory.data(), static_cast<std::size_t>(length));
}

}  // namespace

std::string systemLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

std::string englishCountryNameOf(std::string_view localeName) {
    // language[_territory][.codeset][@modifier]
    const std::string_view base = localeName.substr(0, localeName.find_first_of(".@"));
    // The territory the name gives counts, even where the language is seldom spoken there ("en_JP" is
    // Japan, not the United States).
    const std::size_t separator = base.find_last_of("_-");
    if (separator != std::string_view::npos) {
        const std::string_view code = base.substr(separator + 1);
        if (isTerritoryCode(code)) {
            if (std::string name = englishTerritoryName(code); !name.empty()) {
                return name;
            }
        }
    }
    // A language alone, or a territory the data does not know: the language's main territory ("ja"
    // is Japan); "C", "POSIX" and unknown names have none.
    const std::string_view language = base.substr(0, base.find_first_of("_-"));
    if (!isLanguageCode(language)) {
        return {};
    }
    const std::string territory = mainTerritoryOf(language);
    return territory.empty() ? std::string() : englishTerritoryName(territory);
}

std::string englishCountryName() { return englishCountryNameOf(systemLocaleName()); }

}  // namespace lumik::platform
