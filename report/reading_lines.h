// A chart reading as the JSON lines lumik chart --json prints: the chart line of a photograph and one
// line per wedge. The command line prints them, the lens test's report keeps them, and the windows'
// series reads its photographs into the same lines, so a series reads alike wherever it was read.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/chart/chart_reading.h"
#include "core/measurement/measure_state.h"
#include "core/measurement/trust.h"
#include "report/chart_annotation.h"
#include "text/catalogue.h"

namespace lumik::report {

// What a measurement showed, as the JSON of lumik measure gives it (without the file): the status,
// result and message boxes, the value and the rows of the scan, the flags of the checks.
nlohmann::ordered_json measuredJson(const Catalogue& catalogue, MessageKey status, const std::string& result,
                                    const std::vector<std::string>& messages, const MeasureState& state);
// Flags as JSON: code and message.
nlohmann::ordered_json flagsJson(const Catalogue& catalogue, const std::vector<TrustCode>& codes);

// The chart line's own fields: the photograph, and the located chart's height, framing and rotation
// with the wedges found and missing; a chart not found has nulls and every wedge asked for missing.
nlohmann::ordered_json chartLine(const Catalogue& catalogue, const std::string& photo, const chart::ChartReading& reading,
                                 const std::vector<std::string>& names);

// The reason of a chart not found whose shape was not searched at all, as the line's "reason".
void addShapeReason(const Catalogue& catalogue, const chart::ChartLocation& location, nlohmann::ordered_json& line);

// One wedge's line, with its value as the text table shows it (the resolution, or why there is none).
struct WedgeLine {
    nlohmann::ordered_json json;
    std::string value;
};
WedgeLine wedgeLine(const Catalogue& catalogue, const std::string& photo, const chart::ChartWedge& wedge);

// A wedge as the annotated picture draws it: its outline, its colour, its name and value.
AnnotatedWedge annotatedWedge(const Catalogue& catalogue, const chart::ChartWedge& wedge, const std::string& value);

// The line over the annotated picture of a chart found: its height, framing and rotation.
std::string chartHeadline(const Catalogue& catalogue, const chart::ChartLocation& location, int pictureHeight);

}  // namespace lumik::report
