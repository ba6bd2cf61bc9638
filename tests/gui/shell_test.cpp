// The main window and the progress dialog: title panel, mode switching, menus, shutdown, Cancel.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTimer>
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
#include "gui/shell/remembered.h"
#include "gui/shell/widget_kit.h"
#include "gui/trimming/trimming_window.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/gui_tests.h"

namespace lumik::testing {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Takes the actions in bar order and keeps empty titles, so the expected lists have to name those
// too.
QStringList menuTitles(QMenuBar* bar) {
    QStringList titles;
    for (QAction* action : bar->actions()) {
        titles << action->text();
    }
    return titles;
}

// Counts the frames on show, not the frames that exist: a window that was switched away from stays
// in the list, hidden.
int visibleChildren(gui::MDIForm1& main) {
    int shown = 0;
    for (QMdiSubWindow* frame : main.mdiArea->subWindowList()) {
        shown += frame->isVisible() ? 1 : 0;
    }
    return shown;
}

}  // namespace

// Most tests build their own ProgramRun, a whole main window with scripted dialogs; the remembered
// settings outlive a run, so tests that depend on them call forgetRemembered first.
class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void titlePanelFigures_data() {
        QTest::addColumn<double>("outerHeight");
        QTest::addColumn<double>("previous");
        QTest::addColumn<double>("panelHeight");
        QTest::addColumn<int>("productPoints");
        QTest::addColumn<int>("creditPoints");
        // The panel is the outer height less 1050 twips: 15000 - 1050 = 13950. The points are
        // rounded down: 13950 / 300 = 46.5 gives 46, and 13950 / 500 = 27.9 gives 27.
        QTest::newRow("tall window") << 15000.0 << 0.0 << 13950.0 << 46 << 27;
        // One twip over 1550 is enough to compute anew: 1551 - 1050 = 501, and the previous 9000
        // no longer counts. 501 / 300 and 501 / 500 both round down to 1.
        QTest::newRow("just over the limit") << 1551.0 << 9000.0 << 501.0 << 1 << 1;
        // At 1550 exactly the previous height stands, and the font sizes follow from it: 9000 /
        // 300 = 30 and 9000 / 500 = 18.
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
        // The sizes come from the height just computed, not from the window, so a kept panel keeps
        // its fonts too.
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
        // Traced: product top 920 and height 5980 put the credit at 6900; it is 1215 high and 5400
        // wide, so its left is 7300. The picture starts at 6900 + 1215 + 607.5 = 8722.5, with its
        // left at (20000 - 1440) / 2 = 9280.
        QTest::newRow("tall window") << 20000.0 << 46 << 27 << 1440.0;
        QTest::newRow("small fonts") << 9000.0 << 14 << 8 << 1440.0;
        // Odd figures that whole-number arithmetic would spoil: the credit is 45 * 19 = 855 high,
        // half of it is 427.5, and its left is (12345 - 3800) / 2 = 4272.5.
        QTest::newRow("odd sizes") << 12345.0 << 31 << 19 << 977.0;
        // The picture stays centred even when it does not fit: its left becomes (800 - 1440) / 2 =
        // -320 and is not held at 0.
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
        // Centring is checked through the middle, left plus half the width, so the same line holds
        // for every row, negative lefts included.
        QCOMPARE(layout.creditLeft + layout.creditWidth / 2, panelWidth / 2);
        QCOMPARE(layout.pictureTop, layout.creditTop + layout.creditHeight + layout.creditHeight / 2);
        QCOMPARE(layout.pictureLeft + pictureWidth / 2, panelWidth / 2);
        // Larger fonts push everything below the product caption further down, never up.
        const gui::TitleLayout larger = gui::titlePanelLayout(panelWidth, {product + 1, credit + 1}, pictureWidth);
        // One point more on each caption moves the credit down by 20 + 130 = 150 twips, and the
        // picture by 150 + 45 + 22.5 = 217.5.
        QVERIFY(larger.creditTop > layout.creditTop);
        QVERIFY(larger.pictureTop > layout.pictureTop);
    }

    void titlePanelFollowsTheWindow() {
        ProgramRun run;
        gui::MDIForm1& main = *run.main;
        main.resize(1000, 700);
        // Lets the pending resize and layout events run, so that the figures below belong to the
        // new size.
        QCoreApplication::processEvents();
        // The panel is reckoned from the outer height, title bar and frame included, so
        // frameGeometry is used and not height().
        const double outer = gui::heightInTwips(&main, main.frameGeometry().height());
        QCOMPARE(main.titlePanelHeightTwips(), outer - 1050);
        QCOMPARE(main.Picture2->height(), gui::twipsY(&main, outer - 1050));
        // The same rule as in the figures above, one point per 300 twips rounded down, here on
        // whatever height the platform's frame gives.
        const int product = static_cast<int>(std::floor((outer - 1050) / 300));
        QCOMPARE(main.Label1->font().pointSize(), product);
        // QFontInfo tells the size of the font really found, which can differ from the one asked
        // for; the places follow the size found.
        const int readBack = QFontInfo(main.Label1->font()).pointSize();
        QCOMPARE(main.Label1->y(), gui::twipsY(&main, readBack * 20));
        QCOMPARE(main.Label1->height(), gui::twipsY(&main, readBack * 130));
        QCOMPARE(main.Label1->width(), main.Picture2->width());
        // Shrunk to 1550 twips or less, the panel keeps its height.
        const int kept = main.Picture2->height();
        main.resize(1000, gui::twipsY(&main, 900));
        QCoreApplication::processEvents();
        // Checks the premise first: a minimum size or a tall frame could hold the window above the
        // limit, and the kept height would then prove nothing.
        QVERIFY2(gui::heightInTwips(&main, main.frameGeometry().height()) <= 1550,
                 qPrintable(QString::number(main.frameGeometry().height())));
        QCOMPARE(main.Picture2->height(), kept);
        QVERIFY(main.Picture2->isVisible());
    }

    void menusOfTheMainWindow() {
        ProgramRun run;
        const QStringList titles = menuTitles(run.main->menuBar());
        // Compared letter for letter, with the spaces around File and the four empty titles in
        // between.
        QCOMPARE(titles, (QStringList{"  File  ", "", "", "", "", "(Infomation)"}));
        QStringList items;
        for (QAction* action : run.main->fileMenu->actions()) {
            // A separator is written as a dash, so that its place in the menu is compared as well.
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        QCOMPARE(items, (QStringList{"Trimming mode", "Measuring mode", "-", "End"}));
    }

    void trimMeasureTrimLeavesOneWindow() {
        ProgramRun run;
        gui::MDIForm1& main = *run.main;
        QVERIFY(main.Picture2->isVisible());
        QVERIFY(!main.hasMeasuringWindow() && !main.hasTrimmingWindow());
        // One click creates both child windows but shows just the trimming one, and the title
        // panel gives way to it.
        click(main.Command1);
        QVERIFY(main.hasMeasuringWindow() && main.hasTrimmingWindow());
        QVERIFY(!main.Picture2->isVisible());
        QCOMPARE(visibleChildren(main), 1);
        QVERIFY(main.trimmingWindow().isVisible());
        // The maximised state belongs to the frame around the form, the QMdiSubWindow, which is
        // the form's parent.
        QVERIFY(main.trimmingWindow().parentWidget()->isMaximized());
        // The bar now carries the menus of the window in front: its File has no spaces around it,
        // unlike the main window's own.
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
        // Two frames after three switches: going back to trimming used the window already there
        // instead of making another.
        QCOMPARE(main.mdiArea->subWindowList().size(), 2);
    }

    void closedChildComesBackFromItsDesign() {
        ProgramRun run;
        gui::MDIForm1& main = *run.main;
        main.showTrimming();
        // Marks this instance, so that the check at the end can tell a new window from the old one
        // shown again.
        main.trimmingWindow().Label7->setText(" 12");
        main.trimmingWindow().parentWidget()->close();
        // The closed window may be deleted later from the event loop, so the check is repeated
        // until it is gone.
        QTRY_VERIFY(!main.hasTrimmingWindow());
        main.showTrimming();
        QCOMPARE(main.trimmingWindow().Label7->text(), QStringLiteral("0"));
        QCOMPARE(visibleChildren(main), 1);
    }

    void shutdownDeletesBothBufferFiles() {
        ProgramRun run;
        const std::string start = run.session.shell.startDirectory;
        // One byte is enough, as just the existence of the files is looked at after the shutdown.
        writeFile(run.session.shell.trimmedPicturePath, {1});
        writeFile(run.session.shell.convertedPicturePath, {2});
        writeFile(run.file("other.bmp"), {3});
        // Moves the process away from its start directory; otherwise the later check that shutdown
        // returns there would pass without anything being done.
        QDir::setCurrent(QString::fromStdString(run.folder.path().string()));
        run.main->close();
        QCOMPARE(run.exits, 1);
        QVERIFY(!std::filesystem::exists(run.session.shell.trimmedPicturePath));
        QVERIFY(!std::filesystem::exists(run.session.shell.convertedPicturePath));
        // Shutdown removes the two buffer files by their paths and leaves a neighbour in the
        // folder alone.
        QVERIFY(std::filesystem::exists(run.file("other.bmp")));
        QCOMPARE(std::filesystem::current_path().string(), std::filesystem::path(start).string());
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    void endWithoutBufferFilesSaysNothing() {
        ProgramRun run;
        // Takes the menu's way out instead of close(); both end in one exit, and buffer files that
        // were not there to delete cause no message.
        run.main->findChild<QAction*>("endAction")->trigger();
        QCOMPARE(run.exits, 1);
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    void cancelOnlySetsTheFlag() {
        Session session(englishCatalogue());
        gui::Form4 dialog(session.shell, session.catalogue);
        dialog.showModeless();
        // The maximum goes first, because a QProgressBar ignores a value outside its range.
        dialog.setMaximum(10);
        dialog.setValue(4);
        click(dialog.Command1);
        // Cancel is a request and nothing more: the dialog stays up and the bar keeps its 4, and
        // stopping is left to the operation that reads the flag.
        QCOMPARE(session.shell.abortRequested, std::int16_t(1));
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.ProgressBar1->value(), 4);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Now prosessing."));
        QVERIFY(dialog.parentWidget() == nullptr || dialog.isWindow());
    }

    void loadingModeShowsNowLoadingAndCancel() {
        Session session(englishCatalogue());
        gui::Form4 dialog(session.shell, session.catalogue);
        dialog.enterLoadingMode();
        dialog.setValue(25);
        dialog.showModeless();
        QVERIFY(dialog.Label3->isVisible());
        QVERIFY(dialog.Command1->isVisible());
        QCOMPARE(dialog.ProgressBar1->maximum(), 100);
        QCOMPARE(dialog.Label3->text(), QStringLiteral("Now loading"));
        // Leaving hides the dialog and sets the value back to 0, so the next use does not start at
        // 25.
        dialog.leaveLoadingMode();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.value(), 0);
        // With the dialog hidden, isVisible() is false for every child; isHidden() tells which
        // ones were hidden themselves, here the label but not the Cancel button.
        QVERIFY(dialog.Label3->isHidden());
        QVERIFY(!dialog.Command1->isHidden());
    }

    void emptyRangeIsAnEmptyBarNotABusyOne() {
        Session session(englishCatalogue());
        gui::Form4 dialog(session.shell, session.catalogue);
        // A QProgressBar whose minimum and maximum are both 0 shows a busy animation, so the
        // dialog has to give the bar a real range when there is nothing to count.
        dialog.setMaximum(0);
        dialog.setValue(0);
        QVERIFY(dialog.ProgressBar1->maximum() > dialog.ProgressBar1->minimum());
    }
    // Esc and the dialog's close button ask a running operation to stop, as Cancel does, and leave
    // the dialog up; with nothing running, Esc asks nothing and the close button closes.
    void escapeCancelsARunningOperationAsCancelDoes_data() {
        // Two questions crossed: whether an operation runs, and which of the two windows has the
        // keyboard when Esc comes.
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("onMainWindow");
        QTest::newRow("running, Esc on the dialog") << true << false;
        QTest::newRow("running, Esc on the main window") << true << true;
        QTest::newRow("idle, Esc on the dialog") << false << false;
        QTest::newRow("idle, Esc on the main window") << false << true;
    }
    void escapeCancelsARunningOperationAsCancelDoes() {
        QFETCH(bool, running);
        QFETCH(bool, onMainWindow);
        ProgramRun run;
        run.main->showMeasuring();
        gui::Form4& dialog = run.main->progressDialog();
        // The flag is set by hand; no operation really runs, so the abort request stays as Esc
        // left it and can be read.
        run.session.shell.operationRunning = running;
        dialog.showModeless();
        QWidget* target = onMainWindow ? static_cast<QWidget*>(run.main.get()) : &dialog;
        target->activateWindow();
        // The key is sent only once the window is active, as shortcuts depend on the active
        // window.
        QVERIFY(QTest::qWaitForWindowActive(target));
        QTest::keyClick(target, Qt::Key_Escape);
        QCOMPARE(run.session.shell.abortRequested, std::int16_t(running ? 1 : 0));
        // Esc closes the dialog in one of the four rows: idle, with the key on the dialog itself.
        // On the main window an idle Esc leaves it open.
        QCOMPARE(dialog.isVisible(), running || onMainWindow);
        // The close button while running: the same request, the dialog stays.
        run.session.shell.abortRequested = 0;
        // Shown again because the idle row with Esc on the dialog has just closed it; the close
        // button needs an open dialog in every row.
        dialog.showModeless();
        dialog.close();
        QCOMPARE(run.session.shell.abortRequested, std::int16_t(running ? 1 : 0));
        // The close is refused while an operation runs and goes through when none does.
        QCOMPARE(dialog.isVisible(), running);
        run.session.shell.operationRunning = false;
    }

    // Ctrl+O opens in the window in front (its own Open dialog); Alt+F opens the File menu of the
    // menu bar.
    void keyboardOpensInTheWindowInFront() {
        forgetRemembered();
        ProgramRun run;
        run.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(run.main.get()));
        run.main->showTrimming();
        // Sent to the main window both times; which Open dialog answers depends on the child
        // window in front, and the filter it asked with tells which one it was.
        QTest::keyClick(run.main.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(run.dialogs.openFilters, QStringList{"ImageFile(*.bmp, *.jpg) (*.bmp *.jpg)"});
        run.dialogs.messages.clear();
        run.main->showMeasuring();
        QTest::keyClick(run.main.get(), Qt::Key_O, Qt::ControlModifier);
        // The list grows with each dialog opened in the run, so its size counts the dialogs and
        // its last entry is the newest.
        QCOMPARE(run.dialogs.openFilters.size(), 2);
        QCOMPARE(run.dialogs.openFilters.last(), QStringLiteral("ImageFile(*.bmp) (*.bmp)"));
        // Nothing opens while an operation runs.
        run.session.shell.operationRunning = true;
        QTest::keyClick(run.main.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(run.dialogs.openFilters.size(), 2);
        // Cleared before the menu keys, so that they are tried with nothing running.
        run.session.shell.operationRunning = false;

        QTest::keyClick(run.main.get(), Qt::Key_F, Qt::AltModifier);
        // The menu may open only after some events have been handled, hence the repeated check.
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QCOMPARE(QApplication::activePopupWidget(), run.main->measuringWindow().fileMenu);
        // An open popup takes the keyboard, so it is closed before the next key is sent.
        QApplication::activePopupWidget()->close();
        run.main->showTrimming();
        QTest::keyClick(run.main.get(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        QCOMPARE(QApplication::activePopupWidget(), run.main->trimmingWindow().ImageFile);
        QApplication::activePopupWidget()->close();
    }

    // Shrunk as far as it goes, the main window keeps the toolbar and every control of the window
    // in front in sight.
    void leastSizeKeepsTheControlsInSight() {
        ProgramRun run;
        for (const bool trimming : {true, false}) {
            trimming ? run.main->showTrimming() : run.main->showMeasuring();
            QWidget* front = trimming ? static_cast<QWidget*>(&run.main->trimmingWindow())
                                      : static_cast<QWidget*>(&run.main->measuringWindow());
            // A maximised window would not take the size asked for next, so it is made normal
            // first.
            run.main->showNormal();
            // Less than the window allows on purpose: Qt raises the request to the minimum size,
            // and that minimum is what this test is about.
            run.main->resize(200, 100);
            QCoreApplication::processEvents();
            QVERIFY2(run.main->width() > 200 && run.main->height() > 100,
                     qPrintable(QStringLiteral("%1 x %2").arg(run.main->width()).arg(run.main->height())));
            const QRect inside = run.main->mdiArea->viewport()->rect();
            QStringList hidden;
            for (QWidget* control : front->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QString name = control->objectName();
                // The picture and its scroll bars may be cut off, since they share whatever room
                // is left; controls hidden by the window itself do not count either.
                if (control->isHidden() || name == "pictureArea" || name == "Picture1" || name == "HScroll1" ||
                    name == "VScroll1") {
                    continue;
                }
                // Child and viewport are brought into the same coordinates; contains() then asks
                // for the whole control, not a part of it.
                const QRect at(control->mapTo(run.main->mdiArea->viewport(), QPoint(0, 0)), control->size());
                if (!inside.contains(at)) {
                    // Gathers the names instead of stopping at the first, so a failure lists every
                    // control that is out of sight.
                    hidden << name;
                }
            }
            QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(", ")));
            for (QPushButton* button : {run.main->Command1, run.main->Command3}) {
                // The two mode buttons are measured against the main window and not the viewport,
                // because they sit outside the area of the child windows.
                const QRect at(button->mapTo(run.main.get(), QPoint(0, 0)), button->size());
                QVERIFY(run.main->rect().contains(at));
            }
        }
    }

    // The main window comes back where and as large as the last run left it.
    void geometryIsRememberedAcrossRuns() {
        forgetRemembered();
        // Declared outside the block, since it has to outlive the first run, which is gone before
        // the second starts.
        QRect left;
        {
            ProgramRun first;
            first.main->showNormal();
            // A place that fits the screen (the test screen is small); one that does not is fitted.
            first.main->setGeometry(60, 70, 600, 500);
            QCoreApplication::processEvents();
            left = first.main->geometry();
            // The geometry has to be stored by the time the run has shut down; the second run
            // knows the first through the remembered settings alone.
            first.main->shutDown();
            QCOMPARE(first.exits, 1);
        }
        ProgramRun second;
        second.main->hide();
        second.main->showAtRememberedPlace();
        QCoreApplication::processEvents();
        // Compares the size and not the position.
        QCOMPARE(second.main->size(), left.size());
        QVERIFY(!second.main->isMaximized());
        // With nothing remembered: maximised, over a normal size worth returning to.
        forgetRemembered();
        ProgramRun fresh;
        fresh.main->hide();
        fresh.main->showAtRememberedPlace();
        QVERIFY(fresh.main->windowState() & Qt::WindowMaximized);
        // normalGeometry() is what the window returns to when it is no longer maximised; without a
        // sensible one, restoring would leave a tiny window.
        QVERIFY(fresh.main->normalGeometry().width() >= fresh.main->minimumWidth());
        QVERIFY(fresh.main->normalGeometry().width() > 400);
    }

    // The folder last used and the recent photographs survive the run; the list is newest first,
    // each once, and bounded.
    void rememberedFolderAndRecentList() {
        forgetRemembered();
        TempFolder folder;
        QCOMPARE(gui::Remembered::lastFolder(), QString());
        // Takes a file and remembers its folder. The file need not exist: a.bmp is not written
        // here.
        gui::Remembered::rememberChosenFile(qt(folder.file("a.bmp")));
        // Compared as QDir and not as text, so a different spelling of the same folder does not
        // fail the test.
        QCOMPARE(QDir(gui::Remembered::lastFolder()), QDir(qt(folder.path().string())));
        gui::Remembered::rememberChosenFile(QString());  // a cancelled dialog changes nothing
        QCOMPARE(QDir(gui::Remembered::lastFolder()), QDir(qt(folder.path().string())));
        // Two more than the list holds, so the oldest two fall out. The names expected below fit a
        // recentCount of 6: p0 to p7 are added, and p7, p6, p5, p4, p3, p2 remain.
        for (int i = 0; i < gui::Remembered::recentCount + 2; ++i) {
            gui::Remembered::addRecentPhotograph(qt(folder.file("p" + std::to_string(i) + ".jpg")));
        }
        // p3 is in the list already, so it moves to the front and nothing drops out: p3, p7, p6,
        // p5, p4, p2.
        gui::Remembered::addRecentPhotograph(qt(folder.file("p3.jpg")));
        const QStringList recent = gui::Remembered::recentPhotographs();
        QCOMPARE(recent.size(), gui::Remembered::recentCount);
        QCOMPARE(QFileInfo(recent[0]).fileName(), QStringLiteral("p3.jpg"));
        QCOMPARE(QFileInfo(recent[1]).fileName(), QStringLiteral("p7.jpg"));
        QCOMPARE(recent.count(recent[0]), 1);
        QVERIFY(!recent.contains(qt(folder.file("p0.jpg"))));
    }

    // The real save dialog adds its own suffix to a name typed without one, keeps a typed suffix, and
    // starts in the folder last used, or with the proposed name in the proposed folder.
    void saveDialogAddsItsOwnSuffix_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no suffix") << "bmp" << "wedge" << "wedge.bmp";
        QTest::newRow("own suffix") << "bmp" << "wedge.bmp" << "wedge.bmp";
        // The suffix is compared without regard to case, and the typed spelling is kept: no
        // wedge.BMP.bmp and no lower case.
        QTest::newRow("other suffix") << "bmp" << "wedge.BMP" << "wedge.BMP";
        QTest::newRow("plot") << "png" << "evidence" << "evidence.png";
        QTest::newRow("table") << "csv" << "results" << "results.csv";
    }
    void saveDialogAddsItsOwnSuffix() {
        QFETCH(QString, suffix);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        forgetRemembered();
        TempFolder folder;
        // Sets the folder the dialog is expected to start in, as the call below proposes no name.
        gui::Remembered::rememberChosenFile(qt(folder.file("earlier.bmp")));
        gui::QtDialogs dialogs(QStringLiteral("Lumik"));
        QString startedIn;
        // saveFile blocks until its dialog closes, so the typing is queued beforehand and runs in
        // the dialog's own event loop. The captured locals are still alive then, because saveFile
        // has not returned.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            // Stored here and compared after saveFile returns, when the dialog is closed.
            startedIn = dialog->directory().absolutePath();
            // Stands for typing the name; the suffix is left for the dialog to add, so wedge has
            // to come back as wedge.bmp.
            dialog->selectFile(typed);
            static_cast<QDialog*>(dialog)->accept();  // as the Save button does
        });
        const QString answer =
            dialogs.saveFile(nullptr, QStringLiteral("Save"), QStringLiteral("Files (*.%1)").arg(suffix), suffix, QString());
        QCOMPARE(QDir(startedIn), QDir(qt(folder.path().string())));
        QCOMPARE(QFileInfo(answer).fileName(), saved);
        QCOMPARE(QDir(QFileInfo(answer).absolutePath()), QDir(qt(folder.path().string())));
    }

    void saveDialogStartsAtTheProposedName() {
        forgetRemembered();
        TempFolder earlier;
        TempFolder photographs;
        // A different folder from the proposed one, so the test can tell which of the two wins.
        gui::Remembered::rememberChosenFile(qt(earlier.file("earlier.bmp")));
        gui::QtDialogs dialogs(QStringLiteral("Lumik"));
        QString startedIn;
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            startedIn = dialog->directory().absolutePath();
            offered = dialog->selectedFiles();
            // Called through QDialog, where accept() is public; QFileDialog makes its own override
            // protected.
            static_cast<QDialog*>(dialog)->accept();
        });
        const QString answer = dialogs.saveFile(nullptr, QStringLiteral("Save"), QStringLiteral("PNG (*.png)"),
                                                QStringLiteral("png"), qt(photographs.file("EOS10D_V9.png")));
        // The folder of the proposed file goes before the folder last used.
        QCOMPARE(QDir(startedIn), QDir(qt(photographs.path().string())));
        QCOMPARE(QFileInfo(answer).fileName(), QStringLiteral("EOS10D_V9.png"));
        QCOMPARE(QDir(QFileInfo(answer).absolutePath()), QDir(qt(photographs.path().string())));
    }

    // A name that comes without the save's suffix gets it; one that has it, in any case, keeps it.
    void withSuffixAddsWhatIsMissing_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("written");
        QTest::newRow("bare") << "/p/NAME" << "png" << "/p/NAME.png";
        // A foreign suffix counts as part of the name: it is kept and the right one put after it,
        // not exchanged.
        QTest::newRow("another suffix") << "/p/NAME.bmp" << "csv" << "/p/NAME.bmp.csv";
        QTest::newRow("own") << "/p/NAME.csv" << "csv" << "/p/NAME.csv";
        QTest::newRow("own in capitals") << "/p/NAME.CSV" << "csv" << "/p/NAME.CSV";
        // An empty name means the dialog was cancelled and has to stay empty; adding the suffix
        // would turn it into a file called .csv.
        QTest::newRow("cancelled") << "" << "csv" << "";
    }
    void withSuffixAddsWhatIsMissing() {
        QFETCH(QString, chosen);
        QFETCH(QString, suffix);
        QFETCH(QString, written);
        QCOMPARE(gui::withSuffix(chosen, suffix), written);
    }
};

}  // namespace lumik::testing

// The test object lives on the stack for the length of the call; the result is 0 when nothing
// failed.
int runShellTests(int argc, char** argv) {
    lumik::testing::ShellTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "shell_test.moc"
