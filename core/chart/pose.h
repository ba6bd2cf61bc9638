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

// A lens's radial distortion: a point at r from `centre` (r in `reach` pixels) moves to
// r (1 + radial r^2) along its radius. Negative radial is barrel, positive pincushion, zero none.
struct Lens {
    double radial = 0;
    PixelPoint centre{};
    double reach = 1;

    PixelPoint distorted(PixelPoint p) const {
        if (radial == 0) return p;
        const double dx = p.x - centre.x, dy = p.y - centre.y;
        const double f = 1 + radial * (dx * dx + dy * dy) / (reach * reach);
        return {centre.x + dx * f, centre.y + dy * f};
    }
    // The point that the distortion moves to q: r (1 + radial r^2) = |q - centre| solved for r by
    // Newton's method (a few steps: a lens's distortion is a small part of r).
    PixelPoint undistorted(PixelPoint q) const {
        if (radial == 0) return q;
        const double dx = (q.x - centre.x) / reach, dy = (q.y - centre.y) / reach;
        const double rd = std::hypot(dx, dy);
        if (rd == 0) return q;
        double r = rd;
        for (int i = 0; i < 8; ++i) {
            const double slope = 1 + 3 * radial * r * r;
            if (slope <= 0) break;
            r -= (r * (1 + radial * r * r) - rd) / slope;
        }
        const double f = r / rd;
        return {centre.x + dx * f * reach, centre.y + dy * f * reach};
    }
};

// x = (h0 u + h1 v + h2) / (h6 u + h7 v + h8), y = (h3 u + h4 v + h5) / (h6 u + h7 v + h8), then the
// lens's distortion.
struct Pose {
    std::array<double, 9> h{1, 0, 0, 0, 1, 0, 0, 0, 1};
    Lens lens;

    PixelPoint map(Point p) const {
        const double w = h[6] * p.u + h[7] * p.v + h[8];
        return lens.distorted({(h[0] * p.u + h[1] * p.v + h[2]) / w, (h[3] * p.u + h[4] * p.v + h[5]) / w});
    }
    // The chart point that lands on a pixel position.
    Point unmap(PixelPoint q) const {
        q = lens.undistorted(q);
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
    // The chart's height in pixels, from the middle of its top to the middle of its bottom as the
    // plane map draws them: the lens's distortion moves the top and bottom but hardly the scale of
    // the chart's middle, where the central wedges are.
    double height() const {
        Pose plane = *this;
        plane.lens = {};
        const PixelPoint top = plane.map({0, -0.5});
        const PixelPoint bottom = plane.map({0, 0.5});
        return std::hypot(bottom.x - top.x, bottom.y - top.y);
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
