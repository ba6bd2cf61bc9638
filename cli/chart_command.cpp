// lumik chart: the whole chart read from a photograph. The chart is located, each wedge asked for
// gets the drag a careful user would make, and every wedge whose cut is expected to work is cut and
// measured exactly as lumik run would cut and measure that drag.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/parallel.h"
#include "cli/commands.h"
#include "cli/measure_command.h"
#include "cli/temporary_work_folder.h"
#include "core/chart/axis_cut.h"
#include "core/chart/chart_locator.h"
#include "core/chart/session_file.h"
#include "core/chart/wedge_road.h"
#include "core/picture/bmp_reader.h"
#include "core/picture/mapped_picture.h"
#include "core/picture/photo_intake.h"
#include "core/measurement/trust.h"
#include "core/shell/binary_file.h"
#include "report/chart_annotation.h"
#include "cli/painting.h"
#include "text/catalogue.h"

namespace lumik::cli {
namespace {

struct ChartOptions {
    std::vector<std::string> photos;
    std::string height;
    std::optional<int> enteredHeight;  // --height, read as a plain whole number
    std::string wedges;
    bool arms = false;
    bool json = false;
    unsigned jobs = 0;
    std::string annotate;  // folder for <photo name>.chart.png; empty: none
    std::string evidence;  // folder for each wedge's evidence; empty: none
    std::string session;   // the .lumik file of the one photograph read; empty: none
};

struct ChartReport {
    std::vector<std::string> jsonLines;
    std::string text;
    std::string errors;  // for stderr
    int exitCode = exitValueShown;
    chart::SessionRecord session;  // what --session keeps, as the windows' Save session... keeps it
};

// The names of a comma-separated list, blanks around them dropped, each name once, in the list's order.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        const std::size_t first = item.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        item = item.substr(first, item.find_last_not_of(" \t") - first + 1);
        if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
    }
    return items;
}

// The tallest picture a BMP header (and so a cut and its measurement) can describe.
constexpr int tallestPicture = 32767;

// --height of lumik chart: a plain positive whole number of pixels, nothing else.
std::optional<int> plainPixelCount(const std::string& text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int value = std::stoi(text);
    if (value < 1 || value > tallestPicture) return std::nullopt;
    return value;
}

// Every photograph once: the same file named twice (or by two paths) is read once, where first named.
std::vector<std::string> eachPhotographOnce(const std::vector<std::string>& photos) {
    std::vector<std::string> kept;
    std::vector<std::string> seen;
    for (const std::string& photo : photos) {
        std::error_code unknown;
        std::string identity = std::filesystem::weakly_canonical(photo, unknown).string();
        if (unknown) identity = photo;
        if (std::find(seen.begin(), seen.end(), identity) != seen.end()) continue;
        seen.push_back(identity);
        kept.push_back(photo);
    }
    return kept;
}

// The name each photograph's output files take: its stem, unless another photograph of the run has
// the same stem; then its folder's name goes before the stem, then its extension after it, and a
// number when even those agree. Files written at once from two photographs never share a name.
std::vector<std::string> outputNames(const std::vector<std::string>& photos) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    for (const std::string& photo : photos) names.push_back(fs::path(photo).stem().string());
    auto widen = [&names](auto part) {
        const std::vector<std::string> before = names;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (std::count(before.begin(), before.end(), before[i]) > 1) names[i] = part(i, before);
        }
    };
    widen([&](std::size_t i, const std::vector<std::string>& before) {
        const std::string folder = fs::absolute(fs::path(photos[i])).parent_path().filename().string();
        return folder.empty() ? before[i] : folder + "-" + before[i];
    });
    widen([&](std::size_t i, const std::vector<std::string>& before) {
        const std::string extension = fs::path(photos[i]).extension().string();
        return extension.size() > 1 ? before[i] + "-" + extension.substr(1) : before[i];
    });
    widen([&](std::size_t i, const std::vector<std::string>& before) {
        const auto earlier = std::count(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(i), before[i]);
        return before[i] + "-" + std::to_string(earlier + 1);
    });
    return names;
}

std::string noteText(const Catalogue& catalogue, chart::WedgeNote note) {
    switch (note) {
        case chart::WedgeNote::leavesPicture:
            return std::string(catalogue.text(MessageKey::chartNoteLeaves));
        case chart::WedgeNote::wideEndTilted:
            return std::string(catalogue.text(MessageKey::chartNoteTilted));
        case chart::WedgeNote::notConfirmed:
            return std::string(catalogue.text(MessageKey::chartNoteUnconfirmed));
        case chart::WedgeNote::marksTooClose:
            return std::string(catalogue.text(MessageKey::chartNoteCramped));
    }
    return {};
}

