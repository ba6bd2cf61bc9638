// What the screenshot tours share: scripted dialogs that answer the open questions in turn, a wait
// that lets the windows paint, a picture of the whole screen, a mouse event at a picture point, and a
// work folder of their own, and the program itself started on that folder.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>

#include "core/session/session.h"
#include "core/shell/work_folder.h"
#include "gui/app/main_window.h"
#include "gui/shell/dialogs.h"
#include "gui/shell/picture_surface.h"

namespace lumik::tour {

class TourDialogs : public gui::Dialogs {
public:
    explicit TourDialogs(std::string program) : program_(std::move(program)) {}
    std::deque<QString> openAnswers;
    void message(QWidget*, const QString& text) override {
        std::fprintf(stderr, "%s: message: %s\n", program_.c_str(), qPrintable(text));
    }
    bool question(QWidget*, const QString&) override { return false; }
    QString openFile(QWidget*, const QString&, const QString&, const QString&) override {
        if (openAnswers.empty()) {
            return {};
        }
        QString answer = openAnswers.front();
        openAnswers.pop_front();
        return answer;
    }
    QString saveFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return {}; }

private:
    std::string program_;
};

// Lets the windows settle and paint for a while.
inline void settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// A picture saved, its path printed as every picture a tour takes is.
inline bool savedPicture(const QPixmap& picture, const std::filesystem::path& path) {
    const bool saved = picture.save(QString::fromStdString(path.string()));
    std::printf("%s\n", path.string().c_str());
    return saved;
}

inline bool screenshot(const std::filesystem::path& path) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? savedPicture(screen->grabWindow(0), path) : savedPicture(QPixmap(), path);
}

// A press, move or release of the left button at a point in picture pixels.
inline void mouse(gui::PictureSurface* surface, QEvent::Type type, QPointF picture) {
    const QPointF local = surface->toView(picture);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, surface->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &event);
}

// A fresh folder for the tour's buffer files and photographs, removed with the object.
class TourFolder {
public:
    std::filesystem::path path() const { return folder_.path().toStdString(); }
    std::string file(const std::string& name) const { return (path() / name).string(); }

private:
    QTemporaryDir folder_;
};

// The program a tour drives: its own work folder for the buffer files, a session whose start folder
// holds tools/ with the cursor icons, scripted dialogs, and the main window shown maximised.
class TourProgram {
public:
    TourProgram(const Catalogue& catalogue, const std::filesystem::path& startFolder, std::string name)
        : session(catalogue), dialogs(std::move(name)), main(started(session, startFolder, work), dialogs) {
        main.setProcessExit([] {});
        main.showMaximized();
    }

    TourFolder work;
    Session session;
    TourDialogs dialogs;
    gui::MDIForm1 main;

private:
    static Session& started(Session& session, const std::filesystem::path& startFolder, const TourFolder& work) {
        session.shell.startDirectory = std::filesystem::absolute(startFolder).string();
        setBufferPaths(session.shell, work.path().string());
        return session;
    }
};

}  // namespace lumik::tour
