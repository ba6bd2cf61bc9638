#include "gui/shell/picture_surface.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lumik::gui {

PictureSurface::PictureSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    fitSize();
}

double PictureSurface::ratio() const { return devicePixelRatioF(); }

QSize PictureSurface::innerSize() const {
    if (picture_.isNull()) {
        return QSize(std::max(0, width() - 2 * border_), std::max(0, height() - 2 * border_));
    }
    const double r = ratio();
    return QSize(static_cast<int>(std::ceil(picture_.width() / r)), static_cast<int>(std::ceil(picture_.height() / r)));
}

void PictureSurface::fitSize() {
    if (picture_.isNull()) {
        return;
    }
    const QSize inner = innerSize();
    resize(inner.width() + 2 * border_, inner.height() + 2 * border_);
}

void PictureSurface::setPicture(QImage image) {
    picture_ = std::move(image);
    fitSize();
    update();
}

void PictureSurface::setBorder(bool shown) {
    const QSize inner = innerSize();
    border_ = shown ? 1 : 0;
    resize(inner.width() + 2 * border_, inner.height() + 2 * border_);
    update();
}

void PictureSurface::changeEvent(QEvent* event) {
    // Moved to a screen of another pixel ratio: keep one device pixel per picture pixel.
    if (event->type() == QEvent::ScreenChangeInternal) {
        fitSize();
    }
    QWidget::changeEvent(event);
}

QPointF PictureSurface::picturePosition(const QPointF& widgetPosition) const {
    return (widgetPosition - QPointF(border_, border_)) * ratio();
}

