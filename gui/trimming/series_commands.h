// SeriesCommands: the trimming window's "Open a series..." and "Save report...". The photographs
// chosen (or those in the folder chosen) are read one by one as lumik chart --arms reads them, the
// progress dialog's bar running over the series; Cancel stops between two cuts and keeps the
// photographs read whole before. The series window then shows them, and a double-click on a row opens
// that photograph here with its wedges found.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "core/session/session.h"
#include "core/shell/host.h"

class QAction;

namespace lumik::gui {

class Dialogs;
class Form3;
class SeriesWindow;

class SeriesCommands : public QObject {
    Q_OBJECT
public:
    // Adds its two commands to the window's File menu.
    SeriesCommands(Form3& form, Session& session, Host& host, Dialogs& dialogs);

    QAction* openSeriesAction;  // "Open a series..."
    QAction* saveReportAction;  // "Save report...", while a series window is open

    // File > Open a series...: the dialog, then readSeries.
    void openSeries();
    // Reads the photographs named (a folder stands for the photographs in it) and shows the series
    // window; the photographs that could not be read are named in one message.
    void readSeries(const QStringList& named);
    // A row of the series window double-clicked: the photograph opened and its wedges found. False
    // when it did not open.
    bool openPhotograph(const std::string& photo);
    SeriesWindow* seriesWindow() const;

private:
    bool busy() const { return session_.shell.operationRunning; }

    Form3& form_;
    Session& session_;
    Host& host_;
    Dialogs& dialogs_;
    QString lastPath_;
    QPointer<SeriesWindow> window_;
};

}  // namespace lumik::gui
