/*
 * Settles which cut each wedge box gets, has that cut measured and turns the outcome into a table
 * row. readChart locates the chart and hands its boxes to measureChart, which takes every verdict
 * first and then works through the boxes in order. An axis cut that can't be made falls back to
 * the drag, and a drag whose scan ends in an error is tried again along the axis. What happened to
 * a wedge is kept in its ChartWedge, and resultOf builds the row from that record alone, so the
 * cut, the marks for failed or repeated cuts and the reading must be set together.
 */
#include "core/chart/chart_reading.h"

#include <algorithm>

#include "core/chart/axis_cut.h"
#include "core/chart/chart_model.h"

namespace lumik::chart {

bool ChartWedge::located() const {
    // Just these two notes count against a wedge; a box with other notes is still located.
    return std::find(box.notes.begin(), box.notes.end(), WedgeNote::notConfirmed) == box.notes.end() &&
           std::find(box.notes.begin(), box.notes.end(), WedgeNote::leavesPicture) == box.notes.end();
}

// A missing value outranks flags: shadeOf(false, true) is noValue, not flagged.
WedgeShade shadeOf(bool valued, bool flagged) {
    if (!valued) return WedgeShade::noValue;
    return flagged ? WedgeShade::flagged : WedgeShade::valued;
}

WedgeShade ChartWedge::shade() const { return shadeOf(valued(), !flags.empty()); }

Direction ChartWedge::measuredAs() const {
    const ModelWedge* wedge = chartModel().wedge(box.name);
    // A name the chart model doesn't hold has no axis cut to ask about, so the box's own direction
    // stands.
    if (cut != WedgeCut::axis || wedge == nullptr) return box.direction;
    return axisCutKind(*wedge, box.direction).measuredAs;
}

std::string ChartWedge::unvaluedText() const {
    if (!reading.result.empty()) return reading.result;
    std::string joined;
    for (const std::string& message : reading.messages) joined += (joined.empty() ? "" : "\n") + message;
    return joined;
}

namespace {

// The wedge's cut along its axis from the photograph, measured; false when the cut could not be made.
bool measureAlongAxis(const Catalogue& catalogue, const CutSource& cut, const PictureSource& photograph,
                      ChartWedge& wedge, ProgressPort& progress, ShellState& outerShell, int index, int count,
                      EvidenceRecorder* recorder) {
    // A photograph that could not be read again has nothing to cut from (its reader said why).
    if (photograph.width <= 0 || photograph.height <= 0) return false;
    // The recorder may still hold the rows of a drag's scan that came before; they must not mix
    // with this cut's rows.
    if (recorder != nullptr) recorder->clear();
    WedgeReading reading =
        measureAxisCut(catalogue, cut, photograph, wedge.box, progress, outerShell, index, count, recorder);
    // On failure only cutDiagnostics changes. wedge.reading stays as it was, so after a drag's
    // scan with an error the caller still has that drag's reading to show.
    if (!reading.axisCutMade) {
        wedge.cutDiagnostics = std::move(reading.diagnostics);
        return false;
    }
    wedge.reading = std::move(reading);
    return true;
}

}  // namespace

ChartReading measureChart(const Catalogue& catalogue, const CutSource& cut, const PictureSource& photograph,
                          const ChartLocation& location, const std::vector<WedgeBox>& boxes,
                          const ChartRequest& request, ProgressPort& progress, ShellState& outerShell) {
    ChartReading chart;
    chart.location = location;
    chart.pictureHeight = photograph.height;
    // The verdicts are taken before the first cut because each measurement is told its place and
    // the total. Six boxes of which one gets no cut give a count of 5.
    std::vector<CutVerdict> verdicts;
    int count = 0;
    for (const WedgeBox& box : boxes) {
        verdicts.push_back(cutVerdict(box));
        count += verdicts.back().cut != WedgeCut::none ? 1 : 0;
    }
    int index = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        ChartWedge wedge;
        wedge.box = boxes[i];
        wedge.cut = verdicts[i].cut;
        wedge.notes = verdicts[i].notes;
        (wedge.located() ? chart.found : chart.missing).push_back(wedge.box.name);
        EvidenceRecorder recorder;
        // A null recorder means that no rows are kept for this wedge.
        EvidenceRecorder* rows = request.keepEvidence ? &recorder : nullptr;
        if (wedge.cut == WedgeCut::axis &&
            !measureAlongAxis(catalogue, cut, photograph, wedge, progress, outerShell, index, count, rows)) {
            // No cut along the axis: the drag, when it can be cut.
            wedge.cutFailed = true;
            // index has not moved yet, so the drag takes over the place in the progress that the
            // axis cut had.
            const WedgeVerdict drag = wedgeVerdict(wedge.box);
            wedge.cut = drag.ok ? WedgeCut::drag : WedgeCut::none;
            wedge.notes = drag.notes;
        }
        // A separate test rather than an else, since the fallback above may just have changed the
        // cut to a drag.
        if (wedge.cut == WedgeCut::drag) {
            if (rows != nullptr) rows->clear();
            wedge.reading = measureWedgeCut(catalogue, cut, wedge.box, progress, outerShell, index, count, rows);
            // A drag's cut whose scan stopped with an error (a 45-degree cut of a sharp photograph can
            // find more than 30 line edges in a row beyond the wedge's narrow end, where the lines' ends
            // meet the cut's diagonal rows) is cut again along the wedge's axis, which has no such rows.
            if (!wedge.reading.cancelled && wedge.reading.status == MessageKey::error) {
                // Copied before the new attempt, because a successful axis cut replaces the whole
                // reading, diagnostics included.
                std::vector<std::string> dragSaid = wedge.reading.diagnostics;
                if (measureAlongAxis(catalogue, cut, photograph, wedge, progress, outerShell, index, count, rows)) {
                    wedge.cut = WedgeCut::axis;
                    wedge.recut = true;
                    wedge.dragDiagnostics = std::move(dragSaid);
                }
            }
        }
        if (wedge.cut != WedgeCut::none) ++index;
        // The wedge being cut at a Cancel is dropped, though its name is already in found or
        // missing. After a Cancel those two lists therefore cover only the boxes reached, and the
        // names without a box are not added.
        if (wedge.reading.cancelled) {
            chart.cancelled = true;
            return chart;
        }
        if (wedge.measured()) {
            wedge.flags =
                judgedByLocatedChart(wedge.reading.measure.trustFlags, trustInputOf(wedge.reading.measure), location.chartHeight);
            if (rows != nullptr) wedge.evidence = completeEvidence(recorder.rows(), wedge.reading.measure);
        }
        chart.wedges.push_back(std::move(wedge));
    }
    // Adds the names that got no box at all. An unconfirmed box was already put in missing by the
    // loop above, so testing against the boxes keeps its name from appearing twice.
    for (const std::string& name : request.wedgeNames) {
        const bool listed = std::any_of(boxes.begin(), boxes.end(), [&](const WedgeBox& box) { return box.name == name; });
        if (!listed) chart.missing.push_back(name);
    }
    return chart;
}

