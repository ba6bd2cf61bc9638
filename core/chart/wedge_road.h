// The located chart taken further in a window: the chart found while the progress dialog stays alive
// and can be cancelled, the verdict on each wedge's cut in message keys, and one wedge cut and
// measured in a session of its own, as Trim Execute and Execute would do it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/chart/chart_locator.h"
#include "core/picture/bmp_reader.h"
#include "core/shell/host.h"
#include "core/session/session.h"

namespace lumik {
class RowObserver;
}

namespace lumik::chart {

// The text that says why a picture was not searched for the chart: chartNotFound when it was.
MessageKey shapeRefusalMessage(ShapeRefusal refusal);

// Whether a located wedge's drag (upright or 45 degrees) can be cut and measured, and why not. The
// drag's cut never turns the picture over, so a wedge that needs that is not measured that way.
struct WedgeVerdict {
    bool ok = false;
    std::vector<MessageKey> notes;
};
WedgeVerdict wedgeVerdict(const WedgeBox& box);

// Whether a wedge is cut along its own located axis instead of by its drag: a wedge whose drag would
// leave its wide end off level (and has nothing else against it), one whose drag would have to be
// turned upside down, and every measurable arm of a corner cross, whose scale is not an upright
// wedge's. lumik chart and the windows both follow this.
bool needsAxisCut(const WedgeBox& box);

// Which cut a located wedge gets: its drag, a cut along its axis, or none (with the notes that say
// why).
enum class WedgeCut { drag, axis, none };
struct CutVerdict {
    WedgeCut cut = WedgeCut::none;
    std::vector<MessageKey> notes;  // empty unless the wedge gets no cut
};
CutVerdict cutVerdict(const WedgeBox& box);

// The time a search is expected to take, to pace the bar: the locator reports no steps of its own.
int expectedSearchMilliseconds(int width, int height);

// One search for the chart at a time, on a worker thread, while the calling thread runs the progress
// dialog's event loop. Cancel stops the waiting at once; the worker then finishes on its own and
// its result is dropped. A search still running is waited for by the next search and on destruction.
class ChartSearch {
public:
    ChartSearch();
    ~ChartSearch();
    ChartSearch(const ChartSearch&) = delete;
    ChartSearch& operator=(const ChartSearch&) = delete;

    // Makes the grey picture on the worker (picture() must be safe to call there) and locates the
    // named wedges in it. The bar runs from 0 to 100 paced by expectedMilliseconds. Nothing when
    // the user cancelled; the Cancel request is consumed.
    std::optional<ChartLocation> run(Session& session, ProgressPort& progress, std::function<GreyImage()> picture,
                                     const std::vector<std::string>& wedgeNames, int expectedMilliseconds);
    // The same with the whole search given: `locate` runs on the worker (what it reads must stay
    // unchanged until it returns).
    std::optional<ChartLocation> run(Session& session, ProgressPort& progress, std::function<ChartLocation()> locate,
                                     int expectedMilliseconds);

private:
    struct Work;
    std::shared_ptr<Work> running_;
};

// The photograph to cut from, as the trimming window holds it.
struct CutSource {
    TrimSource source;          // the opened photograph (its header already checked)
    std::string fileNameText;   // the trimming window's file name label
    std::string heightText;     // the trimming window's height label
    std::string workFolder;     // where this road's own buffer files go
};

// What one wedge's cut and measurement gave, as the windows would have shown it.
struct WedgeReading {
    bool handedOver = false;  // the cut reached the measuring window and Execute ran
    bool axisCutMade = false;  // a cut along the axis was made to be measured
    bool cancelled = false;
    MessageKey status = MessageKey::statusWaiting;
    std::string result;                 // the result label
    std::vector<std::string> messages;  // the message boxes, without the save question
    std::vector<std::string> diagnostics;
    std::string wedgeTypeText;          // the texts the cut took
    std::string directionText;
    MeasureState measure;               // the measurement's state after Execute
    PictureState picture;               // the measured picture, kept when its rows were recorded
};

// The wedge type and direction texts of this build for a located wedge.
std::string wedgeTypeTextFor(const Catalogue& catalogue, const WedgeBox& box);
std::string directionTextFor(const Catalogue& catalogue, const WedgeBox& box);

// Drags the box's selection over the photograph, runs Trim Execute with the save question answered
// No, and Execute on what was handed over, in a fresh session; the trimmed picture goes from the trim
// to the measurement in memory (the work folder holds no buffer file of it). The bar of `progress` shows this
// wedge as part `index` of `count`; a Cancel on it (outerShell.abortRequested) stops the cut or the
// scan as it would stop them in the windows.
// observer, when given, sees every row the scan analyses, and the measured picture is kept.
WedgeReading measureWedgeCut(const Catalogue& catalogue, const CutSource& cut, const WedgeBox& box,
                             ProgressPort& progress, ShellState& outerShell, int index, int count,
                             RowObserver* observer = nullptr);

// The direction text an axis cut of the box is measured with: the 45-degree scale for 45-degree
// wedges and for the crosses' arms, else the upright one.
std::string axisDirectionTextFor(const Catalogue& catalogue, const WedgeBox& box);

// Writes the axis cut of the box from the photograph to path as a 24-bit BMP, with the sample spacing
// and resampling of its kind. False when it cannot be written.
// With `cleanBeside`, the located pose, the paper beside the wedge's lines is cut clean
// (paperBesideWedge), as lumik chart cut it.
// With `averaged` above 1, the cut averaged by that factor (averagedCutAlongAxis).
bool writeAxisCutOf(const PictureSource& photograph, const WedgeBox& box, const std::string& path,
                    const Pose* cleanBeside = nullptr, int averaged = 1);

// The height a cut averaged by `factor` is measured with: the photograph's height text divided by the
// factor, to the nearest pixel (half to even), as each of its rows spans `factor` rows of the cut along the axis.
// Empty when the text is not a plain number of pixels (nothing is then averaged).
std::string averagedHeightText(std::string_view heightText, int factor);

// Cuts the box along its axis from the photograph (opened once by the caller for all its wedges) into
// memory, then takes that picture in a fresh session as the measuring window's File > Open would, with
// the wedge type, axisDirectionTextFor and the trimming window's height text, and runs Execute.
// Progress and Cancel as for measureWedgeCut: the first half of this wedge's stretch is the cut, the
// second the scan.
// With `cleanBeside`, the located pose, the paper beside the wedge's lines is cut clean
// (paperBesideWedge). With `averaged` above 1, the cut is averaged by that factor and measured with
// averagedHeightText (no cut is made when that is empty).
WedgeReading measureAxisCut(const Catalogue& catalogue, const CutSource& cut, const PictureSource& photograph,
                            const WedgeBox& box, ProgressPort& progress, ShellState& outerShell, int index,
                            int count, RowObserver* observer = nullptr, const Pose* cleanBeside = nullptr,
                            int averaged = 1);

}  // namespace lumik::chart
