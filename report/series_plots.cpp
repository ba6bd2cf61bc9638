/*
 * Turns the photographs of a series into plots as plain data (points, names, labels, ranges and
 * ticks) and leaves the drawing to the caller. reportPlots builds the plots; a renderer then asks
 * plotFrame for the axes, legendWidth for the legend's room and plotX for the place of a point.
 * Points keep their plain x value, and the logarithm of an aperture axis is taken when they are
 * placed. A photograph lacking a needed value adds no point, and a plot without points is not
 * returned.
 */
#include "report/series_plots.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace lumik::report {
namespace {

using Json = nlohmann::ordered_json;

// Round steps for an axis from low to high, about five of them.
std::vector<double> niceTicks(double low, double high) {
    // Also stops the ends of a plot without points, which are not finite. The negated comparison
    // rejects equal ends too.
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) return {};
    const double raw = (high - low) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    // Takes the first round step not below a fifth of the range: 310 to 930 gives raw 124 and
    // power 100, so 100 is too small and 200 is taken, with ticks at 400, 600 and 800.
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = factor * power;
        if (step >= raw) break;
    }
    std::vector<double> ticks;
    // The small allowance keeps a last tick that adding steps has pushed just past high. The count
    // is capped at 12.
    for (double t = std::ceil(low / step) * step; t <= high + step * 1e-9 && ticks.size() < 12; t += step) ticks.push_back(t);
    return ticks;
}

std::string photoOf(const SeriesPhotograph& photograph) { return photograph.chart.value("photo", ""); }

// A point's tooltip: the photograph, what is plotted, and the flags of a flagged value.
std::string tipOf(const SeriesPhotograph& photograph, const std::string& what, const std::string& flags) {
    return photoOf(photograph) + ": " + what + (flags.empty() ? "" : " (" + flags + ")");
}

// Also the key that groups points into one series, so a zoom gets a series per focal length.
// Rounding to 0.1 mm puts 23.96 and 24.04 together as 24 mm; photographs without a lens name share
// one label.
std::string seriesName(const Catalogue& catalogue, const PhotoFacts& facts) {
    std::string name = facts.lens.value_or(std::string(catalogue.text(MessageKey::reportUnnamedLens)));
    if (facts.focalLengthMm) name += ", " + shortNumber(std::round(*facts.focalLengthMm * 10) / 10) + " mm";
    return name;
}

std::vector<Plot> aperturePlots(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    std::vector<Plot> plots;
    for (const std::string& wedgeName : wedgeNames(series)) {
        Plot plot;
        plot.xLabel = std::string(catalogue.text(MessageKey::reportAxisAperture));
        plot.yLabel = std::string(catalogue.text(MessageKey::reportAxisValue));
        plot.joined = true;
        plot.apertureAxis = true;
        // Maps a name to its index in plot.series. An index stays good when the vector grows,
        // where a pointer would not. Series appear in the order they are first met.
        std::map<std::string, std::size_t> seriesAt;
        for (const SeriesPhotograph& photograph : series) {
            const Json* wedge = wedgeNamed(photograph, wedgeName);
            const std::optional<double> value = wedge ? wedgeValue(*wedge) : std::nullopt;
            // A value implies that wedge is not null, which the lines after this rely on.
            if (!value || !photograph.facts.fNumber) continue;
            const std::string name = seriesName(catalogue, photograph.facts);
            if (!seriesAt.count(name)) {
                seriesAt[name] = plot.series.size();
                plot.series.push_back({name, {}});
            }
            const std::string flags = flagMessages(*wedge);
            plot.series[seriesAt[name]].points.push_back(
                {*photograph.facts.fNumber, *value, !flags.empty(),
                 tipOf(photograph, "f/" + shortNumber(*photograph.facts.fNumber) + ", " + shortNumber(*value), flags)});
        }
        if (plot.series.empty()) continue;
        plot.title = filledText(catalogue.text(MessageKey::reportPlotAperture), {wedgeName});
        plots.push_back(std::move(plot));
    }
    return plots;
}

std::optional<Plot> axesPlot(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    Plot plot;
    plot.xLabel = std::string(catalogue.text(MessageKey::reportAxisHorizontal));
    plot.yLabel = std::string(catalogue.text(MessageKey::reportAxisVertical));
    plot.diagonal = true;
    for (const char* lines : {"5", "9"}) {
        PlotSeries pairs{std::string("V") + lines + " / H" + lines, {}};
        for (const SeriesPhotograph& photograph : series) {
            const Json* vertical = wedgeNamed(photograph, std::string("V") + lines);
            const Json* horizontal = wedgeNamed(photograph, std::string("H") + lines);
            // A pair needs both values from the same photograph; one alone gives no point.
            if (!vertical || !horizontal || !wedgeValue(*vertical) || !wedgeValue(*horizontal)) continue;
            std::string flags = flagMessages(*vertical);
            const std::string more = flagMessages(*horizontal);
            // The separator goes in only when both wedges have flags. A flag on either makes the
            // point hollow.
            flags += (flags.empty() || more.empty() ? "" : "; ") + more;
            const double v = *wedgeValue(*vertical), h = *wedgeValue(*horizontal);
            pairs.points.push_back({h, v, !flags.empty(),
                                    tipOf(photograph, "V" + std::string(lines) + " " + shortNumber(v) + ", H" + lines + " " + shortNumber(h), flags)});
        }
        // A pair of wedges without points is left out, so the legend does not name it.
        if (!pairs.points.empty()) plot.series.push_back(std::move(pairs));
    }
    if (plot.series.empty()) return std::nullopt;
    plot.title = catalogue.text(MessageKey::reportPlotAxes);
    return plot;
}

