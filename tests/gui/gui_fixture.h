// What the window tests share: scripted dialogs, a main window in a private work folder whose
// process exit is caught, and mouse and menu helpers.
#pragma once

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/chart/chart_locator.h"
#include "core/session/session.h"
#include "core/shell/work_folder.h"
#include "gui/app/gui_host.h"
#include "gui/app/main_window.h"
#include "gui/shell/dialogs.h"
#include "gui/shell/picture_surface.h"
#include "gui/trimming/trimming_window.h"
#include "gui/trimming/wedge_finder.h"
#include "tests/support/bmp_builder.h"

namespace lumik::testing {

// Dialogs answered from a script; everything shown is recorded.
class ScriptedDialogs : public gui::Dialogs {
public:
    QStringList messages;
    QStringList reasons;  // one for each message, empty when none was given
    QStringList questions;
    bool answerYes = false;
    std::deque<QString> openAnswers;  // an empty queue answers as a cancelled dialog
    QString saveAnswer;
    QStringList openFilters;
    QStringList openTitles;
    QStringList saveFilters;
    QStringList saveTitles;
    QStringList saveSuffixes;
    QStringList saveProposals;
    std::function<void()> whileMessageShown;  // runs inside each message box, as the user would act
    std::function<void()> whileDialogShown;   // runs inside every dialog, as a real dialog takes the focus

    void message(QWidget* parent, const QString& text) override { messageWithReason(parent, text, QString()); }
    void messageWithReason(QWidget*, const QString& text, const QString& reason) override {
        messages << text;
        reasons << reason;
        if (whileDialogShown) {
            whileDialogShown();
        }
        if (whileMessageShown) {
            whileMessageShown();
        }
    }
    bool question(QWidget*, const QString& text) override {
        questions << text;
        if (whileDialogShown) {
            whileDialogShown();
        }
        return answerYes;
    }
    QString openFile(QWidget*, const QString& title, const QString& filter, const QString&) override {
        openTitles << title;
        openFilters << filter;
        if (whileDialogShown) {
            whileDialogShown();
        }
        if (openAnswers.empty()) {
            return {};
        }
        QString answer = openAnswers.front();
        openAnswers.pop_front();
        return answer;
    }
    // The series' open dialog answers with seriesAnswers (empty: cancelled).
    QStringList seriesAnswers;
    QStringList openSeries(QWidget*, const QString& title, const QString& filter, const QString&) override {
        openTitles << title;
        openFilters << filter;
        if (whileDialogShown) {
            whileDialogShown();
        }
        return std::exchange(seriesAnswers, {});
    }
    QString saveFile(QWidget*, const QString& title, const QString& filter, const QString& suffix,
                     const QString& proposed) override {
        saveTitles << title;
        saveFilters << filter;
        saveSuffixes << suffix;
        saveProposals << proposed;
        if (whileDialogShown) {
            whileDialogShown();
        }
        return saveAnswer;
    }
};

// What the windows remember across runs goes to a private folder for the whole test process, never
// to the user's settings; forgetRemembered() starts a test from nothing remembered.
inline void keepSettingsApart() {
    static QTemporaryDir folder;
    static const bool set = [] {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        return true;
    }();
    (void)set;
}

inline void forgetRemembered() {
    keepSettingsApart();
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Lumik"), QStringLiteral("Lumik")).clear();
}

// One run of the program: a session, a private work folder, the main window with its exit caught.
struct ProgramRun {
    TempFolder folder;
    Session session;
    ScriptedDialogs dialogs;
    std::unique_ptr<gui::MDIForm1> main;
    int exits = 0;

    explicit ProgramRun(const std::string& startDirectory = LUMIK_TEST_START_DIRECTORY)
        : ProgramRun(englishCatalogue(), startDirectory) {}

    // A run of the build whose catalogue is given.
    explicit ProgramRun(const Catalogue& catalogue, const std::string& startDirectory = LUMIK_TEST_START_DIRECTORY)
        : session(catalogue) {
        keepSettingsApart();
        session.shell.startDirectory = startDirectory;
        setBufferPaths(session.shell, folder.path().string());
        main = std::make_unique<gui::MDIForm1>(session, dialogs);
        main->setProcessExit([this] { ++exits; });
        main->resize(1200, 900);
        main->show();
    }

    gui::GuiHost& host() { return main->guiHost(); }
    std::string file(const std::string& name) const { return folder.file(name); }
};

// The trimming window's wedge finder.
inline gui::WedgeFinder& finderOf(ProgramRun& run) {
    auto* finder = run.main->trimmingWindow().findChild<gui::WedgeFinder*>(QStringLiteral("wedgeFinder"));
    if (finder == nullptr) {
        throw std::runtime_error("the trimming window has no wedge finder");
    }
    return *finder;
}

// A found wedge's box by its name.
inline const chart::WedgeBox& boxNamed(const gui::WedgeFinder& finder, const std::string& name) {
    const int index = finder.wedgeNamed(name);
    if (index < 0) {
        throw std::runtime_error("no box named " + name);
    }
    return finder.wedges()[static_cast<std::size_t>(index)].box;
}

// Mouse events on a picture surface at picture pixels, with the left button held between press and
// release, as a drag sends them.
inline QPointF widgetPoint(const gui::PictureSurface* surface, QPointF picture) { return surface->toView(picture); }

inline void sendMouse(gui::PictureSurface* surface, QEvent::Type type, QPointF picture, Qt::MouseButtons held) {
    const QPointF local = widgetPoint(surface, picture);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, surface->mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &event);
}

// A click at a point of the picture.
inline void clickAt(gui::PictureSurface* surface, QPointF picture) {
    sendMouse(surface, QEvent::MouseButtonPress, picture, Qt::LeftButton);
    sendMouse(surface, QEvent::MouseButtonRelease, picture, Qt::NoButton);
}

// The middle of a located box, in picture pixels.
inline QPointF centreOf(const chart::WedgeBox& box) {
    QPointF sum;
    for (const chart::PixelPoint& p : box.outline) {
        sum += QPointF(p.x, p.y);
    }
    return sum / 4;
}

inline void drag(gui::PictureSurface* surface, QPointF from, QPointF to, int steps = 8) {
    sendMouse(surface, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        sendMouse(surface, QEvent::MouseMove, from + (to - from) * (static_cast<double>(i) / steps), Qt::LeftButton);
    }
    sendMouse(surface, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The user picks an item of a combo box's list: its text changes and the choice handler runs (typing
// into the box runs no handler).
inline void chooseItem(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

inline void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

// A picture whose pixels tell where they are: red = column, green = row (both modulo 256).
inline Picture gradient(int width, int height) {
    Picture picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.at(x, y) = Pixel{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 200};
        }
    }
    return picture;
}

}  // namespace lumik::testing
