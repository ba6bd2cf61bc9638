// Form4: the progress dialog. A modeless top-level window with its bar, "0 %" and "100 %", and a
// Cancel button that only asks the running loop to stop; in loading mode "Now loading" takes the
// Cancel button's place and Cancel moves under it, where it asks the loading to be given up.
#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>

#include "core/shell/shell_state.h"
#include "text/catalogue.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace lumik::gui {

class Form4 : public QDialog {
    Q_OBJECT
public:
    Form4(ShellState& shell, const Catalogue& catalogue, QWidget* parent = nullptr);

    QProgressBar* ProgressBar1;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Command1;
    QLabel* Label3;

    // The bar's maximum and value (minimum 0).
    void setMaximum(int maximum);
    void setValue(int value);
    int maximum() const { return maximum_; }
    int value() const { return value_; }
    // Shows the dialog without blocking, at its place on the screen.
    void showModeless();
    // Loading mode: range 0..100, "Now loading" shown, Cancel under it; and back.
    void enterLoadingMode();
    void leaveLoadingMode();
    // Esc or the close button: the same request as Cancel while Cancel is offered; in loading mode
    // the open is asked to give up (loadingCancelRequested). The dialog itself stays until the
    // operation ends.
    void reject() override;

signals:
    // The close button (or Esc) of the loading box: the open is to be given up.
    void loadingCancelRequested();

private:
    ShellState& shell_;
    int maximum_ = 100;
    int value_ = 0;
    bool placed_ = false;
    // How far Cancel moves down in loading mode, in twips: the height of "Now loading" and a gap.
    static constexpr int loadingCancelDrop = 480;
    QRect cancelPlace_;
    QSize normalSize_;
};

}  // namespace lumik::gui
