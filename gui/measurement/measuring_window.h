// Form1: the measuring window. Shows the wedge picture, holds the three measurement settings, and
// starts the wedge scan, the detection record and Regenerate.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>

#include "core/measurement/evidence.h"
#include "core/measurement/measure_settings.h"
#include "core/session/session.h"
#include "core/shell/host.h"
#include "gui/shell/fitting_label.h"
#include "gui/shell/wedge_origin.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QScrollArea;

namespace lumik::gui {

class Dialogs;
class EvidenceView;
class PictureNavigator;
class PictureSurface;

class Form1 : public QWidget {
    Q_OBJECT
public:
    Form1(Session& session, Host& host, Dialogs& dialogs, QWidget* parent = nullptr);

    // Controls, named as in the window's design.
    QLabel* Label6;
    QLabel* Label7;  // fileNameLabel
    QLabel* Label3;
    QComboBox* Combo1;
    QLabel* Label4;
    QComboBox* Combo2;
    QLabel* Label5;
    QComboBox* Combo3;
    QLabel* Label9;
    FittingLabel* Label10;  // resultLabel
    QLabel* flagLabel;   // the flags of the shown value, under the result
    QLabel* heightNote;  // asks for the photograph's height when an open could not tell it
    QPushButton* Command3;
    QPushButton* Command5;
    QPushButton* Command1;
    QPushButton* Command2;  // "Acquisition", never shown
    QLabel* Label8;
    QLabel* Label11;  // statusLabel
    QCheckBox* Check1;
    PictureSurface* Picture1;
    QScrollArea* pictureArea;  // lets a picture larger than the window scroll
    PictureNavigator* navigator;  // zoom and scrolling of Picture1
    // Menus: they take the main window's menu bar while this window is shown.
    QMenu* fileMenu;
    QAction* openAction;
    QAction* saveEvidenceAction;
    QAction* quitAction;  // ends the program as closing the main window does
    QMenu* spacerMenu;
    QMenu* infoMenu;

    // What the core writes and reads (the measuring window's side of the host).
    void setStatus(MessageKey key);
    const std::string& resultText() const { return resultText_; }
    // What Execute measures with: the three setting lists, each read by its parser.
    MeasureSettings settings() const;
    // The direction list as it reads.
    std::string directionText() const;
    void setResultText(std::string_view text);
    void setResultFontSize(double points);
    void setFileNameText(std::string_view text);
    // The direction box as trimming writes it.
    void setDirectionText(std::string_view text);
    // Shows the file in Picture1; throws std::runtime_error when it cannot be shown.
    void showPicture(const std::string& path);
    void setSettingsEnabled(bool enabled);

    // The window's commands.
    void openPicture();        // File > Open
    void executeMeasurement();  // Execute
    void showDetectionRecord();  // DetRcrd
    void regenerate();         // Regenerate
    void directionClicked();   // a direction chosen from the list
    void saveEvidence();       // File > Save evidence...

    // The evidence of the last Execute and its view (created with the first plot).
    const Evidence& evidence() const { return evidence_; }
    EvidenceView* evidenceView() const { return evidenceView_; }
    // Where the wedge on the screen came from: its saves propose names after it.
    const WedgeOrigin& origin() const { return origin_; }
    void setOrigin(WedgeOrigin origin) { origin_ = std::move(origin); }
    // Whether the height box is marked as needing the photograph's height.
    bool heightHighlighted() const { return heightHighlighted_; }

signals:
    // The window was closed; the main window forgets it.
    void closed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layoutPictureArea();
    // The photograph, wedge, settings, date and version the evidence belongs to, in one line.
    QString evidenceHeading() const;
    // The evidence window is made no narrower than this to stay clear of the result and Execute.
    static constexpr int leastEvidenceWidth = 320;
    void placeBesideMainWindow(QWidget* window) const;
    void showLimitRow();
    void fitFileNameLabel();
    void showFlags(const std::vector<TrustCode>& flags);
    // After File > Open: the provenance beside the picture fills the settings, or the height box asks
    // for the photograph's height.
    void takeProvenance(const std::string& path);
    void highlightHeight(MessageKey note, const QString& detail);
    void clearHeightHighlight();
    bool busy() const { return session_.shell.operationRunning; }

    Session& session_;
    Host& host_;
    Dialogs& dialogs_;
    std::string resultText_;
    std::string fileNameText_;
    QString lastOpenPath_;
    QString previousDirection_;
    Evidence evidence_;
    bool evidenceTaken_ = false;
    EvidenceView* evidenceView_ = nullptr;
    bool heightHighlighted_ = false;
    int picturesShown_ = 0;  // counts the pictures showPicture put up, so an open can tell it put up none
    WedgeOrigin origin_;
};

}  // namespace lumik::gui
