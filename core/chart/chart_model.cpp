/*
 * Holds a geometric model of the test chart, measured in chart heights from the centre with v
 * running down, and tells whether a given point of it is black. The model is put together once, on
 * first use, and shared read-only from then on. Building lays down solid shapes and wedges first,
 * then the ticks, which are placed from finished wedges, and last the bounding boxes. The
 * blackness test depends on those boxes, since it rejects points by them before doing any exact
 * geometry.
 */
#include "core/chart/chart_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

    // Diagonal axes must have unit length, because ModelWedge::black takes the dot product with
    // the axis as a distance in chart units.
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
            // For TL at (-0.70, -0.25), N and W point away from the centre and get 5 lines, while
            // E and S get 9, hence TL-N5 and TL-E9.
            const bool outer = side.du * c.u > 0 || side.dv * c.v > 0;
            ModelWedge arm;
            arm.lines = outer ? 5 : 9;
            arm.name = std::string(c.name) + "-" + side.name + std::to_string(arm.lines);
            // Starting 0.16 out and running 0.15 back, the arm ends 0.01 from the cross's centre,
            // just on the edge of the small square.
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
        // Dereferenced unchecked, so V5 and V9 must already be in the list under these names.
        const ModelWedge& w = *m.wedge(name);
        const double side = w.wide.u < 0 ? -1.0 : 1.0;
        const double offset = w.halfWidthAt(0) + 0.008;
        const double step = w.lines == 5 ? 100 : 250;
        for (double f = w.start; f <= w.end + 1e-9; f += step) {
            // Frequency maps linearly to position: on V9, 1250 lies 750 / 1500 of the way down, at
            // v = -0.35 + 0.15 = -0.20.
            const double v = w.wide.v + w.length * (f - w.start) / (w.end - w.start);
            const double u0 = w.wide.u + side * offset;
            const double u1 = w.wide.u + side * (offset + 0.012);
            // On the left-hand wedge u1 is smaller than u0, so the two are sorted to keep min
            // below max for the test in ChartModel::black.
            m.ticks.push_back({{std::min(u0, u1), v - 0.001}, {std::max(u0, u1), v + 0.001}});
        }
    }
    for (ModelWedge& w : m.wedges) {
        const double half = w.halfWidthAt(0);
        const Point corners[4] = {w.at(0, -half), w.at(0, half), w.at(w.length, -half), w.at(w.length, half)};
        // Starting from a real corner rather than zero keeps the chart's centre from being drawn
        // into the box.
        w.low = w.high = corners[0];
        for (const Point& c : corners) {
            w.low = {std::min(w.low.u, c.u), std::min(w.low.v, c.v)};
            w.high = {std::max(w.high.u, c.u), std::max(w.high.v, c.v)};
        }
    }
    for (std::vector<Shape>* list : {&m.shapes, &m.crossCentres}) {
        for (Shape& shape : *list) {
            shape.low = shape.high = shape.corners.front();
            for (const Point& c : shape.corners) {
                shape.low = {std::min(shape.low.u, c.u), std::min(shape.low.v, c.v)};
                shape.high = {std::max(shape.high.u, c.u), std::max(shape.high.v, c.v)};
            }
        }
    }
    return m;
}

}  // namespace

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

bool ChartModel::black(Point p) const {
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
    for (const Tick& t : ticks) {
        if (p.u >= t.min.u && p.u <= t.max.u && p.v >= t.min.v && p.v <= t.max.v) return true;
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