namespace {

// An empty note leaves no stray separator: "a", "" and "b" become "a; b".
void addNote(std::string& notes, std::string_view note) {
    if (!note.empty()) notes += (notes.empty() ? "" : "; ") + std::string(note);
}

}  // namespace

SavedResult resultOf(const Catalogue& catalogue, const ChartWedge& wedge) {
    SavedResult row;
    row.wedge = wedge.box.name;
    row.lines = wedge.box.lines;
    row.direction = directionTextFor(catalogue, wedge.box);
    // Must be tested before the axis cut, because a wedge that was cut again also has its cut set
    // to axis and would get the plain axis note.
    if (wedge.recut) {
        row.notes = catalogue.text(MessageKey::chartNoteRecut);
    } else if (wedge.cut == WedgeCut::axis) {
        row.notes = catalogue.text(MessageKey::chartNoteAxisCut);
    } else if (wedge.cutFailed && wedge.cut == WedgeCut::none) {
        // The photograph could not be read again: nothing to cut from.
        row.notes = catalogue.text(MessageKey::chartNoteAxisCut);
        addNote(row.notes, catalogue.text(MessageKey::msgOpenAborted));
    } else {
        for (MessageKey note : wedge.notes) addNote(row.notes, catalogue.text(note));
    }
    if (wedge.cut == WedgeCut::none) {
        // After a failed cut the value cell stays empty, as the notes already name the reason.
        if (!wedge.cutFailed) row.value = catalogue.text(MessageKey::chartNotMeasured);
        return row;
    }
    row.measured = wedge.measured();
    for (TrustCode code : wedge.flags) {
        row.flags += (row.flags.empty() ? "" : " / ") + std::string(catalogue.text(trustMessage(code)));
    }
    row.valued = wedge.valued();
    if (row.valued) {
        row.value = std::to_string(wedge.reading.measure.resolutionValue);
        return row;
    }
    // Without a value the cell stays empty and the notes say why: the window's result or first message,
    // then what the scan itself found.
    std::string said = wedge.reading.result;
    // Takes the first message that isn't empty, and only when the result has no text.
    for (const std::string& message : wedge.reading.messages) {
        if (said.empty()) said = message;
    }
    addNote(row.notes, said);
    std::string why;
    for (const std::string& detail : wedge.reading.diagnostics) why += (why.empty() ? "" : "; ") + detail;
    if (!why.empty()) {
        std::string reason(catalogue.text(MessageKey::detailReason));
        // The diagnostics go where the catalogue's text has its two-character mark "%1". A text
        // without the mark has no place for them, so no reason is added.
        const std::size_t mark = reason.find("%1");
        if (mark != std::string::npos) reason.replace(mark, 2, why);
        addNote(row.notes, reason);
    }
    return row;
}

ChartReading readChart(const Catalogue& catalogue, const CutSource& cut, const PictureSource& photograph,
                       const ChartRequest& request, ProgressPort& progress, ShellState& outerShell) {
    const ChartLocation location = locateChart(photograph, request.wedgeNames);
    // Without a chart the reading has no wedges and both name lists are empty; callers recognise
    // this case by location.found.
    if (!location.found) {
        ChartReading chart;
        chart.location = location;
        chart.pictureHeight = photograph.height;
        return chart;
    }
    return measureChart(catalogue, cut, photograph, location, location.wedges, request, progress, outerShell);
}

}  // namespace lumik::chart
