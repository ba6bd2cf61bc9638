// lumik_window_photograph: a 100-megapixel photograph in the trimming window, offscreen. Opens it
// (and times the first paint of the picture), zooms through the steps, scrolls across it one to one,
// drags a selection over it, and prints the time of each step and the process's peak memory (VmHWM)
// against the photograph's decoded size. Not a test: run it by hand.
//
//   QT_QPA_PLATFORM=offscreen lumik_window_photograph START_FOLDER [PHOTOGRAPH]
//
// START_FOLDER holds tools/ with the cursor icons. Without PHOTOGRAPH a 12240 x 8160 24-bit BMP is
// written into a temporary folder first.
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/session/session.h"
#include "core/shell/work_folder.h"
#include "gui/app/main_window.h"
#include "gui/shell/dialogs.h"
#include "gui/shell/picture_navigator.h"
#include "gui/shell/picture_surface.h"
#include "gui/trimming/trimming_window.h"
#include "synth/picture.h"
#include "tests/support/bmp_builder.h"

namespace {

// Answers the windows' dialogs without a user, since a modal dialog would hold up an unattended
// run. Messages go to the output, questions get no, and a save gets an empty name. An open returns
// path, which main sets before it triggers ImageOpen.
class ScriptDialogs : public lumik::gui::Dialogs {
public:
    QString path;
    void message(QWidget*, const QString& text) override { std::printf("message: %s\n", qPrintable(text)); }
    bool question(QWidget*, const QString&) override { return false; }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override { return path; }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return {}; }
};

// A field of /proc/self/status in MiB ("VmHWM", "VmRSS").
double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line)) {
        // Only a match at the start of the line counts, and the colon in the key rules out fields
        // whose names merely begin the same way.
        if (line.rfind(key, 0) == 0) {
            // stod skips the blanks before the number and stops at the unit, so "VmRSS:   204800
            // kB" gives 200.0.
            return std::stod(line.substr(key.size())) / 1024.0;  // kB
        }
    }
    // Also the answer where /proc/self/status cannot be opened, as the loop then reads no line.
    return 0;
}

// A 24-bit BMP written row by row: a grey ramp with a dark grid, so the picture is not flat.
void writePhotograph(const std::string& path, int width, int height) {
    std::vector<std::uint8_t> header(54, 0);
    // BMP rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 16,
    // while 12240 needs 36720 and takes no padding.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) * 3 + 3) / 4 * 4;
    // The product is formed in 64 bits, but the header fields hold 32, so width and height must
    // keep the file below 4 GiB. The default picture has 299,635,200 bytes of pixels.
    const std::uint64_t dataSize = static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height);
    header[0] = 'B';
    header[1] = 'M';
    lumik::synth::put32(header, 2, static_cast<std::uint32_t>(54 + dataSize));
    // The pixels start after the 14-byte file header and the 40-byte information header.
    lumik::synth::put32(header, 10, 54);
    lumik::synth::put32(header, 14, 40);
    lumik::synth::put32(header, 18, static_cast<std::uint32_t>(width));
    lumik::synth::put32(header, 22, static_cast<std::uint32_t>(height));
    lumik::synth::put16(header, 26, 1);
    lumik::synth::put16(header, 28, 24);
    lumik::synth::put32(header, 34, static_cast<std::uint32_t>(dataSize));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header.data()), 54);
    std::vector<char> row(stride, 0);
    // The height in the header is positive, which in a BMP means the bottom row comes first, so
    // the rows are written from the last to the first.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const bool grid = x % 200 < 3 || y % 200 < 3;
            // The ramp runs from 60 to 239 and the grid lines are 20, so the grid stands out
            // everywhere. Values above 127 may turn negative as char, but the byte written is the
            // same.
            const auto v = static_cast<char>(grid ? 20 : 60 + (x + y) % 180);
            row[static_cast<std::size_t>(3 * x)] = v;
            row[static_cast<std::size_t>(3 * x + 1)] = v;
            row[static_cast<std::size_t>(3 * x + 2)] = v;
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
}

// Takes a point in picture coordinates and converts it to the view's. As Qt expects, a move names
// no button but reports the left one as held, while a release names the left one and reports none
// held. sendEvent calls the handlers directly, so the surface has dealt with the event on return.
void mouse(lumik::gui::PictureSurface* surface, QEvent::Type type, QPointF picture) {
    const QPointF local = surface->toView(picture);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, surface->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &event);
}

struct Steps {
    std::vector<double> milliseconds;
    void add(double ms) { milliseconds.push_back(ms); }
    void print(const char* what) const {
        double sum = 0;
        double worst = 0;
        for (double ms : milliseconds) {
            sum += ms;
            worst = std::max(worst, ms);
        }
        // The sum is divided by the number of steps, so at least one must have been added.
        std::printf("%-34s %5zu steps, mean %7.2f ms, worst %7.2f ms\n", what, milliseconds.size(),
                    sum / static_cast<double>(milliseconds.size()), worst);
    }
};

