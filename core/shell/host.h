// The ports through which the core reaches the windows: progress dialog and event loop, message
// boxes and file dialogs, the measuring window and the trimming window. Tests script them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "text/message_key.h"

namespace lumik {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb red{255, 0, 0};
inline constexpr Rgb orange{255, 128, 0};

// The progress dialog and "let the event loop run once".
class ProgressPort {
public:
    virtual ~ProgressPort() = default;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual void setProgressValue(int value) = 0;
    virtual void showProgress() = 0;
    virtual void hideProgress() = 0;
    // Lets the event loop run once: repainting and a click on Cancel happen here.
    virtual void pumpEvents() = 0;
    // The loading box of an open: the bar at a quarter, "Now loading" and no Cancel, until it is left;
    // loadingStep moves its bar to percent once a stage of the open is done.
    virtual void enterLoadingMode() {}
    virtual void loadingStep(int /*percent*/) {}
    virtual void leaveLoadingMode() {}
};

// Message boxes, file dialogs and developer diagnostics.
class DialogPort {
public:
    virtual ~DialogPort() = default;
    // A message box with the OK button only.
    virtual void showMessage(std::string_view text) = 0;
    // A message box with Yes and No and the question icon; true for Yes.
    virtual bool askYesNo(std::string_view text) = 0;
    // The save dialog; an empty path when it was cancelled.
    virtual std::string askSavePath(std::string_view title) = 0;
    // A developer diagnostic ("header claims 12287 MB from a 54 byte file"); never a user text.
    virtual void diagnose(std::string_view /*detail*/) {}
};

// The measuring window as the core sees it: what it shows. Its settings reach the core as values
// (MeasureSettings), read once by the window.
class MeasuringView {
public:
    virtual ~MeasuringView() = default;
    virtual void setStatus(MessageKey key) = 0;  // statusLabel
    virtual void setResultText(std::string_view text) = 0;  // resultLabel
    virtual void setResultFontSize(double points) = 0;
    virtual void setDirectionText(std::string_view text) = 0;  // Combo2
    virtual void setInvertTicked(bool ticked) = 0;  // Check1
    // Shows the file in Picture1; throws when it cannot be shown as a picture.
    virtual void showPicture(const std::string& path) = 0;
    // Removes what was drawn over the picture; the picture stays.
    virtual void clearDrawing() = 0;
    // A one-pixel rectangle outline with the corners (x1, y1) and (x2, y2), in picture pixels.
    virtual void drawRectangle(int x1, int y1, int x2, int y2, Rgb colour) = 0;
    virtual void setPoint(int x, int y, Rgb colour) = 0;
    // Brings the measuring window to the front (the Measure button pressed from code).
    virtual void showMeasuringWindow() = 0;
    virtual void setFileNameText(std::string_view text) = 0;  // fileNameLabel (Label7)
    virtual void setSettingsEnabled(bool enabled) = 0;        // Combo1, Combo2, Combo3
    virtual void setWedgeTypeText(std::string_view text) = 0;
    virtual void setHeightText(std::string_view text) = 0;
};

// The size of a shown picture, in pixels.
struct PictureSize {
    int width = 0;
    int height = 0;
};

enum class Direction;

// One segment of a selection outline, in picture pixels (halves allowed).
struct Segment {
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;
};

// The trimming window as the core sees it: what it shows. Its settings reach the core as values
// (TrimSettings), read once by the window.
class TrimmingView {
public:
    virtual ~TrimmingView() = default;
    virtual void setSelectionTexts(std::string_view x, std::string_view y) = 0;  // Label7, Label8
    virtual void setTrimFileNameText(std::string_view text) = 0;                  // Label10
    virtual void setTrimHeightText(std::string_view text) = 0;                    // Label6
    // Takes the shown photograph away while another one is opened.
    virtual void removePhotograph() = 0;
    // Shows the file in Picture2 and returns its size; throws when it cannot be shown as a picture.
    virtual PictureSize showPhotograph(const std::string& path) = 0;
    // Shows the direction (the window's cross-hair cursor); throws when it cannot be shown.
    virtual void showDirection(Direction /*direction*/) {}
    virtual void clearOutline() = 0;
    virtual void drawOutline(const Segment& segment) = 0;  // red, one pixel wide
};

// Everything the core may do to the windows.
struct Host {
    ProgressPort& progress;
    DialogPort& dialogs;
    MeasuringView& measuring;
    TrimmingView& trimming;
};

}  // namespace lumik
