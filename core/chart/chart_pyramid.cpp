#include "core/chart/chart_pyramid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace lumik::chart {
namespace {

// The coarse search runs on the first level of the pyramid whose short side is below this.
constexpr int coarseSide = 96;
// It looks at every position of that level: a level holding more pixels than a 3:1 frame there is
// halved again, so that a long, narrow picture is never searched at (nearly) full size.
constexpr long coarsePixels = 3L * coarseSide * coarseSide;
// Pictures up to this height are kept whole as a level of the pyramid; the levels of larger ones
// start where the height falls to it, and their full resolution is read where it is needed.
constexpr int keptHeight = 1100;
// The paper's brightness at a pixel is the brightest within this share of the picture's height on
// either side, smoothed over as much.
constexpr double paperReach = 0.14;
// The paper is never taken darker than this, so that a black picture is not divided by nothing.
constexpr float darkestPaper = 1.0f;

// The mean of 2^k x 2^k blocks of the source (a last partial block dropped, as halving does), the
// rows from `first` to before `end`.
void reduceRows(const PictureSource& source, int k, int first, int end, GreyImage& out) {
    const int factor = 1 << k;
    const int columns = std::min(source.width, out.width * factor);
    std::vector<float> row(static_cast<std::size_t>(source.width));
    std::vector<double> sums(static_cast<std::size_t>(out.width));
    const double share = 1.0 / (static_cast<double>(factor) * factor);
    for (int y = first; y < end; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0);
        for (int j = 0; j < factor; ++j) {
            const int at = std::min(y * factor + j, source.height - 1);
            source.greyRow(at, columns, row.data());
            for (int x = 0; x < out.width; ++x) {
                const float* block = row.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(factor);
                double s = 0;
                for (int i = 0; i < factor; ++i) s += block[i];
                sums[static_cast<std::size_t>(x)] += s;
            }
        }
        for (int x = 0; x < out.width; ++x) out.at(x, y) = static_cast<float>(sums[static_cast<std::size_t>(x)] * share);
    }
}

// rows(first, end) for bands of the rows from 0 to before `height`, one band a job of the crew; a band
// of fewer than leastRows rows is not worth a thread.
template <class Rows>
void inBands(int height, int leastRows, const JobCrew& crew, const Rows& rows) {
    const int bands = static_cast<int>(std::clamp<long>(static_cast<long>(crew.jobs()), 1L, std::max(1L, static_cast<long>(height) / leastRows)));
    crew.runInOrder<char>(static_cast<std::size_t>(bands), [&](std::size_t band) {
        const int b = static_cast<int>(band);
        rows(height * b / bands, height * (b + 1) / bands);
        return char{};
    });
}

// The same for every row, each band of rows on a job of the crew.
GreyImage reduced(const PictureSource& source, int k, const JobCrew& crew) {
    const int factor = 1 << k;
    GreyImage out(std::max(1, source.width / factor), std::max(1, source.height / factor));
    inBands(out.height, 64, crew, [&](int first, int end) { reduceRows(source, k, first, end, out); });
    return out;
}

// The rows from `first` to before `end` of a picture halved by averaging 2 x 2 pixels.
void halveRows(const GreyImage& in, int first, int end, GreyImage& out) {
    for (int y = first; y < end; ++y) {
        const int y0 = std::min(2 * y, in.height - 1), y1 = std::min(2 * y + 1, in.height - 1);
        for (int x = 0; x < out.width; ++x) {
            const int x0 = std::min(2 * x, in.width - 1), x1 = std::min(2 * x + 1, in.width - 1);
            out.at(x, y) = 0.25f * (in.at(x0, y0) + in.at(x1, y0) + in.at(x0, y1) + in.at(x1, y1));
        }
    }
}

// Halves a picture by averaging 2 x 2 pixels (a last odd row or column is dropped).
GreyImage halve(const GreyImage& in, const JobCrew& crew) {
    GreyImage out(std::max(1, in.width / 2), std::max(1, in.height / 2));
    inBands(out.height, 64, crew, [&](int first, int end) { halveRows(in, first, end, out); });
    return out;
}

// The paper's brightness everywhere: a maximum over about 0.28 of the picture's height, smoothed.
GreyImage envelope(const GreyImage& small) {
    const int radius = std::max(1, static_cast<int>(std::lround(paperReach * small.height)));
    auto runningMax = [&](const GreyImage& in, bool horizontal) {
        GreyImage out(in.width, in.height);
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x) {
                float m = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int xx = horizontal ? std::clamp(x + i, 0, in.width - 1) : x;
                    const int yy = horizontal ? y : std::clamp(y + i, 0, in.height - 1);
                    m = std::max(m, in.at(xx, yy));
                }
                out.at(x, y) = m;
            }
        return out;
    };
    auto boxMean = [&](const GreyImage& in, bool horizontal) {
        GreyImage out(in.width, in.height);
        for (int y = 0; y < in.height; ++y)
            for (int x = 0; x < in.width; ++x) {
                double s = 0;
                for (int i = -radius; i <= radius; ++i) {
                    const int xx = horizontal ? std::clamp(x + i, 0, in.width - 1) : x;
                    const int yy = horizontal ? y : std::clamp(y + i, 0, in.height - 1);
                    s += in.at(xx, yy);
                }
                out.at(x, y) = static_cast<float>(s / (2 * radius + 1));
            }
        return out;
    };
    GreyImage e = runningMax(runningMax(small, true), false);
    e = boxMean(boxMean(e, true), false);
    for (float& v : e.pixels) v = std::max(v, darkestPaper);
    return e;
}

