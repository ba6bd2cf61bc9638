#include "synth/wedge_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>

namespace lumik::synth {
namespace {

// White margins of a trimmed wedge picture: beside the lines and below them.
constexpr int sideMargin = 12;
constexpr int whiteBelow = 20;

// A grey picture in floating point while it is drawn, blurred and made noisy; row 0 at the top.
struct FloatPicture {
    int width = 0;
    int height = 0;
    std::vector<double> values;
    FloatPicture(int w, int h, double fill)
        : width(w), height(h), values(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
    double& at(int x, int y) {
        return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// Draws the wedge into the region [left, right) x [top, bottom): each pixel is the mean of its
// subsamples, black on the lines and white elsewhere. toTrimmed maps a point of the picture to the
// wedge's trimmed picture, trimmedWidth x trimmedHeight; points outside it are paper.
template <typename ToTrimmed>
void drawWedge(FloatPicture& picture, int left, int top, int right, int bottom, const WedgeGeometry& wedge,
               int trimmedWidth, int trimmedHeight, ToTrimmed toTrimmed, int supersampling, double white,
               double black) {
    const int n = std::max(1, supersampling);
    const double step = 1.0 / n;
    for (int y = std::max(top, 0); y < std::min(bottom, picture.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, picture.width); ++x) {
            int covered = 0;
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < n; ++i) {
                    double xt = 0;
                    double yt = 0;
                    toTrimmed(x + (i + 0.5) * step, y + (j + 0.5) * step, xt, yt);
                    if (xt >= 0 && yt >= 0 && xt < trimmedWidth && yt < trimmedHeight && wedge.black(xt, yt)) {
                        ++covered;
                    }
                }
            }
            picture.at(x, y) = white - (white - black) * covered / (n * n);
        }
    }
}

// A Gaussian blur of the region [left, right) x [top, bottom), its edges continued by their own values.
void blurRegion(FloatPicture& picture, int left, int top, int right, int bottom, double sigma) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, picture.width);
    bottom = std::min(bottom, picture.height);
    if (sigma <= 0 || left >= right || top >= bottom) {
        return;
    }
    const int radius = static_cast<int>(std::ceil(4 * sigma));
    std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1));
    double sum = 0;
    for (int k = -radius; k <= radius; ++k) {
        const double w = std::exp(-0.5 * k * k / (sigma * sigma));
        kernel[static_cast<std::size_t>(k + radius)] = w;
        sum += w;
    }
    for (double& w : kernel) {
        w /= sum;
    }
    std::vector<double> line;
    std::vector<double> out;
    // One line of the region: count cells, the first at `first`, `stride` apart.
    auto blurLine = [&](double* first, int count, std::ptrdiff_t stride) {
        line.resize(static_cast<std::size_t>(count));
        out.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            line[static_cast<std::size_t>(i)] = first[i * stride];
        }
        for (int i = 0; i < count; ++i) {
            double v = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int at = std::clamp(i + k, 0, count - 1);
                v += kernel[static_cast<std::size_t>(k + radius)] * line[static_cast<std::size_t>(at)];
            }
            out[static_cast<std::size_t>(i)] = v;
        }
        for (int i = 0; i < count; ++i) {
            first[i * stride] = out[static_cast<std::size_t>(i)];
        }
    };
    for (int y = top; y < bottom; ++y) {
        blurLine(&picture.at(left, y), right - left, 1);
    }
    for (int x = left; x < right; ++x) {
        blurLine(&picture.at(x, top), bottom - top, picture.width);
    }
}

// Seeded Gaussian noise (Box-Muller over the standard Mersenne twister, whose numbers are the same
// everywhere), then rounding to grey bytes.
Picture finish(const FloatPicture& grey, double noiseSigma, std::uint32_t seed) {
    Picture picture(grey.width, grey.height);
    std::mt19937 random(seed);
    auto uniform = [&random]() { return (static_cast<double>(random()) + 0.5) / 4294967296.0; };
    for (std::size_t i = 0; i < grey.values.size(); ++i) {
        double v = grey.values[i];
        if (noiseSigma > 0) {
            const double u1 = uniform();
            const double u2 = uniform();
            v += noiseSigma * std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
        }
        const auto byte = static_cast<std::uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0));
        picture.pixels[i] = Pixel{byte, byte, byte};
    }
    return picture;
}

