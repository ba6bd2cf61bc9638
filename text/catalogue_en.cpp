// The English build's texts.
#include "text/catalogue.h"

namespace lumik {
namespace {

// Fills one Catalogue in three passes: the texts by key, the items of the three lists with their
// initial choices, then a font for each role. The texts, items and font families are string views,
// so the catalogue owns no characters. Each one points at a string literal, which lives as long as
// the program; a view of a local std::string put here would dangle once this function returns.
// Some texts are fragments that Catalogue's methods join, so their leading and trailing blanks
// count: resultLinesUnit begins with the blank that parts "588" from "lines (LW/PH)".
Catalogue makeEnglish() {
    // Starts with every text an empty view and every font at FontChoice's defaults. A key or role
    // that gets no value below therefore raises no error: its text comes out empty, or its control
    // stays on the system's default font.
    Catalogue c;
    // titleCaption() reads this to decide on the extra carriage return, so the English caption has
    // none after the name.
    c.language = Language::english;
    // Stores the view at the key's own number, so the order of the calls below is free, and a
    // second call for the same key would silently replace the first. Texts with %1, %2 and so on
    // are patterns for filledText, where the number picks the value: in chartSpread, "%1 to %2 (%3
    // of %4 cuts)", the values 500, 520, 7 and 9 give "500 to 520 (7 of 9 cuts)". Rewording may
    // move the marks about, but renumbering them changes which value lands where. A \r inside a
    // text starts a new line.
    auto set = [&c](MessageKey key, std::string_view value) { c.texts[static_cast<std::size_t>(key)] = value; };
    using K = MessageKey;
    set(K::mainCaption, "Lumik Main Window");
    set(K::mainTrimButton, "Trim");
    set(K::mainMeasureButton, "Measure");
    set(K::mainFileMenu, "  File  ");
    set(K::mainTrimmingMode, "Trimming mode");
    set(K::mainMeasuringMode, "Measuring mode");
    set(K::mainEnd, "End");
    set(K::infoMenu, "(Infomation)");
    set(K::infoVersion, "Lumik Ver.3.1");
    set(K::infoCredit, "Developed by the Lumik developers");
    set(K::titleName, "Lumik");
    set(K::titleTool, "resolution mesuring tool");
    set(K::titleChart, "with ISO12233 chart");
    set(K::titleStandard, "for CIPA standard");
    set(K::titleCredit, "developed by\rthe Lumik team");
    set(K::measureCaption, "Resolution Measureing Window");
    set(K::fileNameTitle, "FileName");
    set(K::measureNoData, "No Data");
    set(K::measureWedgeTitle, "WedgeType");
    set(K::measureDirectionTitle, "Direction");
    set(K::measureHeightTitle, "PictHight(Pixels)");
    set(K::measureResultTitle, "Result (Resolution)");
    set(K::measureExecute, "Execute");
    set(K::measureHistory, "DetRcrd");
    set(K::measureRegenerate, "Regenerate");
    set(K::measureInvert, "Vrt Invrt");
    set(K::measureMonitoring, "Monitoring");
    set(K::fileMenu, "File");
    set(K::openMenu, "Open");
    set(K::spacerMenu, "                            ");  // 28 blanks
    set(K::trimCaption, "Picture Triming Window");
    set(K::trimExecute, "Trim Execute");
    set(K::trimNoData, "No Data");
    set(K::trimAreaTitle, "Trim Area");
    set(K::trimWedgeTitle, "WedgeType");
    set(K::trimHeightTitle, "Pict Hight (Pixels)");
    set(K::labelX, "X");
    set(K::labelY, "Y");
    set(K::progressCaption, "Now prosessing.");
    set(K::progressCancel, "Cancel");
    set(K::progressLoading, "Now loading");
    set(K::progressZero, "0 %");
    set(K::progressFull, "100 %");
    set(K::openMeasureFilter, "ImageFile(*.bmp)|*.bmp");
    set(K::openTrimFilter, "ImageFile(*.bmp, *.jpg)|*.bmp;*.jpg");
    set(K::openTitle, "Open the picture from image files");
    set(K::saveTitle, "Save the picture as image file");
    set(K::msgNotBmp, "This file is not a regular BMP file");
    set(K::msgCompressed, "Compressed files are inapplicable");
    set(K::msgDepth, "Files other than full color or 8-bit gray-scale image are inapplicable");
    set(K::msgOpenAborted, "Aborted the file opening");
    set(K::msgJpegAborted, "Aborted by JPEG file opening trouble");
    set(K::msgPngAborted, "Aborted by PNG file opening trouble");
    set(K::msgTiffAborted, "Aborted by TIFF file opening trouble");
    set(K::msgRawAborted, "Aborted by camera raw file opening trouble");
    set(K::msgHeifAborted, "Aborted by HEIF file opening trouble");
    set(K::msgUnknownPhoto, "Only BMP, JPEG, PNG and TIFF photographs can be opened");
    set(K::msgNotSaved, "The picture is NOT saved");
    set(K::msgNoSelection, "Trim for mesurement");
    set(K::msgSaveQuestion, "Do you want to save the trimed picture?");
    set(K::aborted, "Aborted");
    set(K::error, "Error");
    set(K::msgIncapable, "incapable measurement(Too Noisy or No White area upper the wedge)");
    set(K::msgTooLow, "The resolution is too low, or the type of wedge is different.");
    set(K::msgWorkFolder, "The work folder cannot be used safely");
    set(K::msgCursorMissing, "The cursor icon file cannot be read");
    set(K::chartNotFound, "No chart found in the photograph");
    set(K::chartNoteLeaves, "the box leaves the photograph");
    set(K::chartNoteTilted, "the wide end lies more than 2 rows off level");
    set(K::chartNoteUnconfirmed, "the lines in the box do not look like this wedge");
    set(K::chartNoteInverted, "the cut must be turned upside down");
    set(K::chartNoteCramped, "another mark stands too close to the wide end");
    set(K::chartShapeTooSmall, "The picture is too small to hold a chart that can be read; it was not searched");
    set(K::chartShapeTooWide, "The picture is far wider than any photograph of the chart; it was not searched");
    set(K::chartShapeTooTall, "The picture is too narrow for its height to show the chart; it was not searched");
    set(K::chartHeadline, "chart height %1 px, framing %2, rotation %3 degrees");
    set(K::chartNoteRecut, "the drag's cut stopped with an error; cut along the wedge's axis instead");
    set(K::chartNotMeasured, "not measured");
    set(K::chartFindWedges, "Find wedges");
    set(K::chartMeasureAll, "Measure all wedges");
    set(K::chartResultsCaption, "Wedges of the chart");
    set(K::chartSummary, "Chart height %1 px, framing %2, rotation %3 degrees");
    set(K::chartColumnWedge, "Wedge");
    set(K::chartColumnLines, "Lines");
    set(K::chartColumnDirection, "Direction");
    set(K::chartColumnValue, "Value");
    set(K::chartColumnFlags, "Flags");
    set(K::chartColumnNotes, "Notes");
    set(K::chartCopy, "Copy");
    set(K::chartSaveCsv, "Save as CSV");
    set(K::chartCsvTitle, "Save the values of the wedges as a CSV file");
    set(K::chartCsvFilter, "CSV file(*.csv)|*.csv");
    set(K::chartCsvNotSaved, "The CSV file is NOT saved");
    set(K::chartResultsStale, "This photograph is no longer open in the trimming window");
    set(K::chartNoteAxisCut, "cut along its own axis");
    set(K::statusWaiting, "Waiting");
    set(K::statusAcquiring, "Acquisition is running");
    set(K::statusAcquired, "Acquisition ended");
    set(K::statusAnalyzing, "Analyzing");
    set(K::statusMeasured, "Measurement ended");
    set(K::resultLinesUnit, " lines (LW/PH)");
    set(K::resultAllResolvedBefore, "Since all are resolved to the ");
    set(K::resultAllResolvedAfter, "th line, reduce image magnification or change the wedge type.");
    set(K::resultNoBottom, "The wedge has no bottom (all are resolved). ");
    set(K::resultBottomMissing, "The bottom of the wedge is not detected. ");
    set(K::resultIncapable, "Incapable Measurement");
    set(K::dirSlant, "Slant45d");
    set(K::dirHorz, "  Horz  ");
    set(K::dirVert, "  Vert  ");
    set(K::outcomeNone, "No black line");
    set(K::outcomeOne, "Only one black line");
    set(K::outcomeDone, "Black line detection ended");
    set(K::outcomeIncapable, "Incapable detection");
    set(K::flagAliasing, "The value lies above the sampling limit of the picture: the lines counted there are aliases");
    set(K::flagFraming, "The wedge's length does not fit the picture height: check the height and the wedge's ends");
    set(K::flagEarlyBottom, "The wedge bottom was found early: the merged grey lines go on below it");
    set(K::flagHeight, "The picture height is not a plain whole number");
    set(K::flagLoneMerge, "The lines merge in one row only, and the rows on either side hold them clearly apart: the limit may be a speck in a gap between two lines, not where the lines merge");
    set(K::flagRecovered, "Below the limit row the wedge's lines hold again over a long stretch: the limit may be a mark or a blemish, not where the lines merge");
    set(K::flagAgreement, "Fewer than half of the cuts a careful user might equally drag give this value: it depends on where the box lies");
    set(K::flagSiblings, "The value contradicts the chart's other wedges: the other wedge of its direction, the wedge across it, or the central wedge of an arm");
    set(K::chartOutOfRange, "The value %1 lies far outside this wedge's range (%2 to %3 LW/PH): no value");
    set(K::chartNoteCleanBeside, "no cut of the box gave a value; cut along the wedge's axis with the paper beside its lines taken as clean");
    set(K::chartNoteShortPaper, "most cuts of the box gave no value they agree on; cut again with its top 7 rows before the wedge's lines, so that JPEG ringing before them does not pass for the wedge's top");
    set(K::chartNoteAveraged, "no cut of the box gave a value, the clean ones neither; cut along the wedge's axis with blocks of its samples averaged, as a chart of fewer rows");
    set(K::chartNoteAveragedDisagreed, "most cuts of the box gave no value they agree on; cut along the wedge's axis with blocks of its samples averaged, as a chart of fewer rows");
    set(K::chartNoteRecutFirstRow, "the drag's first row did not show the wedge's lines; cut along the wedge's axis instead");
    set(K::chartColumnSpread, "Spread");
    set(K::chartLowerBound, "≥ %1");
    set(K::chartSpread, "%1 to %2 (%3 of %4 cuts)");
    set(K::chartFlagsNote, "flags: %1");
    set(K::evidenceCaption, "Evidence of the measurement");
    set(K::saveEvidenceMenu, "Save evidence...");
    set(K::saveEvidenceTitle, "Save the evidence of the measurement");
    set(K::saveEvidenceFilter, "Evidence(*.png)|*.png");
    set(K::plotRow, "row");
    set(K::plotLineCount, "line count");
    set(K::plotContrast, "contrast");
    set(K::plotFrequency, "LW/PH");
    set(K::plotWedgeTop, "wedge top");
    set(K::plotLimitRow, "limit row");
    set(K::plotWedgeBottom, "wedge bottom");
    set(K::plotNoValue, "no value");
    set(K::statusProvenance, "Settings read from the trimming record");
    set(K::noteHeightNeeded, "Enter the height of the photograph");
    set(K::noteProvenanceCorrupt, "The trimming record cannot be read and was ignored");
    set(K::recentMenu, "Recent Photographs");
    set(K::selectionMenu, "Selection...");
    set(K::selectionTitle, "Selection");
    set(K::selectionFirstCorner, "First corner");
    set(K::selectionOppositeCorner, "Opposite corner");
    set(K::selectionUnit, "Corners in picture pixels");
    set(K::helpTitle, "How to measure");
    set(K::helpSteps,
        "1. Press Trim and open the photograph of the chart with File > Open (Ctrl+O), or drop it onto the "
        "trimming window.\r"
        "2. Choose the direction (Horz,Vert or Slant45d) and the wedge type (5 or 9 black lines) of the wedge.\r"
        "3. Drag a box around the wedge with the mouse. File > Selection... shows its corners as numbers and "
        "takes new ones; a double click on the box does the same.\r"
        "4. Press Trim Execute: the wedge is cut out, turned so that its lines run downwards, and handed to "
        "the measuring window.\r"
        "5. In the measuring window press Execute (or Enter). The result shows the limiting resolution in "
        "lines (LW/PH).\r"
        "6. DetRcrd draws the detected line edges; Regenerate draws the picture again.\r"
        "Esc cancels a running operation as Cancel does.");
    set(K::statusPosition, "Position");
    set(K::statusGrey, "Grey");
    set(K::statusRed, "R");
    set(K::statusGreen, "G");
    set(K::statusBlue, "B");
    set(K::statusZoom, "Zoom");
    set(K::quitMenu, "Quit");
    set(K::chartColumnPhotograph, "Photograph");
    set(K::chartPhotographLine, "Photograph: %1");
    set(K::detailReason, "Why: %1");
    set(K::evidenceHeading, "%1   %2   %3 lines   %4   height %5   %6   Lumik %7");
    set(K::sessionSaveMenu, "Save session...");
    set(K::sessionOpenMenu, "Open session...");
    set(K::sessionSaveTitle, "Save the session");
    set(K::sessionOpenTitle, "Open a session");
    set(K::sessionFilter, "Lumik session(*.lumik)|*.lumik");
    set(K::sessionUnreadable, "This file is not a Lumik session");
    set(K::sessionPhotographMissing, "The photograph of this session is missing; its saved results are shown, read only");
    set(K::sessionPhotographChanged, "The photograph of this session has changed since it was saved; its saved results are shown, read only");
    set(K::sessionReadOnly, "saved results, read only");
    // The lens test's report: lumik chart --report and lumik report --merge.
    set(K::reportProgress, "Reading photograph %1 of %2: %3");
    set(K::reportNotAFolder, "%1 is a file, not a folder for the report");
    set(K::reportNotWritten, "The report was not written into %1: %2");
    set(K::reportMalformed, "%1 is not a report of lumik chart: %2");
    set(K::reportNoPhotograph, "%1 holds no photograph");
    set(K::reportTitle, "Lens test");
    set(K::reportCount, "%1 photographs");
    set(K::reportSummary, "Summary");
    set(K::reportPlots, "Plots");
    set(K::reportPhotographs, "Photographs");
    set(K::reportEnlarge, "Click a picture to see it full size; click again to close it");
    set(K::reportPlotAperture, "%1 against aperture");
    set(K::reportPlotAxes, "Vertical against horizontal");
    set(K::reportPlotCorners, "Centre against corners");
    set(K::reportNoAperture, "No photograph's data names its aperture");
    set(K::reportNoCorners, "No corner arms were read (lumik chart --arms reads them)");
    set(K::reportNoPairs, "No photograph has both a vertical and a horizontal value");
    set(K::reportUnnamedLens, "lens not named");
    set(K::reportFlaggedPoint, "hollow points: values with flags (point at them for the flags)");
    set(K::reportColumnCamera, "Camera");
    set(K::reportColumnLens, "Lens");
    set(K::reportColumnFocalLength, "Focal length (mm)");
    set(K::reportColumnAperture, "Aperture (f-number)");
    set(K::reportColumnIso, "ISO");
    set(K::reportColumnExposure, "Exposure time (s)");
    set(K::reportColumnDate, "Date");
    set(K::reportColumnChartHeight, "Chart height (px)");
    set(K::reportColumnFraming, "Framing");
    set(K::reportColumnWedgeValue, "%1 value");
    set(K::reportColumnWedgeFlags, "%1 flags");
    set(K::reportColumnCentreMean, "Centre mean");
    set(K::reportColumnCornersMean, "Corners mean");
    set(K::reportAxisAperture, "Aperture (f-number)");
    set(K::reportAxisValue, "LW/PH");
    set(K::reportAxisHorizontal, "Horizontal (LW/PH)");
    set(K::reportAxisVertical, "Vertical (LW/PH)");
    set(K::reportAxisCentre, "Centre mean (LW/PH)");
    set(K::reportAxisCorners, "Corners mean (LW/PH)");
    // The series window of the trimming window's "Open a series...".
    set(K::seriesOpenMenu, "Open a series...");
    set(K::seriesOpenTitle, "Choose the photographs of a series, or one folder");
    set(K::seriesSaveReportMenu, "Save report...");
    set(K::seriesSaveReport, "Save report");
    set(K::seriesSaveReportTitle, "Save the report (report.csv and report.json go beside it)");
    set(K::seriesReportFilter, "Report(*.html)|*.html");
    set(K::seriesReportNotSaved, "The report is NOT saved");
    set(K::seriesNotRead, "These photographs were not read:");
    set(K::seriesNothingRead, "No photograph of the series was read");
    set(K::seriesPlotsTab, "Plots");
    // The leading blanks are part of the items, so code that compares an item's text has to
    // include them or strip them first. The number is the count of black lines in the wedge, as
    // the help text's third line of advice on choosing a wedge says: 5 or 9.
    c.wedgeItems = {"  5", "  9"};
    // Spelled exactly like the first item, blanks included, so that an exact comparison with the
    // list finds it.
    c.wedgeInitial = "  5";
    // The second item has to stay equal, character for character, to the dirSlant text set above,
    // because isSlant() compares the whole text. With "Slant45d" it returns true; with "Slant45d "
    // or "slant45d" it would return false, and the choice would count as not slanted. Horizontal
    // and vertical share the first item, so this list alone does not tell them apart; the separate
    // texts dirHorz and dirVert name them singly.
    c.directionItems = {"Horz,Vert", "Slant45d"};
    // Starts on the item for which isSlant() is false.
    c.directionInitial = "Horz,Vert";
    // Picture heights in pixels, from largest to smallest. Blanks in front pad the numbers to five
    // characters, as in " 1820" and "  960", so the three-digit ones carry two. The second item
    // also has a blank behind it and is six characters long. A reader that turns an item into a
    // number has to allow for blanks on both sides.
    c.heightItems = {" 1820", " 1680 ", " 1536", " 1440", " 1368", " 1312", " 1200",
                     " 1024", "  960", "  864", "  800", "  768", "  600", "  480"};
    // Repeats the second item with its trailing blank; " 1680" without it would not equal any
    // entry of the list.
    c.heightInitial = " 1680 ";

    using F = FontRole;
    // Sets one role's font and picks its substitute from the family, so the calls below need not
    // name one. Italic comes last and defaults to false, since few roles use it. The family is
    // kept as a view, which is why the calls pass literals.
    auto font = [&c](FontRole role, std::string_view family, double points, bool bold, bool italic = false) {
        // The test is for "Arial" exactly, and any other family gets the narrow substitute. That
        // fits the calls below, which use only Arial and Arial Narrow; a third family would need a
        // case of its own here. Liberation Sans and its narrow cut have the same character widths
        // as the Arial faces, so captions keep their width on systems without Arial.
        const std::string_view substitute = family == "Arial" ? "Liberation Sans" : "Liberation Sans Narrow";
        // The values follow the order of FontChoice's fields. Bold and italic are both bool, so
        // swapping those two fields in the struct would still compile and would exchange the
        // styles.
        c.fonts[static_cast<std::size_t>(role)] = FontChoice{family, points, bold, italic, substitute};
    };
    // The calls follow the order of FontRole and cover each role once, which makes a missing one
    // easy to spot when a role is added. The sizes are in points, and the odd fractions are whole
    // pixels at 96 dots per inch: 20.25 points is 20.25 * 96 / 72 = 27 pixels, 9.75 is 13 and 8.25
    // is 11. A size rounded to a whole point, such as 10, would give 13.33 pixels there.
    font(F::mainTitleUpper, "Arial Narrow", 36, true);
    // The second true is italic; only this role and progressLoading pass it.
    font(F::mainTitleLower, "Arial Narrow", 20.25, true, true);
    // The roles for a window itself are not bold, here and in the three other windows below, while
    // the controls with roles of their own are bold, except trimSelectionSize.
    font(F::mainWindow, "Arial", 9, false);
    font(F::measureWedgeList, "Arial", 15.75, true);
    font(F::measureDirectionList, "Arial", 9.75, true);
    font(F::measureHeightList, "Arial", 9.75, true);
    font(F::measureExecute, "Arial", 14.25, true);
    font(F::measureWedgeTitle, "Arial Narrow", 11.25, true);
    font(F::measureTitles, "Arial", 11.25, true);
    font(F::measureHeightTitle, "Arial Narrow", 9.75, true);
    font(F::measureSmallTitles, "Arial", 8.25, true);
    font(F::measureWindow, "Arial", 9, false);
    font(F::measureSmallControls, "Arial", 9, true);
    font(F::measureRegenerate, "Arial Narrow", 9, true);
    // The trimming window's lists have roles apart from the measuring window's because their sizes
    // differ: the wedge list is 12 points here and 15.75 there, the direction list 11.25 here and
    // 9.75 there.
    font(F::trimWedgeList, "Arial", 12, true);
    font(F::trimDirectionList, "Arial", 11.25, true);
    font(F::trimExecute, "Arial Narrow", 14.25, true);
    font(F::trimHeight, "Arial", 12, true);
    font(F::trimWedgeTitle, "Arial Narrow", 9.75, true);
    font(F::trimTitles, "Arial", 9.75, true);
    font(F::trimSelectionSize, "Arial", 9.75, false);
    font(F::trimFileNameTitle, "Arial", 8.25, true);
    font(F::trimWindow, "Arial", 9, false);
    font(F::trimSmallLabels, "Arial", 9, true);
    font(F::trimHeightTitle, "Arial Narrow", 9, true);
    font(F::progressWindow, "Arial", 9.75, false);
    font(F::progressLoading, "Arial", 9.75, true, true);
    font(F::progressSmall, "Arial", 9, true);
    // The shifts stay empty because they are measured from the English windows, which are the
    // reference. Returning by value is sound although the catalogue is full of views: they point
    // at literals and not into c, so they hold after a move or copy.
    return c;
}

}  // namespace

// Hands out the one shared English catalogue. The caller gets a const reference to keep and not to
// free, and each call returns the same object, so views taken from its texts stay usable after the
// call.
const Catalogue& englishCatalogue() {
    // Built on the first call and not at program start, so code that runs during the start-up of
    // another source file can already ask for it. The language guarantees that this initialization
    // happens once, even when several threads make the first call together; later calls skip
    // makeEnglish().
    static const Catalogue catalogue = makeEnglish();
    return catalogue;
}

}  // namespace lumik
