#include "cli/cli_host.h"

#include <cstdio>

#include "core/picture/bmp_reader.h"
#include "core/shell/binary_file.h"

namespace lumik::cli {

CliHost::CliHost(const Catalogue& catalogue)
    : measureWedge(catalogue.wedgeInitial),
      measureDirection(catalogue.directionInitial),
      measureHeight(catalogue.heightInitial),
      trimWedge(catalogue.wedgeInitial),
      trimDirection(catalogue.directionInitial),
      trimFileName(catalogue.text(MessageKey::trimNoData)) {}

void CliHost::setProgressValue(int value) {
    if (!showBar || !visible_ || maximum_ <= 0) {
        return;
    }
    const int percent = static_cast<int>(100LL * value / maximum_);
    if (percent == lastDrawn_) {
        return;
    }
    lastDrawn_ = percent;
    const int filled = percent / 4;
    std::fprintf(stderr, "\r[%-25.*s] %3d %%", filled, "#########################", percent);
    std::fflush(stderr);
}

void CliHost::hideProgress() {
    if (showBar && visible_ && lastDrawn_ >= 0) {
        std::fprintf(stderr, "\r%40s\r", "");
        std::fflush(stderr);
    }
    visible_ = false;
    lastDrawn_ = -1;
}

void CliHost::showPicture(const std::string& path) {
    // The command line shows nothing; a file that cannot be opened cannot be shown either.
    BinaryFile file(path, BinaryFile::Mode::read);
}

PictureSize CliHost::showPhotograph(const std::string& path) {
    // The command line shows the size the header lays out; a file that cannot be opened cannot be shown.
    return laidOutSize(path);
}

}  // namespace lumik::cli