// The cumulative line-spread function of a pixel: aperture and blur convolved, integrated from
// the left, tabulated finely. at(t) is the share of a pixel's view that lies left of offset t.
class SpreadTable {
public:
    explicit SpreadTable(const LimitModel& model) {
        const double aperture = model.triangleAperture ? 1.0 : 0.5;  // half-width
        reach_ = aperture + 4 * model.blurSigma + step_;
        const auto count = static_cast<int>(std::ceil(reach_ / step_));
        reach_ = count * step_;
        const auto inner = static_cast<int>(std::ceil(aperture / step_));
        const auto outer = static_cast<int>(std::ceil(4 * model.blurSigma / step_));
        std::vector<double> density(static_cast<std::size_t>(2 * count + 1), 0.0);
        for (int a = -inner; a <= inner; ++a) {
            const double offset = std::abs(a * step_);
            double weight = 0;
            if (model.triangleAperture) {
                weight = std::max(0.0, 1 - offset / aperture);
            } else {
                weight = offset < aperture ? 1.0 : (offset == aperture ? 0.5 : 0.0);
            }
            for (int b = -outer; b <= outer; ++b) {
                const double blur = model.blurSigma > 0
                                        ? std::exp(-0.5 * (b * step_) * (b * step_) / (model.blurSigma * model.blurSigma))
                                        : 1.0;
                const int at = a + b + count;
                if (at >= 0 && at <= 2 * count) {
                    density[static_cast<std::size_t>(at)] += weight * blur;
                }
            }
        }
        cumulative_.resize(density.size());
        double sum = 0;
        for (std::size_t i = 0; i < density.size(); ++i) {
            sum += density[i];
            cumulative_[i] = sum;
        }
        for (double& c : cumulative_) {
            c /= sum;
        }
    }

    double at(double t) const {
        if (t <= -reach_) return 0;
        if (t >= reach_) return 1;
        const double position = (t + reach_) / step_;
        const auto i = static_cast<std::size_t>(position);
        if (i + 1 >= cumulative_.size()) return 1;
        const double f = position - static_cast<double>(i);
        return cumulative_[i] * (1 - f) + cumulative_[i + 1] * f;
    }

private:
    double step_ = 1.0 / 64;
    double reach_ = 0;
    std::vector<double> cumulative_;
};

// The noiseless darkness (0 paper, 1 black) of a row at the sample positions x = 0.5, 1.5, ...
std::vector<double> rowDarkness(const WedgeGeometry& wedge, int row, int width, const SpreadTable& spread) {
    const double y = row + 0.5;
    const double pitch = wedge.pitchAt(y);
    std::vector<double> dark(static_cast<std::size_t>(width), 0.0);
    for (int s = 0; s < width; ++s) {
        const double x = s + 0.5;
        double d = 0;
        for (int k = 0; k < wedge.wedgeType; ++k) {
            const double axis = wedge.lineAxis(k, y);
            d += spread.at(x - (axis - pitch / 4)) - spread.at(x - (axis + pitch / 4));
        }
        dark[static_cast<std::size_t>(s)] = d;
    }
    return dark;
}

// Whether each gap between two neighbouring lines holds a sample that stands the floor above the
// darkest samples of both lines.
bool parted(const WedgeGeometry& wedge, int row, int width, const LimitModel& model, const SpreadTable& spread) {
    const std::vector<double> dark = rowDarkness(wedge, row, width, spread);
    const double pitch = wedge.rowPitch(row);
    const double y = row + 0.5;
    // value: a sample's grey level relative to the paper. sampleAt: the last sample whose middle
    // lies at or left of x.
    auto value = [&](int s) { return -model.contrast * dark[static_cast<std::size_t>(s)]; };
    auto sampleAt = [width](double x) { return std::clamp(static_cast<int>(std::floor(x - 0.5)), 0, width - 1); };
    for (int k = 0; k + 1 < wedge.wedgeType; ++k) {
        const double left = wedge.lineAxis(k, y);
        const double right = wedge.lineAxis(k + 1, y);
        const int first = sampleAt(left) + 1;
        const int last = sampleAt(right);
        if (first > last) {
            return false;  // no pixel between the two axes
        }
        int peak = first;
        for (int s = first; s <= last; ++s) {
            if (value(s) > value(peak)) peak = s;
        }
        double leftMin = value(peak);
        for (int s = sampleAt(left - pitch / 2); s < peak; ++s) leftMin = std::min(leftMin, value(s));
        double rightMin = value(peak);
        for (int s = peak + 1; s <= sampleAt(right + pitch / 2); ++s) rightMin = std::min(rightMin, value(s));
        if (value(peak) - std::max(leftMin, rightMin) < model.floorLevel()) {
            return false;
        }
    }
    return true;
}

}  // namespace

