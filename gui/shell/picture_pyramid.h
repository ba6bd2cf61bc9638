// PicturePyramid: the halvings of a picture (1/2, 1/4, ...), built once, so that a view below one
// to one draws from a level near its own scale instead of scaling the whole picture each repaint.
// All levels together take at most a third of the picture's own memory.
#pragma once

#include <QImage>

#include <vector>

namespace lumik::gui {

class PicturePyramid {
public:
    PicturePyramid() = default;
    // Halves the picture until its longer side is at most smallestSide.
    explicit PicturePyramid(const QImage& picture, int smallestSide = 256);

    // The halvings: level 1 is half the picture, level 2 a quarter, ...; level 0 is not kept here.
    int levels() const { return static_cast<int>(halvings_.size()); }
    const QImage& halving(int level) const { return halvings_.at(static_cast<std::size_t>(level - 1)); }
    // The level to draw from at zoom (device pixels per picture pixel): the smallest one that still
    // has at least one pixel per device pixel; 0 means the picture itself.
    int levelFor(double zoom) const;
    // The bytes the halvings take.
    qsizetype bytes() const;

    // One halving: each pixel the mean of a 2 x 2 block (the last odd row or column is dropped).
    static QImage halve(const QImage& picture);

private:
    std::vector<QImage> halvings_;
};

}  // namespace lumik::gui
