/*
 * Measures wedge pictures for the command line by driving a session and a host as the windows
 * would, then turns what they hold into JSON, text and an exit code. The measure subcommand fills
 * one set of options, hands each file to measureOne through runInOrder and prints the reports once
 * all of them are back; measurePicture enters the same path for callers that have already decided
 * the settings. Each picture gets its own session, host and work folder, while the options, the
 * catalogue and the WorkFolders object are shared. The evidence folder is checked and the painting
 * session made before the first picture is measured.
 */
#include "core/shell/run_in_order.h"
#include "cli/measure_command.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>

#include <unistd.h>

#include "cli/temporary_work_folder.h"
#include "core/measurement/measurement.h"
#include "core/measurement/measure_open.h"
#include "core/measurement/trust.h"
#include "core/shell/binary_file.h"
#include "core/shell/work_folder.h"
#include "core/trimming/provenance.h"
#include "report/evidence_files.h"
#include "cli/painting.h"

namespace lumik::cli {
namespace {

// The wedge, direction and height start as the catalogue's initial texts, so the text alone cannot
// tell a typed value from a default; the Given flags carry that.
struct MeasureOptions {
    std::vector<std::string> files;
    std::string wedge;
    std::string direction;
    std::string height;
    bool invert = false;
    bool json = false;
    // Zero means that --jobs was not given.
    unsigned jobs = 0;
    std::string evidence;  // the evidence folder; empty: no evidence
    // Settings given on the command line; the others may come from a wedge's provenance file.
    bool wedgeGiven = false;
    bool directionGiven = false;
    bool heightGiven = false;
};

// Only a carriage return counts as a line end here: "a\rb" becomes a, a newline, nine spaces and
// b.
std::string indentLines(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c == '\r' ? std::string("\n         ") : std::string(1, c);
    }
    return out;
}

// File > Open followed by Execute (with Regenerate and "Vrt Invrt" in between when asked).
MeasureReport measureOne(const MeasureOptions& options, const std::string& file, WorkFolders& workFolders) {
    const Catalogue& catalogue = englishCatalogue();
    Session session(catalogue);
    CliHost cli(catalogue);
    Host host = cli.host();
    // The start directory and the buffer paths both point into this folder, made for this call, so
    // pictures measured at the same time keep their buffers apart.
    TemporaryWorkFolder work(workFolders);
    session.shell.startDirectory = work.path();
    setBufferPaths(session.shell, work.path());
    cli.measureWedge = options.wedge;
    cli.measureDirection = options.direction;
    cli.measureHeight = options.height;
    // Without --height, a saved wedge's provenance tells the photograph's height (and the settings
    // not given); a corrupt one is never trusted.
    std::string note;
    // A given height skips the provenance file altogether; the wedge and direction then stay as
    // the options hold them.
    if (!options.heightGiven) {
        const ProvenanceRead read = readProvenance(provenancePath(file));
        if (read.found == ProvenanceFound::read) {
            const Provenance& p = read.provenance;
            cli.measureHeight = std::to_string(p.height);
            // The host takes the wedge as the text of its box, so the stored type is turned back
            // into the catalogue's item; at() throws for an item that is not there.
            if (!options.wedgeGiven) cli.measureWedge = catalogue.wedgeItems.at(wedgeTypeItem(p.wedgeType));
            if (!options.directionGiven) cli.measureDirection = catalogue.text(p.direction);
        } else if (read.found == ProvenanceFound::corrupt) {
            note = "note: " + provenancePath(file) + " " + read.problem + "; it is ignored\n";
        }
    }

    // A folder, FIFO or device is refused before anything opens it: opening a FIFO would wait for ever.
    const std::string irregular = irregularFileReason(file);
    if (!irregular.empty()) {
        // The line starts with the file name, which makeReport looks for before it puts one in
        // front.
        cli.diagnose(file + ": " + irregular);
        cli.showMessage(catalogue.text(MessageKey::msgOpenAborted));
        return makeReport(file, session, cli, true);
    }
    // File > Open: a file refused here gets no measurement.
    const bool refused = !openMeasuringPicture(session, host, file);
    // Declared outside the block below because addEvidence reads its rows after the Measurement is
    // gone.
    EvidenceRecorder recorder;
    if (!refused) {
        Measurement measurement(session, host);
        if (options.invert) {
            // The tick is set first because regenerate is handed the host's cli.invert.
            cli.setInvertTicked(true);
            measurement.regenerate(cli.invert);
        }
        // The settings are taken from the host here, so the option and provenance texts must be in
        // place before this call.
        measurement.executeMeasurement(measureSettingsOf(catalogue, cli),
                                       options.evidence.empty() ? nullptr : &recorder);
    }
    MeasureReport report = makeReport(file, session, cli, refused);
    // The note goes ahead of the picture's errors, since it tells which settings the reading was
    // made without.
    report.diagnostics = note + report.diagnostics;
    if (!refused && !options.evidence.empty()) {
        addEvidence(report, file, options.evidence, session, recorder);
    }
    return report;
}

}  // namespace

