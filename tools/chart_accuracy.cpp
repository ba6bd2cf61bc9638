// lumik_chart_accuracy: how well lumik chart reads rendered charts whose truth is known, as Markdown
// tables for docs/chart-accuracy.md.
//
//   lumik_chart_accuracy [--axis] [--nine] [--locate]
//
// --axis: the axis cuts against the upright cuts. Each central wedge's true box is cut along its axis
// with each way of resampling and measured as lumik chart measures it; on the level rendering the
// upright cut of the same box (lumik run) is the answer, and turned renderings should give it too.
// The crosses' arms are compared with a level cut that copies their pixels.
// The crosses' 9-line arms are compared with the level upright value of the central 9-line wedge
// whose lines run the same way.
// --nine: the central 9-line wedges' families of axis cuts on turned renderings, before and as lumik
// chart cuts them.
// --locate: rendered scenes (size, blur, rotation, keystone): the located chart height against the
// true one, the worst corner of a located wedge box against the box of the true pose, and each
// central wedge's value from the located box against the value from the true box.
// Without an option both are printed.
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/measure_command.h"
#include "cli/temporary_work_folder.h"
#include "core/chart/axis_cut.h"
#include "core/chart/chart_locator.h"
#include "core/chart/cut_family.h"
#include "core/measurement/wedge_geometry.h"
#include "core/picture/bmp_reader.h"
#include "synth/chart_renderer.h"
#include "synth/picture.h"
#include "text/catalogue.h"

namespace {

using namespace lumik;

struct Road {
    cli::WorkFolders& folders;
    std::string folder;
    const Catalogue& catalogue = englishCatalogue();

