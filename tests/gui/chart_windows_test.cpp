// "Find wedges" and "Measure all wedges" in the windows, on rendered photographs of the chart: the
// boxes found, a click on a box as the selection, the results window's table, Copy, Save as CSV and
// the double-click, each compared with what lumik chart prints for the same photograph.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QWindow>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/chart/chart_locator.h"
#include "core/chart/chart_reading.h"
#include "gui/shell/dialogs.h"
#include "gui/chart/results_window.h"
#include "gui/chart/wedge_drawing.h"
#include "gui/measurement/measuring_window.h"
#include "gui/shell/progress_dialog.h"
#include "gui/trimming/trimming_window.h"
#include "gui/trimming/wedge_finder.h"
#include "tests/gui/gui_fixture.h"
#include "synth/chart_renderer.h"
#include "tests/support/process.h"

namespace lumik::testing {
namespace {

using Json = nlohmann::ordered_json;

QString qt(const std::string& text) { return QString::fromStdString(text); }

// What lumik chart --json printed for one photograph: its chart line and its wedge lines by name.
struct ChartPrint {
    // The checks on the print pass this text to QVERIFY2, so a failing run shows what the program
    // complained about.
    std::string err;
    // Stays a null value when the program printed no chart line.
    Json chart;
    // Being a map, it is walked in the order of the wedge names and not in the order printed. The
    // tests that take the first axis-cut wedge therefore get the same one as long as the printed
    // cuts stay the same.
    std::map<std::string, Json> wedges;
};

// Runs the program and parses each line it printed as a JSON value of its own. A line of kind
// "chart" becomes the chart line, and whatever else comes is taken for a wedge line, so it must
// carry a string under "wedge". The exit code is not looked at here: callers count the wedges and
// show err when the count is wrong.
ChartPrint lumikChart(const std::string& photo, const TempFolder& folder) {
    const ProgramOutput run = runProgram(LUMIK_BINARY, {"chart", photo, "--json"}, folder.file("stderr.txt"));
    ChartPrint print;
    print.err = run.err;
    for (const std::string& line : run.lines()) {
        const Json json = Json::parse(line);
        if (json["kind"] == "chart") {
            print.chart = json;
        } else {
            // A second line with the same name replaces the first, so the size of the map counts
            // different names, not lines.
            print.wedges[json["wedge"].get<std::string>()] = json;
        }
    }
    return print;
}

// Writes a selection as "x1,y1,x2,y2" without blanks, the form of the "select" text lumik chart
// prints, so that the two compare as strings. Each corner is rounded to the nearest whole number,
// halves away from zero: 10.4, 20.5, 30, 40 gives "10,21,30,40".
std::string selectText(const Selection& s) {
    auto n = [](double v) { return std::to_string(static_cast<long long>(std::lround(v))); };
    return n(s.x1) + "," + n(s.y1) + "," + n(s.x2) + "," + n(s.y2);
}

// The value lumik chart shows for a wedge: its resolution, or its result (or message) without one.
std::string printedValue(const Json& wedge) {
    // A wedge without a value has no number here, and the text below takes its place. The order is
    // resolution, then a non-empty result, then message, then nothing.
    if (wedge["resolution"].is_number()) {
        const std::string value = std::to_string(wedge["resolution"].get<long long>());
        // A lower bound is marked as one, as the text table marks it.
        return wedge["bound"] == "lower" ? "\u2265 " + value : value;
    }
    // An empty result counts as no result, so the message still gets its turn.
    if (wedge["result"].is_string() && !wedge["result"].get<std::string>().empty()) {
        return wedge["result"].get<std::string>();
    }
    return wedge["message"].is_string() ? wedge["message"].get<std::string>() : std::string();
}

// The spread of a wedge line's family of cuts as the Spread column shows it.
std::string printedSpread(const Json& wedge) {
    // A spread is shown only beside a value, so a wedge without a resolution gives an empty text
    // even if its line has a spread. With spread [585, 590], agreed 6 and family 8 the text is
    // "585 to 590 (6 of 8 cuts)".
    if (!wedge["spread"].is_array() || !wedge["resolution"].is_number()) return {};
    return std::to_string(wedge["spread"][0].get<int>()) + " to " + std::to_string(wedge["spread"][1].get<int>()) + " (" +
           std::to_string(wedge["agreed"].get<int>()) + " of " + std::to_string(wedge["family"].get<int>()) + " cuts)";
}

// The flags of a wedge line as the table shows them.
std::string joinedFlags(const Json& wedge) {
    std::string joined;
    // The flags can be something other than an array, and then the cell is empty.
    if (!wedge["flags"].is_array()) return joined;
    for (const Json& flag : wedge["flags"]) joined += (joined.empty() ? "" : " / ") + flag["message"].get<std::string>();
    return joined;
}

// The notes of a wedge line as the table shows them.
std::string joinedNotes(const Json& wedge) {
    std::string joined;
    // The separator goes in front of each note but the first, so notes "a" and "b" give "a; b".
    // The flags above are joined in the same way with " / ".
    for (const Json& note : wedge["notes"]) joined += (joined.empty() ? "" : "; ") + note.get<std::string>();
    return joined;
}

}  // namespace

// Qt Test calls initTestCase first, which renders three photographs, has lumik chart read each,
// and keeps paths and prints in the members. The other slots only read these members and start a
// ProgramRun of their own, so no test depends on what another one did. A test typically opens a
// photograph, triggers a command and compares the windows with the print kept for that same
// photograph.
class ChartWindowsTest : public QObject {
    Q_OBJECT

    TempFolder shared_;
    // The file names behind these paths matter: "chart.bmp", "shifted.bmp" and "turned.bmp" appear
    // in the Photograph column, the window title and the names of the cut files, and the tests
    // spell them out.
    std::string centredPath_;
    std::string shiftedPath_;
    std::string turnedPath_;
    ChartPrint centred_;
    ChartPrint shifted_;
    ChartPrint turned_;

    // Opens a photograph the way a user does, through the menu action. The answer to the file
    // question has to be queued before the action is triggered, because the question comes up
    // during the trigger.
    static void openIn(ProgramRun& run, const std::string& path) {
        run.main->showTrimming();
        run.dialogs.openAnswers.push_back(qt(path));
        run.main->trimmingWindow().ImageOpen->trigger();
    }

    // The program with a photograph open and its wedges found through the File menu.
    static gui::WedgeFinder& foundIn(ProgramRun& run, const std::string& path) {
        // Opening comes first, since a newly opened photograph drops the wedges of the one before.
        // The finder returned is that of this run, so it may be used only while the run lives.
        openIn(run, path);
        gui::WedgeFinder& finder = finderOf(run);
        run.main->trimmingWindow().findChild<QAction*>(QStringLiteral("findWedges"))->trigger();
        return finder;
    }

    // Names of the wedges lumik chart cut along their own axes, sorted as the map sorts them. The
    // result can be empty, and front() may be called on it only because initTestCase has made sure
    // that the turned photograph has at least one.
    static std::vector<std::string> axisCutNames(const ChartPrint& print) {
        std::vector<std::string> names;
        for (const auto& [name, wedge] : print.wedges) {
            if (wedge["cut"] == "axis") names.push_back(name);
        }
        return names;
    }

