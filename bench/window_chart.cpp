// lumik_window_chart: "Find wedges" and "Measure all wedges" of the trimming window on a photograph,
// offscreen, timed as a user sees them: from the command to the boxes drawn over the picture, and
// from the command to the results window shown. Prints one line for each in seconds; bench/windows.sh
// sets them against their bounds and against lumik chart on the same file. Not a test.
//
//   QT_QPA_PLATFORM=offscreen lumik_window_chart START_FOLDER PHOTOGRAPH
//
// START_FOLDER holds tools/ with the cursor icons (the build folder does).
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/session/session.h"
#include "core/shell/work_folder.h"
#include "gui/app/main_window.h"
#include "gui/chart/results_window.h"
#include "gui/trimming/trimming_window.h"
#include "gui/trimming/wedge_finder.h"
#include "tools/tour_support.h"

namespace {

double seconds(qint64 milliseconds) { return static_cast<double>(milliseconds) / 1000.0; }

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumik_window_chart START_FOLDER PHOTOGRAPH\n");
        return 2;
    }
    lumik::tour::TourFolder work;
    lumik::Session session(lumik::englishCatalogue());
    session.shell.startDirectory = std::filesystem::absolute(argv[1]).string();
    lumik::setBufferPaths(session.shell, work.path().string());

    lumik::tour::TourDialogs dialogs("lumik_window_chart");
    dialogs.openAnswers.push_back(QString::fromLocal8Bit(argv[2]));
    lumik::gui::MDIForm1 main(session, dialogs);
    main.setProcessExit([] {});
    main.resize(1600, 1000);
    main.show();
    main.showTrimming();
    lumik::gui::Form3& trimming = main.trimmingWindow();
    QElapsedTimer clock;
    clock.start();
    trimming.ImageOpen->trigger();
    QCoreApplication::processEvents();
    std::printf("open: %.3f s\n", seconds(clock.elapsed()));

    auto* finder = trimming.findChild<lumik::gui::WedgeFinder*>(QStringLiteral("wedgeFinder"));
    if (finder == nullptr) {
        std::fprintf(stderr, "lumik_window_chart: the trimming window has no wedge finder\n");
        return 1;
    }
    // Each command's time runs to the end of the event loop's turn after it: its boxes or its results
    // window painted.
    clock.restart();
    finder->findAction->trigger();
    QCoreApplication::processEvents();
    const qint64 found = clock.elapsed();
    if (finder->wedges().empty()) {
        std::fprintf(stderr, "lumik_window_chart: no wedges found\n");
        return 1;
    }
    std::printf("find wedges: %.3f s (%zu boxes drawn)\n", seconds(found), finder->wedges().size());

    clock.restart();
    finder->measureAllAction->trigger();
    QCoreApplication::processEvents();
    const qint64 measured = clock.elapsed();
    if (finder->resultsWindow() == nullptr) {
        std::fprintf(stderr, "lumik_window_chart: no results window\n");
        return 1;
    }
    std::printf("measure all wedges: %.3f s (the wedges found before)\n", seconds(measured));
    // What a user waits for who asks for Measure all wedges on a photograph just opened: it finds the
    // wedges first.
    std::printf("find and measure all wedges: %.3f s\n", seconds(found + measured));
    return 0;
}