WedgeScale wedgeScale(int wedgeType, bool slant) {
    const double divisor = slant ? 20.0 / 3.0 : 10.0 / 3.0;
    if (wedgeType == 9) {
        return {500, slant ? 500.0 : 1500.0, divisor};
    }
    return {100, 500, divisor};
}

double WedgeGeometry::directionFactor() const {
    return slant ? static_cast<double>(static_cast<float>(std::sqrt(2.0))) : 1.0;
}

double WedgeGeometry::frequencyAt(double y) const {
    const WedgeScale scale = wedgeScale(wedgeType, slant);
    return scale.start + scale.span * (y - wedgeTop) / (wedgeBottom - wedgeTop);
}

double WedgeGeometry::pitchAt(double y) const {
    const WedgeScale scale = wedgeScale(wedgeType, slant);
    return 2 * scale.divisor * (wedgeBottom - wedgeTop) / frequencyAt(y);
}

double WedgeGeometry::lineAxis(int k, double y) const { return centre + (k - (wedgeType - 1) / 2.0) * pitchAt(y); }

double WedgeGeometry::halfWidthAt(double y) const {
    const double p = pitchAt(y);
    return (wedgeType - 1) / 2.0 * p + p / 4;
}

bool WedgeGeometry::black(double x, double y) const {
    if (y < wedgeTop || y >= wedgeBottom) {
        return false;
    }
    // u counts pitches from the leftmost line's axis; a line is half a pitch wide.
    const double u = (x - centre) / pitchAt(y) + (wedgeType - 1) / 2.0;
    const double k = std::floor(u + 0.5);
    return k >= 0 && k <= wedgeType - 1 && std::abs(u - k) < 0.25;
}

double WedgeGeometry::resolutionAt(int limitRow, int pictureHeight) const {
    const WedgeScale scale = wedgeScale(wedgeType, slant);
    const double length = wedgeBottom - wedgeTop;
    const double frequency = scale.start + scale.span * (limitRow - wedgeTop) / length;
    return frequency / (scale.divisor * length) * pictureHeight * directionFactor();
}

double LimitModel::floorLevel() const { return std::max(2.0, 3 * noiseSigma); }

bool linesParted(const WedgeGeometry& wedge, int row, int width, const LimitModel& model) {
    return parted(wedge, row, width, model, SpreadTable(model));
}

int expectedLimitRow(const WedgeGeometry& wedge, int width, const LimitModel& model) {
    const SpreadTable spread(model);
    for (int row = wedge.wedgeTop; row < wedge.wedgeBottom; ++row) {
        if (!parted(wedge, row, width, model, spread)) {
            return row - 1;
        }
    }
    return wedge.wedgeBottom - 1;
}

int RenderedWedge::fittingPictureHeight() const {
    const WedgeScale scale = wedgeScale(geometry.wedgeType, geometry.slant);
    return static_cast<int>(
        std::lround(scale.divisor * (geometry.wedgeBottom - geometry.wedgeTop) / geometry.directionFactor()));
}

RenderedWedge renderWedge(const WedgeLook& look) {
    if (look.wedgeType < 1 || look.wedgeLength < 1 || look.wedgeTop < 0) {
        throw std::invalid_argument("a wedge needs lines, a length and a top inside the picture");
    }
    RenderedWedge rendered;
    WedgeGeometry& g = rendered.geometry;
    g.wedgeType = look.wedgeType;
    g.slant = look.slant;
    g.wedgeTop = look.wedgeTop;
    g.wedgeBottom = look.wedgeTop + look.wedgeLength;
    const int width =
        look.width > 0 ? look.width : 2 * (static_cast<int>(std::ceil(g.halfWidthAt(g.wedgeTop))) + sideMargin);
    const int height = look.height > 0 ? look.height : g.wedgeBottom + whiteBelow;
    g.centre = width / 2.0;

    FloatPicture grey(width, height, look.white);
    const auto same = [](double x, double y, double& xt, double& yt) {
        xt = x;
        yt = y;
    };
    drawWedge(grey, 0, look.wedgeTop, width, std::min(height, g.wedgeBottom), g, width, height, same,
              look.supersampling, look.white, look.black);
    blurRegion(grey, 0, 0, width, height, look.blurSigma);
    rendered.picture = finish(grey, look.noiseSigma, look.seed);

    LimitModel model;
    model.contrast = look.white - look.black;
    model.blurSigma = look.blurSigma;
    model.noiseSigma = look.noiseSigma;
    rendered.limitRow = std::min(expectedLimitRow(g, width, model), height - 1);
    return rendered;
}

