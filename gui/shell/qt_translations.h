// Qt's own texts (the file dialogs' "Look in", the message boxes' "Yes", "No", "Cancel") in the
// build's language.
#pragma once

#include "text/catalogue.h"

class QTranslator;

namespace lumik::gui {

// Loads and installs Qt's translations for the build's language from Qt's translations folder; the
// translator belongs to the application. Returns nullptr for the English build, or when Qt's
// translations are not installed (Qt's texts then stay English).
QTranslator* installQtTranslations(Language language);

}  // namespace lumik::gui
