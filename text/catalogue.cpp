/*
 * Turns message keys into their names and composes the texts that need more than a table lookup.
 * The Catalogue methods join table pieces with a number, the current text or carriage returns, and
 * return new strings that the caller owns. filledText works apart from the table, on whatever
 * pattern it is given.
 */
#include "text/catalogue.h"

namespace lumik {

const char* keyName(MessageKey key) {
    // The names and the enum's values must follow the same order, since the key's number is the
    // index.
    static constexpr const char* names[] = {
#define LUMIK_KEY_NAME(name) #name,
        LUMIK_MESSAGE_KEYS(LUMIK_KEY_NAME)
#undef LUMIK_KEY_NAME
    };
    return names[static_cast<std::size_t>(key)];
}

std::string Catalogue::resultLines(std::int32_t n) const {
    return std::to_string(n) + std::string(text(MessageKey::resultLinesUnit));
}

std::string Catalogue::resultAllResolved(std::int32_t n) const {
    // The Japanese sentence has nothing before the number, so its "before" text is empty.
    return std::string(text(MessageKey::resultAllResolvedBefore)) + std::to_string(n) +
           std::string(text(MessageKey::resultAllResolvedAfter));
}

std::string Catalogue::resultIncapable(std::string_view currentText) const {
    return std::string(currentText) + "\r" + std::string(text(MessageKey::resultIncapable));
}

std::string Catalogue::saveQuestion() const {
    // A build that asks in two languages holds both lines, separated by a carriage return, in its text.
    return std::string(text(MessageKey::msgSaveQuestion));
}

std::string Catalogue::titleCaption() const {
    std::string caption = "\r" + std::string(text(MessageKey::titleName)) + "\r";
    // The Japanese caption gets a second carriage return here, which leaves a blank line under the
    // name.
    if (language == Language::japanese) {
        caption += "\r";
    }
    caption += std::string(text(MessageKey::titleTool)) + "\r" + std::string(text(MessageKey::titleChart)) + "\r" +
               std::string(text(MessageKey::titleStandard));
    return caption;
}

std::string Catalogue::creditCaption() const {
    return std::string(text(MessageKey::titleCredit)) + "\r\r";
}

// Value i replaces the first mark %(i+1): "%1 to %2" with "5" and "9" gives "5 to 9". A value
// whose mark is absent is skipped, and a mark without a value stays in the text.
std::string filledText(std::string_view pattern, const std::vector<std::string>& values) {
    std::string text(pattern);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) text.replace(at, mark.size(), values[i]);
    }
    return text;
}

}  // namespace lumik
