// The locator's pyramid: the photograph reduced level by level down to the coarse search's size, the
// paper's brightness, and every level and the full picture divided by it.
#pragma once

#include <cstddef>
#include <vector>

#include "core/raster/grey_image.h"
#include "core/raster/picture_source.h"
#include "core/shell/job_crew.h"

namespace lumik::chart {

// In a flattened picture paper is about 1; a value below this is a mark.
constexpr double markLevel = 0.75;

// Where GreyImage::sample reads the paper at a coordinate: between the centres of pixels low and high,
// share of the way.
struct PaperSpan {
    int low = 0;
    int high = 0;
    float share = 0;
};
PaperSpan paperSpan(double at, int size);

// The full-resolution picture divided by the paper's brightness where it is read, so that paper is
// about 1; without a paper picture the values are flat already.
struct FlatPicture {
    PictureSource source;
    const GreyImage* paper = nullptr;
    double paperScale = 1;  // paper pixels per picture pixel
    int width = 0;
    int height = 0;
    // The paper's spans at each column's and each row's centre, worked out once.
    std::vector<PaperSpan> columns;
    std::vector<PaperSpan> rows;

    FlatPicture(const PictureSource& s, const GreyImage* p, double scale);
    // The paper read bilinearly at the pixel's centre, as paper->sample((x + 0.5) * paperScale,
    // (y + 0.5) * paperScale) reads it: the same floats.
    float at(int x, int y) const {
        const float v = source.at(x, y);
        if (!paper) return v;
        const PaperSpan& column = columns[static_cast<std::size_t>(x)];
        const PaperSpan& row = rows[static_cast<std::size_t>(y)];
        const float a = paper->at(column.low, row.low), b = paper->at(column.high, row.low);
        const float c = paper->at(column.low, row.high), d = paper->at(column.high, row.high);
        const float top = a + column.share * (b - a);
        const float bottom = c + column.share * (d - c);
        return v / (top + row.share * (bottom - top));
    }
    float sample(double x, double y) const { return bilinear(*this, x, y); }
};

// A rectangle of a flattened picture whose pixels are each worked out once, the first time a sample
// reads them: a search that samples the same rows over and over reads them as cheaply as a level of
// the pyramid. Its samples are the picture's own, bit for bit; one reaching beyond the rectangle is the
// picture's sample.
class FlatWindow {
public:
    // The pixels from (left, top) to (right, bottom), both included, that lie in the picture.
    FlatWindow(const FlatPicture& picture, int left, int top, int right, int bottom);
    // The picture's pixel, from the window where it lies in it.
    float at(int x, int y) const;
    float sample(double x, double y) const { return bilinear(*this, x, y); }

    int width = 0;   // the picture's
    int height = 0;

private:
    const FlatPicture& picture_;
    int left_ = 0;
    int top_ = 0;
    int right_ = -1;
    int bottom_ = -1;
    mutable std::vector<float> values_;  // not a number until worked out
};

// Level k is 2^k times smaller than the photograph. The last level, where the coarse search runs, is
// the first whose short side is below coarseSide, halved further while it holds more than
// coarsePixels; the levels above `first` are never made (their pixels are read from the photograph).
// Every level made is flattened with the paper's brightness.
struct Pyramid {
    std::vector<GreyImage> levels;
    int first = 0;
    GreyImage paper;  // the paper's brightness, at the last level's size

    const GreyImage& coarse() const { return levels.back(); }
    // The full picture: the flattened level 0 when it is kept, else the photograph flattened where
    // read. It points into the pyramid, which must stay where it is while it is used.
    FlatPicture full(const PictureSource& source) const;
};

// The crew's threads share the first level's reduction, each level's halving and its flattening, a
// band of rows each (the same floats whatever their number): the source must then be safe to read
// from several threads at once.
Pyramid buildPyramid(const PictureSource& source, const JobCrew& crew = 1);

}  // namespace lumik::chart
