// The main window and the progress dialog: title panel, mode switching, menus, shutdown, Cancel.
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTest>

#include <filesystem>

#include "gui/measurement/measuring_window.h"
#include "gui/shell/progress_dialog.h"
#include "gui/shell/widget_kit.h"
#include "gui/trimming/trimming_window.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/gui_tests.h"

namespace lumik::testing {
namespace {

QStringList menuTitles(QMenuBar* bar) {
    QStringList titles;
    for (QAction* action : bar->actions()) {
        titles << action->text();
    }
    return titles;
}

int visibleChildren(gui::MDIForm1& main) {
    int shown = 0;
    for (QMdiSubWindow* frame : main.mdiArea->subWindowList()) {
        shown += frame->isVisible() ? 1 : 0;
    }
    return shown;
}

}  // namespace

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void titlePanelFigures_data() {
        QTest::addColumn<double>("outerHeight");
        QTest::addColumn<double>("previous");
        QTest::addColumn<double>("panelHeight");
        QTest::addColumn<int>("productPoints");
        QTest::addColumn<int>("creditPoints");
        QTest::newRow("tall window") << 15000.0 << 0.0 << 13950.0 << 46 << 27;
        QTest::newRow("just over the limit") << 1551.0 << 9000.0 << 501.0 << 1 << 1;
        QTest::newRow("at the limit keeps the panel") << 1550.0 << 9000.0 << 9000.0 << 30 << 18;
        QTest::newRow("small window keeps the panel") << 900.0 << 4400.0 << 4400.0 << 14 << 8;
    }
    void titlePanelFigures() {
        QFETCH(double, outerHeight);
        QFETCH(double, previous);
        QFETCH(double, panelHeight);
        QFETCH(int, productPoints);
        QFETCH(int, creditPoints);
        const double height = gui::titlePanelHeight(outerHeight, previous);
        QCOMPARE(height, panelHeight);
        const gui::TitleFontSizes sizes = gui::titleFontSizes(height);
        QCOMPARE(sizes.product, productPoints);
        QCOMPARE(sizes.credit, creditPoints);
    }

    // The title panel's places, whatever the panel's width and the fonts the captions got: the
    // product caption spans the panel, the credit sits right below it, centred, and the picture
    // lies centred below the credit with half the credit's height between them. Every vertical
    // figure grows with the font sizes read back from the captions: 20 twips of margin and 130 of
    // height per point of the product caption, 45 twips of height and 200 of width per point of the
    // credit.
    void titlePanelPlaces_data() {
        QTest::addColumn<double>("panelWidth");
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("credit");
        QTest::addColumn<double>("pictureWidth");
        QTest::newRow("tall window") << 20000.0 << 46 << 27 << 1440.0;
        QTest::newRow("small fonts") << 9000.0 << 14 << 8 << 1440.0;
        QTest::newRow("odd sizes") << 12345.0 << 31 << 19 << 977.0;
        QTest::newRow("picture wider than the panel") << 800.0 << 1 << 1 << 1440.0;
    }
    void titlePanelPlaces() {
        QFETCH(double, panelWidth);
        QFETCH(int, product);
        QFETCH(int, credit);
        QFETCH(double, pictureWidth);
        const gui::TitleLayout layout = gui::titlePanelLayout(panelWidth, {product, credit}, pictureWidth);
        QCOMPARE(layout.productTop, 20.0 * product);
        QCOMPARE(layout.productHeight, 130.0 * product);
        QCOMPARE(layout.productWidth, panelWidth);
        QCOMPARE(layout.creditTop, layout.productTop + layout.productHeight);
        QCOMPARE(layout.creditHeight, 45.0 * credit);
        QCOMPARE(layout.creditWidth, 200.0 * credit);
        QCOMPARE(layout.creditLeft + layout.creditWidth / 2, panelWidth / 2);
        QCOMPARE(layout.pictureTop, layout.creditTop + layout.creditHeight + layout.creditHeight / 2);
        QCOMPARE(layout.pictureLeft + pictureWidth / 2, panelWidth / 2);
        // Larger fonts push everything below the product caption further down, never up.
        const gui::TitleLayout larger = gui::titlePanelLayout(panelWidth, {product + 1, credit + 1}, pictureWidth);
        QVERIFY(larger.creditTop > layout.creditTop);
        QVERIFY(larger.pictureTop > layout.pictureTop);
    }

    void titlePanelFollowsTheWindow() {
        ProgramRun run;
        gui::MDIForm1& main = *run.main;
        main.resize(1000, 700);
        QCoreApplication::processEvents();
        const double outer = gui::heightInTwips(&main, main.frameGeometry().height());
        QCOMPARE(main.titlePanelHeightTwips(), outer - 1050);
        QCOMPARE(main.Picture2->height(), gui::twipsY(&main, outer - 1050));
        const int product = static_cast<int>(std::floor((outer - 1050) / 300));
        QCOMPARE(main.Label1->font().pointSize(), product);
        const int readBack = QFontInfo(main.Label1->font()).pointSize();
        QCOMPARE(main.Label1->y(), gui::twipsY(&main, readBack * 20));
        QCOMPARE(main.Label1->height(), gui::twipsY(&main, readBack * 130));
        QCOMPARE(main.Label1->width(), main.Picture2->width());
        // Shrunk to 1550 twips or less, the panel keeps its height.
        const int kept = main.Picture2->height();
        main.resize(1000, gui::twipsY(&main, 900));
        QCoreApplication::processEvents();
        QVERIFY2(gui::heightInTwips(&main, main.frameGeometry().height()) <= 1550,
                 qPrintable(QString::number(main.frameGeometry().height())));
        QCOMPARE(main.Picture2->height(), kept);
        QVERIFY(main.Picture2->isVisible());
    }

