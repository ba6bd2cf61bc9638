// GreyImage: a grey picture in floating point, and the bilinear reading between pixel centres that
// the chart locator uses on it and on the pictures it derives from it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace lumik {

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

// Bilinear between pixel centres, (x, y) in pixel units with pixel (0, 0) covering [0, 1)^2; the
// edge pixels continue beyond the picture. Picture: width, height and at(x, y).
template <class Picture>
float bilinear(const Picture& picture, double x, double y) {
    const double fx = std::clamp(x - 0.5, 0.0, picture.width - 1.0);
    const double fy = std::clamp(y - 0.5, 0.0, picture.height - 1.0);
    const int x0 = std::min(static_cast<int>(fx), picture.width - 1);
    const int y0 = std::min(static_cast<int>(fy), picture.height - 1);
    const int x1 = std::min(x0 + 1, picture.width - 1);
    const int y1 = std::min(y0 + 1, picture.height - 1);
    const auto ax = static_cast<float>(fx - x0);
    const auto ay = static_cast<float>(fy - y0);
    const float a = picture.at(x0, y0), b = picture.at(x1, y0), c = picture.at(x0, y1), d = picture.at(x1, y1);
    const float top = a + ax * (b - a);
    const float bottom = c + ax * (d - c);
    return top + ay * (bottom - top);
}

}  // namespace lumik
