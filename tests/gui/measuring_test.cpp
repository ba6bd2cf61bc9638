// The measuring window: File > Open, Execute with its markers, DetRcrd, Regenerate, the direction
// box and the smallest height a normal window keeps.
#include <cmath>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <fstream>

#include "core/measurement/measurement.h"
#include "core/measurement/measure_open.h"
#include "core/trimming/provenance.h"
#include "gui/measurement/evidence_view.h"
#include "gui/measurement/measuring_window.h"
#include "gui/shell/picture_surface.h"
#include "gui/shell/widget_kit.h"
#include "synth/wedge_renderer.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/gui_tests.h"
#include "tests/support/fake_host.h"

namespace lumik::testing {
namespace {

using synth::RenderedWedge;
using synth::WedgeLook;
using synth::renderWedge;

// Reads the bytes as UTF-8. QCOMPARE needs the same type on both sides, so texts from the core
// pass through here before they are compared with widget texts.
QString qt(const std::string& text) { return QString::fromStdString(text); }

// The core's result for a wedge picture opened directly, with the window's initial settings.
std::string coreResult(const std::string& path) {
    // A session of its own, apart from that of the ProgramRun under test, so measuring here cannot
    // change the window's state. The picture must be opened before executeMeasurement, and the
    // text returned is what the fake host collected during the measurement.
    Session session(englishCatalogue());
    FakeHost fake(session);
    Host host = fake.host();
    openMeasuringPicture(session, host, path);
    Measurement(session, host).executeMeasurement(fake.measureSettings());
    return fake.result;
}

}  // namespace

// Qt Test runs the private slots as test functions, initTestCase first. The tests build their own
// ProgramRun, so no window or session state passes from one to the next; what they share is the
// wedge file and its picture, which must stay as initTestCase left them. Q_OBJECT in a .cpp file
// is why the generated moc file is included at the end.
class MeasuringTest : public QObject {
    Q_OBJECT

    TempFolder shared_;
    // Opened by most tests as the user's own file, so a test that wrote to it would change the
    // input of those that follow.
    std::string wedgePath_;
    // Kept in memory as the reference for the picture size, the file's exact bytes and the picture
    // height that fits the wedge.
    RenderedWedge wedge_;

    // The dialog's answer has to be queued before the action is triggered; with nothing queued the
    // dialog counts as cancelled. Messages are not checked here, so callers look at
    // run.dialogs.messages themselves. The form belongs to the run's main window, so the reference
    // must not outlive run.
    static gui::Form1& openIn(ProgramRun& run, const std::string& path) {
        run.main->showMeasuring();
        gui::Form1& form = run.main->measuringWindow();
        run.dialogs.openAnswers.push_back(qt(path));
        form.openAction->trigger();
        return form;
    }

private slots:
    // Called once by Qt Test before the first test. A single rendering serves the whole class,
    // since the tests read the wedge and do not alter it.
    void initTestCase() {
        WedgeLook look;
        look.blurSigma = 1.2;
        look.noiseSigma = 0.5;
        wedge_ = renderWedge(look);
        wedgePath_ = shared_.file("wedge.bmp");
        writeFile(wedgePath_, bmpBytes(wedge_.picture));
    }

    void startsFromItsDesign() {
        ProgramRun run;
        run.main->showMeasuring();
        gui::Form1& form = run.main->measuringWindow();
        // Texts are compared character by character, so the unusual spelling here and the padding
        // spaces in the lists below are part of what is checked.
        QCOMPARE(form.windowTitle(), QStringLiteral("Resolution Measureing Window"));
        QCOMPARE(form.Label7->text(), QStringLiteral("No Data"));
        QCOMPARE(form.Label11->text(), QStringLiteral("Waiting"));
        QCOMPARE(form.Combo1->currentText(), QStringLiteral("  5"));
        QCOMPARE(form.Combo2->currentText(), QStringLiteral("Horz,Vert"));
        QCOMPARE(form.Combo3->currentText(), QStringLiteral(" 1680 "));
        QCOMPARE(form.Combo3->count(), 14);
        QCOMPARE(form.Check1->text(), QStringLiteral("Vrt Invrt"));
        QVERIFY(form.Command2->isHidden());
        QCOMPARE(form.pos(), QPoint(0, 0));
        // The expected place is given in twips and converted through the form, so it does not
        // depend on a fixed number of pixels per twip.
        QCOMPARE(form.Command3->geometry(), QRect(gui::twipsX(&form, 180), gui::twipsY(&form, 3360),
                                                   gui::twipsX(&form, 2175), gui::twipsY(&form, 555)));
    }

