// report.html of a lens test: one page that needs nothing beside it. The pictures are inlined as data
// URIs, the plots are inline SVG, and the one script, a click that shows a picture full size, is in
// the page itself.
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "report/series_plots.h"

namespace lumik::report {
namespace {

using Json = nlohmann::ordered_json;

// Replaces the characters that HTML gives a meaning, in one pass over the input, so the ampersand
// of an entity just added is not replaced again: a<b becomes a&lt;b. Both kinds of quote are
// covered because the result also goes into attributes. Bytes of UTF-8 characters outside ASCII
// match no case and pass unchanged. Call it once per text; a second call would show the entities
// themselves.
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

// For catalogue messages without placeholders. A message with values to fill in is filled first
// and escaped afterwards, so that the values are escaped as well.
std::string text(const Catalogue& catalogue, MessageKey key) { return escaped(catalogue.text(key)); }

// Draws one plot as a self-contained SVG element. What is written later covers what came before,
// so the order is frame, grid, diagonal, lines, points and legend. The ranges and ticks come from
// plotFrame; this function just maps them to pixels.
std::string svgPlot(const Plot& plot) {
    constexpr double height = 380, left = 64, top = 16, bottom = 48;
    // The plot keeps its width; a long lens name widens the legend's room and the picture with it.
    const double right = legendWidth(plot), width = 460 + right;
    // The legend's width cancels out: the plot area is always 460 - 64 = 396 wide and 380 - 16 -
    // 48 = 316 high.
    const double plotWidth = width - left - right, plotHeight = height - top - bottom;
    const PlotFrame frame = plotFrame(plot);
    const double xLow = frame.xLow, xHigh = frame.xHigh, yLow = frame.yLow, yHigh = frame.yHigh;
    auto px = [&](double x) { return left + (x - xLow) / (xHigh - xLow) * plotWidth; };
    // SVG's y grows downwards, so the value is subtracted from the bottom edge: yLow lands at 332
    // and yHigh at 16.
    auto py = [&](double y) { return top + plotHeight - (y - yLow) / (yHigh - yLow) * plotHeight; };
    // Pixel positions are rounded to a tenth, which is finer than the eye can see and keeps the
    // page short.
    auto n = [](double v) { return shortNumber(std::round(v * 10) / 10); };
    std::ostringstream svg;
    svg << "<svg width=\"" << width << "\" height=\"" << height << "\" viewBox=\"0 0 "
        << width << " " << height << "\" font-size=\"12\" font-family=\"sans-serif\">\n";
    svg << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << plotWidth << "\" height=\"" << plotHeight
        << "\" fill=\"#fff\" stroke=\"#888\"/>\n";
    for (double t : frame.yTicks) {
        svg << "<line x1=\"" << left << "\" x2=\"" << left + plotWidth << "\" y1=\"" << n(py(t)) << "\" y2=\"" << n(py(t))
            << "\" stroke=\"#e4e4e4\"/><text x=\"" << left - 6 << "\" y=\"" << n(py(t) + 4) << "\" text-anchor=\"end\">"
            << shortNumber(t) << "</text>\n";
    }
    // Tick positions are already in axis units (log2 on an aperture axis), so they go to px
    // directly; passing them through plotX would take the logarithm twice.
    for (const auto& [x, label] : frame.xTicks) {
        svg << "<line x1=\"" << n(px(x)) << "\" x2=\"" << n(px(x)) << "\" y1=\"" << top << "\" y2=\"" << top + plotHeight
            << "\" stroke=\"#e4e4e4\"/><text x=\"" << n(px(x)) << "\" y=\"" << top + plotHeight + 16
            << "\" text-anchor=\"middle\">" << escaped(label) << "</text>\n";
    }
    // The vertical label is moved first and rotated second, so it turns about its own middle and
    // reads upwards.
    svg << "<text x=\"" << left + plotWidth / 2 << "\" y=\"" << height - 8 << "\" text-anchor=\"middle\">" << escaped(plot.xLabel)
        << "</text>\n<text transform=\"translate(14," << top + plotHeight / 2 << ") rotate(-90)\" text-anchor=\"middle\">"
        << escaped(plot.yLabel) << "</text>\n";
    // The line of equal values. It takes the x range for both coordinates, which works because
    // plotFrame gives both axes of a diagonal plot the same range.
    if (plot.diagonal) {
        svg << "<line x1=\"" << n(px(xLow)) << "\" y1=\"" << n(py(xLow)) << "\" x2=\"" << n(px(xHigh)) << "\" y2=\""
            << n(py(xHigh)) << "\" stroke=\"#aaa\" stroke-dasharray=\"4 4\"/>\n";
    }
    for (std::size_t s = 0; s < plot.series.size(); ++s) {
        // With more series than colours, the colours start again from the first.
        const char* colour = plotColours[s % std::size(plotColours)];
        // A sorted copy, since the photographs may come in any order and the line must run from
        // left to right. The stable sort leaves points of equal x in the order of the series.
        std::vector<PlotPoint> points = plot.series[s].points;
        std::stable_sort(points.begin(), points.end(), [](const PlotPoint& a, const PlotPoint& b) { return a.x < b.x; });
        // Points hold the plain x value, unlike the ticks, and need plotX before px: f/4 is placed
        // at 2.
        auto xOf = [&](const PlotPoint& p) { return px(plotX(plot, p.x)); };
        // A single point has nothing to join and gets its circle alone.
        if (plot.joined && points.size() > 1) {
            svg << "<polyline fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"1.5\" points=\"";
            for (const PlotPoint& p : points) svg << n(xOf(p)) << "," << n(py(p.y)) << " ";
            svg << "\"/>\n";
        }
        // Circles come after the line so that they cover it. A hollow one is filled with white,
        // not left transparent, or the line would show through. The title element gives the
        // tooltip.
        for (const PlotPoint& p : points) {
            svg << "<circle cx=\"" << n(xOf(p)) << "\" cy=\"" << n(py(p.y)) << "\" r=\"4.5\" stroke=\"" << colour
                << "\" stroke-width=\"2\" fill=\"" << (p.hollow ? "#fff" : colour) << "\"" << (p.hollow ? " class=\"flagged\"" : "")
                << "><title>" << escaped(p.tip) << "</title></circle>\n";
        }
        // One legend row each 18 pixels, starting at 24, so the third series (s = 2) is at 60. The
        // text starts 26 pixels right of the plot, inside the 36 that legendWidth keeps beside the
        // name.
        const double y = top + 8 + 18.0 * static_cast<double>(s);
        svg << "<circle cx=\"" << left + plotWidth + 16 << "\" cy=\"" << y << "\" r=\"4.5\" fill=\"" << colour
            << "\"/><text x=\"" << left + plotWidth + 26 << "\" y=\"" << y + 4 << "\">" << escaped(plot.series[s].name)
            << "</text>\n";
    }
    svg << "</svg>\n";
    return svg.str();
}

// A missing "photo" gives an empty name. chart must be a JSON object, because value() throws on
// other types.
std::string photoOf(const SeriesPhotograph& photograph) { return photograph.chart.value("photo", ""); }

std::string aperturePlots(const Catalogue& catalogue, const ReportPlots& plots) {
    std::ostringstream html;
    // These plots bring their own titles as headings; the headings of the other two plots are
    // written by writeReportHtml.
    for (const Plot& plot : plots.aperture) html << "<h3>" << escaped(plot.title) << "</h3>\n" << svgPlot(plot);
    if (plots.aperture.empty()) html << "<p class=\"note\">" << text(catalogue, MessageKey::reportNoAperture) << "</p>\n";
    return html.str();
}

// An absent plot leaves a sentence under its heading instead of an empty section.
std::string plotOrNote(const Catalogue& catalogue, const std::optional<Plot>& plot, MessageKey note) {
    return plot ? svgPlot(*plot) : "<p class=\"note\">" + text(catalogue, note) + "</p>\n";
}

std::string optionalCell(const std::optional<double>& value) { return value ? shortNumber(*value) : std::string(); }

// One row per photograph. The header and the rows are built separately and must agree: nine fixed
// columns, one for each name from wedgeNames, then the two means. A column added to one needs its
// cell in the other at the same place, and the style sheet's left-aligned first three columns
// depend on the order too.
std::string summaryTable(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    const std::vector<std::string> names = wedgeNames(series);
    std::ostringstream html;
    html << "<table>\n<tr>";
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
        // A chart that was not found has null in these fields, so the type is tested as well as
        // the key; either case gives an empty cell.
        auto number = [&chart](const char* key) {
            const auto at = chart.find(key);
            return at != chart.end() && at->is_number() ? shortNumber(at->get<double>()) : std::string();
        };
        // The link uses the position in the series, not the name, so photographs with equal names
        // keep separate targets. writePictures numbers its figures the same way, from 1, and must
        // walk the same list.
        html << "<tr><td><a href=\"#photo-" << i + 1 << "\">" << escaped(photoOf(photograph)) << "</a></td><td>"
             << escaped(facts.camera().value_or("")) << "</td><td>" << escaped(facts.lens.value_or("")) << "</td><td>"
             << optionalCell(facts.focalLengthMm) << "</td><td>" << optionalCell(facts.fNumber) << "</td><td>"
             << (facts.iso ? std::to_string(*facts.iso) : std::string()) << "</td><td>" << optionalCell(facts.exposureSeconds)
             << "</td><td>" << number("chartHeight") << "</td><td>" << number("framing") << "</td>";
        for (const std::string& name : names) {
            // Null when this photograph has no line for the wedge. The cell is still written,
            // empty, to keep later values under their own headings.
            const Json* wedge = wedgeNamed(photograph, name);
            const std::string flags = wedge ? flagMessages(*wedge) : std::string();
            if (flags.empty()) {
                html << "<td>";
            } else {
                // The flag messages become the cell's tooltip, and the class gives it the flagged
                // style.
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

// Written straight into the page: each picture's text is made and let go in turn.
void writePictures(std::ostream& html, const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    html << "<p class=\"note\">" << text(catalogue, MessageKey::reportEnlarge) << "</p>\n<div class=\"pictures\">\n";
    for (std::size_t i = 0; i < series.size(); ++i) {
        const SeriesPhotograph& photograph = series[i];
        const PhotoFacts& facts = photograph.facts;
        // The target of the summary table's link, written even when there is no picture, so the
        // link still leads to the caption.
        html << "<figure id=\"photo-" << i + 1 << "\">";
        const std::string png = pictureOf(photograph);
        if (!png.empty()) {
            // The page's one script: a click shows the picture at its own size, another puts it back.
            html << "<img class=\"thumb\" alt=\"" << escaped(photoOf(photograph))
                 << "\" onclick=\"this.classList.toggle('full')\" src=\"" << pngDataUri(png) << "\">";
        }
        // Collected as plain text and escaped once when written; escaping the parts here would do
        // it twice.
        std::string caption = photoOf(photograph);
        // Facts the photograph lacks are nullopt and are skipped with their separator, so a
        // caption can read "a.jpg · f/5.6 · ISO 100" without gaps.
        for (const std::optional<std::string>& part :
             {facts.camera(), facts.lens, facts.focalLengthMm ? std::optional(shortNumber(*facts.focalLengthMm) + " mm") : std::nullopt,
              facts.fNumber ? std::optional("f/" + shortNumber(*facts.fNumber)) : std::nullopt,
              facts.iso ? std::optional("ISO " + std::to_string(*facts.iso)) : std::nullopt, facts.date}) {
            if (part) caption += " · " + *part;
        }
        html << "<figcaption>" << escaped(caption) << "</figcaption></figure>\n";
    }
    html << "</div>\n";
}

}  // namespace

// Writes the page from top to bottom. The plots are computed first, while the large pictures are
// left to the end and go to the stream one by one.
void writeReportHtml(std::ostream& html, const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    const ReportPlots plots = reportPlots(catalogue, series);
    // The styles rely on class names set elsewhere in the page: flagged in summaryTable, note in
    // several places, pictures, thumb and full in writePictures. Rename them together. An enlarged
    // picture is fixed over the page, and its very wide shadow darkens the rest.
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
         << aperturePlots(catalogue, plots) << "<h3>" << text(catalogue, MessageKey::reportPlotAxes) << "</h3>\n"
         << plotOrNote(catalogue, plots.axes, MessageKey::reportNoPairs) << "<h3>" << text(catalogue, MessageKey::reportPlotCorners)
         << "</h3>\n" << plotOrNote(catalogue, plots.corners, MessageKey::reportNoCorners) << "<h2>" << text(catalogue, MessageKey::reportPhotographs) << "</h2>\n"
         ;
    writePictures(html, catalogue, series);
    html << "</body>\n</html>\n";
}

// Holds the whole page in memory, inlined pictures included; writeReportHtml does the same work
// without that when there is a stream to write to.
std::string reportHtml(const Catalogue& catalogue, const std::vector<SeriesPhotograph>& series) {
    std::ostringstream html;
    writeReportHtml(html, catalogue, series);
    return html.str();
}

}  // namespace lumik::report
