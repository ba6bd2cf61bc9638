/*
 * Takes located wedge boxes the rest of the way to a reading: it chooses between a cut by drag and
 * a cut along the wedge's own axis, makes the cut and runs the scan on it. The search runs on a
 * worker thread while the caller keeps its event loop turning, and the two meet in one shared
 * record. Each measurement builds its own session and a RoadHost that stands in for the windows,
 * scales progress into the wedge's share of the outer bar and passes a Cancel inwards. What that
 * session and host hold at the end is moved into the WedgeReading, so nothing carries over from
 * one wedge to the next.
 */
#include "core/chart/wedge_road.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <thread>

#include "core/chart/axis_cut.h"
#include "core/picture/bmp_reader.h"
#include "core/chart/chart_model.h"
#include "core/measurement/measure_open.h"
#include "core/measurement/measure_settings.h"
#include "core/measurement/measurement.h"
#include "core/measurement/wedge_geometry.h"
#include "core/numeric/numeric.h"
#include "core/shell/binary_file.h"
#include "core/shell/recording_host.h"
#include "core/shell/row_loop.h"
#include "core/shell/work_folder.h"
#include "core/trimming/selection.h"
#include "core/trimming/trimming.h"

namespace lumik::chart {

MessageKey shapeRefusalMessage(ShapeRefusal refusal) {
    switch (refusal) {
        case ShapeRefusal::tooSmall:
            return MessageKey::chartShapeTooSmall;
        case ShapeRefusal::tooWide:
            return MessageKey::chartShapeTooWide;
        case ShapeRefusal::tooTall:
            return MessageKey::chartShapeTooTall;
        case ShapeRefusal::none:
            // Leaves the switch for the return below it, which also answers for a value not listed
            // here.
            break;
    }
    return MessageKey::chartNotFound;
}

WedgeVerdict wedgeVerdict(const WedgeBox& box) {
    WedgeVerdict verdict;
    for (WedgeNote note : box.notes) {
        switch (note) {
            case WedgeNote::leavesPicture:
                verdict.notes.push_back(MessageKey::chartNoteLeaves);
                break;
            case WedgeNote::wideEndTilted:
                verdict.notes.push_back(MessageKey::chartNoteTilted);
                break;
            case WedgeNote::notConfirmed:
                verdict.notes.push_back(MessageKey::chartNoteUnconfirmed);
                break;
            case WedgeNote::marksTooClose:
                verdict.notes.push_back(MessageKey::chartNoteCramped);
                break;
        }
    }
    verdict.ok = box.ok;
    // The inversion note is added only to a box that is otherwise good; a refused box keeps just
    // the notes that refused it.
    if (verdict.ok && box.invert) {
        verdict.notes.push_back(MessageKey::chartNoteInverted);
        verdict.ok = false;
    }
    return verdict;
}

bool needsAxisCut(const WedgeBox& box) {
    // The size test matters: a tilt together with any second note, such as marksTooClose, does not
    // count as only tilted. box.ok is not asked here, so a box refused for its tilt alone still
    // gets the axis cut.
    const bool onlyTilted = box.notes.size() == 1 && box.notes.front() == WedgeNote::wideEndTilted;
    const ModelWedge* wedge = chartModel().wedge(box.name);
    // A name the model does not know is never an arm, but it can still need the axis cut through
    // its tilt or inversion.
    const bool arm = wedge != nullptr && !wedge->central && (box.ok || onlyTilted);
    return arm || onlyTilted || (box.ok && box.invert);
}

// The axis is asked about first because wedgeVerdict refuses inverted boxes, which a cut along the
// axis can still take. Only what is left is judged as a drag.
CutVerdict cutVerdict(const WedgeBox& box) {
    if (needsAxisCut(box)) {
        return {WedgeCut::axis, {}};
    }
    WedgeVerdict drag = wedgeVerdict(box);
    return {drag.ok ? WedgeCut::drag : WedgeCut::none, std::move(drag.notes)};
}

int expectedSearchMilliseconds(int width, int height) {
    // lumik chart took 3.2 s of processor time for a 6.3-megapixel photograph, cuts included: about
    // 0.4 s a megapixel for the search alone, and never less than a blink.
    constexpr double millisecondsPerMegapixel = 400;
    // A 3000 by 2000 picture gives 6 megapixels and 2400 ms; 500 by 500 would give 100 ms and is
    // raised to 200.
    constexpr int least = 200;
    // The cast comes before the multiplication, so the product is formed in double and cannot
    // overflow an int. Negative sizes count as zero.
    const double megapixels = static_cast<double>(std::max(width, 0)) * std::max(height, 0) / 1e6;
    return std::max(least, static_cast<int>(megapixels * millisecondsPerMegapixel));
}

// Shared by the worker and the waiting caller. result and failure are plain fields without a lock:
// the worker writes them before it sets done, and the caller reads them only after it has seen
// done and joined.
struct ChartSearch::Work {
    std::thread thread;
    std::atomic<bool> done{false};
    std::optional<ChartLocation> result;
    std::exception_ptr failure;
};

ChartSearch::ChartSearch() = default;

ChartSearch::~ChartSearch() {
    if (running_ && running_->thread.joinable()) {
        // After a cancelled run the thread is still joinable, and destroying a joinable
        // std::thread ends the program.
        running_->thread.join();
    }
}

std::optional<ChartLocation> ChartSearch::run(Session& session, ProgressPort& progress,
                                              std::function<GreyImage()> picture,
                                              const std::vector<std::string>& wedgeNames, int expectedMilliseconds) {
    // The names are copied and the picture function is moved into the closure, because after a
    // Cancel the worker can outlive this call and its arguments.
    return run(
        session, progress, [picture = std::move(picture), wedgeNames] { return locateChart(picture(), wedgeNames); },
        expectedMilliseconds);
}

std::optional<ChartLocation> ChartSearch::run(Session& session, ProgressPort& progress,
                                              std::function<ChartLocation()> locate, int expectedMilliseconds) {
    // A search given up earlier still holds a core: it ends first.
    if (running_ && running_->thread.joinable()) {
        running_->thread.join();
    }
    // Replacing the old record is possible only because its thread has just been joined. The
    // member keeps the new one reachable for a later join if this run is cancelled.
    running_ = std::make_shared<Work>();
    std::shared_ptr<Work> work = running_;
    // The worker holds its own reference to the record, so its last writes land in live memory.
    work->thread = std::thread([work, locate = std::move(locate)] {
        try {
            work->result = locate();
        } catch (...) {
            // An exception that left the thread function would end the program, so it is carried
            // to the caller instead.
            work->failure = std::current_exception();
        }
        // The release store pairs with the acquire load in the waiting loop and must stay the
        // worker's last write to the record.
        work->done.store(true, std::memory_order_release);
    });

    // The bar creeps towards its end by the clock; the event loop runs between looks at the worker.
    constexpr int barEnd = 100;
    constexpr auto look = std::chrono::milliseconds(15);
    const auto start = std::chrono::steady_clock::now();
    // At least 1, as it divides the elapsed time below.
    const double expected = std::max(1, expectedMilliseconds);
    progress.setProgressMaximum(barEnd);
    progress.setProgressValue(0);
    progress.showProgress();
    while (!work->done.load(std::memory_order_acquire)) {
        const double elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // With 2400 ms expected, 600 ms elapsed shows 25. A search that overruns its estimate
        // rests at 99, and 100 is set only once the worker has finished.
        const int value = std::min(barEnd - 1, static_cast<int>(barEnd * elapsed / expected));
        if (rowDone(session, progress, value)) {
            progress.hideProgress();
            // Returns without joining: the worker runs on, and the next run or the destructor
            // waits for it.
            return std::nullopt;
        }
        std::this_thread::sleep_for(look);
    }
    work->thread.join();
    progress.setProgressValue(barEnd);
    progress.hideProgress();
    if (work->failure) {
        // Rethrown on the calling thread, after the dialog has been hidden.
        std::rethrow_exception(work->failure);
    }
    return std::move(work->result);
}

std::string wedgeTypeTextFor(const Catalogue& catalogue, const WedgeBox& box) {
    return std::string(catalogue.wedgeItems.at(wedgeTypeItem(box.lines)));
}

std::string directionTextFor(const Catalogue& catalogue, const WedgeBox& box) {
    return std::string(catalogue.directionItems.at(box.direction == Direction::slant45 ? 1 : 0));
}

namespace {

// The windows of one wedge's road, played by the recording host: the save question is answered No,
// and the progress goes to this wedge's stretch of the outer bar.
class RoadHost : public RecordingHost {
public:
    // The count is kept at 1 or more because the bar's value is divided by it.
    RoadHost(const Catalogue& catalogue, ProgressPort& outer, ShellState& outerShell, ShellState& innerShell, int index,
             int count)
        : RecordingHost(catalogue),
          outer_(outer),
          outerShell_(outerShell),
          innerShell_(innerShell),
          index_(index),
          count_(std::max(count, 1)) {}

