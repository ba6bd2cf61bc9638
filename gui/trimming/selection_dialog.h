// SelectionDialog: the trimming window's "Selection" entry. It shows the two opposite corners of the
// box (where the drag began and where it ended, in picture pixels) and takes new ones.
#pragma once

#include <QDialog>

#include "core/trimming/selection.h"

class QDialogButtonBox;
class QSpinBox;

namespace lumik {
class Catalogue;
}

namespace lumik::gui {

class SelectionDialog : public QDialog {
    Q_OBJECT
public:
    // The corners may be set from 0 to lastX and 0 to lastY, the picture's last pixels.
    SelectionDialog(const Catalogue& catalogue, int lastX, int lastY, QWidget* parent = nullptr);

    // The corners shown; the direction is kept as it is given.
    void setCorners(const Selection& selection);
    Selection corners() const;

    QSpinBox* cornerX1;
    QSpinBox* cornerY1;
    QSpinBox* cornerX2;
    QSpinBox* cornerY2;
    QDialogButtonBox* buttons;

private:
    Direction direction_ = Direction::straight;
};

}  // namespace lumik::gui
