// WedgeOrigin: where the wedge a window shows came from, so that what is saved of it proposes a name
// and a folder the tester recognises.
#pragma once

#include <QString>

namespace lumik::gui {

struct WedgeOrigin {
    QString photograph;  // the file as the user chose it (never a buffer file of the work folder)
    QString wedge;       // the wedge's name ("V9"), or empty when the box was drawn by hand
};

// The name a save proposes: "EOS10D_V9.png" in the photograph's folder; "EOS10D.png" without a
// wedge's name; empty without a photograph (the dialog then starts in the folder last used).
QString proposedSavePath(const WedgeOrigin& origin, const QString& suffix);

}  // namespace lumik::gui
