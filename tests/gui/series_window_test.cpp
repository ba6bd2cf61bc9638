// The trimming window's "Open a series..." on rendered charts written as JPEGs with their EXIF data:
// the series window's table, Save as CSV and Save report compared with lumik chart --arms --report of
// the same photographs, Cancel during the second photograph, the sorting, the plots' tooltips and the
// double-click that opens a photograph with its wedges found.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "gui/chart/series_window.h"
#include "gui/shell/progress_dialog.h"
#include "gui/trimming/series_commands.h"
#include "gui/trimming/trimming_window.h"
#include "gui/trimming/wedge_finder.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/chart_pictures.h"
#include "tests/support/photo_builder.h"
#include "tests/support/process.h"

namespace lumik::testing {
namespace {

using Json = nlohmann::ordered_json;

QString qt(const std::string& text) { return QString::fromStdString(text); }

std::string contentOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The cells of a CSV without quoted fields, line by line.
std::vector<QStringList> csvRows(const std::string& csv) {
    std::vector<QStringList> rows;
    for (const QString& line : qt(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        rows.push_back(line.split(QLatin1Char(',')));
    }
    return rows;
}

constexpr std::uint16_t ascii = 2, shortType = 3, rational = 5;

// A lens at four apertures: what the camera writes into each photograph. The chart of f5.6.jpg fills
// three quarters of the picture's height, so its values carry the framing flag.
struct Shot {
    const char* name;
    std::uint32_t fNumberTenths;
    double blur;  // the softer the lens at that aperture, the lower its values
    double fill;
};
const Shot shots[] = {{"f11.jpg", 110, 1.6, 0.95}, {"f4.jpg", 40, 1.2, 0.95}, {"f5.6.jpg", 56, 1.0, 0.75}, {"f8.jpg", 80, 0.8, 0.95}};

}  // namespace

class SeriesWindowTest : public QObject {
    Q_OBJECT

    TempFolder shared_;
    std::vector<std::string> photos_;
    std::string cliReport_;
    Json cliJson_;

    static gui::SeriesCommands& commandsOf(ProgramRun& run) {
        run.main->showTrimming();
        return *run.main->trimmingWindow().findChild<gui::SeriesCommands*>();
    }

    // The series read through File > Open a series..., the photographs named as the dialog names them.
    static gui::SeriesWindow* openSeries(ProgramRun& run, const QStringList& chosen) {
        gui::SeriesCommands& commands = commandsOf(run);
        run.dialogs.seriesAnswers = chosen;
        run.main->trimmingWindow().findChild<QAction*>(QStringLiteral("openSeries"))->trigger();
        return commands.seriesWindow();
    }

    QStringList chosen() const {
        QStringList list;
        for (const std::string& photo : photos_) list << qt(photo);
        return list;
    }

private slots:
    void initTestCase() {
        for (const Shot& shot : shots) {
            synth::ChartScene scene = synth::ChartScene::framed(900, 600, shot.fill);
            scene.blurSigma = shot.blur;
            const std::vector<ExifField> fields{{0x010f, ascii, "Canon"},
                                                {0x0110, ascii, "Canon EOS 10D"},
                                                {0x829d, rational, {}, shot.fNumberTenths, 10, true},
                                                {0x8827, shortType, {}, 100, 1, true},
                                                {0x920a, rational, {}, 50, 1, true},
                                                {0xa434, ascii, "EF50mm f/1.8 II", 0, 1, true}};
            photos_.push_back(shared_.file(shot.name));
            writeJpeg(photos_.back(), renderedChart(scene).picture, exifBlock(fields));
        }
        cliReport_ = shared_.file("cli-report");
        std::vector<std::string> arguments{"chart"};
        arguments.insert(arguments.end(), photos_.begin(), photos_.end());
        for (const char* option : {"--arms", "--quiet", "--report"}) arguments.emplace_back(option);
        arguments.push_back(cliReport_);
        const ProgramOutput run = runProgram(LUMIK_BINARY, arguments, shared_.file("stderr.txt"));
        cliJson_ = Json::parse(contentOf(cliReport_ + "/report.json"));
        QCOMPARE(cliJson_["photographs"].size(), std::size_t(4));
        // The renderings are charts the reading finds, with values to compare.
        for (const Json& photograph : cliJson_["photographs"]) QVERIFY(photograph["chart"]["chartHeight"].is_number());
    }

