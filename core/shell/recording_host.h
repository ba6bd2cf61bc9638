// RecordingHost: the windows played without a screen. Labels and boxes are plain texts, message boxes
// and questions are recorded, a question is answered as answerYes says (No unless told), the progress
// is kept as numbers, and nothing is cancelled. The command line, the chart reading and the tests play
// the windows with it; a player that shows a bar or relays a Cancel overrides the progress methods.
// Its boxes reach the core as the windows' do: read once into settings (measureSettingsOf,
// trimSettingsOf).
#pragma once

#include <string>
#include <vector>

#include "core/shell/host.h"
#include "text/catalogue.h"

namespace lumik {

class RecordingHost : public ProgressPort, public DialogPort, public MeasuringView, public TrimmingView {
public:
    // The boxes hold the catalogue's first texts, as the windows do when they open.
    explicit RecordingHost(const Catalogue& catalogue);

    Host host() { return Host{*this, *this, *this, *this}; }

    // What the windows would show.
    MessageKey status = MessageKey::statusWaiting;
    std::string result;
    double resultFontSize = 9;
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    bool answerYes = false;
    std::vector<std::string> diagnostics;
    std::string measureWedge;
    std::string measureDirection;
    std::string measureHeight;
    bool invert = false;
    std::string fileName;
    bool settingsEnabled = true;
    std::string trimWedge;
    std::string trimDirection;
    std::string trimFileName;
    std::string trimHeight;
    std::string selectionX = "0";
    std::string selectionY = "0";
    int progressMaximum = 0;
    int progressValue = 0;
    bool progressVisible = false;

    // ProgressPort
    void setProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void setProgressValue(int value) override { progressValue = value; }
    void showProgress() override { progressVisible = true; }
    void hideProgress() override { progressVisible = false; }
    void pumpEvents() override {}

    // DialogPort
    void showMessage(std::string_view text) override { messages.emplace_back(text); }
    bool askYesNo(std::string_view text) override {
        questions.emplace_back(text);
        return answerYes;
    }
    std::string askSavePath(std::string_view /*title*/) override { return {}; }
    void diagnose(std::string_view detail) override { diagnostics.emplace_back(detail); }

    // MeasuringView
    void setStatus(MessageKey key) override { status = key; }
    void setResultText(std::string_view text) override { result = text; }
    void setResultFontSize(double points) override { resultFontSize = points; }
    void setDirectionText(std::string_view text) override { measureDirection = text; }
    void setInvertTicked(bool ticked) override { invert = ticked; }
    // Nothing is shown; a file that cannot be opened could not be shown either.
    void showPicture(const std::string& path) override;
    void clearDrawing() override {}
    void drawRectangle(int, int, int, int, Rgb) override {}
    void setPoint(int, int, Rgb) override {}
    void showMeasuringWindow() override {}
    void setFileNameText(std::string_view text) override { fileName = text; }
    void setSettingsEnabled(bool enabled) override { settingsEnabled = enabled; }
    void setWedgeTypeText(std::string_view text) override { measureWedge = text; }
    void setHeightText(std::string_view text) override { measureHeight = text; }

    // TrimmingView
    void setSelectionTexts(std::string_view x, std::string_view y) override {
        selectionX = x;
        selectionY = y;
    }
    void setTrimFileNameText(std::string_view text) override { trimFileName = text; }
    void setTrimHeightText(std::string_view text) override { trimHeight = text; }
    void removePhotograph() override {}
    // Nothing is shown and no size is known; a player that needs the size reads it.
    PictureSize showPhotograph(const std::string& /*path*/) override { return {}; }
    void clearOutline() override {}
    void drawOutline(const Segment&) override {}
};

}  // namespace lumik
