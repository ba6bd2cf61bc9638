// ShellState: what the session holds for the shell: the start folder, the buffer files and work items, the
// Cancel request, the file slot and whether a long operation runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/shell/binary_file.h"

namespace lumik {

struct ShellState {
    std::string startDirectory;
    std::string trimmedPicturePath;    // work folder + "LumikBuf1.bmp"
    std::string convertedPicturePath;  // work folder + "LumikBuf2.bmp"
    // What else the run made in the work folder (a cut handed to the measuring window, the folder of
    // a running "Measure all wedges"): it goes with the buffer files, however the run ends.
    std::vector<std::string> workItems;
    std::int16_t abortRequested = 0;
    FileSlot fileSlot;
    // True while a long operation runs; commands that would start another one are ignored.
    bool operationRunning = false;
};

}  // namespace lumik
