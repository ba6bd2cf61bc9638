#include "cli/parallel.h"
#include "cli/measure_command.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <thread>

#include "cli/temporary_work_folder.h"
#include "core/measurement/measurement.h"
#include "core/measurement/measure_open.h"
#include "core/shell/binary_file.h"
#include "core/shell/work_folder.h"

namespace lumik::cli {
namespace {

struct MeasureOptions {
    std::vector<std::string> files;
    std::string wedge;
    std::string direction;
    std::string height;
    bool invert = false;
    bool json = false;
    unsigned jobs = 0;
};

// Rounded to 4 decimals; a level that rounds to zero is 0, never -0.
double fourDecimals(float value) { return std::round(static_cast<double>(value) * 10000.0) / 10000.0 + 0.0; }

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
    TemporaryWorkFolder work(workFolders);
    session.shell.startDirectory = work.path();
    setBufferPaths(session.shell, work.path());
    cli.measureWedge = options.wedge;
    cli.measureDirection = options.direction;
    cli.measureHeight = options.height;

    // A folder, FIFO or device is refused before anything opens it: opening a FIFO would wait for ever.
    const std::string irregular = irregularFileReason(file);
    if (!irregular.empty()) {
        cli.diagnose(file + ": " + irregular);
        cli.showMessage(catalogue.text(MessageKey::msgOpenAborted));
        return makeReport(file, session, cli, true);
    }
    // File > Open: a file refused here gets no measurement.
    const bool refused = !openMeasuringPicture(session, host, file);
    if (!refused) {
        Measurement measurement(session, host);
        if (options.invert) {
            cli.setInvertTicked(true);
            measurement.regenerate();
        }
        measurement.executeMeasurement();
    }
    return makeReport(file, session, cli, refused);
}

}  // namespace

MeasureReport makeReport(const std::string& file, const Session& session, const CliHost& host, bool refused) {
    const Catalogue& catalogue = session.catalogue;
    const MeasureState& m = session.measure;
    MeasureReport report;
    nlohmann::ordered_json& j = report.json;
    j["file"] = file;
    j["status"] = std::string(catalogue.text(host.status));
    j["result"] = host.result;
    std::string message;
    for (const std::string& text : host.messages) {
        message += (message.empty() ? "" : "\n") + text;
    }
    j["message"] = host.messages.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(message);
    j["resolution"] = m.resolutionShown ? nlohmann::ordered_json(m.resolutionValue) : nlohmann::ordered_json(nullptr);
    j["wedgeTop"] = m.wedgeTop;
    j["wedgeBottom"] = m.wedgeBottom;
    j["limitRow"] = m.limitRow;
    j["whiteLevel"] = fourDecimals(m.whiteLevel);
    j["noiseLevel"] = fourDecimals(m.noiseLevel);
    nlohmann::ordered_json rows = nlohmann::ordered_json::object();
    for (int row = 0; row < m.lineEdges.rows(); ++row) {
        int last = 0;
        for (int slot = 1; slot <= 10; ++slot) {
            if (m.lineEdges.at(slot, row) != 0) last = slot;
        }
        if (last == 0) continue;
        nlohmann::ordered_json slots = nlohmann::ordered_json::array();
        for (int slot = 1; slot <= last; ++slot) slots.push_back(m.lineEdges.at(slot, row));
        rows[std::to_string(row)] = slots;
    }
    j["rows"] = rows;

    report.exitCode = refused ? exitRefused : (m.resolutionShown ? exitValueShown : exitNoValue);
    report.text = file + "\n  status:  " + std::string(catalogue.text(host.status)) + "\n  result:  " +
                  indentLines(host.result) + "\n";
    for (const std::string& text : host.messages) {
        report.text += "  message: " + indentLines(text) + "\n";
    }
    for (const std::string& detail : host.diagnostics) {
        // Every line names its picture.
        const bool named = detail.compare(0, file.size(), file) == 0;
        report.diagnostics += "error: " + (named ? detail : file + ": " + detail) + "\n";
    }
    return report;
}

std::string jsonLine(const nlohmann::ordered_json& json) {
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
        exitCode = std::max(exitCode, report.exitCode);
    }
    std::cout.flush();
    return exitCode;
}

void addMeasureCommand(CLI::App& app, int& exitCode, WorkFolders& workFolders) {
    auto options = std::make_shared<MeasureOptions>();
    const Catalogue& catalogue = englishCatalogue();
    options->wedge = catalogue.wedgeInitial;
    options->direction = catalogue.directionInitial;
    options->height = catalogue.heightInitial;
    CLI::App* command = app.add_subcommand("measure", "Measure wedge pictures as File > Open and Execute would");
    command->add_option("pictures", options->files, "BMP pictures of a trimmed wedge")->required();
    command->add_option("--wedge", options->wedge, "wedge type text, as typed into the wedge-type box");
    command->add_option("--direction", options->direction, "direction text (\"Slant45d\" for 45 degrees)");
    command->add_option("--height", options->height, "height in pixels of the whole photograph");
    command->add_flag("--invert", options->invert, "turn the picture upside down first (Regenerate with Vrt Invrt)");
    command->add_flag("--json", options->json, "one JSON object per picture, each on one line");
    command->add_option("--jobs", options->jobs, "pictures measured at once (default: the number of cores)");
    command->callback([options, &exitCode, &workFolders]() {
        const std::size_t count = options->files.size();
        const std::vector<MeasureReport> reports =
            runInOrder<MeasureReport>(count, options->jobs, [&](std::size_t i) { return measureOne(*options, options->files[i], workFolders); });
        exitCode = printReports(reports, options->json);
    });
}

}  // namespace lumik::cli