    void openAndExecuteShowTheCoresResultWithMarkers() {
        ProgramRun run;
        gui::Form1& form = openIn(run, wedgePath_);
        // The joined messages are printed on failure, which tells why the opening went wrong
        // instead of just that it did.
        QVERIFY2(run.dialogs.messages.isEmpty(), qPrintable(run.dialogs.messages.join("; ")));
        QCOMPARE(run.dialogs.openFilters.last(), QStringLiteral("ImageFile(*.bmp) (*.bmp)"));
        QCOMPARE(form.Label7->text(), QStringLiteral(" wedge.bmp "));
        QCOMPARE(form.Label11->text(), QStringLiteral("Acquisition ended"));
        // The picture is shown one pixel to one pixel. The pixel checks below rely on this: a
        // picture row or column plus the border is a position in the grabbed image.
        QCOMPARE(form.Picture1->innerSize(), QSize(wedge_.picture.width, wedge_.picture.height));
        click(form.Command3);
        QCOMPARE(form.Label11->text(), QStringLiteral("Measurement ended"));
        // Window and core measure the same file separately; equal texts show that the window adds
        // or changes nothing on the way.
        QCOMPARE(qt(form.resultText()), qt(coreResult(wedgePath_)));
        QVERIFY(form.resultText().ends_with(" lines (LW/PH)"));
        QCOMPARE(form.Label10->font().pointSize(), 24);
        QCOMPARE(form.Picture1->drawingCount(), std::size_t(3));
        // The markers are over the picture: the red line at the limit row, the picture untouched.
        const int limit = run.session.measure.limitRow;
        // The grab contains the border and the drawings, whereas picture() further down gives the
        // picture without them. That is why b is added here and not there.
        const QImage shown = form.Picture1->grab().toImage();
        const int b = form.Picture1->border();
        QCOMPARE(shown.pixelColor(b + 3, b + limit), QColor(255, 0, 0));
        QVERIFY(form.Picture1->picture().pixelColor(3, limit) != QColor(255, 0, 0));

        const std::size_t markers = form.Picture1->drawingCount();
        // The count must grow beyond that of Execute: the recorded points are added to the
        // markers, which stay.
        click(form.Command5);
        QVERIFY(form.Picture1->drawingCount() > markers);
        // An orange point where the scan recorded the first line's right edge, a row below the top.
        const int row = run.session.measure.wedgeTop + 4;
        // The edge is looked up in the scan's own record instead of being a fixed column, so the
        // check follows the rendered wedge. The test for a value above 0 comes first, so that the
        // pixel check is not made at column 0.
        const int edge = run.session.measure.lineEdges.at(1, row);
        QVERIFY(edge > 0);
        QCOMPARE(form.Picture1->grab().toImage().pixelColor(b + edge, b + row), QColor(255, 128, 0));

        click(form.Command1);
        // Regenerate removes markers and recorded points together, but the result text remains, as
        // the next check shows.
        QCOMPARE(form.Picture1->drawingCount(), std::size_t(0));
        QCOMPARE(qt(form.resultText()), qt(coreResult(wedgePath_)));
    }

