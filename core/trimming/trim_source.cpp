#include "core/trimming/trim_source.h"

#include <filesystem>

#include "core/picture/bmp_reader.h"
#include "core/picture/jpeg_intake.h"

namespace lumik {
namespace {

// Only these two spellings are taken for JPEG; ".Jpg" or ".jpeg" go to the picture loader unchanged.
bool namesJpeg(const std::string& path) {
    if (path.size() < 4) {
        return false;
    }
    const std::string ending = path.substr(path.size() - 4);
    return ending == ".jpg" || ending == ".JPG";
}

}  // namespace

std::string takeTrimSource(Session& session, Host& host, const std::string& chosenPath) {
    TrimSource& source = session.trimSource;
    source.trimSourcePath = chosenPath;
    if (namesJpeg(chosenPath)) {
        const std::string& converted = session.shell.convertedPicturePath;
        // A buffer that cannot be removed is an error of the open.
        if (std::filesystem::exists(converted)) {
            std::filesystem::remove(converted);
        }
        if (!convertJpegToBmp(converted, chosenPath)) {
            host.dialogs.showMessage(session.catalogue.text(MessageKey::msgJpegAborted));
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
