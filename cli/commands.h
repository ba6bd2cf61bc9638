// The subcommands of lumik besides measure.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/measure_command.h"

namespace lumik::cli {

// lumik trim and lumik run.
void addTrimCommands(CLI::App& app, int& exitCode);

// What lumik run prints for the drag select (X1,Y1,X2,Y2) on photo with these direction and wedge
// texts; without a height the photograph's own.
MeasureReport measureCut(const std::string& photo, const std::array<double, 4>& select, const std::string& direction,
                         const std::string& wedge, const std::optional<std::string>& height);

// lumik chart.
void addChartCommand(CLI::App& app, int& exitCode);

}  // namespace lumik::cli
