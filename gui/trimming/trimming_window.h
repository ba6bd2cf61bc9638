// Form3: the trimming window. Opens a photograph of the chart, shows it at full size in a scrollable
// viewport, takes the direction and the wedge type, lets the user mark the wedge with the mouse, and
// runs Trim Execute.
#pragma once

#include <QColor>
#include <QCursor>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/measurement/wedge_geometry.h"
#include "core/session/session.h"
#include "core/shell/host.h"
#include "core/trimming/selection.h"
#include "core/trimming/trim_settings.h"
#include "gui/shell/wedge_origin.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;

namespace lumik::gui {

class Dialogs;
class Form4;
class PictureNavigator;
class PictureSurface;
class SelectionDialog;
class SelectionHandles;

// A cursor icon file that cannot be read.
class CursorIconMissing : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Form3 : public QWidget {
    Q_OBJECT
public:
    Form3(Session& session, Host& host, Dialogs& dialogs, Form4& progress, QWidget* parent = nullptr);

    // Controls, named as in the window's design.
    QLabel* Label11;
    QLabel* Label10;  // the opened file's name
    QPushButton* Command3;  // Trim Execute
    QLabel* Label4;
    QComboBox* Combo2;  // direction
    QLabel* Label3;
    QComboBox* Combo1;  // wedge type
    QLabel* Label5;
    QLabel* Label6;  // the photograph's height
    QLabel* Label9;
    QLabel* Label2;
    QLabel* Label7;  // selection X
    QLabel* Label1;
    QLabel* Label8;  // selection Y
    QFrame* Picture1;  // the viewport
    PictureSurface* Picture2;  // the picture, inside the viewport
    QWidget* Picture3;  // hidden work surface
    QScrollBar* HScroll1;
    QScrollBar* VScroll1;
    // Zoom and scrolling of Picture2 in the viewport.
    PictureNavigator* navigator;
    // Grips, keys and moves of a finished selection.
    SelectionHandles* handles = nullptr;
    // Menus: they take the main window's menu bar while this window is shown.
    QMenu* ImageFile;
    QAction* ImageOpen;
    QMenu* recentMenu;  // the recent photographs, newest first
    QAction* selectionAction;  // the box's corners as numbers
    QAction* quitAction;  // ends the program as closing the main window does
    QAction* pictsave;  // never visible: Trim Execute runs the save flow
    QMenu* spacerMenu;  // disabled, blank: keeps the information menu apart from File
    QMenu* general;
    QAction* help0;
    QAction* help1;

    // The settings of a trim: this window's wedge type and direction lists, and the measuring window's
    // direction (measuringDirectionText, given by the main window) that a saved cut's provenance names.
    TrimSettings settings() const;
    std::function<std::string()> measuringDirectionText;

    // The trimming window's side of the host.
    std::string wedgeTypeText() const;
    std::string directionText() const;
    std::string fileNameText() const { return fileNameText_; }
    std::string heightText() const;
    void setSelectionTexts(std::string_view x, std::string_view y);
    void setFileNameText(std::string_view text);
    void setHeightText(std::string_view text);
    void removePhotograph();
    PictureSize showPhotograph(const std::string& path);
    void enterLoadingMode();
    void loadingStep(int percent);
    void leaveLoadingMode();
    void clearOutline();
    void drawOutline(const Segment& segment);

    // File > Open.
    void openTrimPicture();
    // Opens a photograph chosen otherwise (a recent one) as File > Open opens the one chosen there.
    void openChosen(const QString& chosen);
    // The direction change: factor, cursor icon, cleared selection. Throws CursorIconMissing when
    // an icon file cannot be read (the rest is done all the same).
    void applyDirection();
    // The user chose a direction from the list (typing into it does not count).
    void directionClicked();
    // Trim Execute.
    void executeTrim();
    // The save flow of the hidden File > Save.
    void savePicture();

    // The viewport's value range as the scroll bars show it: 0 at the bar's left (top) end, the
    // maximum at its right (bottom) end; negative when the picture is larger than the viewport.
    int horizontalMaximum() const { return horizontalMaximum_; }
    int verticalMaximum() const { return verticalMaximum_; }
    // The picture's offset inside the viewport.
    int horizontalValue() const;
    int verticalValue() const;
    void setHorizontalValue(int value);
    void setVerticalValue(int value);

    // The save dialog of this window's file dialog: the filter that the open flow set last.
    std::string askSavePath(std::string_view title);

    // The "Selection" entry: a dialog with the box's corners, whose OK selects the corners typed
    // as a drag between them would. Nothing happens without a photograph or while an operation runs.
    void editSelection();
    // Selects a box given as data, as a drag between its corners would, and shows its cut with its
    // grips. wedgeName names a found wedge's box; it stays the selection's name until the box changes.
    void selectBox(const Selection& selection, const std::string& wedgeName = std::string());
    // The photograph on the screen as the user chose it, and the found wedge the selection is, if any.
    WedgeOrigin origin() const;
    // The dialog while it is shown, else null.
    SelectionDialog* selectionDialog() const;
    // The colour of the 45-degree cut's outline, apart from the drag's red.
    static QColor cutOutlineColour() { return QColor(0, 160, 255); }

signals:
    void closed();
    // Another photograph is on the screen.
    void photographOpened();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A photograph dropped onto the window opens as File > Open would open it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layoutWindow(bool firstStepOnly);
    void computeScrollRanges(bool centre);
    void setScrollRange(QScrollBar* bar, bool& reversed, bool& fits, int& still, int maximum, int viewportInner);
    static int offsetOf(const QScrollBar* bar, bool reversed);
    void moveOffset(QPoint offset);
    void movePicture();
    QCursor loadCursor(const char* iconName) const;
    void pause(double seconds);
    bool busy() const { return session_.shell.operationRunning; }
    void fitFileNameLabel();
    void fillRecentMenu();
    void giveUpWhenCancelled() const;
    Direction windowDirection() const;
    // A double click inside the box opens the Selection entry with the box as it was before the
    // click's first press.
    bool doubleClickedAt(QPointF at);
    // Draws the drag's outline of the selection state again (after it was put back).
    void redrawBox();
    // In the 45-degree direction: the outline of the area that Trim Execute will cut, beside the
    // drag's, and its size under "Trim Area". While dragging, pointer is where the mouse is.
    void showCut(std::optional<QPointF> pointer = std::nullopt);

    Session& session_;
    Host& host_;
    Dialogs& dialogs_;
    Form4& progress_;
    std::string fileNameText_;
    QString lastOpenPath_;
    QString shownPhotograph_;  // the photograph on the screen as chosen (a JPEG's, not its buffer's, path)
    // The found wedge last selected by name, with the selection it made.
    std::string chosenWedge_;
    SelectionState chosenSelection_;
    bool busyPointer_ = false;
    bool loadingCancelled_ = false;  // the loading box was closed: the open gives up  // the busy pointer is up while the loading box is
    QString filter_;
    QString previousDirection_;
    // The selection as it was before the last press on the picture, when it held a box.
    std::optional<SelectionState> boxBeforePress_;
    QPointer<SelectionDialog> selectionDialog_;
    int horizontalMaximum_ = 0;
    int verticalMaximum_ = 0;
    // A negative range is kept in the bar as its size, the bar's value counting the other way.
    bool horizontalReversed_ = false;
    bool verticalReversed_ = false;
    // A picture no larger than the viewport along an axis sits still in its middle: the bar is off
    // and the offset is kept here.
    bool horizontalFits_ = false;
    bool verticalFits_ = false;
    int horizontalStill_ = 0;
    int verticalStill_ = 0;
};

}  // namespace lumik::gui