void loadPlanes(Session& session, const Picture& picture) {
    PictureState& p = session.picture;
    p.planeRed.reset(picture.width, picture.height);
    p.planeGreen.reset(picture.width, picture.height);
    p.planeBlue.reset(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const Pixel& pixel = picture.at(x, y);
            p.planeRed.at(x, y) = pixel.red;
            p.planeGreen.at(x, y) = pixel.green;
            p.planeBlue.at(x, y) = pixel.blue;
        }
    }
    p.lastColumn = static_cast<std::int16_t>(picture.width - 1);
    p.lastRow = static_cast<std::int16_t>(picture.height - 1);
}

namespace {

// How trimming lays a selection into its trimmed picture.
enum class Turn { none, clockwise, counterclockwise, slantClockwise, slantCounterclockwise };

// A wedge of the chart before it is placed: its trimmed picture and the region it needs in the
// photograph.
struct PlannedWedge {
    SheetWedge wedge;
    Turn turn = Turn::none;
    double blur = 0;
    int regionWidth = 0;
    int regionHeight = 0;
};

PlannedWedge planWedge(const char* name, int wedgeType, Turn turn, double blur, int photographHeight) {
    PlannedWedge plan;
    plan.turn = turn;
    plan.blur = blur;
    SheetWedge& w = plan.wedge;
    w.name = name;
    w.wedgeType = wedgeType;
    w.slant = turn == Turn::slantClockwise || turn == Turn::slantCounterclockwise;
    WedgeGeometry& g = w.trimmed;
    g.wedgeType = wedgeType;
    g.slant = w.slant;
    const WedgeScale scale = wedgeScale(wedgeType, w.slant);
    // The wedge's length in the trimmed picture for a chart that fills the photograph's height;
    // slant trimming enlarges by the square root of 2.
    const auto length = static_cast<int>(std::lround(photographHeight * g.directionFactor() / scale.divisor));
    g.wedgeTop = 20;
    g.wedgeBottom = g.wedgeTop + length;
    w.trimmedHeight = g.wedgeBottom + whiteBelow;
    w.trimmedWidth = 2 * (static_cast<int>(std::ceil(g.halfWidthAt(g.wedgeTop))) + sideMargin);
    if (w.slant) {
        // Slant trimming writes 2P + 1 columns and 2Q rows.
        w.trimmedWidth += 1;
        w.trimmedHeight += w.trimmedHeight % 2;
    }
    g.centre = w.trimmedWidth / 2.0;
    switch (turn) {
        case Turn::none:
            plan.regionWidth = w.trimmedWidth;
            plan.regionHeight = w.trimmedHeight;
            w.direction = MessageKey::dirHorz;
            break;
        case Turn::clockwise:
        case Turn::counterclockwise:
            plan.regionWidth = w.trimmedHeight;
            plan.regionHeight = w.trimmedWidth;
            w.direction = MessageKey::dirVert;
            break;
        case Turn::slantClockwise:
        case Turn::slantCounterclockwise:
            // The bounding square of the tilted rectangle: side P + Q, both ends included.
            plan.regionWidth = (w.trimmedWidth - 1) / 2 + w.trimmedHeight / 2 + 1;
            plan.regionHeight = plan.regionWidth;
            w.direction = MessageKey::dirSlant;
            break;
    }
    return plan;
}

// Draws a planned wedge with its region's top-left corner at (x0, y0), blurs it, and fills in the
// drag and the known answer.
SheetWedge placeWedge(FloatPicture& grey, const PlannedWedge& plan, int x0, int y0, const SheetLook& look,
                      double white, double black) {
    SheetWedge w = plan.wedge;
    const WedgeGeometry& g = w.trimmed;
    const int tw = w.trimmedWidth;
    const int th = w.trimmedHeight;
    const int right = x0 + plan.regionWidth;
    const int bottom = y0 + plan.regionHeight;
    if (right > look.width || bottom > look.height) {
        throw std::invalid_argument("the wedge sheet is too small for the " + w.name + " wedge");
    }
    auto draw = [&](auto toTrimmed) {
        drawWedge(grey, x0, y0, right, bottom, g, tw, th, toTrimmed, look.supersampling, white, black);
        blurRegion(grey, x0, y0, right, bottom, plan.blur);
    };
    // An upright selection's drag runs from the area's top-left to its bottom-right corner; a
    // 45-degree one from the tilted rectangle's top corner (P, 0) to its bottom corner (Q, P + Q).
    w.x1 = x0;
    w.y1 = y0;
    w.x2 = right - 1;
    w.y2 = bottom - 1;
    switch (plan.turn) {
        case Turn::none:  // the area is the trimmed picture
            draw([=](double x, double y, double& xt, double& yt) {
                xt = x - x0;
                yt = y - y0;
            });
            break;
        case Turn::clockwise:  // the area's left column becomes the top row
            draw([=](double x, double y, double& xt, double& yt) {
                xt = y0 + tw - y;
                yt = x - x0;
            });
            break;
        case Turn::counterclockwise:  // the area's right column becomes the top row
            draw([=](double x, double y, double& xt, double& yt) {
                xt = y - y0;
                yt = x0 + th - x;
            });
            break;
        case Turn::slantClockwise: {  // down the wedge is down-right in the photograph
            const int p = (tw - 1) / 2;
            const int q = th / 2;
            w.x1 = x0 + p;
            w.x2 = x0 + q;
            draw([=](double x, double y, double& xt, double& yt) {
                const double u = x - x0;
                const double v = y - y0;
                xt = p + u - v + 0.5;
                yt = u + v - p - 0.5;
            });
            break;
        }
        case Turn::slantCounterclockwise: {  // down the wedge is down-left in the photograph
            const int q = (tw - 1) / 2;
            const int p = th / 2;
            w.x1 = x0 + p;
            w.x2 = x0 + q;
            draw([=](double x, double y, double& xt, double& yt) {
                const double u = x - x0;
                const double v = y - y0;
                xt = u + v - p - 0.5;
                yt = v - u + p + 0.5;
            });
            break;
        }
    }

    // In the trimmed picture a slant wedge is enlarged by the square root of 2, and so is the blur.
    LimitModel model;
    model.contrast = white - black;
    model.blurSigma = plan.blur * (w.slant ? std::numbers::sqrt2 : 1.0);
    model.noiseSigma = look.noiseSigma;
    model.triangleAperture = w.slant;
    w.limitRow = expectedLimitRow(g, tw, model);
    w.resolution = g.resolutionAt(w.limitRow, look.height);
    return w;
}

}  // namespace

