// Hostile files through File > Open of the trimming window and of the measuring window: each gives its
// message, takes no memory beyond a small bound, and leaves the photograph shown before, its height,
// its file name and its path as they were; the window stays usable.
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/measurement/measuring_window.h"
#include "gui/shell/progress_dialog.h"
#include "gui/trimming/trimming_window.h"
#include "tests/gui/gui_fixture.h"
#include "tests/support/photo_builder.h"

namespace lumik::testing {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Joins the test data folder set by the build with its hostile subfolder, so the name must be that
// of a file kept there.
std::string reproducer(const char* name) { return std::string(LUMIK_TEST_DATA_DIR) + "/hostile/" + name; }

// The highest resident memory of the process so far, which Linux reports in KiB. This mark does
// not fall when memory is freed, so the difference of two readings shows growth past the earlier
// peak, even if the memory was given back before the second reading.
long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// How each hostile file is made in the test's folder: a reproducer copied under its own name, or
// bytes written, or a FIFO.
enum class Made { reproducer, bytes, fifo };

// The bytes count only for Made::bytes; the other two kinds leave them empty. For a reproducer the
// name serves twice, as the source in the data folder and as the target in the test's folder.
struct Hostile {
    Made made = Made::bytes;
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::string make(const Hostile& hostile, const TempFolder& folder) {
    const std::string path = folder.file(hostile.name);
    if (hostile.made == Made::reproducer) {
        // copy_file throws if the source is missing or the target already exists, so a row whose
        // reproducer is absent fails here rather than passing for a refused file.
        std::filesystem::copy_file(reproducer(hostile.name.c_str()), path);
    } else if (hostile.made == Made::fifo) {
        // Nothing opens the writing end, so a plain blocking open for reading would wait forever.
        // A window that refuses the file has to tell that it is no regular file before it reads.
        mkfifo(path.c_str(), 0600);
    } else {
        writeFile(path, hostile.bytes);
    }
    return path;
}

// A real 40 by 30 bitmap whose header is then overwritten: width is at byte 18 and height at byte
// 22. It claims 20000 x 20000 = 400 million pixels, about 1.2 GB at three bytes each, while the
// pixel data stay those of the small picture.
std::vector<std::uint8_t> lyingBmp() {
    std::vector<std::uint8_t> bytes = bmpBytes(gradient(40, 30));
    put32(bytes, 18, 20000);
    put32(bytes, 22, 20000);
    return bytes;
}

// The chunks are in proper order, but the header claims 30000 x 30000 = 900 million pixels and the
// compressed data unpack to 15 bytes, less than one row of that width. Memory taken on the
// header's word would show in the peak.
std::vector<std::uint8_t> lyingPng() {
    std::vector<std::uint8_t> file = pngSignature();
    appendPngChunk(file, "IHDR", pngHeader(30000, 30000, 8, 0));
    appendPngChunk(file, "IDAT", deflated(std::vector<std::uint8_t>(5 * 3, 0)));
    appendPngChunk(file, "IEND", {});
    return file;
}

// The picture memory a refused file may cost the window: far below what the files claim (0.3 to 3 GB).
constexpr long boundKiB = 64 * 1024;

}  // namespace

class HostileOpenTest : public QObject {
    Q_OBJECT