    std::string directionText(Direction direction) const {
        return direction == Direction::slant45 ? std::string(catalogue.text(MessageKey::dirSlant))
                                               : std::string(catalogue.directionItems.front());
    }
    // lumik run on the box's drag.
    std::optional<double> upright(const std::string& photo, const chart::WedgeBox& box, int pictureHeight) {
        const cli::MeasureReport report =
            cli::measureCut(photo, {box.select.x1, box.select.y1, box.select.x2, box.select.y2},
                            directionText(box.direction), std::to_string(box.lines), std::to_string(pictureHeight), folders);
        return value(report);
    }
    // The box cut along its axis and measured as lumik chart measures such a cut.
    cli::MeasureReport axisReport(const PictureReading& planes, const chart::WedgeBox& box, double step,
                                  Direction measuredAs, chart::Resampling resampling, int pictureHeight) {
        const std::string path = (std::filesystem::path(folder) / (box.name + ".axis.bmp")).string();
        if (!chart::writeAxisCut(planes.red, planes.green, planes.blue, box, step, path, resampling)) return {};
        return cli::measurePicture(path, std::to_string(box.lines), directionText(measuredAs),
                                   std::to_string(pictureHeight), folders);
    }
    // The box cut as `kind` says and measured as lumik chart measures such a cut.
    cli::MeasureReport axisReport(const PictureReading& planes, const chart::WedgeBox& box, const chart::AxisCutKind& kind,
                                  int pictureHeight) {
        const std::string path = (std::filesystem::path(folder) / (box.name + ".axis.bmp")).string();
        if (!chart::writeAxisCut(planes.red, planes.green, planes.blue, box, kind.step, path, kind.resampling, {}, kind.onGrid))
            return {};
        return cli::measurePicture(path, std::to_string(box.lines), directionText(kind.measuredAs),
                                   std::to_string(pictureHeight), folders);
    }
    std::optional<double> axis(const PictureReading& planes, const chart::WedgeBox& box, chart::Resampling resampling,
                               int pictureHeight) {
        const chart::ModelWedge& wedge = *chart::chartModel().wedge(box.name);
        const chart::AxisCutKind kind = chart::axisCutKind(wedge, box.direction);
        return value(axisReport(planes, box, kind.step, kind.measuredAs, resampling, pictureHeight));
    }
    static std::optional<double> value(const cli::MeasureReport& report) {
        if (!report.json.contains("resolution") || report.json["resolution"].is_null()) return std::nullopt;
        return report.json["resolution"].get<double>();
    }
};

// One scene in the three forms the tables need: the chart with its true pose, the file for upright
// cuts, and the colour planes for axis cuts and for the locator.
struct Rendered {
    synth::RenderedChart chart;
    std::string path;
    PictureReading planes;
};

// The planes are read back from the written file rather than taken from the renderer, so axis and
// upright cuts start from the same stored pixels. A second call with the same name overwrites the
// file: an older Rendered keeps its planes, but its path then leads to the newer picture.
Rendered render(const synth::ChartScene& scene, const std::string& folder, const std::string& name) {
    Rendered r;
    r.chart = synth::renderChart(scene);
    r.path = (std::filesystem::path(folder) / (name + ".bmp")).string();
    synth::writeFile(r.path, synth::bmpBytes(r.chart.picture));
    r.planes = readBmpPicture(r.path);
    return r;
}

// The fraction is cut off, not rounded: 1234.9 prints as 1234.
std::string number(const std::optional<double>& v) { return v ? std::to_string(static_cast<long long>(*v)) : "-"; }

// The sign is always written and the per cent mark is not: 1050 against 1000 gives "+5.0". A
// missing value, a missing reference or a reference of zero gives "-", which also avoids the
// division by zero.
std::string percent(const std::optional<double>& v, const std::optional<double>& reference) {
    if (!v || !reference || *reference == 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f", 100.0 * (*v - *reference) / *reference);
    return text;
}

// The order here is the order of the table columns. Headings and values are both taken from this
// list by position, so a method added here appears in both tables without further change.
const std::vector<std::pair<chart::Resampling, const char*>>& resamplings() {
    static const std::vector<std::pair<chart::Resampling, const char*>> all{
        {chart::Resampling::nearest, "nearest"}, {chart::Resampling::bilinear, "bilinear"}, {chart::Resampling::cubic, "cubic"}, {chart::Resampling::lanczos3, "lanczos3"}};
    return all;
}

// The values of one table cell over several renderings. Cuts without a value are only counted, so
// they don't pull the median or the range.
struct Spread {
    std::vector<double> values;
    int missing = 0;
    void add(const std::optional<double>& v) {
        if (v) values.push_back(*v); else ++missing;
    }
    // Sorts a copy, leaving the values in the order they were added. With an even count the two
    // middle values are averaged: 980, 1000, 1010 and 1040 give 1005.
    std::optional<double> median() const {
        if (values.empty()) return std::nullopt;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    // With a reference the figures are differences in per cent: values of 980, 1000, 1010 and 1040
    // against 1000 read "+0.5 (-2.0..+4.0)", with " !" added if a cut gave no value. Without one
    // they are the plain values, "1005 (980..1040)".
    std::string text(const std::optional<double>& reference) const {
        if (values.empty()) return "-";
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        char out[96];
        if (reference) {
            std::snprintf(out, sizeof out, "%+.1f (%+.1f..%+.1f)%s", 100 * (*median() - *reference) / *reference,
                          100 * (*low - *reference) / *reference, 100 * (*high - *reference) / *reference,
                          missing ? " !" : "");
        } else {
            std::snprintf(out, sizeof out, "%.0f (%.0f..%.0f)", *median(), *low, *high);
        }
        return out;
    }
};

// The chart's centre moved by a quarter pixel at a time, and the noise's seed with it: the same
// scene sampled with other phases.
constexpr int phases = 4;

// The scene is taken by value, so the caller's stays as it was. Phases 0 to 3 move x by 0, 0.25,
// 0.5 and 0.75 px but y by 0, 0.75, 0.5 and 0.25 px; the factor 3 takes y through the quarters in
// another order. Fixed seeds, 11 to 14, make runs repeatable.
synth::ChartScene phased(synth::ChartScene scene, int phase) {
    scene.centreX += 0.25 * phase;
    scene.centreY += 0.25 * ((phase * 3) % phases);
    scene.seed = 11 + static_cast<std::uint32_t>(phase);
    return scene;
}

void axisTable(Road& road) {
    std::printf("## Axis cuts against upright cuts\n\n");
    std::printf("1800 x 1200 px, chart 0.95 of the height, blur 1.0 px, noise 1.0, each scene in %d sampling phases "
                "(the chart moved by quarter pixels, other noise). Level: the upright (or 45-degree) cut of lumik "
                "run on each wedge's true box, median (lowest..highest). Turned: the axis cut of the true box "
                "with each way of resampling, the median and range of its difference from the level median in %%.\n\n",
                phases);
    std::printf("| wedge | level upright | turn |");
    for (const auto& [r, name] : resamplings()) std::printf(" %s |", name);
    std::printf("\n|---|---|---|");
    for (std::size_t i = 0; i < resamplings().size(); ++i) std::printf("---|");
    std::printf("\n");
    const auto& names = chart::centralWedgeNames();
    std::map<std::string, Spread> level;
    std::map<std::pair<double, std::string>, std::vector<Spread>> turned;
    for (double degrees : {0.0, -4.5, 3.0}) {
        for (int phase = 0; phase < phases; ++phase) {
            synth::ChartScene scene = phased(synth::ChartScene::framed(1800, 1200, 0.95), phase);
            scene.rotation = degrees;
            scene.blurSigma = 1.0;
            const Rendered r = render(scene, road.folder, "turned");
            for (const char* name : names) {
                const chart::WedgeBox truth =
                    chart::wedgeBox(r.chart.pose, *chart::chartModel().wedge(name), scene.width, scene.height);
                if (degrees == -7.0) {
                    synth::ChartScene flat = scene;
                    flat.rotation = 0;
                    const Rendered f = render(flat, road.folder, "flat");
                    level[name].add(road.upright(f.path, chart::wedgeBox(f.chart.pose, *chart::chartModel().wedge(name), scene.width, scene.height), scene.height));
                }
                std::vector<Spread>& spreads = turned[{degrees, name}];
                spreads.resize(resamplings().size());
                for (std::size_t k = 0; k < resamplings().size(); ++k)
                    spreads[k].add(road.axis(r.planes, truth, resamplings()[k].first, scene.height));
            }
        }
    }
    for (const char* name : names) {
        for (double degrees : {0.0, -4.5, 3.0}) {
            std::printf("| %s | %s | %+.1f |", name, level[name].text(std::nullopt).c_str(), degrees);
            for (const Spread& spread : turned[{degrees, name}]) std::printf(" %s |", spread.text(level[name].median()).c_str());
            std::printf("\n");
        }
    }
    std::printf("\n");
    std::fflush(stdout);
}

// The central 9-line wedges of turned renderings as lumik chart cuts them: each member of the true
// box's family of cuts (cut_family.h) along its axis, and the value the family agrees on, against the
// level rendering's upright cut, in several sampling phases (the chart moved by quarter pixels).
struct NineScene {
    int height;
    double blur;
    int phases;  // 16: quarter pixels across and down; 4: quarter pixels along a diagonal
    std::vector<double> turns;
};

// The ways a family is cut: Keys's cubic on the pixel grid (as every central wedge was); as lumik
// chart cuts it (axisCutKind of the box: D9 tilted with the soft cubic off the grid, each member at its
// own phase); the same for every 9-line wedge; the nearest pixel on the grid, the photograph's own
// pixels without any kernel.
enum class NineWay { cubicOnGrid, asChart, softEverywhere, nearestOnGrid };
constexpr std::array<NineWay, 4> nineWays{NineWay::cubicOnGrid, NineWay::asChart, NineWay::softEverywhere,
                                          NineWay::nearestOnGrid};

std::optional<double> agreedAlongAxis(Road& road, const Rendered& r, const chart::WedgeBox& truth, NineWay way,
                                      const synth::ChartScene& scene) {
    const chart::ModelWedge& wedge = *chart::chartModel().wedge(truth.name);
    // The family of a box that keeps the grid: its members where their changes put them.
    chart::WedgeBox level = truth;
    if (way != NineWay::asChart) level.notes.clear();
    std::vector<std::optional<int>> members;
    for (const chart::WedgeBox& member : chart::cutFamily(level, scene.width, scene.height)) {
        chart::WedgeBox cut = member;
        cut.notes = truth.notes;
        chart::AxisCutKind kind = chart::axisCutKind(wedge, truth.direction);
        if (way == NineWay::asChart) kind = chart::axisCutKind(wedge, cut);
        if (way == NineWay::nearestOnGrid) kind.resampling = chart::Resampling::nearest;
        if (way == NineWay::softEverywhere) {
            const chart::PixelPoint phase = chart::samplingPhase(members.size());
            for (chart::PixelPoint& p : cut.outline) p = {p.x + phase.x, p.y + phase.y};
            kind.resampling = chart::Resampling::softCubic;
            kind.onGrid = false;
        }
        const std::optional<double> v = Road::value(road.axisReport(r.planes, cut, kind, scene.height));
        members.push_back(v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt);
    }
    const chart::FamilyAgreement agreement = chart::familyAgreement(members);
    if (agreement.chosen < 0) return std::nullopt;
    return *members[static_cast<std::size_t>(agreement.chosen)];
}

void nineTable(Road& road, const NineScene& nine) {
    const int width = nine.height * 3 / 2;
    std::printf("%d x %d px, chart 0.95 of the height, blur %.1f px, noise 1.0, each scene in %d sampling phases.\n\n", width,
                nine.height, nine.blur, nine.phases);
    std::printf("| wedge | level upright | turn | cubic on the grid | as lumik chart | soft cubic, phases, every wedge | "
                "nearest on the grid |\n|---|---|---|---|---|---|---|\n");
    const std::vector<const char*> names{"V9", "H9", "D9"};
    std::map<std::string, Spread> level;
    std::map<std::pair<double, std::string>, std::array<Spread, nineWays.size()>> turned;
    for (double degrees : nine.turns) {
        for (int phase = 0; phase < nine.phases; ++phase) {
            synth::ChartScene scene = synth::ChartScene::framed(width, nine.height, 0.95);
            if (nine.phases == 16) {
                scene.centreX += 0.25 * (phase % 4);
                scene.centreY += 0.25 * (phase / 4);
                scene.seed = 11 + static_cast<std::uint32_t>(phase);
            } else {
                scene = phased(scene, phase);
            }
            scene.blurSigma = nine.blur;
            if (degrees == nine.turns.front()) {
                const Rendered flat = render(scene, road.folder, "level");
                for (const char* name : names) {
                    const chart::WedgeBox truth = chart::wedgeBox(flat.chart.pose, *chart::chartModel().wedge(name),
                                                                  scene.width, scene.height);
                    level[name].add(road.upright(flat.path, truth, scene.height));
                }
            }
            scene.rotation = degrees;
            const Rendered r = render(scene, road.folder, "turned");
            for (const char* name : names) {
                const chart::WedgeBox truth =
                    chart::wedgeBox(r.chart.pose, *chart::chartModel().wedge(name), scene.width, scene.height);
                for (std::size_t k = 0; k < nineWays.size(); ++k)
                    turned[{degrees, name}][k].add(agreedAlongAxis(road, r, truth, nineWays[k], scene));
            }
        }
    }
    for (const char* name : names) {
        for (double degrees : nine.turns) {
            std::printf("| %s | %s | %+.1f |", name, level[name].text(std::nullopt).c_str(), degrees);
            for (const Spread& spread : turned[{degrees, name}]) std::printf(" %s |", spread.text(level[name].median()).c_str());
            std::printf("\n");
        }
    }
    std::printf("\n");
    std::fflush(stdout);
}

void nineTables(Road& road) {
    std::printf("## The 9-line wedges' families along their axes\n\n");
    std::printf("Level: the upright (or 45-degree) cut of lumik run on the level rendering's true box, median "
                "(lowest..highest). Turned: the value the true box's family of axis cuts agrees on, the median and "
                "range of its difference from the level median in %%, each family cut with Keys's cubic on the pixel "
                "grid (as before), as lumik chart cuts it (a tilted D9 with the soft cubic off the grid, each member at "
                "its own phase), the soft cubic at the members' phases for every 9-line wedge, and the nearest "
                "pixel on the grid. 16 phases: the chart moved by quarter pixels across and down; 4: along a "
                "diagonal; other noise in each.\n\n");
    nineTable(road, {1200, 1.0, 16, {-10.0, -7.0, -4.5, -3.0, 3.0, 4.5, 7.0, 10.0}});
    nineTable(road, {2400, 1.5, 4, {-7.0, -3.0, 3.0, 7.0}});
}

// The crosses' 9-line arms, always cut along their axis, against the level upright value of the
// central 9-line wedge whose lines run the same way (V9 for the N and S arms, H9 for E and W).
void armTable(Road& road) {
    std::printf("## The crosses' 9-line arms\n\n");
    std::printf("2400 x 1200 px, chart 0.95 of the height, blur 1.0 px, noise 1.0, level, %d sampling phases. The arm's "
                "axis cut against the upright value of V9 (N and S arms) or H9 (E and W) of the same rendering: "
                "median (lowest..highest) of the difference in %%; ! marks cuts that gave no value.\n\n",
                phases);
    std::printf("| arms | reference |");
    for (const auto& [r, name] : resamplings()) std::printf(" %s |", name);
    std::printf("\n|---|---|");
    for (std::size_t i = 0; i < resamplings().size(); ++i) std::printf("---|");
    std::printf("\n");
    // Unlike in axisTable, these hold differences in per cent, not resolutions, because each arm
    // is compared with the central wedge of its own rendering before the phases are pooled.
    std::map<bool, std::vector<Spread>> spreads;  // by north-south
    std::map<bool, Spread> references;
    for (int phase = 0; phase < phases; ++phase) {
        synth::ChartScene scene = phased(synth::ChartScene::framed(2400, 1200, 0.95), phase);
        scene.blurSigma = 1.0;
        const Rendered r = render(scene, road.folder, "arms");
        // Starts empty in each phase, so an arm is never set against a reference from another
        // sampling phase.
        std::map<std::string, std::optional<double>> central;
        for (const char* name : {"V9", "H9"}) {
            const chart::WedgeBox truth = chart::wedgeBox(r.chart.pose, *chart::chartModel().wedge(name), scene.width, scene.height);
            central[name] = road.upright(r.path, truth, scene.height);
            references[std::string(name) == "V9"].add(central[name]);
        }
        for (const chart::ModelWedge& wedge : chart::chartModel().wedges) {
            if (wedge.central || wedge.lines != 9) continue;
            // The fourth character of the wedge's name gives the arm's side, so 9-line arm names
            // need at least four characters. Anything but N or S is counted as east or west.
            const bool northSouth = wedge.name[3] == 'N' || wedge.name[3] == 'S';
            const chart::WedgeBox truth = chart::wedgeBox(r.chart.pose, wedge, scene.width, scene.height);
            std::vector<Spread>& row = spreads[northSouth];
            row.resize(resamplings().size());
            for (std::size_t k = 0; k < resamplings().size(); ++k) {
                const std::optional<double> v = road.axis(r.planes, truth, resamplings()[k].first, scene.height);
                const std::optional<double> reference = central[northSouth ? "V9" : "H9"];
                // If either the arm or its reference has no value, the pair is recorded as
                // missing. An arm of 1030 against a reference of 1000 adds 3.0.
                row[k].add(v && reference ? std::optional<double>(100.0 * (*v - *reference) / *reference) : std::nullopt);
            }
        }
    }
    for (bool northSouth : {true, false}) {
        std::printf("| %s | %s %s |", northSouth ? "N, S" : "E, W", northSouth ? "V9" : "H9",
                    references[northSouth].text(std::nullopt).c_str());
        for (const Spread& spread : spreads[northSouth]) {
            // Spread::text isn't used here because it would turn the values into per cent of a
            // reference a second time. The text stays "-" when there is no median.
            const std::optional<double> median = spread.median();
            char text[96] = "-";
            if (median) {
                const auto [low, high] = std::minmax_element(spread.values.begin(), spread.values.end());
                // The temporary string with the count of missing cuts lives until the whole
                // snprintf statement has ended, so its c_str() is valid for the call. Two missing
                // cuts add " 2!".
                std::snprintf(text, sizeof text, "%+.1f (%+.1f..%+.1f)%s", *median, *low, *high,
                              spread.missing ? (" " + std::to_string(spread.missing) + "!").c_str() : "");
            }
            std::printf(" %s |", text);
        }
        std::printf("\n");
    }
    std::printf("\n");
    std::fflush(stdout);
}

// One scene for locateTable: height and blur in pixels, rotation in degrees, keystone as a
// fraction, so 0.04 is printed as 4 %. The width follows from the height.
struct LocateCase {
    int height;
    double blur;
    double rotation;
    double keystone;
};

// The value of one box as lumik chart takes it: cut upright (or at 45 degrees) when that cut is
// expected to work, along its axis when only the wide end's tilt stands in the way.
std::optional<double> chartValue(Road& road, const Rendered& r, const chart::WedgeBox& box, int pictureHeight) {
    // The tilt must be the only note. A box with a second note is not rescued by an axis cut.
    const bool onlyTilted = box.notes.size() == 1 && box.notes.front() == chart::WedgeNote::wideEndTilted;
    // The order decides the cut: a usable box that needs no inverting is cut upright even if it
    // carries the tilt note. The axis cut takes the merely tilted boxes and the usable ones to be
    // inverted, and the rest give no value.
    if (box.ok && !box.invert) return road.upright(r.path, box, pictureHeight);
    if (onlyTilted || (box.ok && box.invert)) return road.axis(r.planes, box, chart::Resampling::cubic, pictureHeight);
    return std::nullopt;
}

void locateTable(Road& road) {
    std::printf("## Located against true\n\n");
    std::printf("Renderings 1.5 times as wide as high, chart 0.95 of the height, noise 1.0. Height: the located chart "
                "height's error in %%. Box: the worst corner of a located central wedge box against the box of the "
                "true pose, px. Per wedge: the value from the located box and its difference in %% from the value "
                "of the true box (the same cut and measurement).\n\n");
    std::printf("| PH px | blur | turn | keystone | height %% | box px |");
    for (const char* name : chart::centralWedgeNames()) std::printf(" %s |", name);
    std::printf(" seconds |\n|---|---|---|---|---|---|");
    for (std::size_t i = 0; i < chart::centralWedgeNames().size(); ++i) std::printf("---|");
    std::printf("---|\n");
    const std::vector<LocateCase> cases{{480, 0.8, 0, 0},  {1200, 0.8, 0, 0}, {1200, 1.5, 2, 0},   {1200, 2.5, 0, 0.04},
                                        {2400, 1.5, 4.5, 0.02}, {2400, 0.8, 2, 0.04}, {4000, 1.5, 0, 0}, {4000, 2.5, 4.5, 0.02}};
    for (const LocateCase& c : cases) {
        // The clock starts before rendering, so the seconds column covers rendering, locating and
        // the measurements of both sets of boxes.
        const auto start = std::chrono::steady_clock::now();
        // Multiplying before the integer division keeps the ratio: 1200 * 3 / 2 is 1800, whereas 3
        // / 2 alone would be 1.
        synth::ChartScene scene = synth::ChartScene::framed(c.height * 3 / 2, c.height, 0.95);
        scene.blurSigma = c.blur;
        scene.rotation = c.rotation;
        scene.keystone = c.keystone;
        const Rendered r = render(scene, road.folder, "scene");
        std::vector<std::string> names;
        for (const char* name : chart::centralWedgeNames()) names.emplace_back(name);
        const chart::ChartLocation location =
            chart::locateChart(r.planes.red, r.planes.green, r.planes.blue, names);
        // The scene's columns are printed before the outcome is known; either branch below then
        // completes the same row.
        std::printf("| %d | %.1f | %.1f | %.0f %% |", c.height, c.blur, c.rotation, 100 * c.keystone);
        if (!location.found) {
            // The bars close nine cells: height, box, six wedges and seconds. The number is fixed
            // here, while the heading follows centralWedgeNames(), so the two must be changed
            // together.
            std::printf(" not found | | | | | | | | |\n");
            continue;
        }
        // In model coordinates the chart is 1 high with its centre at the origin, so these are the
        // middles of its top and bottom edges. Their distance in pixels is the true height, also
        // when the chart is turned.
        const chart::PixelPoint top = r.chart.pose.map({0, -0.5});
        const chart::PixelPoint bottom = r.chart.pose.map({0, 0.5});
        const double trueHeight = std::hypot(bottom.x - top.x, bottom.y - top.y);
        double worst = 0;
        std::vector<std::string> cells;
        // The cells are filled in the order of location.wedges but stand under headings in the
        // order of centralWedgeNames(), so both orders have to agree.
        for (const chart::WedgeBox& box : location.wedges) {
            const chart::WedgeBox truth =
                chart::wedgeBox(r.chart.pose, *chart::chartModel().wedge(box.name), scene.width, scene.height);
            // Corners are paired by index, which relies on both outlines listing them in the same
            // order. A corner off by 3 px across and 4 px down counts as 5 px, and the largest
            // distance over all the wedges is kept.
            for (std::size_t k = 0; k < 4; ++k)
                worst = std::max(worst, std::hypot(box.outline[k].x - truth.outline[k].x, box.outline[k].y - truth.outline[k].y));
            const std::optional<double> located = chartValue(road, r, box, scene.height);
            const std::optional<double> byTruth = chartValue(road, r, truth, scene.height);
            // A located value of 1030 against 1000 from the true box reads "1030 (+3.0)"; if only
            // the true box gives a value, the cell is "- (-)".
            cells.push_back(number(located) + " (" + percent(located, byTruth) + ")");
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(" %+.2f | %.2f |", 100 * (location.chartHeight - trueHeight) / trueHeight, worst);
        for (const std::string& cell : cells) std::printf(" %s |", cell.c_str());
        std::printf(" %.0f |\n", seconds);
        // Flushing after each row shows finished scenes at once, even when the output goes to a
        // file.
        std::fflush(stdout);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    bool axis = false, locate = false, nine = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--axis") == 0) {
            axis = true;
        } else if (std::strcmp(argv[i], "--nine") == 0) {
            nine = true;
        } else if (std::strcmp(argv[i], "--locate") == 0) {
            locate = true;
        } else {
            std::fprintf(stderr, "usage: lumik_chart_accuracy [--axis] [--nine] [--locate]\n");
            return 2;
        }
    }
    if (!axis && !locate && !nine) axis = locate = nine = true;
    cli::WorkFolders folders;
    cli::TemporaryWorkFolder work(folders);
    Road road{folders, work.path()};
    if (locate) locateTable(road);
    if (axis) {
        axisTable(road);
        armTable(road);
    }
    if (nine) nineTables(road);
    return 0;
}
