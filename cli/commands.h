// The subcommands of lumik besides measure.
#pragma once

#include <CLI/CLI.hpp>

namespace lumik::cli {

// lumik trim and lumik run.
void addTrimCommands(CLI::App& app, int& exitCode);

}  // namespace lumik::cli
