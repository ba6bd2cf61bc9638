/*
 * Loads Qt's Japanese catalogue and installs it on the running application, which must therefore
 * exist before the call.
 */
#include "gui/shell/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace lumik::gui {

QTranslator* installQtTranslations(Language language) {
    if (language != Language::japanese || QCoreApplication::instance() == nullptr) {
        return nullptr;
    }
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qt_ja" gathers the modules' catalogues (qtbase_ja and the others installed).
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Loading by locale falls back from the country's file (qt_ja_JP) to the language's (qt_ja).
    if (!translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qt"), QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        // Deleted here because its parent, the application, would otherwise keep the unused
        // translator until it ends.
        delete translator;
        return nullptr;
    }
    return translator;
}

}  // namespace lumik::gui
