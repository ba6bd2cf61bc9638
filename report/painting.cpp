#include "report/painting.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <cstdio>

namespace lumik::report {
namespace {

// Qt's notes about the missing desktop (no runtime folder, no display) say nothing about the plots.
void quiet(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "error: %s\n", qPrintable(message));
    }
}

}  // namespace

struct PaintingSession::Application {
    QtMessageHandler previousHandler = qInstallMessageHandler(quiet);
    int argc = 1;
    char name[6] = "lumik";
    char* argv[2] = {name, nullptr};
    QGuiApplication application{argc, argv};
};

PaintingSession::PaintingSession(const std::string& runtimeFolder) {
    if (QCoreApplication::instance() == nullptr) {
        if (!runtimeFolder.empty() && qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtimeFolder));
            runtimeFolderNamed_ = true;
        }
        // No display is needed to draw on an image.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application_ = std::make_unique<Application>();
    }
}

PaintingSession::~PaintingSession() {
    if (application_) {
        const QtMessageHandler previous = application_->previousHandler;
        application_.reset();
        qInstallMessageHandler(previous);
    }
    if (runtimeFolderNamed_) qunsetenv("XDG_RUNTIME_DIR");
}

}  // namespace lumik::report
