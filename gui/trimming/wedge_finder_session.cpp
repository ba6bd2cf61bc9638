// WedgeFinder's File > "Save session..." and "Open session...": the work on one photograph kept in a
// .lumik file and brought back, or, when the photograph is gone or changed, its results shown read
// only.
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLabel>

#include <algorithm>
#include <filesystem>

#include "core/chart/session_file.h"
#include "core/measurement/wedge_geometry.h"
#include "core/numeric/numeric.h"
#include "gui/chart/results_window.h"
#include "gui/shell/dialogs.h"
#include "gui/shell/picture_surface.h"
#include "gui/shell/qt_texts.h"
#include "gui/shell/remembered.h"
#include "gui/shell/wedge_origin.h"
#include "gui/trimming/trimming_window.h"
#include "gui/trimming/wedge_finder.h"

namespace lumik::gui {
namespace {

// A box of the wedge type and direction given, only to ask the build's texts for them.
chart::WedgeBox settingsBox(int wedgeType, Direction direction) {
    // Fields other than lines and direction keep their defaults, so sessionRecord, which also
    // starts a hand-drawn box from this, has to fill in select and outline itself.
    chart::WedgeBox box;
    box.lines = wedgeType;
    box.direction = direction;
    return box;
}

}  // namespace

// The record is put together from live state: the path and the chosen wedge from form_.origin(),
// the settings from the texts the controls show, and the results from the results window. Nothing
// is caught here; saveSession reports what is thrown.
chart::SessionRecord WedgeFinder::sessionRecord() const {
    const Catalogue& c = session_.catalogue;
    chart::SessionRecord record;
    const WedgeOrigin origin = form_.origin();
    record.photograph = origin.photograph.toStdString();
    record.fingerprint = chart::photographFingerprint(record.photograph);
    // location_ is dereferenced only behind this test. When it fails, the record keeps a default
    // chart and gets no found boxes.
    if (current()) {
        const chart::ChartLocation& location = *location_;
        // The last value is the chart's height over the picture's; std::max keeps the divisor at 1
        // or more when the picture's height is 0.
        record.chart = {location.found, location.chartHeight, location.rotation, location.score,
                        location.chartHeight / std::max(1, surface_->picture().height())};
        for (const FoundWedge& wedge : wedges_) {
            // The order is found, selected, box. A box counts as selected when its name is the one
            // origin gives.
            record.boxes.push_back({true, origin.wedge == QString::fromStdString(wedge.box.name), wedge.box});
        }
    }
    record.settings.direction = directionFromText(c, coreText(form_.Combo2->currentText()));
    // Only 9 and 5 can be stored: a text that starts with any other number, or with none, is saved
    // as 5.
    record.settings.wedgeType = leadingNumber16(coreText(form_.Combo1->currentText())) == 9 ? 9 : 5;
    record.settings.height = std::max<int>(0, leadingNumber16(coreText(form_.Label6->text())));
    // A box drawn by hand: its drag, and its bounding box as its outline.
    const SelectionState& s = session_.selection;
    // With a found wedge chosen, the selection is that wedge's and its box is already marked
    // above, so it is not added a second time. A selection without width or height is no box.
    if (origin.wedge.isEmpty() && s.trimWidth > 0 && s.trimHeight > 0) {
        chart::WedgeBox drawn = settingsBox(record.settings.wedgeType, record.settings.direction);
        // The drag keeps its anchor and release as they were made, because openSession gives it
        // back to selectBox. The outline comes from the trim rectangle instead: left 10, top 20,
        // width 30 and height 40 give the corners (10, 20), (40, 20), (40, 60) and (10, 60).
        drawn.select = {static_cast<double>(s.anchorX), static_cast<double>(s.anchorY), static_cast<double>(s.releaseX),
                        static_cast<double>(s.releaseY), record.settings.direction};
        const double left = s.trimLeft;
        const double top = s.trimTop;
        const double right = left + s.trimWidth;
        const double bottom = top + s.trimHeight;
        drawn.outline = {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
        record.boxes.push_back({false, true, drawn});
    }
    // Results are saved only when they were measured on the photograph now open. A read-only
    // window has an empty sourcePath, so its rows do not match an open photograph's path.
    if (results_ != nullptr && results_->results().sourcePath == session_.trimSource.trimSourcePath) {
        for (const ChartResultRow& row : results_->results().rows) {
            record.results.push_back(
                {row.wedge, row.lines, row.direction, row.value, row.flags, row.notes, row.measured, row.valued, row.spread});
        }
    }
    return record;
}

void WedgeFinder::saveSession() {
    if (busy() || !surface_->hasPicture()) {
        return;
    }
    const Catalogue& c = session_.catalogue;
    const QString suffix = QStringLiteral("lumik");
    const QString path = withSuffix(dialogs_.saveFile(&form_, qtText(c, MessageKey::sessionSaveTitle),
                                                      qtFileFilter(c.text(MessageKey::sessionFilter)), suffix,
                                                      proposedSavePath({form_.origin().photograph, QString()}, suffix)),
                                    suffix);
    // This test for a cancelled dialog comes after withSuffix, so it relies on an empty path
    // coming back from there still empty.
    if (path.isEmpty()) {
        return;
    }
    // sessionRecord runs inside the try as well, so a failure while the record is built is
    // reported like a failed write.
    try {
        chart::writeSession(path.toStdString(), sessionRecord());
    } catch (const std::exception& failure) {
        host_.dialogs.diagnose(std::string("saving the session failed: ") + failure.what());
        host_.dialogs.showMessage(c.text(MessageKey::msgNotSaved));
    }
}

// The trimming window is left alone until the file has been read and its photograph found
// unchanged. Then the order matters: photograph, settings, wedges, selection, results, each
// relying on the ones before it.
void WedgeFinder::openSession() {
    if (busy()) {
        return;
    }
    const Catalogue& c = session_.catalogue;
    const QString path = dialogs_.openFile(&form_, qtText(c, MessageKey::sessionOpenTitle),
                                           qtFileFilter(c.text(MessageKey::sessionFilter)), QString());
    // A cancelled dialog is no error.
    if (path.isEmpty()) {
        return;
    }
    Remembered::rememberChosenFile(path);
    const chart::SessionRead read = chart::readSession(path.toStdString());
    if (!read.read) {
        host_.dialogs.diagnose(path.toStdString() + " " + read.problem);
        host_.dialogs.showMessage(c.text(MessageKey::sessionUnreadable));
        return;
    }
    const chart::SessionRecord& record = read.record;
    const chart::PhotographState state = chart::photographState(record);
    if (state != chart::PhotographState::same) {
        // The values stay readable, but nothing may be cut from a photograph that is not theirs.
        host_.dialogs.diagnose(record.photograph + (state == chart::PhotographState::missing
                                                        ? " cannot be read"
                                                        : " is not the file saved (" + record.fingerprint + ")"));
        host_.dialogs.showMessage(c.text(state == chart::PhotographState::missing ? MessageKey::sessionPhotographMissing
                                                                                 : MessageKey::sessionPhotographChanged));
        showSavedResults(record, true);
        return;
    }
    const QString photograph = QString::fromStdString(record.photograph);
    form_.openChosen(photograph);
    // Success is judged by the outcome: a picture left from before does not count, because origin
    // must name this very photograph.
    if (!surface_->hasPicture() || form_.origin().photograph != photograph) {
        // The open said why.
        return;
    }
    // The settings first: a direction change clears the selection.
    const chart::WedgeBox settings = settingsBox(record.settings.wedgeType, record.settings.direction);
    form_.Combo1->setCurrentText(qtText(chart::wedgeTypeTextFor(c, settings)));
    const QString direction = qtText(chart::directionTextFor(c, settings));
    if (form_.Combo2->currentText() != direction) {
        // findText gives -1 for a text that is not in the list, and setCurrentIndex(-1) leaves
        // Combo2 with no choice.
        form_.Combo2->setCurrentIndex(form_.Combo2->findText(direction));
        form_.directionClicked();
    }
    chart::ChartLocation location;
    location.found = record.chart.found;
    location.chartHeight = record.chart.chartHeight;
    location.rotation = record.chart.rotation;
    location.score = record.chart.score;
    // Only found boxes go back into the location; one drawn by hand is restored later, as a plain
    // selection.
    for (const chart::SavedBox& saved : record.boxes) {
        if (saved.found) {
            location.wedges.push_back(saved.box);
        }
    }
    // This has to come before the loop, which appends to wedges_, and it stands outside the
    // condition so that it also runs for a session without found boxes.
    forget();
    if (!location.wedges.empty()) {
        for (const chart::WedgeBox& box : location.wedges) {
            // The session keeps just the box, so both verdicts are worked out again from it. The
            // rest are the values of a wedge not yet cut by Measure all wedges: no clean pose,
            // factor 1, its own box and no short-paper box.
            wedges_.push_back({box, chart::wedgeVerdict(box), chart::cutVerdict(box), std::nullopt, 1, box, std::nullopt});
        }
        // Moved only after the loop has read location.wedges. The key and path below are taken
        // after the photograph was opened, so they tie the wedges to the new picture.
        location_ = std::move(location);
        pictureKey_ = surface_->picture().cacheKey();
        sourcePath_ = session_.trimSource.trimSourcePath;
        overlay_->update();
    }
    for (const chart::SavedBox& saved : record.boxes) {
        if (!saved.selected) continue;
        if (saved.found) {
            // Looked up by name, since wedges_ leaves out hand-drawn boxes and positions in
            // record.boxes need not match. Each found box was added to wedges_ above, so the name
            // is there.
            chooseWedge(wedgeNamed(saved.box.name));
        } else {
            form_.selectBox(saved.box.select);
        }
    }
    if (!record.results.empty()) {
        showSavedResults(record, false);
    }
}

void WedgeFinder::showSavedResults(const chart::SessionRecord& record, bool readOnly) {
    ChartResults results;
    results.photographPath = QString::fromStdString(record.photograph);
    // Saved results of a photograph that is gone or changed belong to no photograph on the screen, so
    // that no row can hand a wedge over.
    results.sourcePath = readOnly ? std::string() : session_.trimSource.trimSourcePath;
    // Only here is the picture on the screen known to be the record's. In read-only mode another
    // photograph may be showing, so the results go without a picture.
    if (!readOnly) {
        results.photograph = surface_->picture();
        results.halvings = surface_->pyramid();
    }
    results.chartHeight = record.chart.chartHeight;
    results.framing = record.chart.framing;
    results.rotation = record.chart.rotation;
    for (const chart::SavedResult& saved : record.results) {
        // Stays a default box when no found box bears the row's name; if several do, the last one
        // is used.
        chart::WedgeBox found;
        for (const chart::SavedBox& box : record.boxes) {
            if (box.found && box.box.name == saved.wedge) found = box.box;
        }
        results.rows.push_back(resultRowOf(saved, found));
    }
    if (results_ != nullptr) {
        results_->close();
    }
    // Left empty in read-only mode, so the window gets no callback at all. Otherwise the lambda
    // holds this and must not be called once the finder is gone.
    std::function<void(const std::string&)> handOverRow;
    if (!readOnly) {
        handOverRow = [this](const std::string& name) { handOver(name); };
    }
    // results is moved away here, so everything it should carry has to be set before this line.
    results_ = new ChartResultsWindow(session_.catalogue, dialogs_, std::move(results), handOverRow, &form_);
    if (readOnly) {
        results_->setWindowTitle(results_->windowTitle() + QStringLiteral(" - ") +
                                 qtText(session_.catalogue, MessageKey::sessionReadOnly));
    }
    results_->show();
}

}  // namespace lumik::gui
