/*
 * Turns located wedges into coloured outlines with labels, on a live painter or on a scaled copy
 * of the photograph. Boxes stay in the photograph's own pixels until they are drawn, when the
 * caller's mapping places each corner. Only positions pass through that mapping, so line width,
 * text and padding do not scale with the picture. The annotated copy is sized first, then the
 * boxes are painted, then the caption over them.
 */
#include "gui/chart/wedge_drawing.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace lumik::gui {

QColor boxColour(BoxLook look) {
    switch (look) {
        case BoxLook::ok:
            return QColor(0, 170, 60);
        case BoxLook::flagged:
            return QColor(235, 140, 0);
        case BoxLook::notOk:
            return QColor(200, 0, 200);
    }
    return Qt::black;
}

QPolygonF outlineOf(const chart::WedgeBox& box) {
    QPolygonF polygon;
    for (const chart::PixelPoint& p : box.outline) {
        polygon << QPointF(p.x, p.y);
    }
    return polygon;
}

void paintWedgeBoxes(QPainter& painter, const std::vector<DrawnBox>& boxes,
                     const std::function<QPointF(QPointF)>& toTarget) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QFontMetrics metrics(painter.font());
    for (const DrawnBox& box : boxes) {
        QPolygonF mapped;
        for (const QPointF& p : box.outline) {
            mapped << toTarget(p);
        }
        // A box without corners is skipped along with its label, which would have no place to
        // stand.
        if (mapped.isEmpty()) {
            continue;
        }
        const QColor colour = boxColour(box.look);
        painter.setPen(QPen(colour, 2));
        // The previous box's label patch left its pale brush set; without this reset the next
        // outline would be filled.
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(mapped);
        if (box.label.isEmpty()) {
            continue;
        }
        // The label sits above the box's highest corner, on a pale patch so that it reads on ink.
        const QRectF bounds = mapped.boundingRect();
        const QSizeF size(metrics.horizontalAdvance(box.label) + 6, metrics.height() + 2);
        QRectF patch(QPointF(bounds.left(), bounds.top() - size.height() - 2), size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 210));
        painter.drawRect(patch);
        painter.setPen(colour.darker(130));
        painter.drawText(patch, Qt::AlignCenter, box.label);
    }
    painter.restore();
}

QImage annotatePhotograph(const QImage& photograph, const std::vector<DrawnBox>& boxes, const QString& caption,
                        int maxWidth, int maxHeight, const PicturePyramid* halvings) {
    if (photograph.isNull()) {
        return {};
    }
    // The 1.0 prevents enlarging. A 6000 x 4000 photograph in 1200 x 900 gives min(1, 0.2, 0.225)
    // = 0.2, so 1200 x 800.
    const double scale = std::min({1.0, static_cast<double>(maxWidth) / photograph.width(),
                                   static_cast<double>(maxHeight) / photograph.height()});
    // A very thin photograph could round to zero pixels on one side, hence the minimum of 1.
    const QSize size(std::max(1, qRound(photograph.width() * scale)), std::max(1, qRound(photograph.height() * scale)));
    const QImage* from = &photograph;
    // For a 1200 x 800 target, a 750 x 500 halving is passed over and a 1500 x 1000 one taken. If
    // none is large enough, the photograph itself is scaled.
    for (int level = halvings != nullptr ? halvings->levels() : 0; level >= 1; --level) {
        const QImage& halving = halvings->halving(level);
        if (halving.width() >= size.width() && halving.height() >= size.height()) {
            from = &halving;
            break;
        }
    }
    QImage picture =
        from->scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    // Measured against the photograph even when a halving was scaled, because the boxes are in its
    // pixels. Each axis has its own ratio since the sides were rounded separately.
    const double sx = static_cast<double>(size.width()) / photograph.width();
    const double sy = static_cast<double>(size.height()) / photograph.height();
    QPainter painter(&picture);
    paintWedgeBoxes(painter, boxes, [sx, sy](QPointF p) { return QPointF(p.x() * sx, p.y() * sy); });
    if (!caption.isEmpty()) {
        const QFontMetrics metrics(painter.font());
        const QRectF strip(0, 0, metrics.horizontalAdvance(caption) + 12, metrics.height() + 6);
        painter.fillRect(strip, QColor(255, 255, 255, 220));
        painter.setPen(Qt::black);
        painter.drawText(strip, Qt::AlignCenter, caption);
    }
    return picture;
}

}  // namespace lumik::gui
