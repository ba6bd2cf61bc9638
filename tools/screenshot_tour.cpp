// lumik_tour: walks through one measurement in the real windows and saves screenshots of the whole
// screen: the trimming window with a wedge marked, and the measuring window with its result. Run it
// on an X display with a window manager (scripts/screenshots.sh does). Built once for each language
// build, with that build's catalogue: lumik_tour (LumikE) and lumik_tour_ja (LumikJ, whose pictures
// are named with "-ja": trimming-window-ja.png).
//
//   lumik_tour START_FOLDER OUTPUT_FOLDER
//
// START_FOLDER holds tools/ with the cursor icons (the distribution's MainBody). The photograph is
// the rendered chart of the tests' wedge renderer; the dialogs are answered from a script.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QThread>

#include <algorithm>

#include <cstdio>
#include <deque>
#include <filesystem>

#include "app/build_catalogue.h"
#include "core/session/session.h"
#include "gui/app/gui_host.h"
#include "gui/app/main_window.h"
#include "gui/measurement/measuring_window.h"
#include "gui/shell/dialogs.h"
#include "gui/shell/picture_surface.h"
#include "gui/trimming/trimming_window.h"
#include "synth/picture.h"
#include "synth/wedge_renderer.h"
#include "tools/tour_support.h"

using lumik::tour::mouse;
using lumik::tour::screenshot;
using lumik::tour::settle;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: lumik_tour START_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path output = argv[2];
    std::filesystem::create_directories(output);
    lumik::tour::TourProgram program(lumik::buildCatalogue(), argv[1], "lumik_tour");
    lumik::Session& session = program.session;
    lumik::gui::MDIForm1& main = program.main;
    lumik::tour::TourDialogs& dialogs = program.dialogs;
    const std::string suffix = session.catalogue.language == lumik::Language::japanese ? "-ja" : "";
    const auto picture = [&output, &suffix](const char* name) { return output / (name + suffix + ".png"); };

    const lumik::synth::WedgeSheet chart = lumik::synth::renderWedgeSheet();
    const std::string photograph = program.work.file("chart.bmp");
    lumik::synth::writeFile(photograph, lumik::synth::bmpBytes(chart.picture));

    settle(1500);
    bool saved = screenshot(picture("main-window"));

    // Trimming: open the photograph, show the 5-line wedge with vertical lines and drag over it.
    const lumik::synth::SheetWedge& wedge = chart.wedges.front();
    main.showTrimming();
    lumik::gui::Form3& trimming = main.trimmingWindow();
    dialogs.openAnswers.push_back(QString::fromStdString(photograph));
    trimming.ImageOpen->trigger();
    settle(300);
    const QSize viewport = trimming.Picture1->contentsRect().size();
    trimming.setHorizontalValue(std::clamp(viewport.width() / 2 - (wedge.x1 + wedge.x2) / 2, std::min(0, trimming.horizontalMaximum()),
                                           std::max(0, trimming.horizontalMaximum())));
    trimming.setVerticalValue(std::clamp(viewport.height() / 2 - (wedge.y1 + wedge.y2) / 2, std::min(0, trimming.verticalMaximum()),
                                         std::max(0, trimming.verticalMaximum())));
    mouse(trimming.Picture2, QEvent::MouseButtonPress, QPointF(wedge.x1, wedge.y1));
    for (int i = 1; i <= 20; ++i) {
        const double t = i / 20.0;
        mouse(trimming.Picture2, QEvent::MouseMove,
              QPointF(wedge.x1 + (wedge.x2 - wedge.x1) * t, wedge.y1 + (wedge.y2 - wedge.y1) * t));
        settle(10);
    }
    mouse(trimming.Picture2, QEvent::MouseButtonRelease, QPointF(wedge.x2, wedge.y2));
    settle(800);
    saved = screenshot(picture("trimming-window")) && saved;

    // Trim Execute (the save question answered No), then Execute in the measuring window.
    // The progress dialog, caught halfway through the trim.
    int passes = 0;
    main.guiHost().setPumpHook([&] {
        if (++passes == 60) {
            settle(300);
            screenshot(picture("progress-dialog"));
        }
    });
    trimming.Command3->click();
    main.guiHost().setPumpHook({});
    settle(300);
    lumik::gui::Form1& measuring = main.measuringWindow();
    measuring.Command3->click();
    settle(800);
    saved = screenshot(picture("measuring-window")) && saved;
    std::fprintf(stderr, "lumik_tour: result \"%s\"\n", measuring.resultText().c_str());
    return saved ? 0 : 1;
}
