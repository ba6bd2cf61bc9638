// The trimming window: opening, the viewport and its scroll bars, the direction and its cursors,
// the mouse selection, and the whole road from a photograph to the measuring window's result.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <filesystem>

#include "core/measurement/measurement.h"
#include "core/picture/bmp_reader.h"
#include "core/trimming/selection.h"
#include "core/trimming/trim_open.h"
#include "core/trimming/trimming.h"
#include "gui/measurement/measuring_window.h"
#include "gui/shell/picture_navigator.h"
#include "gui/shell/progress_dialog.h"
#include "gui/shell/remembered.h"
#include "gui/trimming/trimming_window.h"
#include "synth/wedge_renderer.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/gui_tests.h"
#include "tests/support/core_road.h"
#include "tests/support/fake_host.h"

namespace lumik::testing {
namespace {

using synth::SheetLook;
using synth::WedgeSheet;
using synth::SheetWedge;
using synth::renderWedgeSheet;

namespace fs = std::filesystem;

// Session and core values are std::string while the widgets and the recording dialogs hold
// QString, so comparisons go through this conversion, which reads the bytes as UTF-8.
QString qt(const std::string& text) { return QString::fromStdString(text); }

// The two leading blanks belong to the item text, and startsFromItsDesign expects the same "  5"
// in Combo1. A wedge type other than 5 falls to the second item.
QString wedgeTypeText(const SheetWedge& wedge) { return wedge.wedgeType == 5 ? "  5" : "  9"; }
// These are the texts Combo2 shows, so a change to them in the window has to be made here too.
QString directionText(const SheetWedge& wedge) { return wedge.slant ? "Slant45d" : "Horz,Vert"; }

}  // namespace

// Tests for the trimming window, driven through real widget events and checked against the labels,
// the session state and the dialogs recorded by ProgramRun. The chart is rendered once and shared,
// while each test builds its own ProgramRun, so selections, messages and session values do not
// pass from one test to the next. The list of recent photographs does outlive a ProgramRun, which
// is why the test that counts its entries empties it first.
class TrimmingTest : public QObject {
    Q_OBJECT

    TempFolder shared_;
    // Besides its picture the sheet carries its wedges, whose corner coordinates are used directly
    // as mouse positions over the opened photograph.
    WedgeSheet chart_;
    std::string chartPath_;

    // The program with its trimming window shown and a photograph opened in it.
    static void openIn(ProgramRun& run, const std::string& path) {
        // The answer has to be queued before the action is triggered, because the file dialog is
        // asked for inside trigger(). The call returns when the open has ended, so callers can
        // check the outcome on their next line.
        run.main->showTrimming();
        run.dialogs.openAnswers.push_back(qt(path));
        run.main->trimmingWindow().ImageOpen->trigger();
    }

    // Drags over a wedge, trims it and measures it in the windows; returns the result label.
    static QString trimAndMeasure(ProgramRun& run, const SheetWedge& wedge) {
        // Expects a photograph to be open already and leaves the messages and questions it causes
        // in run.dialogs for the caller to check or clear.
        gui::MDIForm1& main = *run.main;
        main.showTrimming();
        gui::Form3& trimming = main.trimmingWindow();
        // Wedge type and direction are chosen before the drag because a change of direction clears
        // the selection. Dragging first would leave nothing to trim for a wedge whose direction
        // differs from the previous one.
        trimming.Combo1->setCurrentText(wedgeTypeText(wedge));
        chooseItem(trimming.Combo2, directionText(wedge));
        drag(trimming.Picture2, QPointF(wedge.x1, wedge.y1), QPointF(wedge.x2, wedge.y2));
        click(trimming.Command3);
        gui::Form1& measuring = main.measuringWindow();
        // Returning a readable text instead of measuring makes the caller's comparison fail with
        // the reason in it, rather than with the result of a window that was not handed a picture.
        if (!measuring.isVisible()) {
            return QStringLiteral("<measuring window not shown>");
        }
        // Trim Execute has already handed the trimmed picture over, so Execute can follow at once.
        // The click returns after the scan, and the result text is then final.
        click(measuring.Command3);
        return qt(measuring.resultText());
    }

private slots:
    // Qt Test runs this slot once before the test functions. The chart goes to disk as a BMP so
    // that the windows and measureWithCore start from the same file.
    void initTestCase() {
        SheetLook look;
        chart_ = renderWedgeSheet(look);
        chartPath_ = shared_.file("chart.bmp");
        writeFile(chartPath_, bmpBytes(chart_.picture));
    }

