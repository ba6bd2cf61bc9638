/*
 * Records where a trimmed wedge came from and restores the measuring settings from that record.
 * trimProvenance gathers the data from the session, provenanceJson turns it into text and
 * writeProvenance stores it. On opening, readProvenance checks each field it takes and
 * applyProvenance puts three of them into the view. Writing reports failure by throwing FileError,
 * reading by a problem text in its result.
 */
#include "core/trimming/provenance.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/measurement/measure_settings.h"
#include "core/numeric/numeric.h"
#include "core/shell/binary_file.h"

namespace lumik {
namespace {

// The direction's name in the file, the same for both builds.
struct DirectionName {
    MessageKey key;
    const char* name;
};
// Writer and reader share this table, so changing a name makes files already written with it read
// as corrupt.
constexpr DirectionName directionNames[] = {
    {MessageKey::dirHorz, "horizontal"}, {MessageKey::dirVert, "vertical"}, {MessageKey::dirSlant, "slant45"}};

// Strips spaces at both ends only; tabs and inner spaces stay. A text of nothing but spaces
// becomes empty.
std::string trimmed(std::string text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// A whole number inside [least, most] or a reason why not.
bool wholeIn(const nlohmann::json& value, long least, long most) {
    // The type test comes first because get throws on a value that is not a number. It also
    // refuses 5.0, which JSON parsing stores as a floating-point value.
    return value.is_number_integer() && value.get<long>() >= least && value.get<long>() <= most;
}

}  // namespace

std::string provenancePath(const std::string& picturePath) { return picturePath + ".json"; }

Provenance trimProvenance(const Session& session, const TrimSettings& settings) {
    Provenance p;
    p.photograph = trimmed(session.trimSource.nameText);
    p.height = session.trimSource.trimSourceHeader.height;
    p.direction = settings.measuringDirection;
    p.wedgeType = parseWedgeType(settings.wedgeTypeText).lines();
    const SelectionState& s = session.selection;
    const int left = s.trimLeft;
    const int top = s.trimTop;
    if (p.direction == MessageKey::dirSlant) {
        // The tilted rectangle in its bounding square: its top corner lies slantOffset to the right of
        // the square's top-left corner, its right corner slantRest below the top-right one.
        const int side = s.trimWidth;
        // For left 10, top 20, side 5, offset 2 and rest 3 the corners are (12,20), (15,23),
        // (13,25) and (10,22). The list starts at the top corner, while cutCorners starts at the
        // left one.
        const int offset = s.slantOffset;
        const int rest = s.slantRest;
        p.corners = {{{left + offset, top}, {left + side, top + rest}, {left + rest, top + side}, {left, top + offset}}};
    } else {
        const int right = left + s.trimWidth;
        const int bottom = top + s.trimHeight;
        p.corners = {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}};
    }
    return p;
}

std::string provenanceJson(const Provenance& p) {
    // ordered_json keeps the keys in the order they are added; the plain json type would sort them
    // by name.
    nlohmann::ordered_json j;
    j["photograph"] = p.photograph;
    j["height"] = p.height;
    for (const DirectionName& d : directionNames) {
        // A direction outside the table writes no "direction" key, and readProvenance then refuses
        // the file.
        if (d.key == p.direction) j["direction"] = d.name;
    }
    j["wedgeType"] = p.wedgeType;
    nlohmann::ordered_json corners = nlohmann::ordered_json::array();
    for (const auto& corner : p.corners) corners.push_back({corner[0], corner[1]});
    j["corners"] = corners;
    // dump throws when the photograph's name is not valid UTF-8.
    return j.dump(2) + "\n";
}

void writeProvenance(const std::string& path, const Provenance& provenance) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << provenanceJson(provenance);
    // Closing before the test flushes the buffer, so a write that fails only then, as on a full
    // disk, is noticed too.
    out.close();
    if (!out) {
        throw FileError("cannot write " + path);
    }
}