    void theFileMenuOffersBothCommands() {
        ProgramRun run;
        gui::SeriesCommands& commands = commandsOf(run);
        gui::Form3& form = run.main->trimmingWindow();
        QCOMPARE(commands.openSeriesAction->text(), QStringLiteral("Open a series..."));
        QCOMPARE(commands.saveReportAction->text(), QStringLiteral("Save report..."));
        emit form.ImageFile->aboutToShow();
        QVERIFY(commands.openSeriesAction->isEnabled());
        QVERIFY(!commands.saveReportAction->isEnabled());  // no series yet
        // A cancelled dialog reads nothing and says nothing.
        QVERIFY(openSeries(run, {}) == nullptr);
        QVERIFY(run.dialogs.messages.isEmpty());
        QVERIFY(run.dialogs.openFilters.last().contains(QStringLiteral("*.bmp")));
    }

    // Each photograph read as lumik chart reads it: the same lines, and the table is report.csv.
    void theTableHoldsWhatLumikChartReads() {
        ProgramRun run;
        gui::SeriesWindow* window = openSeries(run, chosen());
        QVERIFY(window != nullptr);
        QVERIFY2(run.dialogs.messages.isEmpty(), qPrintable(run.dialogs.messages.join(QLatin1Char('|'))));
        QCOMPARE(window->series().size(), std::size_t(4));
        for (std::size_t i = 0; i < 4; ++i) {
            const Json& printed = cliJson_["photographs"][i];
            QCOMPARE(qt(window->series()[i].chart.dump()), qt(printed["chart"].dump()));
            QCOMPARE(qt(Json(window->series()[i].wedges).dump()), qt(printed["wedges"].dump()));
            QCOMPARE(window->series()[i].facts.fNumber, printed["exif"]["aperture"].get<double>());
        }
        const std::vector<QStringList> rows = csvRows(contentOf(cliReport_ + "/report.csv"));
        QTableWidget* table = window->table;
        QCOMPARE(static_cast<std::size_t>(table->rowCount()) + 1, rows.size());
        for (int c = 0; c < table->columnCount(); ++c) QCOMPARE(table->horizontalHeaderItem(c)->text(), rows[0][c]);
        for (int r = 0; r < table->rowCount(); ++r) {
            for (int c = 0; c < table->columnCount(); ++c) {
                QCOMPARE(table->item(r, c)->text(), rows[static_cast<std::size_t>(r) + 1][c]);
            }
        }
        // A flagged value in italics, its flags' messages as its tooltip; a value without flags plain.
        const int v5 = static_cast<int>(report::reportFactColumns);
        QCOMPARE(table->horizontalHeaderItem(v5)->text(), QStringLiteral("V5 value"));
        QCOMPARE(table->item(2, v5 + 1)->text(), QStringLiteral("framing"));
        QVERIFY(table->item(2, v5)->font().italic());
        QCOMPARE(table->item(2, v5)->toolTip(),
                 qt(cliJson_["photographs"][2]["wedges"][0]["flags"][0]["message"].get<std::string>()));
        QVERIFY(!table->item(1, v5)->font().italic());
        QVERIFY(table->item(1, v5)->toolTip().isEmpty());
        // Copy: the same cells, apart by tabs.
        window->copyButton->click();
        const QStringList copied = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(copied.size(), 5);
        QCOMPARE(copied[1], rows[1].join(QLatin1Char('\t')));
    }