    // Checks the state before a photograph is opened. The texts are compared exactly, including
    // the blanks in the combo item and the spelling in the window title.
    void startsFromItsDesign() {
        ProgramRun run;
        run.main->showTrimming();
        gui::Form3& form = run.main->trimmingWindow();
        QCOMPARE(form.windowTitle(), QStringLiteral("Picture Triming Window"));
        QCOMPARE(form.Label10->text(), QStringLiteral("No Data"));
        QCOMPARE(form.Label6->text(), QString());
        QCOMPARE(form.Label7->text(), QStringLiteral("0"));
        QCOMPARE(form.Label8->text(), QStringLiteral("0"));
        QCOMPARE(form.Combo2->currentText(), QStringLiteral("Horz,Vert"));
        QCOMPARE(form.Combo1->currentText(), QStringLiteral("  5"));
        QCOMPARE(form.Command3->text(), QStringLiteral("Trim Execute"));
        QVERIFY(form.Picture2->isHidden());
        QVERIFY(!form.pictsave->isVisible());
        // The scroll bars sit directly below and right of the viewport.
        QCOMPARE(form.HScroll1->geometry().top(), form.Picture1->geometry().bottom() + 1);
        // QRect::right() and bottom() give the last pixel inside a rectangle, so + 1 is the first
        // pixel beyond it. A viewport starting at 10 and 100 wide has right() 109, and the bar
        // must start at 110 with neither gap nor overlap.
        QCOMPARE(form.VScroll1->geometry().left(), form.Picture1->geometry().right() + 1);
        QCOMPARE(form.HScroll1->width(), form.Picture1->width());
        QCOMPARE(form.VScroll1->height(), form.Picture1->height());
    }

    void opensAPhotographCentredAtFullSize() {
        // The picture is assumed to be smaller than the viewport, which makes the free space
        // positive and puts the window in its centring case. The next test takes the opposite
        // case.
        ProgramRun run;
        const std::string path = run.file("small.bmp");
        writeFile(path, bmpBytes(gradient(120, 90)));
        openIn(run, path);
        gui::Form3& form = run.main->trimmingWindow();
        QVERIFY(run.dialogs.messages.isEmpty());
        // The filter and title are taken from the most recent dialog, so they check what the user
        // was offered and not just that a file arrived.
        QCOMPARE(run.dialogs.openFilters.last(), QStringLiteral("ImageFile(*.bmp, *.jpg) (*.bmp *.jpg)"));
        QCOMPARE(run.dialogs.openTitles.last(), QStringLiteral("Open the picture from image files"));
        QCOMPARE(form.Label10->text(), QStringLiteral(" small.bmp "));
        QCOMPARE(form.Label6->text(), QStringLiteral("90"));
        QVERIFY(form.Picture2->isVisible());
        QCOMPARE(form.Picture2->innerSize(), QSize(120, 90));
        // The session keeps the last valid index and not the size, so 120 by 90 pixels give 119
        // and 89, while the header keeps the height 90 itself.
        QCOMPARE(run.session.trimSource.trimLastX, std::int16_t(119));
        QCOMPARE(run.session.trimSource.trimLastY, std::int16_t(89));
        QCOMPARE(run.session.trimSource.trimSourceHeader.height, 90);
        // Smaller than the viewport: the bar runs over the free space, and the picture sits in its middle.
        const QRect inner = form.Picture1->contentsRect();
        // The scroll maximum is the viewport size minus the picture size. In a viewport 420 wide,
        // a picture 120 wide gives 300, and the middle value 150 becomes the picture's left
        // offset.
        QCOMPARE(form.horizontalMaximum(), inner.width() - 120);
        QCOMPARE(form.verticalMaximum(), inner.height() - 90);
        // Halves go to the even neighbour: a free space of 281 gives 140.5 and so 140, while 283
        // gives 141.5 and so 142. An ordinary round-half-up would differ in the first case.
        QCOMPARE(form.horizontalValue(), static_cast<int>(roundHalfEven(form.horizontalMaximum() / 2.0)));
        QCOMPARE(form.Picture2->pos(), inner.topLeft() + QPoint(form.horizontalValue(), form.verticalValue()));
        // Both steps derive from the viewport and not from the picture: a viewport 410 wide moves
        // 41 pixels for an arrow click and 369 for a page, which keeps a tenth of the old view in
        // sight.
        QCOMPARE(form.HScroll1->singleStep(), static_cast<int>(roundHalfEven(inner.width() / 10.0)));
        QCOMPARE(form.HScroll1->pageStep(), static_cast<int>(roundHalfEven(inner.width() * 0.9)));
        // The progress dialog is back as it was.
        gui::Form4& progress = run.main->progressDialog();
        // Loading borrows the shared progress dialog and changes which of its parts are shown. If
        // Label3 stayed visible or Command1 stayed hidden, the next operation would start with the
        // wrong dialog.
        QVERIFY(!progress.isVisible());
        QCOMPARE(progress.value(), 0);
        QVERIFY(progress.Label3->isHidden());
        QVERIFY(!progress.Command1->isHidden());
        QVERIFY(!run.session.shell.operationRunning);
    }

