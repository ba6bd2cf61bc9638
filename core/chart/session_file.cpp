/*
 * Turns a sitting's record into indented JSON and back, and tells by a hash of its bytes whether
 * the photograph it names has changed. Saving runs from the record through boxJson and sessionJson
 * to the file. Reading checks size, syntax and version in that order, then fetches fields through
 * small typed readers that throw at the first one that does not fit. readSession catches this and
 * returns the reason with an empty record, so a caller gets a whole session or none. The keys are
 * literals repeated on both sides, so writer and reader must change together.
 */
#include "core/chart/session_file.h"

#include <array>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/shell/binary_file.h"

namespace lumik::chart {
namespace {

using nlohmann::json;

// The file's own version: a reader refuses a version it does not know rather than misread it.
constexpr int sessionVersion = 1;

// The wedge notes and the direction by name in the file, the same for both builds.
struct NoteName {
    WedgeNote note;
    const char* name;
};
// A new note needs an entry here: boxJson leaves out a note without one, and boxFrom refuses a
// name that has none.
constexpr NoteName noteNames[] = {{WedgeNote::leavesPicture, "leavesPicture"},
                                  {WedgeNote::wideEndTilted, "wideEndTilted"},
                                  {WedgeNote::notConfirmed, "notConfirmed"},
                                  {WedgeNote::marksTooClose, "marksTooClose"}};

// The reader direction() accepts exactly these two spellings, so changing one here makes saved
// files unreadable.
const char* directionName(Direction direction) { return direction == Direction::slant45 ? "slant45" : "straight"; }

// A missing or mistyped field ends the reading with its name.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The result refers into the parsed document and is valid only while that lives. A parent of the
// wrong kind is reported as a missing field too: with "chart": 3 the message names "found".
const json& field(const json& object, const char* name) {
    if (!object.is_object() || !object.contains(name)) throw Malformed(std::string("the field \"") + name + "\" is missing");
    return object.at(name);
}
std::string text(const json& object, const char* name) {
    const json& value = field(object, name);
    if (!value.is_string()) throw Malformed(std::string("\"") + name + "\" is not a text");
    return value.get<std::string>();
}
// Takes integers as well as fractions, so 0 and 0.0 both pass.
double number(const json& object, const char* name) {
    const json& value = field(object, name);
    if (!value.is_number()) throw Malformed(std::string("\"") + name + "\" is not a number");
    return value.get<double>();
}
// The bounds are inclusive, and 5.0 is refused because JSON parsing makes it a floating-point
// value.
int whole(const json& object, const char* name, int least, int most) {
    const json& value = field(object, name);
    // The range is tested in 64 bits before narrowing to int: 4294967301 is refused here, while
    // its low 32 bits alone would read as 5.
    if (!value.is_number_integer() || value.get<long long>() < least || value.get<long long>() > most) {
        throw Malformed(std::string("\"") + name + "\" is not a whole number from " + std::to_string(least) + " to " +
                        std::to_string(most));
    }
    return value.get<int>();
}
bool flag(const json& object, const char* name) {
    const json& value = field(object, name);
    if (!value.is_boolean()) throw Malformed(std::string("\"") + name + "\" is not true or false");
    return value.get<bool>();
}
Direction direction(const json& object, const char* name) {
    const std::string value = text(object, name);
    if (value == "straight") return Direction::straight;
    if (value == "slant45") return Direction::slant45;
    throw Malformed(std::string("\"") + name + "\" is neither \"straight\" nor \"slant45\"");
}
const json& list(const json& object, const char* name) {
    const json& value = field(object, name);
    if (!value.is_array()) throw Malformed(std::string("\"") + name + "\" is not a list");
    return value;
}

json boxJson(const SavedBox& saved) {
    const WedgeBox& b = saved.box;
    json outline = json::array();
    // Each corner becomes a list of two numbers, in the outline's order, which boxFrom restores by
    // index.
    for (const PixelPoint& p : b.outline) outline.push_back({p.x, p.y});
    json notes = json::array();
    for (WedgeNote note : b.notes) {
        for (const NoteName& n : noteNames) {
            if (n.note == note) notes.push_back(n.name);
        }
    }
    return {{"found", saved.found},
            {"selected", saved.selected},
            {"name", b.name},
            {"lines", b.lines},
            {"direction", directionName(b.direction)},
            {"select", {b.select.x1, b.select.y1, b.select.x2, b.select.y2}},
            {"invert", b.invert},
            {"ok", b.ok},
            {"notes", notes},
            {"outline", outline}};
}

SavedBox boxFrom(const json& j) {
    SavedBox saved;
    saved.found = flag(j, "found");
    saved.selected = flag(j, "selected");
    WedgeBox& b = saved.box;
    b.name = text(j, "name");
    b.lines = whole(j, "lines", 5, 9);
    // The range alone would let 6, 7 and 8 through.
    if (b.lines != 5 && b.lines != 9) throw Malformed("\"lines\" is neither 5 nor 9");
    b.direction = direction(j, "direction");
    const json& select = list(j, "select");
    // The size comes first because indexing a constant JSON array past its end is undefined rather
    // than an exception.
    if (select.size() != 4) throw Malformed("\"select\" does not hold four numbers");
    for (const json& v : select) {
        if (!v.is_number()) throw Malformed("\"select\" does not hold four numbers");
    }
    // Needs b.direction already read, as it becomes the selection's fifth member.
    b.select = {select[0].get<double>(), select[1].get<double>(), select[2].get<double>(), select[3].get<double>(),
                b.direction};
    b.invert = flag(j, "invert");
    b.ok = flag(j, "ok");
    for (const json& note : list(j, "notes")) {
        bool known = false;
        for (const NoteName& n : noteNames) {
            if (note.is_string() && note.get<std::string>() == n.name) {
                b.notes.push_back(n.note);
                known = true;
            }
        }
        // One unknown note rejects the whole session rather than being dropped; an empty list is
        // fine.
        if (!known) throw Malformed("a box's note is not one Lumik writes");
    }
    const json& outline = list(j, "outline");
    if (outline.size() != 4) throw Malformed("\"outline\" does not hold four corners");
    for (std::size_t i = 0; i < 4; ++i) {
        const json& corner = outline[i];
        if (!corner.is_array() || corner.size() != 2 || !corner[0].is_number() || !corner[1].is_number()) {
            throw Malformed("\"outline\" does not hold four corners");
        }
        b.outline[i] = {corner[0].get<double>(), corner[1].get<double>()};
    }
    return saved;
}

}  // namespace

// An empty file still has a fingerprint, the hash's starting value, so an empty string stands only
// for a failure to open or read.
std::string photographFingerprint(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    // FNV-1a, 64 bits: one pass over the bytes, no library, enough to tell an edited file.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    std::array<char, 1 << 16> buffer{};
    while (file) {
        file.read(buffer.data(), buffer.size());
        // The last read usually comes up short and puts the stream in a failed state, yet its
        // bytes count. A file of 100000 bytes gives 65536, then 34464, and only then does the loop
        // end.
        const std::streamsize got = file.gcount();
        for (std::streamsize i = 0; i < got; ++i) {
            // Without the cast a signed char of 0xFF would extend to 64 one bits and flip the
            // upper half of the hash too. The xor must precede the multiplication, which wraps
            // modulo 2^64.
            hash ^= static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]);
            hash *= 0x100000001b3ULL;
        }
    }
    // Reaching the end sets the eof and fail bits, so only bad() tells a real read error from a
    // normal finish.
    if (file.bad()) return {};
    // Sixteen digits, zero-padded, and the terminating null.
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016" PRIx64, hash);
    return std::string("fnv1a64:") + digits;
}

