#include "core/trimming/trim_source.h"

#include <chrono>
#include <filesystem>
#include <future>

#include "core/picture/bmp_reader.h"
#include "core/picture/photo_intake.h"

namespace lumik {
namespace {

// The conversion is one long library call: it runs beside the window's thread, which lets the event
// loop run meanwhile so that the progress dialog paints and the windows do not freeze. The
// conversion touches no session state; the caller holds the operation guard.
bool convertWhilePumping(ProgressPort& progress, const std::string& destination, const std::string& source,
                         std::string& diagnostic) {
    auto conversion = std::async(std::launch::async, [&destination, &source, &diagnostic] {
        return convertPhotographToBmp(destination, source, diagnostic);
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
        if (!convertWhilePumping(host.progress, converted, chosenPath, diagnostic)) {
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
    return readBmpHeader(session, host.dialogs, source.trimSourcePath, source.trimSourceHeader);
}

}  // namespace lumik