    void aLargerPhotographScrollsFromItsLeftEdgeToItsRightEdge() {
        ProgramRun run;
        run.main->showTrimming();
        // The window is shown before the file is made because the picture's size is derived from
        // the real viewport. The overhang is then 101 by 40 pixels whatever the layout gives.
        gui::Form3& form = run.main->trimmingWindow();
        const QRect inner = form.Picture1->contentsRect();
        const std::string path = run.file("wide.bmp");
        writeFile(path, bmpBytes(gradient(inner.width() + 101, inner.height() + 40)));
        openIn(run, path);
        // It opens fitted to the view; the scrolling is looked at one to one.
        QVERIFY(form.Picture2->zoom() < 1);
        form.navigator->oneToOne();
        // Viewport minus picture is now negative: inner width minus (inner width + 101) is -101.
        // The form's values therefore run from 0 down to -101, and the vertical middle is -40 / 2
        // = -20.
        QCOMPARE(form.horizontalMaximum(), -101);
        QCOMPARE(form.horizontalValue(), -50);  // -50.5 to the even neighbour
        QCOMPARE(form.verticalValue(), -20);
        // The bar itself counts from its left end: 101 steps, the thumb 50 along.
        QCOMPARE(form.HScroll1->maximum(), 101);
        QCOMPARE(form.HScroll1->value(), 50);
        // The bar's left end shows the left edge, its right end the right edge.
        form.setHorizontalValue(0);
        QCOMPARE(form.Picture2->x(), inner.left());
        form.setHorizontalValue(-101);
        // With the value at -101 the picture's x is the viewport's left minus 101, and adding its
        // width of inner width + 101 lands exactly on the viewport's right edge. The border is
        // added on both sides and cancels out.
        QCOMPARE(form.Picture2->x() + form.Picture2->border() + form.Picture2->innerSize().width(),
                 inner.left() + inner.width() + form.Picture2->border());
        // A thumb dragged moves the picture as a click does.
        form.VScroll1->setSliderPosition(5);
        // The bar counts upwards while the picture moves the other way, so position 5 puts the
        // picture's top edge 5 pixels above the viewport's.
        QCOMPARE(form.Picture2->y(), inner.top() - 5);
        // Resizing keeps the values within the new range.
        run.main->resize(run.main->width() + 300, run.main->height());
        // Lets the pending resize and layout events run, so that the geometry read below is the
        // new one.
        QCoreApplication::processEvents();
        // The maximum can change sign when the viewport grows past the picture. Taking the smaller
        // of 0 and the maximum gives the lower end in both cases: -101 while the picture
        // overhangs, 0 once there is free space.
        QVERIFY(form.horizontalValue() >= std::min(0, form.horizontalMaximum()));
        QCOMPARE(form.Picture2->x(), form.Picture1->contentsRect().left() + form.horizontalValue());
    }

    void cancelledOpenDialogChangesNothingButThePath() {
        ProgramRun run;
        run.main->showTrimming();
        // No answer was queued, so the fake dialog behaves as cancelled. The recorded title below
        // proves that the dialog was really asked for, since the remaining checks would also hold
        // if the action did nothing.
        run.main->trimmingWindow().ImageOpen->trigger();
        // A cancelled dialog is no error: no message.
        QCOMPARE(run.dialogs.openTitles.size(), 1);
        QVERIFY(run.dialogs.messages.isEmpty());
        QVERIFY(run.session.trimSource.trimSourcePath.empty());
        QCOMPARE(run.main->trimmingWindow().Label10->text(), QStringLiteral("No Data"));
    }

    void unreadablePictureAbortsTheOpenAndLeavesTheWindowUsable() {
        ProgramRun run;
        const std::string path = run.file("broken.bmp");
        // The file has the BMP signature but ends after five bytes, well short of the 14-byte file
        // header, so the failure comes from reading and not from the file's name or type.
        writeFile(path, {'B', 'M', 1, 2, 3});
        openIn(run, path);
        gui::Form3& form = run.main->trimmingWindow();
        QCOMPARE(run.dialogs.messages, QStringList{"Aborted the file opening"});
        // After a failed read the label keeps the new file's name although no picture is shown.
        // Closing the loading box behaves differently and brings the previous name back.
        QCOMPARE(form.Label10->text(), QStringLiteral(" broken.bmp "));
        QVERIFY(form.Picture2->isHidden());
        QVERIFY(!run.main->progressDialog().isVisible());
        QVERIFY(!run.main->progressDialog().Command1->isHidden());
        QVERIFY(!run.session.shell.operationRunning);
        // Usable: the next open works.
        const std::string good = run.file("good.bmp");
        writeFile(good, bmpBytes(gradient(40, 30)));
        // The same run is used again on purpose: a leftover operationRunning flag or a progress
        // dialog in the wrong state would show up in this second open.
        openIn(run, good);
        QCOMPARE(form.Label6->text(), QStringLiteral("30"));
    }

    void refusedHeaderLeavesThePictureShown() {
        ProgramRun run;
        const std::string path = run.file("palette.bmp");
        std::vector<std::uint8_t> bytes = bmpBytes(gradient(40, 30), 8);
        // The palette starts after the 14-byte file header and the 40-byte info header, at offset
        // 54, with four bytes for each entry. Entry 128 is thus at 54 + 512 = 566, and one grey
        // step off is enough for the file to be refused.
        put32(bytes, 54 + 128 * 4, 0x7F7F7F);  // palette entry 128 is not the grey 0x808080
        writeFile(path, bytes);
        openIn(run, path);
        gui::Form3& form = run.main->trimmingWindow();
        QCOMPARE(run.dialogs.messages,
                 QStringList{"Files other than full color or 8-bit gray-scale image are inapplicable"});
        // The refusal comes late in the open: the picture is already shown and the last column
        // index is set to 39, but the height label has not been filled. The order of those steps
        // is what these three checks hold fast.
        QVERIFY(form.Picture2->isVisible());
        QCOMPARE(form.Label6->text(), QString());
        QCOMPARE(run.session.trimSource.trimLastX, std::int16_t(39));
    }