PhotographState photographState(const SessionRecord& record) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(record.photograph, error)) return PhotographState::missing;
    const std::string now = photographFingerprint(record.photograph);
    // Tested before comparing, since a record whose fingerprint is empty would otherwise match a
    // photograph that cannot be read.
    if (now.empty()) return PhotographState::missing;
    return now == record.fingerprint ? PhotographState::same : PhotographState::changed;
}

std::string sessionJson(const SessionRecord& record) {
    json boxes = json::array();
    for (const SavedBox& box : record.boxes) boxes.push_back(boxJson(box));
    json results = json::array();
    for (const SavedResult& r : record.results) {
        results.push_back({{"wedge", r.wedge},
                           {"lines", r.lines},
                           {"direction", r.direction},
                           {"value", r.value},
                           {"flags", r.flags},
                           {"notes", r.notes},
                           {"measured", r.measured},
                           {"valued", r.valued},
                           {"spread", r.spread}});
    }
    // In these nested braces a list made up entirely of pairs starting with a string becomes an
    // object, and other lists become arrays. The library sorts an object's keys, so their order
    // here does not show in the file.
    const json file = {
        {"lumikSession", sessionVersion},
        {"photograph", record.photograph},
        {"fingerprint", record.fingerprint},
        {"chart",
         {{"found", record.chart.found},
          {"chartHeight", record.chart.chartHeight},
          {"rotation", record.chart.rotation},
          {"score", record.chart.score},
          {"framing", record.chart.framing}}},
        {"boxes", boxes},
        {"settings",
         {{"direction", directionName(record.settings.direction)},
          {"wedgeType", record.settings.wedgeType},
          {"height", record.settings.height}}},
        {"results", results}};
    return file.dump(2) + "\n";
}

