// GuiHost: the core's ports played by the windows. The progress port drives Form4, the dialog port
// goes through Dialogs, and the two views reach Form1 and Form3 through the main window, which
// creates them on first use.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/session/session.h"
#include "core/shell/host.h"

namespace lumik::gui {

class Dialogs;
class MDIForm1;

class GuiHost : public ProgressPort, public DialogPort, public MeasuringView, public TrimmingView {
public:
    GuiHost(Session& session, MDIForm1& main, Dialogs& dialogs);

    Host& host() { return host_; }

    // Runs at the start of every pass of the event loop that a long loop asks for (tests press
    // Cancel here).
    void setPumpHook(std::function<void()> hook) { pumpHook_ = std::move(hook); }
    // Developer diagnostics of this run, also written to the standard error stream.
    const std::vector<std::string>& diagnostics() const { return diagnostics_; }

    // ProgressPort
    void setProgressMaximum(int maximum) override;
    void setProgressValue(int value) override;
    void showProgress() override;
    void hideProgress() override;
    void pumpEvents() override;
    void enterLoadingMode() override;
    void loadingStep(int percent) override;
    void leaveLoadingMode() override;

    // DialogPort
    void showMessage(std::string_view text) override;
    bool askYesNo(std::string_view text) override;
    std::string askSavePath(std::string_view title) override;
    void diagnose(std::string_view detail) override;

    // MeasuringView
    void setStatus(MessageKey key) override;
    void setResultText(std::string_view text) override;
    void setResultFontSize(double points) override;
    void setDirectionText(std::string_view text) override;
    void setInvertTicked(bool ticked) override;
    void showPicture(const std::string& path) override;
    void clearDrawing() override;
    void drawRectangle(int x1, int y1, int x2, int y2, Rgb colour) override;
    void setPoint(int x, int y, Rgb colour) override;
    void showMeasuringWindow() override;
    void setFileNameText(std::string_view text) override;
    void setSettingsEnabled(bool enabled) override;
    void setWedgeTypeText(std::string_view text) override;
    void setHeightText(std::string_view text) override;

    // TrimmingView
    void setSelectionTexts(std::string_view x, std::string_view y) override;
    void setTrimFileNameText(std::string_view text) override;
    void setTrimHeightText(std::string_view text) override;
    void removePhotograph() override;
    PictureSize showPhotograph(const std::string& path) override;
    void showDirection(Direction direction) override;
    void clearOutline() override;
    void drawOutline(const Segment& segment) override;

private:
    Session& session_;
    MDIForm1& main_;
    Dialogs& dialogs_;
    Host host_;
    std::function<void()> pumpHook_;
    std::vector<std::string> diagnostics_;
    // The reason just diagnosed, for the message that follows it in the same turn of the event loop.
    std::string reason_;
};

}  // namespace lumik::gui
