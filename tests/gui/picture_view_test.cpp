// The picture views at every zoom: the halvings they draw from, the mapping between the screen and
// picture pixels, selections and markers that stay on their pixels, the keys and the wheel, pictures
// that open whole, small pictures that sit still, and the drag that scrolls past the view's edge.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>

#include "core/trimming/selection.h"
#include "gui/measurement/measuring_window.h"
#include "gui/shell/picture_navigator.h"
#include "gui/shell/picture_pyramid.h"
#include "gui/shell/picture_surface.h"
#include "gui/shell/pointer_status.h"
#include "gui/trimming/trimming_window.h"
#include "synth/wedge_renderer.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/gui_tests.h"

namespace lumik::testing {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

QImage noise(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i) {
            state = state * 1664525u + 1013904223u;
            line[i] = static_cast<uchar>(state >> 24);
        }
    }
    return image;
}

void openTrimming(ProgramRun& run, const std::string& path) {
    run.main->showTrimming();
    run.dialogs.openAnswers.push_back(qt(path));
    run.main->trimmingWindow().ImageOpen->trigger();
}

struct Cut {
    std::int16_t left, top, width, height, offset, rest;
    friend bool operator==(const Cut&, const Cut&) = default;
};
Cut cutOf(const SelectionState& s) { return {s.trimLeft, s.trimTop, s.trimWidth, s.trimHeight, s.slantOffset, s.slantRest}; }
QString describe(const Cut& c) {
    return QStringLiteral("%1,%2 %3x%4 (%5/%6)").arg(c.left).arg(c.top).arg(c.width).arg(c.height).arg(c.offset).arg(c.rest);
}

// The pointer over a picture box with no button held.
void hover(gui::PictureSurface* surface, QPointF picture) {
    const QPointF local = surface->toView(picture);
    QMouseEvent event(QEvent::MouseMove, local, surface->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &event);
}

void sendWheel(QWidget* target, QPointF at, int delta, Qt::KeyboardModifiers modifiers) {
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &wheel);
}

}  // namespace

class PictureViewTest : public QObject {
    Q_OBJECT

    TempFolder shared_;
    std::string bigPath_;  // larger than the view in both directions

private slots:
    void initTestCase() {
        bigPath_ = shared_.file("big.bmp");
        writeFile(bigPath_, bmpBytes(gradient(1700, 1300)));
    }