// The time of the first paint of a widget after the clock started.
class FirstPaint : public QObject {
public:
    // Only a reference to the clock is kept, so the clock must outlive this object and be started
    // before the paint that is to be timed.
    explicit FirstPaint(const QElapsedTimer& clock) : clock_(clock) {}
    // Stays -1 until a paint is seen, which also marks that no later paint may overwrite the time.
    qint64 at = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter sees the event before the widget does, so the time taken is when the first
        // paint begins, not when it ends. The event is then passed on and the widget paints as
        // usual.
        if (event->type() == QEvent::Paint && at < 0) {
            at = clock_.elapsed();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& clock_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // QApplication has already taken Qt's own options out of argc and argv, so what is left are
    // the program's arguments.
    if (argc < 2) {
        std::fprintf(stderr, "usage: lumik_window_photograph START_FOLDER [PHOTOGRAPH]\n");
        return 2;
    }
    // Declared before the session and the windows, so it is destroyed after them; it also serves
    // as the session's buffer folder.
    lumik::testing::TempFolder work;
    std::string photograph;
    if (argc > 2) {
        photograph = argv[2];
    } else {
        photograph = work.file("photograph.bmp");
        QElapsedTimer writing;
        writing.start();
        writePhotograph(photograph, 12240, 8160);
        std::printf("wrote a 12240 x 8160 24-bit BMP (%.1f MiB) in %.2f s\n",
                    static_cast<double>(std::filesystem::file_size(photograph)) / 1048576.0,
                    static_cast<double>(writing.elapsed()) / 1000.0);
    }

    lumik::Session session(lumik::englishCatalogue());
    session.shell.startDirectory = std::filesystem::absolute(argv[1]).string();
    lumik::setBufferPaths(session.shell, work.path().string());
    ScriptDialogs dialogs;
    dialogs.path = QString::fromStdString(photograph);
    lumik::gui::MDIForm1 main(session, dialogs);
    main.setProcessExit([] {});
    main.resize(1600, 1000);
    main.show();
    main.showTrimming();
    // Lets the windows do their pending layout and painting first, so that the baseline includes
    // their cost and not only that of creating them.
    QCoreApplication::processEvents();
    const double baseline = statusMiB("VmRSS");
    std::printf("windows shown: VmRSS %.1f MiB, VmHWM %.1f MiB\n", baseline, statusMiB("VmHWM"));

    lumik::gui::Form3& trimming = main.trimmingWindow();
    // How long the event loop went without a turn while the photograph opened: the window's freeze.
    QElapsedTimer sinceTurn;
    qint64 longestWithoutTurn = 0;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    // The slot runs only when the event loop turns, so the time between two calls is a stretch
    // without a turn. An idle loop still shows about 5 ms, the timer's interval.
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        longestWithoutTurn = std::max(longestWithoutTurn, sinceTurn.elapsed());
        sinceTurn.restart();
    });
    QElapsedTimer clock;
    FirstPaint firstPaint(clock);
    // The filter has to be in place before the open is triggered, or the first paint could pass
    // unseen.
    trimming.Picture2->installEventFilter(&firstPaint);
    clock.start();
    sinceTurn.start();
    heartbeat.start();
    // The heartbeat can beat during this call only where the open itself lets the event loop turn;
    // otherwise the whole open counts as one stretch.
    trimming.ImageOpen->trigger();
    heartbeat.stop();
    // Delivers a paint that the open has only scheduled, before the filter is taken off again.
    QCoreApplication::processEvents();
    trimming.Picture2->removeEventFilter(&firstPaint);
    std::printf("open to the first paint of the picture: %lld ms (zoom %.4f, pyramid %d levels, %.1f MiB)\n",
                static_cast<long long>(firstPaint.at), trimming.Picture2->zoom(), trimming.Picture2->pyramid().levels(),
                static_cast<double>(trimming.Picture2->pyramid().bytes()) / 1048576.0);
    // The stretch after the last beat has no beat to close it, so it is added here; without this
    // an open that never turned the loop would report 0.
    longestWithoutTurn = std::max(longestWithoutTurn, sinceTurn.elapsed());
    const double openSeconds = static_cast<double>(clock.elapsed()) / 1000.0;
    std::printf("longest stretch without an event-loop turn during the open: %lld ms\n",
                static_cast<long long>(longestWithoutTurn));
    const QImage& picture = trimming.Picture2->picture();
    const double decoded = static_cast<double>(picture.sizeInBytes()) / 1048576.0;
    std::printf("open (with the up-to-one-second progress fill): %.2f s; picture %d x %d, format %d, decoded %.1f MiB\n",
                openSeconds, picture.width(), picture.height(), static_cast<int>(picture.format()), decoded);
    std::printf("after the open: VmRSS %.1f MiB, VmHWM %.1f MiB\n", statusMiB("VmRSS"), statusMiB("VmHWM"));

    // The halvings alone, made once more: what the open spends on them.
    clock.restart();
    // This second pyramid lives until main returns, so the memory it holds counts in the final
    // peak as well.
    const lumik::gui::PicturePyramid halvings(picture);
    std::printf("halvings of the picture: %lld ms (%d levels)\n", static_cast<long long>(clock.elapsed()), halvings.levels());

    // Zoom steps about the middle, from the fitted view to 4 x and back, each with its repaint; then a
    // full repaint of the view at a few zooms.
    Steps zoomIn;
    Steps zoomOut;
    // The loop ends only when the steps reach 4, so stepIn must be able to get there. Each time
    // covers the step and the repaint that processEvents delivers.
    while (trimming.Picture2->zoom() < 4) {
        clock.restart();
        trimming.navigator->stepIn();
        QCoreApplication::processEvents();
        zoomIn.add(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    // The fitted zoom is read back here because it depends on the window and picture sizes; it is
    // where the steps out have to stop.
    trimming.navigator->fit();
    const double fitted = trimming.Picture2->zoom();
    trimming.navigator->zoomInMiddle(4);
    QCoreApplication::processEvents();
    // Repeated steps may land a rounding error above the fitted zoom. The margin accepts that: for
    // a fitted zoom of 0.12 the loop stops at 0.120012 or below.
    while (trimming.Picture2->zoom() > fitted * 1.0001) {
        clock.restart();
        trimming.navigator->stepOut();
        QCoreApplication::processEvents();
        zoomOut.add(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    zoomIn.print("zoom step in and repaint:");
    zoomOut.print("zoom step out and repaint:");
    for (const double zoom : {fitted, 0.25, 0.5, 1.0, 3.0}) {
        trimming.navigator->zoomInMiddle(zoom);
        // The repaint caused by the zoom change is done here, outside the timing, so that it does
        // not fall into the first of the ten measurements.
        QCoreApplication::processEvents();
        Steps repaints;
        for (int i = 0; i < 10; ++i) {
            clock.restart();
            // repaint() paints at once, whereas update() would only schedule a paint and let Qt
            // merge several into one.
            trimming.Picture2->repaint();
            repaints.add(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        }
        char what[64];
        std::snprintf(what, sizeof what, "whole view repaint at zoom %.3f:", zoom);
        repaints.print(what);
    }
    trimming.navigator->oneToOne();
    QCoreApplication::processEvents();

    Steps scrolling;
    // The 61 positions run along a diagonal: the horizontal value goes from 0 to its maximum while
    // the vertical one goes from its maximum back to 0, so both directions change in each step.
    for (int i = 0; i <= 60; ++i) {
        clock.restart();
        trimming.setHorizontalValue(trimming.horizontalMaximum() * i / 60);
        trimming.setVerticalValue(trimming.verticalMaximum() * (60 - i) / 60);
        QCoreApplication::processEvents();
        scrolling.add(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    scrolling.print("scroll step and repaint:");

    // A drag across much of the visible part, the outline following every move.
    trimming.setHorizontalValue(trimming.horizontalMaximum() / 2);
    trimming.setVerticalValue(trimming.verticalMaximum() / 2);
    QCoreApplication::processEvents();
    // The negated scroll values are taken as the picture coordinates of the view's corner, which
    // holds at the one-to-one zoom set above. The drag starts 20 pixels inside it.
    const QPointF origin(-trimming.horizontalValue() + 20.0, -trimming.verticalValue() + 20.0);
    Steps moves;
    mouse(trimming.Picture2, QEvent::MouseButtonPress, origin);
    // The 200 moves of 4 across and 3 down end at (800, 600) from the origin, the same point where
    // the button is released.
    for (int i = 1; i <= 200; ++i) {
        clock.restart();
        mouse(trimming.Picture2, QEvent::MouseMove, origin + QPointF(4.0 * i, 3.0 * i));
        QCoreApplication::processEvents();
        moves.add(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    mouse(trimming.Picture2, QEvent::MouseButtonRelease, origin + QPointF(800, 600));
    moves.print("selection move and repaint:");
    std::printf("selection: %d x %d at (%d, %d)\n", session.selection.trimWidth, session.selection.trimHeight,
                session.selection.trimLeft, session.selection.trimTop);

    // VmHWM is a high-water mark that does not fall when memory is freed, so it covers the whole
    // run, the writing of the photograph included.
    const double peak = statusMiB("VmHWM");
    std::printf("peak VmHWM %.1f MiB = %.2f x the decoded picture (%.1f MiB); %.1f MiB above the empty windows\n", peak,
                peak / decoded, decoded, peak - baseline);
    return 0;
}
