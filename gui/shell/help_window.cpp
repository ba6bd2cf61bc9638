/*
 * Builds the help dialog: a column with the catalogue's help steps as a wrapped, selectable label
 * above a Close button.
 */
#include "gui/shell/help_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "gui/shell/qt_texts.h"

namespace lumik::gui {

HelpWindow::HelpWindow(const Catalogue& c, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(qtText(c, MessageKey::helpTitle));
    steps = new QLabel(qtText(c, MessageKey::helpSteps), this);
    steps->setObjectName(QStringLiteral("steps"));
    steps->setWordWrap(true);
    // Without this QLabel guesses the format, and text resembling markup would be rendered as
    // such.
    steps->setTextFormat(Qt::PlainText);
    steps->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the button box reports it as rejected, not accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* column = new QVBoxLayout(this);
    column->addWidget(steps);
    column->addWidget(buttons);
    // Wide enough that each step keeps to a line or two.
    steps->setMinimumWidth(steps->fontMetrics().averageCharWidth() * 60);
}

}  // namespace lumik::gui