// Marks all three settings as given, so measureOne does not look for a provenance file and the
// caller's texts stand as they are.
MeasureReport measurePicture(const std::string& file, const std::string& wedge, const std::string& direction,
                             const std::string& height, WorkFolders& workFolders, const std::string& evidenceFolder) {
    MeasureOptions options;
    options.wedge = wedge;
    options.direction = direction;
    options.height = height;
    options.evidence = evidenceFolder;
    options.wedgeGiven = options.directionGiven = options.heightGiven = true;
    return measureOne(options, file, workFolders);
}

// Reads the session and host as the run left them, so it is called after the measurement, or
// straight after a refusal.
MeasureReport makeReport(const std::string& file, const Session& session, const CliHost& host, bool refused) {
    const Catalogue& catalogue = session.catalogue;
    const MeasureState& m = session.measure;
    MeasureReport report;
    // ordered_json keeps the order of insertion: the file name leads and the measured fields
    // follow in measuredJson's order.
    report.json["file"] = file;
    const nlohmann::ordered_json measured = measuredJson(catalogue, host.status, host.result, host.messages, m);
    for (const auto& [key, field] : measured.items()) {
        report.json[key] = field;
    }

    // A refusal decides first; only a picture that was opened is judged by whether a resolution
    // was shown.
    report.exitCode = refused ? exitRefused : (m.resolutionShown ? exitValueShown : exitNoValue);
    report.text = file + "\n  status:  " + std::string(catalogue.text(host.status)) + "\n  result:  " +
                  indentLines(host.result) + "\n";
    for (const std::string& text : host.messages) {
        report.text += "  message: " + indentLines(text) + "\n";
    }
    for (TrustCode code : m.trustFlags) {
        report.text += "  flag:    " + std::string(trustCodeName(code)) + ": " +
                       std::string(catalogue.text(trustMessage(code))) + "\n";
    }
    for (const std::string& detail : host.diagnostics) {
        // Every line names its picture.
        const bool named = detail.compare(0, file.size(), file) == 0;
        // For a.bmp, "a.bmp: no such file" gets only "error: " in front, while "no such file"
        // becomes "error: a.bmp: no such file".
        report.diagnostics += "error: " + (named ? detail : file + ": " + detail) + "\n";
    }
    return report;
}

bool prepareEvidenceFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code failed;
    // The error_code overload turns a failure into the reason printed below instead of an
    // exception; a folder that already exists is no error.
    fs::create_directories(folder, failed);
    std::string reason;
    if (failed) {
        reason = failed.message();
    } else if (!fs::is_directory(folder, failed)) {
        reason = "it is not a folder";
    } else {
        // A trial file shows whether the folder takes files.
        const fs::path probe = fs::path(folder) / (".lumik-evidence-" + std::to_string(getpid()));
        // The unnamed stream closes at the end of this statement, so the trial file is written out
        // before the check and the removal. The process number in its name keeps two runs on one
        // folder from sharing it.
        std::ofstream(probe) << "lumik";
        if (!fs::exists(probe, failed)) {
            reason = "no file can be written into it";
        }
        fs::remove(probe, failed);
    }
    if (!reason.empty()) {
        std::cerr << "error: the evidence folder " << folder << " cannot be written: " << reason << "\n";
        return false;
    }
    return true;
}

