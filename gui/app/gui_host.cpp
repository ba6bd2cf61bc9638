/*
 * Carries the core's port calls over to Qt: the progress dialog, the message boxes and the two
 * working windows. Windows are fetched through main_ on every call and not kept here, because a
 * closed one is destroyed and built afresh, so even a plain text setter may create its window,
 * still hidden. What lasts between calls is the diagnostics list and one pending reason, which
 * diagnose stores and the next showMessage takes. Long loops depend on pumpEvents to let clicks
 * and repaints through.
 */
#include "gui/app/gui_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <utility>

#include "gui/app/main_window.h"
#include "gui/measurement/measuring_window.h"
#include "gui/shell/dialogs.h"
#include "gui/shell/picture_surface.h"
#include "gui/shell/progress_dialog.h"
#include "gui/shell/qt_texts.h"
#include "gui/trimming/trimming_window.h"

namespace lumik::gui {
namespace {

QColor qtColour(Rgb colour) { return QColor(colour.red, colour.green, colour.blue); }

}  // namespace

// host_ receives this same object four times, once for each port interface that GuiHost
// implements.
GuiHost::GuiHost(Session& session, MDIForm1& main, Dialogs& dialogs)
    : session_(session), main_(main), dialogs_(dialogs), host_{*this, *this, *this, *this} {}

// Progress dialog

void GuiHost::setProgressMaximum(int maximum) { main_.progressDialog().setMaximum(maximum); }

void GuiHost::setProgressValue(int value) { main_.progressDialog().setValue(value); }

void GuiHost::showProgress() { main_.progressDialog().showModeless(); }

void GuiHost::hideProgress() { main_.progressDialog().hide(); }

void GuiHost::pumpEvents() {
    // Calling an empty std::function throws, so a run without a hook has to skip this.
    if (pumpHook_) {
        pumpHook_();
    }
    // Slots can run inside this call, in the middle of the caller's loop. That is why the main
    // window tests operationRunning before it opens a picture or looks for wedges.
    QCoreApplication::processEvents();
}

// The loading box belongs to the trimming window's open.
void GuiHost::enterLoadingMode() { main_.trimmingWindow().enterLoadingMode(); }

void GuiHost::loadingStep(int percent) { main_.trimmingWindow().loadingStep(percent); }

void GuiHost::leaveLoadingMode() { main_.trimmingWindow().leaveLoadingMode(); }

// Dialogs

void GuiHost::showMessage(std::string_view text) {
    // The reason goes under the message; the message stays the build's own.
    const std::string reason = std::exchange(reason_, std::string());
    // The reason was taken out before the box opens, so a further message shown while this one is
    // still up does not repeat it.
    if (reason.empty()) {
        dialogs_.message(&main_, qtText(text));
    } else {
        dialogs_.messageWithReason(&main_, qtText(text),
                                   qtText(session_.catalogue, MessageKey::detailReason).arg(qtText(reason)));
    }
}

bool GuiHost::askYesNo(std::string_view text) { return dialogs_.question(&main_, qtText(text)); }

std::string GuiHost::askSavePath(std::string_view title) { return main_.trimmingWindow().askSavePath(title); }

void GuiHost::diagnose(std::string_view detail) {
    diagnostics_.emplace_back(detail);
    // A refusal diagnoses and then shows its message at once; a diagnosis that no message follows
    // (a record ignored, say) must not turn up under a later, unrelated message.
    const bool pending = !reason_.empty();
    reason_ = detail;
    // A waiting reason already has its clearing queued, so a second diagnosis replaces the text
    // and needs no timer of its own.
    if (!pending) {
        QTimer::singleShot(0, &main_, [this] { reason_.clear(); });
    }
    // A string_view need not end in a zero byte, so the length goes along as the precision, which
    // printf expects as an int.
    std::fprintf(stderr, "lumik: %.*s\n", static_cast<int>(detail.size()), detail.data());
}

// Measuring window

void GuiHost::setStatus(MessageKey key) { main_.measuringWindow().setStatus(key); }

void GuiHost::setResultText(std::string_view text) { main_.measuringWindow().setResultText(text); }

void GuiHost::setResultFontSize(double points) { main_.measuringWindow().setResultFontSize(points); }

void GuiHost::setDirectionText(std::string_view text) {
    main_.measuringWindow().setDirectionText(text);
}

void GuiHost::setInvertTicked(bool ticked) { main_.measuringWindow().Check1->setChecked(ticked); }

void GuiHost::showPicture(const std::string& path) {
    Form1& measuring = main_.measuringWindow();
    measuring.showPicture(path);
    // A cut handed over by Trim Execute is named after the trimming window's photograph and wedge.
    if (path == session_.shell.trimmedPicturePath) {
        // Any other path leaves the origin untouched. Asking for it creates the trimming window
        // when there is none.
        measuring.setOrigin(main_.trimmingWindow().origin());
    }
}

void GuiHost::clearDrawing() { main_.measuringWindow().Picture1->clearDrawing(); }

void GuiHost::drawRectangle(int x1, int y1, int x2, int y2, Rgb colour) {
    main_.measuringWindow().Picture1->drawRectangle(x1, y1, x2, y2, qtColour(colour));
}

void GuiHost::setPoint(int x, int y, Rgb colour) { main_.measuringWindow().Picture1->setPoint(x, y, qtColour(colour)); }

// The click runs MDIForm1::showMeasuring, so the core's request hides the trimming window and
// swaps menus and focus just as the user's own press does.
void GuiHost::showMeasuringWindow() {
    // The Measure button pressed from code.
    main_.Command3->click();
}

void GuiHost::setFileNameText(std::string_view text) { main_.measuringWindow().setFileNameText(text); }

void GuiHost::setSettingsEnabled(bool enabled) { main_.measuringWindow().setSettingsEnabled(enabled); }

void GuiHost::setWedgeTypeText(std::string_view text) { main_.measuringWindow().Combo1->setCurrentText(qtText(text)); }

void GuiHost::setHeightText(std::string_view text) { main_.measuringWindow().Combo3->setCurrentText(qtText(text)); }

// Trimming window

void GuiHost::setSelectionTexts(std::string_view x, std::string_view y) {
    main_.trimmingWindow().setSelectionTexts(x, y);
}

void GuiHost::setTrimFileNameText(std::string_view text) { main_.trimmingWindow().setFileNameText(text); }

void GuiHost::setTrimHeightText(std::string_view text) { main_.trimmingWindow().setHeightText(text); }

void GuiHost::removePhotograph() { main_.trimmingWindow().removePhotograph(); }

PictureSize GuiHost::showPhotograph(const std::string& path) { return main_.trimmingWindow().showPhotograph(path); }

void GuiHost::showDirection(Direction /*direction*/) { main_.trimmingWindow().applyDirection(); }

void GuiHost::clearOutline() { main_.trimmingWindow().clearOutline(); }

void GuiHost::drawOutline(const Segment& segment) { main_.trimmingWindow().drawOutline(segment); }

}  // namespace lumik::gui
