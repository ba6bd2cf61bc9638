// lumik_view_tour: the picture views with a real photograph, for the README. Opens PHOTOGRAPH in the
// trimming window and saves the screen three times: the photograph fitted to the view; zoomed on the
// wedge given by its drag (X1 Y1 X2 Y2, picture pixels, upright direction), with its box and grips;
// and the measuring window after Execute, the limit row in view. Run it on an X display with a window
// manager (scripts/view_screenshots.sh does).
//
//   lumik_view_tour START_FOLDER OUTPUT_FOLDER PHOTOGRAPH X1 Y1 X2 Y2 WEDGE_TYPE
//
// START_FOLDER holds tools/ with the cursor icons; WEDGE_TYPE is the trimming window's wedge item
// ("  9"); the dialogs are answered from a script.
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>

#include "app/build_catalogue.h"
#include "core/session/session.h"
#include "gui/app/main_window.h"
#include "gui/measurement/measuring_window.h"
#include "gui/shell/dialogs.h"
#include "gui/shell/picture_navigator.h"
#include "gui/shell/picture_surface.h"
#include "gui/trimming/trimming_window.h"
#include "tools/tour_support.h"

using lumik::tour::mouse;
using lumik::tour::screenshot;
using lumik::tour::settle;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 9) {
        std::fprintf(stderr, "usage: lumik_view_tour START_FOLDER OUTPUT_FOLDER PHOTOGRAPH X1 Y1 X2 Y2 WEDGE_TYPE\n");
        return 2;
    }
    const std::filesystem::path output = argv[2];
    std::filesystem::create_directories(output);
    const QPointF from(std::atof(argv[4]), std::atof(argv[5]));
    const QPointF to(std::atof(argv[6]), std::atof(argv[7]));
    lumik::tour::TourProgram program(lumik::buildCatalogue(), argv[1], "lumik_view_tour");
    lumik::gui::MDIForm1& main = program.main;
    lumik::tour::TourDialogs& dialogs = program.dialogs;
    settle(1000);

    // The photograph opens whole in the view.
    main.showTrimming();
    lumik::gui::Form3& trimming = main.trimmingWindow();
    dialogs.openAnswers.push_back(QString::fromLocal8Bit(argv[3]));
    trimming.ImageOpen->trigger();
    settle(800);
    bool saved = screenshot(output / "photograph-fitted.png");

    // Zoomed so that the wedge fills the view's height, its box dragged, the pointer resting on it.
    const QRect view = trimming.Picture1->contentsRect();
    const double zoom = 0.9 * view.height() * trimming.Picture2->devicePixelRatioF() / (to.y() - from.y());
    trimming.navigator->zoomAround(zoom, QRectF(view).center());
    trimming.navigator->ensureVisible(QRectF(from, to).adjusted(-20, -20, 20, 20));
    settle(300);
    mouse(trimming.Picture2, QEvent::MouseButtonPress, from);
    for (int i = 1; i <= 20; ++i) {
        const double t = i / 20.0;
        mouse(trimming.Picture2, QEvent::MouseMove, from + (to - from) * t);
        settle(10);
    }
    mouse(trimming.Picture2, QEvent::MouseButtonRelease, to);
    const QPointF middle = (from + to) / 2;
    const QPointF local = trimming.Picture2->toView(middle);
    QMouseEvent hover(QEvent::MouseMove, local, trimming.Picture2->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(trimming.Picture2, &hover);
    settle(800);
    saved = screenshot(output / "wedge-zoomed.png") && saved;

    // Trim Execute (the save question answered No), then Execute: the view shows the limit row.
    trimming.Combo1->setCurrentIndex(trimming.Combo1->findText(QString::fromLocal8Bit(argv[8])));
    trimming.Command3->click();
    settle(300);
    lumik::gui::Form1& measuring = main.measuringWindow();
    measuring.navigator->oneToOne();
    measuring.Command3->click();
    // The evidence window has its own screenshot: it steps aside for this one.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &main && window->isVisible()) {
            window->hide();
        }
    }
    settle(800);
    saved = screenshot(output / "measuring-limit-row.png") && saved;
    std::fprintf(stderr, "lumik_view_tour: result \"%s\"\n", measuring.resultText().c_str());
    return saved ? 0 : 1;
}
