// The subcommands of lumik besides measure.
#pragma once

#include <CLI/CLI.hpp>

#include "cli/work_folder.h"

namespace lumik::cli {

// lumik trim and lumik run.
void addTrimCommands(CLI::App& app, int& exitCode, WorkFolders& workFolders);

}  // namespace lumik::cli
