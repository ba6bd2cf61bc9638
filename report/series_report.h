// A lens test's report: the chart readings of a series of photographs written as report.json,
// report.csv and report.html into one folder, and read back from report.json files or from the JSON
// lines of lumik chart --json so that readings made apart can be merged into one report.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/picture/photo_facts.h"
#include "text/catalogue.h"

namespace lumik::report {

// One photograph of the series: its reading exactly as lumik chart --json prints it, what its own data
// says of how it was taken, and the annotated picture.
struct SeriesPhotograph {
    nlohmann::ordered_json chart;                // the chart line
    std::vector<nlohmann::ordered_json> wedges;  // its wedge lines, in their order
    PhotoFacts facts;
    std::string picture;  // PNG bytes of the annotated picture, scaled down; empty when there is none
    // Or the file that holds those bytes until the report is written (a series read by the command
    // line keeps its pictures there, so that its memory does not grow by a picture a photograph).
    std::string pictureFile;
};

// The PNG bytes of a photograph's picture, from memory or from its file; empty when there is none.
std::string pictureOf(const SeriesPhotograph& photograph);

// The width the report's pictures are drawn at, at most: the wedges' labels still read, and a
// series of a hundred photographs stays a page a browser opens at ease.
inline constexpr int reportPictureWidth = 720;

// The facts as the report's "exif" object: every field, null where the photograph does not say.
nlohmann::ordered_json factsJson(const PhotoFacts& facts);

// The means of a photograph: the centre's over V9 and H9, the corners' over the 9-line arms of the
// crosses, each over the values without flags; empty when there is none.
struct SeriesMeans {
    std::optional<double> centre;
    std::optional<double> corners;
};
SeriesMeans meansOf(const SeriesPhotograph& photograph);

// The value of a wedge line (its "resolution"), empty when it has none.
std::optional<double> wedgeValue(const nlohmann::ordered_json& wedge);
// The value as the report's page shows it: "≥ 590" for a value that is only a lower bound
// ("bound": "lower"); empty without a value.
std::string wedgeValueText(const Catalogue& catalogue, const nlohmann::ordered_json& wedge);
// The flags of a wedge line: their codes, and their messages joined.
std::vector<std::string> flagCodes(const nlohmann::ordered_json& wedge);
std::string flagMessages(const nlohmann::ordered_json& wedge);
// The names of every wedge of the series, in the order they first appear.
std::vector<std::string> wedgeNames(const std::vector<SeriesPhotograph>& series);
// A number as the CSV and the page show it: whole numbers without a point, others to 6 digits.
std::string shortNumber(double value);
// PNG bytes as a data: URI, as the report inlines its pictures.
std::string pngDataUri(const std::string& png);
// A catalogue text with %1, %2, ... replaced in order (the catalogue's own).
using lumik::filledText;

std::string reportJson(const std::vector<SeriesPhotograph>& series);
// The same bytes written into a stream, one photograph after another, so that the whole text is never
// held at once.
void writeReportJson(std::ostream& out, const std::vector<SeriesPhotograph>& series);
// The summary as rows of cells: the column names, then one row per photograph. The columns: the
// photograph, its facts, the chart height and framing (reportFactColumns in all), then a value and a
// flags column for each wedge of wedgeNames, then the centre's and the corners' means. report.csv holds
// them, and the series window shows them.
inline constexpr std::size_t reportFactColumns = 9;
std::vector<std::vector<std::string>> reportRows(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series);
std::string reportCsv(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series);
// One self-contained page: the summary, the plots and every annotated picture inlined.
std::string reportHtml(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series);
void writeReportHtml(std::ostream& out, const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series);

// Adds the photographs of a report.json, or of the JSON lines of lumik chart --json, to `into`. False
// with the reason (naming the line for JSON lines) when the file is neither; `into` is then unchanged.
bool readSeries(const std::string& path, std::vector<SeriesPhotograph>& into, std::string& problem);

// The report folder, created when missing; false with the message to print when it is a file or no
// file can be written into it.
bool prepareReportFolder(const Catalogue& catalogue, const std::string& folder, std::string& problem);

// Writes report.json, report.csv and report.html into folder: each under a temporary name first, then
// all three renamed, so a failure leaves no half-written report (and any earlier one whole).
bool writeReport(const Catalogue& catalogue, const std::string& folder, const std::vector<SeriesPhotograph>& series,
                 std::string& problem);

}  // namespace lumik::report
