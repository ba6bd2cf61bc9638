// MessageKey: every text the user sees, or that the code writes into a control and compares.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lumik {

// One list of names produces both the enum and its count, so the two cannot drift apart. The list
// takes the name of another macro and applies it to each key; each use below defines a small
// macro, expands the list with it and undefines it again. A key's place in the list becomes its
// number, which the Japanese table uses as the index of the text. A new key is added here once,
// and then needs a text in the language tables, which nothing in this header checks.
#define LUMIK_MESSAGE_KEYS(X) \
    X(mainCaption) X(mainTrimButton) X(mainMeasureButton) X(mainFileMenu) X(mainTrimmingMode) \
    X(mainMeasuringMode) X(mainEnd) X(infoMenu) X(infoVersion) X(infoCredit) X(titleName) X(titleTool) \
    X(titleChart) X(titleStandard) X(titleCredit) \
    X(measureCaption) X(fileNameTitle) X(measureNoData) X(measureWedgeTitle) X(measureDirectionTitle) \
    X(measureHeightTitle) X(measureResultTitle) X(measureExecute) X(measureHistory) X(measureRegenerate) \
    X(measureInvert) X(measureMonitoring) X(fileMenu) X(openMenu) X(spacerMenu) \
    X(trimCaption) X(trimExecute) X(trimNoData) X(trimAreaTitle) X(trimWedgeTitle) X(trimHeightTitle) \
    X(labelX) X(labelY) \
    X(progressCaption) X(progressCancel) X(progressLoading) X(progressZero) X(progressFull) \
    X(openMeasureFilter) X(openTrimFilter) X(openTitle) X(saveTitle) \
    X(msgNotBmp) X(msgCompressed) X(msgDepth) X(msgOpenAborted) X(msgJpegAborted) X(msgNotSaved) \
    X(msgPngAborted) X(msgTiffAborted) X(msgUnknownPhoto) \
    X(msgNoSelection) X(msgSaveQuestion) X(aborted) X(error) X(msgIncapable) X(msgTooLow) \
    X(msgWorkFolder) X(msgCursorMissing) \
    X(chartNotFound) X(chartNoteLeaves) X(chartNoteTilted) X(chartNoteUnconfirmed) X(chartNoteInverted) X(chartNoteCramped) X(chartHeadline) X(chartNotMeasured) \
    X(chartFindWedges) X(chartMeasureAll) X(chartResultsCaption) X(chartSummary) X(chartColumnWedge) \
    X(chartColumnLines) X(chartColumnDirection) X(chartColumnValue) X(chartColumnFlags) X(chartColumnNotes) \
    X(chartCopy) X(chartSaveCsv) X(chartCsvTitle) X(chartCsvFilter) X(chartCsvNotSaved) \
    X(chartResultsStale) X(chartNoteRecut) X(chartNoteAxisCut) X(chartShapeTooSmall) X(chartShapeTooWide) \
    X(chartShapeTooTall) \
    X(statusWaiting) X(statusAcquiring) X(statusAcquired) X(statusAnalyzing) X(statusMeasured) \
    X(resultLinesUnit) X(resultAllResolvedBefore) X(resultAllResolvedAfter) X(resultNoBottom) \
    X(resultBottomMissing) X(resultIncapable) \
    X(dirSlant) X(dirHorz) X(dirVert) X(outcomeNone) X(outcomeOne) X(outcomeDone) X(outcomeIncapable) \
    X(flagAliasing) X(flagFraming) X(flagEarlyBottom) X(flagHeight) X(flagRecovered) X(flagSiblings) X(flagAgreement) X(flagLoneMerge) \
    X(chartOutOfRange) X(chartNoteRecutFirstRow) X(chartNoteCleanBeside) X(chartNoteAveraged) X(chartNoteAveragedDisagreed) X(chartNoteShortPaper) X(chartColumnSpread) X(chartLowerBound) X(chartSpread) X(chartFlagsNote) \
    X(evidenceCaption) X(saveEvidenceMenu) X(saveEvidenceTitle) X(saveEvidenceFilter) \
    X(plotRow) X(plotLineCount) X(plotContrast) X(plotFrequency) X(plotWedgeTop) X(plotLimitRow) \
    X(plotWedgeBottom) X(plotNoValue) \
    X(statusProvenance) X(noteHeightNeeded) X(noteProvenanceCorrupt) \
    X(recentMenu) X(selectionMenu) X(selectionTitle) X(selectionFirstCorner) X(selectionOppositeCorner) \
    X(selectionUnit) X(helpTitle) X(helpSteps) \
    X(statusPosition) X(statusGrey) X(statusRed) X(statusGreen) X(statusBlue) X(statusZoom) \
    X(quitMenu) X(chartColumnPhotograph) X(chartPhotographLine) X(detailReason) X(evidenceHeading) \
    X(sessionSaveMenu) X(sessionOpenMenu) X(sessionSaveTitle) X(sessionOpenTitle) X(sessionFilter) \
    X(sessionUnreadable) X(sessionPhotographMissing) X(sessionPhotographChanged) X(sessionReadOnly) \
    X(reportProgress) X(reportNotAFolder) X(reportNotWritten) X(reportMalformed) X(reportNoPhotograph) X(reportTitle) X(reportCount) X(reportSummary) X(reportPlots) X(reportPhotographs) X(reportEnlarge) X(reportPlotAperture) \
    X(reportPlotAxes) X(reportPlotCorners) X(reportNoAperture) X(reportNoCorners) X(reportNoPairs) X(reportUnnamedLens) X(reportFlaggedPoint) X(reportColumnCamera) X(reportColumnLens) X(reportColumnFocalLength) X(reportColumnAperture) X(reportColumnIso) \
    X(reportColumnExposure) X(reportColumnDate) X(reportColumnChartHeight) X(reportColumnFraming) X(reportColumnWedgeValue) X(reportColumnWedgeFlags) X(reportColumnCentreMean) X(reportColumnCornersMean) X(reportAxisAperture) X(reportAxisValue) X(reportAxisHorizontal) X(reportAxisVertical) X(reportAxisCentre) X(reportAxisCorners) \
    X(msgRawAborted) X(msgHeifAborted) \
    X(seriesOpenMenu) X(seriesOpenTitle) X(seriesSaveReportMenu) X(seriesSaveReport) X(seriesSaveReportTitle) X(seriesReportFilter) \
    X(seriesReportNotSaved) X(seriesNotRead) X(seriesNothingRead) X(seriesPlotsTab)

