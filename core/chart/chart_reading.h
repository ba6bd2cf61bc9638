// The whole chart read as data: for each located wedge the cut it gets (its drag, a cut along its
// axis, or none and why), what the measurement of that cut gave, and its flags judged by the located
// chart. lumik chart only formats a reading and the windows only show one; both read the chart here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/chart/chart_locator.h"
#include "core/chart/session_file.h"
#include "core/chart/wedge_road.h"
#include "core/measurement/evidence.h"
#include "core/measurement/trust.h"
#include "core/picture/banded_photograph.h"

namespace lumik::chart {

// What became of a wedge, for every picture that colours its box: a value without flags, a value
// with flags, or no value (not cut, not measured, or measured without a value).
enum class WedgeShade { valued, flagged, noValue };
WedgeShade shadeOf(bool valued, bool flagged);

struct ChartWedge {
    // The box whose cut is reported: the located one, or the member of its family of cuts whose value
    // the family agreed on (its drag reproduces the value in lumik run).
    WedgeBox box;
    // The cut that was measured: its drag, or along its axis (chosen so, or after the drag's scan
    // stopped with an error: recut); none when the wedge was not cut, or its axis cut could not be made.
    WedgeCut cut = WedgeCut::none;
    bool recut = false;
    MessageKey recutNote = MessageKey::chartNoteRecut;  // why it was cut again
    // Cut along its axis with the paper beside its lines clean (paperBesideWedge), after no cut of its
    // family gave a value.
    bool cleanBeside = false;
    // Cut along its axis with every block of this many by this many samples averaged into one
    // (averagedCutAlongAxis) and measured with the photograph's height divided by it, after no cut of
    // its family, the clean ones included, gave a value; 1 for every other cut.
    int averaged = 1;
    // Cut as a member of the family around the box with the top brought to an upright box's rows of
    // paper before the wide end (shortPaperBox), after the located box's family agreed on no value.
    bool shortPaper = false;
    // Why the wedge was not cut (the box's notes, an upside-down wedge); empty for a cut wedge.
    std::vector<MessageKey> notes;
    // The cut along the axis could not be made from the photograph (cutDiagnostics say why); the
    // wedge then got its drag when that can be cut.
    bool cutFailed = false;
    std::vector<std::string> cutDiagnostics;
    WedgeReading reading;  // the measurement's outcome; reading.handedOver false when none ran
    std::vector<std::string> dragDiagnostics;  // of the drag's scan, when the wedge was cut again
    std::vector<TrustCode> flags;  // the measurement's flags judged by the located chart
    // The rows the scan analysed, when the request asked for evidence and the wedge was measured.
    std::optional<Evidence> evidence;
    // The family of cuts measured around the located box: how many were cut, how many back the
    // reported value, and the lowest and highest value the family gave (none without a value).
    int family = 0;
    int agreed = 0;
    std::optional<std::array<int, 2>> spread;
    std::size_t member = 0;  // which member of the family is reported, the located box 0
    // The value the scan gave when it lies far outside the wedge's own range: shown as no value.
    std::optional<int> outOfRange;
    std::array<int, 2> range{};  // the wedge's range in the values' LW/PH, when outOfRange is set

