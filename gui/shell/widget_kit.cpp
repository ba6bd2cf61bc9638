/*
 * Turns the catalogue's fonts, twip measures and control shifts into Qt fonts and pixel geometry,
 * and makes labels and lists. A window names and places its controls first, through place() or the
 * makers, and then calls applyControlShifts, which finds them by object name. The twip helpers
 * share two conversions and differ in the axis whose logical resolution they take from the widget.
 */
#include "gui/shell/widget_kit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <cmath>

#include "gui/shell/qt_texts.h"

namespace lumik::gui {

QFont roleFont(const Catalogue& catalogue, FontRole role) {
    const FontChoice& choice = catalogue.font(role);
    QFont font = QApplication::font();
    // Without a family the point size is left alone too; bold and italic are set either way.
    if (!choice.family.empty()) {
        QStringList families{qtText(choice.family)};
        // Qt tries the families in order, so the substitute serves where the first one is not
        // installed.
        if (!choice.substitute.empty()) {
            families << qtText(choice.substitute);
        }
        font.setFamilies(families);
        font.setPointSizeF(choice.points);
    }
    font.setBold(choice.bold);
    font.setItalic(choice.italic);
    return font;
}

int twipsToPixels(double twips, double dotsPerInch) {
    // An inch has 1440 twips: 240 twips at 96 dots per inch are 240 * 96 / 1440 = 16 pixels.
    return static_cast<int>(std::lround(twips * dotsPerInch / 1440.0));
}

double pixelsToTwips(double pixels, double dotsPerInch) { return pixels * 1440.0 / dotsPerInch; }

int twipsX(const QWidget* reference, double twips) { return twipsToPixels(twips, reference->logicalDpiX()); }
int twipsY(const QWidget* reference, double twips) { return twipsToPixels(twips, reference->logicalDpiY()); }
double widthInTwips(const QWidget* reference, int pixels) { return pixelsToTwips(pixels, reference->logicalDpiX()); }
double heightInTwips(const QWidget* reference, int pixels) { return pixelsToTwips(pixels, reference->logicalDpiY()); }

void place(QWidget* control, int left, int top, int width, int height) {
    // Position and size are rounded separately, so a right or bottom edge can lie a pixel off the
    // rounded sum.
    control->setGeometry(twipsX(control, left), twipsY(control, top), twipsX(control, width), twipsY(control, height));
}

void applyControlShifts(QWidget* window, const Catalogue& catalogue) {
    for (const ControlShift& shift : catalogue.shifts) {
        if (window->objectName() != qtText(shift.window)) {
            continue;
        }
        // The search goes through nested children as well; a shift whose control is not found is
        // skipped.
        auto* control = window->findChild<QWidget*>(qtText(shift.control));
        if (control == nullptr) {
            continue;
        }
        const QRect at = control->geometry();
        // The shift is added to the present geometry, so a second call would move the control
        // again.
        control->setGeometry(at.x() + twipsX(control, shift.left), at.y() + twipsY(control, shift.top),
                             at.width() + twipsX(control, shift.width), at.height() + twipsY(control, shift.height));
    }
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font, bool centred) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    if (centred) {
        label->setAlignment(Qt::AlignCenter);
    }
    return label;
}

QComboBox* makeList(QWidget* parent, const char* name, const std::vector<std::string_view>& items,
                    std::string_view initial, const QFont& font) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    // Editable before the initial text is set: a list that is not editable ignores a text that is
    // not among its items.
    combo->setEditable(true);
    // A text typed and confirmed with Enter is not added to the items.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setFont(font);
    for (std::string_view item : items) {
        combo->addItem(qtText(item));
    }
    // This fills the edit field without selecting an item, so the initial text need not be in the
    // list.
    combo->setCurrentText(qtText(initial));
    return combo;
}

}  // namespace lumik::gui
