#include "core/chart/box_margins.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "core/chart/chart_pyramid.h"

namespace lumik::chart {
namespace {

// A box's sides stay this many pixels clear of any other mark.
constexpr double clearPixels = 2.5;
// Beside the wide end: 0.003 of the chart's height, kept between leastSidePixels and these many
// pixels, so that the box stays tight around the lines on a large picture and clear of them on a small
// one.
constexpr double largestSidePixels = 4;
// The rows before the tips are looked through for the first mark in pieces of at least this many
// rows, one a job.
constexpr std::size_t leastMarkRows = 32;

// A central wedge cut upright, row by row of the photograph. (The crosses' arms are cut along their
// axes at 1/sqrt(2) pixel and keep the margins they had.)
bool upright(const ModelWedge& w) { return w.central && (std::abs(w.axis.u) < 1e-9 || std::abs(w.axis.v) < 1e-9); }

}  // namespace

BoxMargins usualMargins(const Pose& pose, const ModelWedge& w) {
    const double scale = pose.scaleAt(w.at(w.length / 2, 0));
    BoxMargins m;
    if (upright(w)) {
        m.before = uprightPaperRows / scale;
        m.left = m.right = std::clamp(0.003 * scale, leastSidePixels, largestSidePixels) / scale;
    } else {
        // A 45-degree drag's rows run across the diagonal from its corner, so the wide end is met by
        // short rows first: its box keeps paper in chart units, enough for the corner's rows. So do
        // the crosses' arms.
        m.before = std::max(0.006, 4.0 / scale);
        m.left = m.right = std::max(0.003, leastSidePixels / scale);
    }
    m.after = w.narrowEnd == WedgeEnd::paper ? std::max(0.006, 4.0 / scale) : std::max(0.004, 3.0 / scale);
    return m;
}

// The margins that keep the rows the scan reads first clean: the printed wedge's tips may reach
// beyond the model's wide end (the 45-degree wedges fan out), and a neighbouring mark may stand
// beside the wide end (D5's wide end comes close to the bars on its right). The box starts before
// the tips with clean paper, and its sides stay 2.5 pixels clear of any other mark in the rows down to
// the first one the scan counts lines in. A mark that leaves no room gives a note.
BoxMargins cleanMargins(const FlatPicture& picture, const Pose& pose, const ModelWedge& w, bool& cramped, const JobCrew& crew) {
    BoxMargins m = usualMargins(pose, w);
    cramped = false;
    const double scale = pose.scaleAt(w.at(0, 0));
    const double pixel = 1.0 / scale;
    const double step = 0.5 * pixel;
    const double clear = clearPixels * pixel;
    const double half = w.halfWidthAt(0);
    const double tipReach = 0.03;  // how far printed tips may stand before the model's wide end
    const double look = m.before + tipReach;
    // The wedge's top and the rows down to the first one the scan counts lines in (3 rows below the
    // top it finds, which blur may put a row early): 5 rows of an upright cut, 8 pixels along a
    // 45-degree one. A mark further along (the 5-line wedges' ticks at 125 LW/PH stand 7 rows below the
    // wide end at 400 rows) lies beside the narrowing lines, where the scan no longer looks.
    const double firstRows = (upright(w) ? 5 : 8) * pixel;
    // Every row looked at below lies within these reaches of the wide end (the box's sides grow by no
    // more than they allow); their pixels are read from a window over them, each worked out once.
    const double farthestBefore = look + uprightPaperRows * pixel + 2 * step;
    const double farthestAcross = half + std::max(m.left, m.right) + clear + 2 * step;
    // A window over the rows from `from` to `to` along the wedge.
    const auto windowOver = [&](double from, double to) {
        double left = picture.width, top = picture.height, right = 0, bottom = 0;
        for (const double along : {from, to})
            for (const double across : {-farthestAcross, farthestAcross}) {
                const PixelPoint q = pose.map(w.at(along, across));
                left = std::min(left, q.x);
                top = std::min(top, q.y);
                right = std::max(right, q.x);
                bottom = std::max(bottom, q.y);
            }
        const auto whole = [](double v, double low, double high) { return static_cast<int>(std::clamp(v, low, high)); };
        return FlatWindow(picture, whole(left - 2, -1, picture.width), whole(top - 2, -1, picture.height),
                          whole(right + 2, -1, picture.width), whole(bottom + 2, -1, picture.height));
    };
    FlatWindow window = windowOver(-farthestBefore, firstRows + 2 * step);
    auto darkIn = [&](const FlatWindow& in, double along, double across) {
        const PixelPoint q = pose.map(w.at(along, across));
        if (q.x < 1 || q.y < 1 || q.x > picture.width - 2 || q.y > picture.height - 2) return false;
        return in.sample(q.x, q.y) < markLevel;
    };
    auto darkAt = [&](double along, double across) { return darkIn(window, along, across); };
    // Before the wide end: where the printed tips end, within the wedge's own width; then, across the
    // box's width, the first mark beyond them.
    const double offPrint = 0.003 + pixel;
    auto rowDarkIn = [&](const FlatWindow& in, double along, double from, double to) {
        for (double across = from; across <= to + 1e-12; across += step)
            if (darkIn(in, along, across)) return true;
        return false;
    };
    auto rowDark = [&](double along, double from, double to) { return rowDarkIn(window, along, from, to); };
    double tips = 0;
    while (tips < tipReach && rowDark(-tips - step, -half - offPrint, half + offPrint)) tips += step;
    const double before = std::max(m.before, tips + (upright(w) ? uprightPaperRows : 4) * pixel);
    // Beside the wide end, in the box's rows down to the first counted one: marks outside the wedge's
    // own lines narrow the box's side. From the wide end on, the outer line is the dark run starting
    // no further out than the model's edge plus what a print may be off (0.3 % of the chart's height);
    // a dark run starting beyond that is another mark. Before the tips anything dark beside the
    // wedge is a mark.
    double leftRoom = half + m.left, rightRoom = half + m.right;
    // The room the marks beside the wedge's own rows leave (the printed tips' and the lines'); a mark
    // beside only the paper before the tips (the scale's ticks beside D5's wide end at about 1000 rows
    // end 4 pixels before it, 2.5 pixels beyond its edge) may bring the side in to the wedge's edge.
    double leftBesideLines = leftRoom, rightBesideLines = rightRoom;
    for (double along = -before; along <= firstRows + 1e-12; along += step) {
        const bool beside = along >= -tips;
        const double edge = along >= 0 ? w.halfWidthAt(along) : half;
        for (const double side : {-1.0, 1.0}) {
            double& room = side > 0 ? rightRoom : leftRoom;
            double& besideLines = side > 0 ? rightBesideLines : leftBesideLines;
            const double limit = half + (side > 0 ? m.right : m.left) + clear;
            double across = beside ? edge - 1.0 / w.frequencyAt(std::max(along, 0.0)) : edge + 1.5 * pixel;
            bool inRun = false;
            for (; beside && across <= limit + 1e-12; across += step) {
                const bool isDark = darkAt(along, side * across);
                if (isDark && !inRun && across > edge + offPrint) break;  // a run starting beyond the line
                inRun = isDark;
            }
            for (; across <= limit + 1e-12; across += step) {
                if (darkAt(along, side * across)) {
                    room = std::min(room, across - clear);
                    if (beside) besideLines = std::min(besideLines, across - clear);
                    break;
                }
            }
        }
    }
    m.left = std::max(0.0, leftRoom - half);
    m.right = std::max(0.0, rightRoom - half);
    if (leftBesideLines < half + 0.5 * pixel || rightBesideLines < half + 0.5 * pixel) cramped = true;
    if (leftRoom < half || rightRoom < half) cramped = true;
    // Then the first mark before the tips, across the box's width as it now stands: the rows in
    // pieces on the crew, each piece with a window of its own (the first the one above), its rows
    // looked through up to its first dark one or one an earlier piece found.
    std::vector<double> rows;
    for (double along = tips + step; along <= look + 1e-12; along += step) rows.push_back(along);
    const std::size_t pieces = std::max<std::size_t>(1, std::min<std::size_t>(crew.jobs(), rows.size() / leastMarkRows));
    std::atomic<std::size_t> firstDark{rows.size()};
    crew.runInOrder<char>(pieces, [&](std::size_t piece) {
        const std::size_t begin = rows.size() * piece / pieces, end = rows.size() * (piece + 1) / pieces;
        std::optional<FlatWindow> own;
        if (piece > 0) own.emplace(windowOver(-rows[end - 1] - 2 * step, -rows[begin] + 2 * step));
        const FlatWindow& in = own ? *own : window;
        for (std::size_t i = begin; i < end && i < firstDark; ++i) {
            if (!rowDarkIn(in, -rows[i], -half - m.left, half + m.right)) continue;
            std::size_t seen = firstDark;
            while (i < seen && !firstDark.compare_exchange_weak(seen, i)) {
            }
            break;
        }
        return char{};
    });
    const double markAt = firstDark < rows.size() ? rows[firstDark] : look;
    // Clean rows before the tips: the usual margin beyond them, less where a mark comes first.
    m.before = std::min(before, markAt - clear);
    if (m.before < tips + 1.5 * pixel) cramped = true;
    return m;
}

}  // namespace lumik::chart
