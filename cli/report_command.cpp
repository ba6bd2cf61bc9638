// lumik report --merge: the readings of a lens test made apart (on many machines, in many runs) merged
// into one report, from their report.json files or the JSON lines of lumik chart --json.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/measure_command.h"
#include "cli/series_report.h"
#include "text/catalogue.h"

namespace lumik::cli {

void addReportCommand(CLI::App& app, int& exitCode) {
    struct Options {
        std::vector<std::string> merge;
        std::string report;
    };
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand("report", "Merge the reports of lumik chart --report (or its --json lines) into one");
    command->add_option("--merge", options->merge, "report.json files, or files of lumik chart --json lines, in the order to keep")
        ->required();
    command->add_option("--report", options->report, "the folder for the merged report.json, report.csv and report.html")
        ->required();
    command->callback([options, &exitCode]() {
        const Catalogue& catalogue = englishCatalogue();
        // Every input is read before anything is written: one bad file leaves the folder as it was.
        std::vector<SeriesPhotograph> series;
        for (const std::string& file : options->merge) {
            std::string problem;
            if (!readSeries(file, series, problem)) {
                std::cerr << "error: " << filledText(catalogue.text(MessageKey::reportMalformed), {file, problem}) << "\n";
                exitCode = exitRefused;
                return;
            }
        }
        std::string problem;
        if (!prepareReportFolder(catalogue, options->report, problem) ||
            !writeReport(catalogue, options->report, series, problem)) {
            std::cerr << "error: --report: " << problem << "\n";
            exitCode = exitRefused;
            return;
        }
        exitCode = exitValueShown;
    });
}

}  // namespace lumik::cli