    // Enter runs Execute wherever the focus is in the window (also in a settings list); after
    // Execute the view has scrolled to show the red limit line, however short the view is.
    void enterExecutesAndTheLimitRowComesIntoView_data() {
        // Qt Test calls this function first and then runs the test of the same name once for each
        // row added here.
        QTest::addColumn<int>("viewHeight");
        QTest::addColumn<bool>("focusInList");
        QTest::newRow("short view, focus on the window") << 40 << false;
        QTest::newRow("short view, focus in the wedge list") << 40 << true;
        QTest::newRow("view taller than the wedge") << 2000 << false;
    }
    void enterExecutesAndTheLimitRowComesIntoView() {
        QFETCH(int, viewHeight);
        QFETCH(bool, focusInList);
        ProgramRun run;
        gui::Form1& form = openIn(run, wedgePath_);
        QVERIFY(run.dialogs.messages.isEmpty());
        form.pictureArea->resize(form.pictureArea->width(), viewHeight);
        // Starting from the very top means that a scroll position above 0 at the end can come from
        // Execute alone.
        form.pictureArea->verticalScrollBar()->setValue(0);
        run.main->activateWindow();
        // A widget gets the keyboard focus only in an active window, and activation may arrive
        // late. Hence the waiting here and the retrying checks below, before the key is sent.
        QVERIFY(QTest::qWaitForWindowActive(run.main.get()));
        // The casts give both branches the common type QWidget*; the conditional operator would
        // not find it for two different widget classes.
        QWidget* focus = focusInList ? static_cast<QWidget*>(form.Combo1) : static_cast<QWidget*>(form.Command5);
        QTRY_VERIFY(QApplication::activeWindow() == run.main.get());
        focus->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, Qt::Key_Return);
        QCOMPARE(form.Label11->text(), QStringLiteral("Measurement ended"));
        QCOMPARE(qt(form.resultText()), qt(coreResult(wedgePath_)));
        QVERIFY(run.session.measure.resolutionShown);
        // limitRow counts picture rows; the border turns it into a position in the scrolled
        // content, the same scale as the scroll bar's value.
        const int limitY = run.session.measure.limitRow + form.Picture1->border();
        const int top = form.pictureArea->verticalScrollBar()->value();
        const int height = form.pictureArea->viewport()->height();
        // The visible range includes top and excludes top + height. With a viewport 38 high
        // scrolled to 100, positions 100 to 137 pass and 138 fails.
        QVERIFY2(limitY >= top && limitY < top + height,
                 qPrintable(QStringLiteral("limit %1, view %2..%3").arg(limitY).arg(top).arg(top + height)));
        // A limit at or below the view's height could not be seen from position 0, so the view
        // must have moved. For a nearer limit no scrolling is demanded.
        if (limitY >= viewHeight) {
            QVERIFY(top > 0);
        }
    }

    void regenerateWithVrtInvrtTurnsThePictureUpsideDown() {
        ProgramRun run;
        gui::Form1& form = openIn(run, wedgePath_);
        // Both pictures are brought to one pixel format, so that the comparison is about the
        // pixels and not about how they are stored.
        const QImage before = form.Picture1->picture().convertToFormat(QImage::Format_RGB888);
        form.Check1->setChecked(true);
        click(form.Command1);
        // The box clears itself after use, so a further Regenerate would not turn the picture back
        // by accident.
        QVERIFY(!form.Check1->isChecked());
        QCOMPARE(form.Label7->text(), QStringLiteral(" wedge.bmp "));
        // The turned picture lives in the trimmed picture's file, and the session now points
        // there. The label still shows the name of the file the user opened.
        QCOMPARE(run.session.picture.picturePath, run.session.shell.trimmedPicturePath);
        const QImage after = form.Picture1->picture().convertToFormat(QImage::Format_RGB888);
        // The arguments are horizontal, then vertical: columns keep their order while row 0
        // becomes the last row.
        QCOMPARE(after, before.mirrored(false, true));
        QVERIFY(run.dialogs.messages.isEmpty());
        // The user's own file is untouched.
        QCOMPARE(readFile(wedgePath_), bmpBytes(wedge_.picture));
    }

