// lumik_series_tour: the README's pictures of the series window. It reads the photographs of a folder
// through the trimming window's "Open a series..." and takes a picture of the window's table, then of
// its plots. Run it on an X display with a window manager (scripts/report_screenshots.sh does).
//
//   lumik_series_tour START_FOLDER OUTPUT_FOLDER PHOTOGRAPH_FOLDER
//
// START_FOLDER holds tools/ with the cursor icons (the build folder does).
#include <QApplication>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include <cstdio>
#include <filesystem>

#include "core/session/session.h"
#include "gui/app/main_window.h"
#include "gui/chart/series_window.h"
#include "gui/trimming/series_commands.h"
#include "gui/trimming/trimming_window.h"
#include "tools/tour_support.h"

using lumik::tour::savedPicture;
using lumik::tour::settle;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: lumik_series_tour START_FOLDER OUTPUT_FOLDER PHOTOGRAPH_FOLDER\n");
        return 2;
    }
    const std::filesystem::path output = argv[2];
    std::filesystem::create_directories(output);
    lumik::tour::TourProgram program(lumik::englishCatalogue(), argv[1], "lumik_series_tour");
    lumik::gui::MDIForm1& main = program.main;
    settle(800);
    main.showTrimming();
    auto* commands = main.trimmingWindow().findChild<lumik::gui::SeriesCommands*>(QStringLiteral("seriesCommands"));
    if (commands == nullptr) {
        std::fprintf(stderr, "lumik_series_tour: no series commands\n");
        return 1;
    }
    commands->readSeries({QString::fromLocal8Bit(argv[3])});
    lumik::gui::SeriesWindow* window = commands->seriesWindow();
    if (window == nullptr) {
        std::fprintf(stderr, "lumik_series_tour: no series window\n");
        return 1;
    }
    window->resize(1400, 620);
    window->move(40, 40);
    window->raise();
    window->activateWindow();
    settle(800);
    bool ok = savedPicture(window->grab(), output / "series-window.png");
    window->tabs->setCurrentIndex(1);
    window->resize(1000, 900);
    settle(800);
    ok = savedPicture(window->grab(), output / "series-plots.png") && ok;
    return ok ? 0 : 1;
}