std::optional<Plot> cornersPlot(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    Plot plot;
    plot.xLabel = std::string(catalogue.text(MessageKey::reportAxisCentre));
    plot.yLabel = std::string(catalogue.text(MessageKey::reportAxisCorners));
    plot.diagonal = true;
    std::map<std::string, std::size_t> seriesAt;
    for (const SeriesPhotograph& photograph : series) {
        const SeriesMeans means = meansOf(photograph);
        if (!means.centre || !means.corners) continue;
        const std::string name = seriesName(catalogue, photograph.facts);
        if (!seriesAt.count(name)) {
            seriesAt[name] = plot.series.size();
            plot.series.push_back({name, {}});
        }
        plot.series[seriesAt[name]].points.push_back(
            {*means.centre, *means.corners, false, tipOf(photograph, shortNumber(*means.centre) + ", " + shortNumber(*means.corners), "")});
    }
    if (plot.series.empty()) return std::nullopt;
    plot.title = catalogue.text(MessageKey::reportPlotCorners);
    return plot;
}

}  // namespace

// On a log2 scale each doubling of the f-number takes equal room: f/2 is at 1, f/4 at 2, f/8 at 3.
// x must be above zero there.
double plotX(const Plot& plot, double x) { return plot.apertureAxis ? std::log2(x) : x; }

// The pointer leads into photograph.wedges and lasts only while that list is unchanged. The first
// match wins; null means there is none.
const Json* wedgeNamed(const SeriesPhotograph& photograph, const std::string& name) {
    for (const Json& wedge : photograph.wedges) {
        if (wedge.value("wedge", "") == name) return &wedge;
    }
    return nullptr;
}

double legendWidth(const Plot& plot) {
    constexpr double least = 180, key = 36, perCharacter = 7;
    // An estimate from the length in bytes, so names outside ASCII get more room than they need.
    // 20 bytes give 176, raised to 180; 30 give 246.
    std::size_t longest = 0;
    for (const PlotSeries& series : plot.series) longest = std::max(longest, series.name.size());
    return std::max(least, key + perCharacter * static_cast<double>(longest));
}

PlotFrame plotFrame(const Plot& plot) {
    double xLow = INFINITY, xHigh = -INFINITY, yLow = INFINITY, yHigh = -INFINITY;
    std::vector<double> apertures;
    for (const PlotSeries& series : plot.series) {
        for (const PlotPoint& p : series.points) {
            const double x = plotX(plot, p.x);
            xLow = std::min(xLow, x);
            xHigh = std::max(xHigh, x);
            yLow = std::min(yLow, p.y);
            yHigh = std::max(yHigh, p.y);
            // Each aperture used becomes one tick, whatever the number of points at it.
            if (plot.apertureAxis && std::find(apertures.begin(), apertures.end(), p.x) == apertures.end()) apertures.push_back(p.x);
        }
    }
    if (plot.diagonal) {
        // Both axes get one common range, so that the diagonal means equal values.
        xLow = yLow = std::min(xLow, yLow);
        xHigh = yHigh = std::max(xHigh, yHigh);
    }
    // Room around the points; a single value still gets an axis.
    auto widen = [](double& low, double& high, double least) {
        // Pads each end by 8% of the range or by the least amount: 400 to 900 becomes 360 to 940.
        // A lone f/4 becomes 1.75 to 2.25, so the range never has zero width to divide by.
        const double pad = std::max((high - low) * 0.08, least);
        low -= pad;
        high += pad;
    };
    widen(xLow, xHigh, plot.apertureAxis ? 0.25 : std::max(1.0, std::abs(xLow) * 0.05));
    widen(yLow, yHigh, std::max(1.0, std::abs(yLow) * 0.05));
    std::sort(apertures.begin(), apertures.end());
    std::vector<std::pair<double, std::string>> xTicks;
    if (plot.apertureAxis) {
        // The place is the logarithm, but the label shows the f-number itself.
        for (double a : apertures) xTicks.emplace_back(std::log2(a), "f/" + shortNumber(std::round(a * 10) / 10));
    } else {
        for (double t : niceTicks(xLow, xHigh)) xTicks.emplace_back(t, shortNumber(t));
    }
    PlotFrame frame{xLow, xHigh, yLow, yHigh, std::move(xTicks), niceTicks(yLow, yHigh)};
    return frame;
}

ReportPlots reportPlots(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    // The last two have the same type, so swapping them would still compile.
    return {aperturePlots(catalogue, series), axesPlot(catalogue, series), cornersPlot(catalogue, series)};
}

}  // namespace lumik::report
