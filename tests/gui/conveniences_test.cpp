// What the windows offer besides their controls: a photograph dropped onto the trimming window, the
// suffixes the open dialog offers, and the help that F1 shows.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <string>

#include "gui/shell/dialogs.h"
#include "gui/shell/help_window.h"
#include "gui/shell/qt_texts.h"
#include "gui/trimming/trimming_window.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/gui_tests.h"

namespace lumik::testing {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// What the trimming window shows and holds after an open, to compare two roads to it.
QString openOutcome(ProgramRun& run) {
    gui::Form3& form = run.main->trimmingWindow();
    const QString recent = form.recentMenu->actions().isEmpty()
                               ? QStringLiteral("-")
                               : QFileInfo(form.recentMenu->actions().first()->text()).fileName();
    return QStringList{run.dialogs.messages.join(QStringLiteral("; ")), form.Label10->text(), form.Label6->text(),
                       QString::number(form.Picture2->picture().width()),
                       QString::number(form.Picture2->picture().height()), form.Picture2->isHidden() ? "hidden" : "shown",
                       QString::number(run.session.trimSource.trimSourceHeader.height), recent}
        .join(QStringLiteral(" | "));
}

// Sends the drag of a file onto the window and, when it is taken, the drop; true when both were taken.
bool dropOnto(QWidget* window, QMimeData& data) {
    const QPointF at(window->width() / 2.0, window->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

}  // namespace

class ConveniencesTest : public QObject {
    Q_OBJECT

private slots:
    // The same photograph by File > Open and by a drop: the same messages, labels, picture, source
    // and recent list; the drop shows no open dialog.
    void dropOpensAsOpenDoes_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("BMP") << "small.bmp";
        QTest::newRow("JPEG named .jpeg") << "small.jpeg";
        QTest::newRow("broken BMP") << "broken.bmp";
    }
    void dropOpensAsOpenDoes() {
        QFETCH(QString, name);
        TempFolder files;
        const std::string path = files.file(name.toStdString());
        if (name.startsWith(QStringLiteral("broken"))) {
            writeFile(path, {'B', 'M', 1, 2, 3});
        } else {
            QImage picture(120, 90, QImage::Format_RGB888);
            picture.fill(QColor(90, 140, 200));
            QVERIFY(picture.save(qt(path), name.endsWith(QStringLiteral(".bmp")) ? "BMP" : "JPG", 95));
        }

        forgetRemembered();
        QString opened;
        {
            ProgramRun run;
            run.main->showTrimming();
            run.dialogs.openAnswers.push_back(qt(path));
            run.main->trimmingWindow().ImageOpen->trigger();
            opened = openOutcome(run);
        }
        forgetRemembered();
        ProgramRun run;
        run.main->showTrimming();
        gui::Form3& form = run.main->trimmingWindow();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(qt(path))});
        QVERIFY(dropOnto(&form, data));
        QTRY_VERIFY(form.Label10->text() != QStringLiteral("No Data"));
        QTRY_VERIFY(!run.session.shell.operationRunning);
        QCOMPARE(openOutcome(run), opened);
        QVERIFY(run.dialogs.openTitles.isEmpty());
        // The save dialog after a dropped photograph offers what the open offers.
        if (!form.Picture2->isHidden()) {
            QVERIFY(form.askSavePath("save").empty());
            QCOMPARE(run.dialogs.saveFilters, QStringList{"ImageFile(*.bmp, *.jpg) (*.bmp *.jpg)"});
        }
    }

    // Only a file is taken, and nothing while an operation runs.
    void dropTakesOnlyAFileAndNotWhileBusy() {
        ProgramRun run;
        run.main->showTrimming();
        gui::Form3& form = run.main->trimmingWindow();
        QMimeData text;
        text.setText(QStringLiteral("chart.bmp"));
        QVERIFY(!dropOnto(&form, text));
        QMimeData remote;
        remote.setUrls({QUrl(QStringLiteral("https://example.org/chart.bmp"))});
        QVERIFY(!dropOnto(&form, remote));
        const std::string path = run.file("small.bmp");
        writeFile(path, bmpBytes(gradient(40, 30)));
        QMimeData file;
        file.setUrls({QUrl::fromLocalFile(qt(path))});
        run.session.shell.operationRunning = true;
        QVERIFY(!dropOnto(&form, file));
        run.session.shell.operationRunning = false;
        QTest::qWait(20);
        QCOMPARE(form.Label10->text(), QStringLiteral("No Data"));
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    // The real open dialog offers every suffix of the photographs the trimming window reads; the
    // filters' own texts stay as they are, and the measuring window's BMP filter is left alone.
    void openDialogOffersThePhotographSuffixes() {
        const Catalogue& c = englishCatalogue();
        QCOMPARE(gui::withPhotographSuffixes(gui::qtFileFilter(c.text(MessageKey::openTrimFilter))),
                 QStringLiteral("ImageFile(*.bmp, *.jpg) (*.bmp *.jpg *.jpeg *.jpe *.png *.tif *.tiff *.dng *.cr2 *.cr3 *.nef "
                                "*.arw *.rw2 *.orf *.raf *.pef *.heic *.heif)"));
        const QString bmpOnly = gui::qtFileFilter(c.text(MessageKey::openMeasureFilter));
        QCOMPARE(gui::withPhotographSuffixes(bmpOnly), bmpOnly);
        QCOMPARE(gui::withPhotographSuffixes(QStringLiteral("BMP (*.bmp);;JPEG (*.jpg *.jpeg)")),
                 QStringLiteral("BMP (*.bmp);;JPEG (*.jpg *.jpeg *.jpe *.png *.tif *.tiff *.dng *.cr2 *.cr3 *.nef *.arw *.rw2 "
                                "*.orf *.raf *.pef *.heic *.heif)"));
    }

    // F1 shows the help with the steps of a measurement, from either window; once, however often
    // it is pressed.
    void f1ShowsTheStepsOfAMeasurement() {
        ProgramRun run;
        run.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(run.main.get()));
        QTest::keyClick(run.main.get(), Qt::Key_F1);
        gui::HelpWindow* help = run.main->helpWindow();
        QVERIFY(help != nullptr);
        QVERIFY(help->isVisible());
        QCOMPARE(help->windowTitle(), QStringLiteral("How to measure"));
        QCOMPARE(help->steps->text(), gui::qtText(run.session.catalogue, MessageKey::helpSteps));
        const QStringList lines = help->steps->text().split(QLatin1Char('\n'));
        for (int step = 1; step <= 6; ++step) {
            QVERIFY2(lines.value(step - 1).startsWith(QString::number(step) + "."), qPrintable(lines.value(step - 1)));
        }
        help->close();
        run.main->showTrimming();
        run.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(run.main.get()));
        QTest::keyClick(run.main->trimmingWindow().Combo2, Qt::Key_F1);
        QCOMPARE(run.main->helpWindow(), help);
        QVERIFY(help->isVisible());
    }
};

}  // namespace lumik::testing

int runConveniencesTests(int argc, char** argv) {
    lumik::testing::ConveniencesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "conveniences_test.moc"
