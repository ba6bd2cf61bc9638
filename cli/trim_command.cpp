// lumik trim and lumik run: the trimming window played from the command line.
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <system_error>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "cli/camera_options.h"
#include "cli/cli_host.h"
#include "cli/commands.h"
#include "cli/measure_command.h"
#include "cli/temporary_work_folder.h"
#include "core/measurement/measurement.h"
#include "core/measurement/wedge_geometry.h"
#include "core/measurement/measure_open.h"
#include "core/numeric/numeric.h"
#include "core/picture/bmp_reader.h"
#include "core/picture/jpeg_intake.h"
#include "core/picture/photo_intake.h"
#include "core/shell/binary_file.h"
#include "core/shell/row_loop.h"
#include "core/shell/work_folder.h"
#include "core/trimming/selection.h"
#include "core/trimming/trim_open.h"
#include "core/trimming/trimming.h"
#include "cli/painting.h"

namespace lumik::cli {

bool parseSelect(const std::string& text, std::array<double, 4>& points) {
    const char* at = text.data();
    const char* end = text.data() + text.size();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            if (at == end || *at != ',') return false;
            ++at;
        }
        if (at != end && *at == '+') ++at;
        const auto parsed = std::from_chars(at, end, points[i]);
        if (parsed.ec != std::errc() || !std::isfinite(points[i])) return false;
        at = parsed.ptr;
    }
    return at == end;
}

namespace {

struct TrimOptions {
    std::string photo;
    std::string select;
    std::string direction;
    std::string wedge;
    std::string height;
    std::string output;
    bool json = false;
    std::string evidence;  // lumik run: the evidence folder; empty: no evidence
    std::string evidenceName;  // the evidence files' name; empty: the photograph's
    std::string rawDemosaicText;  // --raw-demosaic as given; empty: the default
    RawDemosaic rawDemosaic = defaultRawDemosaic;
};

// The demosaic of a camera raw photograph, for its JSON; nothing for the other kinds.
void addRawDemosaic(nlohmann::ordered_json& json, const TrimOptions& options) {
    if (photoKind(options.photo) == PhotoKind::raw) json["rawDemosaic"] = rawDemosaicName(options.rawDemosaic);
}

// --raw-demosaic read into options; false after a message when it names no method.
bool readRawDemosaic(TrimOptions& options) {
    const std::optional<RawDemosaic> method = rawDemosaicOption(options.rawDemosaicText);
    if (method) options.rawDemosaic = *method;
    return method.has_value();
}

// The four numbers of --select, or a message on stderr when they are not four numbers.
std::optional<std::array<double, 4>> selectPoints(const TrimOptions& options) {
    std::array<double, 4> points{};
    if (!parseSelect(options.select, points)) {
        std::cerr << "error: --select takes four numbers X1,Y1,X2,Y2\n";
        return std::nullopt;
    }
    return points;
}

// One run: a fresh session, the windows as plain texts, and buffer files in a private folder.
struct TrimRun {
    TrimRun(const TrimOptions& options, WorkFolders& workFolders)
        : work(workFolders), session(englishCatalogue()), cli(englishCatalogue()) {
        session.shell.startDirectory = work.path();
        setBufferPaths(session.shell, work.path());
        cli.trimDirection = options.direction;
        cli.trimWedge = options.wedge;
        cli.showBar = isatty(fileno(stderr)) != 0;
        session.trimSource.rawDemosaic = options.rawDemosaic;
    }

