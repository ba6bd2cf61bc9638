// The plots of a lens test: each wedge's value against the aperture (one line per lens and focal
// length), vertical against horizontal, the centre's mean against the corners' mean. The page draws
// them as SVG, the series window with its painter, both from these points and this frame.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/series_report.h"

namespace lumik::report {

struct PlotPoint {
    double x = 0;
    double y = 0;
    bool hollow = false;  // a value with flags
    std::string tip;      // the point's tooltip: photograph, value, flags
};

struct PlotSeries {
    std::string name;
    std::vector<PlotPoint> points;
};

struct Plot {
    std::string title;
    std::string xLabel;
    std::string yLabel;
    std::vector<PlotSeries> series;
    bool joined = false;    // each series drawn as a line through its points, in x order
    bool diagonal = false;  // both axes on one scale with the line y = x: equal values lie on it
    bool apertureAxis = false;  // x is an f-number: a scale in stops, a tick at each aperture met
};

// The report's plots in the page's order. A group with nothing to plot has no plot; the note that
// says so is then the group's text.
struct ReportPlots {
    std::vector<Plot> aperture;  // one per wedge with a value at a known aperture
    std::optional<Plot> axes;
    std::optional<Plot> corners;
};
ReportPlots reportPlots(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series);

// Series colours that stay apart for the common kinds of colour blindness.
inline constexpr const char* plotColours[] = {"#0072b2", "#d55e00", "#009e73", "#cc79a7",
                                              "#e69f00", "#56b4e9", "#000000", "#f0e442"};

// Where a plot's axes run and their ticks: room around the points, one scale for both axes of a
// diagonal plot, stops on an aperture axis.
struct PlotFrame {
    double xLow = 0, xHigh = 1, yLow = 0, yHigh = 1;
    std::vector<std::pair<double, std::string>> xTicks;  // position on the x scale and its label
    std::vector<double> yTicks;
};
PlotFrame plotFrame(const Plot& plot);
// The room right of the plot for its legend: the page's 180 pixels, more for a long name (about 7
// pixels a character at the plots' 12-pixel type), so that no lens's name is cut off.
double legendWidth(const Plot& plot);
// A point's position on the x scale: the f-number in stops on an aperture axis.
double plotX(const Plot& plot, double x);

// The wedge line of a photograph's wedge by its name; none when it was not read.
const nlohmann::ordered_json* wedgeNamed(const SeriesPhotograph& photograph, const std::string& name);

}  // namespace lumik::report
