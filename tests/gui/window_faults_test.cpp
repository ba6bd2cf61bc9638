// What a day's work with the windows found, each kept from coming back: a refused file in the
// measuring window, sizes taken from other windows, the save dialogs' suffixes and names, files left
// in the work folder, keys dead after a dialog, a cancelled open reported as an error, and the grips
// of a found box lost to a click.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "core/measurement/measure_open.h"
#include "gui/chart/results_window.h"
#include "gui/measurement/evidence_view.h"
#include "gui/measurement/measuring_window.h"
#include "gui/shell/progress_dialog.h"
#include "gui/shell/remembered.h"
#include "gui/trimming/selection_handles.h"
#include "gui/trimming/trimming_window.h"
#include "gui/trimming/wedge_finder.h"
#include "report/evidence_plot.h"
#include "synth/wedge_renderer.h"
#include "tests/gui/gui_fixture.h"
#include "synth/chart_renderer.h"

namespace lumik::testing {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// What the work folder holds, apart from what a test put there itself.
QStringList workFolderEntries(const ProgramRun& run, const QStringList& own = {}) {
    QStringList entries = QDir(qt(run.folder.path().string())).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString& name : own) {
        entries.removeAll(name);
    }
    return entries;
}

}  // namespace

class WindowFaultsTest : public QObject {
    Q_OBJECT

    TempFolder shared_;
    std::string wedgePath_;
    std::string chartPath_;
    std::string turnedPath_;

    static gui::Form1& openInMeasuring(ProgramRun& run, const std::string& path) {
        run.main->showMeasuring();
        gui::Form1& form = run.main->measuringWindow();
        run.dialogs.openAnswers.push_back(qt(path));
        form.openAction->trigger();
        return form;
    }

    static gui::Form3& openInTrimming(ProgramRun& run, const std::string& path) {
        run.main->showTrimming();
        gui::Form3& form = run.main->trimmingWindow();
        run.dialogs.openAnswers.push_back(qt(path));
        form.ImageOpen->trigger();
        return form;
    }

    static gui::WedgeFinder& foundIn(ProgramRun& run, const std::string& path) {
        openInTrimming(run, path);
        gui::WedgeFinder& finder = finderOf(run);
        finder.findAction->trigger();
        return finder;
    }

private slots:
    void initTestCase() {
        synth::WedgeLook look;
        look.blurSigma = 1.2;
        wedgePath_ = shared_.file("wedge.bmp");
        writeFile(wedgePath_, bmpBytes(synth::renderWedge(look).picture));

        synth::ChartScene centred = synth::ChartScene::framed(1800, 1200, 1.0);
        centred.blurSigma = 1.0;
        chartPath_ = shared_.file("EOS10D.bmp");
        writeFile(chartPath_, bmpBytes(synth::renderChart(centred).picture));

        // Turned: some wedges are cut along their own axes.
        synth::ChartScene turned = synth::ChartScene::framed(1800, 1200, 0.95);
        turned.rotation = -4.5;
        turned.blurSigma = 1.0;
        turnedPath_ = shared_.file("turned.bmp");
        writeFile(turnedPath_, bmpBytes(synth::renderChart(turned).picture));
    }

