// One photograph of a lens test read as the series keeps it: decoded by its content, its chart read
// by the core's one chart reading, its lines made as lumik chart --json prints them, its facts from
// its EXIF data and its annotated picture drawn small. The windows' "Open a series..." reads each
// photograph so; the progress bar runs over the photograph's cuts and a Cancel stops it at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/shell/host.h"
#include "core/shell/shell_state.h"
#include "report/series_report.h"
#include "text/catalogue.h"

namespace lumik::report {

struct SeriesReading {
    // None when the photograph was refused before its chart was looked for, or Cancel stopped it.
    std::optional<SeriesPhotograph> photograph;
    bool cancelled = false;
    MessageKey refusal = MessageKey::msgOpenAborted;  // why it was refused: the build's own text
    std::string reason;                               // and the developer's words behind it
};

// Reads photo with its own conversion in a folder made inside workFolder (taken away afterwards),
// the wedges named (in their order) read as lumik chart reads them.
SeriesReading readSeriesPhotograph(const Catalogue& catalogue, const std::string& photo, const std::string& workFolder,
                                   const std::vector<std::string>& names, ProgressPort& progress, ShellState& shell);

// The photographs named: a folder stands for the files in it (not its subfolders) whose content is a
// photograph of a kind we read, sorted by name. Folders that hold none are named in `empty`.
std::vector<std::string> seriesPhotographs(const std::vector<std::string>& named, std::vector<std::string>& empty);

}  // namespace lumik::report
