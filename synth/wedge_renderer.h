// The synthetic wedge: pictures of the chart's wedges whose geometry and limiting resolution are
// known, for the measurement's known-answer tests, its benchmark and the bundled samples.
//
// A wedge is drawn as a trimmed picture shows it: white paper above, then 5 or 9 black lines
// running from the wedge top down to the wedge bottom (the first row without lines) and coming
// closer together downwards. Along the wedge the chart's line frequency p grows linearly from
// `start` to `start + span` LW/PH; a line is as wide as the white gap beside it, and the pitch (one
// black and one white line) at height y is 2 x divisor x length / p(y) pixels, so a wedge `length`
// rows long belongs to a chart whose picture height is divisor x length / directionFactor pixels.
// Edges are anti-aliased by supersampling; a Gaussian blur plays the camera's lens and seeded
// Gaussian noise its sensor.
//
// The known answer. Two neighbouring lines can be told apart in a row while the row, blurred but
// without noise, rises between them by at least the detection floor above the darkest values on
// either side: two grey levels (rounding to whole grey levels may take one away), or three times
// the noise's standard deviation when that is more. The row is computed from the geometry alone:
// the lines' coverage seen through the pixel's aperture and the blur. The limit row is the row
// above the first row, counted from the top, in which some two neighbouring lines cannot be told
// apart. The tests allow the measured resolution to differ from the expected one by 6 %
// (resolutionTolerance): the rows the measurement finds for the wedge top and bottom move outwards
// with the blur, and its thresholds move the limit by a few rows. The answer holds for blurs of
// about 1 to 2.5 pixels and noise up to 2 grey levels, with the wedge's first rows well resolved:
// a much softer wedge top, or outer lines whose edges are softer than the column window's two
// spare columns, make the scan end early (its window creeps into the outer lines).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/session/session.h"
#include "synth/picture.h"

namespace lumik::synth {

// The relative difference the known-answer tests allow between measured and expected resolution.
inline constexpr double resolutionTolerance = 0.06;

// The chart's frequency scale of one kind of wedge: `start` LW/PH at the top, start + span at the
// bottom, and the divisor that ties the wedge's length to the chart's picture height.
struct WedgeScale {
    double start = 0;
    double span = 0;
    double divisor = 0;
};
WedgeScale wedgeScale(int wedgeType, bool slant);

// A wedge's place in a trimmed picture. Coordinates are continuous: column x covers [x, x + 1),
// row y covers [y, y + 1).
struct WedgeGeometry {
    int wedgeType = 5;
    bool slant = false;
    int wedgeTop = 0;     // first row of the lines
    int wedgeBottom = 0;  // first row below the lines
    double centre = 0;    // the column of the middle line's axis