    void regenerateThatCannotShowThePictureSaysSoAndStaysUsable() {
        ProgramRun run;
        gui::Form1& form = openIn(run, wedgePath_);
        // The path is changed behind the window's back to a file that does not exist, so
        // Regenerate fails although the opening went well.
        run.session.picture.picturePath = run.file("gone.bmp");
        click(form.Command1);
        QCOMPARE(run.dialogs.messages, QStringList{"Aborted the file opening"});
        // The failure path has to clear this flag too. The second opening below then shows that
        // the window still works.
        QVERIFY(!run.session.shell.operationRunning);
        run.dialogs.openAnswers.push_back(qt(wedgePath_));
        form.openAction->trigger();
        QCOMPARE(form.Label11->text(), QStringLiteral("Acquisition ended"));
    }

    void cancelledOpenChangesNothing() {
        ProgramRun run;
        run.main->showMeasuring();
        gui::Form1& form = run.main->measuringWindow();
        // No answer was queued, which the fake dialog treats as Cancel.
        form.openAction->trigger();
        // A cancelled dialog is no error: no message.
        QCOMPARE(run.dialogs.openTitles.size(), 1);
        QVERIFY(run.dialogs.messages.isEmpty());
        // Both labels must still read as they do at the start, before a picture was opened.
        QCOMPARE(form.Label7->text(), QStringLiteral("No Data"));
        QCOMPARE(form.Label11->text(), QStringLiteral("Waiting"));
    }

    void handOverLocksTheSettingsAndOpenFreesThem() {
        ProgramRun run;
        gui::Form1& form = openIn(run, wedgePath_);
        // The picture has to be in place first: the call below passes a name to show and two
        // settings, but no path.
        writeFile(run.session.shell.trimmedPicturePath, bmpBytes(wedge_.picture));
        receiveTrimmedPicture(run.session, run.host().host(), " photo.jpg ", "  9", "1536");
        QVERIFY(form.isVisible());
        QVERIFY(!form.Combo1->isEnabled() && !form.Combo2->isEnabled() && !form.Combo3->isEnabled());
        QCOMPARE(form.Combo1->currentText(), QStringLiteral("  9"));
        QCOMPARE(form.Combo3->currentText(), QStringLiteral("1536"));
        // The label shows the name handed over, not that of the trimmed file on the disk.
        QCOMPARE(form.Label7->text(), QStringLiteral(" photo.jpg "));
        run.dialogs.openAnswers.push_back(qt(wedgePath_));
        form.openAction->trigger();
        QVERIFY(form.Combo1->isEnabled() && form.Combo2->isEnabled() && form.Combo3->isEnabled());
        // Opening a file frees the boxes but keeps the values handed over; the list does not fall
        // back to its initial "  5".
        QCOMPARE(form.Combo1->currentText(), QStringLiteral("  9"));
    }

    void directionBoxSetsTheFactor() {
        ProgramRun run;
        run.main->showMeasuring();
        gui::Form1& form = run.main->measuringWindow();
        chooseItem(form.Combo2, "Slant45d");
        // Choosing an item reaches the session at once; no Execute is needed in between.
        QCOMPARE(directionFactor(run.session.measure.direction), slantFactor());
        chooseItem(form.Combo2, "Horz,Vert");
        QCOMPARE(directionFactor(run.session.measure.direction), 1.0f);
        // Typing into the box changes no factor: only a choice from the list does.
        form.Combo2->setCurrentText("Slant45d");
        // The box now reads Slant45d while the factor is still that of Horz,Vert, so the shown
        // text is no proof of the direction in use.
        QCOMPARE(directionFactor(run.session.measure.direction), 1.0f);
    }

