// report.html of a lens test: one page that needs nothing beside it. The pictures are inlined as data
// URIs, the plots are inline SVG, and the one script, a click that shows a picture full size, is in
// the page itself.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "cli/series_report.h"

namespace lumik::cli {
namespace {

using Json = nlohmann::ordered_json;

// Covers the characters that could end element text or a quoted attribute, so the result fits in
// both. Apply it once per text: an ampersand that already begins an entity would be escaped again.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// The result is already escaped, ready to be written into the page or a plot's axis label.
std::string text(const Catalogue& catalogue, MessageKey key) { return escaped(catalogue.text(key)); }

// Holds the plain values: svgPlot takes the logarithm of an f-number and escapes the tip when it
// draws.
struct PlotPoint {
    double x = 0;
    double y = 0;
    bool hollow = false;  // a value with flags
    std::string tip;      // the point's tooltip: photograph, value, flags
};

// Gets one colour, chosen by its position in Plot::series, and one legend line. The name is plain
// text, escaped when drawn.
struct PlotSeries {
    std::string name;
    std::vector<PlotPoint> points;
};

// The axis labels go into the SVG unchanged, so they must come escaped, unlike series names and
// tips. At least one point is needed, since the axis ranges are taken from the points; the plot
// builders below return or skip before drawing an empty plot.
struct Plot {
    std::string xLabel;
    std::string yLabel;
    std::vector<PlotSeries> series;
    bool joined = false;    // each series drawn as a line through its points, in x order
    bool diagonal = false;  // both axes on one scale with the line y = x: equal values lie on it
    // The f-numbers must be above zero, because their logarithm is plotted.
    bool apertureAxis = false;  // x is an f-number: a scale in stops, a tick at each aperture met
};

// Series colours that stay apart for the common kinds of colour blindness.
constexpr const char* colours[] = {"#0072b2", "#d55e00", "#009e73", "#cc79a7", "#e69f00", "#56b4e9", "#000000", "#f0e442"};

// Round steps for an axis from low to high, about five of them.
std::vector<double> niceTicks(double low, double high) {
    // An empty, reversed or endless range gets no ticks; this also keeps zero and negative numbers
    // out of log10.
    if (!std::isfinite(low) || !std::isfinite(high) || !(high > low)) return {};
    // From 930 to 1290 the raw step is 72 and the power 10; the factors try 10, 20, 25 and 50
    // before 100 is large enough, which gives ticks at 1000, 1100 and 1200.
    const double raw = (high - low) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = factor * power;
        if (step >= raw) break;
    }
    std::vector<double> ticks;
    // The small slack keeps a last tick that rounding has pushed just past high. The cap of 12
    // ends the loop even if a step were too small to change t.
    for (double t = std::ceil(low / step) * step; t <= high + step * 1e-9 && ticks.size() < 12; t += step) ticks.push_back(t);
    return ticks;
}

// Works in two passes: the points first set the axis ranges, then everything is drawn through px
// and py. SVG paints later elements over earlier ones, so the frame and grid come first, then the
// diagonal, then the lines and points.
std::string svgPlot(const Plot& plot) {
    // The right margin is the widest because the legend stands in it. The plot area comes to 640 -
    // 64 - 180 = 396 by 380 - 16 - 48 = 316.
    constexpr double width = 640, height = 380, left = 64, right = 180, top = 16, bottom = 48;
    const double plotWidth = width - left - right, plotHeight = height - top - bottom;
    // The ranges start inside out, so the first point sets both ends.
    double xLow = INFINITY, xHigh = -INFINITY, yLow = INFINITY, yHigh = -INFINITY;
    std::vector<double> apertures;
    for (const PlotSeries& series : plot.series) {
        for (const PlotPoint& p : series.points) {
            // Equal steps in stops become equal distances: f/2 lies at 1, f/2.8 at about 1.5 and
            // f/4 at 2.
            const double x = plot.apertureAxis ? std::log2(p.x) : p.x;
            xLow = std::min(xLow, x);
            xHigh = std::max(xHigh, x);
            yLow = std::min(yLow, p.y);
            yHigh = std::max(yHigh, p.y);
            // An aperture used in several photographs or series is kept once, so it gets one tick.
            if (plot.apertureAxis && std::find(apertures.begin(), apertures.end(), p.x) == apertures.end()) apertures.push_back(p.x);
        }
    }
    if (plot.diagonal) {
        // Both axes take the joint range, so the line y = x runs from corner to corner: x from
        // 1000 to 1400 and y from 900 to 1300 give 900 to 1400 on both. The widening below then
        // uses equal figures for both and keeps them equal.
        xLow = yLow = std::min(xLow, yLow);
        xHigh = yHigh = std::max(xHigh, yHigh);
    }
    // Room around the points; a single value still gets an axis.
    auto widen = [](double& low, double& high, double least) {
        // Adds 8 % of the range at each end, but no less than the given least. A lone value of
        // 1200 has no range, so it gets 60 each way, 1140 to 1260; without that px and py would
        // divide by zero.
        const double pad = std::max((high - low) * 0.08, least);
        low -= pad;
        high += pad;
    };
    // On the aperture axis 0.25 is half a stop, as a whole stop is 0.5 in log2 of the f-number.
    widen(xLow, xHigh, plot.apertureAxis ? 0.25 : std::max(1.0, std::abs(xLow) * 0.05));
    widen(yLow, yHigh, std::max(1.0, std::abs(yLow) * 0.05));
    auto px = [&](double x) { return left + (x - xLow) / (xHigh - xLow) * plotWidth; };
    // SVG counts y downwards, so the value is taken off the bottom edge: yLow lands at 332 and
    // yHigh at 16.
    auto py = [&](double y) { return top + plotHeight - (y - yLow) / (yHigh - yLow) * plotHeight; };
    // Coordinates are cut to a tenth of a pixel, which keeps long fractions out of the page.
    auto n = [](double v) { return shortNumber(std::round(v * 10) / 10); };
    std::ostringstream svg;
    svg << "<svg width=\"" << width << "\" height=\"" << height << "\" viewBox=\"0 0 "
        << width << " " << height << "\" font-size=\"12\" font-family=\"sans-serif\">\n";
    svg << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << plotWidth << "\" height=\"" << plotHeight
        << "\" fill=\"#fff\" stroke=\"#888\"/>\n";
    const std::vector<double> yTicks = niceTicks(yLow, yHigh);
    for (double t : yTicks) {
        // The label's baseline sits 4 below the grid line so that the middle of the 12 px digits
        // meets it.
        svg << "<line x1=\"" << left << "\" x2=\"" << left + plotWidth << "\" y1=\"" << n(py(t)) << "\" y2=\"" << n(py(t))
            << "\" stroke=\"#e4e4e4\"/><text x=\"" << left - 6 << "\" y=\"" << n(py(t) + 4) << "\" text-anchor=\"end\">"
            << shortNumber(t) << "</text>\n";
    }
    std::sort(apertures.begin(), apertures.end());
    std::vector<std::pair<double, std::string>> xTicks;
    if (plot.apertureAxis) {
        // The tick stands at the exact f-number and only the label is rounded, so 2.828 is marked
        // f/2.8 at its true place.
        for (double a : apertures) xTicks.emplace_back(std::log2(a), "f/" + shortNumber(std::round(a * 10) / 10));
    } else {
        for (double t : niceTicks(xLow, xHigh)) xTicks.emplace_back(t, shortNumber(t));
    }
    for (const auto& [x, label] : xTicks) {
        svg << "<line x1=\"" << n(px(x)) << "\" x2=\"" << n(px(x)) << "\" y1=\"" << top << "\" y2=\"" << top + plotHeight
            << "\" stroke=\"#e4e4e4\"/><text x=\"" << n(px(x)) << "\" y=\"" << top + plotHeight + 16
            << "\" text-anchor=\"middle\">" << escaped(label) << "</text>\n";
    }
    // The y label is moved to the middle of the left edge before it is turned, so it turns about
    // its own centre and reads upwards.
    svg << "<text x=\"" << left + plotWidth / 2 << "\" y=\"" << height - 8 << "\" text-anchor=\"middle\">" << plot.xLabel
        << "</text>\n<text transform=\"translate(14," << top + plotHeight / 2 << ") rotate(-90)\" text-anchor=\"middle\">"
        << plot.yLabel << "</text>\n";
    if (plot.diagonal) {
        // xLow and xHigh serve as y values too, which holds only because the two ranges were made
        // equal above.
        svg << "<line x1=\"" << n(px(xLow)) << "\" y1=\"" << n(py(xLow)) << "\" x2=\"" << n(px(xHigh)) << "\" y2=\""
            << n(py(xHigh)) << "\" stroke=\"#aaa\" stroke-dasharray=\"4 4\"/>\n";
    }
    for (std::size_t s = 0; s < plot.series.size(); ++s) {
        // There are eight colours, so a ninth series takes the first one again.
        const char* colour = colours[s % std::size(colours)];
        std::vector<PlotPoint> points = plot.series[s].points;
        // Sorts a copy, so that the line runs from left to right whatever order the photographs
        // came in. Sorting by the plain f-number is enough because the logarithm keeps the order;
        // equal apertures stay in the order given.
        std::stable_sort(points.begin(), points.end(), [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
        auto xOf = [&](const PlotPoint& p) { return px(plot.apertureAxis ? std::log2(p.x) : p.x); };
        // One point makes no line and is shown by its circle alone.
        if (plot.joined && points.size() > 1) {
            svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1.5\" points=\"";
            for (const PlotPoint& p : points) svg << n(xOf(p)) << "," << n(py(p.y)) << " ";
            svg << "\"/>\n";
        }
        // Drawn after the line, so the white fill of a flagged point covers the line beneath it.
        // The title element is what a browser shows as the tooltip.
        for (const PlotPoint& p : points) {
            svg << "<circle cx=\"" << n(xOf(p)) << "\" cy=\"" << n(py(p.y)) << "\" r=\"4.5\" stroke=\"" << colour
                << "\" stroke-width=\"2\" fill=\"" << (p.hollow ? "#fff" : colour) << "\"" << (p.hollow ? " class=\"flagged\"" : "")
                << "><title>" << escaped(p.tip) << "</title></circle>\n";
        }
        // Legend rows are 18 apart beside the plot: the first series at 24, the second at 42.
        const double y = top + 8 + 18.0 * static_cast<double>(s);
        svg << "<circle cx=\"" << left + plotWidth + 16 << "\" cy=\"" << y << "\" r=\"4.5\" fill=\"" << colour
            << "\"/><text x=\"" << left + plotWidth + 26 << "\" y=\"" << y + 4 << "\">" << escaped(plot.series[s].name)
            << "</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

// Returns the first wedge of that name, or null when the photograph has none. The pointer leads
// into photograph.wedges and holds only while that list is unchanged.
const Json* wedgeNamed(const SeriesPhotograph& photograph, const std::string& name) {
    for (const Json& wedge : photograph.wedges) {
        if (wedge.value("wedge", "") == name) return &wedge;
    }
    return nullptr;
}

// A chart without a photo field gives an empty name rather than an exception.
std::string photoOf(const SeriesPhotograph& photograph) { return photograph.chart.value("photo", ""); }

// A point's tooltip: the photograph, what is plotted, and the flags of a flagged value.
std::string tipOf(const SeriesPhotograph& photograph, const std::string& what, const std::string& flags) {
    // Gives plain text such as "a.jpg: f/8, 1250 (flags)"; svgPlot escapes it.
    return photoOf(photograph) + ": " + what + (flags.empty() ? "" : " (" + flags + ")");
}

// Photographs with the same result share one series in a plot. The focal length is rounded to a
// tenth, so 49.97 and 50.02 mm fall together as 50 mm, while a zoom used at 24 and 70 mm gives two
// series. The camera plays no part.
std::string seriesName(const Catalogue& catalogue, const PhotoFacts& facts) {
    std::string name = facts.lens.value_or(std::string(catalogue.text(MessageKey::reportUnnamedLens)));
    if (facts.focalLengthMm) name += ", " + shortNumber(std::round(*facts.focalLengthMm * 10) / 10) + " mm";
    return name;
}

// Makes one plot per wedge name, with a line for each lens and focal length.
std::string aperturePlots(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    std::ostringstream html;
    bool anyAperture = false;
    for (const std::string& wedgeName : wedgeNames(series)) {
        Plot plot;
        plot.xLabel = text(catalogue, MessageKey::reportAxisAperture);
        plot.yLabel = text(catalogue, MessageKey::reportAxisValue);
        plot.joined = true;
        plot.apertureAxis = true;
        // Keeps positions instead of pointers, because push_back may move the series already in
        // the plot.
        std::map<std::string, std::size_t> seriesAt;
        for (const SeriesPhotograph& photograph : series) {
            const Json* wedge = wedgeNamed(photograph, wedgeName);
            const std::optional<double> value = wedge ? wedgeValue(*wedge) : std::nullopt;
            // A photograph counts only with both a value and an f-number. A missing wedge has no
            // value, so wedge is not null past this line.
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
        // A wedge without a usable photograph gets neither heading nor plot; the note after the
        // loop appears only when that is so for every wedge.
        if (plot.series.empty()) continue;
        anyAperture = true;
        html << "<h3>" << escaped(filledText(catalogue.text(MessageKey::reportPlotAperture), {wedgeName})) << "</h3>\n"
             << svgPlot(plot);
    }
    if (!anyAperture) html << "<p class=\"note\">" << text(catalogue, MessageKey::reportNoAperture) << "</p>\n";
    return html.str();
}

// Sets the vertical wedge against the horizontal one of the same photograph, so a point off the
// diagonal shows the two differ.
std::string axesPlot(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    Plot plot;
    plot.xLabel = text(catalogue, MessageKey::reportAxisHorizontal);
    plot.yLabel = text(catalogue, MessageKey::reportAxisVertical);
    plot.diagonal = true;
    // Pairs V5 with H5 and V9 with H9, each pair as a series of its own.
    for (const char* lines : {"5", "9"}) {
        PlotSeries pairs{std::string("V") + lines + " / H" + lines, {}};
        for (const SeriesPhotograph& photograph : series) {
            const Json* vertical = wedgeNamed(photograph, std::string("V") + lines);
            const Json* horizontal = wedgeNamed(photograph, std::string("H") + lines);
            // A pair needs both values; one alone has no place on the plot.
            if (!vertical || !horizontal || !wedgeValue(*vertical) || !wedgeValue(*horizontal)) continue;
            std::string flags = flagMessages(*vertical);
            const std::string more = flagMessages(*horizontal);
            // The separator goes in only when both wedges have flags. A flag on either one makes
            // the point hollow.
            flags += (flags.empty() || more.empty() ? "" : "; ") + more;
            const double v = *wedgeValue(*vertical), h = *wedgeValue(*horizontal);
            // The horizontal value is x: V5 at 1200 and H5 at 1100 give the point (1100, 1200),
            // above the diagonal.
            pairs.points.push_back({h, v, !flags.empty(),
                                    tipOf(photograph, "V" + std::string(lines) + " " + shortNumber(v) + ", H" + lines + " " + shortNumber(h), flags)});
        }
        // A pair without points is left out, so it takes no legend line, and a plot with no series
        // at all becomes the note below.
        if (!pairs.points.empty()) plot.series.push_back(std::move(pairs));
    }
    if (plot.series.empty()) return "<p class=\"note\">" + text(catalogue, MessageKey::reportNoPairs) + "</p>\n";
    return svgPlot(plot);
}

// Compares the centre mean with the corners mean, grouped by lens and focal length as in
// aperturePlots. Points below the diagonal have corners lower than the centre.
std::string cornersPlot(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    Plot plot;
    plot.xLabel = text(catalogue, MessageKey::reportAxisCentre);
    plot.yLabel = text(catalogue, MessageKey::reportAxisCorners);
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
        // These points are drawn filled: they stand for means, and no wedge flags are passed on to
        // them.
        plot.series[seriesAt[name]].points.push_back(
            {*means.centre, *means.corners, false, tipOf(photograph, shortNumber(*means.centre) + ", " + shortNumber(*means.corners), "")});
    }
    if (plot.series.empty()) return "<p class=\"note\">" + text(catalogue, MessageKey::reportNoCorners) + "</p>\n";
    return svgPlot(plot);
}

// A missing value leaves the cell empty, so it cannot be taken for a zero.
std::string optionalCell(const std::optional<double>& value) { return value ? shortNumber(*value) : std::string(); }

std::string summaryTable(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    // The header and each row walk this one list, which keeps the wedge columns in line.
    const std::vector<std::string> names = wedgeNames(series);
    std::ostringstream html;
    html << "<table>\n<tr>";
    // These nine headings must stay in the same order as the nine cells written at the start of
    // each row.
    for (MessageKey key : {MessageKey::chartColumnPhotograph, MessageKey::reportColumnCamera, MessageKey::reportColumnLens,
                           MessageKey::reportColumnFocalLength, MessageKey::reportColumnAperture, MessageKey::reportColumnIso,
                           MessageKey::reportColumnExposure, MessageKey::reportColumnChartHeight, MessageKey::reportColumnFraming}) {
        html << "<th>" << text(catalogue, key) << "</th>";
    }
    for (const std::string& name : names) html << "<th>" << escaped(name) << "</th>";
    html << "<th>" << text(catalogue, MessageKey::reportColumnCentreMean) << "</th><th>"
         << text(catalogue, MessageKey::reportColumnCornersMean) << "</th></tr>\n";
    for (std::size_t i = 0; i < series.size(); ++i) {
        const SeriesPhotograph& photograph = series[i];
        const PhotoFacts& facts = photograph.facts;
        const Json& chart = photograph.chart;
        // A field that is missing or not a number gives an empty cell instead of an exception.
        auto number = [&chart](const char* key) {
            const auto at = chart.find(key);
            return at != chart.end() && at->is_number() ? shortNumber(at->get<double>()) : std::string();
        };
        // The link counts from 1 and matches the figure ids made in pictures(), which walks the
        // same series in the same order.
        html << "<tr><td><a href=\"#photo-" << i + 1 << "\">" << escaped(photoOf(photograph)) << "</a></td><td>"
             << escaped(facts.camera().value_or("")) << "</td><td>" << escaped(facts.lens.value_or("")) << "</td><td>"
             << optionalCell(facts.focalLengthMm) << "</td><td>" << optionalCell(facts.fNumber) << "</td><td>"
             << (facts.iso ? std::to_string(*facts.iso) : std::string()) << "</td><td>" << optionalCell(facts.exposureSeconds)
             << "</td><td>" << number("chartHeight") << "</td><td>" << number("framing") << "</td>";
        for (const std::string& name : names) {
            // A photograph without this wedge still gets its cell, left empty; skipping it would
            // shift the later columns.
            const Json* wedge = wedgeNamed(photograph, name);
            const std::string flags = wedge ? flagMessages(*wedge) : std::string();
            if (flags.empty()) {
                html << "<td>";
            } else {
                // The flag messages go into the title attribute, so they show when the pointer
                // rests on the cell.
                html << "<td class=\"flagged\" title=\"" << escaped(flags) << "\">";
            }
            html << (wedge ? escaped(wedgeValueText(catalogue, *wedge)) : std::string()) << "</td>";
        }
        const SeriesMeans means = meansOf(photograph);
        html << "<td>" << optionalCell(means.centre) << "</td><td>" << optionalCell(means.corners) << "</td></tr>\n";
    }
    html << "</table>\n";
    return html.str();
}

std::string pictures(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    std::ostringstream html;
    html << "<p class=\"note\">" << text(catalogue, MessageKey::reportEnlarge) << "</p>\n<div class=\"pictures\">\n";
    for (std::size_t i = 0; i < series.size(); ++i) {
        const SeriesPhotograph& photograph = series[i];
        const PhotoFacts& facts = photograph.facts;
        // The figure is written even when there is no picture to show, so the link in the table
        // has its target.
        html << "<figure id=\"photo-" << i + 1 << "\">";
        if (!photograph.picture.empty()) {
            // The page's one script: a click shows the picture at its own size, another puts it back.
            html << "<img class=\"thumb\" alt=\"" << escaped(photoOf(photograph))
                 << "\" onclick=\"this.classList.toggle('full')\" src=\"" << pngDataUri(photograph.picture) << "\">";
        }
        std::string caption = photoOf(photograph);
        // Facts that are missing are passed over together with their separator, so the caption has
        // no gaps.
        for (const std::optional<std::string>& part :
             {facts.camera(), facts.lens, facts.focalLengthMm ? std::optional(shortNumber(*facts.focalLengthMm) + " mm") : std::nullopt,
              facts.fNumber ? std::optional("f/" + shortNumber(*facts.fNumber)) : std::nullopt,
              facts.iso ? std::optional("ISO " + std::to_string(*facts.iso)) : std::nullopt, facts.date}) {
            if (part) caption += " · " + *part;
        }
        // The caption is built from plain text and escaped once here, as a whole.
        html << "<figcaption>" << escaped(caption) << "</figcaption></figure>\n";
    }
    html << "</div>\n";
    return html.str();
}

}  // namespace

// Puts the sections together in page order. Each helper returns finished markup that is already
// escaped, so only texts filled in here need escaped().
std::string reportHtml(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    std::ostringstream html;
    // The language sets only the lang attribute; the words come from the catalogue. The style
    // rules depend on class names written by the functions above (flagged, note, pictures, thumb)
    // and on full, which the click toggles. They also left-align the first three table columns by
    // position, so a new column among those needs a change here.
    html << "<!DOCTYPE html>\n<html lang=\"" << (catalogue.language == Language::japanese ? "ja" : "en")
         << "\">\n<head>\n<meta charset=\"utf-8\">\n<title>" << text(catalogue, MessageKey::reportTitle) << "</title>\n<style>\n"
         << "body{font-family:sans-serif;margin:1.5em;color:#222}\n"
         << "table{border-collapse:collapse;font-size:13px}th,td{border:1px solid #ccc;padding:3px 6px;text-align:right}\n"
         << "th{background:#f2f2f2}td:first-child,td:nth-child(2),td:nth-child(3){text-align:left}\n"
         << "td.flagged{color:#b35c00;font-style:italic;text-decoration:underline dotted}\n"
         << ".note{color:#555}.pictures{display:flex;flex-wrap:wrap;gap:12px}figure{margin:0;max-width:320px}\n"
         << "figcaption{font-size:12px}img.thumb{width:320px;cursor:zoom-in}\n"
         << "img.thumb.full{position:fixed;top:0;left:0;width:auto;max-width:none;max-height:none;z-index:9;"
         << "box-shadow:0 0 0 100vmax rgba(0,0,0,.6);cursor:zoom-out}\n"
         << "</style>\n</head>\n<body>\n<h1>" << text(catalogue, MessageKey::reportTitle) << "</h1>\n<p>"
         << escaped(filledText(catalogue.text(MessageKey::reportCount), {std::to_string(series.size())})) << "</p>\n<h2>"
         << text(catalogue, MessageKey::reportSummary) << "</h2>\n"
         << summaryTable(catalogue, series) << "<h2>" << text(catalogue, MessageKey::reportPlots) << "</h2>\n<p class=\"note\">"
         << text(catalogue, MessageKey::reportFlaggedPoint) << "</p>\n"
         << aperturePlots(catalogue, series) << "<h3>" << text(catalogue, MessageKey::reportPlotAxes) << "</h3>\n"
         << axesPlot(catalogue, series) << "<h3>" << text(catalogue, MessageKey::reportPlotCorners) << "</h3>\n"
         << cornersPlot(catalogue, series) << "<h2>" << text(catalogue, MessageKey::reportPhotographs) << "</h2>\n"
         << pictures(catalogue, series) << "</body>\n</html>\n";
    return html.str();
}

}  // namespace lumik::cli
