/*
 * Reads series from files and writes them as reports. readSeries tells a report object from JSON
 * lines, and lineProblem and factsProblem check the parsed values before the accessors further
 * down use them. Lines stay JSON values from input to output, so keys that no code here knows are
 * written out again. For the table, wedgeNames fixes the columns and meansOf adds the two means.
 * writeReport makes the JSON, the CSV and the page under hidden names and renames them once each
 * one is written.
 */
#include "report/series_report.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/chart/chart_model.h"

namespace lumik::report {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view pngUriHead = "data:image/png;base64,";
constexpr std::string_view base64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and takes four digits of six bits from them. A short last group
// is filled with zero bits: n bytes give n + 1 digits and the rest is '='. The single byte "M"
// (0x4D) makes the group 0x4D0000, whose first digits are 19 and 16, so the text is "TQ==".
std::string base64(const std::string& bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            // Without the cast, a byte from 0x80 up would be negative where char is signed, and
            // its sign bits would overwrite the bytes already in the group.
            group = (group << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            text += k <= n ? base64Digits[(group >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return text;
}

// The bytes of a base64 text; empty when it is not one.
std::optional<std::string> unbase64(std::string_view text) {
    // Padding is required, so a text whose length is no multiple of four is refused. An empty text
    // passes and gives empty bytes, which differs from the none of a refusal.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t group = 0;
        int padding = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            std::size_t digit = 0;
            // A '=' counts as padding in the last two places of the last group. Elsewhere it falls
            // to the search, which does not find it among the digits, and the text is refused. A
            // digit after padding is refused too, as in "TQ=A".
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++padding;
            } else if (padding > 0 || (digit = base64Digits.find(c)) == std::string_view::npos) {
                return std::nullopt;
            }
            group = (group << 6) | static_cast<std::uint32_t>(c == '=' ? 0 : digit);
        }
        // Each '=' takes one byte off the group's three: "TQ==" has two, so the one byte 0x4D
        // comes out of 0x4D0000.
        for (int k = 0; k < 3 - padding; ++k) bytes += static_cast<char>((group >> (16 - 8 * k)) & 0xff);
    }
    return bytes;
}

// Writes a missing value as null instead of leaving its key out, so the written object has the
// same keys for each photograph. optionalOf reads a null and an absent key alike.
template <typename T>
Json orNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// get throws on a value of another type, so the object's types must have been checked first; for
// EXIF data factsProblem does that.
template <typename T>
std::optional<T> optionalOf(const Json& object, const char* key) {
    const auto at = object.find(key);
    if (at == object.end() || at->is_null()) return std::nullopt;
    return at->template get<T>();
}

// Anything but an object, such as the null that stands for an absent "exif", gives empty facts.
// The "camera" that factsJson writes is not read back, since facts.camera() supplies it again.
PhotoFacts factsOf(const Json& exif) {
    PhotoFacts facts;
    if (!exif.is_object()) return facts;
    facts.make = optionalOf<std::string>(exif, "make");
    facts.model = optionalOf<std::string>(exif, "model");
    facts.lens = optionalOf<std::string>(exif, "lens");
    facts.focalLengthMm = optionalOf<double>(exif, "focalLength");
    facts.fNumber = optionalOf<double>(exif, "aperture");
    // The conversion to int fits because factsProblem lets through whole numbers up to 1e9.
    facts.iso = optionalOf<int>(exif, "iso");
    facts.exposureSeconds = optionalOf<double>(exif, "exposureTime");
    facts.date = optionalOf<std::string>(exif, "date");
    return facts;
}

// What a photograph's lines must hold for the report to read them; the reason otherwise.
std::string lineProblem(const Json& line, const char* kind) {
    if (!line.is_object()) return "a line is not a JSON object";
    const auto type = line.find("kind");
    if (type == line.end() || *type != kind) return std::string("a line is not a ") + kind + " line";
    const auto photo = line.find("photo");
    if (photo == line.end() || !photo->is_string()) return "a line names no photograph";
    // The string_view makes this a comparison of text; == on two const char* would compare
    // addresses.
    if (std::string_view(kind) == "wedge") {
        const auto name = line.find("wedge");
        if (name == line.end() || !name->is_string()) return "a wedge line names no wedge";
        const auto value = line.find("resolution");
        // An absent or null resolution is accepted and means a wedge without a value; numberAt
        // later gives none for both.
        if (value != line.end() && !value->is_null() && !(value->is_number() && std::isfinite(value->get<double>()))) {
            return "a wedge's value is not a number";
        }
        const auto flags = line.find("flags");
        if (flags != line.end() && !flags->is_array()) return "a wedge's flags are not a list";
        if (flags != line.end()) {
            for (const Json& flag : *flags) {
                // The order of these tests matters: operator[] on a const JSON object must not be
                // given an absent key, so contains is asked first.
                if (!flag.is_object() || !flag.contains("code") || !flag["code"].is_string()) return "a wedge's flag has no code";
                if (flag.contains("message") && !flag["message"].is_string()) return "a wedge's flag message is not a text";
            }
        }
    } else {
        // These are the chart line's numbers that reportRows puts into the table.
        for (const char* key : {"chartHeight", "framing"}) {
            const auto at = line.find(key);
            if (at != line.end() && !at->is_null() && !(at->is_number() && std::isfinite(at->get<double>()))) {
                return std::string("the chart's ") + key + " is not a number";
            }
        }
    }
    return {};
}

// Returns the first problem found, or an empty text when factsOf may read the object. Null passes
// as a photograph without EXIF data, and so does a null or absent key.
std::string factsProblem(const Json& exif) {
    if (exif.is_null()) return {};
    if (!exif.is_object()) return "\"exif\" is not an object";
    for (const char* key : {"make", "model", "lens", "date"}) {
        if (exif.contains(key) && !exif[key].is_null() && !exif[key].is_string()) return std::string("\"exif\".") + key + " is not a text";
    }
    // The numbers a camera writes are positive; a count of ISO is a whole number that fits.
    for (const char* key : {"focalLength", "aperture", "iso", "exposureTime"}) {
        if (!exif.contains(key) || exif[key].is_null()) continue;
        const Json& value = exif[key];
        // An ISO of 100 passes, while 100.5 and 100.0 are refused because both parse as
        // floating-point numbers. A focal length of 0 is refused for not being positive. is_number
        // stands first since get<double> would throw on a text.
        const bool fits = value.is_number() && std::isfinite(value.get<double>()) && value.get<double>() > 0 &&
                          (std::string_view(key) != "iso" || (value.is_number_integer() && value.get<double>() <= 1e9));
        if (!fits) return std::string("\"exif\".") + key + " is not a positive number";
    }
    return {};
}

// A report.json: {"lumikReport": 1, "photographs": [{"photo", "exif", "chart", "wedges", "picture"}]}.
bool readReportObject(const Json& report, std::vector<SeriesPhotograph>& read, std::string& problem) {
    // Expects an object, which readSeries has made sure of. It stops at the first bad entry and
    // leaves the earlier ones in read, so the caller has to drop them when false comes back.
    const auto photographs = report.find("photographs");
    if (!report.contains("lumikReport") || photographs == report.end() || !photographs->is_array()) {
        problem = "a JSON object that is not a report (it lacks \"lumikReport\" and \"photographs\")";
        return false;
    }
    for (const Json& entry : *photographs) {
        // The list starts empty and gains one photograph per accepted entry, so its size plus one
        // is this entry's place counted from 1.
        const std::string at = "photograph " + std::to_string(read.size() + 1) + ": ";
        if (!entry.is_object() || !entry.contains("chart") || !entry.contains("wedges") || !entry["wedges"].is_array()) {
            problem = at + "it lacks its \"chart\" or \"wedges\"";
            return false;
        }
        SeriesPhotograph photograph;
        photograph.chart = entry["chart"];
        problem = lineProblem(photograph.chart, "chart");
        // The loop goes on after a problem but checks no further, so the first problem is the one
        // reported. The wedges gathered meanwhile go away with the local photograph.
        for (const Json& wedge : entry["wedges"]) {
            if (problem.empty()) problem = lineProblem(wedge, "wedge");
            photograph.wedges.push_back(wedge);
        }
        if (problem.empty()) problem = factsProblem(entry.value("exif", Json()));
        if (!problem.empty()) {
            problem = at + problem;
            return false;
        }
        photograph.facts = factsOf(entry.value("exif", Json()));
        const Json picture = entry.value("picture", Json());
        // A null or absent picture is accepted and leaves the photograph without one.
        if (!picture.is_null()) {
            const std::string uri = picture.is_string() ? picture.get<std::string>() : std::string();
            std::optional<std::string> bytes;
            // A value that is not a text has become an empty uri, which fails the prefix test, so
            // it ends in the same refusal as broken base64.
            if (uri.compare(0, pngUriHead.size(), pngUriHead) == 0) bytes = unbase64(std::string_view(uri).substr(pngUriHead.size()));
            if (!bytes) {
                problem = at + "its \"picture\" is not a PNG picture in base64";
                return false;
            }
            photograph.picture = std::move(*bytes);
        }
        read.push_back(std::move(photograph));
    }
    return true;
}

// The JSON lines of lumik chart --json: a chart line, then the wedge lines of the same photograph.
bool readJsonLines(const std::string& text, std::vector<SeriesPhotograph>& read, std::string& problem) {
    std::istringstream lines(text);
    std::string line;
    // Blank lines are skipped but still counted, so the number in a message is the line's number
    // in the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        const std::string at = "line " + std::to_string(number) + ": ";
        // With exceptions switched off, bad JSON comes back as a discarded value and can be
        // reported with its line number.
        const Json parsed = Json::parse(line, nullptr, false);
        if (parsed.is_discarded()) {
            problem = at + "not JSON";
            return false;
        }
        const bool wedge = parsed.is_object() && parsed.value("kind", "") == "wedge";
        // A line that is not a wedge line is checked as a chart line, so an unknown kind is
        // refused there.
        problem = lineProblem(parsed, wedge ? "wedge" : "chart");
        // A wedge line carries no link to its chart but the photograph's name, so it has to match
        // the latest chart line. The tests are in a needed order: "photo" may be looked up once
        // lineProblem has passed, and back() needs a list that is not empty.
        if (problem.empty() && wedge && (read.empty() || read.back().chart["photo"] != parsed["photo"])) {
            problem = "a wedge line does not follow its photograph's chart line";
        }
        if (!problem.empty()) {
            problem = at + problem;
            return false;
        }
        if (wedge) {
            read.back().wedges.push_back(parsed);
        } else {
            // JSON lines bring no EXIF data and no picture, so everything but the chart line
            // starts empty.
            read.push_back({parsed, {}, {}, {}, {}});
        }
    }
    return true;
}