    static void addRows() {
        // Both window tests share these rows. Values must be streamed in the order and with the
        // exact types of the columns; the enum travels as an int. Only the trimming test reads
        // trimMessages, since the measuring window gives the same single message for every row.
        QTest::addColumn<int>("made");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("trimMessages");
        const QStringList aborted{"Aborted the file opening"};
        const QStringList jpeg{"Aborted by JPEG file opening trouble", "Aborted the file opening"};
        const QStringList png{"Aborted by PNG file opening trouble", "Aborted the file opening"};
        // The row's tag is also the file name, so a failure report names the reproducer.
        const auto reproducerRow = [](const char* name, const QStringList& messages) {
            QTest::newRow(name) << int(Made::reproducer) << QString(name) << QByteArray() << messages;
        };
        reproducerRow("trim_lying_header_60B.bmp", aborted);
        reproducerRow("jpeg_arith_bomb_210B.jpg", jpeg);
        reproducerRow("jpeg_arith_35B_asks_312MB.jpg", jpeg);
        reproducerRow("jpeg_prog_lying_252B.jpg", jpeg);
        reproducerRow("jpeg_12bit.jpg", jpeg);
        QTest::newRow("fifo") << int(Made::fifo) << QString("pipe.bmp") << QByteArray() << aborted;
        const std::vector<std::uint8_t> bmp = lyingBmp();
        QTest::newRow("lying BMP") << int(Made::bytes) << QString("lying.bmp")
                                   << QByteArray(reinterpret_cast<const char*>(bmp.data()), static_cast<qsizetype>(bmp.size()))
                                   << aborted;
        const std::vector<std::uint8_t> lying = lyingPng();
        QTest::newRow("lying PNG") << int(Made::bytes) << QString("lying.png")
                                   << QByteArray(reinterpret_cast<const char*>(lying.data()), static_cast<qsizetype>(lying.size()))
                                   << png;
    }

