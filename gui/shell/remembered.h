// What the windows remember across runs, kept with QSettings under "Lumik": the folder of the last
// file chosen in a file dialog, the recent photographs, and the main window's geometry.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

namespace lumik::gui {

class Remembered {
public:
    // How many recent photographs File lists.
    static constexpr int recentCount = 6;

    // The folder of the last file chosen in any file dialog; empty when none was chosen yet or the
    // folder is gone.
    static QString lastFolder();
    // Remembers the folder of a chosen file (an empty path changes nothing).
    static void rememberChosenFile(const QString& path);

    // The recent photographs, newest first, at most recentCount, each once.
    static QStringList recentPhotographs();
    static void addRecentPhotograph(const QString& path);

    static QByteArray mainWindowGeometry();
    static void setMainWindowGeometry(const QByteArray& geometry);
};

// Where a window whose frame lay at `frame` goes on a screen whose free room is `available`: where it
// was when it fits; else no larger than the room and moved wholly into it, so that a place saved on a
// larger screen (or grown past this one) never opens with its title bar or its edges out of reach.
QRect fittedToScreen(const QRect& frame, const QRect& available);

}  // namespace lumik::gui