    // 1, or the single-precision square root of 2 of the 45-degree direction.
    double directionFactor() const;
    // The chart's line frequency in LW/PH at height y.
    double frequencyAt(double y) const;
    // One black and one white line, in pixels, at height y.
    double pitchAt(double y) const;
    // The pitch at the middle of a row.
    double rowPitch(int row) const { return pitchAt(row + 0.5); }
    // The axis of line k (0 = leftmost) at height y.
    double lineAxis(int k, double y) const;
    // Whether the point lies on a black line.
    bool black(double x, double y) const;
    // How far the lines reach out from the centre at height y.
    double halfWidthAt(double y) const;
    // What the measurement reports for a limit row, with this wedge's top and bottom and the
    // photograph's height in pixels.
    double resolutionAt(int limitRow, int pictureHeight) const;
};

// What decides where the lines of a picture stop being told apart (see the top of this file).
struct LimitModel {
    double contrast = 210;  // white minus black, grey levels
    double blurSigma = 0;   // in pixels of the picture that is measured
    double noiseSigma = 0;  // grey levels
    // A pixel sees a box one pixel wide; a slant-trimmed pixel sees a triangle two pixels wide,
    // the projection of the photograph's pixel turned by 45 degrees.
    bool triangleAperture = false;
    double floorLevel() const;
};

// Whether every two neighbouring lines in the row are parted by the detection floor, in a picture
// `width` pixels wide.
bool linesParted(const WedgeGeometry& wedge, int row, int width, const LimitModel& model);

// The limit row: the row before the first row from the top in which the lines are not parted
// (the last line row when they are parted everywhere).
int expectedLimitRow(const WedgeGeometry& wedge, int width, const LimitModel& model);

struct WedgeLook {
    int wedgeType = 5;
    bool slant = false;     // the scale of a wedge at 45 degrees (measured with "Slant45d")
    int width = 0;          // 0: the widest extent of the lines plus a white margin on each side
    int wedgeTop = 20;      // white rows above the lines
    int wedgeLength = 240;  // rows of lines
    int height = 0;         // 0: 20 white rows below the lines; fewer rows let the lines run out
    double white = 240;
    double black = 30;
    double blurSigma = 0;   // pixels
    double noiseSigma = 0;  // grey levels
    std::uint32_t seed = 1;
    int supersampling = 8;  // subsamples per pixel along each axis
};

struct RenderedWedge {
    Picture picture;  // grey: red = green = blue
    WedgeGeometry geometry;
    int limitRow = 0;  // the last row whose lines can be told apart
    // The resolution the measurement should report for a photograph pictureHeight pixels high.
    double expectedResolution(int pictureHeight) const { return geometry.resolutionAt(limitRow, pictureHeight); }
    // The photograph height at which the wedge's chart fills the photograph: the resolution then
    // equals the chart's frequency at the limit row.
    int fittingPictureHeight() const;
};

RenderedWedge renderWedge(const WedgeLook& look);

// Puts a picture into the session's colour planes, as acquisition would.
void loadPlanes(Session& session, const Picture& picture);

// A sheet of six wedges (not the whole chart: synth/chart_renderer.h draws that): white paper with six
// wedges laid out as a photograph of the chart holds them, each drawn so that trimming turns it
// into an upright wedge: a 5-line and a 9-line wedge with vertical lines (trimmed unturned), a
// 5-line and a 9-line wedge with horizontal lines (trimmed turned clockwise and counter-clockwise),
// and a 5-line and a 9-line wedge at 45 degrees (slant-trimmed clockwise and counter-clockwise).
// Each wedge is as long as a chart that fills the photograph's height makes it.
struct SheetLook {
    int width = 2000;
    int height = 1600;
    // The camera's blur at each wedge, in pixels of the photograph (a lens is seldom equally sharp
    // all over the field). The 5-line wedges span 100 to 600 LW/PH and the 9-line ones 500 to 2000,
    // so one blur would leave one kind without a limit inside it. The 45-degree wedges are sharper:
    // slant trimming interleaves neighbouring diagonals, and across a soft wedge top they differ
    // enough to be counted as lines.
    double blur5 = 2.6;
    double blur9 = 1.5;
    double slantBlur5 = 0.8;
    double slantBlur9 = 1.5;
    double noiseSigma = 1.0;
    std::uint32_t seed = 7;
    int supersampling = 3;
};

struct SheetWedge {
    std::string name;  // for reports: "5-line, vertical lines" ...
    int wedgeType = 5;
    bool slant = false;
    // The drag a user makes: press at (x1, y1), release at (x2, y2). For an upright selection the
    // area's top-left and bottom-right corners; for a 45-degree one its top and bottom corners.
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    MessageKey direction = MessageKey::dirHorz;  // what trimming writes into the direction box
    int trimmedWidth = 0;
    int trimmedHeight = 0;
    WedgeGeometry trimmed;  // the wedge as the trimmed picture shows it
    int limitRow = 0;       // in the trimmed picture
    double resolution = 0;  // what the measurement should report
};

struct WedgeSheet {
    Picture picture;
    std::vector<SheetWedge> wedges;
};

WedgeSheet renderWedgeSheet(const SheetLook& look = {});

}  // namespace lumik::synth
