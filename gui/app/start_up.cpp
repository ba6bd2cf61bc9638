/*
 * Starts the program in a fixed order: Qt's translations, the start directory, the work folder
 * check, the buffer paths, then the main window and the event loop. A work folder that fails its
 * check ends the run with exit code 1, before the buffer paths are set or a window is made.
 */
#include "gui/app/start_up.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

#include "core/shell/work_folder.h"
#include "gui/app/main_window.h"
#include "gui/shell/dialogs.h"
#include "gui/shell/qt_texts.h"
#include "gui/shell/qt_translations.h"

namespace lumik::gui {

int runMeasuringProgram(Session& session) {
    const Catalogue& catalogue = session.catalogue;
    installQtTranslations(catalogue.language);
    QtDialogs dialogs(qtText(catalogue, MessageKey::titleName));
    // Recorded before the window exists, because the window's shutDown makes this directory
    // current again.
    session.shell.startDirectory = QDir::currentPath().toStdString();
    const std::string folder = workFolderPath();
    const WorkFolderCheck check = prepareWorkFolder(folder);
    if (!check.usable) {
        // Somebody else's folder, or a link, where the buffers would go: touch nothing and end.
        std::fprintf(stderr, "lumik: %s\n", check.problem.c_str());
        dialogs.message(nullptr, qtText(catalogue, MessageKey::msgWorkFolder) + QLatin1Char('\n') + QString::fromStdString(folder));
        return 1;
    }
    setBufferPaths(session.shell, folder);
    MDIForm1 window(session, dialogs);
    window.showAtRememberedPlace();
    return QApplication::exec();
}

}  // namespace lumik::gui