    bool located() const;  // found in the picture and confirmed there
    bool measured() const { return reading.handedOver; }
    bool valued() const { return reading.handedOver && reading.measure.resolutionShown && !outOfRange; }
    // The value is only a lower bound: the lines stayed resolved to the wedge's end.
    bool lowerBound() const;
    WedgeShade shade() const;
    // The direction the cut was measured with: a cut along the axis of a 45-degree wedge or of a
    // cross's arm is measured with the 45-degree scale.
    Direction measuredAs() const;
    // Without a value: the result the measuring window showed, else its message boxes one per line.
    std::string unvaluedText() const;
};

struct ChartRequest {
    std::vector<std::string> wedgeNames;  // the wedges to read, in the order they are reported
    bool keepEvidence = false;            // record every measured wedge's rows
    // The cuts measured at once. With more than one, the cuts run on that many threads and neither
    // the bar nor Cancel is consulted (for callers that show no bar); the reading is the same.
    unsigned jobs = 1;
    // With more than one job: the calling thread watches the cuts instead, moving the bar as they
    // finish and taking a Cancel between them (the cuts running then end first), for the windows.
    bool watched = false;
};

struct ChartReading {
    ChartLocation location;
    int pictureHeight = 0;              // of the photograph the chart was located in
    std::vector<ChartWedge> wedges;     // the located ones, in the location's order
    std::vector<std::string> found;     // located and confirmed, in that order
    std::vector<std::string> missing;   // not confirmed, leaving the picture, or not located at all
    bool cancelled = false;             // Cancel stopped the cuts; wedges holds those measured before
};

// Cuts and measures the located boxes: each gets the cut that cutVerdict gives it, a drag whose scan
// stops with an error is cut again along its axis, and the flags are judged by the located chart.
// Every cut box is measured with its family of cuts (cutFamily), and the family's agreed value is the
// wedge's; a value far outside the wedge's range counts as none. Last, the values are held against
// each other (judgeSiblings).
// The photograph is cut from its file or held rows (cut.source) for a drag and from `photograph` (the same
// picture read in place) along an axis. The bar of `progress` runs over the cuts; a Cancel on it
// (outerShell.abortRequested) stops at once.
ChartReading measureChart(const Catalogue& catalogue, const CutSource& cut, const PictureSource& photograph,
                          const ChartLocation& location, const std::vector<WedgeBox>& boxes,
                          const ChartRequest& request, ProgressPort& progress, ShellState& outerShell);

// A wedge's value as every table shows it: "590", or "≥ 590" when it is only a lower bound; empty
// without a value.
std::string valueText(const Catalogue& catalogue, const ChartWedge& wedge);
// The family's spread: "570 to 600 (5 of 7 cuts)"; empty without a value.
std::string spreadText(const Catalogue& catalogue, const ChartWedge& wedge);
// The flags of a wedge with a value as the text table names them ("flags: siblings, agreement"); empty
// without a flag.
std::string flagsText(const Catalogue& catalogue, const ChartWedge& wedge);
// Why a value far outside the wedge's range is not shown; empty for any other wedge.
std::string outOfRangeText(const Catalogue& catalogue, const ChartWedge& wedge);

// A wedge's row as the windows' results table shows it and a session file keeps it: the value, or
// the notes saying why there is none (the cut's note, what the measuring window said, then why the
// scan said it); the flags' messages.
SavedResult resultOf(const Catalogue& catalogue, const ChartWedge& wedge);

// A value far outside its wedge's range: above this many times the wedge's highest frequency or
// below its lowest divided by it (in the LW/PH of the entered height).
inline constexpr double farOutsideRange = 1.5;
// The wedge's range (its lowest and highest frequency in the values' LW/PH) when the value the
// measurement shows lies far outside it; nothing for a value within, or no value.
std::optional<std::array<int, 2>> rangeMissedBy(const MeasureState& measure, double chartHeight);

// Raises the siblings flag on values that contradict each other: a 5-line limit below 500 LW/PH
// while the 9-line wedge of the same direction reads above 600, or the reverse (a 9-line limit below
// 500 while the 5-line wedge reads above 600, or is resolved to its end beyond 500, or lies more than
// agreementShare below the value the 5-line wedge is resolved to); the vertical and
// horizontal wedges of a kind more than a quarter apart; an arm more than a quarter from the central
// wedge of its lines' direction (N and S arms: V, E and W: H). A lower bound contradicts only a value
// a quarter below it. The frequencies are the chart's, taken to the entered height's LW/PH.
inline constexpr double siblingsApart = 1.25;
inline constexpr double fiveLineLimitBelow = 500;
inline constexpr double nineLineAbove = 600;
void judgeSiblings(std::vector<ChartWedge>& wedges, double chartHeight);

// Locates the chart in `photograph`, then measures every wedge asked for as measureChart does.
ChartReading readChart(const Catalogue& catalogue, const CutSource& cut, const PictureSource& photograph,
                       const ChartRequest& request, ProgressPort& progress, ShellState& outerShell);

// Tiles a reading in passes plans around each tile that a read missed, after its first exactPasses
// passes (in those, only the tiles read).
inline constexpr int missedTileReach = 1;
inline constexpr int exactPasses = 2;
// Pixels around each read of the location on a photograph's sketch whose tiles the first pass holds.
inline constexpr int sketchReadReach = 1;
// The jobs that the location on the sketch runs on at most.
inline constexpr unsigned sketchLocatingJobs = 4;
// The passes over a photograph's rows that readChartInBands makes at most for its location and then
// for its measurement, before it gives up for the whole decode.
inline constexpr int locatingPasses = 6;
inline constexpr int measuringPasses = 3;

// What the cuts of a photograph read in passes take at once: about this many bytes for each pixel that
// the largest box reaches (its part, its drag's planes and what measures them: 17 MiB a job on the
// 100-megapixel rendering, whose largest box reaches 2.3 million pixels). Together they take at most
// what half the decoded picture leaves beside the boxes' tiles and the rest of the reading (the
// program, its libraries and what the reading keeps: about 40 MiB), and never less than the least
// budget, so that a smaller photograph's cuts keep every job.
inline constexpr double cutBytesPerPixel = 8;
inline constexpr std::uint64_t restOfTheReading = std::uint64_t{40} << 20;
inline constexpr std::uint64_t leastCutsBudget = std::uint64_t{48} << 20;

// readChart on a photograph read in passes over its rows (cut.source holding its tiles): the chart
// first located on the photograph's sketch (a quarter of its size, decoded in a fraction of a pass's
// time) to plan the tiles of the first pass, then located on a pass's rows, then again with the tiles its reads missed held, until a location misses no
// tile; then the found boxes measured, again until no cut misses a tile. What it gives is what readChart
// gives on the whole decode (every value it read was the photograph's own); nothing when a pass's rows
// stopped, the passes did not suffice or the cuts were cancelled on a reading that missed, for the
// caller to read the photograph decoded whole. The cuts run on request.jobs jobs at most, fewer where
// their memory would pass the budget above.
std::optional<ChartReading> readChartInBands(const Catalogue& catalogue, const CutSource& cut,
                                             BandedPhotograph& photograph, const ChartRequest& request,
                                             ProgressPort& progress, ShellState& outerShell,
                                             int locating = locatingPasses, int measuring = measuringPasses);

}  // namespace lumik::chart