    // Save as CSV is report.csv; Save report writes the three files of lumik chart --report.
    void saveAsCsvAndSaveReportWriteTheCommandLinesFiles() {
        ProgramRun run;
        gui::SeriesWindow* window = openSeries(run, chosen());
        QVERIFY(window != nullptr);
        run.dialogs.saveAnswer = qt(run.file("lens.csv"));
        window->saveCsvButton->click();
        QCOMPARE(qt(contentOf(run.file("lens.csv"))), qt(contentOf(cliReport_ + "/report.csv")));
        const std::string folder = run.file("saved");
        std::filesystem::create_directory(folder);
        run.dialogs.saveAnswer = qt(folder + "/report");
        gui::Form3& form = run.main->trimmingWindow();
        emit form.ImageFile->aboutToShow();
        QVERIFY(form.findChild<QAction*>(QStringLiteral("saveReport"))->isEnabled());
        form.findChild<QAction*>(QStringLiteral("saveReport"))->trigger();
        QCOMPARE(run.dialogs.saveSuffixes.last(), QStringLiteral("html"));
        for (const char* name : {"report.json", "report.csv", "report.html"}) {
            const std::string saved = contentOf(folder + "/" + name);
            QVERIFY2(!saved.empty(), name);
            QVERIFY2(saved == contentOf(cliReport_ + "/" + name), name);
        }
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    // Cancel while the second photograph is read: the first stays, nothing of the second is shown, and
    // the next series reads to its end.
    void cancelAtTheSecondPhotographKeepsTheFirst_data() {
        QTest::addColumn<int>("at");  // the bar's value (of 100) at which Cancel is clicked
        QTest::newRow("as it starts") << 26;
        // Among them: the cuts run on every core, and all of a photograph's cuts can end between two
        // turns of the bar on a busy machine; Cancel then comes as a later photograph starts, and the
        // photographs read before that one stay.
        QTest::newRow("among its cuts") << 28;
    }
    void cancelAtTheSecondPhotographKeepsTheFirst() {
        QFETCH(int, at);
        ProgramRun run;
        int clickedAt = -1;
        run.host().setPumpHook([&] {
            const int value = run.main->progressDialog().ProgressBar1->value();
            if (clickedAt < 0 && value >= at - 1) {
                clickedAt = value;
                run.main->progressDialog().Command1->click();
            }
        });
        gui::SeriesWindow* window = openSeries(run, chosen());
        QVERIFY(clickedAt >= at - 1);
        // Each of the four photographs has a quarter of the bar: those before the one being read stay.
        const std::size_t kept = static_cast<std::size_t>(clickedAt) * photos_.size() / 100;
        QVERIFY2(kept >= 1 && kept < photos_.size(), qPrintable(QString::number(clickedAt)));
        QVERIFY(window != nullptr);
        QCOMPARE(window->series().size(), kept);
        QCOMPARE(window->table->rowCount(), static_cast<int>(kept));
        for (std::size_t i = 0; i < kept; ++i) {
            QCOMPARE(qt(window->series()[i].chart["photo"].get<std::string>()), qt(photos_[i]));
            QCOMPARE(qt(Json(window->series()[i].wedges).dump()), qt(cliJson_["photographs"][i]["wedges"].dump()));
        }
        QCOMPARE(run.session.shell.abortRequested, std::int16_t(0));
        QVERIFY(!run.session.shell.operationRunning);
        QVERIFY(!run.main->progressDialog().isVisible());
        run.host().setPumpHook({});
        window = openSeries(run, chosen());
        QVERIFY(window != nullptr);
        QCOMPARE(window->table->rowCount(), 4);
    }

    // A folder stands for its photographs in name order; one that holds none says so.
    void aFolderIsReadInNameOrder() {
        ProgramRun run;
        const std::string folder = run.file("shots");
        std::filesystem::create_directory(folder);
        for (const std::string& photo : {photos_[1], photos_[3]}) {
            std::filesystem::copy_file(photo, folder + "/" + std::filesystem::path(photo).filename().string());
        }
        writeFile(folder + "/notes.txt", Bytes{'n', 'o'});
        gui::SeriesWindow* window = openSeries(run, {qt(folder)});
        QVERIFY(window != nullptr);
        QCOMPARE(window->table->rowCount(), 2);
        QVERIFY(window->table->item(0, 0)->text().endsWith(QStringLiteral("f4.jpg")));
        QVERIFY(window->table->item(1, 0)->text().endsWith(QStringLiteral("f8.jpg")));
        const std::string none = run.file("none");
        std::filesystem::create_directory(none);
        QVERIFY(openSeries(run, {qt(none)}) == window);
        QCOMPARE(run.dialogs.messages, QStringList{qt(none + " holds no photograph")});
    }

    // A file that is no photograph, and a JPEG cut short, are left out and named in one message with
    // the build's own reasons; the photographs around them are read.
    void aPhotographThatCannotBeReadIsNamedAndLeftOut() {
        ProgramRun run;
        const std::string notes = run.file("notes.jpg");
        writeFile(notes, Bytes{'n', 'o', 't', 'e', 's'});
        const std::string cut = run.file("cut.jpg");
        std::string bytes = contentOf(photos_[1]);
        bytes.resize(bytes.size() / 2);
        writeFile(cut, Bytes(bytes.begin(), bytes.end()));
        gui::SeriesWindow* window = openSeries(run, {qt(photos_[0]), qt(notes), qt(cut), qt(photos_[3])});
        QVERIFY(window != nullptr);
        QCOMPARE(window->table->rowCount(), 2);
        QCOMPARE(run.dialogs.messages.size(), 1);
        QCOMPARE(run.dialogs.messages[0], QStringLiteral("These photographs were not read:\n"
                                                         "notes.jpg: Only BMP, JPEG, PNG and TIFF photographs can be opened\n"
                                                         "cut.jpg: Aborted by JPEG file opening trouble"));
        // Nothing read at all: the series says so and no window opens.
        ProgramRun none;
        QVERIFY(openSeries(none, {qt(notes)}) == nullptr);
        QCOMPARE(none.dialogs.messages.last(), QStringLiteral("No photograph of the series was read"));
    }

    // Sorting by aperture puts the rows in f-number order, and a double-click still opens the row's own
    // photograph, in the trimming window with its wedges found.
    void aSortedRowOpensItsOwnPhotographWithItsWedgesFound() {
        ProgramRun run;
        gui::SeriesWindow* window = openSeries(run, chosen());
        QVERIFY(window != nullptr);
        QTableWidget* table = window->table;
        int apertureColumn = -1;
        for (int c = 0; c < table->columnCount(); ++c) {
            if (table->horizontalHeaderItem(c)->text() == QStringLiteral("Aperture (f-number)")) apertureColumn = c;
        }
        QVERIFY(apertureColumn > 0);
        table->sortByColumn(apertureColumn, Qt::AscendingOrder);
        QCOMPARE(table->item(0, apertureColumn)->text(), QStringLiteral("4"));
        QCOMPARE(table->item(1, apertureColumn)->text(), QStringLiteral("5.6"));
        QCOMPARE(table->item(2, apertureColumn)->text(), QStringLiteral("8"));
        QCOMPARE(table->item(3, apertureColumn)->text(), QStringLiteral("11"));  // by number, not by text
        emit table->cellDoubleClicked(0, 3);
        gui::Form3& form = run.main->trimmingWindow();
        QCOMPARE(QFileInfo(form.origin().photograph), QFileInfo(qt(photos_[1])));
        gui::WedgeFinder* finder = form.findChild<gui::WedgeFinder*>();
        QCOMPARE(finder->wedges().size(), std::size_t(6));
        QVERIFY(window->isVisible());  // the series stays up beside its photograph
    }

    // LumikJ's series window: its commands, buttons, columns and saved report in Japanese.
    void theJapaneseBuildsWindowSpeaksJapanese() {
        const Catalogue& japanese = japaneseCatalogue();
        ProgramRun run(japanese);
        gui::SeriesCommands& commands = commandsOf(run);
        QCOMPARE(commands.openSeriesAction->text(), QStringLiteral("シリーズを開く..."));
        gui::SeriesWindow* window = openSeries(run, {qt(photos_[0])});
        QVERIFY(window != nullptr);
        QCOMPARE(window->saveReportButton->text(), QStringLiteral("レポートを保存"));
        QCOMPARE(window->copyButton->text(), qt(std::string(japanese.text(MessageKey::chartCopy))));
        QCOMPARE(window->table->horizontalHeaderItem(1)->text(), qt(std::string(japanese.text(MessageKey::reportColumnCamera))));
        QCOMPARE(window->tabs->tabText(1), QStringLiteral("グラフ"));
        const std::string folder = run.file("ja");
        std::filesystem::create_directory(folder);
        run.dialogs.saveAnswer = qt(folder + "/report.html");
        window->saveReportButton->click();
        QVERIFY(contentOf(folder + "/report.html").find("<html lang=\"ja\">") != std::string::npos);
        QVERIFY(contentOf(folder + "/report.html").find(std::string(japanese.text(MessageKey::reportSummary))) != std::string::npos);
    }

    // The plots hold the report's points; the tooltip of each point is the page's, and a point with
    // flags is hollow.
    void everyPointOfThePlotsShowsItsTooltip() {
        ProgramRun run;
        gui::SeriesWindow* window = openSeries(run, chosen());
        QVERIFY(window != nullptr);
        const QList<gui::SeriesPlotView*> plots = window->findChildren<gui::SeriesPlotView*>();
        const report::ReportPlots expected = report::reportPlots(englishCatalogue(), window->series());
        QCOMPARE(plots.size(), static_cast<qsizetype>(expected.aperture.size() + (expected.axes ? 1 : 0) + (expected.corners ? 1 : 0)));
        QVERIFY(!expected.aperture.empty());
        // One line for the one lens and focal length, through the three apertures.
        QCOMPARE(expected.aperture.front().series.size(), std::size_t(1));
        QCOMPARE(qt(expected.aperture.front().series.front().name), QStringLiteral("EF50mm f/1.8 II, 50 mm"));
        window->tabs->setCurrentIndex(1);
        bool anyHollow = false;
        for (gui::SeriesPlotView* view : plots) {
            for (const report::PlotSeries& series : view->plot().series) {
                for (const report::PlotPoint& point : series.points) {
                    QCOMPARE(view->tipAt(view->positionOf(point)), qt(point.tip));
                    QVERIFY(point.hollow == (point.tip.find(" (") != std::string::npos));
                    anyHollow = anyHollow || point.hollow;
                }
            }
            // Away from every point there is no tooltip.
            QVERIFY(view->tipAt(QPointF(2, 2)).isEmpty());
        }
        QVERIFY(anyHollow);  // f5.6.jpg's flagged values
        // The pointer resting on the first aperture plot's flagged point shows its flags.
        gui::SeriesPlotView* view = plots.front();
        const report::PlotPoint* flagged = nullptr;
        for (const report::PlotPoint& point : view->plot().series.front().points) {
            if (point.hollow) flagged = &point;
        }
        QVERIFY(flagged != nullptr);
        const QPoint at = view->positionOf(*flagged).toPoint();
        QHelpEvent help(QEvent::ToolTip, at, view->mapToGlobal(at));
        QApplication::sendEvent(view, &help);
        QCOMPARE(QToolTip::text(), qt(flagged->tip));
        QVERIFY(QToolTip::text().contains(qt(std::string(englishCatalogue().text(MessageKey::flagFraming)))));
    }
};

}  // namespace lumik::testing

QTEST_MAIN(lumik::testing::SeriesWindowTest)
#include "series_window_test.moc"
