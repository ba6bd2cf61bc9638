// Execute: the scan kernel run under the progress
// dialog, then the markers over the picture and the result label.
#include <exception>

#include "core/measurement/measurement.h"
#include "core/measurement/scan_kernel.h"
#include "core/measurement/trust.h"
#include "core/numeric/numeric.h"
#include "core/raster/luminance_rows.h"
#include "core/shell/row_loop.h"

namespace lumik {
namespace {

// The progress dialog and the Cancel button, as the scan kernel sees them.
class ProgressControl : public ScanControl {
public:
    ProgressControl(Session& session, ProgressPort& progress) : session_(session), progress_(progress) {}
    void scanStarts(int lastRow) override {
        progress_.setProgressMaximum(lastRow);
        progress_.showProgress();
    }
    bool rowDone(int row) override { return lumik::rowDone(session_, progress_, row); }

private:
    Session& session_;
    ProgressPort& progress_;
};

}  // namespace

void Measurement::executeMeasurement(const MeasureSettings& settings, RowObserver* observer) {
    OperationGuard operation(session_.shell);
    host_.measuring.setStatus(MessageKey::statusAnalyzing);
    host_.measuring.clearDrawing();
    state_.trustFlags.clear();
    try {
        runScan(settings, observer);
    } catch (const std::exception& failure) {
        host_.progress.hideProgress();
        host_.dialogs.diagnose(std::string("measurement failed: ") + failure.what());
        host_.measuring.setStatus(MessageKey::error);
    }
}

void Measurement::runScan(const MeasureSettings& chosen, RowObserver* observer) {
    MeasureState& s = state_;
    const PictureState& picture = session_.picture;
    const int lastColumn = picture.lastColumn;
    s.resolutionShown = false;
    if (lastColumn < 1 || picture.planeRed.empty()) {
        throw IndexError("a picture of " + std::to_string(lastColumn + 1) + " column(s) cannot be measured");
    }
    resetScanState(s, lastColumn, picture.lastRow);
    // The luminance is computed row by row as the scan reaches each row.
    const LuminanceRows luminance(picture.planeRed, picture.planeGreen, picture.planeBlue, lastColumn + 1,
                                  picture.lastRow + 1);

    ScanSettings settings;
    settings.wedgeType = chosen.wedgeType.lines();
    s.pictureHeight = chosen.height.pixels();
    settings.direction = chosen.direction;

    ProgressControl control(session_, host_.progress);
    const ScanResult result = lumik::scanWedge(luminance, s, settings, observer, control);
    switch (result.end) {
        case ScanEnd::incapable:
            // No usable wedge: too noisy, no white area above the wedge, or a top too close to the last row.
            host_.dialogs.showMessage(session_.catalogue.text(MessageKey::msgIncapable));
            host_.measuring.setStatus(MessageKey::statusMeasured);
            return;
        case ScanEnd::tooLow:
            host_.dialogs.showMessage(session_.catalogue.text(MessageKey::msgTooLow));
            host_.progress.hideProgress();
            host_.measuring.setStatus(MessageKey::statusMeasured);
            return;
        case ScanEnd::aborted:
            host_.progress.hideProgress();
            host_.measuring.setStatus(MessageKey::aborted);
            return;
        case ScanEnd::noBottom:
            showResultText(s, host_.measuring, session_.catalogue.text(MessageKey::resultNoBottom));
            break;
        case ScanEnd::bottomMissing:
            showResultText(s, host_.measuring, session_.catalogue.text(MessageKey::resultBottomMissing));
            break;
        case ScanEnd::found:
            break;
    }

    // Markers: white bands at the wedge top and bottom, a red line at the limit row.
    host_.measuring.drawRectangle(0, s.wedgeTop - 1, lastColumn, s.wedgeTop, white);
    host_.measuring.drawRectangle(0, s.wedgeBottom - 1, lastColumn, s.wedgeBottom, white);
    host_.measuring.drawRectangle(0, s.limitRow, lastColumn, s.limitRow, red);

    showResult();
    state_.trustFlags = trustFlags(s, luminance, chosen.height.plain);
    host_.progress.hideProgress();
    host_.measuring.setStatus(MessageKey::statusMeasured);
}

}  // namespace lumik
