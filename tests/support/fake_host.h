// FakeHost: the windows played by a test: the recording host, which also keeps every status, bar value,
// shown picture and drawing, answers the save dialog from a script, and presses Cancel at a chosen
// pass of the event loop.
#pragma once

#include <string>
#include <vector>

#include "core/measurement/measure_settings.h"
#include "core/session/session.h"
#include "core/shell/recording_host.h"
#include "core/trimming/trim_settings.h"

namespace lumik::testing {

struct DrawnRectangle {
    int x1, y1, x2, y2;
    Rgb colour;
};

struct DrawnPoint {
    int x, y;
    Rgb colour;
};

class FakeHost : public RecordingHost {
public:
    explicit FakeHost(Session& session);

    // The boxes as the windows give them to the core: read into settings when an operation starts.
    MeasureSettings measureSettings() const { return measureSettingsOf(session_.catalogue, *this); }
    TrimSettings trimSettings() const { return trimSettingsOf(session_.catalogue, *this); }
    Direction trimDirectionSetting() const { return trimSettings().direction; }

    // Presses Cancel during the given pass of the event loop (1 = the first); 0 never.
    int cancelAtPass = 0;
    int passes = 0;

    // Progress dialog: every value the bar took.
    std::vector<int> progressValues;

    // Dialogs: the save dialog's answer.
    std::string savePath;

    // Measuring window: every status shown, every picture shown and what was drawn over it.
    std::vector<MessageKey> statuses;
    std::vector<std::string> shownPictures;
    bool showPictureFails = false;
    std::vector<DrawnRectangle> rectangles;
    std::vector<DrawnPoint> points;
    int clears = 0;
    int measuringShown = 0;

    // Trimming window.
    std::vector<Segment> outline;
    std::string shownPhotograph;  // what Picture2 shows
    bool loadingMode = false;

    void setProgressValue(int value) override {
        RecordingHost::setProgressValue(value);
        progressValues.push_back(value);
    }
    void pumpEvents() override;

    std::string askSavePath(std::string_view) override { return savePath; }

    void setStatus(MessageKey key) override {
        RecordingHost::setStatus(key);
        statuses.push_back(key);
    }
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
