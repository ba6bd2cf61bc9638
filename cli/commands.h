// The subcommands of lumik besides measure.
#pragma once

#include <array>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "cli/measure_command.h"
#include "cli/temporary_work_folder.h"

namespace lumik::cli {

// The text of --select: X1,Y1,X2,Y2 in picture pixels, four finite reals (a leading + allowed) and
// nothing else. False for any other text.
bool parseSelect(const std::string& text, std::array<double, 4>& points);

// lumik trim and lumik run.
void addTrimCommands(CLI::App& app, int& exitCode, WorkFolders& workFolders);

// What lumik run prints for the drag points (X1,Y1,X2,Y2) on photo with these direction and wedge
// texts; without a height the photograph's own. With an evidence folder the measurement's evidence is
// written there as <evidenceName>.evidence.csv and .png.
MeasureReport measureCut(const std::string& photo, const std::array<double, 4>& points, const std::string& direction,
                         const std::string& wedge, const std::optional<std::string>& height, WorkFolders& workFolders,
                         const std::string& evidenceFolder = {}, const std::string& evidenceName = {});

// lumik chart.
void addChartCommand(CLI::App& app, int& exitCode, WorkFolders& workFolders);

// lumik report --merge.
void addReportCommand(CLI::App& app, int& exitCode);

}  // namespace lumik::cli