    // The two halves of this wedge's stretch of the bar: the cut, then the scan.
    bool scanning = false;
    bool cancelled = false;

    // The maximum is a divisor too, so zero or less becomes 1.
    void setProgressMaximum(int maximum) override { maximum_ = std::max(maximum, 1); }
    // Wedge 1 of 4 (counted from 0), scanning and at 50 of 100, gives 1 + 0.5 + 0.25 = 1.75, so
    // the outer bar shows 43 of 100.
    void setProgressValue(int value) override {
        const double part = std::clamp(static_cast<double>(value) / maximum_, 0.0, 1.0);
        const double done = index_ + (scanning ? 0.5 : 0.0) + part / 2;
        outer_.setProgressValue(static_cast<int>(100.0 * done / count_));
    }
    // The steps inside may show and hide their progress; the outer dialog has to stay up across
    // all wedges, so both calls do nothing here.
    void showProgress() override {}
    void hideProgress() override {}
    void pumpEvents() override {
        outer_.pumpEvents();
        // Cancel on the outer bar stops this road's loop where the loop looks for it.
        if (outerShell_.abortRequested == 1) {
            // The request is moved, not copied: the outer flag is cleared and the inner session's
            // flag set. cancelled then keeps the fact for the later steps and for the caller.
            outerShell_.abortRequested = 0;
            innerShell_.abortRequested = 1;
            cancelled = true;
        }
    }

private:
    ProgressPort& outer_;
    ShellState& outerShell_;
    ShellState& innerShell_;
    int index_;
    int count_;
    int maximum_ = 1;
};

}  // namespace

namespace {

// What the road's windows and the session hold once the road has run; the measured picture is kept
// when its rows were recorded.
void takeOutcome(WedgeReading& reading, RoadHost& windows, Session& session, bool keepPicture) {
    // Labels and flags are copied, while the lists, the measure state and the picture are moved
    // out, so this comes last, once the scan no longer needs them.
    reading.cancelled = windows.cancelled;
    reading.status = windows.status;
    reading.result = windows.result;
    reading.messages = std::move(windows.messages);
    reading.diagnostics = std::move(windows.diagnostics);
    reading.measure = std::move(session.measure);
    if (keepPicture) reading.picture = std::move(session.picture);
}

}  // namespace

WedgeReading measureWedgeCut(const Catalogue& catalogue, const CutSource& cut, const WedgeBox& box,
                             ProgressPort& progress, ShellState& outerShell, int index, int count,
                             RowObserver* observer) {
    Session session(catalogue);
    session.shell.startDirectory = cut.workFolder;
    setBufferPaths(session.shell, cut.workFolder);
    session.trimSource = cut.source;
    session.trimSource.nameText = cut.fileNameText;
    session.trimSource.heightText = cut.heightText;
    // The host keeps a reference to the session's shell, so the session is declared before it and
    // outlives it.
    RoadHost windows(catalogue, progress, outerShell, session.shell, index, count);
    Host host = windows.host();
    const TrimSettings settings{wedgeTypeTextFor(catalogue, box), box.direction,
                                directionItemOf(catalogue, windows.measureDirection)};
    session.measure.direction = box.direction;

    WedgeReading reading;
    reading.wedgeTypeText = settings.wedgeTypeText;
    reading.directionText = directionTextFor(catalogue, box);
    AreaSelection(session, host).select(box.select);
    // Trim Execute with the save question answered No: the trimmed picture stays in memory and is
    // handed over from there.
    Trimming trimming(session, host, settings);
    trimming.keepInMemory();
    bool received = false;
    {
        // The guard covers the trim and the hand-over only; its block closes before Execute
        // starts.
        OperationGuard operation(session.shell);
        if (trimming.trimSelection() && trimming.outcome().written && !windows.cancelled) {
            received = receiveTrimmedPlanes(session, host, cut.fileNameText, settings.wedgeTypeText, cut.heightText);
        }
    }
    // Execute, when the hand-over took the trimmed picture.
    if (received && !windows.cancelled) {
        // Switches the bar to the second half of this wedge's stretch, so it must be set before
        // the scan reports its first row.
        windows.scanning = true;
        Measurement(session, host).executeMeasurement(measureSettingsOf(catalogue, windows), observer);
        reading.handedOver = true;
    }
    takeOutcome(reading, windows, session, observer != nullptr);
    removeBufferFiles(session.shell);
    return reading;
}

std::string axisDirectionTextFor(const Catalogue& catalogue, const WedgeBox& box) {
    const ModelWedge* wedge = chartModel().wedge(box.name);
    // The model's wedge decides the scale; a name it does not know falls back to the box's own
    // direction.
    const Direction measuredAs = wedge != nullptr ? axisCutKind(*wedge, box.direction).measuredAs : box.direction;
    return std::string(catalogue.directionItems.at(measuredAs == Direction::slant45 ? 1 : 0));
}

std::string averagedHeightText(std::string_view heightText, int factor) {
    const HeightSetting height = parseHeight(heightText);
    // A factor below 1 is refused before the division. For example 3000 by 4 gives "750", and 3001
    // by 2, which is 1500.5, gives "1500".
    if (!height.plain || factor < 1) return {};
    return std::to_string(static_cast<long>(roundHalfEven(height.number / factor)));
}

bool writeAxisCutOf(const PictureSource& photograph, const WedgeBox& box, const std::string& path,
                    const Pose* cleanBeside, int averaged) {
    const ModelWedge* wedge = chartModel().wedge(box.name);
    if (wedge == nullptr) {
        return false;
    }
    const AxisCutKind kind = axisCutKind(*wedge, box);
    const PaperBeside clean = cleanBeside != nullptr ? paperBesideWedge(*cleanBeside, *wedge) : PaperBeside{};
    return writeAxisCut(photograph, box, kind.step, path, kind.resampling, clean, kind.onGrid, averaged);
}

WedgeReading measureAxisCut(const Catalogue& catalogue, const CutSource& cut, const PictureSource& photograph,
                            const WedgeBox& box, ProgressPort& progress, ShellState& outerShell, int index,
                            int count, RowObserver* observer, const Pose* cleanBeside, int averaged) {
    Session session(catalogue);
    RoadHost windows(catalogue, progress, outerShell, session.shell, index, count);
    Host host = windows.host();
    // These three texts are set on the host because measureSettingsOf reads the scan's settings
    // from there.
    windows.measureWedge = wedgeTypeTextFor(catalogue, box);
    windows.measureDirection = axisDirectionTextFor(catalogue, box);
    windows.measureHeight = averaged > 1 ? averagedHeightText(cut.heightText, averaged) : cut.heightText;

    WedgeReading reading;
    reading.wedgeTypeText = windows.measureWedge;
    reading.directionText = windows.measureDirection;
    const ModelWedge* wedge = chartModel().wedge(box.name);
    BytePlane cutRed, cutGreen, cutBlue;
    if (wedge != nullptr) {
        const AxisCutKind kind = axisCutKind(*wedge, box);
        const PaperBeside clean = cleanBeside != nullptr ? paperBesideWedge(*cleanBeside, *wedge) : PaperBeside{};
        if (averaged > 1) {
            // The height is tested first, so with no usable height the cut is not even attempted.
            reading.axisCutMade = !windows.measureHeight.empty() &&
                                  averagedCutAlongAxis(photograph, box, kind.step, averaged, kind.resampling, cutRed,
                                                       cutGreen, cutBlue, clean, kind.onGrid);
        } else {
            reading.axisCutMade = cutAlongAxis(photograph, box, kind.step, kind.resampling, cutRed, cutGreen, cutBlue,
                                               clean, kind.onGrid);
        }
    }
    // Also reached for a name the model does not know, since axisCutMade is then never set. The
    // host records the message, and takeOutcome hands it to the caller.
    if (!reading.axisCutMade) {
        windows.diagnose("the box of " + box.name + " gives no cut along its axis");
        windows.showMessage(catalogue.text(MessageKey::error));
    } else {
        // Opened as File > Open opens a picture, from memory: Execute.
        takePicturePlanes(session.picture, std::move(cutRed), std::move(cutGreen), std::move(cutBlue));
        if (openMeasuringPlanes(session, host, cut.fileNameText) && !windows.cancelled) {
            windows.scanning = true;
            Measurement(session, host).executeMeasurement(measureSettingsOf(catalogue, windows), observer);
            reading.handedOver = true;
        }
    }
    takeOutcome(reading, windows, session, observer != nullptr);
    return reading;
}

}  // namespace lumik::chart
