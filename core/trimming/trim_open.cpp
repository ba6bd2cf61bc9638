#include "core/trimming/trim_open.h"

#include <chrono>
#include <filesystem>
#include <future>

#include "core/measurement/measure_open.h"
#include "core/measurement/wedge_geometry.h"
#include "core/numeric/numeric.h"
#include "core/picture/bmp_reader.h"
#include "core/picture/photo_intake.h"
#include "core/shell/row_loop.h"
#include "core/trimming/selection.h"

namespace lumik {
namespace {

// The conversion is one long library call: it runs beside the window's thread, which lets the event
// loop run meanwhile so that the progress dialog paints and the windows do not freeze. The
// conversion touches no session state; the caller holds the operation guard.
bool convertWhilePumping(ProgressPort& progress, const std::string& destination, const std::string& source,
                         std::string& diagnostic, RawDemosaic demosaic) {
    auto conversion = std::async(std::launch::async, [&destination, &source, &diagnostic, demosaic] {
        return convertPhotographToBmp(destination, source, diagnostic, demosaic);
    });
    while (conversion.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready) {
        progress.pumpEvents();
    }
    return conversion.get();
}

}  // namespace

std::string takeTrimSource(Session& session, Host& host, const std::string& chosenPath) {
    TrimSource& source = session.trimSource;
    source.trimSourcePath = chosenPath;
    source.heldRows = nullptr;
    source.heldTiles = nullptr;
    // The kind comes from the file's content; a BMP and a file of no kind go to the picture loader.
    const PhotoKind kind = takenKind(chosenPath);
    if (kind == PhotoKind::unknown) {
        host.dialogs.diagnose(chosenPath + ": the file is not a BMP, JPEG, PNG or TIFF picture");
        host.dialogs.showMessage(session.catalogue.text(MessageKey::msgUnknownPhoto));
    }
    if (needsConversion(kind)) {
        const std::string& converted = session.shell.convertedPicturePath;
        // A buffer that cannot be removed is an error of the open.
        if (std::filesystem::exists(converted)) {
            std::filesystem::remove(converted);
        }
        std::string diagnostic;
        if (!convertWhilePumping(host.progress, converted, chosenPath, diagnostic, source.rawDemosaic)) {
            host.dialogs.diagnose(chosenPath + ": " + diagnostic);
            host.dialogs.showMessage(session.catalogue.text(conversionTrouble(kind)));
        }
        // Taken whether the conversion worked or not: the picture loader then reports the failure.
        source.trimSourcePath = converted;
    }
    return source.trimSourcePath;
}

bool checkTrimSource(Session& session, Host& host) {
    TrimSource& source = session.trimSource;
    SlotGuard guard(session.shell.fileSlot);
    if (!readBmpHeader(session, host.dialogs, source.trimSourcePath, source.trimSourceHeader)) {
        return false;
    }
    // A header that claims pixels the file does not hold is refused now, before a selection can make
    // the trimming allocate planes for them.
    checkPixelData(source.trimSourceHeader, session.shell.fileSlot.file->size());
    return true;
}

namespace {

void openHeld(Session& session, Host& host, const std::string& path, const BmpHeader& header, const std::uint8_t* rows,
              const PictureTiles* tiles, Direction direction) {
    TrimSource& source = session.trimSource;
    OperationGuard operation(session.shell);
    checkPictureSize(header);
    source.trimSourcePath = path;
    source.heldRows = rows;
    source.heldTiles = tiles;
    source.trimSourceHeader = header;
    source.nameText = framedFileName(path);
    host.trimming.setTrimFileNameText(source.nameText);
    session.measure.direction = direction;
    host.trimming.showDirection(direction);
    source.trimLastX = checked16(header.width - 1);
    source.trimLastY = checked16(header.height - 1);
    AreaSelection(session, host).resetForOpen();
    source.heightText = std::to_string(header.height);
    host.trimming.setTrimHeightText(source.heightText);
}

}  // namespace

void openHeldTrimSource(Session& session, Host& host, const std::string& path, const BmpHeader& header,
                        const std::uint8_t* rows, Direction direction) {
    openHeld(session, host, path, header, rows, nullptr, direction);
}

void openHeldTrimSource(Session& session, Host& host, const std::string& path, const BmpHeader& header,
                        const PictureTiles& tiles, Direction direction) {
    openHeld(session, host, path, header, nullptr, &tiles, direction);
}

bool openTrimSource(Session& session, Host& host, const std::string& path, Direction direction) {
    const Catalogue& catalogue = session.catalogue;
    TrimSource& source = session.trimSource;
    if (path.empty()) {
        source.trimSourcePath.clear();
        host.dialogs.showMessage(catalogue.text(MessageKey::msgOpenAborted));
        return false;
    }
    OperationGuard operation(session.shell);
    bool loading = false;
    bool conversionFailed = false;
    try {
        source.nameText = framedFileName(path);
        host.trimming.setTrimFileNameText(source.nameText);
        host.trimming.removePhotograph();
        host.progress.enterLoadingMode();
        loading = true;
        const std::string shown = takeTrimSource(session, host, path);
        // A conversion that failed has said why; the missing buffer then needs no second word.
        conversionFailed = shown != path && !std::filesystem::exists(shown);
        host.progress.loadingStep(40);
        const PictureSize size = host.trimming.showPhotograph(shown);
        loading = false;
        host.progress.leaveLoadingMode();

        session.measure.direction = direction;
        host.trimming.showDirection(direction);
        // Selections are limited to the photograph on the screen.
        source.trimLastX = checked16(size.width - 1);
        source.trimLastY = checked16(size.height - 1);
        AreaSelection(session, host).resetForOpen();

        // The header is checked only now: a refused photograph stays on the screen.
        if (!checkTrimSource(session, host)) {
            return false;
        }
        source.heightText = std::to_string(source.trimSourceHeader.height);
        host.trimming.setTrimHeightText(source.heightText);
        return true;
    } catch (const std::exception& failure) {
        session.shell.fileSlot.close();
        if (loading) {
            host.progress.leaveLoadingMode();
        }
        if (!conversionFailed) {
            host.dialogs.diagnose(path + ": " + failure.what());
        }
        host.dialogs.showMessage(catalogue.text(MessageKey::msgOpenAborted));
        return false;
    }
}

}  // namespace lumik
