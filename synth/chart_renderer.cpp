/*
 * Draws a grey photograph of the chart backwards from the picture: each pixel's sample points go
 * through the inverse of the lens, then of the plane map, to chart coordinates, where the model
 * decides between ink and paper and points off the sheet take the background. A coarse grid built
 * from the model first picks out the pixels that need only one sample. The averaged greys stay in
 * floating point while they are blurred and given seeded noise, and are rounded to bytes last. The
 * scene's pose, lens included, is returned beside the picture as the known answer.
 */
#include "synth/chart_renderer.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "core/chart/chart_model.h"

namespace lumik::synth {
namespace {

// The sheet the chart is printed on, in chart units.
constexpr double sheetHalfWidth = 0.95;
constexpr double sheetHalfHeight = 0.56;

// Chart cells of 0.02 PH, each listing whether anything black may touch it, so that paper is
// drawn without testing every mark.
class Occupancy {
public:
    // Enters bounding boxes, so a listed cell may hold no black at all; that costs extra samples,
    // not accuracy. The printed marks are entered whether or not the scene draws them.
    explicit Occupancy(const chart::ChartModel& model) : cells_(static_cast<std::size_t>(columns * rows), 0) {
        auto mark = [&](double u0, double v0, double u1, double v1) {
            // Clamping cuts a box at the grid's edge; a box wholly outside gives an empty range
            // and marks nothing.
            const int c0 = std::max(0, cell(u0, -sheetHalfWidth));
            const int c1 = std::min(columns - 1, cell(u1, -sheetHalfWidth));
            const int r0 = std::max(0, cell(v0, -sheetHalfHeight));
            const int r1 = std::min(rows - 1, cell(v1, -sheetHalfHeight));
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) cells_[static_cast<std::size_t>(r * columns + c)] = 1;
        };
        auto markCorners = [&](const std::vector<chart::Point>& corners) {
            // The box starts inverted and far beyond the sheet, so the first corner replaces all
            // four values; an empty list leaves it inverted, which marks nothing.
            double u0 = 9, v0 = 9, u1 = -9, v1 = -9;
            for (const chart::Point& p : corners) {
                u0 = std::min(u0, p.u);
                v0 = std::min(v0, p.v);
                u1 = std::max(u1, p.u);
                v1 = std::max(v1, p.v);
            }
            mark(u0, v0, u1, v1);
        };
        for (const chart::Shape& s : model.shapes) markCorners(s.corners);
        for (const chart::Shape& s : model.crossCentres) markCorners(s.corners);
        for (const chart::Shape& s : model.printed) markCorners(s.corners);
        for (const chart::Tick& t : model.ticks) mark(t.min.u, t.min.v, t.max.u, t.max.v);
        for (const chart::ModelWedge& w : model.wedges) {
            // The half-width at the wedge's start serves for both ends, so the box covers a wedge
            // that narrows along its length.
            const double hw = w.halfWidthAt(0);
            markCorners({w.at(0, -hw), w.at(0, hw), w.at(w.length, -hw), w.at(w.length, hw)});
        }
    }
    bool maybeBlack(chart::Point p) const {
        const int c = cell(p.u, -sheetHalfWidth);
        const int r = cell(p.v, -sheetHalfHeight);
        if (c < 0 || r < 0 || c >= columns || r >= rows) return false;
        return cells_[static_cast<std::size_t>(r * columns + c)] != 0;
    }

private:
    // The grid's size follows from the sheet's: 1.9 / 0.02 = 95 columns and 1.12 / 0.02 = 56 rows,
    // plus one each for points on the far edge. A change to the sheet or the cell size must be
    // carried over to both counts.
    static constexpr double size = 0.02;
    static constexpr int columns = 96;
    static constexpr int rows = 57;
    // Rounds down rather than towards zero, so that a point just before the origin gets -1 and not
    // cell 0.
    static int cell(double x, double origin) { return static_cast<int>(std::floor((x - origin) / size)); }
    std::vector<unsigned char> cells_;
};

// A Gaussian blur in two passes, rows and then columns, with the edge pixels repeated beyond the
// picture.
void blur(std::vector<float>& grey, int width, int height, double sigma) {
    if (sigma <= 0.05) return;
    // A sigma of 0.8 gives 3, a kernel of 7 weights.
    const int radius = static_cast<int>(std::ceil(3.5 * sigma));
    std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[static_cast<std::size_t>(i + radius)] = static_cast<float>(std::exp(-0.5 * i * i / (sigma * sigma)));
        sum += kernel[static_cast<std::size_t>(i + radius)];
    }
    // With weights that sum to 1, flat paper keeps its grey level.
    for (float& k : kernel) k /= sum;
    // Results are gathered here and copied back after each row or column, since writing in place
    // would feed blurred values to the next pixels.
    std::vector<float> line(static_cast<std::size_t>(std::max(width, height)));
    for (int y = 0; y < height; ++y) {
        float* row = grey.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            float v = 0;
            for (int i = -radius; i <= radius; ++i) v += kernel[static_cast<std::size_t>(i + radius)] * row[std::clamp(x + i, 0, width - 1)];
            line[static_cast<std::size_t>(x)] = v;
        }
        std::copy(line.begin(), line.begin() + width, row);
    }
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            float v = 0;
            for (int i = -radius; i <= radius; ++i)
                v += kernel[static_cast<std::size_t>(i + radius)] * grey[static_cast<std::size_t>(std::clamp(y + i, 0, height - 1)) * width + x];
            line[static_cast<std::size_t>(y)] = v;
        }
        for (int y = 0; y < height; ++y) grey[static_cast<std::size_t>(y) * width + x] = line[static_cast<std::size_t>(y)];
    }
}

