// lumik: the measuring core from the command line. Exit codes: 0 a value was shown for every
// picture, 1 a measurement ended without a value, 2 a file was refused or the arguments are wrong.
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/measure_command.h"
#include "cli/temporary_work_folder.h"

int main(int argc, char** argv) {
    // Before any other thread: an interrupted run removes its work folders.
    lumik::cli::WorkFolders workFolders;
    CLI::App app{"Lumik: limiting resolution from a photograph of the ISO 12233 chart", "lumik"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("lumik ") + LUMIK_VERSION, "the version, as the package and the windows name it");
    app.set_help_all_flag("--help-all", "this help with every command's options");
    app.footer("Photographs: BMP, JPEG, PNG, TIFF, camera raw or HEIF, told by their content; an orientation tag\n"
               "is honoured, so --select is in the upright picture.\n"
               "Exit codes: 0 a value was shown for every picture (trim: a picture was written), 1 a measurement\n"
               "ended without a value (trim: nothing written), 2 a file was refused or the arguments are wrong.");
    int exitCode = lumik::cli::exitValueShown;
    lumik::cli::addMeasureCommand(app, exitCode, workFolders);
    lumik::cli::addTrimCommands(app, exitCode, workFolders);
    lumik::cli::addChartCommand(app, exitCode, workFolders);
    lumik::cli::addReportCommand(app, exitCode);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& wrong) {
        app.exit(wrong);
        return lumik::cli::exitRefused;
    } catch (const std::exception& failure) {
        std::cerr << "error: " << failure.what() << "\n";
        return lumik::cli::exitRefused;
    }
    return exitCode;
}
