// Session: the process-wide state of one run of the measuring program, grouped by the subsystem that
// owns it. The windows, the command line and the tests each own one and pass it to the procedures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/measurement/trust.h"
#include "core/picture/bmp_header.h"
#include "core/raster/grid.h"
#include "core/shell/binary_file.h"
#include "text/catalogue.h"

namespace lumik {

struct ShellState {
    std::string startDirectory;
    std::string trimmedPicturePath;    // work folder + "LumikBuf1.bmp"
    std::string convertedPicturePath;  // work folder + "LumikBuf2.bmp"
    // What else the run made in the work folder (a cut handed to the measuring window, the folder of
    // a running "Measure all wedges"): it goes with the buffer files, however the run ends.
    std::vector<std::string> workItems;
    std::int16_t abortRequested = 0;
    FileSlot fileSlot;
    // True while a long operation runs; commands that would start another one are ignored.
    bool operationRunning = false;
};

struct PictureState {
    std::string picturePath;
    BmpHeader pictureHeader;
    BytePlane planeRed;
    BytePlane planeGreen;
    BytePlane planeBlue;
    std::int16_t lastColumn = 0;
    std::int16_t lastRow = 0;
};

struct TrimSource {
    std::string trimSourcePath;
    BmpHeader trimSourceHeader;
    std::int16_t trimLastX = 0;
    std::int16_t trimLastY = 0;
};

struct SelectionState {
    std::int16_t selecting = 0;
    std::int16_t anchorX = 0;
    std::int16_t anchorY = 0;
    std::int16_t releaseX = 0;
    std::int16_t releaseY = 0;
    std::int16_t trimLeft = 0;
    std::int16_t trimTop = 0;
    std::int16_t trimWidth = 0;
    std::int16_t trimHeight = 0;
    std::int16_t slantOffset = 0;
    std::int16_t slantRest = 0;
};

struct TrimPlanes {
    BytePlane trimRed;
    BytePlane trimGreen;
    BytePlane trimBlue;
};

// Slots 0 to 30 of each row's line edges; slot 0 is never used.
inline constexpr int lineEdgeSlots = 31;

struct MeasureState {
    // Luminance plane and row levels.
    FloatPlane luminance;
    std::vector<float> rowLevel;
    std::int16_t scanRow = 0;
    std::int16_t windowLeft = 0;
    std::int16_t windowRight = 0;
    float whiteLevel = 0;
    float noiseLevel = 0;
    // Black-line detection.
    std::int16_t riseThreshold = 0;
    std::int16_t fallThreshold = 0;
    std::int16_t runMax = 0;
    std::int16_t runMin = 0;
    std::vector<std::int16_t> columnState;
    std::int16_t lineCount = 0;
    Grid<std::int16_t> lineEdges;  // indexed (slot, row)
    std::int16_t innerEnd = 0;
    MessageKey detectionResult = MessageKey::outcomeNone;
    bool resolutionShown = false;  // the last scan showed a value in the result label
    // Wedge scan.
    std::int16_t wedgeType = 0;
    std::int16_t pictureHeight = 0;
    float directionFactor = 1.0f;
    std::int16_t topMargin = 0;
    std::int16_t wedgeTop = 0;
    std::int16_t firstScanRow = 0;
    float startContrast = 0;
    std::int16_t limitRow = 0;
    std::int16_t wedgeBottom = 0;
    std::int16_t thresholdStep = 0;
    // Resolution value.
    std::int32_t resolutionValue = 0;
    // The checks the shown value failed; empty when it passed them all or no value was shown.
    std::vector<TrustCode> trustFlags;
};

struct Session {
    explicit Session(const Catalogue& buildCatalogue) : catalogue(buildCatalogue) {}

    const Catalogue& catalogue;
    ShellState shell;
    PictureState picture;
    TrimSource trimSource;
    SelectionState selection;
    TrimPlanes trimPlanes;
    MeasureState measure;
};

}  // namespace lumik
