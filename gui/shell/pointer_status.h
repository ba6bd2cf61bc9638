// The status line's texts for a picture view: the pixel under the pointer and its value, and the
// view's zoom, in the build's language.
#pragma once

#include <QImage>
#include <QPointF>
#include <QString>

#include "text/catalogue.h"

namespace lumik::gui {

// "Position 1234, 567   R 12  G 34  B 56", or "... Grey 200" for a grey picture; empty when at lies
// off the picture.
QString pointerText(const Catalogue& catalogue, const QImage& picture, QPointF at);
// "Zoom 25%" (one decimal below 10 %).
QString zoomText(const Catalogue& catalogue, double zoom);

}  // namespace lumik::gui