ProvenanceRead readProvenance(const std::string& path) {
    ProvenanceRead result;
    std::error_code failed;
    if (!std::filesystem::exists(path, failed)) {
        return result;
    }
    // Corrupt is assumed from here on, so each early return needs to set only the problem; the
    // last step alone changes it to read.
    result.found = ProvenanceFound::corrupt;
    const auto size = std::filesystem::file_size(path, failed);
    if (failed) {
        result.problem = "cannot be read: " + failed.message();
        return result;
    }
    // Tested before loading, so an oversized file never gets into memory. Exactly 65536 bytes
    // still pass.
    if (size > provenanceSizeLimit) {
        result.problem = "holds " + std::to_string(size) + " bytes, more than a provenance file can";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has its fail bit set without end of file, which ends here.
    if (!in && !in.eof()) {
        result.problem = "cannot be read";
        return result;
    }
    // The last argument turns exceptions off: bad syntax gives a discarded value, tested next.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        result.problem = "is not a JSON object";
        return result;
    }
    Provenance& p = result.provenance;
    // Gives null for a missing key, so each check below handles missing and wrongly typed
    // together. The pointers lead into j and hold only while it lives unchanged.
    auto field = [&j](const char* name) -> const nlohmann::json* {
        const auto at = j.find(name);
        return at == j.end() ? nullptr : &*at;
    };
    const nlohmann::json* photograph = field("photograph");
    const nlohmann::json* height = field("height");
    const nlohmann::json* direction = field("direction");
    const nlohmann::json* wedgeType = field("wedgeType");
    const nlohmann::json* corners = field("corners");
    if (photograph == nullptr || !photograph->is_string()) {
        result.problem = "names no photograph";
        return result;
    }
    if (height == nullptr || !wholeIn(*height, 1, 32767)) {
        result.problem = "holds no height from 1 to 32767";
        return result;
    }
    if (wedgeType == nullptr || !wedgeType->is_number_integer() || !isWedgeType(wedgeType->get<int>())) {
        result.problem = "holds no wedge type 5 or 9";
        return result;
    }
    bool directionKnown = false;
    if (direction != nullptr && direction->is_string()) {
        for (const DirectionName& d : directionNames) {
            if (direction->get<std::string>() == d.name) {
                // p is filled while later checks can still fail, so the provenance may be used
                // only when found is read.
                p.direction = d.key;
                directionKnown = true;
            }
        }
    }
    if (!directionKnown) {
        result.problem = "names no direction (horizontal, vertical or slant45)";
        return result;
    }
    if (corners == nullptr || !corners->is_array() || corners->size() != 4) {
        result.problem = "holds no four corners";
        return result;
    }
    for (std::size_t i = 0; i < 4; ++i) {
        const nlohmann::json& corner = (*corners)[i];
        // The bounds are those of std::int16_t, the type of the selection's fields. The size test
        // must precede the access to corner[0] and corner[1].
        if (!corner.is_array() || corner.size() != 2 || !wholeIn(corner[0], -32768, 32767) ||
            !wholeIn(corner[1], -32768, 32767)) {
            result.problem = "holds a corner that is not two whole numbers";
            return result;
        }
        p.corners[i] = {corner[0].get<int>(), corner[1].get<int>()};
    }
    p.photograph = photograph->get<std::string>();
    p.height = height->get<int>();
    p.wedgeType = wedgeType->get<int>();
    result.found = ProvenanceFound::read;
    return result;
}

void applyProvenance(const Catalogue& catalogue, const Provenance& provenance, MeasuringView& view) {
    // The file holds the number of the type and not its text, so the item is looked up in the
    // current catalogue. The at call throws if the index is out of range.
    view.setWedgeTypeText(catalogue.wedgeItems.at(wedgeTypeItem(provenance.wedgeType)));
    view.setDirectionText(catalogue.text(provenance.direction));
    view.setHeightText(std::to_string(provenance.height));
}

}  // namespace lumik