// Quotes a field that holds a comma, a quote or a line break, and doubles the quotes inside: a "b"
// becomes "a ""b""". Other fields go out unchanged.
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// An absent key, a null and a value of another type all give none, so callers need no test of
// their own.
std::optional<double> numberAt(const Json& line, const char* key) {
    const auto at = line.find(key);
    if (at == line.end() || !at->is_number()) return std::nullopt;
    return at->get<double>();
}

// No value gives an empty cell, which a reader can tell from a measured 0.
std::string optionalText(const std::optional<double>& value) { return value ? shortNumber(*value) : std::string(); }

// The stream's state is read after close because buffered bytes may fail only when they are
// flushed. A failed open shows up here too, since the stream stays failed through the later calls.
bool writeWhole(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return static_cast<bool>(file);
}

}  // namespace

std::string pngDataUri(const std::string& png) { return std::string(pngUriHead) + base64(png); }

// A picture held in memory wins over the file. The file is read anew at each call and not kept, so
// a long series need not hold its pictures. A file that cannot be read gives an empty text, the
// same as no picture.
std::string pictureOf(const SeriesPhotograph& photograph) {
    if (!photograph.picture.empty() || photograph.pictureFile.empty()) return photograph.picture;
    std::ifstream file(photograph.pictureFile, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return file ? bytes.str() : std::string();
}

// Whole numbers below 1e15 are printed in full, where %.6g would turn 1234567 into 1.23457e+06.
// Other values keep six significant digits: 1234.5678 gives 1234.57.
std::string shortNumber(double value) {
    char text[64];
    // The size is tested first so that the cast below stays within the range of long long;
    // infinity and NaN fail the tests and go to %.6g.
    if (std::abs(value) < 1e15 && value == std::round(value)) {
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    } else {
        std::snprintf(text, sizeof text, "%.6g", value);
    }
    return text;
}

// Builds the "exif" object under the keys factsOf looks up, plus the derived "camera". A key
// renamed here has to be renamed in factsOf and factsProblem, or reports no longer read back.
Json factsJson(const PhotoFacts& facts) {
    Json exif;
    exif["camera"] = orNull(facts.camera());
    exif["make"] = orNull(facts.make);
    exif["model"] = orNull(facts.model);
    exif["lens"] = orNull(facts.lens);
    exif["focalLength"] = orNull(facts.focalLengthMm);
    exif["aperture"] = orNull(facts.fNumber);
    exif["iso"] = orNull(facts.iso);
    exif["exposureTime"] = orNull(facts.exposureSeconds);
    exif["date"] = orNull(facts.date);
    return exif;
}

std::optional<double> wedgeValue(const Json& wedge) { return numberAt(wedge, "resolution"); }

// A value marked as a lower bound is set into the catalogue's phrase for one. Without a value the
// text is empty whatever the bound says, and a line lacking "bound" compares as null and shows the
// plain number.
std::string wedgeValueText(const Catalogue& catalogue, const Json& wedge) {
    const std::string value = optionalText(wedgeValue(wedge));
    if (value.empty() || wedge.value("bound", Json()) != "lower") return value;
    return filledText(catalogue.text(MessageKey::chartLowerBound), {value});
}

// An absent list and an empty one both give no codes, which meansOf takes as a value fit for the
// means.
std::vector<std::string> flagCodes(const Json& wedge) {
    std::vector<std::string> codes;
    const auto flags = wedge.find("flags");
    if (flags == wedge.end() || !flags->is_array()) return codes;
    for (const Json& flag : *flags) codes.push_back(flag.value("code", ""));
    return codes;
}

std::string flagMessages(const Json& wedge) {
    std::string joined;
    const auto flags = wedge.find("flags");
    if (flags == wedge.end() || !flags->is_array()) return joined;
    for (const Json& flag : *flags) {
        // A flag without a message shows its code instead, so no flag is dropped from the text.
        joined += (joined.empty() ? "" : "; ") + flag.value("message", flag.value("code", ""));
    }
    return joined;
}

// Lists each name once, in the order in which the series first shows it. Photographs with V9, H9
// and then H9, D9 give V9, H9, D9, so a wedge read in a single photograph still gets its columns.
std::vector<std::string> wedgeNames(const std::vector<SeriesPhotograph>& series) {
    std::vector<std::string> names;
    for (const SeriesPhotograph& photograph : series) {
        for (const Json& wedge : photograph.wedges) {
            const std::string name = wedge.value("wedge", "");
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    return names;
}

SeriesMeans meansOf(const SeriesPhotograph& photograph) {
    // The 9-line wedges: their range reaches the limits of today's lenses, where the 5-line ones stop
    // at 600. The central V9 and H9 run the way the arms run; D9's lines are slanted.
    auto isCentre = [](const std::string& name) { return name == "V9" || name == "H9"; };
    // Names may come from a file that was read in, so one the model does not know gives a null
    // pointer and belongs to no corner.
    auto isCorner = [](const std::string& name) {
        const chart::ModelWedge* wedge = chart::chartModel().wedge(name);
        return wedge != nullptr && !wedge->central && wedge->lines == 9;
    };
    double sums[2] = {0, 0};
    int counts[2] = {0, 0};
    for (const Json& wedge : photograph.wedges) {
        const std::string name = wedge.value("wedge", "");
        const std::optional<double> value = wedgeValue(wedge);
        // A flagged value is left out of the means altogether, though the table still shows it.
        if (!value || !flagCodes(wedge).empty()) continue;
        const int group = isCentre(name) ? 0 : (isCorner(name) ? 1 : -1);
        if (group < 0) continue;
        sums[group] += *value;
        ++counts[group];
    }
    SeriesMeans means;
    // Rounds to one decimal: 2437 over three wedges is 812.33, times ten 8123.3, rounded 8123, so
    // 812.3. With no usable value the mean stays unset, which also avoids dividing by zero.
    if (counts[0] > 0) means.centre = std::round(sums[0] / counts[0] * 10) / 10;
    if (counts[1] > 0) means.corners = std::round(sums[1] / counts[1] * 10) / 10;
    return means;
}

// Streams the report so that one photograph's JSON and picture are in memory at a time. The
// brackets and indents are written by hand and have to agree with the dump's indent of one.
void writeReportJson(std::ostream& out, const std::vector<SeriesPhotograph>& series) {
    // The bytes of {"lumikReport": 1, "photographs": [...]} dumped with an indent of one: each entry is
    // dumped alone and its lines moved in by the two levels it stands at (a dump's texts hold no line
    // break of their own: they are escaped).
    out << "{\n \"lumikReport\": 1,\n \"photographs\": [";
    // An empty array is closed on its own line, as a dump would print it; the loop's ending would
    // put a line break between the brackets.
    if (series.empty()) {
        out << "]\n}\n";
        return;
    }
    for (std::size_t i = 0; i < series.size(); ++i) {
        const SeriesPhotograph& photograph = series[i];
        Json entry;
        // Repeats the name from the chart line; readReportObject takes it from the chart line and
        // does not read this key.
        entry["photo"] = photograph.chart.value("photo", "");
        entry["exif"] = factsJson(photograph.facts);
        entry["chart"] = photograph.chart;
        entry["wedges"] = photograph.wedges;
        const std::string png = pictureOf(photograph);
        entry["picture"] = png.empty() ? Json(nullptr) : Json(pngDataUri(png));
        // The replace handler puts a substitute character for bytes that are not UTF-8, as a file
        // name may hold; the default handler would throw in the middle of the report.
        const std::string text = entry.dump(1, ' ', false, Json::error_handler_t::replace);
        out << (i == 0 ? "\n  " : ",\n  ");
        std::size_t from = 0;
        // Writes up to and including each line break, then two spaces for the next line. The
        // entry's first line gets its indent from the separator above, and its last line, which
        // has no break, is written after the loop.
        for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
            out.write(text.data() + from, static_cast<std::streamsize>(at + 1 - from));
            out << "  ";
            from = at + 1;
        }
        out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
    }
    out << "\n ]\n}\n";
}

std::string reportJson(const std::vector<SeriesPhotograph>& series) {
    std::ostringstream out;
    writeReportJson(out, series);
    return out.str();
}

// Builds the header and one row per photograph with the same columns: nine fixed ones, two for
// each wedge name and two means, so three wedge names make 17. A column added to the header needs
// its field at the same place in each row.
std::vector<std::vector<std::string>> reportRows(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    const std::vector<std::string> names = wedgeNames(series);
    std::vector<std::string> header;
    for (MessageKey key : {MessageKey::chartColumnPhotograph, MessageKey::reportColumnCamera, MessageKey::reportColumnLens,
                           MessageKey::reportColumnFocalLength, MessageKey::reportColumnAperture, MessageKey::reportColumnIso,
                           MessageKey::reportColumnExposure, MessageKey::reportColumnChartHeight, MessageKey::reportColumnFraming}) {
        header.emplace_back(catalogue.text(key));
    }
    for (const std::string& name : names) {
        header.push_back(filledText(catalogue.text(MessageKey::reportColumnWedgeValue), {name}));
        header.push_back(filledText(catalogue.text(MessageKey::reportColumnWedgeFlags), {name}));
    }
    header.emplace_back(catalogue.text(MessageKey::reportColumnCentreMean));
    header.emplace_back(catalogue.text(MessageKey::reportColumnCornersMean));
    std::vector<std::vector<std::string>> rows{std::move(header)};
    auto addRow = [&rows](std::vector<std::string> fields) { rows.push_back(std::move(fields)); };
    for (const SeriesPhotograph& photograph : series) {
        const PhotoFacts& facts = photograph.facts;
        std::vector<std::string> row{photograph.chart.value("photo", ""),
                                     facts.camera().value_or(""),
                                     facts.lens.value_or(""),
                                     optionalText(facts.focalLengthMm),
                                     optionalText(facts.fNumber),
                                     facts.iso ? std::to_string(*facts.iso) : std::string(),
                                     optionalText(facts.exposureSeconds),
                                     optionalText(numberAt(photograph.chart, "chartHeight")),
                                     optionalText(numberAt(photograph.chart, "framing"))};
        for (const std::string& name : names) {
            // Looks up by name because photographs may list their wedges in different orders or
            // lack some. If a name occurs twice in a photograph, its first line is used.
            const auto wedge = std::find_if(photograph.wedges.begin(), photograph.wedges.end(),
                                            [&name](const Json& line) { return line.value("wedge", "") == name; });
            std::string codes;
            if (wedge != photograph.wedges.end()) {
                for (const std::string& code : flagCodes(*wedge)) codes += (codes.empty() ? "" : " ") + code;
            }
            // The CSV keeps plain numbers for the spreadsheet; the page marks a lower bound.
            row.push_back(wedge == photograph.wedges.end() ? std::string() : optionalText(wedgeValue(*wedge)));
            // Added for a missing wedge too, as an empty field, so that later columns do not
            // shift.
            row.push_back(codes);
        }
        const SeriesMeans means = meansOf(photograph);
        row.push_back(optionalText(means.centre));
        row.push_back(optionalText(means.corners));
        addRow(std::move(row));
    }
    return rows;
}

// Each row, the last included, ends in a carriage return and line feed, whatever the platform.
std::string reportCsv(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    std::string csv;
    for (const std::vector<std::string>& fields : reportRows(catalogue, series)) {
        for (std::size_t i = 0; i < fields.size(); ++i) csv += (i ? "," : "") + csvField(fields[i]);
        csv += "\r\n";
    }
    return csv;
}

// Adds to into, keeping what it holds, and does so after the whole file has been read without a
// problem; a refused file leaves it unchanged. An empty file is accepted and adds nothing.
bool readSeries(const std::string& path, std::vector<SeriesPhotograph>& into, std::string& problem) {
    std::error_code failed;
    if (!std::filesystem::is_regular_file(path, failed)) {
        problem = std::filesystem::exists(path, failed) ? "it is not a file" : "it does not exist";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    if (!file) {
        problem = "it cannot be read";
        return false;
    }
    const std::string text = bytes.str();
    std::vector<SeriesPhotograph> read;
    // A report is one object over many lines; JSON lines are one object a line.
    const Json whole = Json::parse(text, nullptr, false);
    // One chart line alone also parses as a whole object, but its "kind" sends it to the line
    // reader. Several lines do not parse as one value, so they arrive there as discarded.
    const bool report = !whole.is_discarded() && whole.is_object() && !whole.contains("kind");
    if (report ? !readReportObject(whole, read, problem) : !readJsonLines(text, read, problem)) return false;
    for (SeriesPhotograph& photograph : read) into.push_back(std::move(photograph));
    return true;
}

// Creates the folder with its missing parents, or accepts one that exists, and then tests that it
// can be written to. A caller can so learn of a bad folder before any photograph is read.
bool prepareReportFolder(const Catalogue& catalogue, const std::string& folder, std::string& problem) {
    namespace fs = std::filesystem;
    std::error_code failed;
    if (fs::exists(folder, failed) && !fs::is_directory(folder, failed)) {
        problem = filledText(catalogue.text(MessageKey::reportNotAFolder), {folder});
        return false;
    }
    fs::create_directories(folder, failed);
    std::string reason = failed ? failed.message() : std::string();
    if (reason.empty()) {
        // A trial file shows whether the folder takes files.
        const fs::path probe = fs::path(folder) / (".lumik-report-" + std::to_string(getpid()));
        // The process id in the trial file's name keeps two running programs from removing each
        // other's.
        if (!writeWhole(probe, "lumik")) reason = "no file can be written into it";
        fs::remove(probe, failed);
    }
    if (!reason.empty()) {
        problem = filledText(catalogue.text(MessageKey::reportNotWritten), {folder, reason});
        return false;
    }
    return true;
}

// Works in two passes: each file is written under a hidden name, then each is renamed. A failed
// write in the first pass leaves an earlier report in the folder as it was.
bool writeReport(const Catalogue& catalogue, const std::string& folder, const std::vector<SeriesPhotograph>& series,
                 std::string& problem) {
    namespace fs = std::filesystem;
    // The hidden files lie in the report's own folder, so the rename stays within one file system
    // and can replace an older file without copying.
    const std::string hidden = ".lumik-" + std::to_string(getpid()) + "-";
    // Each file is written as it is made, a photograph at a time: none is held whole.
    const std::vector<std::pair<std::string, std::function<void(std::ostream&)>>> files{
        {"report.json", [&](std::ostream& out) { writeReportJson(out, series); }},
        {"report.csv", [&](std::ostream& out) { out << reportCsv(catalogue, series); }},
        {"report.html", [&](std::ostream& out) { writeReportHtml(out, catalogue, series); }}};
    std::error_code failed;
    for (const auto& [name, write] : files) {
        std::ofstream file(fs::path(folder) / (hidden + name), std::ios::binary | std::ios::trunc);
        write(file);
        file.close();
        // Tested after close, so a disk that fills up during the last flush is noticed before
        // anything is renamed.
        if (!file) {
            // Goes over the whole list, also names not yet written: removing a file that is not
            // there is no error.
            for (const auto& written : files) fs::remove(fs::path(folder) / (hidden + written.first), failed);
            problem = filledText(catalogue.text(MessageKey::reportNotWritten), {folder, name});
            return false;
        }
    }
    for (const auto& [name, bytes] : files) {
        fs::rename(fs::path(folder) / (hidden + name), fs::path(folder) / name, failed);
        if (failed) {
            // Files already renamed keep their final names; this clears the hidden ones that are
            // left.
            for (const auto& written : files) fs::remove(fs::path(folder) / (hidden + written.first), failed);
            problem = filledText(catalogue.text(MessageKey::reportNotWritten), {folder, name});
            return false;
        }
    }
    return true;
}

}  // namespace lumik::report