    TemporaryWorkFolder work;
    Session session;
    CliHost cli;
    Host host = cli.host();
};

// A JPEG that gave no BMP: on stderr what the file claims and why it was refused, instead of the
// missing buffer file. The reason comes from decoding the file once more; a refused file costs little,
// as a header that asks too much is refused before its data is read.
// File > Open of the trimming window, and what only the command line does around it: a folder, FIFO
// or device is refused before anything opens it (opening a FIFO would wait for ever).
bool openPhotograph(TrimRun& run, const std::string& photo) {
    const std::string irregular = irregularFileReason(photo);
    if (!irregular.empty()) {
        run.cli.diagnose(photo + ": " + irregular);
        run.cli.showMessage(run.session.catalogue.text(MessageKey::msgOpenAborted));
        return false;
    }
    // A photograph that gives no BMP says why through the open flow's diagnostics.
    return openTrimSource(run.session, run.host, photo, trimSettingsOf(run.session.catalogue, run.cli).direction);
}

// The drag of --select, in the direction of --direction.
void select(TrimRun& run, const std::array<double, 4>& points) {
    const Direction direction = trimSettingsOf(run.session.catalogue, run.cli).direction;
    AreaSelection(run.session, run.host).select({points[0], points[1], points[2], points[3], direction});
}

void printDiagnostics(const CliHost& cli) {
    for (const std::string& detail : cli.diagnostics) {
        std::cerr << "error: " << detail << "\n";
    }
}

// The window's messages of a refused photograph, on stderr.
void printRefusal(const CliHost& cli) {
    printDiagnostics(cli);
    for (const std::string& text : cli.messages) {
        std::cerr << text << "\n";
    }
}

nlohmann::ordered_json trimJson(const TrimRun& run, const TrimOutcome& outcome) {
    const SelectionState& s = run.session.selection;
    nlohmann::ordered_json j;
    j["direction"] = run.cli.measureDirection;
    j["trimLeft"] = s.trimLeft;
    j["trimTop"] = s.trimTop;
    j["trimWidth"] = s.trimWidth;
    j["trimHeight"] = s.trimHeight;
    j["slantOffset"] = s.slantOffset;
    j["slantRest"] = s.slantRest;
    j["width"] = outcome.written ? nlohmann::ordered_json(outcome.width) : nlohmann::ordered_json(nullptr);
    j["height"] = outcome.written ? nlohmann::ordered_json(outcome.height) : nlohmann::ordered_json(nullptr);
    return j;
}

std::string trimText(const TrimOptions& options, const TrimRun& run, const TrimOutcome& outcome) {
    const SelectionState& s = run.session.selection;
    std::string text = options.photo + "\n  direction: \"" + run.cli.measureDirection + "\"\n  area:      left " +
                       std::to_string(s.trimLeft) + ", top " + std::to_string(s.trimTop) + ", width " +
                       std::to_string(s.trimWidth) + ", height " + std::to_string(s.trimHeight) + ", slant offset " +
                       std::to_string(s.slantOffset) + ", slant rest " + std::to_string(s.slantRest) + "\n";
    text += outcome.written ? "  written:   " + options.output + " (" + std::to_string(outcome.width) + " x " +
                                  std::to_string(outcome.height) + ")\n"
                            : std::string("  written:   nothing\n");
    for (const std::string& message : run.cli.messages) {
        text += "  message:   " + message + "\n";
    }
    return text;
}

// Trim Execute with the save question answered No and without the hand-over; the picture is copied
// to the output file.
int runTrim(const TrimOptions& options, WorkFolders& workFolders) {
    const std::optional<std::array<double, 4>> points = selectPoints(options);
    if (!points) {
        return exitRefused;
    }
    // Through whatever path or link: the trim must never overwrite its own photograph.
    std::error_code notThere;
    if (std::filesystem::equivalent(options.photo, options.output, notThere)) {
        std::cerr << "error: " << options.output << ": is the photograph itself; the trimmed picture needs another file\n";
        return exitRefused;
    }
    TrimRun run(options, workFolders);
    if (!openPhotograph(run, options.photo)) {
        printRefusal(run.cli);
        return exitRefused;
    }
    select(run, *points);
    Trimming trimming(run.session, run.host, trimSettingsOf(run.session.catalogue, run.cli));
    {
        OperationGuard operation(run.session.shell);
        if (trimming.trimSelection()) {
            trimming.offerSave();
        }
    }
    const TrimOutcome outcome = trimming.outcome();
    int exitCode = outcome.written ? exitValueShown : exitNoValue;
    if (outcome.written) {
        std::error_code failed;
        std::filesystem::copy_file(run.session.shell.trimmedPicturePath, options.output,
                                   std::filesystem::copy_options::overwrite_existing, failed);
        if (failed) {
            std::cerr << "error: cannot write " << options.output << ": " << failed.message() << "\n";
            exitCode = exitRefused;
        }
    }
    printDiagnostics(run.cli);
    if (options.json) {
        for (const std::string& message : run.cli.messages) {
            std::cerr << "message: " << message << "\n";
        }
        nlohmann::ordered_json json = trimJson(run, outcome);
        addRawDemosaic(json, options);
        std::cout << jsonLine(json) << "\n";
    } else {
        std::cout << trimText(options, run, outcome);
    }
    std::cout.flush();
    return exitCode;
}

// The whole road: the trim with its hand-over, then Execute in the measuring window, as a report; its
// evidence is written when a folder is named (the caller holds the painting session the plot needs).
MeasureReport roadReport(const TrimOptions& options, const std::array<double, 4>& points, bool heightGiven,
                         WorkFolders& workFolders) {
    TrimRun run(options, workFolders);
    if (!openPhotograph(run, options.photo)) {
        for (const std::string& text : run.cli.messages) {
            std::cerr << text << "\n";
        }
        return makeReport(options.photo, run.session, run.cli, true);
    }
    if (heightGiven) {
        run.cli.trimHeight = options.height;
        run.session.trimSource.heightText = options.height;
    }
    select(run, points);
    Trimming(run.session, run.host, trimSettingsOf(run.session.catalogue, run.cli)).executeTrim();
    // The save question is answered, not reported: the report holds the message boxes only.
    const std::string question = run.session.catalogue.saveQuestion();
    std::erase(run.cli.messages, question);
    // Execute, when the hand-over acquired the trimmed picture.
    EvidenceRecorder recorder;
    const bool measured = run.cli.status == MessageKey::statusAcquired &&
                          run.session.picture.picturePath == run.session.shell.trimmedPicturePath;
    if (measured) {
        Measurement(run.session, run.host)
            .executeMeasurement(measureSettingsOf(run.session.catalogue, run.cli),
                                options.evidence.empty() ? nullptr : &recorder);
    }
    MeasureReport report = makeReport(options.photo, run.session, run.cli, false);
    addRawDemosaic(report.json, options);
    if (measured && !options.evidence.empty()) {
        addEvidence(report, options.evidenceName.empty() ? options.photo : options.evidenceName, options.evidence,
                    run.session, recorder);
    }
    return report;
}

int runRoad(const TrimOptions& options, bool heightGiven, WorkFolders& workFolders) {
    const std::optional<std::array<double, 4>> points = selectPoints(options);
    if (!points) {
        return exitRefused;
    }
    // The evidence folder is checked before anything is trimmed or measured.
    std::unique_ptr<Painting> painting;
    if (!options.evidence.empty()) {
        if (!prepareEvidenceFolder(options.evidence)) {
            return exitRefused;
        }
        painting = std::make_unique<Painting>(workFolders);
    }
    return printReports({roadReport(options, *points, heightGiven, workFolders)}, options.json);
}

void addCommonOptions(CLI::App* command, TrimOptions& options) {
    command->add_option("photograph", options.photo, "BMP (24-bit or 8-bit grey), JPEG, PNG, TIFF, camera raw or HEIF photograph, told by its content")
        ->required();
    command->add_option("--select", options.select, "press at X1,Y1, move to and release at X2,Y2 (picture pixels)")
        ->required();
    command->add_option("--direction", options.direction, "direction text (\"Slant45d\" for a 45-degree selection)");
    command->add_option("--wedge", options.wedge, "wedge type text, as typed into the wedge-type box");
    addRawDemosaicOption(command, options.rawDemosaicText);
}

}  // namespace

