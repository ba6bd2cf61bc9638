// What the windows build their controls with: fonts by role, window geometry given in twips (1/1440
// inch of logical pixels), the build's control shifts, and the label and list makers.
#pragma once

#include <QFont>
#include <QString>

#include <string_view>
#include <vector>

#include "text/catalogue.h"

class QComboBox;
class QLabel;
class QWidget;

namespace lumik::gui {

// The build's font for a role; an empty family keeps the system's default font.
QFont roleFont(const Catalogue& catalogue, FontRole role);

// Twips to logical pixels at a resolution in dots per inch, to the nearest pixel.
int twipsToPixels(double twips, double dotsPerInch);
// Logical pixels to twips.
double pixelsToTwips(double pixels, double dotsPerInch);
int twipsX(const QWidget* reference, double twips);
int twipsY(const QWidget* reference, double twips);
double widthInTwips(const QWidget* reference, int pixels);
double heightInTwips(const QWidget* reference, int pixels);

// Puts a control at its place given in twips, converted with the control's logical resolution.
void place(QWidget* control, int left, int top, int width, int height);
// Moves and resizes the controls of a window (found by name, below the window) by the build's shifts
// for that window (its object name). Called once the window has placed its controls.
void applyControlShifts(QWidget* window, const Catalogue& catalogue);

// A label named after its control, in the given font, centred when asked.
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font,
                  bool centred = false);
// An editable list named after its control, with its items and initial text.
QComboBox* makeList(QWidget* parent, const char* name, const std::vector<std::string_view>& items,
                    std::string_view initial, const QFont& font);

}  // namespace lumik::gui
