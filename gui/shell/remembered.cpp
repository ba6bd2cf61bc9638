/*
 * Reads and writes a few values in a per-user INI file, and fits a saved window frame to a screen.
 * The static methods share no state in memory: each opens the store anew, so a value set by one is
 * what the next one reads. The recent list is cleaned when it is read, and adding a photograph
 * starts from that cleaned list.
 */
#include "gui/shell/remembered.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace lumik::gui {
namespace {

QSettings store() { return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Lumik"), QStringLiteral("Lumik")); }

const QString lastFolderKey = QStringLiteral("files/lastFolder");
const QString recentKey = QStringLiteral("files/recentPhotographs");
const QString geometryKey = QStringLiteral("mainWindow/geometry");

}  // namespace

QString Remembered::lastFolder() {
    const QString folder = store().value(lastFolderKey).toString();
    // The folder is checked at each reading, since it may have been deleted or its drive removed
    // after it was stored.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void Remembered::rememberChosenFile(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    QSettings settings = store();
    settings.setValue(lastFolderKey, QFileInfo(path).absolutePath());
}

QStringList Remembered::recentPhotographs() {
    QStringList recent = store().value(recentKey).toStringList();
    // The stored list is not relied on: empty entries, repeats and whatever exceeds recentCount
    // are dropped.
    recent.removeAll(QString());
    recent.removeDuplicates();
    while (recent.size() > recentCount) {
        recent.removeLast();
    }
    return recent;
}

void Remembered::addRecentPhotograph(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    // Made absolute so that one file named by a relative and by a full path is a single entry.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList recent = recentPhotographs();
    // Removing before prepending moves a known path to the front: A, B, C with C added becomes C,
    // A, B.
    recent.removeAll(absolute);
    recent.prepend(absolute);
    while (recent.size() > recentCount) {
        recent.removeLast();
    }
    QSettings settings = store();
    settings.setValue(recentKey, recent);
}

QByteArray Remembered::mainWindowGeometry() { return store().value(geometryKey).toByteArray(); }

void Remembered::setMainWindowGeometry(const QByteArray& geometry) {
    QSettings settings = store();
    settings.setValue(geometryKey, geometry);
}

QRect fittedToScreen(const QRect& frame, const QRect& available) {
    if (available.isEmpty() || available.contains(frame)) {
        return frame;
    }
    // Bounding the size first keeps the upper limits below from falling under the lower ones,
    // which std::clamp requires.
    const QSize size = frame.size().boundedTo(available.size());
    // QRect::right() is left + width - 1, hence the + 1: with free room 0 to 1919, a frame 800
    // wide at 1800 moves to 1120.
    const int left = std::clamp(frame.left(), available.left(), available.right() + 1 - size.width());
    const int top = std::clamp(frame.top(), available.top(), available.bottom() + 1 - size.height());
    return QRect(QPoint(left, top), size);
}

}  // namespace lumik::gui