    // QFETCH reads the row now running, so this works only inside a test function that has a data
    // function.
    static Hostile hostileOfRow() {
        QFETCH(int, made);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        return Hostile{static_cast<Made>(made), name.toStdString(), std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
    }

private slots:
    void trimmingWindowKeepsThePreviousPhotograph_data() { addRows(); }
    void trimmingWindowKeepsThePreviousPhotograph() {
        QFETCH(QStringList, trimMessages);
        ProgramRun run;
        run.main->showTrimming();
        gui::Form3& form = run.main->trimmingWindow();
        const std::string good = run.file("good.bmp");
        writeFile(good, bmpBytes(gradient(40, 30)));
        run.dialogs.openAnswers.push_back(qt(good));
        form.ImageOpen->trigger();
        QVERIFY(run.dialogs.messages.isEmpty());
        // QImage shares its pixels until one side changes, so this copy keeps the old picture even
        // if the window later replaces or redraws its own.
        const QImage shownBefore = form.Picture2->picture();
        QCOMPARE(form.Label6->text(), QStringLiteral("30"));
        QCOMPARE(form.Label10->text(), QStringLiteral(" good.bmp "));

        const std::string hostile = make(hostileOfRow(), run.folder);
        // Read after the good photograph is open and the hostile file made, so their cost is not
        // charged to the refused open.
        const long peakBefore = peakKiB();
        run.dialogs.openAnswers.push_back(qt(hostile));
        form.ImageOpen->trigger();
        QVERIFY2(peakKiB() - peakBefore < boundKiB, qPrintable(QString("peak grew by %1 KiB").arg(peakKiB() - peakBefore)));
        // The list was empty before this open, so the comparison fixes the number and order of
        // messages: a JPEG or PNG row expects its format's message first, then the general one.
        QCOMPARE(run.dialogs.messages, trimMessages);
        QVERIFY(!run.session.shell.operationRunning);
        QVERIFY(!run.main->progressDialog().isVisible());
        QCOMPARE(form.Picture2->picture(), shownBefore);
        QVERIFY(form.Picture2->isVisible());
        QCOMPARE(form.Label6->text(), QStringLiteral("30"));
        QCOMPARE(form.Label10->text(), QStringLiteral(" good.bmp "));
        // The trim further down depends on this path still naming the good file.
        QCOMPARE(run.session.trimSource.trimSourcePath, good);
        QVERIFY(!std::filesystem::exists(run.session.shell.convertedPicturePath));

        // Usable: a trim of the previous photograph goes through to the measuring window.
        run.dialogs.messages.clear();
        // Both corners lie inside the 40 by 30 picture.
        drag(form.Picture2, QPointF(5, 5), QPointF(30, 25));
        click(form.Command3);
        QVERIFY(run.main->measuringWindow().isVisible());
        QCOMPARE(run.main->measuringWindow().Label7->text(), QStringLiteral(" good.bmp "));
    }

    void measuringWindowKeepsThePreviousPicture_data() { addRows(); }
    void measuringWindowKeepsThePreviousPicture() {
        ProgramRun run;
        run.main->showMeasuring();
        gui::Form1& form = run.main->measuringWindow();
        const std::string good = run.file("good.bmp");
        writeFile(good, bmpBytes(gradient(40, 30)));
        run.dialogs.openAnswers.push_back(qt(good));
        form.openAction->trigger();
        QVERIFY(run.dialogs.messages.isEmpty());
        QCOMPARE(form.Label11->text(), QStringLiteral("Acquisition ended"));
        const QImage shownBefore = form.Picture1->picture();
        const QString heightBefore = form.Combo3->currentText();

        const std::string hostile = make(hostileOfRow(), run.folder);
        const long peakBefore = peakKiB();
        run.dialogs.openAnswers.push_back(qt(hostile));
        form.openAction->trigger();
        QVERIFY2(peakKiB() - peakBefore < boundKiB, qPrintable(QString("peak grew by %1 KiB").arg(peakKiB() - peakBefore)));
        // The measuring window shows what its picture loader can show, and nothing here is one.
        QCOMPARE(run.dialogs.messages, QStringList{"Aborted the file opening"});
        QVERIFY(!run.session.shell.operationRunning);
        QCOMPARE(form.Picture1->picture(), shownBefore);
        QCOMPARE(form.Label7->text(), QStringLiteral(" good.bmp "));
        QCOMPARE(form.Combo3->currentText(), heightBefore);
        QCOMPARE(run.session.picture.picturePath, good);
        // The colour planes must still be those of the 40-pixel-wide picture, as well as the image
        // on screen.
        QCOMPARE(run.session.picture.planeRed.columns(), 40);

        // Usable: the previous picture measures as it does in a run that never saw the hostile file.
        run.dialogs.messages.clear();
        click(form.Command3);
        // A second program with its own session and folder, opening the same good file from the
        // first run's folder, which must therefore outlive it. The test asks only that both runs
        // agree in messages, status and result, not that so small a gradient yields a value.
        ProgramRun clean;
        clean.main->showMeasuring();
        gui::Form1& cleanForm = clean.main->measuringWindow();
        clean.dialogs.openAnswers.push_back(qt(good));
        cleanForm.openAction->trigger();
        click(cleanForm.Command3);
        QCOMPARE(run.dialogs.messages, clean.dialogs.messages);
        QCOMPARE(form.Label11->text(), cleanForm.Label11->text());
        QCOMPARE(qt(form.resultText()), qt(cleanForm.resultText()));
    }

    // With nothing shown before, a refused file leaves its name in the label and an empty window, as
    // a failed open always did.
    void withNothingBeforeTheRefusedNameStays() {
        ProgramRun run;
        run.main->showTrimming();
        gui::Form3& form = run.main->trimmingWindow();
        const std::string hostile = make(Hostile{Made::fifo, "pipe.bmp", {}}, run.folder);
        run.dialogs.openAnswers.push_back(qt(hostile));
        form.ImageOpen->trigger();
        QCOMPARE(run.dialogs.messages, QStringList{"Aborted the file opening"});
        QCOMPARE(form.Label10->text(), QStringLiteral(" pipe.bmp "));
        // isHidden() asks about the picture's own state, so a hidden parent window could not make
        // this pass.
        QVERIFY(form.Picture2->isHidden());
    }
};

}  // namespace lumik::testing

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Must come before the first window is built: it moves the settings to a private folder and
    // clears them, so nothing remembered reaches a test.
    lumik::testing::forgetRemembered();
    lumik::testing::HostileOpenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "hostile_open_test.moc"
