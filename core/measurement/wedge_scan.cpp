// The wedge scan: noise test, wedge top, thresholds, the row-by-row scan and its endings.
#include <exception>

#include "core/measurement/measurement.h"
#include "core/numeric/numeric.h"
#include "core/shell/row_loop.h"

namespace lumik {

void Measurement::executeMeasurement() {
    OperationGuard operation(session_.shell);
    host_.measuring.setStatus(MessageKey::statusAnalyzing);
    host_.measuring.clearDrawing();
    try {
        scanWedge();
    } catch (const std::exception& failure) {
        host_.progress.hideProgress();
        host_.dialogs.diagnose(std::string("measurement failed: ") + failure.what());
        host_.measuring.setStatus(MessageKey::error);
    }
}

// No usable wedge: too noisy, no white area above the wedge, or a top too close to the last row.
void Measurement::endIncapable() {
    host_.dialogs.showMessage(session_.catalogue.text(MessageKey::msgIncapable));
    host_.measuring.setStatus(MessageKey::statusMeasured);
}

void Measurement::scanWedge() {
    MeasureState& s = state_;
    const PictureState& picture = session_.picture;
    const int lastColumn = picture.lastColumn;
    const int lastRow = picture.lastRow;
    s.resolutionShown = false;
    if (lastColumn < 1 || picture.planeRed.empty()) {
        throw IndexError("a picture of " + std::to_string(lastColumn + 1) + " column(s) cannot be measured");
    }

    s.windowLeft = 0;
    s.windowRight = checked16(lastColumn);
    s.lineEdges.reset(lineEdgeSlots, lastRow + 1);
    s.rowLevel.assign(static_cast<std::size_t>(lastRow) + 1, 255.0f);
    s.columnState.assign(static_cast<std::size_t>(lastColumn) + 1, 0);
    computeLuminance();

    s.wedgeType = leadingNumber16(host_.measuring.wedgeTypeText());
    s.pictureHeight = leadingNumber16(host_.measuring.heightText());
    s.directionFactor = session_.catalogue.isSlant(host_.measuring.directionText()) ? slantFactor() : 1.0f;

    computeWhiteLevel();
    s.scanRow = 0;
    computeRowLevel();
    s.noiseLevel = s.whiteLevel - s.rowLevel[0];
    if (s.noiseLevel > 25) {
        endIncapable();
        return;
    }

    // Wedge top: the first row whose level lies more than the top margin below white.
    s.topMargin = floor16(5.0f * s.noiseLevel);
    bool topFound = true;
    while (!(s.rowLevel[static_cast<std::size_t>(s.scanRow)] < s.whiteLevel - static_cast<float>(s.topMargin))) {
        s.scanRow = checked16(s.scanRow + 1);
        if (s.scanRow >= lastRow) {
            s.detectionResult = MessageKey::outcomeIncapable;
            topFound = false;
            break;
        }
        computeRowLevel();
    }
    s.wedgeTop = s.scanRow;
    s.firstScanRow = nearest16(s.wedgeTop + 3.0 * static_cast<double>(s.directionFactor));
    if (!topFound || s.firstScanRow > lastRow) {
        endIncapable();
        return;
    }

    // Thresholds.
    s.scanRow = s.firstScanRow;
    computeRowLevel();
    s.startContrast = s.whiteLevel - s.rowLevel[static_cast<std::size_t>(s.scanRow)];
    const float quarterContrast = s.startContrast / 4.0f;
    s.fallThreshold = s.topMargin < quarterContrast ? nearest16(quarterContrast) : s.topMargin;
    s.riseThreshold = s.fallThreshold;
    s.limitRow = 0;
    s.thresholdStep = 1;
    s.wedgeBottom = s.wedgeTop;
    s.windowLeft = 0;
    s.windowRight = checked16(lastColumn);

    host_.progress.setProgressMaximum(lastRow);
    host_.progress.showProgress();

    auto fallFromRow = [&s]() {
        const float contrast = s.whiteLevel - s.rowLevel[static_cast<std::size_t>(s.scanRow)];
        return nearest16(contrast / 4.0f);
    };

    while (true) {
        detectBlackLines();
        if (s.lineCount == s.wedgeType) {
            if (s.scanRow == lastRow) {
                s.limitRow = checked16(lastRow);
                host_.measuring.setResultText(session_.catalogue.text(MessageKey::resultNoBottom));
                break;
            }
            s.scanRow = checked16(s.scanRow + 1);
            computeRowLevel();
            s.fallThreshold = fallFromRow();
        } else if (s.riseThreshold > 0) {
            if (s.scanRow == s.firstScanRow) {
                host_.dialogs.showMessage(session_.catalogue.text(MessageKey::msgTooLow));
                host_.progress.hideProgress();
                host_.measuring.setStatus(MessageKey::statusMeasured);
                return;
            }
            s.riseThreshold = checked16(s.riseThreshold - s.thresholdStep);
        } else {
            if (s.thresholdStep == 1) {
                s.limitRow = checked16(s.scanRow - 1);
                s.thresholdStep = 0;
            }
            if (s.detectionResult == MessageKey::outcomeNone) {
                s.wedgeBottom = s.scanRow;
                break;
            }
            if (s.scanRow == lastRow) {
                host_.measuring.setResultText(session_.catalogue.text(MessageKey::resultBottomMissing));
                break;
            }
            computeRowLevel();
            s.fallThreshold = fallFromRow();
            const float noiseFloor = 2.0f * s.noiseLevel;
            if (s.fallThreshold < noiseFloor) {
                s.fallThreshold = nearest16(noiseFloor);
            }
            s.scanRow = checked16(s.scanRow + 1);
        }
        if (rowDone(session_, host_.progress, s.scanRow)) {
            host_.progress.hideProgress();
            host_.measuring.setStatus(MessageKey::aborted);
            return;
        }
    }

    // Markers: white bands at the wedge top and bottom, a red line at the limit row.
    host_.measuring.drawRectangle(0, s.wedgeTop - 1, lastColumn, s.wedgeTop, white);
    host_.measuring.drawRectangle(0, s.wedgeBottom - 1, lastColumn, s.wedgeBottom, white);
    host_.measuring.drawRectangle(0, s.limitRow, lastColumn, s.limitRow, red);

    showResult();
    host_.progress.hideProgress();
    host_.measuring.setStatus(MessageKey::statusMeasured);
}

}  // namespace lumik
