// PictureNavigator: zoom and scrolling for a picture box inside a window's viewport. Ctrl+wheel
// zooms around the pointer; Ctrl++ / Ctrl+- step, Ctrl+0 fits the picture to the view, Ctrl+1 shows
// it one to one; a drag that leaves the viewport scrolls it, on a timer, as long as the pointer stays
// out. The window keeps its own scroll bars: it tells the navigator how to place the picture box.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QTimer>

#include <functional>

class QWidget;

namespace lumik::gui {

class PictureSurface;

class PictureNavigator : public QObject {
    Q_OBJECT
public:
    // How the window places the picture box: where the box's top-left should go, relative to the
    // viewport's contents rect (the window limits it to its scroll range), and how it centres a
    // picture that its viewport shows whole.
    struct Placement {
        std::function<void(QPoint offset)> moveTo;
        std::function<void()> centre;
    };

    // The shortcuts work anywhere in window; the wheel over the viewport.
    PictureNavigator(PictureSurface* surface, QWidget* viewport, QWidget* window, Placement placement);

    // The viewport's contents rect, in the viewport's coordinates.
    QRect contents() const;
    // The picture box's top-left relative to the contents rect.
    QPoint offset() const;

    // Zooms keeping the picture point under viewportPoint (viewport coordinates) where it is.
    void zoomAround(double zoom, QPointF viewportPoint);
    // Zooms about the middle of the view; a picture shown whole before stays centred.
    void zoomInMiddle(double zoom);
    void stepIn() { step(+1); }
    void stepOut() { step(-1); }
    void fit();
    void oneToOne();
    // What a new photograph gets: fitted when larger than the view, else one to one.
    void fitLarge();
    // Scrolls so that the picture rectangle (picture pixels) is in view, if it can.
    void ensureVisible(const QRectF& pictureRect);

    // The edge scrolling's pace (tests shorten it).
    void setEdgeInterval(int milliseconds) { edgeTimer_.setInterval(milliseconds); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void step(int direction);
    bool shownWhole() const;
    void edgeScroll();

    PictureSurface* surface_;
    QWidget* viewport_;
    Placement placement_;
    QTimer edgeTimer_;
    QPoint dragGlobal_;  // where the pointer of a drag was last, in screen coordinates
    Qt::MouseButtons dragButtons_ = Qt::NoButton;
    Qt::KeyboardModifiers dragModifiers_;
};

}  // namespace lumik::gui
