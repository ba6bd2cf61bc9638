// The ISO 12233:2000 chart in chart units: the picture height (PH) is 1, the origin is the chart's
// centre, u runs to the right and v downwards. Positions come from the chart's vector artwork.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace lumik::chart {

struct Point {
    double u = 0;
    double v = 0;
};

// A solid black shape of the chart, a convex polygon listed clockwise on the screen (v down).
struct Shape {
    std::string name;
    std::vector<Point> corners;
    // Whether its edges are sharp and clear of other marks, so that they can register the chart.
    bool registers = true;
    // The corners' bounding box, a quick test before the edges.
    Point low{};
    Point high{};
};

// Where a wedge's lines stop: in paper, or flush on a black square.
enum class WedgeEnd { paper, square };

// One wedge: lines converging from a wide end towards a narrow end. Along the wedge the line
// frequency f (LW/PH) grows linearly from `start` at the wide end to `end` at the narrow end; the
// outer width at frequency f is (2 lines - 1) / f.
struct ModelWedge {
    std::string name;  // V5, V9, H5, H9, D5, D9, or TL-N5 ... for the crosses' arms
    int lines = 5;
    Point wide;        // the centre of the wide end
    Point axis;        // unit vector from the wide end towards the narrow end
    double length = 0.30;
    double start = 100;
    double end = 600;
    WedgeEnd narrowEnd = WedgeEnd::paper;
    bool central = true;
    // The bounding box of the wedge's outer lines, a quick test before the lines.
    Point low{};
    Point high{};

    double frequencyAt(double along) const { return start + (end - start) * along / length; }
    double halfWidthAt(double along) const { return (2.0 * lines - 1.0) / frequencyAt(along) / 2.0; }
    // The chart point at `along` from the wide end and `across` to the right of the axis (seen
    // looking from the wide end towards the narrow end, with v downwards).
    Point at(double along, double across) const {
        return {wide.u + along * axis.u - across * axis.v, wide.v + along * axis.v + across * axis.u};
    }
    // Whether a chart point lies on one of the wedge's black lines.
    bool black(Point p) const;
};

// A short tick mark beside a wedge, an axis-aligned rectangle.
struct Tick {
    Point min;
    Point max;
};

struct ChartModel {
    std::vector<Shape> shapes;
    std::vector<ModelWedge> wedges;  // the six central wedges first, then the crosses' arms
    std::vector<Shape> crossCentres;
    std::vector<Tick> ticks;
    // The marks printed beside the central wedges as a print of the chart carries them: each wedge's
    // scale of ticks, its numerals (drawn as strokes), and the corner brackets around the top bar and
    // the bottom bar. Measured on a photographed print; the registration never relies on them.
    std::vector<Shape> printed;
    // The printed marks by cells of printedCell chart units over the chart's middle (printedCells
    // across, from -printedReach on both axes): the ones whose bounding box touches each cell.
    static constexpr double printedCell = 0.01;
    static constexpr double printedReach = 0.5;
    static constexpr int printedCells = 100;
    std::vector<std::vector<int>> printedByCell;
    // The solid shapes, wedges and crosses' centres (numbered in that order), and the ticks, by cells
    // of 1 / markCellsPerUnit chart units over the whole chart (from -markReachU across and
    // -markReachV down): the ones whose bounding box touches each cell, every cell's list starting at
    // markStart[cell] of markItems. A point outside the cells is tested against every mark.
    static constexpr double markCellsPerUnit = 100;
    static constexpr double markReachU = 1.0;
    static constexpr double markReachV = 0.5;
    static constexpr int markColumns = 200;
    static constexpr int markRows = 100;
    std::vector<int> markStart;
    std::vector<int> markItems;
    std::vector<int> tickStart;
    std::vector<int> tickItems;
    // Whether a chart point is black (shapes, wedges, crosses and ticks).
    bool black(Point p) const;
    // The same as black(), every mark tested: what the cells must agree with.
    bool blackOfAll(Point p) const;
    // Whether no mark that black() tests lies near the box from low to high (no mark's bounding box
    // touches the cells it covers): then black() is false at every point in it.
    bool clearOf(Point low, Point high) const;
    // Whether a chart point is black on the print: shapes, wedges, crosses and the printed marks in
    // place of the plain ticks.
    bool blackAsPrinted(Point p) const;
    const ModelWedge* wedge(const std::string& name) const;

private:
    // Whether a chart point lies on a solid shape, a wedge's line or a cross's centre.
    bool solidOrWedge(Point p) const;
    // The same, every mark tested (a point outside the cells).
    bool solidOrWedgeOfAll(Point p) const;
    // The cell of a point, or -1 outside the cells.
    static int markCellOf(Point p);
};

// The chart, built once.
const ChartModel& chartModel();

// The names of the six central wedges in their report order.
const std::array<const char*, 6>& centralWedgeNames();

}  // namespace lumik::chart
