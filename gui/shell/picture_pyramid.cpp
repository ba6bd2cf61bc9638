/*
 * Builds a chain of ever smaller copies of a picture, each averaged from the one before, and picks
 * the copy to draw from for a given zoom. The chain is made whole in the constructor and only read
 * afterwards.
 */
#include "gui/shell/picture_pyramid.h"

#include <algorithm>
#include <cmath>

namespace lumik::gui {

PicturePyramid::PicturePyramid(const QImage& picture, int smallestSide) {
    const QImage* last = &picture;
    // A 4000 x 3000 picture with the default 256 gives 2000 x 1500, 1000 x 750, 500 x 375 and 250
    // x 187. A side below 2 ends the loop, as its half would be 0.
    while (!last->isNull() && std::max(last->width(), last->height()) > smallestSide && last->width() >= 2 &&
           last->height() >= 2) {
        halvings_.push_back(halve(*last));
        // push_back may move the stored images, so last is taken afresh after each one.
        last = &halvings_.back();
    }
}

int PicturePyramid::levelFor(double zoom) const {
    // Written as a negation so that NaN also ends here.
    if (!(zoom > 0) || zoom >= 1 || halvings_.empty()) {
        return 0;
    }
    // Level k holds 2^-k of the picture's pixels per side: the deepest with 2^-k >= zoom.
    const int level = static_cast<int>(std::floor(std::log2(1.0 / zoom) + 1e-9));
    return std::clamp(level, 0, levels());
}

qsizetype PicturePyramid::bytes() const {
    qsizetype sum = 0;
    for (const QImage& level : halvings_) {
        sum += level.sizeInBytes();
    }
    return sum;
}

QImage PicturePyramid::halve(const QImage& picture) {
    const int width = picture.width() / 2;
    const int height = picture.height() / 2;
    int channels = 0;
    switch (picture.format()) {
        case QImage::Format_Grayscale8:
            channels = 1;
            break;
        case QImage::Format_RGB888:
        case QImage::Format_BGR888:
            channels = 3;
            break;
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            channels = 4;
            break;
        default:
            // A palette picture: Qt's own smooth scaling, once.
            return picture.convertToFormat(QImage::Format_RGB888)
                .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage half(width, height, picture.format());
    for (int y = 0; y < height; ++y) {
        const uchar* upper = picture.constScanLine(2 * y);
        const uchar* lower = picture.constScanLine(2 * y + 1);
        uchar* out = half.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int a = 2 * x * channels;
            for (int c = 0; c < channels; ++c) {
                // Adding 2 rounds to nearest: 1, 2, 2, 2 sum to 7 and give 2, not 1. Four times
                // 255 still gives 255.
                const int sum = upper[a + c] + upper[a + channels + c] + lower[a + c] + lower[a + channels + c];
                out[x * channels + c] = static_cast<uchar>((sum + 2) / 4);
            }
        }
    }
    return half;
}

}  // namespace lumik::gui
