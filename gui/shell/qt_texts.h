// Texts between the catalogue and the controls: the core keeps UTF-8 with carriage returns as line
// breaks, Qt keeps QString with newlines; and the catalogue's file filters in Qt's file-dialog form.
#pragma once

#include <QString>

#include <string>
#include <string_view>

#include "text/catalogue.h"

namespace lumik::gui {

// A core text for a control: UTF-8, carriage returns become line breaks.
QString qtText(std::string_view text);
// A control's text for the core: UTF-8, line breaks become carriage returns.
std::string coreText(const QString& text);
QString qtText(const Catalogue& catalogue, MessageKey key);

// A filter of the form "ImageFile(*.bmp, *.jpg)|*.bmp;*.jpg" (description|patterns, repeated) as a
// Qt file-dialog filter: "ImageFile(*.bmp, *.jpg) (*.bmp *.jpg)", entries separated by ";;".
QString qtFileFilter(std::string_view filter);

}  // namespace lumik::gui
