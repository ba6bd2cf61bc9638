#include "core/chart/chart_model.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <utility>

namespace lumik::chart {
namespace {

// Needs low and high already filled in. Points on an edge count as inside.
bool inside(const Shape& shape, Point p) {
    if (p.u < shape.low.u || p.u > shape.high.u || p.v < shape.low.v || p.v > shape.high.v) return false;
    // Convex and clockwise on the screen: the point lies right of (or on) every edge.
    const std::vector<Point>& corners = shape.corners;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % n];
        // The cross product is negative when p lies left of the edge. For the central square's top
        // edge, from (-0.05, -0.05) to (0.05, -0.05), a point at v = -0.06 gives 0.1 * -0.01 =
        // -0.001 and is outside. Corners listed the other way round would turn away the interior
        // instead.
        if ((b.u - a.u) * (p.v - a.v) - (b.v - a.v) * (p.u - a.u) < 0) {
            return false;
        }
    }
    return true;
}

bool onTick(const Tick& t, Point p) { return p.u >= t.min.u && p.u <= t.max.u && p.v >= t.min.v && p.v <= t.max.v; }

// `half` is half the side, and positive degrees turn clockwise on the screen because v runs down.
// The offsets keep the clockwise corner order that inside() needs; low and high are left for
// build() to set.
Shape square(std::string name, Point centre, double half, double degrees) {
    const double c = std::cos(degrees * std::numbers::pi / 180.0);
    const double s = std::sin(degrees * std::numbers::pi / 180.0);
    Shape shape{std::move(name), {}, true};
    const Point offsets[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (const Point& o : offsets) {
        shape.corners.push_back({centre.u + c * o.u - s * o.v, centre.v + s * o.u + c * o.v});
    }
    return shape;
}

// A convex polygon of the print, its corners put clockwise on the screen whatever order they came in.
Shape printedShape(std::vector<Point> corners) {
    double area = 0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Point& a = corners[i];
        const Point& b = corners[(i + 1) % corners.size()];
        area += a.u * b.v - b.u * a.v;
    }
    if (area < 0) std::reverse(corners.begin(), corners.end());
    return Shape{"printed", std::move(corners), false};
}

