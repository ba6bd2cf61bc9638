// lumik measure: File > Open of each picture, then Execute, in a fresh session per picture.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "cli/cli_host.h"
#include "core/measurement/evidence.h"
#include "cli/temporary_work_folder.h"
#include "core/session/session.h"
#include "report/reading_lines.h"

namespace lumik::cli {

// Documented exit codes.
enum ExitCode : int { exitValueShown = 0, exitNoValue = 1, exitRefused = 2 };

struct MeasureReport {
    nlohmann::ordered_json json;
    std::string text;
    std::string diagnostics;  // "error: ..." lines for stderr, printed in the pictures' order
    int exitCode = exitValueShown;
};

// What a measurement showed, and its flags, as JSON: the same fields wherever a reading is printed.
using report::flagsJson;
using report::measuredJson;

// The report of one picture: the texts the windows show and the values the session holds.
MeasureReport makeReport(const std::string& file, const Session& session, const CliHost& host, bool refused);

// The evidence folder of --evidence, created when missing; false, with a message on stderr, when no
// file can be written into it.
bool prepareEvidenceFolder(const std::string& folder);

// Writes the evidence of the measurement that just ended (<name>.evidence.csv and .png, named after
// file) into folder and names both files in the report; a file that cannot be written is an error of
// the report.
void addEvidence(MeasureReport& report, const std::string& file, const std::string& folder, const Session& session,
                 const EvidenceRecorder& recorder);

// A JSON line; bytes of a file name that are not UTF-8 come out as U+FFFD.
std::string jsonLine(const nlohmann::ordered_json& json);

// Prints reports in order, as JSON lines or as text, and returns the worst exit code.
int printReports(const std::vector<MeasureReport>& reports, bool json);

void addMeasureCommand(CLI::App& app, int& exitCode, WorkFolders& workFolders);

// What lumik measure prints for one picture with these wedge, direction and height texts (all given),
// its evidence written into evidenceFolder when one is named.
MeasureReport measurePicture(const std::string& file, const std::string& wedge, const std::string& direction,
                             const std::string& height, WorkFolders& workFolders, const std::string& evidenceFolder = {});

}  // namespace lumik::cli
