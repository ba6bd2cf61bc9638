// How the located wedges are drawn over a photograph: each box's outline in the colour of its
// verdict, with its name (and value) beside it. One function draws for the trimming window's picture
// and for the results window's annotated picture; the caller says where a picture position lands.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QString>

#include <functional>
#include <vector>

#include "core/chart/chart_locator.h"
#include "gui/shell/picture_pyramid.h"

class QPainter;

namespace lumik::gui {

// Measured with a value (or, before measuring, expected to give one); measured but flagged or
// without a value; not measurable.
enum class BoxLook { ok, flagged, notOk };

QColor boxColour(BoxLook look);

struct DrawnBox {
    QPolygonF outline;  // picture pixels, pixel (0, 0) covering [0, 1) x [0, 1)
    QString label;
    BoxLook look = BoxLook::ok;
};

// The box's corners as a polygon in picture pixels.
QPolygonF outlineOf(const chart::WedgeBox& box);

// Draws every box: its outline two screen pixels wide and its label on a pale patch above its
// highest corner. toTarget maps picture pixels to the painter's coordinates.
void paintWedgeBoxes(QPainter& painter, const std::vector<DrawnBox>& boxes,
                     const std::function<QPointF(QPointF)>& toTarget);

// The photograph scaled to fit within maxWidth x maxHeight (never enlarged), the boxes drawn over
// it and the caption written along its top. Given the photograph's halvings, it is scaled from the
// smallest one still at least that size (a 24-megapixel photograph is then never converted whole).
QImage annotatePhotograph(const QImage& photograph, const std::vector<DrawnBox>& boxes, const QString& caption,
                        int maxWidth, int maxHeight, const PicturePyramid* halvings = nullptr);

}  // namespace lumik::gui
