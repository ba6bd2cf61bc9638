// PictureSurface: a picture box that shows a picture at one screen (device) pixel per picture pixel
// and keeps what is drawn over it in a list, painted on top; the picture itself is never changed.
#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRect>
#include <QWidget>

#include <vector>

namespace lumik::gui {

class PictureSurface : public QWidget {
    Q_OBJECT
public:
    explicit PictureSurface(QWidget* parent = nullptr);

    // Shows image and takes its size (plus the border); an empty image leaves only the border.
    void setPicture(QImage image);
    void removePicture() { setPicture(QImage()); }
    const QImage& picture() const { return picture_; }
    bool hasPicture() const { return !picture_.isNull(); }

    // A one-pixel border around the picture (the picture box's single border).
    void setBorder(bool shown);
    int border() const { return border_; }
    // The picture's size in logical pixels (the widget without its border).
    QSize innerSize() const;

    // Drawings over the picture, in picture pixels. They are kept until clearDrawing.
    void clearDrawing();
    // The outline of the pixels from (x1, y1) to (x2, y2), both corners included, one pixel wide.
    void drawRectangle(int x1, int y1, int x2, int y2, QColor colour);
    void setPoint(int x, int y, QColor colour);
    // A line from pixel centre to pixel centre (halves allowed), one pixel wide.
    void drawSegment(const QLineF& line, QColor colour);
    std::size_t drawingCount() const { return drawings_.size(); }

    // A widget position as a position in picture pixels.
    QPointF picturePosition(const QPointF& widgetPosition) const;

signals:
    void pressed(QPointF picturePosition);
    void moved(QPointF picturePosition);
    void released(QPointF picturePosition);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Kind { rectangle, point, segment };
    struct Drawing {
        Kind kind;
        QLineF line;  // rectangle: the two corners; point: p1; segment: the line
        QColor colour;
    };

    double ratio() const;
    void fitSize();
    // The widget area that a drawing covers, to repaint just that.
    QRegion drawingArea(const Drawing& drawing) const;
    // A rectangle of picture pixels in widget coordinates, grown to whole logical pixels.
    QRect widgetRect(const QRectF& pictureRect) const;
    void paintDrawing(QPainter& painter, const Drawing& drawing) const;

    QImage picture_;
    int border_ = 1;
    std::vector<Drawing> drawings_;
};

}  // namespace lumik::gui
