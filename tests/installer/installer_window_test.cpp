// SetupCore's window on the offscreen platform: caption, colours, the label's text, font and place.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "installer/installer_window.h"

using lumik::installer::InstallerWindow;

// Builds a fresh InstallerWindow in each test slot and checks it from outside, through widget
// properties and the label child found by its object name, Label1. One slot reads the fixed look;
// the others check that the label's place follows the window's size, first maximized, then after a
// resize.
class TestInstallerWindow : public QObject {
    Q_OBJECT

private slots:
    void whiteTitleOnTeal() {
        InstallerWindow window;
        QCOMPARE(window.windowTitle(), QString("Lumik Installer"));
        QCOMPARE(window.palette().color(QPalette::Window), QColor(0, 192, 192));
        QVERIFY(window.autoFillBackground());
        auto* label = window.findChild<QLabel*>("Label1");
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), QString(" Lumik Installation "));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(label->font().family(), QString("Liberation Sans"));
        QCOMPARE(label->font().pointSize(), 48);
        QVERIFY(label->font().bold());
        QVERIFY(label->font().italic());
        // Sized to its text.
        QCOMPARE(label->size(), label->sizeHint());
    }

    void labelAQuarterDownAndCentredWhenMaximized() {
        InstallerWindow window;
        window.showMaximized();
        window.placeLabel();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isMaximized());
        auto* label = window.findChild<QLabel*>("Label1");
        // Integer division on both axes, as in the window's own geometry: a height of 601 gives y
        // = 150.
        QCOMPARE(label->y(), window.height() / 4);
        QCOMPARE(label->x(), (window.width() - label->width()) / 2);
    }

    void placedAgainWhenResized() {
        InstallerWindow window;
        window.resize(1000, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.resize(1200, 400);
        auto* label = window.findChild<QLabel*>("Label1");
        // 400 / 4 = 100. At the earlier height of 800 the quarter was 200, so a label left in its
        // old place fails here.
        QCOMPARE(label->y(), 100);
        QCOMPARE(label->x(), (1200 - label->width()) / 2);
    }
};

// Supplies main() with a QApplication, which must exist before a widget is constructed.
QTEST_MAIN(TestInstallerWindow)
#include "installer_window_test.moc"