    // A photograph the measuring window refuses leaves it as it was: the handed-over wedge, its name,
    // its locked settings; Execute measures that wedge and shows its value under its own name.
    void aRefusedFileLeavesTheMeasuringWindowAsItWas_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("JPEG") << "photo.jpg" << QByteArray("JPG");
        QTest::newRow("PNG") << "photo.png" << QByteArray("PNG");
        QTest::newRow("text named .jpg") << "notes.jpg" << QByteArray();
    }
    void aRefusedFileLeavesTheMeasuringWindowAsItWas() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        ProgramRun run;
        const std::string refused = run.file(name.toStdString());
        if (format.isEmpty()) {
            writeFile(refused, {'n', 'o', 't', 'e', 's'});
        } else {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            QVERIFY(picture.save(qt(refused), format.constData()));
        }
        gui::Form1& form = openInMeasuring(run, wedgePath_);
        writeFile(run.session.shell.trimmedPicturePath, readFile(wedgePath_));
        receiveTrimmedPicture(run.session, run.host().host(), " EOS10D.bmp ", "  5", "1200");
        click(form.Command3);
        const std::string value = form.resultText();
        QVERIFY(run.session.measure.resolutionShown);
        const QSize wedgeSize = form.Picture1->picture().size();

        run.dialogs.openAnswers.push_back(qt(refused));
        form.openAction->trigger();
        QVERIFY(!run.dialogs.messages.isEmpty());
        QCOMPARE(form.Label7->text(), QStringLiteral(" EOS10D.bmp "));
        QCOMPARE(form.Picture1->picture().size(), wedgeSize);
        QVERIFY(!form.Combo1->isEnabled() && !form.Combo2->isEnabled() && !form.Combo3->isEnabled());
        QCOMPARE(run.session.picture.picturePath, run.session.shell.trimmedPicturePath);
        QCOMPARE(form.resultText(), value);

        click(form.Command3);
        QCOMPARE(form.resultText(), value);
        QCOMPARE(form.Label7->text(), QStringLiteral(" EOS10D.bmp "));
    }

    // The evidence window lies wherever the user moved it: the main window's least size stays what
    // its own controls need.
    void theEvidenceWindowsPlaceDoesNotSizeTheMainWindow() {
        ProgramRun run;
        gui::Form1& form = openInMeasuring(run, wedgePath_);
        const QSize least = run.main->minimumSize();
        click(form.Command3);
        gui::EvidenceView* view = form.evidenceView();
        QVERIFY(view != nullptr);
        view->setGeometry(1500, 900, 700, 500);
        run.main->showTrimming();
        run.main->showMeasuring();
        QCOMPARE(run.main->minimumSize(), least);
    }

    // Every save dialog gets its own suffix, proposes the photograph's name and the wedge's in the
    // photograph's folder, and a name that comes without the suffix is saved with it.
    void savesProposeThePhotographAndTheWedgeAndAddTheirSuffix() {
        ProgramRun run;
        const std::string photograph = run.file("EOS10D.bmp");
        std::filesystem::copy_file(chartPath_, photograph);
        const QString folder = qt(run.folder.path().string());
        gui::WedgeFinder& finder = foundIn(run, photograph);
        gui::Form3& trimming = run.main->trimmingWindow();
        finder.chooseWedge(finder.wedgeNamed("V9"));
        run.dialogs.answerYes = true;
        run.dialogs.saveAnswer = qt(run.file("cut.bmp"));
        click(trimming.Command3);
        QCOMPARE(run.dialogs.saveSuffixes, QStringList{"bmp"});
        QCOMPARE(run.dialogs.saveProposals, QStringList{QDir(folder).filePath("EOS10D_V9.bmp")});

        gui::Form1& measuring = run.main->measuringWindow();
        click(measuring.Command3);
        // The evidence says whose it is.
        const QString title = measuring.evidenceView()->windowTitle();
        QVERIFY2(title.startsWith(QStringLiteral("Evidence of the measurement - EOS10D.bmp   V9   9 lines   Horz   height 1200   ")),
                 qPrintable(title));
        QVERIFY2(title.endsWith(QStringLiteral("   Lumik ") + QStringLiteral(LUMIK_TEST_VERSION)), qPrintable(title));
        run.dialogs.saveAnswer = qt(run.file("evidence"));
        measuring.saveEvidenceAction->trigger();
        QCOMPARE(run.dialogs.saveSuffixes.last(), QStringLiteral("png"));
        QCOMPARE(run.dialogs.saveProposals.last(), QDir(folder).filePath("EOS10D_V9.png"));
        QVERIFY(QFileInfo::exists(qt(run.file("evidence.png"))));
        QVERIFY(QFileInfo::exists(qt(run.file("evidence.csv"))));
        QVERIFY(!QFileInfo::exists(qt(run.file("evidence.bmp.png"))));

        run.main->showTrimming();
        finder.measureAllAction->trigger();
        gui::ChartResultsWindow* results = finder.resultsWindow();
        QVERIFY(results != nullptr);
        run.dialogs.saveAnswer = qt(run.file("table"));
        click(results->saveCsvButton);
        QCOMPARE(run.dialogs.saveSuffixes.last(), QStringLiteral("csv"));
        QCOMPARE(run.dialogs.saveProposals.last(), QDir(folder).filePath("EOS10D_wedges.csv"));
        QVERIFY(QFileInfo::exists(qt(run.file("table.csv"))));
        QVERIFY(!QFileInfo::exists(qt(run.file("table"))));
    }

    // The program's end takes away a cut along its axis that a double-click opened.
    void theEndTakesAwayAnAxisCutThatWasOpened() {
        ProgramRun run;
        gui::WedgeFinder& finder = foundIn(run, turnedPath_);
        finder.measureAllAction->trigger();
        gui::ChartResultsWindow* results = finder.resultsWindow();
        QVERIFY(results != nullptr);
        std::string axisName;
        for (const gui::WedgeFinder::FoundWedge& wedge : finder.wedges()) {
            if (wedge.cut.cut == chart::WedgeCut::axis) axisName = wedge.box.name;
        }
        QVERIFY(!axisName.empty());
        QVERIFY(finder.handOver(axisName));
        const std::string cut = run.session.picture.picturePath;
        QVERIFY(std::filesystem::exists(cut));
        run.main->shutDown();
        QCOMPARE(run.exits, 1);
        QCOMPARE(workFolderEntries(run), QStringList());
    }

    // Closing the main window while Measure all wedges cuts leaves none of its cuts behind.
    void anInterruptedMeasureAllLeavesNoCuts() {
        ProgramRun run;
        gui::WedgeFinder& finder = foundIn(run, turnedPath_);
        bool ended = false;
        QStringList left;
        run.host().setPumpHook([&] {
            if (ended) return;
            // The cuts are under way once their folder exists (they go from the trim to the measurement
            // in memory, so the folder may stay empty).
            const QStringList cuts = QDir(qt(run.folder.path().string())).entryList({QStringLiteral("chart-*")}, QDir::Dirs);
            if (cuts.isEmpty()) return;
            ended = true;
            run.main->close();
            // The process ends here in the real program: what is left now stays.
            left = workFolderEntries(run);
        });
        finder.measureAllAction->trigger();
        run.host().setPumpHook({});
        QVERIFY(ended);
        QCOMPARE(run.exits, 1);
        QCOMPARE(left, QStringList());
    }

    // After every dialog the keys of the window in front work again: the zoom keys reach the picture
    // even when the dialog left the focus elsewhere; also right after the Trim button.
    void theKeysWorkAfterEveryDialog_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("cancelled open") << "open";
        QTest::newRow("message") << "message";
        QTest::newRow("save question") << "question";
        QTest::newRow("Trim button") << "trim";
    }
    void theKeysWorkAfterEveryDialog() {
        QFETCH(QString, dialog);
        ProgramRun run;
        run.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(run.main.get()));
        gui::Form3& form = openInTrimming(run, chartPath_);
        // A real dialog takes the keyboard with it and gives it back to whatever had it before, here
        // the main window's button row.
        run.dialogs.whileDialogShown = [&run] { run.main->Command3->setFocus(); };
        run.main->Command3->setFocus();
        gui::PictureSurface* front = form.Picture2;
        if (dialog == QLatin1String("open")) {
            run.main->openInFront();
            QCOMPARE(run.dialogs.openTitles.size(), 2);
        } else if (dialog == QLatin1String("message")) {
            const std::string broken = run.file("broken.bmp");
            writeFile(broken, {'B', 'M', 1, 2, 3});
            run.dialogs.openAnswers.push_back(qt(broken));
            run.main->openInFront();
            QVERIFY(!run.dialogs.messages.isEmpty());
        } else if (dialog == QLatin1String("question")) {
            drag(form.Picture2, QPointF(800, 300), QPointF(900, 700));
            click(form.Command3);
            QCOMPARE(run.dialogs.questions.size(), 1);
            // The hand-over put the measuring window in front.
            front = run.main->measuringWindow().Picture1;
        } else {
            run.main->showMeasuring();
            click(run.main->Command1);
        }
        // The picture holds the window's focus; the keys reach it once the window is active again.
        QCOMPARE(run.main->focusWidget(), static_cast<QWidget*>(front));
        run.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(run.main.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(front));
        const double before = front->zoom();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(front->zoom() > before);
    }

    // A cancelled open dialog is no error, in either window, by menu or by Ctrl+O.
    void aCancelledOpenIsNoError_data() {
        QTest::addColumn<bool>("trimming");
        QTest::newRow("trimming window") << true;
        QTest::newRow("measuring window") << false;
    }
    void aCancelledOpenIsNoError() {
        QFETCH(bool, trimming);
        ProgramRun run;
        if (trimming) {
            run.main->showTrimming();
        } else {
            run.main->showMeasuring();
        }
        run.main->openInFront();
        QCOMPARE(run.dialogs.openTitles.size(), 1);
        QCOMPARE(run.dialogs.messages, QStringList());
        QVERIFY(!run.session.shell.operationRunning);
    }

    // A click on a found box ends as that box with its grips, whatever the press took first (the
    // grips of the box selected before); the box and its grips are still drawn after Trim Execute,
    // Execute and the way back, and a click there chooses another box.
    void aClickOnAFoundBoxEndsWithItsGrips() {
        ProgramRun run;
        gui::WedgeFinder& finder = foundIn(run, chartPath_);
        gui::Form3& form = run.main->trimmingWindow();
        const chart::WedgeBox& v9 = boxNamed(finder, "V9");
        clickAt(form.Picture2, centreOf(v9));
        QCOMPARE(form.origin().wedge, QStringLiteral("V9"));
        QVERIFY(!form.handles->adjusting());
        QCOMPARE(form.Picture2->handles().size(), std::size_t(8));
        // Again on the same box: the press lands inside the selection, where the grips take it.
        clickAt(form.Picture2, centreOf(v9));
        QVERIFY(!form.handles->adjusting());
        QCOMPARE(form.Picture2->handles().size(), std::size_t(8));
        // A 45-degree box shows its two grips too.
        clickAt(form.Picture2, centreOf(boxNamed(finder, "D9")));
        QCOMPARE(form.origin().wedge, QStringLiteral("D9"));
        QCOMPARE(form.Picture2->handles().size(), std::size_t(2));
        // The arrow keys move the chosen box.
        const std::int16_t anchor = run.session.selection.anchorX;
        QTest::keyClick(form.Picture2, Qt::Key_Right);
        QCOMPARE(run.session.selection.anchorX, std::int16_t(anchor + 1));

        clickAt(form.Picture2, centreOf(v9));
        click(form.Command3);
        gui::Form1& measuring = run.main->measuringWindow();
        click(measuring.Command3);
        QVERIFY(run.session.measure.resolutionShown);
        run.main->showTrimming();
        QVERIFY(form.Picture2->drawingCount() > 0);
        QCOMPARE(form.Picture2->handles().size(), std::size_t(8));
        clickAt(form.Picture2, centreOf(boxNamed(finder, "H9")));
        QCOMPARE(form.origin().wedge, QStringLiteral("H9"));
        QCOMPARE(form.Picture2->handles().size(), std::size_t(8));
    }

    // File > Quit (Ctrl+Q) ends the program from either window, as closing the main window does.
    void quitEndsTheProgramFromEitherWindow_data() {
        QTest::addColumn<bool>("trimming");
        QTest::newRow("trimming window") << true;
        QTest::newRow("measuring window") << false;
    }
    void quitEndsTheProgramFromEitherWindow() {
        QFETCH(bool, trimming);
        ProgramRun run;
        QAction* quit = nullptr;
        if (trimming) {
            run.main->showTrimming();
            quit = run.main->trimmingWindow().quitAction;
        } else {
            run.main->showMeasuring();
            quit = run.main->measuringWindow().quitAction;
        }
        QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        quit->trigger();
        QCOMPARE(run.exits, 1);
    }

    // The Monitoring label shows its longest status whole.
    void theMonitoringLabelShowsTheLongestStatusWhole() {
        ProgramRun run;
        run.main->showMeasuring();
        gui::Form1& form = run.main->measuringWindow();
        form.setStatus(MessageKey::statusProvenance);
        QCOMPARE(form.Label11->text(), QStringLiteral("Settings read from the trimming record"));
        QVERIFY(form.Label11->heightForWidth(form.Label11->contentsRect().width()) <= form.Label11->contentsRect().height());
    }

    // A saved place is kept when it fits the screen; one larger than the screen, or partly off it,
    // comes back no larger than the screen's free room and wholly inside it.
    void aSavedPlaceIsFittedToTheScreen_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("fitted");
        const QRect screen(0, 0, 1920, 1040);
        QTest::newRow("fits") << QRect(100, 50, 900, 700) << QRect(100, 50, 900, 700);
        QTest::newRow("grown past the screen") << QRect(300, 200, 1996, 1078) << screen;
        QTest::newRow("too wide, placed low") << QRect(-40, 500, 2400, 400) << QRect(0, 500, 1920, 400);
        QTest::newRow("off to the lower right") << QRect(1500, 900, 800, 600) << QRect(1120, 440, 800, 600);
        QTest::newRow("above the top") << QRect(200, -300, 800, 600) << QRect(200, 0, 800, 600);
    }
    void aSavedPlaceIsFittedToTheScreen() {
        QFETCH(QRect, frame);
        QFETCH(QRect, fitted);
        QCOMPARE(gui::fittedToScreen(frame, QRect(0, 0, 1920, 1040)), fitted);
        // On a screen that does not start at the origin.
        QCOMPARE(gui::fittedToScreen(frame.translated(1920, 0), QRect(1920, 0, 1920, 1040)), fitted.translated(1920, 0));
    }

    // The next start after the main window was left larger than the screen opens it whole on the
    // screen (the test screen's free room is whatever the platform gives).
    void aSavedPlaceLargerThanTheScreenOpensOnIt() {
        forgetRemembered();
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        {
            ProgramRun first;
            first.main->showNormal();
            first.main->setMinimumSize(0, 0);
            first.main->setGeometry(QRect(available.topLeft() + QPoint(120, 90), available.size() + QSize(200, 150)));
            QCoreApplication::processEvents();
            QVERIFY(!available.contains(first.main->frameGeometry()));
            first.main->shutDown();
        }
        ProgramRun second;
        second.main->hide();
        second.main->showAtRememberedPlace();
        QCoreApplication::processEvents();
        QVERIFY2(available.contains(second.main->frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(second.main->frameGeometry().x())
                                .arg(second.main->frameGeometry().y())
                                .arg(second.main->frameGeometry().width())
                                .arg(second.main->frameGeometry().height())));
        forgetRemembered();
    }

    // The progress dialog offers Cancel whenever Esc would stop something, also while a photograph
    // loads, and a click on it asks exactly what Esc asks: the running loop to stop between two rows,
    // or the loading to be given up.
    void cancelIsOfferedAndAsksWhatEscAsks_data() {
        QTest::addColumn<bool>("loading");
        QTest::newRow("a measurement running") << false;
        QTest::newRow("a photograph loading") << true;
    }
    void cancelIsOfferedAndAsksWhatEscAsks() {
        QFETCH(bool, loading);
        for (const bool byClick : {false, true}) {
            ProgramRun run;
            gui::Form4& dialog = run.main->progressDialog();
            run.session.shell.operationRunning = true;
            if (loading) {
                dialog.enterLoadingMode();
            }
            dialog.showModeless();
            QVERIFY(dialog.Command1->isVisible());
            QCOMPARE(dialog.Label3->isVisible(), loading);
            QVERIFY(!dialog.Command1->geometry().intersects(dialog.Label3->geometry()) || !loading);
            QVERIFY(dialog.rect().contains(dialog.Command1->geometry()));
            int givenUp = 0;
            connect(&dialog, &gui::Form4::loadingCancelRequested, &dialog, [&givenUp] { ++givenUp; });
            if (byClick) {
                click(dialog.Command1);
            } else {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            }
            QCOMPARE(run.session.shell.abortRequested, std::int16_t(loading ? 0 : 1));
            QCOMPARE(givenUp, loading ? 1 : 0);
            QVERIFY(dialog.isVisible());
            run.session.shell.operationRunning = false;
            dialog.leaveLoadingMode();
            QVERIFY(dialog.Command1->isVisibleTo(&dialog));
        }
    }

    // A refused photograph's message is the build's own, with the reason under it; the message
    // follows what the file holds, not its name.
    void aRefusedPhotographSaysWhy_data() {
        QTest::addColumn<bool>("trimming");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        QTest::newRow("JPEG cut short") << true << "cut.jpg" << "cut jpeg" << "Aborted by JPEG file opening trouble"
                                        << "the JPEG file ends before its picture data does";
        QTest::newRow("text named .jpg") << true << "notes.jpg" << "text"
                                         << "Only BMP, JPEG, PNG and TIFF photographs can be opened"
                                         << "the file is not a BMP, JPEG, PNG or TIFF picture";
        QTest::newRow("JPEG in the measuring window") << false << "photo.jpg" << "jpeg"
                                                      << "This file is not a regular BMP file" << "not \"BM\"";
    }
    void aRefusedPhotographSaysWhy() {
        QFETCH(bool, trimming);
        QFETCH(QString, name);
        QFETCH(QString, content);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        ProgramRun run;
        const std::string path = run.file(name.toStdString());
        if (content == QLatin1String("text")) {
            writeFile(path, {'n', 'o', 't', 'e', 's', '\n'});
        } else {
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(Qt::gray);
            QVERIFY(picture.save(qt(path), "JPG", 95));
            if (content == QLatin1String("cut jpeg")) {
                std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
            }
        }
        if (trimming) {
            openInTrimming(run, path);
        } else {
            openInMeasuring(run, path);
        }
        QVERIFY(!run.dialogs.messages.isEmpty());
        QCOMPARE(run.dialogs.messages.first(), message);
        QVERIFY2(run.dialogs.reasons.first().contains(reason), qPrintable(run.dialogs.reasons.first()));
    }

    // The evidence window opens beside the main window where the screen has room, and never over the
    // result label or Execute where it has not.
    void theEvidenceWindowKeepsClearOfTheResultAndExecute_data() {
        QTest::addColumn<bool>("roomBeside");
        QTest::newRow("room beside the main window") << true;
        QTest::newRow("the main window fills the screen") << false;
    }
    void theEvidenceWindowKeepsClearOfTheResultAndExecute() {
        QFETCH(bool, roomBeside);
        ProgramRun run;
        gui::Form1& form = openInMeasuring(run, wedgePath_);
        const QRect screen = run.main->screen()->availableGeometry();
        run.main->showNormal();
        run.main->setMinimumSize(0, 0);
        run.main->setGeometry(roomBeside ? QRect(screen.topLeft(), QSize(screen.width() / 3, screen.height()))
                                         : screen);
        QCoreApplication::processEvents();
        click(form.Command3);
        gui::EvidenceView* view = form.evidenceView();
        QVERIFY(view != nullptr && view->isVisible());
        QCoreApplication::processEvents();
        const QRect evidence = view->frameGeometry();
        for (const QWidget* control : {static_cast<QWidget*>(form.Command3), static_cast<QWidget*>(form.Label10)}) {
            const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
            QVERIFY2(!evidence.intersects(onScreen), qPrintable(control->objectName()));
        }
        const auto where = [](const QRect& r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        QVERIFY2(screen.contains(evidence), qPrintable(where(evidence) + QStringLiteral(" on ") + where(screen) +
                                                         QStringLiteral(", main ") + where(run.main->frameGeometry())));
        if (roomBeside) {
            QVERIFY(evidence.left() > run.main->frameGeometry().right());
        }
    }

    // The evidence plot says whose it is in a title line, in its window and in the saved PNG alike,
    // and the labels of the marked rows stay off the curves: inside the chart the only red is the
    // limit line itself.
    void theEvidencePlotIsTitledAndItsLabelsStayOffTheCurves() {
        ProgramRun run;
        gui::Form1& form = openInMeasuring(run, wedgePath_);
        click(form.Command3);
        QVERIFY(run.session.measure.resolutionShown);
        gui::EvidenceView* view = form.evidenceView();
        QVERIFY(view != nullptr);
        const QImage plot = view->plot().convertToFormat(QImage::Format_RGB32);
        const Evidence& evidence = form.evidence();
        QVERIFY(evidence.limitRow > 0);
        const report::EvidenceLayout layout = report::evidenceLayout(
            run.session.picture.lastRow + 1, run.session.picture.lastColumn + 1, evidence.flags.size(), true);
        QCOMPARE(plot.height(), layout.height);
        QVERIFY(!layout.title.isEmpty());
        int titleInk = 0;
        for (int y = static_cast<int>(layout.title.top()); y < static_cast<int>(layout.title.bottom()); ++y) {
            for (int x = 0; x < plot.width(); ++x) {
                titleInk += qGray(plot.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        QVERIFY(titleInk > 0);
        const double limitX = layout.x(evidence.limitRow);
        int strayRed = 0;
        const QRect chart = layout.chart.toRect().adjusted(2, 2, -2, -2);
        for (int y = chart.top(); y <= chart.bottom(); ++y) {
            for (int x = chart.left(); x <= chart.right(); ++x) {
                const QColor c = plot.pixelColor(x, y);
                const bool red = c.red() > 150 && c.green() < 90 && c.blue() < 90;
                strayRed += red && std::abs(x - limitX) > 2.5 ? 1 : 0;
            }
        }
        QCOMPARE(strayRed, 0);

        run.dialogs.saveAnswer = qt(run.file("evidence.png"));
        form.saveEvidenceAction->trigger();
        const QImage saved(qt(run.file("evidence.png")));
        QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), plot);
    }

    // The evidence plot fills its window, whole and in its proportions, as the window is made smaller
    // or larger.
    void theEvidencePlotScalesWithItsWindow() {
        ProgramRun run;
        gui::Form1& form = openInMeasuring(run, wedgePath_);
        click(form.Command3);
        gui::EvidenceView* view = form.evidenceView();
        QVERIFY(view != nullptr);
        const QSize plot = view->plot().size();
        QSize shown[2];
        const QSize windows[2] = {QSize(420, 300), QSize(760, 560)};
        for (int i = 0; i < 2; ++i) {
            view->resize(windows[i]);
            QCoreApplication::processEvents();
            shown[i] = view->plotLabel->pixmap().deviceIndependentSize().toSize();
            QVERIFY(shown[i].width() <= view->width() && shown[i].height() <= view->height());
            QVERIFY(std::abs(shown[i].width() * plot.height() - shown[i].height() * plot.width()) <=
                    plot.width() + plot.height());
        }
        QVERIFY(shown[1].width() > shown[0].width());
    }

    // The first open dialog of all starts in the user's pictures folder.
    void theFirstOpenStartsInThePicturesFolder() {
        forgetRemembered();
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QVERIFY(QDir().mkpath(pictures));
        gui::QtDialogs dialogs(QStringLiteral("Lumik"));
        QString startedIn;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            startedIn = dialog->directory().absolutePath();
            dialog->reject();
        });
        QVERIFY(dialogs.openFile(nullptr, QStringLiteral("Open"), QStringLiteral("ImageFile (*.bmp *.jpg)"), QString()).isEmpty());
        QCOMPARE(QDir(startedIn), QDir(pictures));
    }
};

}  // namespace lumik::testing

QTEST_MAIN(lumik::testing::WindowFaultsTest)
#include "window_faults_test.moc"
