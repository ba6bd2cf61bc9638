// MDIForm1: the main window. It frames the trimming and the measuring window, shows the title panel
// until the first mode switch, switches modes, and ends the program.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

#include "core/session/session.h"
#include "gui/shell/dialogs.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;

namespace lumik::gui {

class Form1;
class Form3;
class Form4;
class GuiHost;
class HelpWindow;
class PictureSurface;

// The title panel's layout, all lengths in twips.
struct TitleFontSizes {
    int product = 0;
    int credit = 0;
};
struct TitleLayout {
    double productTop = 0, productHeight = 0, productWidth = 0;
    double creditTop = 0, creditLeft = 0, creditWidth = 0, creditHeight = 0;
    double pictureTop = 0, pictureLeft = 0;
};
// The panel's height after a resize: the outer height less 1050 when the window is taller than
// 1550, else the previous height.
double titlePanelHeight(double outerHeight, double previousPanelHeight);
// The captions' font sizes asked for: floor(height / 300) and floor(height / 500) points.
TitleFontSizes titleFontSizes(double panelHeight);
// The places of the captions and the picture, from the font sizes read back from the captions.
TitleLayout titlePanelLayout(double panelWidth, TitleFontSizes readBack, double pictureWidth);

class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    MDIForm1(Session& session, Dialogs& dialogs, QWidget* parent = nullptr);
    ~MDIForm1() override;

    // Controls, named as in the window's design.
    QWidget* Picture1;  // toolbar
    QPushButton* Command1;  // Trim
    QPushButton* Command3;  // Measure
    QWidget* Picture2;  // title panel
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Picture3;
    QMdiArea* mdiArea;
    QMenu* fileMenu;
    QMenu* infoMenu;
    // The status line: the pixel under the pointer and its value, and the zoom of the view in front.
    QLabel* pointerStatus;
    QLabel* zoomStatus;

    void showTrimming();
    void showMeasuring();
    // Deletes the buffer files, makes startDirectory current again and ends the process at once.
    void shutDown();
    // What ends the process at the end of shutDown (tests replace it).
    void setProcessExit(std::function<void()> exit) { processExit_ = std::move(exit); }

    // The child windows, created on first use.
    Form1& measuringWindow();
    Form3& trimmingWindow();
    bool hasMeasuringWindow() const { return !form1_.isNull(); }
    bool hasTrimmingWindow() const { return !form3_.isNull(); }
    Form4& progressDialog() { return *form4_; }
    GuiHost& guiHost() { return *host_; }

    double titlePanelHeightTwips() const { return panelHeight_; }

    // Keyboard: Ctrl+O opens in the window in front; Alt+F opens its File menu; Esc asks a running
    // operation to stop as Cancel does.
    void openInFront();
    void findWedgesInFront();  // Ctrl+F: "Find wedges" when the trimming window is in front
    void openFileMenu();
    void cancelRunning();
    // F1: the short help with the steps of a measurement, in front of the windows.
    void showHelp();
    HelpWindow* helpWindow() const;
    // The size at which the toolbar and the controls of the window in front are all in sight.
    QSize leastSize() const;
    // Where the program shows the window: the geometry of the last run, else maximised over a
    // normal size that is sensible to return to.
    void showAtRememberedPlace();
    // The keyboard goes to the picture of the window in front (to the window when it shows none), so
    // that its keys work without a click that might start a box.
    void focusPictureInFront();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layoutClientArea();
    void layoutTitlePanel();
    void hideTitlePanel();
    void showMenusOf(const QList<QMenu*>& menus);
    void showOwnMenus();
    void fillWindowList(QMenu* menu);
    QMdiSubWindow* subWindowOf(QWidget* form) const;
    void childClosed();
    void updateLeastSize();
    // The status line follows the pointer and the zoom over a window's picture.
    void followPointer(PictureSurface* surface);
    void showZoomOf(const PictureSurface* surface);

    Session& session_;
    // Every dialog of the windows goes through here and hands the focus back when it is over.
    FocusReturningDialogs focusDialogs_;
    Dialogs& dialogs_;
    std::unique_ptr<GuiHost> host_;
    Form4* form4_;
    QPointer<Form1> form1_;
    QPointer<Form3> form3_;
    QWidget* client_;
    double panelHeight_ = 0;
    bool panelHidden_ = false;
    std::function<void()> processExit_;
    QList<QAction*> windowListActions_;
    QPointer<HelpWindow> help_;
};

}  // namespace lumik::gui
