// FakeHost: the windows played by a test. Records what the core shows, answers questions from a
// script, and presses Cancel at a chosen pass of the event loop.
#pragma once

#include <string>
#include <vector>

#include "core/session/session.h"
#include "core/shell/host.h"

namespace lumik::testing {

struct DrawnRectangle {
    int x1, y1, x2, y2;
    Rgb colour;
};

struct DrawnPoint {
    int x, y;
    Rgb colour;
};

class FakeHost : public ProgressPort, public DialogPort, public MeasuringView, public TrimmingView {
public:
    explicit FakeHost(Session& session);

    Host host() { return Host{*this, *this, *this, *this}; }

    // Presses Cancel during the given pass of the event loop (1 = the first); 0 never.
    int cancelAtPass = 0;
    int passes = 0;

    // Progress dialog.
    int progressMaximum = 0;
    int progressValue = 0;
    bool progressVisible = false;
    std::vector<int> progressValues;

    // Dialogs.
    std::vector<std::string> messages;
    std::vector<std::string> questions;
    bool answerYes = false;
    std::string savePath;
    std::vector<std::string> diagnostics;

    // Measuring window.
    std::vector<MessageKey> statuses;
    MessageKey status = MessageKey::statusWaiting;
    std::string result;
    double resultFontSize = 9;
    std::string measureWedge;
    std::string measureDirection;
    std::string measureHeight;
    bool invert = false;
    std::vector<std::string> shownPictures;
    bool showPictureFails = false;
    std::vector<DrawnRectangle> rectangles;
    std::vector<DrawnPoint> points;
    int clears = 0;
    int measuringShown = 0;
    std::string fileName;
    bool settingsEnabled = true;

    // Trimming window.
    std::string trimWedge;
    std::string trimDirection;
    std::string trimFileName;
    std::string trimHeight;
    std::string selectionX = "0";
    std::string selectionY = "0";
    std::vector<Segment> outline;
    std::string shownPhotograph;  // what Picture2 shows
    bool loadingMode = false;

    void setProgressMaximum(int maximum) override { progressMaximum = maximum; }
    void setProgressValue(int value) override {
        progressValue = value;
        progressValues.push_back(value);
    }
    void showProgress() override { progressVisible = true; }
    void hideProgress() override { progressVisible = false; }
    void pumpEvents() override;

    void showMessage(std::string_view text) override { messages.emplace_back(text); }
    bool askYesNo(std::string_view text) override {
        questions.emplace_back(text);
        return answerYes;
    }
    std::string askSavePath(std::string_view) override { return savePath; }
    void diagnose(std::string_view detail) override { diagnostics.emplace_back(detail); }

    void setStatus(MessageKey key) override {
        status = key;
        statuses.push_back(key);
    }
    std::string resultText() const override { return result; }
    void setResultText(std::string_view text) override { result = text; }
    void setResultFontSize(double points_) override { resultFontSize = points_; }
    std::string wedgeTypeText() const override { return measureWedge; }
    std::string directionText() const override { return measureDirection; }
    void setDirectionText(std::string_view text) override { measureDirection = text; }
    std::string heightText() const override { return measureHeight; }
    bool invertTicked() const override { return invert; }
    void setInvertTicked(bool ticked) override { invert = ticked; }
    void showPicture(const std::string& path) override;
    void clearDrawing() override {
        ++clears;
        rectangles.clear();
        points.clear();
    }
    void drawRectangle(int x1, int y1, int x2, int y2, Rgb colour) override {
        rectangles.push_back({x1, y1, x2, y2, colour});
    }
    void setPoint(int x, int y, Rgb colour) override { points.push_back({x, y, colour}); }
    void showMeasuringWindow() override { ++measuringShown; }
    void setFileNameText(std::string_view text) override { fileName = text; }
    void setSettingsEnabled(bool enabled) override { settingsEnabled = enabled; }
    void setWedgeTypeText(std::string_view text) override { measureWedge = text; }
    void setHeightText(std::string_view text) override { measureHeight = text; }

    std::string trimWedgeTypeText() const override { return trimWedge; }
    std::string trimDirectionText() const override { return trimDirection; }
    std::string trimFileNameText() const override { return trimFileName; }
    std::string trimHeightText() const override { return trimHeight; }
    void setSelectionTexts(std::string_view x, std::string_view y) override {
        selectionX = x;
        selectionY = y;
    }
    void setTrimFileNameText(std::string_view text) override { trimFileName = text; }
    void setTrimHeightText(std::string_view text) override { trimHeight = text; }
    void removePhotograph() override { shownPhotograph.clear(); }
    PictureSize showPhotograph(const std::string& path) override;
    void enterLoadingMode() override { loadingMode = true; }
    void leaveLoadingMode() override { loadingMode = false; }
    void clearOutline() override { outline.clear(); }
    void drawOutline(const Segment& segment) override { outline.push_back(segment); }

private:
    Session& session_;
};

}  // namespace lumik::testing
