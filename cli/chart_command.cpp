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
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <mutex>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/camera_options.h"
#include "core/shell/run_in_order.h"
#include "cli/commands.h"
#include "cli/measure_command.h"
#include "cli/temporary_work_folder.h"
#include "core/chart/axis_cut.h"
#include "core/chart/chart_locator.h"
#include "core/chart/session_file.h"
#include "core/measurement/measure_settings.h"
#include "core/chart/chart_reading.h"
#include "core/shell/recording_host.h"
#include "core/shell/work_folder.h"
#include "core/trimming/trim_open.h"
#include "cli/cli_host.h"
#include "report/evidence_files.h"
#include "core/picture/bmp_reader.h"
#include "core/picture/mapped_picture.h"
#include "core/picture/photo_intake.h"
#include "core/measurement/trust.h"
#include "core/shell/binary_file.h"
#include "report/chart_annotation.h"
#include "cli/painting.h"
#include "cli/series_report.h"
#include "report/series_reading.h"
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
    std::string report;    // folder for report.json, report.csv and report.html; empty: none
    bool quiet = false;    // no progress line while a report's photographs are read
    std::string rawDemosaicText;  // --raw-demosaic as given; empty: the default
    RawDemosaic rawDemosaic = defaultRawDemosaic;
    bool exif = false;  // the photograph's facts on its chart line
};

