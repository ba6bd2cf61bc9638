/*
 * Brings a picture into the measuring window, either by reading a file or by taking planes that
 * are already filled. Each way in sets the name, locks or unlocks the settings, and empties the
 * result before the picture is taken. The path variants end in acquirePicture, the plane variants
 * in showTaken, which goes through status and progress without reading. Only openMeasuringPicture
 * turns exceptions into a message and a false return; the others let them through.
 */
#include "core/measurement/measure_open.h"
#include "core/measurement/measurement.h"

#include <exception>
#include <filesystem>

#include "core/picture/bmp_reader.h"
#include "core/shell/row_loop.h"

namespace lumik {

// Drops the folder part: "shots/chart.bmp" becomes " chart.bmp ".
std::string framedFileName(const std::string& path) {
    return " " + std::filesystem::path(path).filename().string() + " ";
}

bool openMeasuringPicture(Session& session, Host& host, const std::string& path) {
    const Catalogue& catalogue = session.catalogue;
    OperationGuard operation(session.shell);
    // Returns before picturePath is assigned, so a cancelled dialog leaves the current picture's
    // path in place.
    if (path.empty()) {
        host.dialogs.showMessage(catalogue.text(MessageKey::msgOpenAborted));
        return false;
    }
    try {
        session.picture.picturePath = path;
        host.measuring.setFileNameText(framedFileName(path));
        host.measuring.showPicture(path);
        host.measuring.setSettingsEnabled(true);
        host.measuring.clearDrawing();
        // Clears the stored text together with the label; showResult builds its message for a
        // missing value from that stored text, and an earlier picture's result would otherwise
        // turn up in it.
        showResultText(session.measure, host.measuring, "");
        // Undoes the size 24 that showResult sets for a measured value.
        host.measuring.setResultFontSize(9);
        // Any outcome other than acquired counts as not opened, even though nothing was thrown.
        return acquirePicture(session, host) == Acquisition::acquired;
    } catch (const std::exception& failure) {
        host.dialogs.diagnose(path + ": " + failure.what());
        host.dialogs.showMessage(catalogue.text(MessageKey::msgOpenAborted));
        return false;
    }
}

namespace {

// The hand-over's texts: the measuring window in front with the trimming window's three texts, its
// settings locked.
void showHandedOver(Host& host, const std::string& sourceNameText, const std::string& wedgeTypeText,
                    const std::string& sourceHeightText) {
    host.measuring.showMeasuringWindow();
    host.measuring.setFileNameText(sourceNameText);
    host.measuring.setSettingsEnabled(false);
    host.measuring.setWedgeTypeText(wedgeTypeText);
    host.measuring.setHeightText(sourceHeightText);
}

}  // namespace

// Holds no OperationGuard and drops acquirePicture's outcome, so a caller learns of a failure only
// through an exception.
void receiveTrimmedPicture(Session& session, Host& host, const std::string& sourceNameText,
                           const std::string& wedgeTypeText, const std::string& sourceHeightText) {
    showHandedOver(host, sourceNameText, wedgeTypeText, sourceHeightText);
    // The path must point to the buffer file before showPicture and acquirePicture run, as both
    // work from the session's picture.
    session.picture.picturePath = session.shell.trimmedPicturePath;
    host.measuring.showPicture(session.picture.picturePath);
    showResultText(session.measure, host.measuring, "");
    host.measuring.setResultFontSize(9);
    acquirePicture(session, host);
}

namespace {

// What acquirePicture shows for a picture it reads whole, the picture being in the planes already: one
// pass of the event loop stands for the reading, and a Cancel there aborts as it would abort the reading.
bool showTaken(Session& session, Host& host) {
    host.measuring.setStatus(MessageKey::statusAcquiring);
    // Discards a Cancel left over from before, so that only one arriving during the rowDone call
    // below can abort.
    if (session.shell.abortRequested == 1) {
        session.shell.abortRequested = 0;
    }
    host.measuring.clearDrawing();
    host.progress.setProgressMaximum(session.picture.lastRow);
    host.progress.showProgress();
    // Reports the last row at once, equal to the maximum set above, so the bar goes to its end in
    // a single step.
    const bool aborted = rowDone(session, host.progress, session.picture.lastRow);
    host.progress.hideProgress();
    host.measuring.setStatus(aborted ? MessageKey::aborted : MessageKey::statusAcquired);
    return !aborted;
}

}  // namespace

// Leaves picturePath as it is and shows no file, since the picture comes from the planes.
bool receiveTrimmedPlanes(Session& session, Host& host, const std::string& sourceNameText,
                          const std::string& wedgeTypeText, const std::string& sourceHeightText) {
    showHandedOver(host, sourceNameText, wedgeTypeText, sourceHeightText);
    showResultText(session.measure, host.measuring, "");
    host.measuring.setResultFontSize(9);
    return showTaken(session, host);
}

// Unlike the hand-over, this leaves the settings open to the user and holds an OperationGuard.
// nameText is shown as given, without the blanks framedFileName adds.
bool openMeasuringPlanes(Session& session, Host& host, const std::string& nameText) {
    OperationGuard operation(session.shell);
    host.measuring.setFileNameText(nameText);
    host.measuring.setSettingsEnabled(true);
    host.measuring.clearDrawing();
    showResultText(session.measure, host.measuring, "");
    host.measuring.setResultFontSize(9);
    return showTaken(session, host);
}

}  // namespace lumik
