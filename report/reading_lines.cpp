/*
 * Turns a chart reading into ordered JSON lines and into the texts drawn on an annotated picture.
 * The order of the assignments is the order of the printed fields, because ordered_json keeps keys
 * as they were inserted. measuredHead builds the nine fields shared by measuredJson and wedgeLine;
 * wedgeLine then puts the results of the family of cuts over them, so its steps must stay in that
 * order. Whether a wedge was cut and whether it has a value are separate questions, and the second
 * decides the text and the label.
 */
#include "report/reading_lines.h"

#include <cmath>
#include <cstdio>

#include "core/chart/axis_cut.h"
#include "core/chart/chart_model.h"
#include "core/chart/cut_family.h"
#include "core/measurement/wedge_geometry.h"
#include "report/series_report.h"

namespace lumik::report {
namespace {

using Json = nlohmann::ordered_json;

// Rounded to 4 decimals; a level that rounds to zero is 0, never -0.
double fourDecimals(float value) { return std::round(static_cast<double>(value) * 10000.0) / 10000.0 + 0.0; }

// To `parts` parts of one: dividing keeps 0.95 from printing as 0.9500000000000001.
double rounded(double value, double parts) { return std::round(value * parts) / parts + 0.0; }

std::string numberText(double value) { return std::to_string(static_cast<long long>(std::round(value))); }

// Keeps trailing zeros, so 0.5 at 3 decimals is "0.500". snprintf ends the text within the 64
// bytes, cutting a longer one.
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The box colour of the annotation for a wedge's shade.
WedgeOutcome annotationOutcome(chart::WedgeShade shade) {
    switch (shade) {
        case chart::WedgeShade::valued:
            return WedgeOutcome::measured;
        case chart::WedgeShade::flagged:
            return WedgeOutcome::flagged;
        // Leaves the switch for the return below it, which also covers a shade that is none of the
        // three.
        case chart::WedgeShade::noValue:
            break;
    }
    return WedgeOutcome::notMeasured;
}

// The fields of a measurement from its status to its noise level.
Json measuredHead(const Catalogue& catalogue, MessageKey status, const std::string& result,
                  const std::vector<std::string>& messages, const MeasureState& m) {
    Json j;
    j["status"] = std::string(catalogue.text(status));
    j["result"] = result;
    std::string message;
    for (const std::string& text : messages) {
        // The newline goes in once there is text before it: "a" and "b" give "a\nb", with none at
        // either end.
        message += (message.empty() ? "" : "\n") + text;
    }
    // The test is on the list, not on the joined text: no messages give null, while one empty
    // message gives "".
    j["message"] = messages.empty() ? Json(nullptr) : Json(message);
    j["resolution"] = m.resolutionShown ? Json(m.resolutionValue) : Json(nullptr);
    j["wedgeTop"] = m.wedgeTop;
    j["wedgeBottom"] = m.wedgeBottom;
    j["limitRow"] = m.limitRow;
    // The levels are floats. Widened to double, 0.1f is about 0.1000000015 and would print that
    // way; rounding brings it back to 0.1.
    j["whiteLevel"] = fourDecimals(m.whiteLevel);
    j["noiseLevel"] = fourDecimals(m.noiseLevel);
    return j;
}

}  // namespace

// Keeps the order and any repeats of the codes. Starting from Json::array() makes an empty list
// print as [] instead of null.
Json flagsJson(const Catalogue& catalogue, const std::vector<TrustCode>& codes) {
    Json flags = Json::array();
    for (TrustCode code : codes) {
        flags.push_back({{"code", trustCodeName(code)}, {"message", std::string(catalogue.text(trustMessage(code)))}});
    }
    return flags;
}

Json measuredJson(const Catalogue& catalogue, MessageKey status, const std::string& result,
                  const std::vector<std::string>& messages, const MeasureState& m) {
    Json j = measuredHead(catalogue, status, result, messages, m);
    Json rows = Json::object();
    for (int row = 0; row < m.lineEdges.rows(); ++row) {
        // Slots count from 1 to 10 and 0 marks an empty one. Only the zeros after the last filled
        // slot are dropped; those between stay, so that the position still tells the slot: 5, 0,
        // 9, 0, ... gives last = 3 and [5, 0, 9].
        int last = 0;
        for (int slot = 1; slot <= 10; ++slot) {
            if (m.lineEdges.at(slot, row) != 0) last = slot;
        }
        // A row without edges gets no key, so the row numbers in the object can have gaps.
        if (last == 0) continue;
        Json slots = Json::array();
        for (int slot = 1; slot <= last; ++slot) slots.push_back(m.lineEdges.at(slot, row));
        // Insertion order keeps the rows numeric; sorted as text, "10" would come before "9".
        rows[std::to_string(row)] = slots;
    }
    j["rows"] = rows;
    j["flags"] = flagsJson(catalogue, m.trustFlags);
    return j;
}

Json chartLine(const Catalogue& catalogue, const std::string& photo, const chart::ChartReading& reading,
               const std::vector<std::string>& names) {
    (void)catalogue;
    const chart::ChartLocation& location = reading.location;
    Json head;
    head["photo"] = photo;
    head["kind"] = "chart";
    // The same keys are written as for a chart that was found, so a reader can rely on them. The
    // names asked for are used just here; a found chart has its own missing list.
    if (!location.found) {
        head["chartHeight"] = nullptr;
        head["framing"] = nullptr;
        head["rotation"] = nullptr;
        head["found"] = Json::array();
        head["missing"] = names;
        return head;
    }
    head["chartHeight"] = rounded(location.chartHeight, 10);
    // The share of the picture's height that the chart fills: 2400 of 3000 gives 0.8.
    // pictureHeight must not be zero.
    head["framing"] = rounded(location.chartHeight / reading.pictureHeight, 1000);
    head["rotation"] = rounded(location.rotation, 100);
    head["found"] = reading.found;
    head["missing"] = reading.missing;
    return head;
}

void addShapeReason(const Catalogue& catalogue, const chart::ChartLocation& location, Json& line) {
    // The key "reason" is left out, not set to null, when there is nothing to explain.
    if (location.found || location.refusal == chart::ShapeRefusal::none) return;
    line["reason"] = std::string(catalogue.text(chart::shapeRefusalMessage(location.refusal)));
}

WedgeLine wedgeLine(const Catalogue& catalogue, const std::string& photo, const chart::ChartWedge& wedge) {
    const chart::WedgeBox& box = wedge.box;
    std::vector<std::string> notes;
    // The order is the wedge's own notes, the recut, then the short paper; the JSON list and the
    // "not measured" text both follow it.
    for (MessageKey note : wedge.notes) notes.emplace_back(catalogue.text(note));
    if (wedge.recut) notes.emplace_back(catalogue.text(wedge.recutNote));
    if (wedge.shortPaper) notes.emplace_back(catalogue.text(MessageKey::chartNoteShortPaper));
    const std::string select = numberText(box.select.x1) + "," + numberText(box.select.y1) + "," +
                               numberText(box.select.x2) + "," + numberText(box.select.y2);
    // Any direction but slant45 is named by the first of directionItems, which must therefore not
    // be empty.
    const std::string direction = box.direction == Direction::slant45 ? std::string(catalogue.text(MessageKey::dirSlant))
                                                                      : std::string(catalogue.directionItems.front());
    // Tells that a cut was made, not that it gave a value: a wedge can be ok and still have a null
    // resolution.
    const bool ok = wedge.cut != chart::WedgeCut::none;
    WedgeLine line;
    Json& j = line.json;
    j["photo"] = photo;
    j["kind"] = "wedge";
    j["wedge"] = box.name;
    j["lines"] = box.lines;
    j["direction"] = direction;
    j["select"] = select;
    j["invert"] = box.invert;
    // The axis cut is tested first, so a slanted box cut along its axis says "axis". Without a
    // cut, the field still follows the box's direction.
    j["cut"] = wedge.cut == chart::WedgeCut::axis ? "axis" : (box.direction == Direction::slant45 ? "slant45" : "upright");
    j["ok"] = ok;
    j["notes"] = notes;
    if (ok) {
        const chart::WedgeReading& reading = wedge.reading;
        // The measurement's fields without its rows (an object of a key a row, slow to build, that the
        // line leaves out); its flags are the family's.
        const Json measured = measuredHead(catalogue, reading.status, reading.result, reading.messages, reading.measure);
        for (const auto& [key, field] : measured.items()) j[key] = field;
        j["flags"] = flagsJson(catalogue, wedge.flags);
        // What the family of cuts adds: a value far outside the wedge's range is none, with its reason.
        if (wedge.outOfRange) {
            // Has to come after the loop that copies the measured fields, which would put the
            // number back. The key keeps its place in the line.
            j["resolution"] = nullptr;
            j["outOfRange"] = {{"value", *wedge.outOfRange},
                               {"range", {wedge.range[0], wedge.range[1]}},
                               {"message", chart::outOfRangeText(catalogue, wedge)}};
        }
        // Three states: "lower" for a lower bound, null for a plain value, and no key at all when
        // the wedge has no value.
        if (wedge.valued()) j["bound"] = wedge.lowerBound() ? Json("lower") : Json(nullptr);
        j["family"] = wedge.family;
        j["agreed"] = wedge.agreed;
        j["spread"] = wedge.spread ? Json::array({(*wedge.spread)[0], (*wedge.spread)[1]}) : Json(nullptr);
        // An axis cut off the pixel grid: the kernel, and how far the box was moved for its phase.
        const chart::ModelWedge* model = chart::chartModel().wedge(box.name);
        // The null test stands before axisCutKind because that call dereferences the model.
        if (wedge.cut == chart::WedgeCut::axis && model != nullptr && !chart::axisCutKind(*model, box).onGrid) {
            const chart::PixelPoint phase = chart::samplingPhase(wedge.member);
            j["axisSampling"] = {{"resampling", "softCubic"}, {"phase", {phase.x, phase.y}}};
        }
        // An averaged cut, which no drag reproduces: how it was cut.
        if (wedge.averaged > 1) j["averaged"] = wedge.averaged;
        line.value = wedge.valued()       ? chart::valueText(catalogue, wedge)
                     : wedge.outOfRange ? chart::outOfRangeText(catalogue, wedge)
                                        : wedge.unvaluedText();
    } else {
        // The same nine keys as measuredHead, in the same order; a field added there is needed
        // here too, or lines without a cut will lack it.
        for (const char* key : {"status", "result", "message", "resolution", "wedgeTop", "wedgeBottom", "limitRow",
                                "whiteLevel", "noiseLevel"}) {
            j[key] = nullptr;
        }
        // No cut, no family.
        j["family"] = 0;
        j["agreed"] = 0;
        j["spread"] = nullptr;
        std::string joined;
        for (const std::string& note : notes) joined += (joined.empty() ? "" : "; ") + note;
        line.value = "not measured: " + joined;
    }
    return line;
}

AnnotatedWedge annotatedWedge(const Catalogue& catalogue, const chart::ChartWedge& wedge, const std::string& value) {
    AnnotatedWedge drawn;
    for (std::size_t k = 0; k < 4; ++k) drawn.outline[k] = {wedge.box.outline[k].x, wedge.box.outline[k].y};
    drawn.outcome = annotationOutcome(wedge.shade());
    // The passed value is shown only for a wedge that has one; otherwise the label carries the
    // catalogue's "not measured" text.
    drawn.label = wedge.box.name + " " + (wedge.valued() ? value : std::string(catalogue.text(MessageKey::chartNotMeasured)));
    if (wedge.valued() && wedge.spread) {
        // The reading goes between the two numbers of the family's spread.
        drawn.spread = std::array<int, 3>{(*wedge.spread)[0], wedge.reading.measure.resolutionValue, (*wedge.spread)[1]};
    }
    return drawn;
}

std::string chartHeadline(const Catalogue& catalogue, const chart::ChartLocation& location, int pictureHeight) {
    return filledText(catalogue.text(MessageKey::chartHeadline),
                      {fixed(location.chartHeight, 1), fixed(location.chartHeight / pictureHeight, 3), fixed(location.rotation, 2)});
}

}  // namespace lumik::report
