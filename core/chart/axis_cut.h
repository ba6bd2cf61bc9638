// A wedge cut along its own located axis: the photograph resampled so that the wedge's axis runs
// straight down the cut, wide end at the top. For turned photographs, where an upright or
// 45-degree cut would leave the wide end off level.
#pragma once

#include <functional>
#include <string>

#include "core/chart/chart_locator.h"
#include "core/raster/grid.h"

namespace lumik::chart {

// How the photograph is sampled between its pixels: the nearest pixel, bilinear, Keys's cubic
// convolution, or the Lanczos kernel of three lobes. The central wedges are cut with cubic:
// bilinear is a low-pass filter that read their 9-line wedges on turned renderings up to 5 % low,
// the nearest pixel breaks up the lattice of a 45-degree cut (D9 12 % low), and the Lanczos kernel,
// which also smooths the sensor's noise, read them 4 to 8 % high (lumik_chart_accuracy --axis,
// docs/chart-accuracy.md). The crosses' arms keep bilinear: cut with cubic, 7 of 32 of their 9-line
// cuts lost their bottom (lines seen down to the cut's last row), against 2 with bilinear.
// softCubic is the cubic between Keys's (B 0, C 0.5) and Mitchell's (B 1/3, C 1/3), B 0.2 and C 0.4:
// the tilted central 9-line 45-degree wedge is cut with it, off the pixel grid (see AxisCutKind).
enum class Resampling { nearest, bilinear, cubic, lanczos3, softCubic };

// The samples' spacing along and across the wedge, in photograph pixels, and the direction whose
// scale the cut is measured with. A central upright wedge: 1, upright, the central wedges' scale as it
// stands. A 45-degree wedge: 1 / sqrt(2), so that the cut has as many rows as a 45-degree trim of the
// same wedge, and the 45-degree scale. A cross's arm is as long as a 45-degree wedge (0.15 of the
// chart's height) and spans the same frequencies (5 lines 100 to 600, 9 lines 500 to 1000): cut at
// 1 / sqrt(2) it is measured with that scale, never the central wedges' that would read it twice
// too high. And how the photograph is resampled for it, and whether a cut at step 1 is first moved
// onto the pixel grid (writeAxisCut).
//
// The central 9-line 45-degree wedge (D9), its wide end tilted, is cut with the soft cubic where its
// box lies, off the grid, and its family of cuts samples the photograph at four phases (cut_family.h):
// its lines, about 2.5 pixels apart near its limit, are resolved or not depending on where the
// samples fall against them. With Keys's cubic on the grid, turned renderings' D9 read 1.7 to 3.5 %
// above the level value in every turn; this way -1.9 to +1.9 % (lumik_chart_accuracy --nine). V9
// and H9 cut this way came closer to the level value on the renderings too, but the turned
// photographs and the corpus's turned charts read them no closer: they stay as they were.
struct AxisCutKind {
    double step = 1;
    Direction measuredAs = Direction::straight;
    Resampling resampling = Resampling::cubic;
    bool onGrid = true;
};
AxisCutKind axisCutKind(const ModelWedge& wedge, Direction direction);
// The kind of the cut of this box of the wedge.
AxisCutKind axisCutKind(const ModelWedge& wedge, const WedgeBox& box);

// Whether a point of the photograph (pixel coordinates, x to the right, y down) lies in paper a cut
// takes as clean: its samples there are set to the paper's level of the cut's first row.
using PaperBeside = std::function<bool(double x, double y)>;

// The cut of a box (its outline: wide end left, wide end right, narrow end right, narrow end left)
// with samples `step` pixels apart, into red, green and blue planes of its size; false when the box
// is empty or the cut would be larger than any wedge (nothing is then allocated). At step 1 the box is
// first moved as writeAxisCut says, unless `onGrid` is false. With `clean`, the samples at the points it
// names are paper.
bool cutAlongAxis(const BytePlane& red, const BytePlane& green, const BytePlane& blue, const WedgeBox& box,
                  double step, Resampling resampling, BytePlane& cutRed, BytePlane& cutGreen, BytePlane& cutBlue,
                  const PaperBeside& clean = {}, bool onGrid = true);
// The same from a picture read in place (`clean` in the picture's coordinates).
bool cutAlongAxis(const PictureSource& source, const WedgeBox& box, double step, Resampling resampling,
                  BytePlane& cutRed, BytePlane& cutGreen, BytePlane& cutBlue, const PaperBeside& clean = {},
                  bool onGrid = true);

// A cut along the axis averaged: every block of `factor` x `factor` samples of the cut at `step`
// (made as cutAlongAxis makes it, `clean` and `onGrid` included) becomes one sample, its mean. The cut then has
// `factor` times fewer rows and columns, each covering `factor` times the step, and the block's mean is
// the low-pass filter its coarser sampling needs (a kernel sampled `factor` steps apart aliases the
// wedge's finest lines into coarser ones). A partial block at the right or bottom edge is left out.
// For a chart of many thousand rows whose wedge spans far fewer lines than its rows resolve: its cut
// then holds about as many rows per chart height as the photographs the scan was made for.
bool averagedCutAlongAxis(const PictureSource& source, const WedgeBox& box, double step, int factor,
                          Resampling resampling, BytePlane& cutRed, BytePlane& cutGreen, BytePlane& cutBlue,
                          const PaperBeside& clean = {}, bool onGrid = true);

// The factor a wedge's cut along its axis may be averaged by (averagedCutAlongAxis) on a chart
// `chartHeight` pixels high: the largest whole factor that leaves the averaged cut at least
// averagedChartRows rows per chart height and resolving, with the scale the cut is measured with,
// at least averagedHeadroom times the wedge's highest frequency. 1 (not averaged) when no factor of 2
// or more does.
inline constexpr double averagedChartRows = 2000;
inline constexpr double averagedHeadroom = 3;
int averagingFactor(const ModelWedge& wedge, Direction direction, double chartHeight);

// The paper beside a wedge's lines, past its wide end: further from its axis than its half width and
// one line width more (past the narrow end, the narrow end's), where the scales' ticks and numerals
// beside the narrowing lines stand.
PaperBeside paperBesideWedge(const Pose& pose, const ModelWedge& wedge);

// Writes the cut of a box (its outline: wide end left, wide end right, narrow end right, narrow end
// left) with samples `step` pixels apart as a 24-bit BMP. At step 1 the box is first moved by less
// than half a pixel so that its first corner is a pixel's corner: the cut of a level photograph is
// then the photograph's own pixels, whatever the kernel. False when the file cannot be written or
// the box is empty.
bool writeAxisCut(const BytePlane& red, const BytePlane& green, const BytePlane& blue, const WedgeBox& box,
                  double step, const std::string& path, Resampling resampling = Resampling::cubic,
                  const PaperBeside& clean = {}, bool onGrid = true);

// The same from a picture read in place: the pixels the resampling can reach (a few more than the box
// on every side) are copied into planes of their own, so the cut is the one the whole picture's planes
// would give.
// With `factor` above 1, the cut averaged by it (averagedCutAlongAxis).
bool writeAxisCut(const PictureSource& source, const WedgeBox& box, double step, const std::string& path,
                  Resampling resampling = Resampling::cubic, const PaperBeside& clean = {}, bool onGrid = true,
                  int factor = 1);

}  // namespace lumik::chart