WedgeSheet renderWedgeSheet(const SheetLook& look) {
    const double white = 240;
    const double black = 30;
    const int margin = 60;
    const int gap = 40;
    WedgeSheet chart;
    FloatPicture grey(look.width, look.height, white);
    // Two rows of wedges, each wedge in a region of its own: its blur stays inside the region's
    // white margin, so the regions are blurred one by one.
    const std::vector<std::vector<PlannedWedge>> rows = {
        {planWedge("5-line, vertical lines", 5, Turn::none, look.blur5, look.height),
         planWedge("9-line, vertical lines", 9, Turn::none, look.blur9, look.height),
         planWedge("5-line, 45 degrees", 5, Turn::slantClockwise, look.slantBlur5, look.height),
         planWedge("9-line, 45 degrees", 9, Turn::slantCounterclockwise, look.slantBlur9, look.height)},
        {planWedge("5-line, horizontal lines", 5, Turn::clockwise, look.blur5, look.height),
         planWedge("9-line, horizontal lines", 9, Turn::counterclockwise, look.blur9, look.height)},
    };
    int top = margin;
    for (const std::vector<PlannedWedge>& row : rows) {
        int left = margin;
        int rowHeight = 0;
        for (const PlannedWedge& plan : row) {
            chart.wedges.push_back(placeWedge(grey, plan, left, top, look, white, black));
            left += plan.regionWidth + gap;
            rowHeight = std::max(rowHeight, plan.regionHeight);
        }
        top += rowHeight + gap;
    }
    chart.picture = finish(grey, look.noiseSigma, look.seed);
    return chart;
}

}  // namespace lumik::synth
