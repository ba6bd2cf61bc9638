// InstallerWindow: SetupCore's window, " Lumik Installation " in white on teal, shown maximized while
// the installation runs. It has no controls the user works with.
#pragma once

#include <QLabel>
#include <QWidget>

namespace lumik::installer {

class InstallerWindow : public QWidget {
public:
    InstallerWindow();

    // The label a quarter of the window's height below its top, centred across its width.
    void placeLabel();

    QLabel* Label1;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace lumik::installer