// One byte holds the values 0 to 255, so the list can grow to 256 names; it already has more than
// two hundred. Because the underlying type is fixed, a name beyond that limit is a compile error
// and does not wrap round to 0.
enum class MessageKey : std::uint8_t {
#define LUMIK_KEY_ENUM(name) name,
    // Expands to "mainCaption, mainTrimButton, ..." with a comma after the last name too, which an
    // enum allows. The names get no explicit values, so mainCaption is 0 and mainTrimButton 1. A
    // name inserted in the middle renumbers those after it; code that uses the names just needs
    // rebuilding, but a number stored outside the program would then mean another text.
    LUMIK_MESSAGE_KEYS(LUMIK_KEY_ENUM)
#undef LUMIK_KEY_ENUM
};

// The macro ignores the name and yields +1, so the whole becomes 0 +1 +1 and so on. Three names
// would give 3 while their values are 0, 1 and 2: the highest key is one below the count, and an
// array of this size has a place for each key. The semicolon stands on a line of its own because
// the directives before it must end first.
inline constexpr std::size_t messageKeyCount = 0
#define LUMIK_KEY_COUNT(name) +1
    LUMIK_MESSAGE_KEYS(LUMIK_KEY_COUNT)
#undef LUMIK_KEY_COUNT
    ;

// The key's own name, for diagnostics and tests ("msgNotBmp").
const char* keyName(MessageKey key);

}  // namespace lumik
