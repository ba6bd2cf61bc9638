// The measuring program from start to end: the start folder, the work folder and its buffer files,
// the main window, and the event loop.
#pragma once

#include "core/session/session.h"

namespace lumik::gui {

// Runs the program on a session made with the build's catalogue, inside an existing QApplication.
// Returns the process's exit code when the work folder cannot be used; otherwise the main window
// ends the process itself.
int runMeasuringProgram(Session& session);

}  // namespace lumik::gui
