#include "core/chart/axis_cut.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <vector>

#include "core/picture/bmp_writer.h"

namespace lumik::chart {
namespace {

// Bilinear between pixel centres, (x, y) with pixel (0, 0) covering [0, 1)^2; the edge pixels
// continue beyond the photograph.
double sampleAt(const BytePlane& plane, double x, double y) {
    const double fx = std::clamp(x - 0.5, 0.0, plane.columns() - 1.0);
    const double fy = std::clamp(y - 0.5, 0.0, plane.rows() - 1.0);
    const int x0 = std::min(static_cast<int>(fx), plane.columns() - 1);
    const int y0 = std::min(static_cast<int>(fy), plane.rows() - 1);
    const int x1 = std::min(x0 + 1, plane.columns() - 1);
    const int y1 = std::min(y0 + 1, plane.rows() - 1);
    const double ax = fx - x0, ay = fy - y0;
    const double top = plane.rowData(y0)[x0] + ax * (plane.rowData(y0)[x1] - plane.rowData(y0)[x0]);
    const double bottom = plane.rowData(y1)[x0] + ax * (plane.rowData(y1)[x1] - plane.rowData(y1)[x0]);
    return top + ay * (bottom - top);
}

}  // namespace

AxisCutKind axisCutKind(const ModelWedge& wedge, Direction direction) {
    if (!wedge.central || direction == Direction::slant45) return {1.0 / std::numbers::sqrt2, Direction::slant45};
    return {1.0, Direction::straight};
}

bool writeAxisCut(const BytePlane& red, const BytePlane& green, const BytePlane& blue, const WedgeBox& box,
                  double step, const std::string& path) {
    const PixelPoint& wl = box.outline[0];
    const PixelPoint& wr = box.outline[1];
    const PixelPoint& nl = box.outline[3];
    const double across = std::hypot(wr.x - wl.x, wr.y - wl.y);
    const double along = std::hypot(nl.x - wl.x, nl.y - wl.y);
    const int width = static_cast<int>(std::floor(across / step)) + 1;
    const int height = static_cast<int>(std::floor(along / step)) + 1;
    if (across <= 0 || along <= 0 || width > 10000 || height > 30000) return false;
    const double ux = (wr.x - wl.x) / across, uy = (wr.y - wl.y) / across;  // across, one pixel
    const double vx = (nl.x - wl.x) / along, vy = (nl.y - wl.y) / along;    // along, one pixel
    const std::array<std::uint8_t, 54> header = bmp24Header(width, height);
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    bytes.resize(header.size() + stride * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row) {
        // Rows are stored bottom-up.
        std::uint8_t* out = bytes.data() + header.size() + stride * static_cast<std::size_t>(height - 1 - row);
        for (int column = 0; column < width; ++column) {
            // Pixel centres: the cut's pixel (column, row) covers a step-sized square from the box's corner.
            const double a = (row + 0.5) * step, c = (column + 0.5) * step;
            const double x = wl.x + c * ux + a * vx, y = wl.y + c * uy + a * vy;
            out[3 * column] = static_cast<std::uint8_t>(std::lround(sampleAt(blue, x, y)));
            out[3 * column + 1] = static_cast<std::uint8_t>(std::lround(sampleAt(green, x, y)));
            out[3 * column + 2] = static_cast<std::uint8_t>(std::lround(sampleAt(red, x, y)));
        }
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

}  // namespace lumik::chart
