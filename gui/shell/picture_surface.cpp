#include "gui/shell/picture_surface.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace lumik::gui {
namespace {

// Sizes are rounded up, less a hair, so that a zoom worked out to fill a length gives that length.
constexpr double roundingSlack = 1e-6;

// The fixed zoom steps: a factor of 1.5 or 1.33 between neighbours, every power of two among them.
constexpr std::array<double, 23> zoomSteps{1.0 / 64, 1.0 / 48, 1.0 / 32, 1.0 / 24, 1.0 / 16, 1.0 / 12,
                                           1.0 / 8,  1.0 / 6,  1.0 / 4,  1.0 / 3,  1.0 / 2,  2.0 / 3,
                                           1,        1.5,      2,        3,        4,        6,
                                           8,        12,       16,       24,       32};

int ceilLength(double length) { return static_cast<int>(std::ceil(length - roundingSlack)); }

}  // namespace

PictureSurface::PictureSurface(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    fitSize();
}

double PictureSurface::ratio() const { return devicePixelRatioF(); }

QSize PictureSurface::innerSize() const {
    if (picture_.isNull()) {
        return QSize(std::max(0, width() - 2 * border_), std::max(0, height() - 2 * border_));
    }
    const double s = scale();
    return QSize(ceilLength(picture_.width() * s), ceilLength(picture_.height() * s));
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
    pyramid_ = picture_.isNull() ? PicturePyramid() : PicturePyramid(picture_);
    fitSize();
    update();
    // The box's size changed as a zoom changes it: whoever shows the zoom or places the box hears it.
    emit zoomChanged(zoom_);
}

void PictureSurface::setZoom(double zoom) {
    zoom = std::clamp(zoom, minimumZoom, maximumZoom);
    if (zoom == zoom_) {
        return;
    }
    zoom_ = zoom;
    fitSize();
    update();
    emit zoomChanged(zoom_);
}

double PictureSurface::fitZoom(QSize viewSize) const {
    if (picture_.isNull()) {
        return 1;
    }
    const double r = ratio();
    const double across = std::max(1, viewSize.width() - 2 * border_) * r / picture_.width();
    const double down = std::max(1, viewSize.height() - 2 * border_) * r / picture_.height();
    return std::clamp(std::min(across, down), minimumZoom, maximumZoom);
}

double PictureSurface::steppedZoom(double zoom, int direction) {
    constexpr double near = 1e-9;
    if (direction > 0) {
        for (const double step : zoomSteps) {
            if (step > zoom * (1 + near)) {
                return step;
            }
        }
        return zoomSteps.back();
    }
    for (auto step = zoomSteps.rbegin(); step != zoomSteps.rend(); ++step) {
        if (*step < zoom * (1 - near)) {
            return *step;
        }
    }
    return zoomSteps.front();
}

void PictureSurface::setBorder(bool shown) {
    const QSize inner = innerSize();
    border_ = shown ? 1 : 0;
    resize(inner.width() + 2 * border_, inner.height() + 2 * border_);
    update();
}

void PictureSurface::changeEvent(QEvent* event) {
    // Moved to a screen of another pixel ratio: keep the zoom in device pixels.
    if (event->type() == QEvent::ScreenChangeInternal) {
        fitSize();
    }
    QWidget::changeEvent(event);
}

QPointF PictureSurface::toPicture(const QPointF& widgetPosition) const {
    return (widgetPosition - QPointF(border_, border_)) / scale();
}

QPointF PictureSurface::toView(const QPointF& picturePosition) const {
    return picturePosition * scale() + QPointF(border_, border_);
}

QRectF PictureSurface::toView(const QRectF& pictureRect) const {
    const double s = scale();
    return QRectF(pictureRect.topLeft() * s + QPointF(border_, border_), pictureRect.size() * s);
}

QPointF PictureSurface::pointerPosition(const QPointF& widgetPosition) const {
    const QPointF at = toPicture(widgetPosition);
    if (zoom_ > 1) {
        return QPointF(std::floor(at.x()), std::floor(at.y()));
    }
    // A division by the zoom leaves noise in the last bits (137 * 0.3 / 0.3); a whole or half
    // position must stay one, for the selection rounds halves.
    constexpr double grid = 65536;
    return QPointF(std::round(at.x() * grid) / grid, std::round(at.y() * grid) / grid);
}