void writeSession(const std::string& path, const SessionRecord& record) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << sessionJson(record);
    // Closing flushes the buffer, so the test after it also catches a late failure such as a full
    // disk. A failed open ends at the same test, as the stream then ignores the writing.
    out.close();
    if (!out) throw FileError(path + " cannot be written");
}

SessionRead readSession(const std::string& path) {
    SessionRead read;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || !std::filesystem::is_regular_file(path, error)) {
        read.problem = "cannot be read";
        return read;
    }
    // Checked before loading, so an oversized file is never read into memory; a file of exactly
    // the limit passes.
    if (size > sessionSizeLimit) {
        read.problem = "holds " + std::to_string(size) + " bytes, more than a session file's " +
                       std::to_string(sessionSizeLimit);
        return read;
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With exceptions off, bad syntax gives a discarded value instead of a throw.
    const json file = json::parse(content, nullptr, false);
    if (file.is_discarded()) {
        read.problem = "is not JSON";
        return read;
    }
    try {
        // Read before the other fields, so that version 2 is reported as another version and not
        // as some missing field. The wide range lets such numbers reach this message.
        if (whole(file, "lumikSession", 1, 1000) != sessionVersion) {
            throw Malformed("is a session file of another version");
        }
        SessionRecord& r = read.record;
        r.photograph = text(file, "photograph");
        r.fingerprint = text(file, "fingerprint");
        const json& chart = field(file, "chart");
        r.chart.found = flag(chart, "found");
        r.chart.chartHeight = number(chart, "chartHeight");
        r.chart.rotation = number(chart, "rotation");
        r.chart.score = number(chart, "score");
        r.chart.framing = number(chart, "framing");
        for (const json& box : list(file, "boxes")) r.boxes.push_back(boxFrom(box));
        const json& settings = field(file, "settings");
        r.settings.direction = direction(settings, "direction");
        r.settings.wedgeType = whole(settings, "wedgeType", 5, 9);
        if (r.settings.wedgeType != 5 && r.settings.wedgeType != 9) throw Malformed("\"wedgeType\" is neither 5 nor 9");
        r.settings.height = whole(settings, "height", 0, 32767);
        for (const json& j : list(file, "results")) {
            SavedResult row;
            row.wedge = text(j, "wedge");
            row.lines = whole(j, "lines", 5, 9);
            row.direction = text(j, "direction");
            row.value = text(j, "value");
            row.flags = text(j, "flags");
            row.notes = text(j, "notes");
            row.measured = flag(j, "measured");
            row.valued = flag(j, "valued");
            // Sessions saved before the families of cuts hold no spread.
            if (j.contains("spread")) row.spread = text(j, "spread");
            r.results.push_back(row);
        }
    } catch (const std::exception& failure) {
        // The record was filled in place, so whatever was read before the failure is cleared. The
        // handler takes the JSON library's exceptions as well as Malformed.
        read.record = SessionRecord{};
        read.problem = failure.what();
        return read;
    }
    read.read = true;
    return read;
}

}  // namespace lumik::chart
