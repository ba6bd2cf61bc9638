// A crisp wedge drawn pixel by pixel, for tests that need exact line edges rather than a camera's
// blur (synth/ renders those).
#pragma once

#include <algorithm>
#include <vector>

#include "tests/support/bmp_builder.h"

namespace lumik::testing {

// A crisp 5-line wedge, black on white, lines 2 pixels wide. The gap between neighbouring lines
// narrows by one pixel every rowsPerGap rows from firstGap to 0; at 0 the lines have merged into one
// black band, which ends mergedRows further down, above white rows.
struct CrispWedge {
    int width = 40;
    int top = 10;
    int firstGap = 4;
    int rowsPerGap = 8;
    int mergedRows = 10;
    int whiteBelow = 6;
    bool lineToBottom = false;  // the picture ends while the lines are still apart

    int mergeRow() const { return top + firstGap * rowsPerGap; }
    int bottomRow() const { return mergeRow() + mergedRows; }
    int height() const { return lineToBottom ? mergeRow() : bottomRow() + whiteBelow; }
    // -1 above and below the wedge, else the gap at the row (0: merged).
    int gapAt(int row) const {
        if (row < top || row >= bottomRow()) return -1;
        return std::max(0, firstGap - (row - top) / rowsPerGap);
    }
    int leftAt(int row) const { return (width - (10 + 4 * gapAt(row))) / 2; }
    bool black(int x, int row) const {
        const int gap = gapAt(row);
        if (gap < 0) return false;
        const int offset = x - leftAt(row);
        if (offset < 0 || offset >= 10 + 4 * gap) return false;
        return offset % (2 + gap) < 2;
    }
    // Paints the lines black into a picture, from its top-left corner; the rest stays as it is.
    void paint(Picture& p) const {
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < std::min(width, p.width); ++x) {
                if (black(x, y)) p.at(x, y) = Pixel{0, 0, 0};
            }
        }
    }
    // The wedge on white paper, width x height().
    Picture picture() const {
        Picture p(width, height());
        paint(p);
        markTopRow(p);
        return p;
    }
    // One slightly darker pixel in the top row gives the white and noise levels fractions.
    static void markTopRow(Picture& p) { p.at(5, 0) = Pixel{254, 254, 254}; }
    // The line edges the detection records for a row: the last dark column of lines 1 to 4 and the
    // first dark column of line 5; one slot, the band's first column, where the lines have merged.
    std::vector<int> slots(int row) const {
        const int gap = gapAt(row);
        const int left = leftAt(row);
        if (gap == 0) return {left};
        std::vector<int> s;
        for (int i = 0; i < 4; ++i) s.push_back(left + i * (2 + gap) + 1);
        s.push_back(left + 4 * (2 + gap));
        return s;
    }
};

}  // namespace lumik::testing
