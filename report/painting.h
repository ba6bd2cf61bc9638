// PaintingSession: what a program without windows needs before it draws text on an image, a
// QGuiApplication on the offscreen platform. The command line starts one only when it draws plots.
#pragma once

#include <memory>
#include <string>

namespace lumik::report {

class PaintingSession {
public:
    // Starts the application object unless one is running already. When the desktop names no runtime
    // folder (XDG_RUNTIME_DIR), Qt would make one of its own in the temporary folder and leave it
    // there: runtimeFolder, a private folder the caller removes, is named instead.
    explicit PaintingSession(const std::string& runtimeFolder = {});
    ~PaintingSession();
    PaintingSession(const PaintingSession&) = delete;
    PaintingSession& operator=(const PaintingSession&) = delete;

private:
    struct Application;
    std::unique_ptr<Application> application_;
    bool runtimeFolderNamed_ = false;
};

}  // namespace lumik::report