std::string numberText(double value) {
    const double rounded = std::round(value);
    return std::to_string(static_cast<long long>(rounded));
}

// A diagnostic about a picture of our own (the decoded photograph, a cut) names the user's photograph
// and the wedge instead: our temporary files mean nothing to the user and are gone after the run.
std::string namingThePhotograph(std::string text, const std::string& ours, const std::string& shown) {
    if (ours.empty()) return text;
    for (std::size_t at = text.find(ours); at != std::string::npos; at = text.find(ours, at + shown.size())) {
        text.replace(at, ours.size(), shown);
    }
    return text;
}

// To `parts` parts of one: dividing keeps 0.95 from printing as 0.9500000000000001.
double rounded(double value, double parts) { return std::round(value * parts) / parts + 0.0; }

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A catalogue text with %1, %2, ... replaced in order.
std::string filled(std::string_view pattern, const std::vector<std::string>& values) {
    std::string text(pattern);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "%" + std::to_string(i + 1);
        const std::size_t at = text.find(mark);
        if (at != std::string::npos) text.replace(at, mark.size(), values[i]);
    }
    return text;
}

// The flags of a measured wedge judged by the located chart (see judgedByLocatedChart), as the
// measurement prints them.
nlohmann::ordered_json flagsByLocatedChart(const nlohmann::ordered_json& measured, int lines, Direction measuredAs,
                                           int enteredHeight, double chartHeight, const Catalogue& catalogue) {
    std::vector<TrustCode> codes;
    for (const auto& flag : measured.value("flags", nlohmann::ordered_json::array())) {
        for (TrustCode code : {TrustCode::aliasing, TrustCode::framing, TrustCode::earlyBottom, TrustCode::height}) {
            if (flag.value("code", "") == trustCodeName(code)) codes.push_back(code);
        }
    }
    TrustInput input;
    input.valueShown = measured.contains("resolution") && measured["resolution"].is_number() &&
                       measured["wedgeTop"].is_number() && measured["wedgeBottom"].is_number();
    if (input.valueShown) {
        input.resolution = measured["resolution"].get<std::int32_t>();
        input.wedgeTop = measured["wedgeTop"].get<int>();
        input.wedgeBottom = measured["wedgeBottom"].get<int>();
    }
    input.wedgeType = lines;
    input.direction = measuredAs;
    input.pictureHeight = enteredHeight;
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (TrustCode code : judgedByLocatedChart(codes, input, chartHeight)) {
        out.push_back({{"code", trustCodeName(code)}, {"message", std::string(catalogue.text(trustMessage(code)))}});
    }
    return out;
}

// A wedge's line as the windows' results table shows it: the value, or no value with the notes saying
// why; the flags' messages.
chart::SavedResult savedResult(const Catalogue& catalogue, const chart::WedgeBox& box, const nlohmann::ordered_json& line,
                               bool gaveValue, const std::string& said) {
    chart::SavedResult row;
    row.wedge = box.name;
    row.lines = box.lines;
    row.direction = line["direction"].get<std::string>();
    auto addNote = [&row](const std::string& note) {
        if (!note.empty()) row.notes += (row.notes.empty() ? "" : "; ") + note;
    };
    row.measured = line["ok"].get<bool>();
    row.valued = gaveValue;
    if (!row.measured) {
        row.value = std::string(catalogue.text(MessageKey::chartNotMeasured));
        for (const auto& note : line["notes"]) addNote(note.get<std::string>());
        return row;
    }
    if (line["cut"] == "axis" && line["notes"].empty()) addNote(std::string(catalogue.text(MessageKey::chartNoteAxisCut)));
    for (const auto& note : line["notes"]) addNote(note.get<std::string>());
    if (gaveValue) {
        row.value = said;
    } else {
        addNote(said);
    }
    for (const auto& flag : line.value("flags", nlohmann::ordered_json::array())) {
        row.flags += (row.flags.empty() ? "" : " / ") + flag["message"].get<std::string>();
    }
    return row;
}