Shape printedRectangle(double u0, double v0, double u1, double v1) {
    return printedShape({{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
}

// The printed numerals: strokes of a seven-segment digit, as tall and as wide as the print's.
constexpr double numeralHeight = 0.019;
constexpr double digitWidth = 0.0126;
constexpr double narrowDigitWidth = 0.0063;  // a "1"
constexpr double digitGap = 0.005;
constexpr double strokeWidth = 0.0022;

// Appends the numeral `value` placed by its box: horizontally its right edge (align -1), centre (0)
// or left edge (+1) at u; vertically its centre (0) or top (+1) at v.
void addNumeral(std::vector<Shape>& marks, int value, double u, double v, int alignU, int alignV) {
    // Segments a to g: top, top right, bottom right, bottom, bottom left, top left, middle.
    static const char* const segments[10] = {"abcdef", "bc", "abged", "abgcd", "fgbc", "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"};
    const std::string digits = std::to_string(value);
    double width = -digitGap;
    for (char d : digits) width += (d == '1' ? narrowDigitWidth : digitWidth) + digitGap;
    double x = alignU < 0 ? u - width : alignU == 0 ? u - width / 2 : u;
    const double y = alignV > 0 ? v : v - numeralHeight / 2;
    const double h = numeralHeight, t = strokeWidth;
    for (char d : digits) {
        const double w = d == '1' ? narrowDigitWidth : digitWidth;
        for (const char* seg = segments[d - '0']; *seg; ++seg) {
            switch (*seg) {
            case 'a': marks.push_back(printedRectangle(x, y, x + w, y + t)); break;
            case 'b': marks.push_back(printedRectangle(x + w - t, y, x + w, y + h / 2 + t / 2)); break;
            case 'c': marks.push_back(printedRectangle(x + w - t, y + h / 2 - t / 2, x + w, y + h)); break;
            case 'd': marks.push_back(printedRectangle(x, y + h - t, x + w, y + h)); break;
            case 'e': marks.push_back(printedRectangle(x, y + h / 2 - t / 2, x + t, y + h)); break;
            case 'f': marks.push_back(printedRectangle(x, y, x + t, y + h / 2 + t / 2)); break;
            default: marks.push_back(printedRectangle(x, y + h / 2 - t / 2, x + w, y + h / 2 + t / 2)); break;
            }
        }
        x += w + digitGap;
    }
}

// The printed scale of an upright wedge. Its ticks stand at every `step` LW/PH on the side `side` of the axis
// (+1 right of it looking from the wide end towards the narrow end), the inner end of each
// `offset + spread / f` off the axis, `shift` further along than the model's frequency puts them;
// `length(f)` gives a tick's length. The numerals (f / 100) stand at the frequencies `numbered`
// picks, beyond the longest tick.
struct PrintedScale {
    const char* wedge;
    double step;
    int side;
    double offset;
    double spread;
    double shift;
    double (*length)(double f);
    bool (*numbered)(double f);
};

bool wholeHundred(double f) { return std::fmod(f + 1e-6, 100) < 1e-3; }
bool evenHundred(double f) { return std::fmod(f + 1e-6, 200) < 1e-3; }

void addScale(ChartModel& m, const PrintedScale& scale) {
    const ModelWedge& w = *m.wedge(scale.wedge);
    constexpr double thickness = 0.002;
    constexpr double longestTick = 0.0194;
    const bool vertical = std::abs(w.axis.v) > 0.5;
    const double last = w.narrowEnd == WedgeEnd::square ? w.end - scale.step / 2 : w.end;
    for (double f = w.start; f <= last + 1e-9; f += scale.step) {
        const double along = w.length * (f - w.start) / (w.end - w.start) + scale.shift;
        const double inner = scale.offset + scale.spread / f;
        const double outer = inner + scale.length(f);
        if (scale.length(f) > 0) {
            const double s = scale.side;
            m.printed.push_back(printedShape({w.at(along - thickness / 2, s * inner), w.at(along - thickness / 2, s * outer),
                                              w.at(along + thickness / 2, s * outer), w.at(along + thickness / 2, s * inner)}));
        }
        if (!scale.numbered(f)) continue;
        const int value = static_cast<int>(std::lround(f / 100));
        if (vertical) {
            constexpr double gap = 0.0095;
            const Point anchor = w.at(along, scale.side * (inner + longestTick + gap));
            addNumeral(m.printed, value, anchor.u, anchor.v, anchor.u < w.wide.u ? -1 : 1, 0);
        } else {
            constexpr double gap = 0.0063;
            const Point anchor = w.at(along, scale.side * (inner + longestTick + gap));
            addNumeral(m.printed, value, anchor.u, anchor.v, 0, 1);
        }
    }
}

// A corner bracket of the print: two strokes `size` long meeting in the corner given by right
// (+1) or left (-1) and bottom (+1) or top (-1) of its square.
void addBracket(ChartModel& m, double u0, double v0, int right, int bottom) {
    constexpr double size = 0.0243;
    constexpr double stroke = 0.0035;
    const double su = right > 0 ? u0 + size - stroke : u0;
    const double sv = bottom > 0 ? v0 + size - stroke : v0;
    m.printed.push_back(printedRectangle(su, v0, su + stroke, v0 + size));
    m.printed.push_back(printedRectangle(u0, sv, u0 + size, sv + stroke));
}

// The printed scale of a 45-degree wedge: a tick across the line's direction at every hundred from
// `from` to `to`, centred `offset + spread / f` off the axis on the side `side`, and its numeral
// (f / 100) centred further out.
void addSlantedScale(ChartModel& m, const char* name, int side, double offset, double spread, double from, double to) {
    const ModelWedge& w = *m.wedge(name);
    constexpr double thickness = 0.002;
    constexpr double tickLength = 0.015;
    constexpr double numeralBeyond = 0.0275;  // from the tick's centre to the numeral's
    constexpr double shift = 0.0015;
    for (double f = from; f <= to + 1e-9; f += 100) {
        const double along = w.length * (f - w.start) / (w.end - w.start) + shift;
        const double centre = offset + spread / f;
        const double inner = side * (centre - tickLength / 2), outer = side * (centre + tickLength / 2);
        m.printed.push_back(printedShape({w.at(along - thickness / 2, inner), w.at(along - thickness / 2, outer),
                                          w.at(along + thickness / 2, outer), w.at(along + thickness / 2, inner)}));
        const Point numeral = w.at(along, side * (centre + numeralBeyond));
        addNumeral(m.printed, static_cast<int>(std::lround(f / 100)), numeral.u, numeral.v, 0, 0);
    }
}

void addPrintedMarks(ChartModel& m) {
    // 5-line upright wedges: long ticks at whole hundreds, middle ones halfway, short ones between;
    // 9-line ones: long at even hundreds, shorter at odd ones.
    auto fiveLine = [](double f) {
        const double r = std::fmod(f + 1e-6, 100);
        return r < 1e-3 ? 0.0194 : std::abs(r - 50) < 1e-3 ? 0.0157 : 0.0068;
    };
    auto nineVertical = [](double f) { return evenHundred(f) ? 0.0194 : 0.0116; };
    auto nineHorizontal = [](double f) { return evenHundred(f) ? 0.0194 : 0.016; };
    addScale(m, {"V5", 25, 1, 0.0066, 5.12, 0.0015, fiveLine, wholeHundred});
    addScale(m, {"V9", 100, -1, 0.0044, 11.0, 0.0015, nineVertical, evenHundred});
    addScale(m, {"H5", 25, 1, 0.0066, 5.12, 0, fiveLine, wholeHundred});
    addScale(m, {"H9", 100, -1, 0.0044, 11.0, 0, nineHorizontal, evenHundred});
    addSlantedScale(m, "D9", -1, 0.0155, 11.34, 600, 900);
    addSlantedScale(m, "D5", 1, 0.0137, 5.2, 200, 500);
    // The corner brackets above and below the top bar and above the bottom bar.
    addBracket(m, -0.0849, -0.4030, 1, 1);
    addBracket(m, 0.0587, -0.4030, -1, 1);
    addBracket(m, -0.0849, -0.0975, 1, -1);
    addBracket(m, 0.0587, -0.0975, -1, -1);
    addBracket(m, -0.1655, 0.0830, 1, 1);
    addBracket(m, 0.1397, 0.0830, -1, 1);
}

ChartModel build() {
    ChartModel m;
    m.shapes.push_back({"central square", {{-0.05, -0.05}, {0.05, -0.05}, {0.05, 0.05}, {-0.05, 0.05}}, true});
    m.shapes.push_back({"top bar", {{-0.01, -0.39}, {0.04, -0.39}, {0.01, -0.09}, {-0.04, -0.09}}, true});
    m.shapes.push_back({"bottom bar", {{-0.15, 0.125}, {0.15, 0.155}, {0.15, 0.205}, {-0.15, 0.175}}, true});
    m.shapes.push_back({"diamond", {{0.30, -0.20}, {0.375, -0.125}, {0.30, -0.05}, {0.225, -0.125}}, true});
    for (double su : {-1.0, 1.0}) {
        for (double sv : {-1.0, 1.0}) {
            m.shapes.push_back(square("square", {su * 0.58, sv * 0.335}, 0.0375, 3.9));
            m.shapes.push_back(square("square", {su * 0.825, sv * 0.39}, 0.0375, 3.9));
        }
    }

    const double r = std::numbers::sqrt2 / 2;
    m.wedges.push_back({"V5", 5, {-0.13, -0.35}, {0, 1}, 0.30, 100, 600, WedgeEnd::paper, true});
    m.wedges.push_back({"V9", 9, {0.125, -0.35}, {0, 1}, 0.30, 500, 2000, WedgeEnd::paper, true});
    m.wedges.push_back({"H5", 5, {-0.35, 0}, {1, 0}, 0.30, 100, 600, WedgeEnd::square, true});
    m.wedges.push_back({"H9", 9, {0.35, 0}, {-1, 0}, 0.30, 500, 2000, WedgeEnd::square, true});
    m.wedges.push_back({"D5", 5, {0.3617, -0.3332}, {-r, r}, 0.15, 100, 600, WedgeEnd::paper, true});
    m.wedges.push_back({"D9", 9, {-0.3719, -0.3479}, {r, r}, 0.15, 500, 1000, WedgeEnd::paper, true});

    // The corner crosses: four arms of 0.15 narrowing onto a small square; the arms pointing away
    // from the chart's centre carry 5 lines, the inner ones 9.
    struct Corner {
        const char* name;
        double u;
        double v;
    };
    for (const Corner& c : {Corner{"TL", -0.70, -0.25}, Corner{"TR", 0.70, -0.25}, Corner{"BL", -0.70, 0.25},
                            Corner{"BR", 0.70, 0.25}}) {
        m.crossCentres.push_back(square("cross centre", {c.u, c.v}, 0.01, 0));
        struct Side {
            char name;
            double du;
            double dv;
        };
        for (const Side& side : {Side{'N', 0, -1}, Side{'E', 1, 0}, Side{'S', 0, 1}, Side{'W', -1, 0}}) {
            const bool outer = side.du * c.u > 0 || side.dv * c.v > 0;
            ModelWedge arm;
            arm.lines = outer ? 5 : 9;
            arm.name = std::string(c.name) + "-" + side.name + std::to_string(arm.lines);
            arm.wide = {c.u + 0.16 * side.du, c.v + 0.16 * side.dv};
            arm.axis = {-side.du, -side.dv};
            arm.length = 0.15;
            arm.start = outer ? 100 : 500;
            arm.end = outer ? 600 : 1000;
            arm.narrowEnd = WedgeEnd::square;
            arm.central = false;
            m.wedges.push_back(arm);
        }
    }

    // Ticks beside the vertical wedges, on their outer side, at whole hundreds (5 lines) or
    // every 250 LW/PH (9 lines).
    for (const char* name : {"V5", "V9"}) {
        const ModelWedge& w = *m.wedge(name);
        const double side = w.wide.u < 0 ? -1.0 : 1.0;
        const double offset = w.halfWidthAt(0) + 0.008;
        const double step = w.lines == 5 ? 100 : 250;
        for (double f = w.start; f <= w.end + 1e-9; f += step) {
            const double v = w.wide.v + w.length * (f - w.start) / (w.end - w.start);
            const double u0 = w.wide.u + side * offset;
            const double u1 = w.wide.u + side * (offset + 0.012);
            m.ticks.push_back({{std::min(u0, u1), v - 0.001}, {std::max(u0, u1), v + 0.001}});
        }
    }
    for (ModelWedge& w : m.wedges) {
        const double half = w.halfWidthAt(0);
        const Point corners[4] = {w.at(0, -half), w.at(0, half), w.at(w.length, -half), w.at(w.length, half)};
        w.low = w.high = corners[0];
        for (const Point& c : corners) {
            w.low = {std::min(w.low.u, c.u), std::min(w.low.v, c.v)};
            w.high = {std::max(w.high.u, c.u), std::max(w.high.v, c.v)};
        }
    }
    addPrintedMarks(m);
    for (std::vector<Shape>* list : {&m.shapes, &m.crossCentres, &m.printed}) {
        for (Shape& shape : *list) {
            shape.low = shape.high = shape.corners.front();
            for (const Point& c : shape.corners) {
                shape.low = {std::min(shape.low.u, c.u), std::min(shape.low.v, c.v)};
                shape.high = {std::max(shape.high.u, c.u), std::max(shape.high.v, c.v)};
            }
        }
    }
    m.printedByCell.resize(static_cast<std::size_t>(ChartModel::printedCells) * ChartModel::printedCells);
    auto cellOf = [](double x) {
        return std::clamp(static_cast<int>(std::floor((x + ChartModel::printedReach) / ChartModel::printedCell)), 0,
                          ChartModel::printedCells - 1);
    };
    for (std::size_t i = 0; i < m.printed.size(); ++i) {
        const Shape& shape = m.printed[i];
        for (int row = cellOf(shape.low.v); row <= cellOf(shape.high.v); ++row)
            for (int c = cellOf(shape.low.u); c <= cellOf(shape.high.u); ++c)
                m.printedByCell[static_cast<std::size_t>(row * ChartModel::printedCells + c)].push_back(static_cast<int>(i));
    }
    // The marks by cells: each listed in every cell its bounding box touches, so that a point in a
    // cell lies only in the marks listed there (the cell of a coordinate grows with it).
    auto markColumn = [](double u) {
        return std::clamp(static_cast<int>(std::floor((u + ChartModel::markReachU) * ChartModel::markCellsPerUnit)), 0,
                          ChartModel::markColumns - 1);
    };
    auto markRow = [](double v) {
        return std::clamp(static_cast<int>(std::floor((v + ChartModel::markReachV) * ChartModel::markCellsPerUnit)), 0,
                          ChartModel::markRows - 1);
    };
    constexpr std::size_t cells = static_cast<std::size_t>(ChartModel::markColumns) * ChartModel::markRows;
    auto byCell = [&](const std::vector<std::pair<Point, Point>>& boxes, std::vector<int>& start, std::vector<int>& items) {
        std::vector<std::vector<int>> lists(cells);
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const auto& [low, high] = boxes[i];
            for (int row = markRow(low.v); row <= markRow(high.v); ++row)
                for (int c = markColumn(low.u); c <= markColumn(high.u); ++c)
                    lists[static_cast<std::size_t>(row * ChartModel::markColumns + c)].push_back(static_cast<int>(i));
        }
        start.assign(1, 0);
        for (const std::vector<int>& list : lists) {
            items.insert(items.end(), list.begin(), list.end());
            start.push_back(static_cast<int>(items.size()));
        }
    };
    std::vector<std::pair<Point, Point>> solids;
    for (const Shape& shape : m.shapes) solids.emplace_back(shape.low, shape.high);
    for (const ModelWedge& w : m.wedges) solids.emplace_back(w.low, w.high);
    for (const Shape& shape : m.crossCentres) solids.emplace_back(shape.low, shape.high);
    byCell(solids, m.markStart, m.markItems);
    std::vector<std::pair<Point, Point>> ticks;
    for (const Tick& t : m.ticks) ticks.emplace_back(t.min, t.max);
    byCell(ticks, m.tickStart, m.tickItems);
    return m;
}

}  // namespace

int ChartModel::markCellOf(Point p) {
    // Also false for a coordinate that is not a number. Inside, the products are not negative: their
    // whole part is the one std::floor gives in the build.
    if (!(p.u >= -markReachU && p.u < markReachU && p.v >= -markReachV && p.v < markReachV)) return -1;
    const int column = std::min(static_cast<int>((p.u + markReachU) * markCellsPerUnit), markColumns - 1);
    const int row = std::min(static_cast<int>((p.v + markReachV) * markCellsPerUnit), markRows - 1);
    return row * markColumns + column;
}

bool ModelWedge::black(Point p) const {
    const double du = p.u - wide.u;
    const double dv = p.v - wide.v;
    const double along = du * axis.u + dv * axis.v;
    // The narrow end itself is excluded, and frequencyAt is only asked about places within the
    // wedge.
    if (along < 0 || along >= length) {
        return false;
    }
    const double across = -du * axis.v + dv * axis.u;
    const double f = frequencyAt(along);
    // Line k's axis lies at (k - (lines - 1) / 2) pitches of 2 / f; a line is 1 / f wide.
    const double position = across * f / 2.0 + (lines - 1) / 2.0;
    const double k = std::round(position);
    if (k < 0 || k > lines - 1) {
        return false;
    }
    // A quarter pitch either side makes half a pitch, the line's width of 1 / f.
    return std::abs(position - k) < 0.25;
}

bool ChartModel::solidOrWedge(Point p) const {
    const int cell = markCellOf(p);
    if (cell < 0) return solidOrWedgeOfAll(p);
    const std::size_t shapeCount = shapes.size(), wedgeCount = wedges.size();
    for (int k = markStart[static_cast<std::size_t>(cell)]; k < markStart[static_cast<std::size_t>(cell) + 1]; ++k) {
        const auto i = static_cast<std::size_t>(markItems[static_cast<std::size_t>(k)]);
        if (i < shapeCount) {
            if (inside(shapes[i], p)) return true;
        } else if (i < shapeCount + wedgeCount) {
            const ModelWedge& w = wedges[i - shapeCount];
            if (p.u < w.low.u || p.u > w.high.u || p.v < w.low.v || p.v > w.high.v) continue;
            if (w.black(p)) return true;
        } else if (inside(crossCentres[i - shapeCount - wedgeCount], p)) {
            return true;
        }
    }
    return false;
}

bool ChartModel::solidOrWedgeOfAll(Point p) const {
    for (const Shape& shape : shapes) {
        if (inside(shape, p)) return true;
    }
    for (const ModelWedge& w : wedges) {
        if (p.u < w.low.u || p.u > w.high.u || p.v < w.low.v || p.v > w.high.v) continue;
        if (w.black(p)) return true;
    }
    for (const Shape& shape : crossCentres) {
        if (inside(shape, p)) return true;
    }
    return false;
}

bool ChartModel::black(Point p) const {
    const int cell = markCellOf(p);
    if (cell < 0) return blackOfAll(p);
    if (solidOrWedge(p)) return true;
    for (int k = tickStart[static_cast<std::size_t>(cell)]; k < tickStart[static_cast<std::size_t>(cell) + 1]; ++k) {
        if (onTick(ticks[static_cast<std::size_t>(tickItems[static_cast<std::size_t>(k)])], p)) return true;
    }
    return false;
}

bool ChartModel::blackOfAll(Point p) const {
    return solidOrWedgeOfAll(p) || std::any_of(ticks.begin(), ticks.end(), [&p](const Tick& t) { return onTick(t, p); });
}

bool ChartModel::clearOf(Point low, Point high) const {
    const int first = markCellOf(low), last = markCellOf(high);
    if (first < 0 || last < 0) return false;
    for (int row = first / markColumns; row <= last / markColumns; ++row)
        for (int cell = row * markColumns + first % markColumns; cell <= row * markColumns + last % markColumns; ++cell) {
            const auto c = static_cast<std::size_t>(cell);
            if (markStart[c + 1] != markStart[c] || tickStart[c + 1] != tickStart[c]) return false;
        }
    return true;
}

bool ChartModel::blackAsPrinted(Point p) const {
    if (solidOrWedge(p)) return true;
    const double cu = std::floor((p.u + printedReach) / printedCell), cv = std::floor((p.v + printedReach) / printedCell);
    if (cu < 0 || cv < 0 || cu >= printedCells || cv >= printedCells) return false;
    for (int i : printedByCell[static_cast<std::size_t>(cv * printedCells + cu)]) {
        if (inside(printed[static_cast<std::size_t>(i)], p)) return true;
    }
    return false;
}

// Null for an unknown name, which callers must check. The pointer refers into the model's own
// list, so it lasts only while that list is neither changed nor destroyed.
const ModelWedge* ChartModel::wedge(const std::string& name) const {
    for (const ModelWedge& w : wedges) {
        if (w.name == name) return &w;
    }
    return nullptr;
}

const ChartModel& chartModel() {
    // Initialised on the first call, even with several threads calling, and kept until the program
    // ends, so wedge pointers taken from it stay valid.
    static const ChartModel model = build();
    return model;
}

const std::array<const char*, 6>& centralWedgeNames() {
    // Must match the names build() gives the wedges it marks as central.
    static const std::array<const char*, 6> names{"V5", "V9", "H5", "H9", "D5", "D9"};
    return names;
}

}  // namespace lumik::chart
