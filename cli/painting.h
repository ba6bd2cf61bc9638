// What the command line needs before it draws: a painting session whose runtime folder is one of the
// run's own work folders, so nothing of it stays behind, however the run ends.
#pragma once

#include "cli/temporary_work_folder.h"
#include "report/painting.h"

namespace lumik::cli {

class Painting {
public:
    explicit Painting(WorkFolders& folders) : runtime_(folders), session_(runtime_.path()) {}

private:
    TemporaryWorkFolder runtime_;  // made before the session and removed after it
    report::PaintingSession session_;
};

}  // namespace lumik::cli