    void normalWindowShrunkBelow1000TwipsGrowsBack() {
        ProgramRun run;
        run.main->showMeasuring();
        gui::Form1& form = run.main->measuringWindow();
        // The form sits directly inside its MDI frame, and the size rule shows on the frame. The
        // cast gives null if the parent is of another class.
        auto* frame = qobject_cast<QMdiSubWindow*>(form.parentWidget());
        QVERIFY(frame != nullptr);
        // The frame is put into the normal state first, because the smallest height concerns a
        // window that is neither maximised nor minimised.
        frame->showNormal();
        frame->resize(frame->width(), gui::twipsY(&form, 900));
        QCoreApplication::processEvents();
        // At 900 twips the frame does not grow to the 1000 limit but to the full 6800 by 6200,
        // width included. A height of 2000 is above the limit and stays, as checked next.
        QCOMPARE(frame->size(), QSize(gui::twipsX(&form, 6800), gui::twipsY(&form, 6200)));
        frame->resize(frame->width(), gui::twipsY(&form, 2000));
        QCOMPARE(frame->height(), gui::twipsY(&form, 2000));
    }

    // The wedge of the tests is 240 rows long: its chart fills 800 rows, not the initial 1680.
    void flagsShowUnderTheResultAndGoWhenTheChecksPass() {
        // The wedge takes 240 / 800 = 0.3 of its chart's height. With the initial 1680 it takes
        // just 240 / 1680, about 0.14, so the first Execute raises the length flag.
        ProgramRun run;
        gui::Form1& form = openIn(run, wedgePath_);
        click(form.Command3);
        // A flag is a warning next to the result, not instead of it: the value is still given.
        QVERIFY(form.resultText().ends_with(" lines (LW/PH)"));
        const QString framing = QStringLiteral("The wedge's length does not fit the picture height: check the height "
                                               "and the wedge's ends");
        QCOMPARE(form.flagLabel->text(), framing);
        QCOMPARE(form.flagLabel->toolTip(), framing);
        // A height that is no plain number adds its own flag; the value is still the number's.
        form.Combo3->setCurrentText(QStringLiteral("8OO"));
        click(form.Command3);
        // The text has two letters O in place of zeros. The label joins the flags with a slash on
        // one line, the tool tip puts them on separate lines, both in the same order.
        QCOMPARE(form.flagLabel->text(), framing + QStringLiteral(" / The picture height is not a plain whole number"));
        QCOMPARE(form.flagLabel->toolTip(), framing + QStringLiteral("\nThe picture height is not a plain whole number"));
        // The fitting height answers both flags at once: it is a plain number and it agrees with
        // the wedge's length.
        form.Combo3->setCurrentText(QString::number(wedge_.fittingPictureHeight()));
        click(form.Command3);
        QVERIFY(form.resultText().ends_with(" lines (LW/PH)"));
        QCOMPARE(form.flagLabel->text(), QString());
        QCOMPARE(form.flagLabel->toolTip(), QString());
    }

    // Execute empties the result first: a measurement without a value never shows the one before.
    void executeWithoutAValueShowsNoEarlierValue() {
        ProgramRun run;
        gui::Form1& form = openIn(run, wedgePath_);
        // This first Execute leaves a value and a flag behind; without them the empty texts at the
        // end would prove nothing.
        click(form.Command3);
        QVERIFY(form.resultText().ends_with(" lines (LW/PH)"));
        QVERIFY(!form.flagLabel->text().isEmpty());
        // The wedge gave a value with the list at 5, so asking for 9 makes the measurement end
        // without one.
        chooseItem(form.Combo1, QStringLiteral("  9"));
        click(form.Command3);
        QCOMPARE(run.dialogs.messages, QStringList{"The resolution is too low, or the type of wedge is different."});
        QCOMPARE(qt(form.resultText()), QString());
        QCOMPARE(form.flagLabel->text(), QString());
    }

