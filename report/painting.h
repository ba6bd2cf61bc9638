// PaintingSession: what a program without windows needs before it draws text on an image, a
// QGuiApplication on the offscreen platform. The command line starts one only when it draws plots.
#pragma once

#include <memory>

namespace lumik::report {

class PaintingSession {
public:
    // Starts the application object unless one is running already.
    PaintingSession();
    ~PaintingSession();
    PaintingSession(const PaintingSession&) = delete;
    PaintingSession& operator=(const PaintingSession&) = delete;

private:
    struct Application;
    std::unique_ptr<Application> application_;
};

}  // namespace lumik::report