// The rows from `first` to before `end` of a picture divided by the paper's brightness, read at the
// columns' spans.
void flattenRows(GreyImage& picture, const GreyImage& paper, double paperScale, const std::vector<PaperSpan>& columns,
                 int first, int end) {
    for (int y = first; y < end; ++y) {
        const PaperSpan row = paperSpan((y + 0.5) * paperScale, paper.height);
        for (int x = 0; x < picture.width; ++x) {
            const PaperSpan& column = columns[static_cast<std::size_t>(x)];
            const float a = paper.at(column.low, row.low), b = paper.at(column.high, row.low);
            const float c = paper.at(column.low, row.high), d = paper.at(column.high, row.high);
            const float top = a + column.share * (b - a);
            const float bottom = c + column.share * (d - c);
            picture.at(x, y) /= top + row.share * (bottom - top);
        }
    }
}

// Divides a picture by the paper's brightness, so that paper is about 1: the paper read bilinearly at
// each pixel's centre as GreyImage::sample reads it, with what depends only on the column or only on
// the row worked out once (the same floats, in the same order).
void flatten(GreyImage& picture, const GreyImage& paper, double paperScale, const JobCrew& crew) {
    std::vector<PaperSpan> columns(static_cast<std::size_t>(picture.width));
    for (int x = 0; x < picture.width; ++x) columns[static_cast<std::size_t>(x)] = paperSpan((x + 0.5) * paperScale, paper.width);
    inBands(picture.height, 64, crew, [&](int first, int end) { flattenRows(picture, paper, paperScale, columns, first, end); });
}

}  // namespace

PaperSpan paperSpan(double at, int size) {
    // As bilinear reads a picture.
    const double f = std::clamp(at - 0.5, 0.0, size - 1.0);
    PaperSpan s;
    s.low = std::min(static_cast<int>(f), size - 1);
    s.high = std::min(s.low + 1, size - 1);
    s.share = static_cast<float>(f - s.low);
    return s;
}

FlatPicture::FlatPicture(const PictureSource& s, const GreyImage* p, double scale)
    : source(s), paper(p), paperScale(scale), width(s.width), height(s.height) {
    if (!paper) return;
    columns.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) columns[static_cast<std::size_t>(x)] = paperSpan((x + 0.5) * paperScale, paper->width);
    rows.resize(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = paperSpan((y + 0.5) * paperScale, paper->height);
}

FlatWindow::FlatWindow(const FlatPicture& picture, int left, int top, int right, int bottom)
    : width(picture.width), height(picture.height), picture_(picture), left_(std::max(left, 0)), top_(std::max(top, 0)),
      right_(std::min(right, picture.width - 1)), bottom_(std::min(bottom, picture.height - 1)) {
    if (right_ < left_ || bottom_ < top_) {
        right_ = left_ - 1;
        return;
    }
    values_.assign(static_cast<std::size_t>(right_ - left_ + 1) * static_cast<std::size_t>(bottom_ - top_ + 1),
                   std::numeric_limits<float>::quiet_NaN());
}

float FlatWindow::at(int x, int y) const {
    if (x < left_ || x > right_ || y < top_ || y > bottom_) return picture_.at(x, y);
    float& value = values_[static_cast<std::size_t>(y - top_) * static_cast<std::size_t>(right_ - left_ + 1) +
                           static_cast<std::size_t>(x - left_)];
    if (std::isnan(value)) value = picture_.at(x, y);
    return value;
}

Pyramid buildPyramid(const PictureSource& source, const JobCrew& crew) {
    // Only frames longer than 3:1 are halved for coarsePixels; the refused shapes keep them short.
    int last = 0;
    while ((source.height >> last) >= coarseSide && (source.width >> last) >= coarseSide) ++last;
    while (static_cast<long>(source.width >> last) * (source.height >> last) > coarsePixels) ++last;
    Pyramid pyramid;
    int& first = pyramid.first;
    while (first < last && (source.height >> first) > keptHeight) ++first;
    std::vector<GreyImage>& levels = pyramid.levels;
    levels.resize(static_cast<std::size_t>(last) + 1);
    levels[static_cast<std::size_t>(first)] = reduced(source, first, crew);
    for (int k = first + 1; k <= last; ++k) levels[static_cast<std::size_t>(k)] = halve(levels[static_cast<std::size_t>(k) - 1], crew);
    // The paper's brightness from the smallest level, then every level kept flattened with it.
    pyramid.paper = envelope(levels.back());
    for (int k = first; k <= last; ++k) {
        flatten(levels[static_cast<std::size_t>(k)], pyramid.paper, 1.0 / std::pow(2.0, static_cast<double>(last - k)), crew);
    }
    return pyramid;
}

FlatPicture Pyramid::full(const PictureSource& source) const {
    const auto last = static_cast<int>(levels.size()) - 1;
    return first == 0 ? FlatPicture(PictureSource::of(levels.front()), nullptr, 1)
                      : FlatPicture(source, &paper, 1.0 / std::pow(2.0, static_cast<double>(last)));
}

}  // namespace lumik::chart