QRect PictureSurface::widgetRect(const QRectF& pictureRect) const {
    const double s = scale();
    const double left = std::floor(pictureRect.left() * s);
    const double top = std::floor(pictureRect.top() * s);
    const double right = std::ceil(pictureRect.right() * s);
    const double bottom = std::ceil(pictureRect.bottom() * s);
    return QRect(static_cast<int>(left) + border_, static_cast<int>(top) + border_, static_cast<int>(right - left),
                 static_cast<int>(bottom - top));
}

QRegion PictureSurface::drawingArea(const Drawing& drawing) const {
    const QLineF& l = drawing.line;
    // One line width more on every side: room for the snapping below one to one.
    const double t = lineWidth();
    switch (drawing.kind) {
        case Kind::point:
            return widgetRect(QRectF(l.x1() - t, l.y1() - t, 3 * t, 3 * t));
        case Kind::rectangle: {
            // Only the four sides: a large outline must not repaint its inside.
            const double left = std::min(l.x1(), l.x2());
            const double right = std::max(l.x1(), l.x2());
            const double top = std::min(l.y1(), l.y2());
            const double bottom = std::max(l.y1(), l.y2());
            QRegion area;
            area += widgetRect(QRectF(left - t, top - t, right - left + 3 * t, 3 * t));
            area += widgetRect(QRectF(left - t, bottom - t, right - left + 3 * t, 3 * t));
            area += widgetRect(QRectF(left - t, top - t, 3 * t, bottom - top + 3 * t));
            area += widgetRect(QRectF(right - t, top - t, 3 * t, bottom - top + 3 * t));
            return area;
        }
        case Kind::segment: {
            if (l.x1() == l.x2() || l.y1() == l.y2()) {
                const QRectF box = QRectF(l.p1(), l.p2()).normalized();
                return widgetRect(box.adjusted(-t, -t, 2 * t, 2 * t));
            }
            // A slanted line: its bounding box, in a few strips along the line so that a long
            // diagonal does not repaint the whole square it spans.
            QRegion area;
            constexpr int strips = 8;
            for (int i = 0; i < strips; ++i) {
                const QPointF a = l.pointAt(static_cast<double>(i) / strips);
                const QPointF b = l.pointAt(static_cast<double>(i + 1) / strips);
                area += widgetRect(QRectF(a, b).normalized().adjusted(-t, -t, 2 * t, 2 * t));
            }
            return area;
        }
    }
    return {};
}

