#include "installer/installer_window.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace lumik::installer {

InstallerWindow::InstallerWindow() : Label1(new QLabel(this)) {
    setObjectName("Form1");
    setWindowTitle("Lumik Installer");
    QPalette teal = palette();
    teal.setColor(QPalette::Window, QColor(0, 192, 192));
    setPalette(teal);
    setAutoFillBackground(true);

    Label1->setObjectName("Label1");
    // Arial, by the face that stands in for it on this system.
    Label1->setFont(QFont("Liberation Sans", 48, QFont::Bold, true));
    QPalette white = Label1->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(white);
    Label1->setText(" Lumik Installation ");
    Label1->adjustSize();
}

void InstallerWindow::placeLabel() {
    // In the window's own coordinates: where the window stands on the screen does not move the label.
    // A window that the window manager maximizes later is placed again when it is resized.
    Label1->move((width() - Label1->width()) / 2, height() / 4);
}

void InstallerWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeLabel();
}

}  // namespace lumik::installer
