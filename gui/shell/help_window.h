// HelpWindow: the short help that F1 shows, the steps of one measurement in the build's language.
#pragma once

#include <QDialog>

class QLabel;

namespace lumik {
class Catalogue;
}

namespace lumik::gui {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(const Catalogue& catalogue, QWidget* parent = nullptr);

    QLabel* steps;
};

}  // namespace lumik::gui