MeasureReport measureCut(const std::string& photo, const std::array<double, 4>& points, const std::string& direction,
                         const std::string& wedge, const std::optional<std::string>& height, WorkFolders& workFolders,
                         const std::string& evidenceFolder, const std::string& evidenceName) {
    TrimOptions options;
    options.evidence = evidenceFolder;
    options.evidenceName = evidenceName;
    options.photo = photo;
    options.direction = direction;
    options.wedge = wedge;
    options.height = height.value_or(std::string());
    return roadReport(options, points, height.has_value(), workFolders);
}

void addTrimCommands(CLI::App& app, int& exitCode, WorkFolders& workFolders) {
    const Catalogue& catalogue = englishCatalogue();

    auto trim = std::make_shared<TrimOptions>();
    trim->direction = catalogue.directionInitial;
    trim->wedge = catalogue.wedgeInitial;
    CLI::App* trimCommand = app.add_subcommand("trim", "Cut a wedge out of a photograph as Trim Execute would");
    addCommonOptions(trimCommand, *trim);
    trimCommand->add_option("-o,--output", trim->output, "where the trimmed BMP is written")->required();
    trimCommand->add_flag("--json", trim->json, "the direction text, the selection and the written size as JSON");
    trimCommand->callback([trim, &exitCode, &workFolders]() {
        exitCode = readRawDemosaic(*trim) ? runTrim(*trim, workFolders) : exitRefused;
    });

    auto road = std::make_shared<TrimOptions>();
    road->direction = catalogue.directionInitial;
    road->wedge = catalogue.wedgeInitial;
    CLI::App* runCommand = app.add_subcommand("run", "Trim a wedge out of a photograph, then measure it");
    addCommonOptions(runCommand, *road);
    CLI::Option* height =
        runCommand->add_option("--height", road->height, "height in pixels of the whole photograph (default: its own)");
    runCommand->add_flag("--json", road->json, "one JSON object, as lumik measure prints it");
    runCommand->add_option("--evidence", road->evidence,
                           "write <name>.evidence.csv and <name>.evidence.png of the measurement into this folder");
    runCommand->callback(
        [road, height, &exitCode, &workFolders]() {
            exitCode = readRawDemosaic(*road) ? runRoad(*road, height->count() > 0, workFolders) : exitRefused;
        });
}

}  // namespace lumik::cli
