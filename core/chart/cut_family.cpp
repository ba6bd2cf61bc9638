#include "core/chart/cut_family.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/chart/axis_cut.h"
#include "core/chart/box_margins.h"
#include "core/chart/chart_model.h"

namespace lumik::chart {

const std::vector<CutChange>& familyChanges() {
    static const std::vector<CutChange> changes{
        {0, 0, 0}, {2, 0, 0}, {-2, 0, 0}, {-4, 0, 0}, {0, 2, 0}, {0, -1, 0}, {0, 0, 3}, {0, 0, -3},
    };
    return changes;
}

namespace {

PixelPoint plus(PixelPoint p, double along, PixelPoint a, double across, PixelPoint c) {
    return {p.x + along * a.x + across * c.x, p.y + along * a.y + across * c.y};
}

PixelPoint unit(double x, double y) {
    const double length = std::hypot(x, y);
    return length > 0 ? PixelPoint{x / length, y / length} : PixelPoint{};
}

bool sameDrag(const Selection& a, const Selection& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.direction == b.direction;
}

}  // namespace

std::optional<WedgeBox> changedBox(const WedgeBox& box, const CutChange& change, int width, int height) {
    const std::array<PixelPoint, 4>& o = box.outline;
    // Along the wedge from its wide end, and across it from its left to its right side.
    const PixelPoint a = unit((o[2].x + o[3].x - o[0].x - o[1].x) / 2, (o[2].y + o[3].y - o[0].y - o[1].y) / 2);
    const PixelPoint c = unit(o[1].x - o[0].x, o[1].y - o[0].y);
    // A row of a 45-degree cut is a diagonal of the photograph: the rows lie 1/sqrt(2) pixel apart.
    const double row = box.direction == Direction::slant45 ? 1 / std::sqrt(2.0) : 1.0;
    WedgeBox moved = box;
    moved.outline = {plus(o[0], -change.top * row, a, -change.sides, c), plus(o[1], -change.top * row, a, change.sides, c),
                     plus(o[2], change.bottom * row, a, change.sides, c), plus(o[3], change.bottom * row, a, -change.sides, c)};
    if (leavesPicture(moved.outline, width, height)) return std::nullopt;
    moved.select = dragOf(moved.outline, box.direction);
    return moved;
}

namespace {

// Where the lines show in a 45-degree box's cut: the first row, from its top, whose darkest sample lies
// below the middle between the paper of its first row and the darkest sample of the rows looked at
// (a quarter of the box's length, well into the lines' solid part). The ringing around the lines'
// ends, a few grey levels deep, stays far above the middle of the lines' contrast. Rows of the cut lie
// 1/sqrt(2) pixel apart along the wedge, its samples half a pixel apart across it, read bilinearly.
// Nothing when no row reaches it.
std::optional<double> rowsBeforeLines(const WedgeBox& box, const PictureSource& photograph) {
    const std::array<PixelPoint, 4>& o = box.outline;
    const PixelPoint a = unit((o[2].x + o[3].x - o[0].x - o[1].x) / 2, (o[2].y + o[3].y - o[0].y - o[1].y) / 2);
    const double row = 1 / std::sqrt(2.0);
    const double length = std::hypot((o[2].x + o[3].x - o[0].x - o[1].x) / 2, (o[2].y + o[3].y - o[0].y - o[1].y) / 2);
    const double across = std::hypot(o[1].x - o[0].x, o[1].y - o[0].y);
    const int rows = static_cast<int>(length / 4 / row);
    const int samples = static_cast<int>(across / 0.5) + 1;
    if (rows < 2 || samples < 2) return std::nullopt;
    std::vector<float> darkest(static_cast<std::size_t>(rows));
    float paper = 0;
    for (int k = 0; k < rows; ++k) {
        float low = 255;
        for (int j = 0; j < samples; ++j) {
            const double t = static_cast<double>(j) / (samples - 1);
            const PixelPoint p{o[0].x + t * (o[1].x - o[0].x) + k * row * a.x, o[0].y + t * (o[1].y - o[0].y) + k * row * a.y};
            const float v = bilinear(photograph, p.x, p.y);
            low = std::min(low, v);
            if (k == 0) paper += v / static_cast<float>(samples);
        }
        darkest[static_cast<std::size_t>(k)] = low;
    }
    const float middle = (paper + *std::min_element(darkest.begin(), darkest.end())) / 2;
    const auto first = std::find_if(darkest.begin(), darkest.end(), [&](float v) { return v < middle; });
    if (first == darkest.end()) return std::nullopt;
    return static_cast<double>(first - darkest.begin());
}

}  // namespace

std::optional<WedgeBox> shortPaperBox(const WedgeBox& box, const PictureSource& photograph) {
    const ModelWedge* wedge = chartModel().wedge(box.name);
    if (wedge == nullptr || !wedge->central || box.direction != Direction::slant45) return std::nullopt;
    // A photograph that could not be read again (its reader said why) shows nothing to place the box by.
    if (leavesPicture(box.outline, photograph.width, photograph.height)) return std::nullopt;
    const std::optional<double> paper = rowsBeforeLines(box, photograph);
    if (!paper || *paper < shortPaperRows + 1) return std::nullopt;
    std::optional<WedgeBox> shorter = changedBox(box, {shortPaperRows - *paper, 0, 0}, photograph.width, photograph.height);
    if (shorter && sameDrag(shorter->select, box.select)) return std::nullopt;
    return shorter;
}

namespace {

// The family's members, each change scaled by `factor`, the top raised by `raise` rows more and the
// sides moved out by `widen` pixels more: the first member as it comes (the located box itself when
// nothing is raised or widened), then every other one that stays in the photograph and drags
// differently from those before it.
std::vector<WedgeBox> scaledFamily(const WedgeBox& box, double factor, double raise, double widen, int width,
                                   int height) {
    std::vector<WedgeBox> family;
    for (const CutChange& change : familyChanges()) {
        const bool located = change.top == 0 && change.sides == 0 && change.bottom == 0;
        if (located && raise == 0 && widen == 0) {
            family.push_back(box);
            continue;
        }
        const CutChange scaled{change.top * factor + raise, change.sides * factor + widen, change.bottom * factor};
        std::optional<WedgeBox> member = changedBox(box, scaled, width, height);
        if (!member) continue;
        const bool seen = std::any_of(family.begin(), family.end(),
                                      [&](const WedgeBox& earlier) { return sameDrag(earlier.select, member->select); });
        if (!seen) family.push_back(std::move(*member));
    }
    const ModelWedge* wedge = chartModel().wedge(box.name);
    if (wedge != nullptr && !axisCutKind(*wedge, box).onGrid) {
        for (std::size_t k = 1; k < family.size(); ++k) {
            const PixelPoint phase = samplingPhase(k);
            for (PixelPoint& p : family[k].outline) p = {p.x + phase.x, p.y + phase.y};
        }
    }
    return family;
}

}  // namespace

std::vector<WedgeBox> cutFamily(const WedgeBox& box, int width, int height) {
    return scaledFamily(box, 1, 0, 0, width, height);
}

std::vector<WedgeBox> averagedFamily(const WedgeBox& box, int factor, int width, int height) {
    const double raise = box.direction == Direction::straight ? uprightPaperRows * (factor - 1) : 0.0;
    return scaledFamily(box, factor, raise, leastSidePixels * (factor - 1), width, height);
}

PixelPoint samplingPhase(std::size_t member) {
    constexpr double half = 0.5;
    return {half * static_cast<double>(member % 2), half * static_cast<double>(member / 2 % 2)};
}

FamilyAgreement familyAgreement(const std::vector<std::optional<int>>& values) {
    FamilyAgreement agreement;
    bool any = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) continue;
        const int value = *values[i];
        agreement.low = any ? std::min(agreement.low, value) : value;
        agreement.high = any ? std::max(agreement.high, value) : value;
        any = true;
        int backing = 0;
        for (const std::optional<int>& other : values) {
            if (other && std::abs(*other - value) <= agreementShare * value) ++backing;
        }
        if (backing > agreement.agreed) {
            agreement.agreed = backing;
            agreement.chosen = static_cast<int>(i);
        }
    }
    return agreement;
}

}  // namespace lumik::chart
