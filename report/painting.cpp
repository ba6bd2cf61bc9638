#include "report/painting.h"

#include <QGuiApplication>

namespace lumik::report {

struct PaintingSession::Application {
    int argc = 1;
    char name[6] = "lumik";
    char* argv[2] = {name, nullptr};
    QGuiApplication application{argc, argv};
};

PaintingSession::PaintingSession() {
    if (QCoreApplication::instance() == nullptr) {
        // No display is needed to draw on an image.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = std::make_unique<Application>();
    }
}

PaintingSession::~PaintingSession() = default;

}  // namespace lumik::report