    // Each halving pixel is the rounded mean of its 2 x 2 block, channel by channel.
    void aHalvingIsTheMeanOfEachBlock_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("RGB") << static_cast<int>(QImage::Format_RGB888);
        QTest::newRow("grey") << static_cast<int>(QImage::Format_Grayscale8);
        QTest::newRow("32-bit") << static_cast<int>(QImage::Format_RGB32);
    }
    void aHalvingIsTheMeanOfEachBlock() {
        QFETCH(int, format);
        const QImage picture = noise(7, 5, static_cast<QImage::Format>(format));
        const QImage half = gui::PicturePyramid::halve(picture);
        QCOMPARE(half.size(), QSize(3, 2));
        QCOMPARE(half.format(), picture.format());
        const int channels = picture.depth() / 8;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3 * channels; ++x) {
                const int a = (x / channels) * 2 * channels + x % channels;
                const int sum = picture.constScanLine(2 * y)[a] + picture.constScanLine(2 * y)[a + channels] +
                                picture.constScanLine(2 * y + 1)[a] + picture.constScanLine(2 * y + 1)[a + channels];
                QCOMPARE(int(half.constScanLine(y)[x]), (sum + 2) / 4);
            }
        }
    }

    void theHalvingsTakeAtMostAThirdMore() {
        const QImage picture = noise(3001, 2003, QImage::Format_RGB888);
        const gui::PicturePyramid pyramid(picture);
        QCOMPARE(pyramid.levels(), 4);  // 1500, 750, 375, 187 wide
        QCOMPARE(pyramid.halving(4).size(), QSize(187, 125));
        QVERIFY(pyramid.bytes() * 3 <= picture.sizeInBytes());
        // The level drawn from keeps at least one of its pixels per device pixel.
        struct Case { double zoom; int level; };
        for (const Case c : {Case{2, 0}, Case{1, 0}, Case{0.75, 0}, Case{0.5, 1}, Case{0.3, 1}, Case{0.25, 2},
                             Case{0.01, 4}}) {
            QCOMPARE(pyramid.levelFor(c.zoom), c.level);
        }
    }

    // Screen and picture positions, both ways, and the box's size, at zooms below and above one.
    void theMappingGoesBothWays_data() {
        QTest::addColumn<double>("zoom");
        for (const double zoom : {0.25, 1.0 / 3, 0.7, 1.0, 3.0, 12.0}) {
            QTest::newRow(qPrintable(QString::number(zoom))) << zoom;
        }
    }
    void theMappingGoesBothWays() {
        QFETCH(double, zoom);
        gui::PictureSurface surface;
        surface.setPicture(noise(301, 203, QImage::Format_RGB888));
        surface.setZoom(zoom);
        const double s = zoom / surface.devicePixelRatioF();
        QCOMPARE(surface.innerSize(), QSize(qCeil(301 * s - 1e-6), qCeil(203 * s - 1e-6)));
        QCOMPARE(surface.size(), surface.innerSize() + QSize(2, 2) * surface.border());
        for (const QPointF p : {QPointF(0, 0), QPointF(137, 59), QPointF(300, 202), QPointF(12.5, 7.5)}) {
            QCOMPARE(surface.pointerPosition(surface.toView(p)),
                     zoom > 1 ? QPointF(std::floor(p.x()), std::floor(p.y())) : p);
        }
        // Above one to one any point inside a pixel's square means that pixel.
        if (zoom > 1) {
            QCOMPARE(surface.pointerPosition(surface.toView(QPointF(40.9, 20.6))), QPointF(40, 20));
        }
    }

    // What is painted at a zoom: the picture's pixels as blocks above one, the halving below, and a
    // rectangle on exactly the pixels it names.
    void paintedPixelsSitWhereTheMappingSays_data() {
        QTest::addColumn<double>("zoom");
        QTest::newRow("3") << 3.0;
        QTest::newRow("1/2") << 0.5;
        QTest::newRow("1/4") << 0.25;
    }
    void paintedPixelsSitWhereTheMappingSays() {
        QFETCH(double, zoom);
        gui::PictureSurface surface;
        const QImage picture = noise(600, 400, QImage::Format_RGB888);
        surface.setPicture(picture);
        surface.setZoom(zoom);
        surface.drawRectangle(8, 12, 40, 36, Qt::red);
        surface.show();
        QImage shown = surface.grab().toImage().convertToFormat(QImage::Format_RGB888);
        const double r = surface.devicePixelRatioF();
        shown.setDevicePixelRatio(1);
        const auto device = [&](QPointF picturePoint) {
            const QPointF at = surface.toView(picturePoint) * r;
            return QPoint(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
        };
        if (zoom > 1) {
            // Every device pixel of a picture pixel's block shows that pixel.
            for (const QPoint p : {QPoint(50, 50), QPoint(119, 79), QPoint(0, 0)}) {
                for (const QPointF inside : {QPointF(0.1, 0.1), QPointF(0.9, 0.9)}) {
                    QCOMPARE(shown.pixelColor(device(QPointF(p) + inside)), picture.pixelColor(p));
                }
            }
            // The rectangle covers its corner pixels' whole blocks, and not their neighbours.
            QCOMPARE(shown.pixelColor(device(QPointF(8.9, 12.9))), QColor(Qt::red));
            QCOMPARE(shown.pixelColor(device(QPointF(40.1, 36.1))), QColor(Qt::red));
            QCOMPARE(shown.pixelColor(device(QPointF(9.1, 13.1))), picture.pixelColor(9, 13));
            QCOMPARE(shown.pixelColor(device(QPointF(41.1, 36.5))), picture.pixelColor(41, 36));
        } else {
            // Drawn from the halving of the zoom's own scale: one of its pixels per device pixel.
            const int level = surface.pyramid().levelFor(zoom);
            QVERIFY(level >= 1);
            const QImage& half = surface.pyramid().halving(level);
            for (const QPoint p : {QPoint(30, 20), QPoint(3, 15)}) {  // away from the rectangle
                const int factor = 1 << level;
                QCOMPARE(shown.pixelColor(device(QPointF(p * factor))), half.pixelColor(p));
            }
            // One device pixel wide sides, on the first and the last pixel of the area.
            QCOMPARE(shown.pixelColor(device(QPointF(8, 20))), QColor(Qt::red));
            QCOMPARE(shown.pixelColor(device(QPointF(20, 36.99))), QColor(Qt::red));
            QVERIFY(shown.pixelColor(device(QPointF(20, 20))) != QColor(Qt::red));
        }
        QCOMPARE(surface.picture(), picture);
    }

    // A drag at any zoom makes the selection that the same picture-pixel corners make one to one, in
    // both directions.
    void aDragGivesTheSameSelectionAtEveryZoom_data() {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("direction");
        for (const char* direction : {"Horz,Vert", "Slant45d"}) {
            for (const double zoom : {0.25, 3.0}) {
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(direction).arg(zoom))) << zoom << direction;
            }
        }
    }
    void aDragGivesTheSameSelectionAtEveryZoom() {
        QFETCH(double, zoom);
        QFETCH(QString, direction);
        ProgramRun run;
        openTrimming(run, bigPath_);
        gui::Form3& form = run.main->trimmingWindow();
        chooseItem(form.Combo2, direction);
        const QPointF from(412, 300);
        const QPointF to(560, 716);
        form.Picture2->setZoom(1);
        drag(form.Picture2, from, to);
        const Cut oneToOne = cutOf(run.session.selection);
        QVERIFY(oneToOne.width > 0);
        form.navigator->zoomAround(zoom, QPointF(form.Picture1->contentsRect().center()));
        QCOMPARE(form.Picture2->zoom(), zoom);
        drag(form.Picture2, QPointF(0, 0), QPointF(7, 7));  // another selection in between
        QVERIFY(!(cutOf(run.session.selection) == oneToOne));
        drag(form.Picture2, from, to);
        QVERIFY2(cutOf(run.session.selection) == oneToOne,
                 qPrintable(describe(cutOf(run.session.selection)) + " against " + describe(oneToOne)));
    }

    // A photograph larger than the view opens whole; a small one opens one to one and sits still in
    // the middle, without scroll bars, and the wheel does not move it.
    void aPhotographOpensWholeAndASmallOneSitsStill() {
        ProgramRun run;
        openTrimming(run, bigPath_);
        gui::Form3& form = run.main->trimmingWindow();
        const QRect inner = form.Picture1->contentsRect();
        QVERIFY(form.Picture2->zoom() < 1);
        // Every pixel in sight (the box's border may fall just outside), one side filling the view.
        const QMargins border(form.Picture2->border(), form.Picture2->border(), form.Picture2->border(),
                              form.Picture2->border());
        QVERIFY(inner.contains(form.Picture2->geometry().marginsRemoved(border)));
        const QSize spare = inner.size() - form.Picture2->innerSize();
        QVERIFY(std::min(spare.width(), spare.height()) <= 2 * form.Picture2->border());
        QVERIFY(!form.HScroll1->isEnabled());
        QVERIFY(!form.VScroll1->isEnabled());

        const std::string small = run.file("small.bmp");
        writeFile(small, bmpBytes(gradient(90, 60)));
        openTrimming(run, small);
        QCOMPARE(form.Picture2->zoom(), 1.0);
        QCOMPARE(form.Picture2->innerSize(), QSize(90, 60) / form.Picture2->devicePixelRatioF());
        QVERIFY(!form.VScroll1->isEnabled());
        const QPoint still = form.Picture2->pos();
        QCOMPARE(still, inner.topLeft() + QPoint(form.horizontalValue(), form.verticalValue()));
        for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier),
                                                      Qt::KeyboardModifiers(Qt::AltModifier)}) {
            sendWheel(form.Picture1, QPointF(inner.center()), -120, modifiers);
            QCOMPARE(form.Picture2->pos(), still);
        }
    }

    // Ctrl+wheel zooms around the pointer; the keys step, fit and show one to one.
    void theWheelAndTheKeysZoom() {
        ProgramRun run;
        openTrimming(run, bigPath_);
        gui::Form3& form = run.main->trimmingWindow();
        const double fitted = form.Picture2->zoom();
        const QPointF pointer = QPointF(form.Picture1->contentsRect().topLeft()) + QPointF(200.0, 150.0);
        const auto underPointer = [&] {
            return form.Picture2->toPicture(form.Picture2->mapFrom(form.Picture1, pointer));
        };
        // One to one the picture is larger than the view both ways: the point under the pointer stays.
        form.navigator->oneToOne();
        QVERIFY(form.horizontalMaximum() < 0 && form.verticalMaximum() < 0);
        const QPointF before = underPointer();
        for (const int delta : {120, 120, 120, -120}) {
            sendWheel(form.Picture1, pointer, delta, Qt::ControlModifier);
            // Within a picture pixel: the box sits on whole logical pixels after each step.
            QVERIFY2(QLineF(underPointer(), before).length() <= 1,
                     qPrintable(QStringLiteral("at %1: %2,%3 against %4,%5").arg(form.Picture2->zoom())
                                    .arg(underPointer().x()).arg(underPointer().y()).arg(before.x()).arg(before.y())));
        }
        QCOMPARE(form.Picture2->zoom(), 2.0);
        // Over the picture box itself as over the viewport.
        sendWheel(form.Picture2, form.Picture2->mapFrom(form.Picture1, pointer), -120, Qt::ControlModifier);
        QCOMPARE(form.Picture2->zoom(), 1.5);
        QVERIFY(QLineF(underPointer(), before).length() <= 1);

        // The keys, with the focus anywhere in the window.
        run.main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(run.main.get()));
        form.Combo1->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), form.Combo1);
        QTest::keyClick(form.Combo1, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(form.Picture2->zoom(), 1.0);
        QTest::keyClick(form.Combo1, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(form.Picture2->zoom(), 1.5);
        QTest::keyClick(form.Combo1, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(form.Combo1, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(form.Picture2->zoom(), 2.0 / 3);
        QTest::keyClick(form.Combo1, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(form.Picture2->zoom(), fitted);
        QVERIFY(form.Picture1->contentsRect().contains(form.Picture2->geometry().marginsRemoved(
            QMargins(form.Picture2->border(), form.Picture2->border(), form.Picture2->border(), form.Picture2->border()))));
    }

    // The view stays where it was when the user switches to the measuring window and back.
    void theScrollPositionSurvivesAWindowSwitch_data() {
        QTest::addColumn<bool>("large");
        QTest::newRow("small picture") << false;
        QTest::newRow("large picture, scrolled") << true;
    }
    void theScrollPositionSurvivesAWindowSwitch() {
        QFETCH(bool, large);
        ProgramRun run;
        const std::string path = run.file("p.bmp");
        writeFile(path, bmpBytes(gradient(large ? 1700 : 100, large ? 1300 : 70)));
        openTrimming(run, path);
        gui::Form3& form = run.main->trimmingWindow();
        if (large) {
            form.navigator->oneToOne();
            form.setHorizontalValue(-333);
            form.setVerticalValue(-222);
        }
        QCoreApplication::processEvents();
        const QPoint before = form.Picture2->pos();
        run.main->showMeasuring();
        QCoreApplication::processEvents();
        run.main->showTrimming();
        QCoreApplication::processEvents();
        QCOMPARE(form.Picture2->pos(), before);
    }

    // A drag that leaves the view at its bottom scrolls it, and the selection follows the pointer.
    void aDragPastTheEdgeScrolls() {
        ProgramRun run;
        openTrimming(run, bigPath_);
        gui::Form3& form = run.main->trimmingWindow();
        form.navigator->oneToOne();
        form.navigator->setEdgeInterval(5);
        form.setVerticalValue(0);
        const QRect inner = form.Picture1->contentsRect();
        sendMouse(form.Picture2, QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton);
        // 40 pixels below the view's bottom edge.
        const QPointF below = form.Picture2->mapFrom(form.Picture1, QPointF(300, inner.bottom() + 40));
        QMouseEvent out(QEvent::MouseMove, below, form.Picture2->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(form.Picture2, &out);
        QTRY_VERIFY(form.verticalValue() < -200);
        const int heightShown = form.Label8->text().trimmed().toInt();
        QVERIFY2(heightShown > inner.height(), qPrintable(form.Label8->text()));
        // Released where the pointer still is, over the picture that moved under it.
        const QPointF pointer = form.Picture2->mapFrom(form.Picture1, QPointF(300, inner.bottom() + 40));
        sendMouse(form.Picture2, QEvent::MouseButtonRelease, form.Picture2->toPicture(pointer), Qt::NoButton);
        const int stopped = form.verticalValue();
        QTest::qWait(30);
        QCOMPARE(form.verticalValue(), stopped);
        QCOMPARE(int(run.session.selection.trimTop), 100);
        QVERIFY(run.session.selection.trimHeight > inner.height());
    }

    // The status line: the pixel under the pointer at every zoom, its value, and the view's zoom.
    void theStatusLineShowsThePixelUnderThePointer() {
        ProgramRun run;
        const std::string colour = run.file("colour.bmp");
        writeFile(colour, bmpBytes(gradient(90, 60)));
        openTrimming(run, colour);
        gui::Form3& form = run.main->trimmingWindow();
        hover(form.Picture2, QPointF(37.5, 21.5));
        QCOMPARE(run.main->pointerStatus->text(), QStringLiteral("Position 37, 21   R 37  G 21  B 200"));
        QCOMPARE(run.main->zoomStatus->text(), QStringLiteral("Zoom 100%"));
        form.navigator->zoomInMiddle(3);
        QCOMPARE(run.main->zoomStatus->text(), QStringLiteral("Zoom 300%"));
        hover(form.Picture2, QPointF(37.9, 21.1));
        QCOMPARE(run.main->pointerStatus->text(), QStringLiteral("Position 37, 21   R 37  G 21  B 200"));
        // Off the picture (on its border) and after leaving it: nothing.
        hover(form.Picture2, QPointF(-0.2, 5));
        QCOMPARE(run.main->pointerStatus->text(), QString());
        hover(form.Picture2, QPointF(1, 1));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(form.Picture2, &leave);
        QCOMPARE(run.main->pointerStatus->text(), QString());

        // A grey picture in the measuring window shows one value.
        Picture grey(30, 20);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x) {
                const auto v = static_cast<std::uint8_t>(x * 8 + y);
                grey.at(x, y) = Pixel{v, v, v};
            }
        }
        const std::string greyPath = run.file("grey.bmp");
        writeFile(greyPath, bmpBytes(grey, 8));
        run.main->showMeasuring();
        gui::Form1& measuring = run.main->measuringWindow();
        run.dialogs.openAnswers.push_back(qt(greyPath));
        measuring.openAction->trigger();
        QCOMPARE(run.main->zoomStatus->text(), QStringLiteral("Zoom 100%"));
        hover(measuring.Picture1, QPointF(12, 7));
        QCOMPARE(run.main->pointerStatus->text(), QStringLiteral("Position 12, 7   Grey 103"));
        QCOMPARE(gui::zoomText(englishCatalogue(), 0.0625), QStringLiteral("Zoom 6.3%"));
    }

    // The measuring view zoomed: the red limit line and the record's points on their pixels.
    void theMeasuringMarkersStayOnTheirPixels() {
        synth::WedgeLook look;
        const synth::RenderedWedge wedge = synth::renderWedge(look);
        const std::string path = shared_.file("wedge.bmp");
        writeFile(path, bmpBytes(wedge.picture));
        ProgramRun run;
        run.main->showMeasuring();
        gui::Form1& form = run.main->measuringWindow();
        run.dialogs.openAnswers.push_back(qt(path));
        form.openAction->trigger();
        form.navigator->zoomInMiddle(3);
        click(form.Command3);
        click(form.Command5);
        QVERIFY(run.session.measure.resolutionShown);
        const int limit = run.session.measure.limitRow;
        const int row = run.session.measure.wedgeTop + 4;
        const int edge = run.session.measure.lineEdges.at(1, row);
        const QImage shown = form.Picture1->grab().toImage();
        const double r = form.Picture1->devicePixelRatioF();
        const auto at = [&](QPointF p) { return (form.Picture1->toView(p) * r).toPoint(); };
        QCOMPARE(shown.pixelColor(at(QPointF(3.5, limit + 0.5))), QColor(255, 0, 0));
        QCOMPARE(shown.pixelColor(at(QPointF(edge + 0.5, row + 0.5))), QColor(255, 128, 0));
        QCOMPARE(shown.pixelColor(at(QPointF(edge + 0.5, row + 0.05))), QColor(255, 128, 0));
        // After Execute the limit line is in view.
        const int limitY = qRound(form.Picture1->toView(QPointF(0, limit + 0.5)).y());
        const int top = form.pictureArea->verticalScrollBar()->value();
        QVERIFY(limitY >= top && limitY < top + form.pictureArea->viewport()->height());
    }
};

}  // namespace lumik::testing

int runPictureViewTests(int argc, char** argv) {
    lumik::testing::PictureViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "picture_view_test.moc"
