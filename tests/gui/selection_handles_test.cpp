// The grips and keys of a finished selection: whatever they do ends as the selection a mouse drag
// over the same corners makes, so Trim Execute writes the same file.
#include <QLabel>
#include <QTest>

#include <vector>

#include "core/trimming/selection.h"
#include "gui/shell/picture_navigator.h"
#include "gui/shell/picture_surface.h"
#include "gui/trimming/selection_handles.h"
#include "gui/trimming/trimming_window.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/gui_tests.h"

namespace lumik::testing {
namespace {

// One thing the user does to a finished selection: drag from one picture point to another, or
// press a key.
struct Step {
    // Both are picture points, not view points, so a step means the same at any zoom; they are
    // read only when key is 0.
    QPointF from, to;
    // Zero marks a drag: the test loop takes any other value as a key press and ignores the two
    // points.
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};
Step grip(QPointF from, QPointF to) { return {from, to}; }
Step press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { return {{}, {}, key, modifiers}; }

struct Case {
    const char* name;
    const char* direction;
    // Set once before both drags of a case, so the reference cut and the gripped one are made at
    // the same zoom.
    double zoom;
    QPointF dragFrom, dragTo;  // the first selection
    std::vector<Step> steps;   // what is done to it
    // Worked out by hand from dragFrom, dragTo and the steps; a changed step needs these two
    // changed with it.
    QPointF cornerFrom, cornerTo;  // the drag that should cut the same
};

// Two traces. Edges: from (40,30)-(140,110) the top goes to 12, the right to 172, the left to 50
// and the bottom to 100, which leaves (50,12)-(172,100). Keys: Right twice adds 2 to x, Shift+Down
// adds 10 to y and Up takes 1 back, so (40,30) ends at (42,39) with the size unchanged.
std::vector<Case> cases() {
    const char* upright = "Horz,Vert";
    // A slanted selection is a start and an end point. Plain keys shift both, while Alt shifts the
    // end: Shift+Left turns 100 and 130 into 90 and 120, then Alt+Down takes the end from 120 to
    // 121 in y.
    const char* slant = "Slant45d";
    return {
        {"corners dragged", upright, 1, {40, 30}, {140, 110},
         {grip({40, 30}, {22, 25}), grip({140, 110}, {151, 130})}, {22, 25}, {151, 130}},
        {"other corners, zoomed in", upright, 3, {40, 30}, {90, 70},
         {grip({90, 30}, {95, 21}), grip({40, 70}, {33, 74})}, {33, 21}, {95, 74}},
        {"edges dragged, zoomed out", upright, 0.5, {40, 30}, {140, 110},
         {grip({90, 30}, {90, 12}), grip({140, 70}, {172, 70}), grip({40, 70}, {50, 70}),
          grip({90, 110}, {90, 100})}, {50, 12}, {172, 100}},
        {"moved inside", upright, 1, {40, 30}, {140, 110}, {grip({90, 70}, {101, 52})}, {51, 12}, {151, 92}},
        {"moved against the picture's edge", upright, 1, {40, 30}, {140, 110}, {grip({90, 70}, {5, 5})},
         {0, 0}, {100, 80}},
        {"keys move the box", upright, 1, {40, 30}, {140, 110},
         {press(Qt::Key_Right), press(Qt::Key_Right), press(Qt::Key_Down, Qt::ShiftModifier), press(Qt::Key_Up)},
         {42, 39}, {142, 119}},
        {"Alt moves the bottom-right corner", upright, 1, {140, 110}, {40, 30},
         {press(Qt::Key_Left, Qt::AltModifier), press(Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier)},
         {40, 30}, {139, 120}},
        {"45 degrees: the end dragged", slant, 1, {100, 40}, {130, 120}, {grip({130, 120}, {137, 131})},
         {100, 40}, {137, 131}},
        {"45 degrees: the start dragged, zoomed in", slant, 2, {100, 40}, {130, 120}, {grip({100, 40}, {96, 35})},
         {96, 35}, {130, 120}},
        {"45 degrees: keys", slant, 1, {100, 40}, {130, 120},
         {press(Qt::Key_Left, Qt::ShiftModifier), press(Qt::Key_Down, Qt::AltModifier)}, {90, 40}, {120, 121}},
    };
}

// The answer is queued before the trigger because the Open dialog asks for it while the action
// runs.
void openSmall(ProgramRun& run, const std::string& path) {
    run.main->showTrimming();
    run.dialogs.openAnswers.push_back(QString::fromStdString(path));
    run.main->trimmingWindow().ImageOpen->trigger();
}

// Trim Execute, answered No; the bytes of the trimmed picture it wrote.
std::vector<std::uint8_t> trimmed(ProgramRun& run) {
    click(run.main->trimmingWindow().Command3);
    // Read at once, since the next Trim Execute of the same run writes to this same path.
    std::vector<std::uint8_t> bytes = readFile(run.session.shell.trimmedPicturePath);
    // The callers go on working in the trimming window, so it is put back in front whatever the
    // click left there.
    run.main->showTrimming();
    return bytes;
}

}  // namespace

class SelectionHandlesTest : public QObject {
    Q_OBJECT