QRect PictureSurface::widgetRect(const QRectF& pictureRect) const {
    const double r = ratio();
    const double left = std::floor(pictureRect.left() / r);
    const double top = std::floor(pictureRect.top() / r);
    const double right = std::ceil(pictureRect.right() / r);
    const double bottom = std::ceil(pictureRect.bottom() / r);
    return QRect(static_cast<int>(left) + border_, static_cast<int>(top) + border_, static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

QRegion PictureSurface::drawingArea(const Drawing& drawing) const {
    const QLineF& l = drawing.line;
    switch (drawing.kind) {
        case Kind::point:
            return widgetRect(QRectF(l.x1(), l.y1(), 1, 1));
        case Kind::rectangle: {
            // Only the four sides: a large outline must not repaint its inside.
            const double left = std::min(l.x1(), l.x2());
            const double right = std::max(l.x1(), l.x2());
            const double top = std::min(l.y1(), l.y2());
            const double bottom = std::max(l.y1(), l.y2());
            QRegion area;
            area += widgetRect(QRectF(left, top, right - left + 1, 1));
            area += widgetRect(QRectF(left, bottom, right - left + 1, 1));
            area += widgetRect(QRectF(left, top, 1, bottom - top + 1));
            area += widgetRect(QRectF(right, top, 1, bottom - top + 1));
            return area;
        }
        case Kind::segment: {
            if (l.x1() == l.x2() || l.y1() == l.y2()) {
                const QRectF box = QRectF(l.p1(), l.p2()).normalized();
                return widgetRect(box.adjusted(-1, -1, 2, 2));
            }
            // A slanted line: its bounding box, in a few strips along the line so that a long
            // diagonal does not repaint the whole square it spans.
            QRegion area;
            constexpr int strips = 8;
            for (int i = 0; i < strips; ++i) {
                const QPointF a = l.pointAt(static_cast<double>(i) / strips);
                const QPointF b = l.pointAt(static_cast<double>(i + 1) / strips);
                area += widgetRect(QRectF(a, b).normalized().adjusted(-1, -1, 2, 2));
            }
            return area;
        }
    }
    return {};
}

void PictureSurface::clearDrawing() {
    if (drawings_.empty()) {
        return;
    }
    QRegion area;
    if (drawings_.size() > 64) {
        area = rect();
    } else {
        for (const Drawing& drawing : drawings_) {
            area += drawingArea(drawing);
        }
    }
    drawings_.clear();
    update(area);
}

void PictureSurface::drawRectangle(int x1, int y1, int x2, int y2, QColor colour) {
    drawings_.push_back({Kind::rectangle, QLineF(x1, y1, x2, y2), colour});
    update(drawingArea(drawings_.back()));
}

void PictureSurface::setPoint(int x, int y, QColor colour) {
    drawings_.push_back({Kind::point, QLineF(x, y, x, y), colour});
    update(drawingArea(drawings_.back()));
}

void PictureSurface::drawSegment(const QLineF& line, QColor colour) {
    drawings_.push_back({Kind::segment, line, colour});
    update(drawingArea(drawings_.back()));
}

void PictureSurface::paintDrawing(QPainter& painter, const Drawing& drawing) const {
    const QLineF& l = drawing.line;
    switch (drawing.kind) {
        case Kind::point:
            painter.fillRect(QRectF(l.x1(), l.y1(), 1, 1), drawing.colour);
            break;
        case Kind::rectangle: {
            const double left = std::min(l.x1(), l.x2());
            const double right = std::max(l.x1(), l.x2());
            const double top = std::min(l.y1(), l.y2());
            const double bottom = std::max(l.y1(), l.y2());
            painter.fillRect(QRectF(left, top, right - left + 1, 1), drawing.colour);
            painter.fillRect(QRectF(left, bottom, right - left + 1, 1), drawing.colour);
            painter.fillRect(QRectF(left, top, 1, bottom - top + 1), drawing.colour);
            painter.fillRect(QRectF(right, top, 1, bottom - top + 1), drawing.colour);
            break;
        }
        case Kind::segment:
            painter.setPen(QPen(drawing.colour, 0));  // cosmetic: one device pixel wide
            painter.drawLine(l.translated(0.5, 0.5));
            break;
    }
}

void PictureSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const double r = ratio();
    const QRect inner(border_, border_, width() - 2 * border_, height() - 2 * border_);
    const QColor background = palette().color(QPalette::Window);
    const QRect shown(border_, border_, static_cast<int>(std::ceil(picture_.width() / r)),
                      static_cast<int>(std::ceil(picture_.height() / r)));
    for (const QRect& exposed : event->region()) {
        const QRect area = exposed & inner;
        if (area.isEmpty()) {
            continue;
        }
        if (picture_.isNull() || !shown.contains(area)) {
            painter.fillRect(area, background);
        }
        if (picture_.isNull()) {
            continue;
        }
        // Only the exposed part of the picture, in device pixels: no scaling, no copy of the whole.
        const QRect source = QRect(static_cast<int>(std::floor((area.left() - border_) * r)),
                                   static_cast<int>(std::floor((area.top() - border_) * r)),
                                   static_cast<int>(std::ceil(area.width() * r)) + 1,
                                   static_cast<int>(std::ceil(area.height() * r)) + 1) &
                             picture_.rect();
        if (!source.isEmpty()) {
            const QRectF target(border_ + source.left() / r, border_ + source.top() / r, source.width() / r,
                                source.height() / r);
            painter.drawImage(target, picture_, source);
        }
    }
    if (border_ > 0) {
        painter.setPen(QPen(palette().color(QPalette::Shadow), 0));
        painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
    if (drawings_.empty()) {
        return;
    }
    painter.setClipRegion(event->region() & inner);
    painter.translate(border_, border_);
    painter.scale(1.0 / r, 1.0 / r);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const Drawing& drawing : drawings_) {
        paintDrawing(painter, drawing);
    }
}

void PictureSurface::mousePressEvent(QMouseEvent* event) { emit pressed(picturePosition(event->position())); }

void PictureSurface::mouseMoveEvent(QMouseEvent* event) { emit moved(picturePosition(event->position())); }

void PictureSurface::mouseReleaseEvent(QMouseEvent* event) { emit released(picturePosition(event->position())); }

}  // namespace lumik::gui