    void evidenceViewFollowsEachExecuteAndSaves() {
        ProgramRun run;
        gui::Form1& form = openIn(run, wedgePath_);
        QVERIFY(!form.saveEvidenceAction->isEnabled());
        // The view is made by the first Execute; until then the pointer is null and callers have
        // to check it.
        QVERIFY(form.evidenceView() == nullptr);
        click(form.Command3);
        gui::EvidenceView* view = form.evidenceView();
        QVERIFY(view != nullptr);
        QVERIFY(view->isVisible());
        // The caption, then whose evidence it is.
        QVERIFY2(view->windowTitle().startsWith(QStringLiteral("Evidence of the measurement - wedge.bmp   -   5 lines   ")),
                 qPrintable(view->windowTitle()));
        QCOMPARE(view->plot().width(), 1200);
        // Shown scaled to the window, in the plot's proportions.
        const QSizeF shown = view->plotLabel->pixmap().deviceIndependentSize();
        // Equal proportions, compared by cross-multiplying. The tolerance allows each shown side
        // to be rounded by one pixel. Were the plot 1200 by 800 and shown as 599 by 400, the
        // difference would be 480000 - 479200 = 800, within the allowed 2000.
        QVERIFY(std::abs(shown.width() * view->plot().height() - shown.height() * view->plot().width()) <=
                view->plot().width() + view->plot().height());
        QCOMPARE(form.evidence().limitRow, run.session.measure.limitRow);
        // The one flag is that of the wedge's length, since the height is still the initial 1680.
        QCOMPARE(form.evidence().flags.size(), std::size_t(1));
        // A copy of the image, so it keeps the first plot when the view draws the next one.
        const QImage first = view->plot();
        form.Combo3->setCurrentText(QString::number(wedge_.fittingPictureHeight()));
        click(form.Command3);
        // The second Execute reuses the open view instead of adding another, so a pointer to it
        // stays good across measurements.
        QCOMPARE(form.evidenceView(), view);
        QVERIFY(view->plot() != first);  // the flag line is gone, the axis in LW/PH changed
        QVERIFY(form.evidence().flags.empty());

        QVERIFY(form.saveEvidenceAction->isEnabled());
        run.dialogs.saveAnswer = qt(run.file("wedge evidence.png"));
        form.saveEvidenceAction->trigger();
        QCOMPARE(run.dialogs.saveTitles.last(), QStringLiteral("Save the evidence of the measurement"));
        // If the file is missing or unreadable the image is null and its size is empty, so the
        // comparison below also proves that the file was written.
        QImage saved(qt(run.file("wedge evidence.png")));
        QCOMPARE(saved.size(), view->plot().size());
        // One save writes two files: the table goes beside the picture under the same name with
        // the extension csv.
        std::ifstream csv(run.file("wedge evidence.csv"));
        std::string header;
        std::getline(csv, header);
        QCOMPARE(qt(header), QStringLiteral("row,rowLevel,contrast,riseThreshold,fallThreshold,lineCount,expectedCount,"
                                            "frequency,edges"));
        std::size_t lines = 0;
        for (std::string line; std::getline(csv, line);) ++lines;
        // The header was already read, so the count covers the data lines: one for each row of the
        // evidence.
        QCOMPARE(lines, form.evidence().rows.size());
        // A cancelled dialog writes nothing and says nothing.
        run.dialogs.saveAnswer.clear();
        form.saveEvidenceAction->trigger();
        QVERIFY(run.dialogs.messages.isEmpty());
        // A folder that is not there: the file is not saved.
        run.dialogs.saveAnswer = qt(run.file("missing/evidence"));
        form.saveEvidenceAction->trigger();
        // The single message also shows that the successful save and the cancelled one before it
        // reported nothing.
        QCOMPARE(run.dialogs.messages, QStringList{"The picture is NOT saved"});
    }