    void menusOfTheMainWindow() {
        ProgramRun run;
        const QStringList titles = menuTitles(run.main->menuBar());
        QCOMPARE(titles, (QStringList{"  File  ", "", "", "", "", "(Infomation)"}));
        QStringList items;
        for (QAction* action : run.main->fileMenu->actions()) {
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        QCOMPARE(items, (QStringList{"Trimming mode", "Measuring mode", "-", "End"}));
    }

    void trimMeasureTrimLeavesOneWindow() {
        ProgramRun run;
        gui::MDIForm1& main = *run.main;
        QVERIFY(main.Picture2->isVisible());
        QVERIFY(!main.hasMeasuringWindow() && !main.hasTrimmingWindow());
        click(main.Command1);
        QVERIFY(main.hasMeasuringWindow() && main.hasTrimmingWindow());
        QVERIFY(!main.Picture2->isVisible());
        QCOMPARE(visibleChildren(main), 1);
        QVERIFY(main.trimmingWindow().isVisible());
        QVERIFY(main.trimmingWindow().parentWidget()->isMaximized());
        QCOMPARE(menuTitles(main.menuBar()).first(), QStringLiteral("File"));

        click(main.Command3);
        QCOMPARE(visibleChildren(main), 1);
        QVERIFY(main.measuringWindow().isVisible());
        QVERIFY(!main.Picture2->isVisible());
        QCOMPARE(menuTitles(main.menuBar()).size(), 3);

        main.findChild<QAction*>("trimmingMode")->trigger();
        QCOMPARE(visibleChildren(main), 1);
        QVERIFY(main.trimmingWindow().isVisible());
        QVERIFY(!main.Picture2->isVisible());
        QCOMPARE(main.mdiArea->subWindowList().size(), 2);
    }

    void closedChildComesBackFromItsDesign() {
        ProgramRun run;
        gui::MDIForm1& main = *run.main;
        main.showTrimming();
        main.trimmingWindow().Label7->setText(" 12");
        main.trimmingWindow().parentWidget()->close();
        QTRY_VERIFY(!main.hasTrimmingWindow());
        main.showTrimming();
        QCOMPARE(main.trimmingWindow().Label7->text(), QStringLiteral("0"));
        QCOMPARE(visibleChildren(main), 1);
    }

    void shutdownDeletesBothBufferFiles() {
        ProgramRun run;
        const std::string start = run.session.shell.startDirectory;
        writeFile(run.session.shell.trimmedPicturePath, {1});
        writeFile(run.session.shell.convertedPicturePath, {2});
        writeFile(run.file("other.bmp"), {3});
        QDir::setCurrent(QString::fromStdString(run.folder.path().string()));
        run.main->close();
        QCOMPARE(run.exits, 1);
        QVERIFY(!std::filesystem::exists(run.session.shell.trimmedPicturePath));
        QVERIFY(!std::filesystem::exists(run.session.shell.convertedPicturePath));
        QVERIFY(std::filesystem::exists(run.file("other.bmp")));
        QCOMPARE(std::filesystem::current_path().string(), std::filesystem::path(start).string());
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    void endWithoutBufferFilesSaysNothing() {
        ProgramRun run;
        run.main->findChild<QAction*>("endAction")->trigger();
        QCOMPARE(run.exits, 1);
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    void cancelOnlySetsTheFlag() {
        Session session(englishCatalogue());
        gui::Form4 dialog(session.shell, session.catalogue);
        dialog.showModeless();
        dialog.setMaximum(10);
        dialog.setValue(4);
        click(dialog.Command1);
        QCOMPARE(session.shell.abortRequested, std::int16_t(1));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.ProgressBar1->value(), 4);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Now prosessing."));
        QVERIFY(dialog.parentWidget() == nullptr || dialog.isWindow());
    }

    void loadingModeShowsNowLoadingInsteadOfCancel() {
        Session session(englishCatalogue());
        gui::Form4 dialog(session.shell, session.catalogue);
        dialog.enterLoadingMode();
        dialog.setValue(25);
        dialog.showModeless();
        QVERIFY(dialog.Label3->isVisible());
        QVERIFY(!dialog.Command1->isVisible());
        QCOMPARE(dialog.ProgressBar1->maximum(), 100);
        QCOMPARE(dialog.Label3->text(), QStringLiteral("Now loading"));
        dialog.leaveLoadingMode();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.value(), 0);
        QVERIFY(dialog.Label3->isHidden());
        QVERIFY(!dialog.Command1->isHidden());
    }

    void emptyRangeIsAnEmptyBarNotABusyOne() {
        Session session(englishCatalogue());
        gui::Form4 dialog(session.shell, session.catalogue);
        dialog.setMaximum(0);
        dialog.setValue(0);
        QVERIFY(dialog.ProgressBar1->maximum() > dialog.ProgressBar1->minimum());
    }
};

}  // namespace lumik::testing

int runShellTests(int argc, char** argv) {
    lumik::testing::ShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shell_test.moc"
