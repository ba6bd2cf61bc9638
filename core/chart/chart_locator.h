// Finding the ISO 12233:2000 chart in a photograph: its pose, and for each wedge the selection a
// careful user would drag to cut it, with a verdict on whether the scan can work on that cut. The
// locator's steps live beside it: chart_pyramid, chart_search, edge_fit, wedge_confirmation,
// box_margins and wedge_box.
#pragma once

#include <string>
#include <vector>

#include "core/chart/pose.h"
#include "core/chart/wedge_box.h"
#include "core/raster/grey_image.h"
#include "core/raster/grid.h"
#include "core/raster/picture_source.h"

namespace lumik::chart {

// Why a picture was given up before the chart was searched for: no photograph of a chart that can be
// read has its shape, and searching it would only cost time.
enum class ShapeRefusal {
    none,
    tooSmall,  // too low or too narrow to hold the smallest chart a value can be read from
    tooWide,   // wider than any frame a chart photograph has
    tooTall,   // too narrow for its height to show the chart's middle at the least framing
};

// The refusal a picture of this size gets, judged by its size alone.
ShapeRefusal shapeRefusal(int width, int height);

struct ChartLocation {
    bool found = false;
    ShapeRefusal refusal = ShapeRefusal::none;  // not none: the picture was not searched
    Pose pose;
    double chartHeight = 0;  // pixels, along the chart's vertical centre line
    double rotation = 0;     // degrees, clockwise
    double score = 0;        // the coarse match's normalised correlation
    double edgeRms = 0;      // pixels, the fitted edges' inliers
    double edgeFraction = 0; // of the edge samples inside the photograph, those found and fitted
    std::vector<WedgeBox> wedges;
};

// Locates the chart and the named wedges (the model's names: V5 ... D9, TL-N5 ...). A picture that
// shows no chart gives found = false and no wedges; one whose shape shapeRefusal refuses is not
// searched, and says why in `refusal`.
ChartLocation locateChart(const GreyImage& picture, const std::vector<std::string>& wedgeNames);
// The same for colour planes (or the one plane of a grey photograph three times).
ChartLocation locateChart(const BytePlane& red, const BytePlane& green, const BytePlane& blue,
                          const std::vector<std::string>& wedgeNames);
ChartLocation locateChart(const PictureSource& picture, const std::vector<std::string>& wedgeNames);

// How finely the search looks: the spacing of the templates it correlates with the picture (chart
// units) and the coarse search's steps. The product always searches with these; a sparser search walks
// the same code in a fraction of the time (the fuzz harness's runs must cost milliseconds) and may miss
// charts the product finds.
struct SearchEffort {
    double coarseStep = 0.04;   // the coarse search's template, tried at every position, scale and angle
    double finestStep = 0.006;  // the finest of the climb's and of the mirror check's templates
    int positionStep = 2;       // pixels of the coarse level between the positions tried
    double scaleFactor = 1.06;  // from one chart size tried to the next
    int climbRounds = 6;        // the climb's rounds, each with half the steps of the one before
    // Threads the pyramid's first reduction, the coarse search's sizes, the templates' rows, the edge
    // fit's samples, the mirror check's matches and the wedges' boxes run on (the picture read from
    // all of them at once).
    unsigned jobs = 1;
};
ChartLocation locateChart(const PictureSource& picture, const std::vector<std::string>& wedgeNames,
                          const SearchEffort& effort);

struct FlatPicture;

// One wedge's box for a pose found in the flattened picture: its margins kept clean of other marks
// and the lines in it confirmed as this wedge's, as locateChart places each named wedge.
WedgeBox locatedBox(const FlatPicture& picture, const Pose& pose, const ModelWedge& wedge, int width, int height);

}  // namespace lumik::chart
