#include "core/trimming/selection.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "core/numeric/numeric.h"

namespace lumik {

SlantCorners slantCorners(double anchorX, double anchorY, double x, double y) {
    return {(x + anchorX + anchorY - y) / 2, (anchorX + anchorY + y - x) / 2, (anchorX - anchorY + x + y) / 2,
            (anchorY - anchorX + x + y) / 2};
}

std::string selectionNumberText(double value) {
    if (std::floor(value) == value && std::abs(value) < 1e15) {
        return signedNumberText(static_cast<std::int64_t>(value));
    }
    // Mouse positions are single-precision reals.
    char digits[64];
    const auto written = std::to_chars(digits, digits + sizeof digits, static_cast<float>(value), std::chars_format::fixed);
    const std::string text(digits, written.ptr);
    return value < 0 ? text : " " + text;
}

AreaSelection::AreaSelection(Session& session, Host& host) : session_(session), host_(host) {}

void AreaSelection::limit(double& x, double& y) const {
    const TrimSource& source = session_.trimSource;
    // A position that is not a number is taken as 0.
    if (!(x >= 0)) x = 0;
    if (!(y >= 0)) y = 0;
    if (x > source.trimLastX) x = source.trimLastX;
    if (y > source.trimLastY) y = source.trimLastY;
}

void AreaSelection::drawRectangle(double x1, double y1, double x2, double y2) {
    const auto fx1 = static_cast<float>(x1);
    const auto fy1 = static_cast<float>(y1);
    const auto fx2 = static_cast<float>(x2);
    const auto fy2 = static_cast<float>(y2);
    host_.trimming.drawOutline({fx1, fy1, fx2, fy1});
    host_.trimming.drawOutline({fx2, fy1, fx2, fy2});
    host_.trimming.drawOutline({fx2, fy2, fx1, fy2});
    host_.trimming.drawOutline({fx1, fy2, fx1, fy1});
}

void AreaSelection::drawTilted(const SlantCorners& corners, double endX, double endY) {
    const SelectionState& s = session_.selection;
    const auto ax = static_cast<float>(s.anchorX);
    const auto ay = static_cast<float>(s.anchorY);
    const auto p1x = static_cast<float>(corners.p1x);
    const auto p1y = static_cast<float>(corners.p1y);
    const auto p2x = static_cast<float>(corners.p2x);
    const auto p2y = static_cast<float>(corners.p2y);
    const auto ex = static_cast<float>(endX);
    const auto ey = static_cast<float>(endY);
    host_.trimming.drawOutline({ax, ay, p1x, p1y});
    host_.trimming.drawOutline({ax, ay, p2x, p2y});
    host_.trimming.drawOutline({p1x, p1y, ex, ey});
    host_.trimming.drawOutline({p2x, p2y, ex, ey});
}

void AreaSelection::press(double x, double y) {
    SelectionState& s = session_.selection;
    s.selecting = 1;
    host_.trimming.clearOutline();
    limit(x, y);
    s.anchorX = nearest16(x);
    s.anchorY = nearest16(y);
    host_.trimming.setSelectionTexts(signedNumberText(s.anchorX), signedNumberText(s.anchorY));
    s.trimWidth = 0;
    s.trimHeight = 0;
    s.releaseX = s.anchorX;
    s.releaseY = s.anchorY;
}

void AreaSelection::move(double x, double y) {
    const SelectionState& s = session_.selection;
    if (s.selecting != 1) {
        return;
    }
    host_.trimming.clearOutline();
    limit(x, y);
    host_.trimming.setSelectionTexts(selectionNumberText(x - s.anchorX), selectionNumberText(y - s.anchorY));
    if (!session_.catalogue.isSlant(host_.trimming.trimDirectionText())) {
        drawRectangle(s.anchorX, s.anchorY, x, y);
    } else {
        drawTilted(slantCorners(s.anchorX, s.anchorY, x, y), x, y);
    }
}

void AreaSelection::release(double x, double y) {
    SelectionState& s = session_.selection;
    if (s.selecting != 1) {
        return;
    }
    s.selecting = 0;
    limit(x, y);
    s.releaseX = nearest16(x);
    s.releaseY = nearest16(y);
    if (!session_.catalogue.isSlant(host_.trimming.trimDirectionText())) {
        s.trimLeft = std::min(s.anchorX, s.releaseX);
        s.trimTop = std::min(s.anchorY, s.releaseY);
        s.trimWidth = checked16(std::abs(s.releaseX - s.anchorX));
        s.trimHeight = checked16(std::abs(s.releaseY - s.anchorY));
        host_.trimming.setSelectionTexts(signedNumberText(s.trimWidth), signedNumberText(s.trimHeight));
        host_.trimming.clearOutline();
        drawRectangle(s.trimLeft, s.trimTop, s.trimLeft + s.trimWidth, s.trimTop + s.trimHeight);
        return;
    }
    try {
        fixTilted(x, y);
    } catch (const std::exception& failure) {
        // Only a picture larger than the 16-bit range can put a corner out of reach: no selection.
        s.trimWidth = 0;
        s.trimHeight = 0;
        host_.dialogs.diagnose(std::string("the tilted selection does not fit: ") + failure.what());
    }
}

void AreaSelection::fixTilted(double x, double y) {
    SelectionState& s = session_.selection;
    const SlantCorners corners = slantCorners(s.anchorX, s.anchorY, x, y);
    // The labels keep the offsets of the last move.
    drawTilted(corners, s.releaseX, s.releaseY);
    if (std::abs(s.anchorY - s.releaseY) < std::abs(s.anchorX - s.releaseX)) {
        // Wider than tall: the anchor and the release point are the square's left and right corners.
        const std::int16_t left = std::min(s.anchorX, s.releaseX);
        const std::int16_t width = checked16(std::abs(s.anchorX - s.releaseX));
        const std::int16_t top = nearest16(std::min(corners.p1y, corners.p2y));
        const std::int16_t height = nearest16(std::abs(corners.p2y - corners.p1y));
        const std::int16_t offset = checked16((s.releaseX < s.anchorX ? s.releaseY : s.anchorY) - top);
        s.trimLeft = left;
        s.trimWidth = width;
        s.trimTop = top;
        s.trimHeight = height;
        s.slantOffset = offset;
    } else {
        // As tall as wide or taller: the anchor and the release point are the top and bottom corners.
        const std::int16_t left = nearest16(std::min(corners.p1x, corners.p2x));
        const std::int16_t width = nearest16(std::abs(corners.p1x - corners.p2x));
        const std::int16_t top = std::min(s.anchorY, s.releaseY);
        const std::int16_t height = checked16(std::abs(s.anchorY - s.releaseY));
        const std::int16_t offset = checked16((s.releaseY < s.anchorY ? s.releaseX : s.anchorX) - left);
        s.trimLeft = left;
        s.trimWidth = width;
        s.trimTop = top;
        s.trimHeight = height;
        s.slantOffset = offset;
    }
    s.slantRest = checked16(s.trimWidth - s.slantOffset);
}

void AreaSelection::clearSelection() {
    SelectionState& s = session_.selection;
    s.anchorX = s.anchorY = 0;
    s.releaseX = s.releaseY = 0;
    s.trimLeft = s.trimTop = 0;
    s.trimWidth = s.trimHeight = 0;
    s.slantOffset = s.slantRest = 0;
    host_.trimming.setSelectionTexts("0", "0");
    host_.trimming.clearOutline();
}

void AreaSelection::resetForOpen() {
    clearSelection();
    session_.selection.trimWidth = 0;
    session_.selection.trimHeight = 0;
    session_.selection.selecting = 0;
}

}  // namespace lumik
