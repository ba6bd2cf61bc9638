// lumik_chart_tour: the README's pictures of "Find wedges" and "Measure all wedges". It renders a
// photograph of the whole chart, opens it in the trimming window, finds the wedges, clicks V9's box,
// and takes a picture of the screen; then measures all wedges and takes a picture of the results
// window. Run it on an X display with a window manager (Xvfb with openbox, as scripts/screenshots.sh
// runs the other tour).
//
//   lumik_chart_tour START_FOLDER OUTPUT_FOLDER
//
// START_FOLDER holds tools/ with the cursor icons (the build folder does).
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>

#include "core/session/session.h"
#include "gui/app/main_window.h"
#include "gui/chart/results_window.h"
#include "gui/shell/dialogs.h"
#include "gui/trimming/trimming_window.h"
#include "gui/trimming/wedge_finder.h"
#include "synth/chart_renderer.h"
#include "synth/picture.h"
#include "tools/tour_support.h"

using lumik::tour::screenshot;
using lumik::tour::savedPicture;
using lumik::tour::settle;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumik_chart_tour START_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path output = argv[2];
    std::filesystem::create_directories(output);
    lumik::tour::TourProgram program(lumik::englishCatalogue(), argv[1], "lumik_chart_tour");
    lumik::gui::MDIForm1& main = program.main;
    lumik::tour::TourDialogs& dialogs = program.dialogs;

    // A chart a little smaller than the window's picture, turned by a degree.
    lumik::synth::ChartScene scene = lumik::synth::ChartScene::framed(1500, 1000, 0.95);
    scene.rotation = 1.0;
    scene.blurSigma = 1.0;
    const std::string photograph = program.work.file("chart.bmp");
    lumik::synth::writeFile(photograph, lumik::synth::bmpBytes(lumik::synth::renderChart(scene).picture));

    settle(1000);
    main.showTrimming();
    lumik::gui::Form3& trimming = main.trimmingWindow();
    dialogs.openAnswers.push_back(QString::fromStdString(photograph));
    trimming.ImageOpen->trigger();
    settle(300);

    auto* finder = trimming.findChild<lumik::gui::WedgeFinder*>(QStringLiteral("wedgeFinder"));
    if (finder == nullptr || !finder->findWedges()) {
        std::fprintf(stderr, "lumik_chart_tour: no wedges found\n");
        return 1;
    }
    finder->chooseWedge(finder->wedgeNamed("V9"));
    settle(800);
    bool ok = savedPicture(QGuiApplication::primaryScreen()->grabWindow(0), output / "chart-wedges-found.png");

    finder->measureAllAction->trigger();
    settle(300);
    lumik::gui::ChartResultsWindow* results = finder->resultsWindow();
    if (results == nullptr) {
        std::fprintf(stderr, "lumik_chart_tour: no results window\n");
        return 1;
    }
    results->resize(1400, 640);
    results->move(40, 40);
    results->raise();
    results->activateWindow();
    settle(800);
    ok = savedPicture(results->grab(), output / "chart-results.png") && ok;
    return ok ? 0 : 1;
}