// One photograph: decoded once; the located drags are cut from that decoded picture.
ChartReport readChart(const ChartOptions& options, const std::vector<std::string>& names, const std::string& photo,
                      const std::string& stem, WorkFolders& workFolders) {
    const Catalogue& catalogue = englishCatalogue();
    ChartReport report;
    TemporaryWorkFolder work(workFolders);
    // The kind comes from the content, as the trimming window's open takes it.
    std::string bmpPath = photo;
    const PhotoKind kind = takenKind(photo);
    if (kind == PhotoKind::unreadable) {
        report.errors = "error: " + photo + ": " + unreadableFileReason(photo) + "\n";
        report.exitCode = exitRefused;
        return report;
    }
    if (kind == PhotoKind::unknown) {
        report.errors = "error: " + photo + ": " + std::string(catalogue.text(MessageKey::msgUnknownPhoto)) + "\n";
        report.exitCode = exitRefused;
        return report;
    }
    if (needsConversion(kind)) {
        bmpPath = (std::filesystem::path(work.path()) / "chart.bmp").string();
        std::string diagnostic;
        if (!convertPhotographToBmp(bmpPath, photo, diagnostic)) {
            report.errors = "error: " + photo + ": " + diagnostic + "\nerror: " + photo + ": " +
                            std::string(catalogue.text(conversionTrouble(kind))) + "\n";
            report.exitCode = exitRefused;
            return report;
        }
    }
    // The decoded picture is read in place: located on reduced copies, cut from the file.
    MappedPicture mapped;
    try {
        mapped = MappedPicture::open(bmpPath);
    } catch (const std::exception& failure) {
        report.errors = "error: " + photo + ": " + failure.what() + "\n";
        report.exitCode = exitRefused;
        return report;
    }
    if (!mapped.accepted()) {
        report.errors = "error: " + photo + ": " + std::string(catalogue.text(mapped.refusal())) + "\n";
        report.exitCode = exitRefused;
        return report;
    }
    const PictureSource source = mapped.pictureSource();
    const int height = source.height;
    const chart::ChartLocation location = chart::locateChart(source, names);
    std::unique_ptr<report::ChartPicture> scaled;
    if (!options.annotate.empty()) {
        scaled = std::make_unique<report::ChartPicture>(
            source.width, source.height,
            [&source](int y, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) { source.colourRow(y, r, g, b); });
    }
    // A wedge whose upright or 45-degree cut would leave its wide end off level, or that would have to
    // be turned upside down, is cut along its own located axis, from the part of the picture it covers.
    // The cut's file, named <photo>.<wedge> (the evidence files take its stem); empty when it cannot
    // be written.
    auto cutAlongAxis = [&](const chart::WedgeBox& box) {
        const std::string path = (std::filesystem::path(work.path()) / (stem + "." + box.name + ".bmp")).string();
        return chart::writeAxisCutOf(source, box, path) ? path : std::string();
    };
    std::vector<std::string> axisCuts(location.wedges.size());
    for (std::size_t i = 0; i < location.wedges.size(); ++i) {
        if (chart::needsAxisCut(location.wedges[i])) axisCuts[i] = cutAlongAxis(location.wedges[i]);
    }
    std::vector<report::AnnotatedWedge> annotated;

    // Where this photograph's own files go; its stem, unless another photograph has the same one.
    const std::string annotation =
        options.annotate.empty() ? std::string() : (std::filesystem::path(options.annotate) / (stem + ".chart.png")).string();
    auto nameOutputs = [&](nlohmann::ordered_json& line) {
        if (options.annotate.empty() && options.evidence.empty()) return;
        line["outputName"] = stem;
        if (!annotation.empty()) line["annotation"] = annotation;
    };
    nlohmann::ordered_json head;
    head["photo"] = photo;
    head["kind"] = "chart";
    // The session the windows would save after Find wedges and Measure all wedges on this photograph.
    if (!options.session.empty()) {
        chart::SessionRecord& record = report.session;
        record.photograph = std::filesystem::absolute(photo).string();
        record.fingerprint = chart::photographFingerprint(photo);
        record.chart = {location.found, location.chartHeight, location.rotation, location.score,
                        location.chartHeight / height};
        for (const chart::WedgeBox& box : location.wedges) record.boxes.push_back({true, false, box});
        record.settings.height = options.enteredHeight.value_or(height);
    }
    if (!location.found) {
        head["chartHeight"] = nullptr;
        head["framing"] = nullptr;
        head["rotation"] = nullptr;
        head["found"] = nlohmann::ordered_json::array();
        head["missing"] = names;
        nameOutputs(head);
        report.errors = "error: " + photo + ": " + std::string(catalogue.text(MessageKey::chartNotFound)) + "\n";
        report.text = photo + "\n  " + std::string(catalogue.text(MessageKey::chartNotFound)) + "\n";
        if (location.refusal != chart::ShapeRefusal::none) {
            // A shape no chart photograph has was not searched at all; say so.
            const std::string reason(catalogue.text(chart::shapeRefusalMessage(location.refusal)));
            head["reason"] = reason;
            report.errors += "error: " + photo + ": " + reason + "\n";
            report.text += "  " + reason + "\n";
        }
        report.jsonLines.push_back(head.dump());
        report.exitCode = exitRefused;
        if (scaled) {
            std::string problem;
            if (!scaled->save({}, std::string(catalogue.text(MessageKey::chartNotFound)), annotation, problem)) {
                report.errors += "error: " + photo + ": " + problem + "\n";
            }
        }
        return report;
    }
    head["chartHeight"] = rounded(location.chartHeight, 10);
    head["framing"] = rounded(location.chartHeight / height, 1000);
    head["rotation"] = rounded(location.rotation, 100);
    nlohmann::ordered_json found = nlohmann::ordered_json::array();
    nlohmann::ordered_json missing = nlohmann::ordered_json::array();
    std::vector<std::string> wedgeLines;
    std::ostringstream table;
    char line[512];
    std::snprintf(line, sizeof line, "%s\n  chart height %.1f px, framing %.3f, rotation %.2f degrees\n", photo.c_str(),
                  location.chartHeight, location.chartHeight / height, location.rotation);
    table << line;
    std::snprintf(line, sizeof line, "  %-6s %-5s %-10s %-22s %s\n", "wedge", "lines", "direction", "select", "value");
    table << line;
    const std::optional<std::string> heightText =
        options.enteredHeight ? std::optional<std::string>(std::to_string(*options.enteredHeight)) : std::nullopt;
    for (std::size_t index = 0; index < location.wedges.size(); ++index) {
        const chart::WedgeBox& box = location.wedges[index];
        const std::string& axisCut = axisCuts[index];
        std::vector<std::string> notes;
        if (axisCut.empty()) {
            for (chart::WedgeNote note : box.notes) notes.push_back(noteText(catalogue, note));
        }
        bool ok = box.ok || !axisCut.empty();
        if (ok && box.invert && axisCut.empty()) {
            // The road cuts without turning the picture over.
            notes.push_back(std::string(catalogue.text(MessageKey::chartNoteInverted)));
            ok = false;
        }
        const bool located = std::find(box.notes.begin(), box.notes.end(), chart::WedgeNote::notConfirmed) == box.notes.end() &&
                             std::find(box.notes.begin(), box.notes.end(), chart::WedgeNote::leavesPicture) == box.notes.end();
        (located ? found : missing).push_back(box.name);
        const std::string select = numberText(box.select.x1) + "," + numberText(box.select.y1) + "," +
                                   numberText(box.select.x2) + "," + numberText(box.select.y2);
        const std::string direction = box.direction == Direction::slant45 ? std::string(catalogue.text(MessageKey::dirSlant))
                                                                          : std::string(catalogue.directionItems.front());
        nlohmann::ordered_json j;
        j["photo"] = photo;
        j["kind"] = "wedge";
        j["wedge"] = box.name;
        j["lines"] = box.lines;
        j["direction"] = direction;
        j["select"] = select;
        j["invert"] = box.invert;
        j["cut"] = !axisCut.empty() ? "axis" : (box.direction == Direction::slant45 ? "slant45" : "upright");
        j["ok"] = ok;
        j["notes"] = notes;
        std::string value;
        bool gaveValue = false;
        bool flagged = false;
        if (ok) {
            // Named <photo>.<wedge>: the evidence files take the stem of this name.
            const std::string evidenceName = options.evidence.empty() ? std::string() : stem + "." + box.name + ".wedge";
            const std::string measuredHeight = std::to_string(options.enteredHeight.value_or(height));
            auto measureAxisCut = [&](const std::string& cutPath) {
                return measurePicture(cutPath, std::to_string(box.lines), chart::axisDirectionTextFor(catalogue, box),
                                      measuredHeight, workFolders, options.evidence);
            };
            MeasureReport measured =
                !axisCut.empty()
                    ? measureAxisCut(axisCut)
                    : measureCut(bmpPath, {box.select.x1, box.select.y1, box.select.x2, box.select.y2}, direction,
                                 std::to_string(box.lines), heightText, workFolders, options.evidence, evidenceName);
            // A drag's cut whose scan stopped with an error (a 45-degree cut of a sharp photograph can
            // find more than 30 line edges in a row beyond the wedge's narrow end, where the lines' ends
            // meet the cut's diagonal rows) is cut again along the wedge's axis, which has no such rows.
            bool cutOnAxis = !axisCut.empty();
            std::string cutPath = axisCut;
            if (!cutOnAxis && measured.json.value("status", std::string()) == catalogue.text(MessageKey::error)) {
                const std::string path = cutAlongAxis(box);
                if (!path.empty()) {
                    measured = measureAxisCut(path);
                    cutOnAxis = true;
                    cutPath = path;
                    j["cut"] = "axis";
                    notes.push_back(std::string(catalogue.text(MessageKey::chartNoteRecut)));
                    j["notes"] = notes;
                }
            }
            const std::string shown = photo + " (" + box.name + ")";
            report.errors += namingThePhotograph(namingThePhotograph(measured.diagnostics, cutPath, shown),
                                                 bmpPath != photo ? bmpPath : std::string(), shown);
            for (const auto& [key, field] : measured.json.items()) {
                if (key != "file" && key != "rows") j[key] = field;
            }
            if (j.contains("flags")) {
                const int entered = options.enteredHeight.value_or(height);
                const Direction measuredAs =
                    cutOnAxis ? chart::axisCutKind(*chart::chartModel().wedge(box.name), box.direction).measuredAs
                              : box.direction;
                j["flags"] = flagsByLocatedChart(measured.json, box.lines, measuredAs, entered > 0 ? entered : height,
                                                 location.chartHeight, catalogue);
                flagged = !j["flags"].empty();
            }
            gaveValue = measured.exitCode == exitValueShown;
            if (gaveValue) {
                value = std::to_string(measured.json["resolution"].get<long long>());
            } else {
                // Without a value the result may be empty: the message box then says why.
                value = measured.json["result"].get<std::string>();
                if (value.empty() && measured.json["message"].is_string()) value = measured.json["message"].get<std::string>();
            }
        } else {
            for (const char* key : {"status", "result", "message", "resolution", "wedgeTop", "wedgeBottom", "limitRow",
                                    "whiteLevel", "noiseLevel"}) {
                j[key] = nullptr;
            }
            std::string joined;
            for (const std::string& note : notes) joined += (joined.empty() ? "" : "; ") + note;
            value = "not measured: " + joined;
        }
        if (!gaveValue) report.exitCode = std::max(report.exitCode, static_cast<int>(exitNoValue));
        if (!options.session.empty()) report.session.results.push_back(savedResult(catalogue, box, j, gaveValue, value));
        report::AnnotatedWedge drawn;
        for (std::size_t k = 0; k < 4; ++k) drawn.outline[k] = {box.outline[k].x, box.outline[k].y};
        drawn.outcome = !gaveValue ? report::WedgeOutcome::notMeasured
                                   : (flagged ? report::WedgeOutcome::flagged : report::WedgeOutcome::measured);
        drawn.label = box.name + " " + (gaveValue ? value : std::string(catalogue.text(MessageKey::chartNotMeasured)));
        annotated.push_back(drawn);
        wedgeLines.push_back(j.dump());
        std::snprintf(line, sizeof line, "  %-6s %-5d %-10s %-22s %s\n", box.name.c_str(), box.lines, direction.c_str(),
                      select.c_str(), value.c_str());
        table << line;
    }
    for (const std::string& name : names) {
        const bool listed = std::any_of(location.wedges.begin(), location.wedges.end(),
                                        [&](const chart::WedgeBox& box) { return box.name == name; });
        if (!listed) {
            missing.push_back(name);
            report.exitCode = std::max(report.exitCode, static_cast<int>(exitNoValue));
        }
    }
    head["found"] = found;
    head["missing"] = missing;
    nameOutputs(head);
    report.jsonLines.insert(report.jsonLines.begin(), head.dump());
    report.jsonLines.insert(report.jsonLines.end(), wedgeLines.begin(), wedgeLines.end());
    report.text = table.str();
    if (scaled) {
        const std::string headline = filled(catalogue.text(MessageKey::chartHeadline),
                                            {fixed(location.chartHeight, 1), fixed(location.chartHeight / height, 3),
                                             fixed(location.rotation, 2)});
        std::string problem;
        if (!scaled->save(annotated, headline, annotation, problem)) {
            report.errors += "error: " + photo + ": " + problem + "\n";
            report.exitCode = exitRefused;
        }
    }
    return report;
}

}  // namespace

