/*
 * Joins the photograph's folder, its base name, the wedge's name if there is one and the suffix
 * into a path.
 */
#include "gui/shell/wedge_origin.h"

#include <QDir>
#include <QFileInfo>

namespace lumik::gui {

QString proposedSavePath(const WedgeOrigin& origin, const QString& suffix) {
    if (origin.photograph.isEmpty()) {
        return {};
    }
    const QFileInfo photograph(origin.photograph);
    // Cuts the last suffix only: "a.b.jpg" gives "a.b".
    QString name = photograph.completeBaseName();
    if (!origin.wedge.isEmpty()) {
        name += QLatin1Char('_') + origin.wedge;
    }
    return QDir(photograph.absolutePath()).filePath(name + QLatin1Char('.') + suffix);
}

}  // namespace lumik::gui
