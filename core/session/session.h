// Session: the process-wide state of one run of the measuring program, grouped by the subsystem that
// owns it; each subsystem declares its state beside its own code. The windows, the command line and the
// tests each own one and pass it to the procedures.
#pragma once

#include "core/measurement/measure_state.h"
#include "core/picture/picture_state.h"
#include "core/shell/host.h"
#include "core/shell/row_loop.h"
#include "core/shell/shell_state.h"
#include "core/trimming/trim_state.h"
#include "text/catalogue.h"

namespace lumik {

struct Session {
    explicit Session(const Catalogue& buildCatalogue) : catalogue(buildCatalogue) {}

    const Catalogue& catalogue;
    ShellState shell;
    PictureState picture;
    TrimSource trimSource;
    SelectionState selection;
    TrimPlanes trimPlanes;
    MeasureState measure;
};

// The long-loop step of core/shell/row_loop.h, on the session's shell.
inline bool rowDone(Session& session, ProgressPort& progress, int value) {
    return rowDone(session.shell, progress, value);
}

}  // namespace lumik