void addChartCommand(CLI::App& app, int& exitCode, WorkFolders& workFolders) {
    auto options = std::make_shared<ChartOptions>();
    CLI::App* command =
        app.add_subcommand("chart", "Locate the chart in photographs, then cut and measure each of its wedges");
    command->add_option("photographs", options->photos, "BMP (24-bit or 8-bit grey), JPEG, PNG or TIFF photographs, told by their content")
        ->required();
    CLI::Option* height =
        command->add_option("--height", options->height, "height in pixels of the whole photograph (default: its own)");
    CLI::Option* wedges = command->add_option("--wedges", options->wedges, "the wedges to read, for instance V9,H9 (default: the six central ones)");
    command->add_flag("--arms", options->arms, "also the corner crosses' arms, TL-N5 ... BR-W9");
    command->add_flag("--json", options->json, "per photograph a chart line, then one line per wedge");
    command->add_option("--jobs", options->jobs, "photographs read at once (default: the number of cores)");
    command->add_option("--annotate", options->annotate,
                        "write <photo name>.chart.png, the photograph with every wedge's box and value, into this folder");
    command->add_option("--session", options->session,
                        "write FILE.lumik, the reading as the windows' File > Save session... keeps it (one photograph)");
    command->add_option("--evidence", options->evidence,
                        "write <photo name>.<wedge>.evidence.csv and .png of each measured wedge into this folder");
    command->callback([options, height, wedges, &exitCode, &workFolders]() {
        if (height->count() > 0) {
            options->enteredHeight = plainPixelCount(options->height);
            if (!options->enteredHeight) {
                std::cerr << "error: --height: \"" << options->height << "\" is not a height in pixels: give a whole number from 1 to "
                          << tallestPicture << "\n";
                exitCode = exitRefused;
                return;
            }
        }
        std::vector<std::string> names;
        if (wedges->count() == 0) {
            for (const char* name : chart::centralWedgeNames()) names.emplace_back(name);
            if (options->arms) {
                for (const chart::ModelWedge& wedge : chart::chartModel().wedges) {
                    if (!wedge.central) names.push_back(wedge.name);
                }
            }
        } else {
            names = splitList(options->wedges);
            if (names.empty()) {
                std::cerr << "error: --wedges: the list names no wedge (V5, V9, H5, H9, D5, D9; with --arms also TL-N5 ... BR-W9)\n";
                exitCode = exitRefused;
                return;
            }
            for (const std::string& name : names) {
                const chart::ModelWedge* wedge = chart::chartModel().wedge(name);
                if (!wedge || (!wedge->central && !options->arms)) {
                    std::cerr << "error: --wedges: unknown wedge " << name
                              << " (V5, V9, H5, H9, D5, D9; with --arms also TL-N5 ... BR-W9)\n";
                    exitCode = exitRefused;
                    return;
                }
            }
        }
        // The folders are checked before any photograph is read; drawing needs a painting session.
        std::unique_ptr<Painting> painting;
        for (const std::string* folder : {&options->annotate, &options->evidence}) {
            if (folder->empty()) continue;
            if (!prepareEvidenceFolder(*folder)) {
                exitCode = exitRefused;
                return;
            }
            if (!painting) painting = std::make_unique<Painting>(workFolders);
        }
        const std::vector<std::string> photos = eachPhotographOnce(options->photos);
        if (!options->session.empty() && photos.size() != 1) {
            std::cerr << "error: --session: a session file holds one photograph, and " << photos.size() << " are named\n";
            exitCode = exitRefused;
            return;
        }
        const std::vector<std::string> stems = outputNames(photos);
        const std::vector<ChartReport> reports = runInOrder<ChartReport>(photos.size(), options->jobs, [&](std::size_t i) {
            return readChart(*options, names, photos[i], stems[i], workFolders);
        });
        int worst = exitValueShown;
        for (const ChartReport& report : reports) {
            std::cerr << report.errors;
            if (options->json) {
                for (const std::string& line : report.jsonLines) std::cout << line << "\n";
            } else {
                std::cout << report.text;
            }
            worst = std::max(worst, report.exitCode);
        }
        std::cout.flush();
        if (!options->session.empty() && !reports.front().session.photograph.empty()) {
            try {
                chart::writeSession(options->session, reports.front().session);
            } catch (const std::exception& failure) {
                std::cerr << "error: --session: " << failure.what() << "\n";
                worst = exitRefused;
            }
        }
        exitCode = worst;
    });
}

}  // namespace lumik::cli