struct ChartReport {
    std::vector<std::string> jsonLines;
    std::string text;
    std::string errors;  // for stderr
    int exitCode = exitValueShown;
    chart::SessionRecord session;  // what --session keeps, as the windows' Save session... keeps it
    std::optional<SeriesPhotograph> series;  // what --report keeps of a photograph whose chart was looked for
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

// --height of lumik chart: a plain height of at most five digits, without blanks.
std::optional<int> plainPixelCount(const std::string& text) {
    const HeightSetting height = parseHeight(text);
    if (text.size() > 5 || text.find_first_of(" \t") != std::string::npos || !height.plain) return std::nullopt;
    return height.pixels();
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

// A diagnostic about a picture of our own (the decoded photograph, a cut) names the user's photograph
// and the wedge instead: our temporary files mean nothing to the user and are gone after the run.
std::string namingThePhotograph(std::string text, const std::string& ours, const std::string& shown) {
    if (ours.empty()) return text;
    for (std::size_t at = text.find(ours); at != std::string::npos; at = text.find(ours, at + shown.size())) {
        text.replace(at, ours.size(), shown);
    }
    return text;
}

// The value column of the text table is this many characters wide when a spread follows it.
constexpr std::size_t valueWidth = 8;
// The spread column is this wide when flags follow it ("1773 to 1788 (8 of 8 cuts)").
constexpr std::size_t spreadWidth = 26;

// The text padded with blanks to `width` characters ("≥" counts as one).
std::string fixedWidth(const std::string& text, std::size_t width) {
    std::size_t characters = 0;
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80 ? 1 : 0;
    return characters < width ? text + std::string(width - characters, ' ') : text;
}

// A diagnostic of one wedge's road, naming the photograph and the wedge instead of our own files (the
// decoded photograph, the cut along the axis).
std::string wedgeDiagnostic(std::string detail, const std::vector<std::string>& ours, const std::string& shown) {
    for (const std::string& file : ours) detail = namingThePhotograph(std::move(detail), file, shown);
    const bool named = detail.compare(0, shown.size(), shown) == 0;
    return "error: " + (named ? detail : shown + ": " + detail) + "\n";
}

// One photograph: decoded once, its chart read by the core; this only formats the reading.
ChartReport readChart(const ChartOptions& options, const std::vector<std::string>& names, const std::string& photo,
                      const std::string& stem, unsigned cutJobs, WorkFolders& workFolders,
                      const std::string& pictureSpool) {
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
    // A photograph that needs decoding is decoded into memory and read in place there (the name of the
    // buffer file it would have had is the name its cuts are shown under); a BMP is mapped as it is. A
    // large JPEG whose picture is not drawn is first read in passes over its rows, holding only the tiles
    // its reading looks at; one that cannot be read so is decoded whole.
    DecodedPhotograph decoded;
    MappedPicture mapped;
    std::unique_ptr<BandedPhotograph> banded;
    Session opened(catalogue);
    setBufferPaths(opened.shell, work.path());
    CliHost openedWindows(catalogue);
    Host openedHost = openedWindows.host();
    std::optional<chart::ChartReading> inBands;
    // What is read, alike whichever way the photograph is held.
    chart::ChartRequest request;
    request.wedgeNames = names;
    request.keepEvidence = !options.evidence.empty();
    request.jobs = cutJobs;
    RecordingHost quiet(catalogue);
    const auto cutOf = [&](int height) {
        return chart::CutSource{opened.trimSource, openedWindows.trimFileName,
                                std::to_string(options.enteredHeight.value_or(height)), work.path()};
    };
    if (kind == PhotoKind::jpeg && options.annotate.empty() && options.report.empty()) {
        banded = BandedPhotograph::open(photo);
        if (banded && !banded->large()) banded.reset();
    }
    if (banded) {
        bmpPath = (std::filesystem::path(work.path()) / "chart.bmp").string();
        const BmpHeader& header = banded->header();
        openHeldTrimSource(opened, openedHost, bmpPath, header, banded->tiles());
        inBands = chart::readChartInBands(catalogue, cutOf(header.height), *banded, request, quiet, opened.shell);
        if (!inBands) banded.reset();
    }
    try {
        if (banded) {
            // Read in bands already.
        } else if (needsConversion(kind)) {
            bmpPath = (std::filesystem::path(work.path()) / "chart.bmp").string();
            std::string diagnostic;
            decoded = DecodedPhotograph::decode(photo, diagnostic, options.rawDemosaic, cutJobs);
            if (!decoded.decoded()) {
                report.errors = "error: " + photo + ": " + diagnostic + "\nerror: " + photo + ": " +
                                std::string(catalogue.text(conversionTrouble(kind))) + "\n";
                report.exitCode = exitRefused;
                return report;
            }
        } else {
            mapped = MappedPicture::open(bmpPath);
        }
    } catch (const std::exception& failure) {
        report.errors = "error: " + photo + ": " + failure.what() + "\n";
        report.exitCode = exitRefused;
        return report;
    }
    if (!banded && !decoded.decoded() && !mapped.accepted()) {
        report.errors = "error: " + photo + ": " + std::string(catalogue.text(mapped.refusal())) + "\n";
        report.exitCode = exitRefused;
        return report;
    }
    const PictureSource source = banded              ? PictureSource::of(banded->tiles())
                                 : decoded.decoded() ? decoded.pictureSource()
                                                     : mapped.pictureSource();
    const int height = source.height;
    // The drags are cut from the photograph as the trimming window cuts an opened one.
    if (banded) {
        // Opened on its tiles already.
    } else if (decoded.decoded()) {
        openHeldTrimSource(opened, openedHost, bmpPath, decoded.header(), decoded.rows());
    } else if (!openTrimSource(opened, openedHost, bmpPath)) {
        report.errors = "error: " + photo + ": " + std::string(catalogue.text(MessageKey::msgOpenAborted)) + "\n";
        report.exitCode = exitRefused;
        return report;
    }
    const chart::ChartReading reading =
        inBands ? std::move(*inBands) : chart::readChart(catalogue, cutOf(height), source, request, quiet, opened.shell);
    const chart::ChartLocation& location = reading.location;
    std::unique_ptr<report::ChartPicture> scaled;
    if (!options.annotate.empty() || !options.report.empty()) {
        // The report alone draws its smaller picture straight away; with --annotate it scales that one down.
        const int widest = options.annotate.empty() ? reportPictureWidth : 2400;
        scaled = std::make_unique<report::ChartPicture>(
            source.width, source.height,
            [&source](int y, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) { source.colourRow(y, r, g, b); }, widest);
    }
    // What the report keeps of this photograph: the reading's lines, the photograph's facts and the
    // annotated picture as PNG bytes, never the picture itself.
    auto keepForReport = [&](const nlohmann::ordered_json& chartLine, std::vector<nlohmann::ordered_json> wedgeLines,
                             const std::vector<report::AnnotatedWedge>& drawn, const std::string& headline) {
        if (options.report.empty()) return;
        report.series = SeriesPhotograph{chartLine, std::move(wedgeLines), readExif(photo),
                                         scaled ? scaled->png(drawn, headline, reportPictureWidth) : std::string(), {}};
        // The picture waits in the run's spool folder until the report is written; one that cannot be
        // put there stays in memory.
        SeriesPhotograph& kept = *report.series;
        if (pictureSpool.empty() || kept.picture.empty()) return;
        const std::string file = (std::filesystem::path(pictureSpool) / (stem + ".png")).string();
        std::ofstream spooled(file, std::ios::binary);
        spooled.write(kept.picture.data(), static_cast<std::streamsize>(kept.picture.size()));
        spooled.close();
        if (!spooled) return;
        kept.pictureFile = file;
        std::string().swap(kept.picture);
    };
    std::vector<report::AnnotatedWedge> annotated;

    // Where this photograph's own files go; its stem, unless another photograph has the same one.
    const std::string annotation =
        options.annotate.empty() ? std::string() : (std::filesystem::path(options.annotate) / (stem + ".chart.png")).string();
    auto nameOutputs = [&](nlohmann::ordered_json& line) {
        // What camera photographs add, after every field the chart line had before.
        if (kind == PhotoKind::raw) line["rawDemosaic"] = rawDemosaicName(options.rawDemosaic);
        if (options.exif) line["exif"] = exifJson(readExif(photo));
        if (options.annotate.empty() && options.evidence.empty()) return;
        line["outputName"] = stem;
        if (!annotation.empty()) line["annotation"] = annotation;
    };
    nlohmann::ordered_json head = report::chartLine(catalogue, photo, reading, names);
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
        nameOutputs(head);
        report::addShapeReason(catalogue, location, head);
        report.errors = "error: " + photo + ": " + std::string(catalogue.text(MessageKey::chartNotFound)) + "\n";
        report.text = photo + "\n  " + std::string(catalogue.text(MessageKey::chartNotFound)) + "\n";
        if (location.refusal != chart::ShapeRefusal::none) {
            // A shape no chart photograph has was not searched at all; say so.
            const std::string reason(catalogue.text(chart::shapeRefusalMessage(location.refusal)));
            report.errors += "error: " + photo + ": " + reason + "\n";
            report.text += "  " + reason + "\n";
        }
        report.jsonLines.push_back(head.dump());
        report.exitCode = exitRefused;
        keepForReport(head, {}, {}, std::string(catalogue.text(MessageKey::chartNotFound)));
        if (scaled && !options.annotate.empty()) {
            std::string problem;
            if (!scaled->save({}, std::string(catalogue.text(MessageKey::chartNotFound)), annotation, problem)) {
                report.errors += "error: " + photo + ": " + problem + "\n";
            }
        }
        return report;
    }
    std::vector<std::string> wedgeLines;
    std::vector<nlohmann::ordered_json> wedgeObjects;
    std::ostringstream table;
    char line[512];
    std::snprintf(line, sizeof line, "%s\n  chart height %.1f px, framing %.3f, rotation %.2f degrees\n", photo.c_str(),
                  location.chartHeight, location.chartHeight / height, location.rotation);
    table << line;
    std::snprintf(line, sizeof line, "  %-6s %-5s %-10s %-22s %s %s\n", "wedge", "lines", "direction", "select",
                  fixedWidth("value", valueWidth).c_str(), "spread");
    table << line;
    for (const chart::ChartWedge& wedge : reading.wedges) {
        const chart::WedgeBox& box = wedge.box;
        const std::string shown = photo + " (" + box.name + ")";
        for (const std::vector<std::string>* said : {&wedge.cutDiagnostics, &wedge.reading.diagnostics}) {
            for (const std::string& detail : *said) {
                report.errors += wedgeDiagnostic(detail, {bmpPath}, shown);
            }
        }
        report::WedgeLine shownLine = report::wedgeLine(catalogue, photo, wedge);
        nlohmann::ordered_json& j = shownLine.json;
        std::string& value = shownLine.value;
        const std::string& select = j["select"].get_ref<const std::string&>();
        const std::string& direction = j["direction"].get_ref<const std::string&>();
        if (wedge.cut != chart::WedgeCut::none) {
            if (wedge.evidence) {
                // Named <photo>.<wedge>.evidence.csv and .png.
                const std::string base = (std::filesystem::path(options.evidence) / (stem + "." + box.name)).string();
                const std::string csv = base + ".evidence.csv";
                const std::string plot = base + ".evidence.png";
                std::string problem;
                if (report::saveEvidence(*wedge.evidence, report::pictureLuminance(wedge.reading.picture), catalogue,
                                         csv, plot, problem)) {
                    j["evidence"] = {{"csv", csv}, {"plot", plot}};
                } else {
                    report.errors += "error: " + shown + ": " + problem + "\n";
                    report.exitCode = exitRefused;
                }
            }
        }
        if (!wedge.valued()) report.exitCode = std::max(report.exitCode, static_cast<int>(exitNoValue));
        if (!options.session.empty()) report.session.results.push_back(chart::resultOf(catalogue, wedge));
        annotated.push_back(report::annotatedWedge(catalogue, wedge, value));
        wedgeLines.push_back(j.dump());
        if (!options.report.empty()) wedgeObjects.push_back(j);
        const std::string spread = chart::spreadText(catalogue, wedge);
        if (!spread.empty()) value = fixedWidth(value, valueWidth) + " " + spread;
        // A value with flags says so on its own line of the table, as the JSON's "flags" do.
        const std::string flags = chart::flagsText(catalogue, wedge);
        if (!flags.empty()) value = fixedWidth(value, valueWidth + 1 + spreadWidth) + "  " + flags;
        std::snprintf(line, sizeof line, "  %-6s %-5d %-10s %-22s %s\n", box.name.c_str(), box.lines, direction.c_str(),
                      select.c_str(), value.c_str());
        table << line;
    }
    if (reading.wedges.size() < names.size()) report.exitCode = std::max(report.exitCode, static_cast<int>(exitNoValue));
    nameOutputs(head);
    report.jsonLines.insert(report.jsonLines.begin(), head.dump());
    report.jsonLines.insert(report.jsonLines.end(), wedgeLines.begin(), wedgeLines.end());
    report.text = table.str();
    const std::string headline = report::chartHeadline(catalogue, location, height);
    keepForReport(head, std::move(wedgeObjects), annotated, headline);
    if (scaled && !options.annotate.empty()) {
        std::string problem;
        if (!scaled->save(annotated, headline, annotation, problem)) {
            report.errors += "error: " + photo + ": " + problem + "\n";
            report.exitCode = exitRefused;
        }
    }
    return report;
}

// "Reading photograph 3 of 12: name.jpg" on one line of stderr, rewritten as each photograph starts.
class ProgressLine {
public:
    ProgressLine(const Catalogue& catalogue, std::size_t count, bool shown)
        : catalogue_(catalogue), count_(count), shown_(shown) {}

