// PictureSurface: a picture box that shows a picture at a zoom (one device pixel per picture pixel at
// 1) and keeps what is drawn over it in a list, painted on top; the picture itself is never changed.
// It owns the mapping between its own (logical) coordinates and picture pixels: whatever is drawn
// over the picture is given in picture pixels and stays on them at every zoom.
#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRect>
#include <QWidget>

#include <vector>

#include "gui/shell/picture_pyramid.h"

namespace lumik::gui {

class PictureSurface : public QWidget {
    Q_OBJECT
public:
    explicit PictureSurface(QWidget* parent = nullptr);

    // Shows image and takes its size at the current zoom (plus the border); an empty image leaves
    // only the border. The halvings for views below one to one are made here, once per picture.
    void setPicture(QImage image);
    void removePicture() { setPicture(QImage()); }
    const QImage& picture() const { return picture_; }
    bool hasPicture() const { return !picture_.isNull(); }
    const PicturePyramid& pyramid() const { return pyramid_; }

    // A one-pixel border around the picture (the picture box's single border).
    void setBorder(bool shown);
    int border() const { return border_; }
    // The picture's size in logical pixels at the current zoom (the widget without its border).
    QSize innerSize() const;

    // The zoom: device pixels per picture pixel (1 is one to one). The widget takes the picture's
    // size at that zoom; whoever holds it places it.
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    static constexpr double minimumZoom = 1.0 / 64;
    static constexpr double maximumZoom = 32;
    // The zoom at which a picture of pictureSize fills a view of viewSize (logical pixels, the
    // border included) without scrolling.
    double fitZoom(QSize viewSize) const;
    // The next zoom of the fixed steps above (direction > 0) or below (direction < 0) zoom.
    static double steppedZoom(double zoom, int direction);

    // Logical widget positions and picture positions (picture pixels, reals).
    QPointF toPicture(const QPointF& widgetPosition) const;
    QPointF toView(const QPointF& picturePosition) const;
    QRectF toView(const QRectF& pictureRect) const;
    // The same as toPicture (the name the windows used before there was a zoom).
    QPointF picturePosition(const QPointF& widgetPosition) const { return toPicture(widgetPosition); }
    // The picture position that a pointer at widgetPosition means: above one to one the pixel under
    // it (whole numbers), else its position, free of rounding noise.
    QPointF pointerPosition(const QPointF& widgetPosition) const;

    // Drawings over the picture, in picture pixels. They are kept until clearDrawing.
    void clearDrawing();
    // The outline of the pixels from (x1, y1) to (x2, y2), both corners included, one pixel wide.
    void drawRectangle(int x1, int y1, int x2, int y2, QColor colour);
    void setPoint(int x, int y, QColor colour);
    // A line from pixel centre to pixel centre (halves allowed), one pixel wide.
    void drawSegment(const QLineF& line, QColor colour);
    std::size_t drawingCount() const { return drawings_.size(); }

    // Grips painted over everything, hollow squares centred on picture pixels, a fixed size on the
    // screen at every zoom; they are not drawings (clearDrawing keeps them).
    void setHandles(const std::vector<QPoint>& pixels);
    const std::vector<QPoint>& handles() const { return handles_; }
    static constexpr int handleSize = 7;  // logical pixels, odd so that the grip has a middle

signals:
    // The mouse, in picture pixels as pointerPosition gives them. moved comes only with a button held.
    void pressed(QPointF picturePosition);
    void moved(QPointF picturePosition);
    void released(QPointF picturePosition);
    // The pointer over the picture box, with or without a button; left when it goes.
    void hovered(QPointF picturePosition);
    void left();
    // The zoom changed, or a new picture came (at the same zoom).
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Kind { rectangle, point, segment };
    struct Drawing {
        Kind kind;
        QLineF line;  // rectangle: the two corners; point: p1; segment: the line
        QColor colour;
    };

    double ratio() const;
    // Logical pixels per picture pixel.
    double scale() const { return zoom_ / ratio(); }
    // The thinnest a drawn line may be, in picture pixels: one picture pixel, or one device pixel
    // when a picture pixel is smaller than that.
    double lineWidth() const { return zoom_ >= 1 ? 1.0 : 1.0 / zoom_; }
    double snapped(double position) const;
    void fitSize();
    // The widget area that a drawing covers, to repaint just that.
    QRegion drawingArea(const Drawing& drawing) const;
    QRegion handleArea() const;
    // A rectangle of picture pixels in widget coordinates, grown to whole logical pixels.
    QRect widgetRect(const QRectF& pictureRect) const;
    void paintPicture(QPainter& painter, const QRect& area) const;
    void paintDrawing(QPainter& painter, const Drawing& drawing) const;

    QImage picture_;
    PicturePyramid pyramid_;
    double zoom_ = 1;
    int border_ = 1;
    std::vector<Drawing> drawings_;
    std::vector<QPoint> handles_;
};

}  // namespace lumik::gui