    // Finds a table row by the exact text of its first column, and gives -1 if there is none.
    // Looking rows up by name keeps the tests independent of the order in which the window lists
    // the wedges.
    static int rowNamed(const QTableWidget* table, const std::string& name) {
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, 0)->text() == qt(name)) return r;
        }
        return -1;
    }

private slots:
    // Each photograph is rendered, written and only then given to lumik chart, which reads it from
    // the disk. If a check fails here, Qt Test runs none of the test slots, so they can rely on
    // six wedges in each print.
    void initTestCase() {
        synth::ChartScene centred = synth::ChartScene::framed(1800, 1200, 1.0);
        centred.blurSigma = 1.0;
        centredPath_ = shared_.file("chart.bmp");
        writeFile(centredPath_, bmpBytes(synth::renderChart(centred).picture));
        centred_ = lumikChart(centredPath_, shared_);
        QVERIFY2(centred_.wedges.size() == 6, centred_.err.c_str());

        // Off to the right: the chart's right-hand wedge runs out of the photograph.
        synth::ChartScene shifted = synth::ChartScene::framed(1800, 1200, 1.0);
        shifted.centreX += 520;  // far enough that some boxes leave the photograph
        shiftedPath_ = shared_.file("shifted.bmp");
        writeFile(shiftedPath_, bmpBytes(synth::renderChart(shifted).picture));
        shifted_ = lumikChart(shiftedPath_, shared_);
        // Wedges that run out of the photograph must still have their lines in the print. The
        // tests on refused boxes need them there, with ok false and a note.
        QVERIFY2(shifted_.wedges.size() == 6, shifted_.err.c_str());

        // Turned by 4.5 degrees: lumik chart cuts some wedges along their own axes.
        synth::ChartScene turned = synth::ChartScene::framed(1800, 1200, 0.95);
        turned.rotation = -4.5;
        turned.blurSigma = 1.0;
        turnedPath_ = shared_.file("turned.bmp");
        writeFile(turnedPath_, bmpBytes(synth::renderChart(turned).picture));
        turned_ = lumikChart(turnedPath_, shared_);
        QVERIFY2(turned_.wedges.size() == 6, turned_.err.c_str());
        // Several tests take the first axis-cut wedge without asking whether there is one. If a
        // change to the rendering left this photograph without such a cut, it has to show here.
        QVERIFY(!axisCutNames(turned_).empty());
    }

    void theFileMenuOffersBothCommands() {
        ProgramRun run;
        run.main->showTrimming();
        gui::Form3& form = run.main->trimmingWindow();
        auto* find = form.findChild<QAction*>(QStringLiteral("findWedges"));
        auto* measureAll = form.findChild<QAction*>(QStringLiteral("measureAllWedges"));
        // QVERIFY leaves the slot when it fails, so the lines below can use both pointers without
        // another check.
        QVERIFY(find != nullptr && measureAll != nullptr);
        QCOMPARE(find->text(), QStringLiteral("Find wedges"));
        QCOMPARE(measureAll->text(), QStringLiteral("Measure all wedges"));
        QCOMPARE(find->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
        QVERIFY(form.ImageFile->actions().contains(find));
        QVERIFY(form.ImageFile->actions().contains(measureAll));
        // Without a photograph there is nothing to search.
        emit form.ImageFile->aboutToShow();
        // The menu is never opened on screen. Emitting aboutToShow by hand stands for that, and
        // the state of the two actions is read after it, both without a photograph and with one.
        QVERIFY(!find->isEnabled());
        QVERIFY(!measureAll->isEnabled());
        openIn(run, centredPath_);
        emit form.ImageFile->aboutToShow();
        QVERIFY(find->isEnabled());
    }

    void findsTheBoxesThatLumikChartFinds() {
        for (const auto* path : {&centredPath_, &shiftedPath_}) {
            // The address tells which of the two photographs this pass is about, and the matching
            // print is picked by it. A third photograph in the list would need its own branch, or
            // it would be compared with the shifted print.
            const ChartPrint& print = path == &centredPath_ ? centred_ : shifted_;
            ProgramRun run;
            gui::WedgeFinder& finder = foundIn(run, *path);
            QVERIFY(run.dialogs.messages.isEmpty());
            // Equal counts rule out a wedge that only lumik chart found. A name only the window
            // found makes at() below throw, which fails the test too.
            QCOMPARE(finder.wedges().size(), print.wedges.size());
            for (const gui::WedgeFinder::FoundWedge& wedge : finder.wedges()) {
                const Json& printed = print.wedges.at(wedge.box.name);
                QCOMPARE(selectText(wedge.box.select), printed["select"].get<std::string>());
                QCOMPARE(wedge.cut.cut == chart::WedgeCut::axis, printed["cut"] == "axis");
                // The windows cut upright or at 45 degrees only: a wedge lumik chart cuts along its
                // own axis is not measured here.
                if (printed["cut"] == "axis") {
                    QVERIFY(!wedge.verdict.ok);
                    continue;
                }
                QCOMPARE(wedge.verdict.ok, printed["ok"].get<bool>());
                std::vector<std::string> notes;
                // The window keeps its notes as message keys while lumik chart prints sentences,
                // so the keys are turned into English text first. Comparing the vectors checks the
                // order of the notes as well as their wording.
                for (MessageKey key : wedge.verdict.notes) notes.emplace_back(englishCatalogue().text(key));
                QCOMPARE(notes, printed["notes"].get<std::vector<std::string>>());
            }
        }
        // The shifted photograph has both kinds of box.
        int notOk = 0;
        // Counts the wedges that lumik chart itself refused. The condition covers "ok or cut along
        // the axis", so such a wedge adds 0 and a refused one adds 1.
        for (const auto& [name, wedge] : shifted_.wedges) notOk += wedge["ok"].get<bool>() || wedge["cut"] == "axis" ? 0 : 1;
        // With none or all six refused, the loop above would have compared only one kind of
        // verdict and proved little.
        QVERIFY(notOk > 0 && notOk < 6);
    }

    void drawsEachBoxInTheColourOfItsVerdict() {
        ProgramRun run;
        gui::WedgeFinder& finder = foundIn(run, shiftedPath_);
        gui::PictureSurface* surface = run.main->trimmingWindow().Picture2;
        // The surface is drawn into an image, so the test sees the pixels a user would see, with
        // the boxes over the photograph.
        const QImage shown = surface->grab().toImage();
        int checked = 0;
        for (const gui::WedgeFinder::FoundWedge& wedge : finder.wedges()) {
            // The middle of the box's side along the wedge, where only the outline is drawn.
            const chart::PixelPoint a = wedge.box.outline[1];
            const chart::PixelPoint b = wedge.box.outline[2];
            // The box is in picture coordinates and is first mapped to the widget. The grabbed
            // image counts device pixels, hence the factor: at a ratio of 2 the widget point (100,
            // 50) is the image point (200, 100).
            const QPointF middle = widgetPoint(surface, QPointF((a.x + b.x) / 2, (a.y + b.y) / 2)) * shown.devicePixelRatio();
            // The search below reaches two pixels to each side, so the point must keep that
            // distance from the edge. Boxes whose side lies outside the view are passed over, not
            // failed.
            if (!shown.rect().adjusted(2, 2, -2, -2).contains(middle.toPoint())) {
                continue;
            }
            const QColor expected = gui::boxColour(wedge.verdict.ok ? gui::BoxLook::ok : gui::BoxLook::notOk);
            bool seen = false;
            // The outline is thin and the mapping rounds, so a field of 5 by 5 pixels is searched.
            // Each channel may differ by less than 40 to allow for blending with the photograph:
            // an expected 200 accepts 161 to 239.
            for (int dy = -2; dy <= 2 && !seen; ++dy) {
                for (int dx = -2; dx <= 2 && !seen; ++dx) {
                    const QColor pixel = shown.pixelColor(middle.toPoint() + QPoint(dx, dy));
                    seen = std::abs(pixel.red() - expected.red()) < 40 && std::abs(pixel.green() - expected.green()) < 40 &&
                           std::abs(pixel.blue() - expected.blue()) < 40;
                }
            }
            QVERIFY2(seen, wedge.box.name.c_str());
            ++checked;
        }
        // Since boxes can be skipped, this makes sure that enough of them were really looked at.
        QVERIFY(checked >= 4);
        // Another photograph takes the boxes away.
        openIn(run, centredPath_);
        QVERIFY(finder.wedges().empty());
    }

    void aNotMeasurableBoxTellsWhyInItsToolTip() {
        ProgramRun run;
        gui::WedgeFinder& finder = foundIn(run, shiftedPath_);
        gui::PictureSurface* surface = run.main->trimmingWindow().Picture2;
        std::string name;
        for (const auto& [wedgeName, wedge] : shifted_.wedges) {
            // There is no break, so the last refused wedge in name order is used. At least one
            // exists in the shifted print.
            if (!wedge["ok"].get<bool>()) name = wedgeName;
        }
        QVERIFY(!name.empty());
        const chart::WedgeBox& box = boxNamed(finder, name);
        const QPoint at = widgetPoint(surface, centreOf(box)).toPoint();
        // The event is made by hand instead of waiting for the pointer to rest. sendEvent returns
        // only after the surface has handled it, so the tooltip's text can be read right away.
        QHelpEvent help(QEvent::ToolTip, at, surface->mapToGlobal(at));
        QCoreApplication::sendEvent(surface, &help);
        const std::string notes = shifted_.wedges.at(name)["notes"][0].get<std::string>();
        QVERIFY2(QToolTip::text().contains(qt(notes)), qPrintable(QToolTip::text()));
        QVERIFY(QToolTip::text().startsWith(qt(name)));
    }

    void clickingV9ThenTrimAndExecuteGivesLumikChartsValue() {
        ProgramRun run;
        gui::WedgeFinder& finder = foundIn(run, centredPath_);
        gui::Form3& trimming = run.main->trimmingWindow();
        const chart::WedgeBox& box = boxNamed(finder, "V9");
        clickAt(trimming.Picture2, centreOf(box));
        // The entries of this list are padded with blanks on the left, so the two in front of the
        // 9 belong to the text compared.
        QCOMPARE(trimming.Combo1->currentText(), QStringLiteral("  9"));
        QCOMPARE(trimming.Combo2->currentText(), QStringLiteral("Horz,Vert"));
        // The session keeps left, top, width and height, while lumik chart prints two corners.
        // Adding the size to the corner gives the second one: left 100 and width 40 make x2 140.
        const SelectionState& s = run.session.selection;
        QCOMPARE(selectText({static_cast<double>(s.trimLeft), static_cast<double>(s.trimTop),
                             static_cast<double>(s.trimLeft + s.trimWidth), static_cast<double>(s.trimTop + s.trimHeight)}),
                 centred_.wedges.at("V9")["select"].get<std::string>());
        // Both windows have a button of this name. The one here trims and brings up the measuring
        // window, the one there measures, so the order of the two clicks matters.
        click(trimming.Command3);
        gui::Form1& measuring = run.main->measuringWindow();
        QVERIFY(measuring.isVisible());
        click(measuring.Command3);
        QCOMPARE(measuring.resultText(), centred_.wedges.at("V9")["result"].get<std::string>());
        // The number in the session is checked beside the text on screen, because two texts could
        // agree while the stored value is another.
        QCOMPARE(run.session.measure.resolutionValue, centred_.wedges.at("V9")["resolution"].get<std::int32_t>());
    }

    void clickingADiagonalBoxTurnsTheDirection() {
        ProgramRun run;
        gui::WedgeFinder& finder = foundIn(run, centredPath_);
        gui::Form3& trimming = run.main->trimmingWindow();
        clickAt(trimming.Picture2, centreOf(boxNamed(finder, "D9")));
        QCOMPARE(trimming.Combo1->currentText(), QStringLiteral("  9"));
        QCOMPARE(trimming.Combo2->currentText(), QStringLiteral("Slant45d"));
        // The list box alone could change without the selection following it. A slant other than
        // zero shows that the selection itself was turned.
        QVERIFY(run.session.selection.slantOffset != 0);
        click(trimming.Command3);
        click(run.main->measuringWindow().Command3);
        QCOMPARE(run.main->measuringWindow().resultText(), centred_.wedges.at("D9")["result"].get<std::string>());
    }

    void aDragFromInsideABoxStaysTheUsersOwn() {
        ProgramRun run;
        gui::WedgeFinder& finder = foundIn(run, centredPath_);
        gui::Form3& trimming = run.main->trimmingWindow();
        const QPointF from = centreOf(boxNamed(finder, "V9"));
        drag(trimming.Picture2, from, from + QPointF(40, 30));
        // Exactly the dragged 40 by 30 means that the box under the starting point did not put its
        // own size in place of the drag. QCOMPARE wants the same type on both sides, hence the
        // explicit int16_t.
        QCOMPARE(run.session.selection.trimWidth, std::int16_t(40));
        QCOMPARE(run.session.selection.trimHeight, std::int16_t(30));
        // A click beside every box is the ordinary empty selection.
        clickAt(trimming.Picture2, QPointF(5, 5));
        QCOMPARE(run.session.selection.trimWidth, std::int16_t(0));
    }

    void cancelKeepsWhatWasThereAndSaysNothing() {
        ProgramRun run;
        // Only opened, not searched: the hook has to be in place before the search begins.
        openIn(run, centredPath_);
        gui::WedgeFinder& finder = finderOf(run);
        // Cancel at the first look at the search: on every core it may have ended by the second.
        int passes = 0;
        run.host().setPumpHook([&] {
            // The hook can run many times in one search, and the counter limits the click to the
            // first. It captures the local counter and the run by reference, so it must not be
            // called after this slot has ended.
            if (++passes == 1) run.main->progressDialog().Command1->click();
        });
        QVERIFY(!finder.findWedges());
        QVERIFY(finder.wedges().empty());
        QVERIFY(run.dialogs.messages.isEmpty());
        // The request must be taken back once it has been obeyed, or the next operation would find
        // it still set and end at once. The second search below confirms this.
        QCOMPARE(run.session.shell.abortRequested, std::int16_t(0));
        QVERIFY(!run.main->progressDialog().isVisible());
        QVERIFY(!run.session.shell.operationRunning);
        // The next search runs to its end.
        run.host().setPumpHook({});
        QVERIFY(finder.findWedges());
        QCOMPARE(finder.wedges().size(), std::size_t(6));
    }

    // Cancel while the cuts are measured (on every core, the window's thread watching them): no
    // results window, nothing said, the flag taken; the next Measure all wedges runs to its end.
    void cancelWhileMeasuringShowsNoResults() {
        ProgramRun run;
        openIn(run, centredPath_);
        gui::WedgeFinder& finder = finderOf(run);
        // The wedges are found before the hook is set. Measure all would otherwise search first,
        // and the click at the first pass would cancel that search and never reach the measuring.
        QVERIFY(finder.findWedges());
        int passes = 0;
        run.host().setPumpHook([&] {
            if (++passes == 1) run.main->progressDialog().Command1->click();
        });
        finder.measureAllAction->trigger();
        // Proves that the hook ran and Cancel was really clicked, so the missing results window
        // below is due to the cancelling.
        QVERIFY(passes >= 1);
        QVERIFY(finder.resultsWindow() == nullptr);
        QVERIFY(run.dialogs.messages.isEmpty());
        QCOMPARE(run.session.shell.abortRequested, std::int16_t(0));
        QVERIFY(!run.main->progressDialog().isVisible());
        QVERIFY(!run.session.shell.operationRunning);
        run.host().setPumpHook({});
        finder.measureAllAction->trigger();
        QVERIFY(finder.resultsWindow() != nullptr);
        QCOMPARE(finder.resultsWindow()->table->rowCount(), 6);
    }

    // A picture without a chart says so and draws nothing; one of a shape no chart photograph has is
    // not searched, and the reason goes under the message.
    void aPictureWithoutAChartSaysSoAndDrawsNothing_data() {
        // Qt Test runs the slot of the same name without "_data" once for each row here. The
        // column names and types must match the QFETCH lines there.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("reason");
        QTest::newRow("grey") << 900 << 600 << QString();
        QTest::newRow("strip") << 2000 << 90 << QStringLiteral("far wider than any photograph of the chart");
    }
    void aPictureWithoutAChartSaysSoAndDrawsNothing() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, reason);
        ProgramRun run;
        const std::string grey = run.file("grey.bmp");
        writeFile(grey, bmpBytes(Picture(width, height, Pixel{128, 128, 128})));
        gui::WedgeFinder& finder = foundIn(run, grey);
        // Comparing the whole list means exactly one message: a second one, or none, fails.
        QCOMPARE(run.dialogs.messages, QStringList{QStringLiteral("No chart found in the photograph")});
        // The empty reason needs a branch of its own, because every text contains the empty text
        // and contains() would accept any reason at all.
        QVERIFY2(reason.isEmpty() ? run.dialogs.reasons.first().isEmpty() : run.dialogs.reasons.first().contains(reason),
                 qPrintable(run.dialogs.reasons.first()));
        QVERIFY(finder.wedges().empty());
    }

    void controlFFindsTheWedges() {
        ProgramRun run;
        openIn(run, centredPath_);
        // The loading box took the focus; the key goes to the main window once it has it back.
        run.main->windowHandle()->requestActivate();
        // Activation reaches the program through the event loop at some later moment. The macro
        // keeps the loop running until the focus has arrived, because a key sent too early would
        // not find the shortcut.
        QTRY_COMPARE(QGuiApplication::focusWindow(), run.main->windowHandle());
        QTest::keyClick(run.main.get(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(finderOf(run).wedges().size(), std::size_t(6));
        // Not while the measuring window is in front.
        openIn(run, centredPath_);
        // Opening the photograph again has just emptied the list of wedges, so a list that is
        // still empty after the key shows that the shortcut did nothing.
        run.main->showMeasuring();
        run.main->windowHandle()->requestActivate();
        QTRY_COMPARE(QGuiApplication::focusWindow(), run.main->windowHandle());
        QTest::keyClick(run.main.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(finderOf(run).wedges().empty());
    }

    void measureAllGivesLumikChartsTable() {
        ProgramRun run;
        openIn(run, shiftedPath_);
        // Measure all finds the wedges itself when they are not known yet.
        run.main->trimmingWindow().findChild<QAction*>(QStringLiteral("measureAllWedges"))->trigger();
        gui::ChartResultsWindow* results = finderOf(run).resultsWindow();
        QVERIFY(results != nullptr);
        QVERIFY(results->isVisible());
        QVERIFY(!run.main->progressDialog().isVisible());
        QTableWidget* table = results->table;
        QCOMPARE(table->rowCount(), 6);
        QCOMPARE(table->columnCount(), 7);
        QCOMPARE(table->horizontalHeaderItem(3)->text(), QStringLiteral("Value"));
        for (int row = 0; row < table->rowCount(); ++row) {
            const std::string name = table->item(row, 0)->text().toStdString();
            const Json& printed = shifted_.wedges.at(name);
            // Axis cuts carry a note of their own and are compared on the turned photograph, in
            // measureAllGivesEveryWedgeOfATurnedPhotographLumikChartsValue.
            if (printed["cut"] == "axis") continue;
            QCOMPARE(table->item(row, 1)->text(), QString::number(printed["lines"].get<int>()));
            QCOMPARE(table->item(row, 2)->text(), qt(printed["direction"].get<std::string>()));
            // Three kinds of row are told apart: measured with a value, measured without one, and
            // not measured. They differ in the value cell, which holds the number, nothing, or the
            // words "not measured".
            if (printed["ok"].get<bool>() && printed["resolution"].is_number()) {
                QCOMPARE(table->item(row, 3)->text(), qt(printedValue(printed)));
                QCOMPARE(table->item(row, 4)->text(), qt(joinedFlags(printed)));
                QCOMPARE(table->item(row, 5)->text(), QString());
                QCOMPARE(table->item(row, 6)->text(), qt(printedSpread(printed)));
                QVERIFY(!printedSpread(printed).empty());
            } else if (printed["ok"].get<bool>()) {
                // Without a value the cell stays empty; the notes say what the window said.
                QCOMPARE(table->item(row, 3)->text(), QString());
                // Only the beginning is compared, since further notes may follow the window's
                // message in the same cell.
                QVERIFY(table->item(row, 5)->text().startsWith(qt(printedValue(printed))));
            } else {
                QCOMPARE(table->item(row, 3)->text(), QStringLiteral("not measured"));
                QCOMPARE(table->item(row, 5)->text(), qt(joinedNotes(printed)));
            }
        }
        // The height is written with one decimal, so 812.34 would read "812.3". The label goes on
        // after this part, hence startsWith.
        QVERIFY(results->summaryLabel->text().startsWith(
            QStringLiteral("Chart height %1 px").arg(shifted_.chart["chartHeight"].get<double>(), 0, 'f', 1)));
        QVERIFY(!results->annotatedPicture->pixmap().isNull());
        // The cuts' buffer files are gone.
        QVERIFY(QDir(qt(run.folder.path().string())).entryList({QStringLiteral("chart-*")}, QDir::AllEntries).isEmpty());
    }

    // Measure all wedges and lumik chart read the chart once, in the core: the saved table gives every
    // wedge's value and flags as lumik chart prints them, whichever cut it got.
    void measureAllAgreesWithLumikChartOnEveryCut() {
        ProgramRun run;
        foundIn(run, turnedPath_);
        run.main->trimmingWindow().findChild<QAction*>(QStringLiteral("measureAllWedges"))->trigger();
        gui::ChartResultsWindow* results = finderOf(run).resultsWindow();
        QVERIFY(results != nullptr);
        const QStringList lines =
            gui::resultsCsvText(englishCatalogue(), QStringLiteral("turned.bmp"), results->results().rows).split(QStringLiteral("\r\n"));
        // Eight pieces come from the title line, six wedges, and the empty text after the last
        // line end.
        QCOMPARE(lines.size(), 8);
        int axisRows = 0;
        for (const auto& [name, printed] : turned_.wedges) {
            const std::string& cut = printed["cut"].get<std::string>();
            QVERIFY(printed["ok"].get<bool>());
            // A wedge not cut along its axis shows its printed notes. An axis cut shows them too
            // if it has some, and otherwise the plain remark on how it was cut.
            const QString note = cut != "axis" ? qt(joinedNotes(printed))
                                 : joinedNotes(printed).empty() ? QStringLiteral("cut along its own axis")
                                                                : qt(joinedNotes(printed));
            // The whole line is compared, so every cell has to be right at once. A direction with
            // a comma, such as Horz,Vert, is quoted as CSV needs it. The other cells go in as they
            // are. Giving all texts to one arg() call fills the places together, so a percent sign
            // inside a text is not taken for another place.
            const QString expected = QStringLiteral("turned.bmp,%1,%2,%3,%4,%5,%6,%7")
                                         .arg(qt(name), QString::number(printed["lines"].get<int>()),
                                              qt(printed["direction"].get<std::string>()).contains(QLatin1Char(','))
                                                  ? QStringLiteral("\"%1\"").arg(qt(printed["direction"].get<std::string>()))
                                                  : qt(printed["direction"].get<std::string>()),
                                              qt(printedValue(printed)), qt(joinedFlags(printed)), note,
                                              qt(printedSpread(printed)));
            QVERIFY2(lines.contains(expected), qPrintable(expected + QStringLiteral(" in ") + lines.join(QLatin1Char('|'))));
            axisRows += cut == "axis" ? 1 : 0;
        }
        // Without an axis cut among the rows, the case this test is for would not have been
        // compared.
        QVERIFY(axisRows > 0);
    }

    void copyPutsTheTableOnTheClipboard() {
        ProgramRun run;
        foundIn(run, centredPath_);
        run.main->trimmingWindow().findChild<QAction*>(QStringLiteral("measureAllWedges"))->trigger();
        gui::ChartResultsWindow* results = finderOf(run).resultsWindow();
        QVERIFY(results != nullptr);
        // Text left from an earlier copy must not be able to satisfy the checks below.
        QApplication::clipboard()->clear();
        click(results->copyButton);
        const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
        // The copied text has the photograph's name as an extra first column, so it has eight
        // columns where the window's table has seven.
        QCOMPARE(lines.first(), QStringLiteral("Photograph\tWedge\tLines\tDirection\tValue\tFlags\tNotes\tSpread"));
        QCOMPARE(lines.size(), 8);  // the titles, six wedges, and the empty rest after the last line end
        QVERIFY(lines.last().isEmpty());
        // In the expected line the two tabs before the last cell enclose the empty notes. The
        // comma in Horz,Vert needs no quotes here, because tabs separate the cells.
        const Json& printedV9 = centred_.wedges.at("V9");
        const QString v9 = QStringLiteral("chart.bmp\tV9\t9\tHorz,Vert\t%1\t%2\t\t%3")
                               .arg(qt(printedValue(printedV9)), qt(joinedFlags(printedV9)), qt(printedSpread(printedV9)));
        QVERIFY2(lines.contains(v9), qPrintable(lines.join(QLatin1Char('|'))));
        const Json& printedD9 = centred_.wedges.at("D9");
        const QString d9 = QStringLiteral("chart.bmp\tD9\t9\tSlant45d\t%1\t%2\t\t%3")
                               .arg(qt(printedValue(printedD9)), qt(joinedFlags(printedD9)), qt(printedSpread(printedD9)));
        QVERIFY2(lines.contains(d9), qPrintable(lines.join(QLatin1Char('|'))));
    }

    void saveAsCsvWritesTheTable() {
        ProgramRun run;
        foundIn(run, shiftedPath_);
        run.main->trimmingWindow().findChild<QAction*>(QStringLiteral("measureAllWedges"))->trigger();
        gui::ChartResultsWindow* results = finderOf(run).resultsWindow();
        QVERIFY(results != nullptr);
        const std::string path = run.file("wedges.csv");
        // The answer to the save question must be there before the click, as the question is asked
        // while the click is handled.
        run.dialogs.saveAnswer = qt(path);
        click(results->saveCsvButton);
        QCOMPARE(run.dialogs.saveTitles.last(), QStringLiteral("Save the values of the wedges as a CSV file"));
        QCOMPARE(run.dialogs.saveFilters.last(), QStringLiteral("CSV file(*.csv) (*.csv)"));
        QFile file(qt(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is opened without the text flag, so its line ends arrive unchanged and can be
        // split at "\r\n".
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        QCOMPARE(lines.first(), QStringLiteral("Photograph,Wedge,Lines,Direction,Value,Flags,Notes,Spread"));
        QCOMPARE(lines.size(), 8);
        // A cell with a comma is quoted.
        auto cell = [](const std::string& text) {
            return text.find(',') == std::string::npos ? qt(text) : QStringLiteral("\"%1\"").arg(qt(text));
        };
        for (const auto& [name, printed] : shifted_.wedges) {
            if (printed["cut"] == "axis") continue;
            const QString start = QStringLiteral("shifted.bmp,") + qt(name) + QLatin1Char(',') + QString::number(printed["lines"].get<int>()) +
                                  QLatin1Char(',') + cell(printed["direction"].get<std::string>()) + QLatin1Char(',');
            // A measured wedge has empty notes between its flags and its spread. A refused one has
            // no flags and no spread, so its line ends in a comma, as in:
            // shifted.bmp,V9,9,"Horz,Vert",not measured,,the note,
            const QString expected = printed["ok"].get<bool>()
                                         ? start + cell(printedValue(printed)) + QLatin1Char(',') + cell(joinedFlags(printed)) +
                                               QStringLiteral(",,") + cell(printedSpread(printed))
                                         : start + QStringLiteral("not measured,,") + cell(joinedNotes(printed)) + QLatin1Char(',');
            QVERIFY2(lines.contains(expected), qPrintable(expected + QStringLiteral(" in ") + lines.join(QLatin1Char('|'))));
        }
        // A file that cannot be written says so.
        run.dialogs.saveAnswer = qt(run.file("no-such-folder/wedges.csv"));
        click(results->saveCsvButton);
        QCOMPARE(run.dialogs.messages.last(), QStringLiteral("The CSV file is NOT saved"));
    }

    // A lower bound reads "≥ 590" and the family's spread has its own column, in the table, in Copy
    // and in the CSV; a value far outside its wedge's range is none, and the notes say why.
    void theTableMarksALowerBoundAndShowsTheSpread() {
        chart::ChartWedge bound;
        bound.box.name = "V5";
        bound.cut = chart::WedgeCut::drag;
        bound.reading.handedOver = true;
        bound.reading.measure.resolutionShown = true;
        bound.reading.measure.resolutionValue = 590;
        // The limit row 298 lies two rows above the wedge's bottom at 300. The lines were resolved
        // nearly to the end, and this is the row the table is expected to mark as a lower bound.
        bound.reading.measure.wedgeTop = 10;
        bound.reading.measure.wedgeBottom = 300;
        bound.reading.measure.limitRow = 298;
        bound.family = 8;
        bound.agreed = 6;
        bound.spread = std::array<int, 2>{585, 590};
        // Starts as a copy, so it keeps the agreed cuts and the spread of the first wedge. Its
        // Spread cell must be empty all the same, because its value does not count.
        chart::ChartWedge far = bound;
        far.box.name = "V9";
        far.box.lines = 9;
        far.reading.measure.resolutionValue = 307200;
        // Well away from the bottom at 300, so this wedge differs from the first in its limit row
        // as well as in its value.
        far.reading.measure.limitRow = 200;
        // 307200 against a range of 500 to 2000: the number may appear in the notes but not in the
        // value cell.
        far.outOfRange = 307200;
        far.range = {500, 2000};
        gui::ChartResults results;
        results.sourcePath = "chart.bmp";
        for (const chart::ChartWedge* wedge : {&bound, &far}) {
            results.rows.push_back(gui::resultRowOf(chart::resultOf(englishCatalogue(), *wedge), wedge->box));
        }
        gui::QtDialogs dialogs(QStringLiteral("Lumik"));
        // The window is built directly from the rows, without a running program. The last argument
        // takes the name of a wedge to hand over, and does nothing here because no row is
        // double-clicked.
        gui::ChartResultsWindow window(englishCatalogue(), dialogs, results, [](const std::string&) {});
        QCOMPARE(window.table->columnCount(), 7);
        QCOMPARE(window.table->horizontalHeaderItem(6)->text(), QStringLiteral("Spread"));
        QCOMPARE(window.table->item(0, 3)->text(), QString::fromUtf8("\u2265 590"));
        QCOMPARE(window.table->item(0, 6)->text(), QStringLiteral("585 to 590 (6 of 8 cuts)"));
        QCOMPARE(window.table->item(1, 3)->text(), QString());
        QCOMPARE(window.table->item(1, 6)->text(), QString());
        QVERIFY(window.table->item(1, 5)->text().contains(
            QStringLiteral("The value 307200 lies far outside this wedge's range (500 to 2000 LW/PH)")));
        const QString copied = gui::resultsTabText(englishCatalogue(), QStringLiteral("chart.bmp"), window.results().rows);
        QCOMPARE(copied.split(QLatin1Char('\n')).at(1).split(QLatin1Char('\t')).at(4), QString::fromUtf8("\u2265 590"));
        QCOMPARE(copied.split(QLatin1Char('\n')).at(1).split(QLatin1Char('\t')).at(7), QStringLiteral("585 to 590 (6 of 8 cuts)"));
        const QString csv = gui::resultsCsvText(englishCatalogue(), QStringLiteral("chart.bmp"), window.results().rows);
        // The three commas after the value enclose the empty flags and the empty notes.
        QVERIFY(csv.contains(QString::fromUtf8(",\u2265 590,,,585 to 590 (6 of 8 cuts)\r\n")));
    }

    void csvQuotesWhatWouldBreakItsCells() {
        gui::ChartResultRow row;
        row.wedge = "V9";
        row.lines = 9;
        row.direction = "Horz,Vert";
        // Has a comma and quotation marks in one cell: the comma makes the quotes around it
        // necessary, and the marks inside then have to be doubled.
        row.value = "Since all are resolved to the 9th line, reduce \"magnification\"";
        // A lone carriage return would read as the end of a row in some programs. The CSV is
        // expected to keep the break as "\n" inside quotes, and the copied text to put a blank in
        // its place.
        row.notes = "two\rlines";
        const QString photograph = QStringLiteral("EOS 10D, tripod.jpg");
        const QString csv = gui::resultsCsvText(englishCatalogue(), photograph, {row});
        QCOMPARE(csv, QStringLiteral("Photograph,Wedge,Lines,Direction,Value,Flags,Notes,Spread\r\n"
                                     "\"EOS 10D, tripod.jpg\",V9,9,\"Horz,Vert\",\"Since all are resolved to the 9th line, reduce "
                                     "\"\"magnification\"\"\",,\"two\nlines\",\r\n"));
        // The copied text quotes nothing, so the commas and quotation marks stay as they are. Only
        // what would split a row or a cell has to go, which is why the line break turns into a
        // blank.
        QCOMPARE(gui::resultsTabText(englishCatalogue(), photograph, {row}).split(QLatin1Char('\n')).at(1),
                 QStringLiteral("EOS 10D, tripod.jpg\tV9\t9\tHorz,Vert\tSince all are resolved to the 9th line, reduce \"magnification\"\t\ttwo lines\t"));
    }

    void doubleClickingARowHandsItsWedgeToTheMeasuringWindow() {
        ProgramRun run;
        foundIn(run, centredPath_);
        run.main->trimmingWindow().findChild<QAction*>(QStringLiteral("measureAllWedges"))->trigger();
        gui::ChartResultsWindow* results = finderOf(run).resultsWindow();
        QVERIFY(results != nullptr);
        int row = -1;
        for (int r = 0; r < results->table->rowCount(); ++r) {
            if (results->table->item(r, 0)->text() == QStringLiteral("H9")) row = r;
        }
        QVERIFY(row >= 0);
        // The table's signal is emitted directly, with the row and column a real double-click
        // would give.
        emit results->table->cellDoubleClicked(row, 0);
        gui::Form1& measuring = run.main->measuringWindow();
        QVERIFY(measuring.isVisible());
        // Trim Execute's own question, then the hand-over: the trimmed picture and the settings.
        QCOMPARE(run.dialogs.questions.size(), qsizetype(1));
        // The measuring window must work on the trimmed picture and not on the whole photograph,
        // so both paths have to be the same.
        QCOMPARE(run.session.picture.picturePath, run.session.shell.trimmedPicturePath);
        QCOMPARE(measuring.Combo1->currentText(), QStringLiteral("  9"));
        QCOMPARE(measuring.resultText(), centred_.wedges.at("H9")["result"].get<std::string>());
        QCOMPARE(results->table->item(row, 3)->text(), qt(printedValue(centred_.wedges.at("H9"))));
        // Execute ran in the window: its record and its evidence are there to see.
        QVERIFY(run.session.measure.lineEdges.rows() > 0);
        QVERIFY(measuring.saveEvidenceAction->isEnabled());
    }

    // D9 of the shared photograph saved at JPEG 75: its located box's cuts agree on no value, and the
    // family with the box's top nearer the lines gives it. The table shows lumik chart's value with its
    // note, and a double-click hands over that family's drag, whose cut gives the same result.
    void aWedgeCutWithItsTopNearerTheLinesIsHandedOverAsThatDrag() {
        const std::filesystem::path photograph = std::filesystem::path(LUMIK_SHARED_PHOTOS) / "eos10d_iso12233_2000.jpg";
        // The photograph is not made by the test, so a machine without it skips this test instead
        // of failing.
        if (!std::filesystem::exists(photograph)) QSKIP("the shared photograph is not there");
        TempFolder folder;
        const std::string decoded = folder.file("photo.bmp"), copy = folder.file("jpeg75.jpg");
        // Decoded to a bitmap and compressed again at quality 75, because the case depends on what
        // that compression does to D9. Each step needs the file of the one before, so both exit
        // codes are checked.
        QCOMPARE(runProgram(LUMIK_DJPEG, {"-bmp", "-outfile", decoded, photograph.string()}, folder.file("djpeg.err")).exitCode, 0);
        QCOMPARE(runProgram(LUMIK_CJPEG, {"-quality", "75", "-outfile", copy, decoded}, folder.file("cjpeg.err")).exitCode, 0);
        const ChartPrint print = lumikChart(copy, folder);
        QVERIFY2(print.wedges.count("D9") == 1, print.err.c_str());
        const Json& d9 = print.wedges.at("D9");
        const std::string note(englishCatalogue().text(MessageKey::chartNoteShortPaper));
        // Exactly this one note is asked for. If the wedge got its value from the located box
        // after all, the test would no longer cover the hand-over of the other drag.
        QVERIFY(d9["notes"] == Json::array({note}));
        QVERIFY(d9["resolution"].is_number());
        ProgramRun run;
        gui::WedgeFinder& finder = foundIn(run, copy);
        run.main->trimmingWindow().findChild<QAction*>(QStringLiteral("measureAllWedges"))->trigger();
        gui::ChartResultsWindow* results = finder.resultsWindow();
        QVERIFY(results != nullptr);
        const int row = rowNamed(results->table, "D9");
        QVERIFY(row >= 0);
        QCOMPARE(results->table->item(row, 3)->text(), qt(printedValue(d9)));
        QCOMPARE(results->table->item(row, 5)->text(), qt(note));
        emit results->table->cellDoubleClicked(row, 0);
        QCOMPARE(run.main->measuringWindow().resultText(), d9["result"].get<std::string>());
        // The same number from the measuring window shows that it was given the drag lumik chart
        // used. The located box's own drag is the one whose cuts agree on no value.
        QCOMPARE(run.session.measure.resolutionValue, d9["resolution"].get<std::int32_t>());
    }

    void aTurnedPhotographsAxisBoxesLookMeasurableAndClickAsTheirDrag() {
        ProgramRun run;
        gui::WedgeFinder& finder = foundIn(run, turnedPath_);
        gui::Form3& trimming = run.main->trimmingWindow();
        gui::PictureSurface* surface = trimming.Picture2;
        QCOMPARE(finder.wedges().size(), std::size_t(6));
        for (const gui::WedgeFinder::FoundWedge& wedge : finder.wedges()) {
            QCOMPARE(wedge.cut.cut == chart::WedgeCut::axis, turned_.wedges.at(wedge.box.name)["cut"] == "axis");
            // Every wedge of this photograph can be cut in one way or another, so none may be left
            // without a cut.
            QVERIFY2(wedge.cut.cut != chart::WedgeCut::none, wedge.box.name.c_str());
        }
        const std::string name = axisCutNames(turned_).front();
        const chart::WedgeBox& box = boxNamed(finder, name);
        // Drawn in the measurable colour, on the middle of its side along the wedge.
        const QImage shown = surface->grab().toImage();
        const chart::PixelPoint a = box.outline[1];
        const chart::PixelPoint b = box.outline[2];
        // Multiplied by the device ratio first and rounded after, so the rounding error stays
        // below one pixel of the grabbed image.
        const QPoint middle =
            (widgetPoint(surface, QPointF((a.x + b.x) / 2, (a.y + b.y) / 2)) * shown.devicePixelRatio()).toPoint();
        // The finder's verdict for such a box is not ok, as upright and 45 degree cuts do not fit
        // it, yet it must look measurable because Measure all wedges can cut it along its axis.
        const QColor expected = gui::boxColour(gui::BoxLook::ok);
        bool seen = false;
        for (int dy = -2; dy <= 2 && !seen; ++dy) {
            for (int dx = -2; dx <= 2 && !seen; ++dx) {
                const QColor pixel = shown.pixelColor(middle + QPoint(dx, dy));
                seen = std::abs(pixel.red() - expected.red()) < 40 && std::abs(pixel.green() - expected.green()) < 40 &&
                       std::abs(pixel.blue() - expected.blue()) < 40;
            }
        }
        QVERIFY2(seen, name.c_str());
        // Its tooltip says how it will be cut, not why it could not be.
        const QPoint at = widgetPoint(surface, centreOf(box)).toPoint();
        QHelpEvent help(QEvent::ToolTip, at, surface->mapToGlobal(at));
        QCoreApplication::sendEvent(surface, &help);
        QVERIFY2(QToolTip::text().contains(QStringLiteral("cut along its own axis")), qPrintable(QToolTip::text()));
        // The note about the tilt is the reason for refusing an upright cut. Shown here, it would
        // tell the user that the wedge cannot be measured.
        QVERIFY(!QToolTip::text().contains(qt(std::string(englishCatalogue().text(MessageKey::chartNoteTilted)))));
        // A click still makes its upright drag the selection, for the user to adjust.
        clickAt(surface, centreOf(box));
        const SelectionState& s = run.session.selection;
        // A straight box gives plain corners that can be compared with the printed selection. For
        // a diagonal one only the slant is checked.
        if (box.direction == Direction::straight) {
            QCOMPARE(selectText({static_cast<double>(s.trimLeft), static_cast<double>(s.trimTop),
                                 static_cast<double>(s.trimLeft + s.trimWidth), static_cast<double>(s.trimTop + s.trimHeight)}),
                     turned_.wedges.at(name)["select"].get<std::string>());
        } else {
            QVERIFY(s.slantOffset != 0);
        }
        QCOMPARE(trimming.Combo2->currentText(), qt(turned_.wedges.at(name)["direction"].get<std::string>()));
    }

    void measureAllGivesEveryWedgeOfATurnedPhotographLumikChartsValue() {
        ProgramRun run;
        openIn(run, turnedPath_);
        run.main->trimmingWindow().findChild<QAction*>(QStringLiteral("measureAllWedges"))->trigger();
        gui::ChartResultsWindow* results = finderOf(run).resultsWindow();
        QVERIFY(results != nullptr);
        QTableWidget* table = results->table;
        QCOMPARE(table->rowCount(), 6);
        for (int row = 0; row < table->rowCount(); ++row) {
            const std::string name = table->item(row, 0)->text().toStdString();
            const Json& printed = turned_.wedges.at(name);
            // Each of the six needs a number here, so the value column is compared with a real
            // value in every row.
            QVERIFY2(printed["resolution"].is_number(), name.c_str());
            QCOMPARE(table->item(row, 3)->text(), qt(printedValue(printed)));
            QCOMPARE(table->item(row, 4)->text(), qt(joinedFlags(printed)));
            QCOMPARE(table->item(row, 5)->text(),
                     printed["cut"] == "axis" ? QStringLiteral("cut along its own axis") : QString());
        }
        QVERIFY(!run.main->progressDialog().isVisible());
        // The cuts' files are gone with their folder.
        QVERIFY(QDir(qt(run.folder.path().string())).entryList({QStringLiteral("chart-*")}, QDir::AllEntries).isEmpty());

        // Double-clicking an axis-cut row opens that cut in the measuring window and measures it.
        const std::string name = axisCutNames(turned_).front();
        const Json& printed = turned_.wedges.at(name);
        const int row = rowNamed(table, name);
        QVERIFY(row >= 0);
        emit table->cellDoubleClicked(row, 0);
        gui::Form1& measuring = run.main->measuringWindow();
        QVERIFY(measuring.isVisible());
        // No trim, so no save question.
        QVERIFY(run.dialogs.questions.isEmpty());
        QVERIFY(run.dialogs.messages.isEmpty());
        // Copied before the next double-click, which changes the path in the session. The copy is
        // needed to check that the earlier file has gone.
        const std::string opened = run.session.picture.picturePath;
        // The file is named after the photograph and the wedge, so a wedge V9 of turned.bmp would
        // give "turned.V9.bmp".
        QCOMPARE(QString::fromStdString(std::filesystem::path(opened).filename().string()), qt("turned." + name + ".bmp"));
        QVERIFY(std::filesystem::exists(opened));
        QCOMPARE(measuring.Combo1->currentText(), printed["lines"].get<int>() == 9 ? QStringLiteral("  9") : QStringLiteral("  5"));
        QCOMPARE(measuring.Combo2->currentText(), qt(printed["direction"].get<std::string>()));
        QCOMPARE(measuring.Combo3->currentText(), QStringLiteral("1200"));
        QCOMPARE(measuring.resultText(), printed["result"].get<std::string>());
        QCOMPARE(run.session.measure.resolutionValue, printed["resolution"].get<std::int32_t>());
        QVERIFY(run.session.measure.lineEdges.rows() > 0);
        QVERIFY(measuring.saveEvidenceAction->isEnabled());
        // Another axis row replaces the cut shown before; the program's end takes the last one away.
        const std::vector<std::string> names = axisCutNames(turned_);
        // The rendering guarantees one axis cut but not two, so the replacement is checked only
        // when there is a second.
        if (names.size() > 1) {
            emit table->cellDoubleClicked(rowNamed(table, names[1]), 0);
            QVERIFY(!std::filesystem::exists(opened));
            QCOMPARE(measuring.resultText(), turned_.wedges.at(names[1])["result"].get<std::string>());
        }
        const std::string last = run.session.picture.picturePath;
        // Destroys the main window as the end of the program would. The path was copied first, and
        // nothing below may use the window or its table any more.
        run.main.reset();
        QVERIFY(!std::filesystem::exists(last));
    }

    void aPhotographGoneBeforeMeasureAllLeavesItsAxisRowsWithoutAValue() {
        ProgramRun run;
        const std::string copy = run.file("turned-copy.bmp");
        // The test deletes its photograph, so it works on a copy: the shared file is still needed
        // by the other tests.
        std::filesystem::copy_file(turnedPath_, copy);
        gui::WedgeFinder& finder = foundIn(run, copy);
        QCOMPARE(finder.wedges().size(), std::size_t(6));
        // Deleted after the search and before the measuring, so the boxes are known but the axis
        // cuts can no longer read the photograph.
        std::filesystem::remove(copy);
        run.main->trimmingWindow().findChild<QAction*>(QStringLiteral("measureAllWedges"))->trigger();
        QVERIFY(!run.main->progressDialog().isVisible());
        QVERIFY(!run.session.shell.operationRunning);
        gui::ChartResultsWindow* results = finder.resultsWindow();
        QVERIFY(results != nullptr);
        for (const std::string& name : axisCutNames(turned_)) {
            const int row = rowNamed(results->table, name);
            QVERIFY(row >= 0);
            // The message goes into the notes, never into the value's cell.
            QCOMPARE(results->table->item(row, 3)->text(), QString());
            // The remark on the cut comes first and the reason for the missing value after it,
            // joined with "; " like other notes.
            QCOMPARE(results->table->item(row, 5)->text(), QStringLiteral("cut along its own axis; Aborted the file opening"));
        }
        // A double-click on such a row says why nothing is handed over.
        emit results->table->cellDoubleClicked(rowNamed(results->table, axisCutNames(turned_).front()), 0);
        QVERIFY(!run.dialogs.messages.isEmpty());
        QCOMPARE(run.dialogs.messages.last(), QStringLiteral("Error"));
        QVERIFY(!run.main->measuringWindow().isVisible());
    }

    // The results name their photograph, and go when another photograph opens: a wedge of the earlier
    // one is no longer handed over.
    void theResultsNameTheirPhotographAndGoWithIt() {
        ProgramRun run;
        foundIn(run, centredPath_);
        run.main->trimmingWindow().findChild<QAction*>(QStringLiteral("measureAllWedges"))->trigger();
        gui::ChartResultsWindow* results = finderOf(run).resultsWindow();
        QVERIFY(results != nullptr);
        QCOMPARE(results->windowTitle(), QStringLiteral("Wedges of the chart - chart.bmp"));
        QCOMPARE(results->photographLabel->text(), QStringLiteral("Photograph: chart.bmp"));
        openIn(run, shiftedPath_);
        // The window may go only when the event loop runs again, so the check is repeated until it
        // has gone or the time is up.
        QTRY_VERIFY(finderOf(run).resultsWindow() == nullptr);
        // Asks for a wedge name that the new photograph has as well. It must be refused all the
        // same, since the results belonged to the earlier one.
        QVERIFY(!finderOf(run).handOver("V9"));
        QCOMPARE(run.dialogs.messages.last(), QStringLiteral("This photograph is no longer open in the trimming window"));
        // The refusal has to come before any trimming starts, so the question that goes with a
        // trim was never asked.
        QVERIFY(run.dialogs.questions.isEmpty());
    }
};

}  // namespace lumik::testing

// Supplies main() with a QApplication, which the windows need. The class is declared in a source
// file and not in a header, so the moc output has to be included below it for its slots to be
// found.
QTEST_MAIN(lumik::testing::ChartWindowsTest)
#include "chart_windows_test.moc"
