// The chart's pose in a photograph: a plane projective map from chart units to picture pixels.
#pragma once

#include <array>
#include <cmath>
#include <numbers>

#include "core/chart/chart_model.h"

namespace lumik::chart {

// Radians in a degree.
inline constexpr double degree = std::numbers::pi / 180.0;

struct PixelPoint {
    double x = 0;
    double y = 0;
};

// x = (h0 u + h1 v + h2) / (h6 u + h7 v + h8), y = (h3 u + h4 v + h5) / (h6 u + h7 v + h8).
struct Pose {
    std::array<double, 9> h{1, 0, 0, 0, 1, 0, 0, 0, 1};

    PixelPoint map(Point p) const {
        const double w = h[6] * p.u + h[7] * p.v + h[8];
        return {(h[0] * p.u + h[1] * p.v + h[2]) / w, (h[3] * p.u + h[4] * p.v + h[5]) / w};
    }
    // The chart point that lands on a pixel position.
    Point unmap(PixelPoint q) const {
        // The inverse of a 3 x 3 matrix by its adjugate.
        const auto& m = h;
        const double a0 = m[4] * m[8] - m[5] * m[7], a1 = m[2] * m[7] - m[1] * m[8], a2 = m[1] * m[5] - m[2] * m[4];
        const double a3 = m[5] * m[6] - m[3] * m[8], a4 = m[0] * m[8] - m[2] * m[6], a5 = m[2] * m[3] - m[0] * m[5];
        const double a6 = m[3] * m[7] - m[4] * m[6], a7 = m[1] * m[6] - m[0] * m[7], a8 = m[0] * m[4] - m[1] * m[3];
        const double w = a6 * q.x + a7 * q.y + a8;
        return {(a0 * q.x + a1 * q.y + a2) / w, (a3 * q.x + a4 * q.y + a5) / w};
    }
    // Pixels per chart unit at a chart point, the mean of the two axes: the chart height in pixels
    // there.
    double scaleAt(Point p) const {
        const double e = 1e-4;
        const PixelPoint o = map(p);
        const PixelPoint a = map({p.u + e, p.v});
        const PixelPoint b = map({p.u, p.v + e});
        return (std::hypot(a.x - o.x, a.y - o.y) + std::hypot(b.x - o.x, b.y - o.y)) / (2 * e);
    }
    // The turn of the chart's u axis at its centre, degrees, positive clockwise on the screen.
    double rotationDegrees() const {
        const PixelPoint o = map({0, 0});
        const PixelPoint a = map({1e-3, 0});
        return std::atan2(a.y - o.y, a.x - o.x) * 180.0 / 3.14159265358979323846;
    }

    // A chart `height` pixels high centred at (x, y), turned clockwise by `degrees`, whose width
    // shrinks towards the top by `keystone` of itself per chart height (a camera tilted upwards).
    static Pose of(double x, double y, double height, double degrees, double keystone = 0) {
        const double t = degrees * 3.14159265358979323846 / 180.0;
        const double c = std::cos(t) * height;
        const double s = std::sin(t) * height;
        // [c -s x; s c y; 0 0 1] times [1 0 0; 0 1 0; 0 -keystone 1] keeps the centre's scale.
        Pose pose;
        pose.h = {c, -s - x * keystone, x, s, c - y * keystone, y, 0, -keystone, 1};
        return pose;
    }
};

}  // namespace lumik::chart
