#include "core/chart/box_margins.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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
// A box's side keeps at least this many pixels of paper past the wedge's own dark where it finds it,
// whatever the model says: a print, or a pose, a few pixels off puts the outer line beyond the usual
// side (the shared photograph's D9 stands 6 pixels across from the model's, at the edge of its 6).
constexpr double paperBeyondLine = 1;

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
BoxMargins cleanMargins(const FlatPicture& picture, const Pose& pose, const ModelWedge& w, bool& cramped) {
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
    // From the wide end on, the outer line is the dark run starting no further out than the model's
    // edge plus what a print may be off (0.3 % of the chart's height); a dark run starting beyond that
    // is another mark. The wedge's own dark is followed to its end wherever it reaches, so that the box
    // holds it when a print or a pose a few pixels off puts it beyond the usual side.
    const double offPrint = 0.003 + pixel;
    // How far across the wedge's own dark is followed, from the model's wide end down to the first
    // counted row: a line a print or a pose puts the least margin's worth beyond the usual side.
    const double ownLimit = half + offPrint + 1.0 / w.start + clear;
    // Every row looked at below lies within these reaches of the wide end (the box's sides grow by no
    // more than they allow, and the lines are looked for no further than a print may be off); their pixels are read from a window over them, each worked out once.
    const double farthestBefore = look + uprightPaperRows * pixel + 2 * step;
    const double farthestAcross =
        std::max(half + std::max(m.left, m.right) + offPrint, ownLimit + paperBeyondLine * pixel) + clear + 2 * step;
    FlatWindow window = [&] {
        double left = picture.width, top = picture.height, right = 0, bottom = 0;
        for (const double along : {-farthestBefore, std::max(firstRows, offPrint) + 2 * step})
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
    }();
    auto darkAt = [&](double along, double across) {
        const PixelPoint q = pose.map(w.at(along, across));
        if (q.x < 1 || q.y < 1 || q.x > picture.width - 2 || q.y > picture.height - 2) return false;
        return window.sample(q.x, q.y) < markLevel;
    };
    struct Across {
        double ownEnd = -1;  // where the wedge's own dark ends (below 0: none found)
        double mark = 0;     // where another mark starts (0: none found)
    };
    auto acrossLines = [&](double along, double side, double edge, double until) {
        Across found;
        const double lineWidth = 1.0 / w.frequencyAt(std::max(along, 0.0));
        // The own dark goes on from the model's outer line, each run no further than a line's gap
        // from the one before: a mark standing apart past it is not the wedge's.
        double lastDark = edge - lineWidth;
        bool inRun = false, chained = true;
        for (double across = edge - lineWidth; across <= until + 1e-12; across += step) {
            const bool isDark = darkAt(along, side * across);
            if (isDark && !inRun && across > edge + offPrint) {  // a run starting beyond the line
                found.mark = across;
                break;
            }
            if (isDark && !inRun && across - lastDark > lineWidth + pixel) chained = false;
            if (isDark && chained) found.ownEnd = lastDark = across;
            inRun = isDark;
        }
        return found;
    };
    // The rows beside the model's lines, down to the first counted one: how far the wedge's own dark
    // reaches on either side.
    double ownLeft = -1, ownRight = -1;  // below 0: none found
    for (double along = 0; along <= firstRows + 1e-12; along += step) {
        for (const double side : {-1.0, 1.0}) {
            const Across found = acrossLines(along, side, w.halfWidthAt(along), ownLimit);
            double& own = side > 0 ? ownRight : ownLeft;
            own = std::max(own, found.ownEnd);
        }
    }
    // Where the lines found stand across from the model's: half the difference of their reaches on
    // either side (the blur and the dark level take the same off both), no more than a print may be
    // off; within a pixel, the sampling's own (the steps of half a pixel on either side). The side they
    // stand towards keeps its usual paper past them, the other its usual side
    // (marks may bring it in below, down to the lines found); and each side keeps paperBeyondLine of
    // paper past the own dark it found.
    const double offModel = ownLeft >= 0 && ownRight >= 0 ? (ownRight - ownLeft) / 2 : 0.0;
    const double shift = std::abs(offModel) > pixel ? std::clamp(offModel, -offPrint, offPrint) : 0.0;
    double wantedLeft = half + m.left + std::max(0.0, -shift), wantedRight = half + m.right + std::max(0.0, shift);
    // The least side that holds the lines: the model's edge, or where the lines stand in from it
    // (a print, or a pose, a few pixels off puts them inside the model's edge on one side).
    const double leastLeft = half - std::max(0.0, shift), leastRight = half - std::max(0.0, -shift);
    // The side a mark must leave before the tips: the least one, or the own dark found less a pixel of
    // its blurred edge where that reaches further (the 45-degree wedges' tips fan out).
    const double keepLeft = std::max(leastLeft, ownLeft - pixel), keepRight = std::max(leastRight, ownRight - pixel);
    if (ownLeft >= 0) wantedLeft = std::max(wantedLeft, ownLeft + paperBeyondLine * pixel);
    if (ownRight >= 0) wantedRight = std::max(wantedRight, ownRight + paperBeyondLine * pixel);
    // Before the wide end: where the printed tips end, within the wedge's own width (or as far as its
    // own dark reaches beyond it); then, across the box's width, the first mark beyond them.
    auto rowDark = [&](double along, double from, double to) {
        for (double across = from; across <= to + 1e-12; across += step)
            if (darkAt(along, across)) return true;
        return false;
    };
    const double ownPaper = paperBeyondLine * pixel;
    const double tipsLeft = std::max(half + offPrint, wantedLeft - ownPaper);
    const double tipsRight = std::max(half + offPrint, wantedRight - ownPaper);
    double tips = 0;
    while (tips < tipReach && rowDark(-tips - step, -tipsLeft, tipsRight)) tips += step;
    const double before = std::max(m.before, tips + (upright(w) ? uprightPaperRows : 4) * pixel);
    // Beside the wide end, in the box's rows down to the first counted one: marks outside the wedge's
    // own dark narrow the box's side. Before the tips anything dark beside the wedge is a mark, but for
    // the blurred corner of a line's tip that goes on from the own dark of the row after it.
    double leftRoom = wantedLeft, rightRoom = wantedRight;
    // The room the marks beside the wedge's own rows leave (the printed tips' and the lines'); a mark
    // beside only the paper before the tips (the scale's ticks beside D5's wide end at about 1000 rows
    // end 4 pixels before it, 2.5 pixels beyond its edge) may bring the side in to the wedge's edge.
    double leftBesideLines = leftRoom, rightBesideLines = rightRoom;
    // The rows from the box's top: the ones beside the lines first, then those before the tips from
    // the tips outwards, each following on from the own dark of the row after it.
    std::vector<double> alongs;
    for (double along = -before; along <= firstRows + 1e-12; along += step) alongs.push_back(along);
    const auto besideFrom = static_cast<std::size_t>(
        std::find_if(alongs.begin(), alongs.end(), [&](double along) { return along >= -tips; }) - alongs.begin());
    std::vector<std::size_t> rows;
    for (std::size_t k = besideFrom; k < alongs.size(); ++k) rows.push_back(k);
    for (std::size_t k = besideFrom; k-- > 0;) rows.push_back(k);
    double ownReach[2] = {-1, -1};  // left, right: where the own dark of the row after it ends
    // A mark beside the paper before the tips that would bring a side in across the lines found (the
    // bars beside D5's wide end, when the pose stands a few pixels towards them or the print's wide
    // end a few rows further along) ends the box's top before it instead, where that still leaves the
    // usual rows of paper before the tips, or before the lines where they start after the model's wide
    // end (by no more than a print may be off), and stays clear of it.
    double late = 0;
    while (tips == 0 && late < offPrint && !rowDark(late, -half, half)) late += step;
    const double leastBefore = tips + (upright(w) ? uprightPaperRows : 4) * pixel - late;
    double top = before;
    bool topHeld = false;  // a mark across the lines was met that the top cannot end before
    for (const std::size_t k : rows) {
        const double along = alongs[k];
        const bool beside = k >= besideFrom;
        const double edge = along >= 0 ? w.halfWidthAt(along) : half;
        double marks[2] = {0, 0};  // left, right: where another mark starts in this row (0: none)
        for (const double side : {-1.0, 1.0}) {
            const int s = side > 0 ? 1 : 0;
            const double limit = (side > 0 ? wantedRight : wantedLeft) + clear;
            double& mark = marks[s];
            if (beside) {
                const Across found = acrossLines(along, side, edge, limit);
                if (k == besideFrom) ownReach[s] = found.ownEnd;
                mark = found.mark;
            } else {
                double across = edge + 1.5 * pixel;
                bool own = false;
                double reach = -1;
                for (; across <= limit + 1e-12; across += step) {
                    const bool isDark = darkAt(along, side * across);
                    if (isDark && !own && ownReach[s] >= 0 && across <= ownReach[s] + step) own = true;
                    if (own && !isDark) break;
                    if (own) reach = across;
                    if (isDark && !own) {
                        mark = across;
                        break;
                    }
                }
                for (; mark == 0 && across <= limit + 1e-12; across += step)
                    if (darkAt(along, side * across)) mark = across;
                ownReach[s] = reach;
            }
        }
        const auto cutsLines = [&](int s) { return marks[s] > 0 && marks[s] - clear < (s ? keepRight : keepLeft); };
        if (!beside && !topHeld && (cutsLines(0) || cutsLines(1))) {
            if (-along - clear >= leastBefore - 1e-12) {
                top = -along - clear;
                break;
            }
            topHeld = true;
        }
        for (const double side : {-1.0, 1.0}) {
            const double mark = marks[side > 0 ? 1 : 0];
            const double limit = (side > 0 ? wantedRight : wantedLeft) + clear;
            double& room = side > 0 ? rightRoom : leftRoom;
            double& besideLines = side > 0 ? rightBesideLines : leftBesideLines;
            if (mark > 0 && mark <= limit + 1e-12) {
                room = std::min(room, mark - clear);
                if (beside) besideLines = std::min(besideLines, mark - clear);
            }
        }
    }
    // A side stands in from the model's edge only as far as the lines found leave room.
    m.left = std::max(leastLeft, leftRoom) - half;
    m.right = std::max(leastRight, rightRoom) - half;
    if (leftBesideLines < half + 0.5 * pixel || rightBesideLines < half + 0.5 * pixel) cramped = true;
    if (leftRoom < leastLeft || rightRoom < leastRight) cramped = true;
    // Then the first mark before the tips, across the box's width as it now stands.
    double markAt = look;
    for (double along = tips + step; along <= look + 1e-12; along += step) {
        if (rowDark(-along, -half - m.left, half + m.right)) {
            markAt = along;
            break;
        }
    }
    // Clean rows before the tips: the usual margin beyond them, less where a mark comes first.
    m.before = std::min(top, markAt - clear);
    if (m.before < tips + 1.5 * pixel - late) cramped = true;
    return m;
}

}  // namespace lumik::chart
