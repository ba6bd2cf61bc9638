// The picture box: one device pixel per picture pixel, drawings kept over the picture and never
// in it, and only what is needed repainted.
#include <QPainter>
#include <QTest>

#include <filesystem>
#include <vector>

#include "core/picture/bmp_reader.h"
#include "gui/shell/picture_loader.h"
#include "gui/shell/picture_surface.h"
#include "tests/gui/gui_fixture.h"
#include "tests/gui/gui_tests.h"

namespace lumik::testing {
namespace {

// Neighbouring pixels differ by 37 in red along x and by 53 in green along y, both modulo 256, so
// a picture shifted by even one pixel no longer matches. Pixel (10, 10), for example, is (114, 18,
// 20).
QImage pattern(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, QColor((x * 37) % 256, (y * 53) % 256, (x + y) % 256));
        }
    }
    return image;
}

// A surface that counts its paint events and the area they cover.
class CountingSurface : public gui::PictureSurface {
public:
    int paints = 0;
    QRegion painted;

protected:
    // Records the region before handing the event on to the base class, so the surface still
    // paints normally while it is being measured.
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        painted += event->region();
        gui::PictureSurface::paintEvent(event);
    }
};

}  // namespace

// QTest runs the private slots in declaration order and pairs a slot with its _data namesake. Each
// test builds its own surface or folder, so none depends on another. Q_OBJECT in a .cpp file is
// why the .moc is included at the end.
class PictureSurfaceTest : public QObject {
    Q_OBJECT
private slots:
    void showsEveryPicturePixelOnOneDevicePixel() {
        gui::PictureSurface surface;
        const QImage image = pattern(67, 41);
        surface.setPicture(image);
        surface.show();
        const qreal ratio = surface.devicePixelRatioF();
        // QImage equality also compares the pixel format, so the grabbed image must be brought to
        // the RGB888 of pattern() before the comparison.
        QImage shown = surface.grab().toImage().convertToFormat(QImage::Format_RGB888);
        shown.setDevicePixelRatio(1);
        // The border is in logical units, while the grabbed image is indexed in device pixels.
        const int b = qRound(surface.border() * ratio);
        QCOMPARE(shown.copy(b, b, image.width(), image.height()), image);
        // The logical size rounds up so that the last column and row still fit: at a ratio of 1.5,
        // 67 x 41 pixels need 45 x 28.
        QCOMPARE(surface.innerSize(), QSize(qCeil(67 / ratio), qCeil(41 / ratio)));
        // A position on the widget is a position in picture pixels.
        QCOMPARE(surface.picturePosition(QPointF(surface.border(), surface.border()) + QPointF(10, 5)),
                 QPointF(10, 5) * ratio);
    }

    void drawingsStayOverThePictureUntilCleared() {
        gui::PictureSurface surface;
        const QImage image = pattern(40, 30);
        surface.setPicture(image);
        surface.show();
        // The arguments are two opposite corners, both included: the checks below find white at
        // (2, 3) and at (12, 4).
        surface.drawRectangle(2, 3, 12, 4, Qt::white);
        surface.setPoint(20, 20, QColor(255, 128, 0));
        surface.drawSegment(QLineF(5, 25, 35, 25), Qt::red);
        QCOMPARE(surface.picture(), image);
        const qreal ratio = surface.devicePixelRatioF();
        const int b = qRound(surface.border() * ratio);
        QImage shown = surface.grab().toImage();
        QCOMPARE(shown.pixelColor(b + 2, b + 3), QColor(Qt::white));
        QCOMPARE(shown.pixelColor(b + 12, b + 4), QColor(Qt::white));
        QCOMPARE(shown.pixelColor(b + 7, b + 3), QColor(Qt::white));
        QCOMPARE(shown.pixelColor(b + 20, b + 20), QColor(255, 128, 0));
        QCOMPARE(shown.pixelColor(b + 10, b + 25), QColor(Qt::red));
        // Pixel (10, 10) lies clear of all three drawings, so the picture must show through there.
        QCOMPARE(shown.pixelColor(b + 10, b + 10), image.pixelColor(10, 10));
        surface.clearDrawing();
        QCOMPARE(surface.drawingCount(), std::size_t(0));
        shown = surface.grab().toImage().convertToFormat(QImage::Format_RGB888);
        shown.setDevicePixelRatio(1);
        QCOMPARE(shown.copy(b, b, 40, 30), image);
    }

