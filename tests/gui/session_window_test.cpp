// File > Save session... and Open session...: the work on a photograph comes back with its boxes,
// selection, settings and results; a session whose photograph is gone or changed says so and shows
// its saved results read only.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/chart/results_window.h"
#include "gui/trimming/trimming_window.h"
#include "gui/trimming/wedge_finder.h"
#include "tests/gui/gui_fixture.h"
#include "synth/chart_renderer.h"

namespace lumik::testing {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// What a box and a result row are, as text, to compare runs.
QStringList boxesOf(const gui::WedgeFinder& finder) {
    QStringList boxes;
    for (const gui::WedgeFinder::FoundWedge& wedge : finder.wedges()) {
        const chart::WedgeBox& b = wedge.box;
        boxes << QStringLiteral("%1 %2 %3 %4,%5,%6,%7 %8")
                     .arg(qt(b.name))
                     .arg(b.lines)
                     .arg(b.direction == Direction::slant45 ? 45 : 0)
                     .arg(b.select.x1)
                     .arg(b.select.y1)
                     .arg(b.select.x2)
                     .arg(b.select.y2)
                     .arg(static_cast<int>(wedge.cut.cut));
    }
    return boxes;
}

QStringList rowsOf(const gui::ChartResultsWindow* results) {
    QStringList rows;
    for (const gui::ChartResultRow& row : results->results().rows) {
        rows << qt(row.wedge + "|" + std::to_string(row.lines) + "|" + row.direction + "|" + row.value + "|" +
                   row.flags + "|" + row.notes + "|" + (row.measured ? "m" : "-") + (row.valued ? "v" : "-"));
    }
    return rows;
}

}  // namespace

class SessionWindowTest : public QObject {
    Q_OBJECT

    TempFolder shared_;
    std::string chartBytesPath_;

    // A run that found and measured every wedge of the photograph, chose H9, and saved the session.
    struct Saved {
        QStringList boxes;
        QStringList rows;
        std::string session;
    };
    static Saved measureAndSave(const std::string& photograph, const std::string& folder) {
        ProgramRun run;
        run.main->showTrimming();
        gui::Form3& form = run.main->trimmingWindow();
        run.dialogs.openAnswers.push_back(qt(photograph));
        form.ImageOpen->trigger();
        gui::WedgeFinder& finder = finderOf(run);
        finder.measureAllAction->trigger();
        finder.chooseWedge(finder.wedgeNamed("H9"));
        Saved saved{boxesOf(finder), rowsOf(finder.resultsWindow()), folder + "/day.lumik"};
        run.dialogs.saveAnswer = qt(folder + "/day");
        finder.saveSessionAction->trigger();
        if (run.dialogs.saveSuffixes != QStringList{"lumik"} ||
            run.dialogs.saveProposals.value(0) != QDir(qt(folder)).filePath(QStringLiteral("EOS10D.lumik"))) {
            saved.session.clear();
        }
        return saved;
    }

private slots:
    void initTestCase() {
        synth::ChartScene scene = synth::ChartScene::framed(1800, 1200, 1.0);
        scene.blurSigma = 1.0;
        chartBytesPath_ = shared_.file("chart.bmp");
        writeFile(chartBytesPath_, bmpBytes(synth::renderChart(scene).picture));
    }

    // Save, then open in a new run: the same photograph, boxes, chosen box, settings and results, and
    // the results still hand their wedges over.
    void aSessionComesBackWhole() {
        TempFolder folder;
        const std::string photograph = folder.file("EOS10D.bmp");
        std::filesystem::copy_file(chartBytesPath_, photograph);
        const Saved saved = measureAndSave(photograph, folder.path().string());
        QVERIFY(!saved.session.empty());
        QVERIFY(std::filesystem::exists(saved.session));
        QVERIFY2(saved.boxes.size() > 4, qPrintable(saved.boxes.join(QStringLiteral("; "))));
        QVERIFY(!saved.rows.isEmpty());

        ProgramRun run;
        run.main->showTrimming();
        gui::Form3& form = run.main->trimmingWindow();
        run.dialogs.openAnswers.push_back(qt(saved.session));
        gui::WedgeFinder& finder = finderOf(run);
        finder.openSessionAction->trigger();
        QCOMPARE(run.dialogs.messages, QStringList());
        QCOMPARE(form.origin().photograph, qt(photograph));
        QCOMPARE(boxesOf(finder), saved.boxes);
        QCOMPARE(form.origin().wedge, QStringLiteral("H9"));
        QCOMPARE(form.Combo1->currentText().trimmed(), QStringLiteral("9"));
        gui::ChartResultsWindow* results = finder.resultsWindow();
        QVERIFY(results != nullptr);
        QCOMPARE(rowsOf(results), saved.rows);
        QVERIFY(finder.handOver("V9"));
    }

    // A session whose photograph is gone or changed says which, and shows the saved results, from
    // which no row hands a wedge over.
    void aSessionWithoutItsPhotographShowsItsResultsReadOnly_data() {
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << true
                                 << "The photograph of this session is missing; its saved results are shown, read only";
        QTest::newRow("changed") << false
                                 << "The photograph of this session has changed since it was saved; its saved results "
                                    "are shown, read only";
    }
    void aSessionWithoutItsPhotographShowsItsResultsReadOnly() {
        QFETCH(bool, removed);
        QFETCH(QString, message);
        TempFolder folder;
        const std::string photograph = folder.file("EOS10D.bmp");
        std::filesystem::copy_file(chartBytesPath_, photograph);
        const Saved saved = measureAndSave(photograph, folder.path().string());
        QVERIFY(!saved.session.empty());
        if (removed) {
            std::filesystem::remove(photograph);
        } else {
            // One byte of a pixel changed: the same size, another photograph.
            QFile file(qt(photograph));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(file.size() - 7));
            QVERIFY(file.putChar('\x11'));
        }
        ProgramRun run;
        run.main->showTrimming();
        run.dialogs.openAnswers.push_back(qt(saved.session));
        gui::WedgeFinder& finder = finderOf(run);
        finder.openSessionAction->trigger();
        QCOMPARE(run.dialogs.messages, QStringList{message});
        gui::ChartResultsWindow* results = finder.resultsWindow();
        QVERIFY(results != nullptr);
        QCOMPARE(rowsOf(results), saved.rows);
        QVERIFY(!run.main->trimmingWindow().Picture2->hasPicture());
        emit results->table->cellDoubleClicked(0, 0);
        QVERIFY(run.session.picture.picturePath.empty());
    }

    // A file that is not a session is refused with the reason under the message.
    void aFileThatIsNoSessionIsRefusedWithItsReason() {
        ProgramRun run;
        run.main->showTrimming();
        const std::string path = run.file("notes.lumik");
        writeFile(path, {'{', 'x'});
        run.dialogs.openAnswers.push_back(qt(path));
        finderOf(run).openSessionAction->trigger();
        QCOMPARE(run.dialogs.messages, QStringList{QStringLiteral("This file is not a Lumik session")});
        QVERIFY2(run.dialogs.reasons.value(0).contains(QStringLiteral("is not JSON")), qPrintable(run.dialogs.reasons.value(0)));
        QVERIFY(finderOf(run).resultsWindow() == nullptr);
    }
};

}  // namespace lumik::testing

QTEST_MAIN(lumik::testing::SessionWindowTest)
#include "session_window_test.moc"
