/*
 * Draws a one-line progress bar on stderr, redrawn when the whole percentage changes, on top of
 * the progress state inherited from the recording host.
 */
#include "cli/cli_host.h"

#include <cstdio>

#include "core/picture/bmp_reader.h"

namespace lumik::cli {

void CliHost::setProgressValue(int value) {
    RecordingHost::setProgressValue(value);
    if (!showBar || !progressVisible || progressMaximum <= 0) {
        return;
    }
    const int percent = static_cast<int>(100LL * value / progressMaximum);
    if (percent == lastDrawn_) {
        return;
    }
    lastDrawn_ = percent;
    // One mark stands for four percent: 50 gives 12 marks, 100 fills the 25 places.
    const int filled = percent / 4;
    std::fprintf(stderr, "\r[%-25.*s] %3d %%", filled, "#########################", percent);
    std::fflush(stderr);
}

// The bar is wiped before the base call, because the test reads progress state that call may
// change.
void CliHost::hideProgress() {
    if (showBar && progressVisible && lastDrawn_ >= 0) {
        std::fprintf(stderr, "\r%40s\r", "");
        std::fflush(stderr);
    }
    RecordingHost::hideProgress();
    lastDrawn_ = -1;
}

PictureSize CliHost::showPhotograph(const std::string& path) { return laidOutSize(path); }

}  // namespace lumik::cli