    void aMovingOutlineRepaintsOnlyAlongItsSides() {
        CountingSurface surface;
        surface.setPicture(pattern(800, 600));
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        // Lets the first full paint finish before the region is reset; otherwise the whole 800 x
        // 600 surface would count towards the outline.
        QCoreApplication::processEvents();
        surface.painted = QRegion();
        surface.clearDrawing();
        for (const QLineF& side : {QLineF(100, 100, 700, 100), QLineF(700, 100, 700, 500), QLineF(700, 500, 100, 500),
                                   QLineF(100, 500, 100, 100)}) {
            surface.drawSegment(side, Qt::red);
        }
        QCoreApplication::processEvents();
        // The rectangles of a QRegion do not overlap, so their areas add up without counting a
        // pixel twice. The sides total 2000 pixels in length and the limit is 14640, about seven
        // pixels of width, against 240000 for the inside.
        const qsizetype area = [&] {
            qsizetype sum = 0;
            for (const QRect& r : surface.painted) {
                sum += static_cast<qsizetype>(r.width()) * r.height();
            }
            return sum;
        }();
        QVERIFY(surface.paints >= 1);
        // Four strips a few pixels wide, not the 600 x 400 inside of the outline.
        QVERIFY2(area < 4 * 610 * 6, qPrintable(QString::number(area)));
    }

    void loaderReadsBmpRowsIntoACompactImage_data() {
        QTest::addColumn<int>("bitCount");
        QTest::addColumn<int>("format");
        QTest::newRow("24-bit") << 24 << static_cast<int>(QImage::Format_RGB888);
        QTest::newRow("8-bit grey") << 8 << static_cast<int>(QImage::Format_Grayscale8);
    }
    void loaderReadsBmpRowsIntoACompactImage() {
        QFETCH(int, bitCount);
        QFETCH(int, format);
        TempFolder folder;
        Picture picture(5, 3);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                // The largest value is 4 * 40 + 2 * 7 = 174, which fits a byte, and no two pixels
                // share one, so swapped rows or columns show up. A width of 5 also forces padding,
                // since BMP rows are filled to a multiple of four bytes.
                const auto v = static_cast<std::uint8_t>(x * 40 + y * 7);
                // At 24 bits green becomes 255 - v, making the pixels coloured; at 8 bits all
                // three channels stay equal, as a grey picture needs.
                picture.at(x, y) = Pixel{v, static_cast<std::uint8_t>(bitCount == 24 ? 255 - v : v), v};
            }
        }
        writeFile(folder.file("p.bmp"), bmpBytes(picture, bitCount));
        const QImage image = gui::loadPicture(QString::fromStdString(folder.file("p.bmp")));
        QCOMPARE(static_cast<int>(image.format()), format);
        QCOMPARE(image.size(), QSize(5, 3));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                const Pixel p = picture.at(x, y);
                QCOMPARE(image.pixelColor(x, y), QColor(p.red, p.green, p.blue));
            }
        }
    }

    // Every broken or hostile file of the test data: the loader either refuses it with a reason or shows a
    // picture, and a picture that the core accepts is shown pixel for pixel as the core reads it.
    void loaderShowsWhatTheCoreReadsAndRefusesTheRest() {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(LUMIK_TEST_DATA_DIR)) {
            if (entry.is_regular_file() && entry.path().extension() == ".bmp") files.push_back(entry.path());
        }
        // With too few files found, the loop below could pass having checked next to nothing.
        QVERIFY(files.size() >= 15);
        for (const std::filesystem::path& file : files) {
            const QString name = QString::fromStdString(file.filename().string());
            QString problem;
            const QImage image = gui::loadPicture(QString::fromStdString(file.string()), &problem);
            QVERIFY2(!image.isNull() || !problem.isEmpty(), qPrintable(name));
            bool coreAccepts = false;
            PictureReading reading;
            // The core can refuse in two ways, by leaving accepted false or by throwing FileError;
            // both end with coreAccepts false.
            try {
                reading = readBmpPicture(file.string());
                coreAccepts = reading.accepted;
            } catch (const FileError&) {
            }
            // For a file the core refuses, the check for an image or a reason is all that is
            // asked; the loader may still show it.
            if (!coreAccepts) {
                continue;
            }
            QVERIFY2(!image.isNull(), qPrintable(name + ": " + problem));
            QCOMPARE(image.width(), reading.header.width);
            QCOMPARE(image.height(), reading.header.height);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor shown = image.pixelColor(x, y);
                    QVERIFY2(shown == QColor(reading.red.at(x, y), reading.green.at(x, y), reading.blue.at(x, y)),
                             qPrintable(name + QStringLiteral(" at %1, %2").arg(x).arg(y)));
                }
            }
        }
    }

    void loaderRefusesAFileCutShort() {
        TempFolder folder;
        std::vector<std::uint8_t> bytes = bmpBytes(Picture(10, 10));
        // Takes the bytes off the end, where the pixel rows are, so the header still announces the
        // full 10 x 10 picture.
        bytes.resize(bytes.size() - 60);
        writeFile(folder.file("short.bmp"), bytes);
        QString problem;
        QVERIFY(gui::loadPicture(QString::fromStdString(folder.file("short.bmp")), &problem).isNull());
        QVERIFY(!problem.isEmpty());
    }
};

}  // namespace lumik::testing

// Returns zero when every test passes. The caller must already have created the application
// object, because the tests build widgets.
int runPictureSurfaceTests(int argc, char** argv) {
    lumik::testing::PictureSurfaceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "picture_surface_test.moc"
