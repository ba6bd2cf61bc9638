/*
 * Lays out four spin boxes for two corners of a selection, with OK and Cancel below. The caller
 * fills them with setCorners, runs the dialog and, once it is accepted, reads the result with
 * corners(); the dialog itself changes no selection. The direction has no control here and merely
 * travels through direction_ from one call to the other.
 */
#include "gui/trimming/selection_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/shell/qt_texts.h"

namespace lumik::gui {
namespace {

QSpinBox* cornerBox(QWidget* parent, const char* name, int last) {
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range holds typed and set values alike within the picture, both ends included.
    box->setRange(0, last);
    box->setAlignment(Qt::AlignRight);
    return box;
}

}  // namespace

SelectionDialog::SelectionDialog(const Catalogue& c, int lastX, int lastY, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectionDialog"));
    setWindowTitle(qtText(c, MessageKey::selectionTitle));

    // Created without a parent; addLayout below hands it to the window's column layout.
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(qtText(c, MessageKey::labelX), this), 0, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(qtText(c, MessageKey::labelY), this), 0, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(qtText(c, MessageKey::selectionFirstCorner), this), 1, 0);
    grid->addWidget(new QLabel(qtText(c, MessageKey::selectionOppositeCorner), this), 2, 0);
    // The boxes are created in the order in which Tab visits them: X and Y of the first corner,
    // then of the opposite one.
    cornerX1 = cornerBox(this, "cornerX1", lastX);
    cornerY1 = cornerBox(this, "cornerY1", lastY);
    cornerX2 = cornerBox(this, "cornerX2", lastX);
    cornerY2 = cornerBox(this, "cornerY2", lastY);
    grid->addWidget(cornerX1, 1, 1);
    grid->addWidget(cornerY1, 1, 2);
    grid->addWidget(cornerX2, 2, 1);
    grid->addWidget(cornerY2, 2, 2);
    grid->setHorizontalSpacing(12);

    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttons"));
    // Both buttons just close the dialog with their result; the values stay in the boxes for
    // corners().
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(qtText(c, MessageKey::selectionUnit), this));
    column->addLayout(grid);
    column->addWidget(buttons);
    cornerX1->setFocus();
}

void SelectionDialog::setCorners(const Selection& selection) {
    // The cast drops a fraction (12.7 becomes 12), and the box pulls a value beyond its range to
    // the nearest end, so corners() may return something other than what was set.
    cornerX1->setValue(static_cast<int>(selection.x1));
    cornerY1->setValue(static_cast<int>(selection.y1));
    cornerX2->setValue(static_cast<int>(selection.x2));
    cornerY2->setValue(static_cast<int>(selection.y2));
    // Kept because a new selection made from corners() must have the direction of the old one.
    direction_ = selection.direction;
}

Selection SelectionDialog::corners() const {
    // The corners are not sorted: x1 may be greater than x2, which keeps the drag's beginning and
    // end apart.
    return Selection{static_cast<double>(cornerX1->value()), static_cast<double>(cornerY1->value()),
                     static_cast<double>(cornerX2->value()), static_cast<double>(cornerY2->value()), direction_};
}

}  // namespace lumik::gui