    TempFolder shared_;
    std::string picturePath_;

private slots:
    void initTestCase() {
        picturePath_ = shared_.file("picture.bmp");
        // Every corner used in the tests lies inside 200 x 150; a new case has to stay within that
        // too.
        writeFile(picturePath_, bmpBytes(gradient(200, 150)));
    }

    void gripsAndKeysCutWhatTheSameDragCuts_data() {
        // The table carries just an index, as a Case is no type Qt Test knows; the test function
        // builds the list again and picks its row.
        QTest::addColumn<int>("index");
        const std::vector<Case> all = cases();
        for (std::size_t i = 0; i < all.size(); ++i) {
            QTest::newRow(all[i].name) << static_cast<int>(i);
        }
    }
    // The reference drag comes first and the gripped selection second, in one run, so both share
    // window, zoom and direction.
    void gripsAndKeysCutWhatTheSameDragCuts() {
        QFETCH(int, index);
        const Case c = cases().at(static_cast<std::size_t>(index));
        ProgramRun run;
        openSmall(run, picturePath_);
        gui::Form3& form = run.main->trimmingWindow();
        chooseItem(form.Combo2, c.direction);
        form.navigator->zoomInMiddle(c.zoom);

        drag(form.Picture2, c.cornerFrom, c.cornerTo);
        // A copy, because the second drag overwrites the session's selection; a reference would
        // compare the state with itself.
        const SelectionState wanted = run.session.selection;
        const QStringList wantedTexts{form.Label7->text(), form.Label8->text()};
        const std::vector<std::uint8_t> reference = trimmed(run);
        // Without this, two failed trims would both give no bytes and count as equal.
        QVERIFY(!reference.empty());
        chooseItem(form.Combo2, c.direction);  // no selection: the next press starts a new one

        drag(form.Picture2, c.dragFrom, c.dragTo);
        // Without grips the steps would start new selections instead of changing this one.
        QVERIFY(!form.Picture2->handles().empty());
        for (const Step& step : c.steps) {
            if (step.key != 0) {
                QTest::keyClick(form.Picture2, static_cast<Qt::Key>(step.key), step.modifiers);
            } else {
                drag(form.Picture2, step.from, step.to);
            }
        }
        const SelectionState& got = run.session.selection;
        QCOMPARE(got.trimLeft, wanted.trimLeft);
        QCOMPARE(got.trimTop, wanted.trimTop);
        QCOMPARE(got.trimWidth, wanted.trimWidth);
        QCOMPARE(got.trimHeight, wanted.trimHeight);
        QCOMPARE(got.slantOffset, wanted.slantOffset);
        QCOMPARE(got.slantRest, wanted.slantRest);
        QCOMPARE((QStringList{form.Label7->text(), form.Label8->text()}), wantedTexts);
        // Comes last because Trim Execute works on the selection compared above; equal bytes show
        // that no other leftover of the steps reaches the file.
        QVERIFY(trimmed(run) == reference);
    }

    // Grips show on a finished selection only; a press outside the box starts a new one.
    void gripsComeAfterTheDragAndGoWithTheSelection() {
        ProgramRun run;
        openSmall(run, picturePath_);
        gui::Form3& form = run.main->trimmingWindow();
        sendMouse(form.Picture2, QEvent::MouseButtonPress, QPointF(40, 30), Qt::LeftButton);
        // The button is still down here, so the selection is unfinished and has no grips yet.
        sendMouse(form.Picture2, QEvent::MouseMove, QPointF(100, 90), Qt::LeftButton);
        QVERIFY(form.Picture2->handles().empty());
        sendMouse(form.Picture2, QEvent::MouseButtonRelease, QPointF(100, 90), Qt::NoButton);
        // Four corners and four edges.
        QCOMPARE(form.Picture2->handles().size(), std::size_t(8));
        // The grips are painted on the corner pixels; the outline stays red under them.
        const QImage shown = form.Picture2->grab().toImage();
        // The grabbed image is in device pixels while toView gives widget coordinates, so the
        // point is scaled by the ratio before the pixel is read.
        const double r = form.Picture2->devicePixelRatioF();
        QCOMPARE(shown.pixelColor((form.Picture2->toView(QPointF(100, 90)) * r).toPoint()), QColor(255, 0, 0));
        // (150,120) lies outside the box that ends at (100,90), so this press begins a new
        // selection: left 150, width 180 - 150 = 30.
        drag(form.Picture2, QPointF(150, 120), QPointF(180, 140));
        QCOMPARE(int(run.session.selection.trimLeft), 150);
        QCOMPARE(int(run.session.selection.trimWidth), 30);
        // Choosing a direction drops the selection and its grips with it; the test above relies on
        // this between its two drags.
        chooseItem(form.Combo2, QStringLiteral("Slant45d"));
        QVERIFY(form.Picture2->handles().empty());
        // Keys without a selection change nothing.
        QTest::keyClick(form.Picture2, Qt::Key_Right);
        // A width of 0 is the state without a selection.
        QCOMPARE(int(run.session.selection.trimWidth), 0);
    }
};

}  // namespace lumik::testing

// Returns what qExec returns, which is 0 when every test passed.
int runSelectionHandlesTests(int argc, char** argv) {
    lumik::testing::SelectionHandlesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "selection_handles_test.moc"