    void starting(const std::string& photo) {
        if (!shown_) return;
        const std::lock_guard<std::mutex> lock(mutex_);
        const std::string line = filledText(catalogue_.text(MessageKey::reportProgress),
                                            {std::to_string(++started_), std::to_string(count_),
                                             std::filesystem::path(photo).filename().string()});
        // Blanks over what is left of a longer line before.
        const std::size_t pad = widest_ > line.size() ? widest_ - line.size() : 0;
        widest_ = std::max(widest_, line.size());
        std::fprintf(stderr, "\r%s%*s", line.c_str(), static_cast<int>(pad), "");
        std::fflush(stderr);
    }
    void clear() {
        if (!shown_ || widest_ == 0) return;
        std::fprintf(stderr, "\r%*s\r", static_cast<int>(widest_), "");
        std::fflush(stderr);
    }

private:
    const Catalogue& catalogue_;
    std::size_t count_;
    bool shown_;
    std::mutex mutex_;
    std::size_t started_ = 0;
    std::size_t widest_ = 0;
};

}  // namespace

void addChartCommand(CLI::App& app, int& exitCode, WorkFolders& workFolders) {
    auto options = std::make_shared<ChartOptions>();
    CLI::App* command =
        app.add_subcommand("chart", "Locate the chart in photographs, then cut and measure each of its wedges");
    command->add_option("photographs", options->photos, "BMP (24-bit or 8-bit grey), JPEG, PNG, TIFF, camera raw or HEIF photographs, told by their content")
        ->required();
    CLI::Option* height =
        command->add_option("--height", options->height, "height in pixels of the whole photograph (default: its own)");
    CLI::Option* wedges = command->add_option("--wedges", options->wedges, "the wedges to read, for instance V9,H9 (default: the six central ones)");
    command->add_flag("--arms", options->arms, "also the corner crosses' arms, TL-N5 ... BR-W9");
    command->add_flag("--json", options->json, "per photograph a chart line, then one line per wedge");
    command->add_option("--jobs", options->jobs, "photographs, and one photograph's cuts, read at once (default: the number of cores)");
    command->add_option("--annotate", options->annotate,
                        "write <photo name>.chart.png, the photograph with every wedge's box and value, into this folder");
    command->add_option("--session", options->session,
                        "write FILE.lumik, the reading as the windows' File > Save session... keeps it (one photograph)");
    command->add_option("--evidence", options->evidence,
                        "write <photo name>.<wedge>.evidence.csv and .png of each measured wedge into this folder");
    command->add_option("--report", options->report,
                        "write report.json, report.csv and report.html of the whole series into this folder; a folder named "
                        "as a photograph reads the photographs in it");
    command->add_flag("--quiet", options->quiet, "no progress line on stderr while a report is made");
    addRawDemosaicOption(command, options->rawDemosaicText);
    command->add_flag("--exif", options->exif,
                      "with --json: the photograph's camera, lens and exposure from its EXIF data on its chart line");
    command->callback([options, height, wedges, &exitCode, &workFolders]() {
        const std::optional<RawDemosaic> method = rawDemosaicOption(options->rawDemosaicText);
        if (!method) {
            exitCode = exitRefused;
            return;
        }
        options->rawDemosaic = *method;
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
        const Catalogue& catalogue = englishCatalogue();
        std::unique_ptr<Painting> painting;
        if (!options->report.empty()) {
            std::string problem;
            if (!prepareReportFolder(catalogue, options->report, problem)) {
                std::cerr << "error: --report: " << problem << "\n";
                exitCode = exitRefused;
                return;
            }
            painting = std::make_unique<Painting>(workFolders);
        }
        for (const std::string* folder : {&options->annotate, &options->evidence}) {
            if (folder->empty()) continue;
            if (!prepareEvidenceFolder(*folder)) {
                exitCode = exitRefused;
                return;
            }
            if (!painting) painting = std::make_unique<Painting>(workFolders);
        }
        int worst = exitValueShown;
        std::vector<std::string> named = options->photos;
        if (!options->report.empty()) {
            // A folder stands for the photographs in it.
            std::vector<std::string> empty;
            named = report::seriesPhotographs(options->photos, empty);
            for (const std::string& folder : empty) {
                std::cerr << "error: " << filledText(catalogue.text(MessageKey::reportNoPhotograph), {folder}) << "\n";
                worst = exitRefused;
            }
        }
        const std::vector<std::string> photos = eachPhotographOnce(named);
        if (!options->session.empty() && photos.size() != 1) {
            std::cerr << "error: --session: a session file holds one photograph, and " << photos.size() << " are named\n";
            exitCode = exitRefused;
            return;
        }
        const std::vector<std::string> stems = outputNames(photos);
        ProgressLine progress(catalogue, photos.size(),
                              !options->report.empty() && !options->quiet && isatty(fileno(stderr)) != 0);
        // The cores go to the photographs first; what one photograph's share leaves over cuts its wedges at once.
        const unsigned cores = jobsFor(options->jobs);
        const unsigned photoJobs = static_cast<unsigned>(std::clamp<std::size_t>(photos.size(), 1, cores));
        const unsigned cutJobs = std::max(1u, cores / photoJobs);
        // A report's pictures wait in a folder of the run's own until the report is written.
        std::optional<TemporaryWorkFolder> pictureSpool;
        if (!options->report.empty()) pictureSpool.emplace(workFolders);
        const std::string spool = pictureSpool ? pictureSpool->path() : std::string();
        std::vector<ChartReport> reports = runInOrder<ChartReport>(photos.size(), photoJobs, [&](std::size_t i) {
            progress.starting(photos[i]);
            return readChart(*options, names, photos[i], stems[i], cutJobs, workFolders, spool);
        });
        progress.clear();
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
        if (!options->report.empty()) {
            std::vector<SeriesPhotograph> series;
            // Moved, not copied: each photograph's picture is held once.
            for (ChartReport& report : reports) {
                if (report.series) series.push_back(std::move(*report.series));
            }
            std::string problem;
            if (!writeReport(catalogue, options->report, series, problem)) {
                std::cerr << "error: --report: " << problem << "\n";
                worst = exitRefused;
            }
        }
        exitCode = worst;
    });
}

}  // namespace lumik::cli