    void openTakesTheSettingsFromTheProvenanceOrAsksForTheHeight() {
        ProgramRun run;
        const std::string withRecord = run.file("recorded.bmp");
        writeFile(withRecord, bmpBytes(wedge_.picture));
        // The record must lie beside the picture before it is opened. Its height, direction and
        // line count differ from the window's initial settings, so the values found in the boxes
        // below can only come from it.
        writeProvenance(provenancePath(withRecord),
                        {"IMG_1.JPG", 2048, MessageKey::dirSlant, 9, {{{0, 0}, {9, 0}, {9, 9}, {0, 9}}}});
        gui::Form1& form = openIn(run, withRecord);
        // The number 9 of the record appears in the padded form of the list's item.
        QCOMPARE(form.Combo1->currentText(), QStringLiteral("  9"));
        QCOMPARE(form.Combo2->currentText(), QStringLiteral("Slant45d"));
        QCOMPARE(form.Combo3->currentText(), QStringLiteral("2048"));
        QCOMPARE(directionFactor(run.session.measure.direction), slantFactor());
        QCOMPARE(form.Label11->text(), QStringLiteral("Settings read from the trimming record"));
        QVERIFY(!form.heightHighlighted());
        QCOMPARE(form.heightNote->text(), QString());

        // Without a record the height box is marked and a note asks for the photograph's height.
        run.dialogs.openAnswers.push_back(qt(wedgePath_));
        form.openAction->trigger();
        QCOMPARE(form.Label11->text(), QStringLiteral("Acquisition ended"));
        // The height of the previous picture stays in the box, which is why it is marked: 2048
        // belonged to another photograph.
        QCOMPARE(form.Combo3->currentText(), QStringLiteral("2048"));
        QVERIFY(form.heightHighlighted());
        QCOMPARE(form.heightNote->text(), QStringLiteral("Enter the height of the photograph"));
        QVERIFY(!form.Combo3->styleSheet().isEmpty());
        // Typing the height answers it.
        form.Combo3->setCurrentText(QStringLiteral("1536"));
        QVERIFY(!form.heightHighlighted());
        QCOMPARE(form.heightNote->text(), QString());
        QVERIFY(form.Combo3->styleSheet().isEmpty());

        // A corrupt record is ignored with a note; the settings stay as they were.
        std::ofstream(provenancePath(withRecord)) << "{\"height\": 99999}";
        // The stream above was a temporary, destroyed at the end of its statement, so the text is
        // written and the file closed before the picture is opened again.
        run.dialogs.openAnswers.push_back(qt(withRecord));
        form.openAction->trigger();
        // Neither the 99999 of the corrupt record nor the 2048 it held earlier is taken; the typed
        // height remains.
        QCOMPARE(form.Combo3->currentText(), QStringLiteral("1536"));
        QCOMPARE(form.Label11->text(), QStringLiteral("Acquisition ended"));
        // The typed height answered the question for the picture before. A new opening without a
        // usable record asks again.
        QVERIFY(form.heightHighlighted());
        QVERIFY(form.heightNote->text().startsWith(QStringLiteral("The trimming record cannot be read and was ignored")));
        QVERIFY(form.heightNote->toolTip().contains(qt(provenancePath(withRecord))));
    }

    void menusOfTheMeasuringWindow() {
        ProgramRun run;
        run.main->showMeasuring();
        gui::Form1& form = run.main->measuringWindow();
        QCOMPARE(form.fileMenu->title(), QStringLiteral("File"));
        // The title is 28 spaces and the menu is disabled, so it acts as a gap before the next
        // menu.
        QCOMPARE(form.spacerMenu->title(), QString(28, QLatin1Char(' ')));
        QVERIFY(!form.spacerMenu->isEnabled());
        QCOMPARE(form.infoMenu->title(), QStringLiteral("(Infomation)"));
        // The File menu lists the open child windows.
        emit form.fileMenu->aboutToShow();
        QStringList items;
        for (QAction* action : form.fileMenu->actions()) {
            // Separators carry no text and would add empty entries to the list.
            if (!action->isSeparator()) {
                items << action->text();
            }
        }
        // The trimming window is listed although this test did not open it. The extra parentheses
        // keep the macro from splitting the braced list at its commas.
        QCOMPARE(items, (QStringList{"Open", "Save evidence...", "Quit", "Picture Triming Window", "Resolution Measureing Window"}));
    }
};

}  // namespace lumik::testing

// Returns the result of qExec, which is 0 when no test failed. No QApplication is made here, so
// the caller must have one before the widgets of these tests are built.
int runMeasuringTests(int argc, char** argv) {
    lumik::testing::MeasuringTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "measuring_test.moc"