    void directionChoosesFactorCursorAndClearsTheSelection() {
        ProgramRun run;
        const std::string path = run.file("small.bmp");
        writeFile(path, bmpBytes(gradient(200, 150)));
        openIn(run, path);
        gui::Form3& form = run.main->trimmingWindow();
        QCOMPARE(form.Picture2->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(form.Picture2->cursor().hotSpot(), QPoint(15, 15));
        // Kept as an image so that the slanted cursor can be shown to differ from it and the
        // return to "Horz,Vert" to bring the same one back.
        const QImage upright = form.Picture2->cursor().pixmap().toImage();
        // The drag runs from right to left, and the stored width is still the positive 50 - 20 =
        // 30. It also gives the direction change below something to clear.
        drag(form.Picture2, QPointF(50, 40), QPointF(20, 70));
        QCOMPARE(run.session.selection.trimWidth, std::int16_t(30));

        chooseItem(form.Combo2, "Slant45d");
        QCOMPARE(directionFactor(run.session.measure.direction), slantFactor());
        QVERIFY(form.Picture2->cursor().pixmap().toImage() != upright);
        // A selection belongs to the direction it was drawn under, so a change resets the stored
        // rectangle, the label and the drawn outline together. Leaving one of them would show or
        // trim an area that no longer applies.
        QCOMPARE(run.session.selection.trimWidth, std::int16_t(0));
        QCOMPARE(run.session.selection.trimLeft, std::int16_t(0));
        QCOMPARE(form.Label7->text(), QStringLiteral("0"));
        QCOMPARE(form.Picture2->drawingCount(), std::size_t(0));

        chooseItem(form.Combo2, "Horz,Vert");
        QCOMPARE(directionFactor(run.session.measure.direction), 1.0f);
        QCOMPARE(form.Picture2->cursor().pixmap().toImage(), upright);
        QVERIFY(run.dialogs.messages.isEmpty());
    }

    void missingCursorIconIsReportedAndTheWindowStaysUsable() {
        TempFolder empty;
        // The program runs against an empty folder, so the cursor icon it looks for under tools is
        // not there. The photograph itself lies in the run's own folder and can be read.
        ProgramRun run(empty.path().string());
        const std::string path = run.file("small.bmp");
        writeFile(path, bmpBytes(gradient(60, 50)));
        openIn(run, path);
        gui::Form3& form = run.main->trimmingWindow();
        // Inside the open flow it is the open's failure exit.
        QCOMPARE(run.dialogs.messages, QStringList{"Aborted the file opening"});
        // The picture is loaded before the cursor is set, so it stays visible although the open
        // ended through its failure exit.
        QVERIFY(form.Picture2->isVisible());
        run.dialogs.messages.clear();
        chooseItem(form.Combo2, "Slant45d");
        QCOMPARE(run.dialogs.messages.size(), 1);
        QVERIFY(run.dialogs.messages[0].startsWith("The cursor icon file cannot be read\n"));
        QVERIFY(run.dialogs.messages[0].endsWith("/tools/45Cross.ico"));
        // The new direction holds even though its cursor could not be loaded: the factor has
        // changed and the selection labels are reset. Only the cursor is affected by the missing
        // icon.
        QCOMPARE(directionFactor(run.session.measure.direction), slantFactor());
        QCOMPARE(form.Label7->text(), QStringLiteral("0"));
    }

    void mouseSelectionDrawsAndCounts() {
        ProgramRun run;
        const std::string path = run.file("small.bmp");
        writeFile(path, bmpBytes(gradient(200, 150)));
        openIn(run, path);
        gui::Form3& form = run.main->trimmingWindow();
        sendMouse(form.Picture2, QEvent::MouseButtonPress, QPointF(50, 40), Qt::LeftButton);
        // At the press the labels show the position itself; during the drag they show the signed
        // distance from it. A non-negative number has a blank where the minus sign would stand, so
        // " 50" and "-30" line up.
        QCOMPARE(form.Label7->text(), QStringLiteral(" 50"));
        QCOMPARE(form.Label8->text(), QStringLiteral(" 40"));
        QCOMPARE(form.Picture2->drawingCount(), std::size_t(0));
        sendMouse(form.Picture2, QEvent::MouseMove, QPointF(20, 70), Qt::LeftButton);
        QCOMPARE(form.Label7->text(), QStringLiteral("-30"));
        QCOMPARE(form.Label8->text(), QStringLiteral(" 30"));
        QCOMPARE(form.Picture2->drawingCount(), std::size_t(4));
        // Outside the picture the position is limited to it.
        sendMouse(form.Picture2, QEvent::MouseMove, QPointF(-40, 500), Qt::LeftButton);
        // The position (-40, 500) is limited to (0, 149), the nearest pixel of the 200 by 150
        // picture. Measured from the press at (50, 40), that gives 0 - 50 = -50 and 149 - 40 =
        // 109.
        QCOMPARE(form.Label7->text(), QStringLiteral("-50"));
        QCOMPARE(form.Label8->text(), QStringLiteral(" 109"));
        sendMouse(form.Picture2, QEvent::MouseButtonRelease, QPointF(20, 70), Qt::NoButton);
        const SelectionState& s = run.session.selection;
        // The release turns the signed drag into a rectangle with a positive size: from (50, 40)
        // to (20, 70) the left edge is the smaller x, 20, the top is 40, and both sides are 30.
        QCOMPARE(s.trimLeft, std::int16_t(20));
        QCOMPARE(s.trimTop, std::int16_t(40));
        QCOMPARE(s.trimWidth, std::int16_t(30));
        QCOMPARE(s.trimHeight, std::int16_t(30));
        QCOMPARE(form.Label7->text(), QStringLiteral(" 30"));
        // Still four after two moves and the release, so each step replaces the outline instead of
        // adding another one.
        QCOMPARE(form.Picture2->drawingCount(), std::size_t(4));
        // The outline is drawn over the picture, never into it.
        QCOMPARE(form.Picture2->picture().pixelColor(20, 40), QColor(20, 40, 200));
        // The grab takes the widget as the user sees it, frame included, so picture coordinates
        // need the border added. The corner must be red there, while (30, 55), inside the
        // rectangle, keeps its gradient colour because the outline is not filled.
        const QImage shown = form.Picture2->grab().toImage();
        const QPoint corner(20, 40);
        QCOMPARE(shown.pixelColor(corner + QPoint(form.Picture2->border(), form.Picture2->border())), QColor(255, 0, 0));
        QCOMPARE(shown.pixelColor(QPoint(30, 55) + QPoint(form.Picture2->border(), form.Picture2->border())),
                 QColor(30, 55, 200));
        // A click without moving leaves no selection.
        drag(form.Picture2, QPointF(80, 80), QPointF(80, 80), 0);
        QCOMPARE(run.session.selection.trimWidth, std::int16_t(0));
        // With a width of 0, Trim Execute stops at its message and does not go on to the question
        // about saving.
        click(form.Command3);
        QCOMPARE(run.dialogs.messages, QStringList{"Trim for mesurement"});
        QVERIFY(run.dialogs.questions.isEmpty());
    }

    // The whole road: a photograph of the chart opened, each wedge dragged over with the mouse,
    // Trim Execute answered No, and the measuring window's result is the one the core gives.
    void wholeRoadGivesTheCoresResult() {
        ProgramRun run;
        openIn(run, chartPath_);
        QVERIFY(run.dialogs.messages.isEmpty());
        int values = 0;
        for (const SheetWedge& wedge : chart_.wedges) {
            // Messages pile up over a run, and only those of the current wedge may be compared
            // with the core's.
            run.dialogs.messages.clear();
            const QString shown = trimAndMeasure(run, wedge);
            // The core measures the same file and wedge without the windows, so the test needs no
            // fixed numbers: a difference points to the window code or the hand-over between the
            // windows.
            const CoreOutcome core = measureWithCore(chartPath_, wedge, shared_);
            QCOMPARE(shown, qt(core.result));
            QString messages;
            // Each message is followed by "; ", including the last, because the core's messages
            // are compared in that joined form.
            for (const QString& message : std::as_const(run.dialogs.messages)) {
                messages += message + "; ";
            }
            QCOMPARE(messages, qt(core.messages));
            // Counts the wedges that gave a real value. If the windows and the core both failed on
            // every wedge, all comparisons would pass, and the check after the loop catches that.
            values += shown.endsWith(" lines (LW/PH)") ? 1 : 0;
            qInfo("%s: %s", wedge.name.c_str(), qPrintable(shown.isEmpty() ? messages : shown));
            gui::Form1& measuring = run.main->measuringWindow();
            QCOMPARE(measuring.Combo2->currentText(), qt(core.direction));
            // The measuring window takes the height of the whole photograph and not that of the
            // trimmed piece, since the result is expressed per picture height.
            QCOMPARE(measuring.Combo3->currentText(), QString::number(chart_.picture.height));
            QCOMPARE(measuring.Label7->text(), QStringLiteral(" chart.bmp "));
            QVERIFY(!measuring.Combo1->isEnabled());
            // A wedge can end with messages and an empty result, and the drawings are expected
            // only where there is a value.
            if (!shown.isEmpty()) {
                QCOMPARE(measuring.Picture1->drawingCount(), std::size_t(3));  // two white bands, one red line
            }
            // Exactly one question for each trim. The list is cleared afterwards so that the next
            // wedge is checked by itself.
            QCOMPARE(run.dialogs.questions, QStringList{"Do you want to save the trimed picture?"});
            run.dialogs.questions.clear();
        }
        QVERIFY(values > 0);
    }

    void wholeRoadFromAJpegPhotograph() {
        ProgramRun run;
        // The chart is held in the core's picture type, so it is copied pixel by pixel into a
        // QImage, which can write a JPEG.
        QImage photograph(chart_.picture.width, chart_.picture.height, QImage::Format_RGB888);
        for (int y = 0; y < photograph.height(); ++y) {
            for (int x = 0; x < photograph.width(); ++x) {
                const Pixel p = chart_.picture.at(x, y);
                photograph.setPixelColor(x, y, QColor(p.red, p.green, p.blue));
            }
        }
        const std::string path = run.file("chart.jpg");
        QVERIFY(photograph.save(qt(path), "JPG", 95));
        openIn(run, path);
        QVERIFY2(run.dialogs.messages.isEmpty(), qPrintable(run.dialogs.messages.join("; ")));
        // Opening a JPEG leaves a converted picture on disk, and the later steps work from that
        // file.
        QVERIFY(fs::exists(run.session.shell.convertedPicturePath));
        QCOMPARE(run.main->trimmingWindow().Label10->text(), QStringLiteral(" chart.jpg "));
        const SheetWedge& wedge = chart_.wedges.front();
        const QString shown = trimAndMeasure(run, wedge);
        const CoreOutcome core =
            measureWithCore(run.session.shell.convertedPicturePath, wedge, shared_);
        QCOMPARE(shown, qt(core.result));
        QVERIFY2(shown.endsWith(" lines (LW/PH)"), qPrintable(shown));
    }

    // An opened photograph goes to the top of File's recent list and its folder is the one the
    // next dialog starts in; choosing it from the list opens it as File > Open does. A refused
    // file does not join the list.
    void recentPhotographsReopenAsOpenDoes() {
        // The list is kept between runs of the program, so entries left by other tests would spoil
        // the counts and the order below.
        forgetRemembered();
        ProgramRun run;
        const std::string small = run.file("small.bmp");
        writeFile(small, bmpBytes(gradient(120, 90)));
        const std::string broken = run.file("broken.bmp");
        writeFile(broken, {'B', 'M', 1, 2, 3});
        openIn(run, chartPath_);
        openIn(run, small);
        openIn(run, broken);
        QVERIFY(!run.dialogs.messages.isEmpty());
        run.dialogs.messages.clear();
        gui::Form3& form = run.main->trimmingWindow();
        // The last folder is that of small.bmp and broken.bmp, while chart.bmp lies in the shared
        // folder. This shows that the folder moved on after the first open.
        QCOMPARE(QDir(gui::Remembered::lastFolder()), QDir(qt(run.folder.path().string())));
        const QList<QAction*> recent = form.recentMenu->actions();
        // Three files were opened but two are listed, newest first, because the broken one was not
        // taken in.
        QCOMPARE(recent.size(), 2);
        QCOMPARE(QFileInfo(recent[0]->text()).fileName(), QStringLiteral("small.bmp"));
        QCOMPARE(QFileInfo(recent[1]->text()).fileName(), QStringLiteral("chart.bmp"));
        // No dialog answer is queued for this open, as the path comes from the list entry itself.
        recent[1]->trigger();
        QVERIFY2(run.dialogs.messages.isEmpty(), qPrintable(run.dialogs.messages.join("; ")));
        QCOMPARE(form.Label10->text(), QStringLiteral(" chart.bmp "));
        QCOMPARE(form.Picture2->picture().size(), QSize(chart_.picture.width, chart_.picture.height));
        // The menu is read afresh, since reopening moves the entry to the top. It is moved and not
        // added a second time, as the count of two in the next run shows.
        QCOMPARE(QFileInfo(form.recentMenu->actions().first()->text()).fileName(), QStringLiteral("chart.bmp"));
        // A new run of the program lists them too.
        ProgramRun next;
        next.main->showTrimming();
        QCOMPARE(next.main->trimmingWindow().recentMenu->actions().size(), 2);
    }

    // Closing the loading box gives the open up: the previous photograph, its height, the labels and
    // the source come back as they were (an empty window when there was none), and no buffer of
    // the given-up JPEG is left; a converted previous photograph keeps its buffer as it was.
    void closingTheLoadingBoxRestoresThePreviousState_data() {
        // Qt Test pairs this function with the test of the same name and runs that test once for
        // each row. The rows cross the three possible earlier states with the two file types,
        // because only a JPEG uses the conversion buffer.
        QTest::addColumn<QString>("previous");  // "", "bmp" or "jpg"
        QTest::addColumn<QString>("next");      // "bmp" or "jpg"
        QTest::newRow("nothing before, a BMP") << "" << "bmp";
        QTest::newRow("nothing before, a JPEG") << "" << "jpg";
        QTest::newRow("a BMP before, a BMP") << "bmp" << "bmp";
        QTest::newRow("a BMP before, a JPEG") << "bmp" << "jpg";
        QTest::newRow("a JPEG before, a BMP") << "jpg" << "bmp";
        QTest::newRow("a JPEG before, a JPEG") << "jpg" << "jpg";
    }
    void closingTheLoadingBoxRestoresThePreviousState() {
        QFETCH(QString, previous);
        QFETCH(QString, next);
        ProgramRun run;
        // The earlier photograph is a 160 by 120 corner of the chart, so its size and height label
        // differ clearly from those of the chart opened next. A restore that was left out could
        // not pass by chance.
        const QImage small = QImage(qt(chartPath_)).copy(0, 0, 160, 120).convertToFormat(QImage::Format_RGB888);
        const std::string smallBmp = run.file("small.bmp");
        const std::string smallJpg = run.file("small.jpg");
        QVERIFY(small.save(qt(smallBmp), "BMP"));
        QVERIFY(small.save(qt(smallJpg), "JPG", 95));
        const std::string chartJpg = run.file("chart.jpg");
        QVERIFY(QImage(qt(chartPath_)).save(qt(chartJpg), "JPG", 95));
        gui::Form3& form = run.main->trimmingWindow();
        if (!previous.isEmpty()) {
            openIn(run, previous == "bmp" ? smallBmp : smallJpg);
            QVERIFY(run.dialogs.messages.isEmpty());
            // Gives the labels a selection of 50 by 60 to hold, so that their return can be told
            // from a reset to 0.
            drag(form.Picture2, QPointF(10, 10), QPointF(60, 70));
        }
        const QImage shownBefore = form.Picture2->picture();
        const QString nameBefore = form.Label10->text();
        const QString heightBefore = form.Label6->text();
        const QString areaBefore = form.Label7->text() + "," + form.Label8->text();
        const std::string sourceBefore = run.session.trimSource.trimSourcePath;
        // The buffer exists here if the earlier photograph was a JPEG. Its bytes are kept because
        // a second JPEG open converts into the same path, and the file's existence alone would not
        // prove that the contents came back.
        const bool bufferBefore = fs::exists(run.session.shell.convertedPicturePath);
        const std::vector<std::uint8_t> bufferBytes =
            bufferBefore ? readFile(run.session.shell.convertedPicturePath) : std::vector<std::uint8_t>{};

        // The user closes the box as soon as it shows.
        gui::Form4& box = run.main->progressDialog();
        // A zero-interval timer fires whenever events are processed, so it acts inside the
        // blocking open while the loading code lets events through.
        QTimer user;
        int closes = 0;
        connect(&user, &QTimer::timeout, &box, [&] {
            // Waits for Label3 as well as for the box, as that label marks its loading form.
            // Stopping the timer after the close keeps it from closing the box a second time.
            if (box.isVisible() && box.Label3->isVisible()) {
                ++closes;
                box.close();
                user.stop();
            }
        });
        user.start(0);
        openIn(run, next == "bmp" ? chartPath_ : chartJpg);
        user.stop();
        // Proves that the close really fell into the open. Without it, a load that finished before
        // the timer fired would fail the checks below for a misleading reason.
        QCOMPARE(closes, 1);

        QCOMPARE(run.dialogs.messages, QStringList{"Aborted the file opening"});
        QVERIFY(!box.isVisible());
        QVERIFY(!run.session.shell.operationRunning);
        // From here on the values must equal those noted before the open. With no earlier
        // photograph they are the texts of the empty window, and the picture is hidden again.
        QCOMPARE(form.Label10->text(), nameBefore);
        QCOMPARE(form.Label6->text(), heightBefore);
        QCOMPARE(form.Label7->text() + "," + form.Label8->text(), areaBefore);
        QCOMPARE(run.session.trimSource.trimSourcePath, sourceBefore);
        QCOMPARE(form.Picture2->picture(), shownBefore);
        QCOMPARE(form.Picture2->isHidden(), previous.isEmpty());
        QCOMPARE(fs::exists(run.session.shell.convertedPicturePath), bufferBefore);
        if (bufferBefore) {
            // The buffer holds the previous photograph again, byte for byte.
            QVERIFY(readFile(run.session.shell.convertedPicturePath) == bufferBytes);
        }
        // The window goes on: Trim Execute cuts the restored photograph, or a new open works.
        run.dialogs.messages.clear();
        openIn(run, chartPath_);
        QVERIFY(run.dialogs.messages.isEmpty());
        QCOMPARE(form.Label6->text(), QString::number(chart_.picture.height));
    }

    void answeringYesSavesACopyUnderTheChosenName() {
        ProgramRun run;
        openIn(run, chartPath_);
        run.dialogs.answerYes = true;
        // The name has no extension, and the copy is expected under exactly that name. Its bytes
        // are compared with the trimmed picture, so saving must not convert it.
        run.dialogs.saveAnswer = qt(run.file("kept"));
        trimAndMeasure(run, chart_.wedges.front());
        QCOMPARE(run.dialogs.saveTitles, QStringList{"Save the picture as image file"});
        QCOMPARE(run.dialogs.saveFilters, QStringList{"ImageFile(*.bmp, *.jpg) (*.bmp *.jpg)"});
        QCOMPARE(readFile(run.file("kept")), readFile(run.session.shell.trimmedPicturePath));
        // A cancelled save dialog: not saved, and the hand-over still happens.
        run.dialogs.saveAnswer.clear();
        // The answer is still Yes, so the save dialog is reached again and this time is cancelled.
        // The message list was not cleared in between, so the single entry also shows that the
        // first save reported nothing.
        trimAndMeasure(run, chart_.wedges.front());
        QCOMPARE(run.dialogs.messages, QStringList{"The picture is NOT saved"});
        QVERIFY(run.main->measuringWindow().isVisible());
    }

    void cancelDuringTheTrimStillAsksAndHandsOver() {
        ProgramRun run;
        openIn(run, chartPath_);
        int passes = 0;
        // The hook runs each time the operation lets events through. Cancelling at the fifth pass
        // puts the click inside the running trim, at a point that does not depend on the machine's
        // speed.
        run.host().setPumpHook([&] {
            if (++passes == 5) {
                click(run.main->progressDialog().Command1);
            }
        });
        const SheetWedge& wedge = chart_.wedges.front();
        gui::Form3& trimming = run.main->trimmingWindow();
        drag(trimming.Picture2, QPointF(wedge.x1, wedge.y1), QPointF(wedge.x2, wedge.y2));
        click(trimming.Command3);
        // value(0) gives an empty string for an empty list, so a missing message fails the
        // comparison instead of stopping the program.
        QCOMPARE(run.dialogs.messages.value(0), QStringLiteral("Aborted"));
        QCOMPARE(run.dialogs.questions.size(), 1);
        QVERIFY(run.main->measuringWindow().isVisible());
        // The request has to be cleared when the operation ends, or the next trim or scan would
        // find itself cancelled at its start.
        QCOMPARE(run.session.shell.abortRequested, std::int16_t(0));
        QVERIFY(!run.session.shell.operationRunning);
    }

    void cancelDuringTheScan() {
        ProgramRun run;
        openIn(run, chartPath_);
        gui::Form1& measuring = run.main->measuringWindow();
        // A complete measurement first leaves a result and its drawings in the window. The
        // cancelled second scan can then be shown to have removed both.
        trimAndMeasure(run, chart_.wedges.front());
        QCOMPARE(measuring.Label11->text(), QStringLiteral("Measurement ended"));
        QVERIFY(measuring.Label10->text().endsWith(QStringLiteral(" lines (LW/PH)")));
        const QString stopWhile = QStringLiteral("Analyzing");
        // The status text limits the cancel to the scan itself, and the check of abortRequested
        // keeps later passes from clicking again while the first request is pending.
        run.host().setPumpHook([&] {
            if (measuring.Label11->text() == stopWhile && run.session.shell.abortRequested == 0) {
                click(run.main->progressDialog().Command1);
            }
        });
        click(measuring.Command3);
        QCOMPARE(measuring.Label11->text(), QStringLiteral("Aborted"));
        QCOMPARE(measuring.Picture1->drawingCount(), std::size_t(0));
        // Execute emptied the result before it scanned: "Aborted" never stands beside the earlier value.
        QCOMPARE(measuring.Label10->text(), QString());
        QVERIFY(!run.main->progressDialog().isVisible());
        QCOMPARE(run.session.shell.abortRequested, std::int16_t(0));
    }

    void acquisitionCancelShowsAbortedInTheStatus() {
        ProgramRun run;
        openIn(run, chartPath_);
        gui::Form1& measuring = run.main->measuringWindow();
        run.host().setPumpHook([&] {
            // This status appears while the trimmed picture is being taken over, so the cancel
            // falls into the step after the trim and not into the trim itself.
            if (measuring.Label11->text() == QStringLiteral("Acquisition is running") &&
                run.session.shell.abortRequested == 0) {
                click(run.main->progressDialog().Command1);
            }
        });
        const SheetWedge& wedge = chart_.wedges.front();
        gui::Form3& trimming = run.main->trimmingWindow();
        drag(trimming.Picture2, QPointF(wedge.x1, wedge.y1), QPointF(wedge.x2, wedge.y2));
        click(trimming.Command3);
        QCOMPARE(measuring.Label11->text(), QStringLiteral("Aborted"));
        QCOMPARE(run.session.shell.abortRequested, std::int16_t(0));
    }

    void commandsThatStartAnotherOperationAreIgnoredWhileOneRuns() {
        ProgramRun run;
        openIn(run, chartPath_);
        gui::Form1& measuring = run.main->measuringWindow();
        gui::Form3& trimming = run.main->trimmingWindow();
        const int opens = static_cast<int>(run.dialogs.openTitles.size());
        int passes = 0;
        QString directionDuringTrim;
        // All the commands are tried at the third pass, from inside the running trim. The single
        // pass matters because the clicks could let events through themselves and enter the hook
        // again.
        run.host().setPumpHook([&] {
            if (++passes != 3) {
                return;
            }
            click(measuring.Command3);
            click(measuring.Command1);
            click(measuring.Command5);
            measuring.openAction->trigger();
            trimming.ImageOpen->trigger();
            click(trimming.Command3);
            chooseItem(trimming.Combo2, "Slant45d");
            // Read while the trim still runs, to show that the choice was refused at that moment
            // and not set back later.
            directionDuringTrim = trimming.Combo2->currentText();
            drag(trimming.Picture2, QPointF(1, 1), QPointF(30, 30));
        });
        const SheetWedge& wedge = chart_.wedges.front();
        drag(trimming.Picture2, QPointF(wedge.x1, wedge.y1), QPointF(wedge.x2, wedge.y2));
        const SelectionState before = run.session.selection;
        click(trimming.Command3);
        // More than three passes means that the commands were tried and that the trim went on
        // after them. Otherwise the checks below could pass without testing anything.
        QVERIFY(passes > 3);
        QCOMPARE(static_cast<int>(run.dialogs.openTitles.size()), opens);
        // The one question belongs to the outer trim; the second click on Trim Execute asked none.
        QCOMPARE(run.dialogs.questions.size(), 1);
        QVERIFY(run.dialogs.messages.isEmpty());
        QCOMPARE(directionDuringTrim, QStringLiteral("Horz,Vert"));
        QCOMPARE(run.session.selection.trimLeft, before.trimLeft);
        QCOMPARE(run.session.selection.trimWidth, before.trimWidth);
        // The status ends at the acquisition and nothing is drawn, so the click on Execute during
        // the trim did not start a scan or leave one waiting.
        QCOMPARE(measuring.Label11->text(), QStringLiteral("Acquisition ended"));
        QCOMPARE(measuring.Picture1->drawingCount(), std::size_t(0));
        // Afterwards they work again.
        click(measuring.Command3);
        QCOMPARE(measuring.Label11->text(), QStringLiteral("Measurement ended"));
    }
};

}  // namespace lumik::testing

// Lets a common runner start this class with the program's own arguments. qExec returns the number
// of failed tests, so 0 means that all passed.
int runTrimmingTests(int argc, char** argv) {
    lumik::testing::TrimmingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "trimming_test.moc"
