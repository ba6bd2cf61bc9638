// Finding the ISO 12233:2000 chart in a photograph: its pose, and for each wedge the selection a
// careful user would drag to cut it, with a verdict on whether the scan can work on that cut.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/chart/pose.h"
#include "core/picture/mapped_picture.h"
#include "core/shell/grid.h"
#include "core/trimming/selection.h"

namespace lumik::chart {

// A grey picture in floating point, row 0 at the top.
struct GreyImage {
    int width = 0;
    int height = 0;
    std::vector<float> pixels;

    GreyImage() = default;
    GreyImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
    float& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x]; }
    float at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x]; }
    // Bilinear between pixel centres, (x, y) in pixel units with pixel (0, 0) covering [0, 1)^2.
    float sample(double x, double y) const;
};

// The full-resolution picture the locator reads: a grey picture, colour planes, or rows of interleaved
// pixels (a mapped BMP file, a shown picture's memory), whose grey is computed where it is read (a
// 100-megapixel photograph is never copied whole).
struct PictureSource {
    int width = 0;
    int height = 0;
    const GreyImage* grey = nullptr;
    const BytePlane* red = nullptr;
    const BytePlane* green = nullptr;
    const BytePlane* blue = nullptr;
    // Interleaved rows: the top row's first byte, the step from a row to the one below it (negative
    // for rows stored bottom-up), the bytes of a pixel (1: grey) and where red, green and blue lie in it.
    const std::uint8_t* top = nullptr;
    std::ptrdiff_t stride = 0;
    int pixelBytes = 0;
    int redAt = 0;
    int greenAt = 0;
    int blueAt = 0;

    static PictureSource of(const GreyImage& picture);
    static PictureSource of(const BytePlane& red, const BytePlane& green, const BytePlane& blue);
    static PictureSource of(const MappedPicture& picture);
    static PictureSource interleaved(const std::uint8_t* top, std::ptrdiff_t stride, int width, int height, int pixelBytes,
                                     int redAt, int greenAt, int blueAt);
    const std::uint8_t* rowBytes(int y) const { return top + stride * static_cast<std::ptrdiff_t>(y); }
    // Grey with the measuring weights.
    static float luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return 0.299f * r + 0.587f * g + 0.114f * b; }
    float at(int x, int y) const {
        if (grey) return grey->at(x, y);
        if (top) {
            const std::uint8_t* p = rowBytes(y) + static_cast<std::ptrdiff_t>(pixelBytes) * x;
            return pixelBytes == 1 ? p[0] : luma(p[redAt], p[greenAt], p[blueAt]);
        }
        return luma(red->rowData(y)[x], green->rowData(y)[x], blue->rowData(y)[x]);
    }
    // The first `count` grey values of row y.
    void greyRow(int y, int count, float* out) const;
    // Row y's red, green and blue values into three arrays of `width` values.
    void colourRow(int y, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) const;
};

// Why a wedge's cut is not expected to give a value (or what else is worth knowing about it).
enum class WedgeNote {
    leavesPicture,   // the box reaches beyond the photograph
    wideEndTilted,   // the wide end lies more than 2 rows off level in the cut
    notConfirmed,    // the lines found in the box do not look like this wedge's
    marksTooClose,   // another mark stands too close to the wide end for a clean first row
};

struct WedgeBox {
    std::string name;
    int lines = 5;
    Direction direction = Direction::straight;
    Selection select;      // the drag, in picture pixels
    bool invert = false;   // the cut must be turned upside down so that the wedge narrows downwards
    bool ok = false;
    std::vector<WedgeNote> notes;
    std::array<PixelPoint, 4> outline;  // the box's corners in the photograph: wide end left, wide end
                                        // right, narrow end right, narrow end left
};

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
};
ChartLocation locateChart(const PictureSource& picture, const std::vector<std::string>& wedgeNames,
                          const SearchEffort& effort);

// The box of one wedge for a known pose, without looking at the picture beyond its size; the box
// starts extraBefore (chart units) further before the wide end than the usual margin.
WedgeBox wedgeBox(const Pose& pose, const ModelWedge& wedge, int width, int height, double extraBefore = 0);

// A box's margins around the model's wedge, in chart units: before the wide end, beside the wide
// end on either side of the axis (left and right looking from the wide end towards the narrow end),
// and past the narrow end.
struct BoxMargins {
    double before = 0;
    double left = 0;
    double right = 0;
    double after = 0;
};

// The usual margins: 0.006 before (at least 4 pixels), 0.003 beside (2 pixels), 0.006 past the narrow
// end into paper or 0.004 into the square (3 pixels).
BoxMargins usualMargins(const Pose& pose, const ModelWedge& wedge);

WedgeBox wedgeBox(const Pose& pose, const ModelWedge& wedge, int width, int height, const BoxMargins& margins);

}  // namespace lumik::chart