void addEvidence(MeasureReport& report, const std::string& file, const std::string& folder, const Session& session,
                 const EvidenceRecorder& recorder) {
    // The stem drops the folder and extension of the picture: shots/a.bmp with the folder out
    // gives out/a.evidence.csv and out/a.evidence.png.
    const std::filesystem::path base = std::filesystem::path(folder) / std::filesystem::path(file).stem();
    const std::string csv = base.string() + ".evidence.csv";
    const std::string plot = base.string() + ".evidence.png";
    // The recorded rows are completed from the session's measuring state, so the session must
    // still hold the measurement that filled the recorder.
    const Evidence evidence = completeEvidence(recorder.rows(), session.measure);
    std::string problem;
    if (!report::saveEvidence(evidence, report::pictureLuminance(session.picture), session.catalogue, csv, plot,
                              problem)) {
        // The reading stays in the report; only the evidence entries are left out, and the exit
        // code becomes that of a refusal.
        report.diagnostics += "error: " + file + ": " + problem + "\n";
        report.exitCode = exitRefused;
        return;
    }
    report.json["evidence"] = {{"csv", csv}, {"plot", plot}};
    report.text += "  evidence: " + csv + ", " + plot + "\n";
}

std::string jsonLine(const nlohmann::ordered_json& json) {
    // Indent -1 keeps the object on one line. The replace handler matters for file names, which
    // may hold any bytes: the default handler throws on invalid UTF-8.
    return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int printReports(const std::vector<MeasureReport>& reports, bool json) {
    int exitCode = exitValueShown;
    for (const MeasureReport& report : reports) {
        std::cerr << report.diagnostics;
        if (json) {
            std::cout << jsonLine(report.json) << "\n";
        } else {
            std::cout << report.text;
        }
        // The codes rise with severity, so the largest is the worst: reports ending 0, 2 and 1
        // give 2. An empty list gives 0.
        exitCode = std::max(exitCode, report.exitCode);
    }
    std::cout.flush();
    return exitCode;
}

void addMeasureCommand(CLI::App& app, int& exitCode, WorkFolders& workFolders) {
    // CLI11 writes into these fields while parsing, after this function has returned, so they live
    // in a shared pointer that the callback holds. exitCode and workFolders are captured by
    // reference and must outlive the parse.
    auto options = std::make_shared<MeasureOptions>();
    const Catalogue& catalogue = englishCatalogue();
    options->wedge = catalogue.wedgeInitial;
    options->direction = catalogue.directionInitial;
    options->height = catalogue.heightInitial;
    CLI::App* command = app.add_subcommand("measure", "Measure wedge pictures as File > Open and Execute would");
    command->add_option("pictures", options->files, "BMP pictures of a trimmed wedge")->required();
    CLI::Option* wedge =
        command->add_option("--wedge", options->wedge, "wedge type text, as typed into the wedge-type box");
    CLI::Option* direction =
        command->add_option("--direction", options->direction, "direction text (\"Slant45d\" for 45 degrees)");
    CLI::Option* height = command->add_option(
        "--height", options->height,
        "height in pixels of the whole photograph (default: from the picture's .json provenance file, else 1680)");
    command->add_flag("--invert", options->invert, "turn the picture upside down first (Regenerate with Vrt Invrt)");
    command->add_flag("--json", options->json, "one JSON object per picture, each on one line");
    command->add_option("--jobs", options->jobs, "pictures measured at once (default: the number of cores)");
    command->add_option("--evidence", options->evidence,
                        "write <name>.evidence.csv and <name>.evidence.png of each picture into this folder");
    command->callback([options, wedge, direction, height, &exitCode, &workFolders]() {
        options->wedgeGiven = wedge->count() > 0;
        options->directionGiven = direction->count() > 0;
        options->heightGiven = height->count() > 0;
        // The folder is checked before any picture is measured.
        if (!options->evidence.empty() && !prepareEvidenceFolder(options->evidence)) {
            exitCode = exitRefused;
            return;
        }
        std::unique_ptr<Painting> painting;
        // Needed only for the evidence plots; made before the first measurement and kept until the
        // reports are printed.
        if (!options->evidence.empty()) {
            painting = std::make_unique<Painting>(workFolders);
        }
        const std::size_t count = options->files.size();
        // The options are only read from here on, and each call picks its file by index. Nothing
        // is printed until the whole vector is back.
        const std::vector<MeasureReport> reports =
            runInOrder<MeasureReport>(count, options->jobs, [&](std::size_t i) { return measureOne(*options, options->files[i], workFolders); });
        exitCode = printReports(reports, options->json);
    });
}

}  // namespace lumik::cli