QRegion PictureSurface::handleArea() const {
    QRegion area;
    for (const QPoint& pixel : handles_) {
        const QPointF centre = toView(QPointF(pixel) + QPointF(0.5, 0.5));
        area += QRect(static_cast<int>(std::floor(centre.x())) - handleSize / 2 - 1,
                      static_cast<int>(std::floor(centre.y())) - handleSize / 2 - 1, handleSize + 2, handleSize + 2);
    }
    return area;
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

void PictureSurface::setHandles(const std::vector<QPoint>& pixels) {
    if (pixels == handles_) {
        return;
    }
    QRegion area = handleArea();
    handles_ = pixels;
    area += handleArea();
    update(area);
}

double PictureSurface::snapped(double position) const {
    // Below one to one a picture pixel shares its device pixel with others: a drawing on it takes
    // the whole device pixel that holds the pixel's start.
    return zoom_ >= 1 ? position : std::floor(position * zoom_) / zoom_;
}

void PictureSurface::paintDrawing(QPainter& painter, const Drawing& drawing) const {
    const QLineF& l = drawing.line;
    const double t = lineWidth();
    switch (drawing.kind) {
        case Kind::point:
            painter.fillRect(QRectF(snapped(l.x1()), snapped(l.y1()), t, t), drawing.colour);
            break;
        case Kind::rectangle: {
            // The sides lie on the outermost pixels of the area, at every zoom.
            const double left = snapped(std::min(l.x1(), l.x2()));
            const double right = snapped(std::max(l.x1(), l.x2()));
            const double top = snapped(std::min(l.y1(), l.y2()));
            const double bottom = snapped(std::max(l.y1(), l.y2()));
            painter.fillRect(QRectF(left, top, right - left + t, t), drawing.colour);
            painter.fillRect(QRectF(left, bottom, right - left + t, t), drawing.colour);
            painter.fillRect(QRectF(left, top, t, bottom - top + t), drawing.colour);
            painter.fillRect(QRectF(right, top, t, bottom - top + t), drawing.colour);
            break;
        }
        case Kind::segment:
            if (zoom_ > 1) {
                // One picture pixel wide, covering the pixels from end to end.
                painter.setPen(QPen(drawing.colour, 1, Qt::SolidLine, Qt::SquareCap));
            } else {
                painter.setPen(QPen(drawing.colour, 0));  // cosmetic: one device pixel wide
            }
            painter.drawLine(l.translated(0.5, 0.5));
            break;
    }
}

void PictureSurface::paintPicture(QPainter& painter, const QRect& area) const {
    // Only the exposed part of the picture, from the level nearest the zoom: never the whole.
    const QPointF from = toPicture(area.topLeft());
    const QPointF to = toPicture(QPointF(area.right() + 1, area.bottom() + 1));
    const int level = pyramid_.levelFor(zoom_);
    const QImage& source = level == 0 ? picture_ : pyramid_.halving(level);
    const int factor = 1 << level;
    const int left = static_cast<int>(std::floor(from.x() / factor));
    const int top = static_cast<int>(std::floor(from.y() / factor));
    const int right = static_cast<int>(std::ceil(to.x() / factor));
    const int bottom = static_cast<int>(std::ceil(to.y() / factor));
    const QRect part = QRect(left, top, right - left + 1, bottom - top + 1) & source.rect();
    if (part.isEmpty()) {
        return;
    }
    const double s = scale() * factor;
    const QRectF target(border_ + part.left() * s, border_ + part.top() * s, part.width() * s, part.height() * s);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ < 1);
    painter.drawImage(target, source, part);
}

void PictureSurface::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect inner(border_, border_, width() - 2 * border_, height() - 2 * border_);
    const QColor background = palette().color(QPalette::Window);
    const QSize pictureSize = innerSize();
    const QRect shown(border_, border_, pictureSize.width(), pictureSize.height());
    for (const QRect& exposed : event->region()) {
        const QRect area = exposed & inner;
        if (area.isEmpty()) {
            continue;
        }
        // Below one to one a halving may end a hair before the picture does: the background first.
        if (picture_.isNull() || !shown.contains(area) || zoom_ < 1) {
            painter.fillRect(area, background);
        }
        if (!picture_.isNull()) {
            painter.save();
            painter.setClipRect(area);
            paintPicture(painter, area);
            painter.restore();
        }
    }
    if (border_ > 0) {
        painter.setPen(QPen(palette().color(QPalette::Shadow), 0));
        painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
    painter.setClipRegion(event->region() & inner);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (!drawings_.empty()) {
        painter.save();
        painter.translate(border_, border_);
        painter.scale(scale(), scale());
        for (const Drawing& drawing : drawings_) {
            paintDrawing(painter, drawing);
        }
        painter.restore();
    }
    for (const QPoint& pixel : handles_) {
        const QPointF centre = toView(QPointF(pixel) + QPointF(0.5, 0.5));
        const QRect grip(static_cast<int>(std::floor(centre.x())) - handleSize / 2,
                         static_cast<int>(std::floor(centre.y())) - handleSize / 2, handleSize, handleSize);
        // Hollow, so that the pixel it stands on still shows what is drawn there.
        painter.setPen(QPen(QColor(255, 0, 0), 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(grip).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setPen(QPen(Qt::white, 0));
        painter.drawRect(QRectF(grip).adjusted(1.5, 1.5, -1.5, -1.5));
    }
}

void PictureSurface::mousePressEvent(QMouseEvent* event) { emit pressed(pointerPosition(event->position())); }

void PictureSurface::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = pointerPosition(event->position());
    emit hovered(at);
    if (event->buttons() != Qt::NoButton) {
        emit moved(at);
    }
}

void PictureSurface::mouseReleaseEvent(QMouseEvent* event) { emit released(pointerPosition(event->position())); }

void PictureSurface::leaveEvent(QEvent* event) {
    emit left();
    QWidget::leaveEvent(event);
}

}  // namespace lumik::gui
