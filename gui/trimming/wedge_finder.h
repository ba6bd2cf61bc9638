// WedgeFinder: the trimming window's "Find wedges" and "Measure all wedges". It locates the chart in
// the photograph the window shows, draws every wedge's box over the picture, makes a clicked box the
// selection (with its direction and wedge type), and measures every measurable wedge into a results
// window whose rows hand their wedge to the measuring window.
#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

#include <optional>
#include <string>
#include <vector>

#include "core/chart/session_file.h"
#include "core/chart/wedge_road.h"
#include "core/session/session.h"
#include "core/shell/host.h"

class QAction;
class QPainter;
class QWidget;

namespace lumik::gui {

class ChartResultsWindow;
class Dialogs;
class Form3;
class PictureSurface;

class WedgeFinder : public QObject {
    Q_OBJECT
public:
    // Adds its two commands to the window's File menu.
    WedgeFinder(Form3& form, Session& session, Host& host, Dialogs& dialogs);
    ~WedgeFinder() override;

    QAction* findAction;        // "Find wedges", Ctrl+F
    QAction* measureAllAction;  // "Measure all wedges"
    QAction* saveSessionAction;  // "Save session..."
    QAction* openSessionAction;  // "Open session..."

    struct FoundWedge {
        chart::WedgeBox box;
        chart::WedgeVerdict verdict;  // whether its drag can be measured
        chart::CutVerdict cut;        // the cut Measure all wedges gives it
        // The located pose, when Measure all wedges cut it along its axis with the paper beside its
        // lines clean: handed over so cut too.
        std::optional<chart::Pose> cleanBeside;
        // The factor Measure all wedges averaged its cut along the axis by (1: not averaged), and the
        // box of the family it reported: handed over so cut, measured with the height it was measured with.
        int averaged = 1;
        chart::WedgeBox averagedBox;
        // The box of the family Measure all wedges reported when it cut the wedge again with the box's
        // top nearer its lines (the located box's family agreed on no value): handed over as that box.
        std::optional<chart::WedgeBox> shortPaper;
    };

    // Find wedges: true when the chart was found (its boxes are then drawn). A photograph that shows
    // no chart says so; a cancelled search keeps what was found before.
    bool findWedges();
    // Measure all wedges: finds the wedges first when they are not known, cuts and measures every
    // measurable one, and shows the results window.
    void measureAllWedges();

    // The located wedges, while they belong to the photograph on the screen (else none).
    const std::vector<FoundWedge>& wedges() const;
    std::optional<chart::ChartLocation> location() const;
    // The wedge whose box holds a position in picture pixels, the smallest when boxes overlap; -1
    // for none.
    int wedgeAt(QPointF picture) const;
    int wedgeNamed(const std::string& name) const;
    // A click on a box: its direction and wedge type in the window's boxes, its drag as the selection.
    void chooseWedge(int index);
    // A row of the results window double-clicked: the wedge chosen, Trim Execute, and Execute when the
    // wedge is measurable. A wedge cut along its axis is cut again from the photograph into the work
    // folder and that picture opened in the measuring window, as File > Open would, with the wedge
    // type, direction and height it was measured with; then Execute. False when its photograph is no
    // longer the one on the screen or the cut did not reach the measuring window.
    bool handOver(const std::string& name);
    ChartResultsWindow* resultsWindow() const;

    // The work on the photograph on the screen as a session file holds it: the photograph and its
    // fingerprint, the chart found, every box (the found ones and one drawn by hand), the settings and
    // the results of Measure all wedges.
    chart::SessionRecord sessionRecord() const;
    // File > Save session...: the record to a .lumik file.
    void saveSession();
    // File > Open session...: the photograph opened again with its boxes, selection, settings and
    // results; when the photograph is missing or changed it says so and shows the saved results
    // read only (no row hands a wedge over).
    void openSession();
    QWidget* overlay() const { return overlay_; }

    // Draws the boxes over the trimming window's picture.
    void paintOverlay(QPainter& painter) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool current() const;
    void forget();
    bool busy() const { return session_.shell.operationRunning; }
    QString toolTipOf(const FoundWedge& wedge) const;
    bool handOverAxisCut(const chart::WedgeBox& box, const chart::Pose* cleanBeside, int averaged);
    void showSavedResults(const chart::SessionRecord& record, bool readOnly);

    Form3& form_;
    Session& session_;
    Host& host_;
    Dialogs& dialogs_;
    PictureSurface* surface_;
    QWidget* overlay_;
    chart::ChartSearch search_;
    std::optional<chart::ChartLocation> location_;
    std::vector<FoundWedge> wedges_;
    const std::vector<FoundWedge> none_;
    qint64 pictureKey_ = 0;
    std::string sourcePath_;
    // The axis cut last handed to the measuring window: it stays while that window may show it.
    std::string handedAxisCut_;
    QPointer<ChartResultsWindow> results_;
    // The press that may become a click on a box.
    int pressedWedge_ = -1;
    QPointF pressedAt_;
};

}  // namespace lumik::gui