// Where the undistorted picture has the point that the lens puts at `q`.
chart::PixelPoint undistorted(const chart::Lens& lens, chart::PixelPoint q) {
    if (lens.radial == 0) return q;
    // A barrel lens puts nothing beyond r (1 + k r^2) at its largest, r = 1 / sqrt(-3 k): the
    // background lies there.
    const double rd = std::hypot(q.x - lens.centre.x, q.y - lens.centre.y) / lens.reach;
    // The largest value is two thirds of that r: for k = -0.2, r is 1.29 and the limit 0.86 half
    // diagonals, so the picture's corners show background.
    if (lens.radial < 0 && rd >= 2.0 / 3.0 / std::sqrt(-3 * lens.radial)) return {-1e9, -1e9};
    return lens.undistorted(q);
}

}  // namespace

ChartScene ChartScene::framed(int width, int height, double fill) {
    ChartScene scene;
    scene.width = width;
    scene.height = height;
    scene.chartHeight = fill * height;
    scene.centreX = width / 2.0;
    scene.centreY = height / 2.0;
    return scene;
}

chart::Pose ChartScene::pose() const {
    chart::Pose pose = chart::Pose::of(centreX, centreY, chartHeight, rotation, keystone);
    // The lens is centred on the picture, not on the chart, and its unit is the half diagonal: 721
    // pixels for 1200 x 800.
    pose.lens = {barrel, {width / 2.0, height / 2.0}, std::hypot(width / 2.0, height / 2.0)};
    return pose;
}

RenderedChart renderChart(const ChartScene& scene) {
    const chart::ChartModel& model = chart::chartModel();
    const Occupancy occupancy(model);
    RenderedChart rendered;
    rendered.pose = scene.pose();
    // The pixels are drawn through the plane map, after the lens's own inverse below.
    chart::Pose plane = rendered.pose;
    plane.lens = {};
    const int n = std::max(1, scene.supersampling);
    std::vector<float> grey(static_cast<std::size_t>(scene.width) * scene.height);
    for (int y = 0; y < scene.height; ++y) {
        for (int x = 0; x < scene.width; ++x) {
            double sum = 0;
            const chart::Point centre = plane.unmap(undistorted(rendered.pose.lens, {x + 0.5, y + 0.5}));
            // The centre and the corners of a box one cell wide are tested, so a marked cell just
            // across a border counts too. At 800 pixels per chart height half a pixel is 0.0006,
            // well inside the box's 0.01.
            const bool plain = !occupancy.maybeBlack(centre) && !occupancy.maybeBlack({centre.u + 0.01, centre.v + 0.01}) &&
                               !occupancy.maybeBlack({centre.u - 0.01, centre.v - 0.01}) &&
                               !occupancy.maybeBlack({centre.u + 0.01, centre.v - 0.01}) &&
                               !occupancy.maybeBlack({centre.u - 0.01, centre.v + 0.01});
            const int samples = plain ? 1 : n;
            for (int j = 0; j < samples; ++j) {
                for (int i = 0; i < samples; ++i) {
                    chart::Point p = plane.unmap(undistorted(rendered.pose.lens, {x + (i + 0.5) / samples, y + (j + 0.5) / samples}));
                    if (scene.mirrored) p.u = -p.u;
                    // With both flags set the two turns combine to (u, -v), a chart flipped top to
                    // bottom.
                    if (scene.upsideDown) p = {-p.u, -p.v};
                    if (std::abs(p.u) > sheetHalfWidth || std::abs(p.v) > sheetHalfHeight) {
                        sum += scene.background;
                    } else {
                        sum += (scene.printed ? model.blackAsPrinted(p) : model.black(p)) ? scene.ink : scene.paper;
                    }
                }
            }
            // The mean of the samples: 4 of 9 on ink 25 and 5 on paper 225 give 136.
            grey[static_cast<std::size_t>(y) * scene.width + x] = static_cast<float>(sum / (samples * samples));
        }
    }
    // Blurring comes before the noise, which would otherwise be smoothed away with the edges.
    blur(grey, scene.width, scene.height, scene.blurSigma);
    // One generator runs through the pixels row by row, so a seed repeats its picture only while
    // that order stays. The standard leaves normal_distribution's algorithm open, so another
    // library may give other noise.
    std::mt19937 random(scene.seed);
    std::normal_distribution<double> noise(0.0, scene.noiseSigma);
    rendered.picture = Picture(scene.width, scene.height);
    for (int y = 0; y < scene.height; ++y) {
        for (int x = 0; x < scene.width; ++x) {
            double v = grey[static_cast<std::size_t>(y) * scene.width + x];
            if (scene.noiseSigma > 0) v += noise(random);
            // Clamped before the cast, as 258 would otherwise wrap round to 2.
            const auto level = static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
            rendered.picture.at(x, y) = {level, level, level};
        }
    }
    return rendered;
}

}  // namespace lumik::synth
