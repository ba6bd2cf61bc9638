// The system locale's country, named in English through Qt's locale data.
#include <QLocale>
#include <QString>
#include <cstdlib>

#include "platform/platform.h"

namespace lumik::platform {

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
    QLocale::Territory territory = QLocale::AnyTerritory;
    // The territory the name gives counts, even where Qt has no data for that language in that
    // territory ("en_JP" is Japan, not the United States).
    const std::size_t separator = base.find_last_of("_-");
    if (separator != std::string_view::npos) {
        const std::string_view code = base.substr(separator + 1);
        territory = QLocale::codeToTerritory(QString::fromUtf8(code.data(), static_cast<qsizetype>(code.size())));
    }
    if (territory == QLocale::AnyTerritory) {
        // A language alone: its main territory ("ja" is Japan); "C" and unknown names have none.
        territory = QLocale(QString::fromUtf8(base.data(), static_cast<qsizetype>(base.size()))).territory();
    }
    if (territory == QLocale::AnyTerritory) {
        return {};
    }
    return QLocale::territoryToString(territory).toStdString();
}

std::string englishCountryName() { return englishCountryNameOf(systemLocaleName()); }

}  // namespace lumik::platform
