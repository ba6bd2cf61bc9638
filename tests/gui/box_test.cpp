// The trimming window's boxes beyond the drag: the Selection entry that shows and takes the corners
// as numbers (from the menu or a double click on the box). Whatever road sets a box, Trim Execute
// cuts what the same corners dragged with the mouse cut.
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <string>
#include <vector>

#include "core/trimming/cut_shape.h"
#include "gui/trimming/selection_dialog.h"
#include "gui/trimming/trimming_window.h"
#include "synth/wedge_renderer.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/gui_tests.h"

namespace lumik::testing {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Every field of the selection state, to compare two states in one go.
QString stateText(const SelectionState& s) {
    return QStringLiteral("selecting %1 anchor %2,%3 release %4,%5 box %6,%7 %8x%9 slant %10/%11")
        .arg(s.selecting)
        .arg(s.anchorX)
        .arg(s.anchorY)
        .arg(s.releaseX)
        .arg(s.releaseY)
        .arg(s.trimLeft)
        .arg(s.trimTop)
        .arg(s.trimWidth)
        .arg(s.trimHeight)
        .arg(s.slantOffset)
        .arg(s.slantRest);
}

void openIn(ProgramRun& run, const std::string& path) {
    run.main->showTrimming();
    run.dialogs.openAnswers.push_back(qt(path));
    run.main->trimmingWindow().ImageOpen->trigger();
}

// The corners typed into the Selection entry, then OK.
void typeCorners(gui::Form3& form, int x1, int y1, int x2, int y2) {
    form.selectionAction->trigger();
    gui::SelectionDialog* dialog = form.selectionDialog();
    QVERIFY(dialog != nullptr);
    QVERIFY(dialog->isVisible());
    dialog->cornerX1->setValue(x1);
    dialog->cornerY1->setValue(y1);
    dialog->cornerX2->setValue(x2);
    dialog->cornerY2->setValue(y2);
    dialog->buttons->button(QDialogButtonBox::Ok)->click();
}

// Trim Execute, answered No, and back to the trimming window; the trimmed picture's bytes.
std::vector<std::uint8_t> trimmed(ProgramRun& run) {
    click(run.main->trimmingWindow().Command3);
    run.main->showTrimming();
    return readFile(run.session.shell.trimmedPicturePath);
}

// A double click as the mouse sends it: press, release, double click, release.
void doubleClick(gui::PictureSurface* surface, QPointF at) {
    sendMouse(surface, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(surface, QEvent::MouseButtonRelease, at, Qt::NoButton);
    sendMouse(surface, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    sendMouse(surface, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

}  // namespace

class BoxTest : public QObject {
    Q_OBJECT

    TempFolder shared_;
    synth::WedgeSheet chart_;
    std::string chartPath_;

    const synth::SheetWedge& firstWedge(bool slant) const {
        for (const synth::SheetWedge& wedge : chart_.wedges) {
            if (wedge.slant == slant) {
                return wedge;
            }
        }
        return chart_.wedges.front();
    }

private slots:
    void initTestCase() {
        chart_ = synth::renderWedgeSheet(synth::SheetLook{});
        chartPath_ = shared_.file("chart.bmp");
        writeFile(chartPath_, bmpBytes(chart_.picture));
    }

    // The same corners by mouse and by numbers: the same selection state and the same trimmed file,
    // byte for byte. The odd extents put the 45-degree corners on halves, where rounding decides.
    void numbersCutWhatTheDragCuts_data() {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        const synth::SheetWedge& straight = firstWedge(false);
        const synth::SheetWedge& slant = firstWedge(true);
        QVERIFY(slant.slant);
        QTest::newRow("upright wedge") << "Horz,Vert" << QPoint(straight.x1, straight.y1) << QPoint(straight.x2, straight.y2);
        QTest::newRow("upright, dragged up and left") << "Horz,Vert" << QPoint(straight.x2, straight.y2)
                                                      << QPoint(straight.x1, straight.y1);
        QTest::newRow("45-degree wedge") << "Slant45d" << QPoint(slant.x1, slant.y1) << QPoint(slant.x2, slant.y2);
        QTest::newRow("45 degrees, odd extents") << "Slant45d" << QPoint(100, 100) << QPoint(130, 117);
        QTest::newRow("45 degrees, wider than tall") << "Slant45d" << QPoint(200, 150) << QPoint(150, 141);
    }
    void numbersCutWhatTheDragCuts() {
        QFETCH(QString, direction);
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        ProgramRun run;
        openIn(run, chartPath_);
        gui::Form3& form = run.main->trimmingWindow();
        chooseItem(form.Combo2, direction);
        drag(form.Picture2, from, to);
        const QString dragged = stateText(run.session.selection);
        const std::vector<std::uint8_t> byMouse = trimmed(run);
        QVERIFY(!byMouse.empty());

        // A direction change clears the box; the numbers set it again.
        chooseItem(form.Combo2, direction);
        QCOMPARE(run.session.selection.trimWidth, std::int16_t(0));
        typeCorners(form, from.x(), from.y(), to.x(), to.y());
        QCOMPARE(stateText(run.session.selection), dragged);
        QVERIFY(byMouse == trimmed(run));
        QVERIFY2(run.dialogs.messages.isEmpty(), qPrintable(run.dialogs.messages.join("; ")));
    }

    // The entry shows the corners of the box that was dragged; Cancel, or OK with the corners as
    // they were, leaves the box and its labels as they are.
    void showsTheDraggedCornersAndCancelKeepsTheBox() {
        ProgramRun run;
        const std::string path = run.file("small.bmp");
        writeFile(path, bmpBytes(gradient(200, 150)));
        openIn(run, path);
        gui::Form3& form = run.main->trimmingWindow();
        drag(form.Picture2, QPointF(50, 40), QPointF(20.4, 70));
        const QString before = stateText(run.session.selection);
        const QString labels = form.Label7->text() + "," + form.Label8->text();
        form.selectionAction->trigger();
        gui::SelectionDialog* dialog = form.selectionDialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Selection"));
        QCOMPARE(dialog->cornerX1->value(), 50);
        QCOMPARE(dialog->cornerY1->value(), 40);
        QCOMPARE(dialog->cornerX2->value(), 20);
        QCOMPARE(dialog->cornerY2->value(), 70);
        // Corners only inside the picture.
        QCOMPARE(dialog->cornerX2->maximum(), 199);
        QCOMPARE(dialog->cornerY2->maximum(), 149);
        dialog->cornerX2->setValue(90);
        dialog->buttons->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(stateText(run.session.selection), before);
        QCOMPARE(form.Label7->text() + "," + form.Label8->text(), labels);
        typeCorners(form, 50, 40, 20, 70);
        QCOMPARE(stateText(run.session.selection), before);
        // New corners: the box, its labels and its outline follow.
        typeCorners(form, 10, 20, 110, 60);
        QCOMPARE(run.session.selection.trimLeft, std::int16_t(10));
        QCOMPARE(run.session.selection.trimWidth, std::int16_t(100));
        QCOMPARE(run.session.selection.trimHeight, std::int16_t(40));
        QCOMPARE(form.Label7->text(), QStringLiteral(" 100"));
        QCOMPARE(form.Label8->text(), QStringLiteral(" 40"));
        QCOMPARE(form.Picture2->drawingCount(), std::size_t(4));
    }

    void nothingToSetWithoutAPhotograph() {
        ProgramRun run;
        run.main->showTrimming();
        gui::Form3& form = run.main->trimmingWindow();
        form.selectionAction->trigger();
        QVERIFY(form.selectionDialog() == nullptr);
        emit form.ImageFile->aboutToShow();
        QVERIFY(!form.selectionAction->isEnabled());
    }

    // A double click inside the box opens the entry with the box kept as it was; outside it, the
    // double click is a click as before.
    void doubleClickInsideTheBoxOpensTheEntry_data() {
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QPointF>("inside");
        QTest::addColumn<QPointF>("outside");
        QTest::newRow("upright") << "Horz,Vert" << QPointF(20, 30) << QPointF(120, 90) << QPointF(119, 31)
                                 << QPointF(121, 50);
        // The 45-degree box from (60, 20) to (90, 110): its corner of the square's top-left lies outside it.
        QTest::newRow("45 degrees") << "Slant45d" << QPointF(60, 20) << QPointF(90, 110) << QPointF(75, 65)
                                    << QPointF(40, 25);
    }
    void doubleClickInsideTheBoxOpensTheEntry() {
        QFETCH(QString, direction);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QPointF, inside);
        QFETCH(QPointF, outside);
        ProgramRun run;
        const std::string path = run.file("small.bmp");
        writeFile(path, bmpBytes(gradient(200, 150)));
        openIn(run, path);
        gui::Form3& form = run.main->trimmingWindow();
        chooseItem(form.Combo2, direction);
        drag(form.Picture2, from, to);
        const QString box = stateText(run.session.selection);
        const QString labels = form.Label7->text() + "," + form.Label8->text();
        const Direction shape = direction == "Slant45d" ? Direction::slant45 : Direction::straight;
        QVERIFY(!insideCut(shape, cutAreaOf(run.session.selection), outside.x(), outside.y()));
        QVERIFY(insideCut(shape, cutAreaOf(run.session.selection), inside.x(), inside.y()));

        doubleClick(form.Picture2, outside);
        QVERIFY(form.selectionDialog() == nullptr);
        QCOMPARE(run.session.selection.trimWidth, std::int16_t(0));

        drag(form.Picture2, from, to);
        doubleClick(form.Picture2, inside);
        gui::SelectionDialog* dialog = form.selectionDialog();
        QVERIFY(dialog != nullptr);
        QCOMPARE(stateText(run.session.selection), box);
        QCOMPARE(form.Label7->text() + "," + form.Label8->text(), labels);
        QVERIFY(form.Picture2->drawingCount() > 0);
        QCOMPARE(dialog->cornerX1->value(), qRound(from.x()));
        QCOMPARE(dialog->cornerY2->value(), qRound(to.y()));
        dialog->buttons->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(stateText(run.session.selection), box);
    }

    // In the 45-degree direction "Trim Area" shows the size of the picture the cut gives, while
    // dragging and after, as the core's cutArea works it out; the cut's outline is drawn in its own
    // colour beside the drag's; and Trim Execute writes a picture of the size shown.
    void slantAreaShowsTheCutsSize_data() {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::newRow("even extents, falling side longer") << QPointF(60, 20) << QPointF(90, 110);
        QTest::newRow("odd extents") << QPointF(100, 100) << QPointF(130, 117);
        QTest::newRow("wider than tall, dragged left") << QPointF(200, 150) << QPointF(150, 141);
        QTest::newRow("rising side longer") << QPointF(150, 30) << QPointF(60, 140);
        QTest::newRow("to a pointer's fraction") << QPointF(40, 40) << QPointF(75.4, 98.6);
    }
    void slantAreaShowsTheCutsSize() {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        ProgramRun run;
        const std::string path = run.file("picture.bmp");
        writeFile(path, bmpBytes(gradient(300, 220)));
        openIn(run, path);
        gui::Form3& form = run.main->trimmingWindow();
        chooseItem(form.Combo2, "Slant45d");
        const CutArea cut = cutArea(Direction::slant45, static_cast<std::int16_t>(from.x()),
                                    static_cast<std::int16_t>(from.y()), to.x(), to.y());
        const TrimmedSize size = slantTrimmedSize(cut);
        const QString expected = qt(selectionNumberText(size.width)) + "," + qt(selectionNumberText(size.height));

        sendMouse(form.Picture2, QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(form.Picture2, QEvent::MouseMove, to, Qt::LeftButton);
        QCOMPARE(form.Label7->text() + "," + form.Label8->text(), expected);
        sendMouse(form.Picture2, QEvent::MouseButtonRelease, to, Qt::NoButton);
        QVERIFY(cutAreaOf(run.session.selection) == cut);
        QCOMPARE(form.Label7->text() + "," + form.Label8->text(), expected);

        const QImage shown = form.Picture2->grab().toImage();
        const QPoint border(form.Picture2->border(), form.Picture2->border());
        for (const CutPoint& corner : cutCorners(Direction::slant45, cut)) {
            const QPoint at = QPoint(static_cast<int>(corner.x), static_cast<int>(corner.y));
            if (QRect(0, 0, 300, 220).contains(at)) {
                QCOMPARE(shown.pixelColor(at + border), gui::Form3::cutOutlineColour());
            }
        }
        // The picture itself is untouched.
        QCOMPARE(form.Picture2->picture().pixelColor(static_cast<int>(cut.trimLeft + cut.slantOffset), cut.trimTop),
                 QColor((cut.trimLeft + cut.slantOffset) % 256, cut.trimTop % 256, 200));

        click(form.Command3);
        const std::vector<std::uint8_t> written = readFile(run.session.shell.trimmedPicturePath);
        QVERIFY(written.size() > 54);
        const auto field = [&written](std::size_t at) {
            return static_cast<int>(written[at] | written[at + 1] << 8 | written[at + 2] << 16 | written[at + 3] << 24);
        };
        QCOMPARE(field(18), size.width);
        QCOMPARE(field(22), size.height);
    }

    // The Selection entry and the double click show the cut's size too.
    void numbersShowTheCutsSize() {
        ProgramRun run;
        const std::string path = run.file("picture.bmp");
        writeFile(path, bmpBytes(gradient(300, 220)));
        openIn(run, path);
        gui::Form3& form = run.main->trimmingWindow();
        chooseItem(form.Combo2, "Slant45d");
        typeCorners(form, 100, 100, 130, 117);
        const TrimmedSize size = slantTrimmedSize(cutArea(Direction::slant45, 100, 100, 130, 117));
        QCOMPARE(form.Label7->text(), qt(selectionNumberText(size.width)));
        QCOMPARE(form.Label8->text(), qt(selectionNumberText(size.height)));
        const QString labels = form.Label7->text() + "," + form.Label8->text();
        doubleClick(form.Picture2, QPointF(115, 108));
        QVERIFY(form.selectionDialog() != nullptr);
        QCOMPARE(form.Label7->text() + "," + form.Label8->text(), labels);
        form.selectionDialog()->reject();
    }
};

}  // namespace lumik::testing

int runBoxTests(int argc, char** argv) {
    lumik::testing::BoxTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "box_test.moc"
