/*
 * Builds the status line's strings from a catalogue and plain values; both functions are stateless
 * and take their captions through qtText.
 */
#include "gui/shell/pointer_status.h"

#include <cmath>

#include "gui/shell/qt_texts.h"

namespace lumik::gui {

QString pointerText(const Catalogue& catalogue, const QImage& picture, QPointF at) {
    // floor, unlike a plain cast, sends -0.4 to -1, so a pointer just left of or above the picture
    // counts as off it and not as pixel 0.
    const int x = static_cast<int>(std::floor(at.x()));
    const int y = static_cast<int>(std::floor(at.y()));
    if (picture.isNull() || !picture.rect().contains(x, y)) {
        return {};
    }
    const auto t = [&catalogue](MessageKey key) { return qtText(catalogue, key); };
    QString text = QStringLiteral("%1 %2, %3   ").arg(t(MessageKey::statusPosition)).arg(x).arg(y);
    const QColor value = picture.pixelColor(x, y);
    if (picture.format() == QImage::Format_Grayscale8) {
        // In an 8-bit grey picture red, green and blue are equal, so red alone gives the grey
        // value.
        return text + QStringLiteral("%1 %2").arg(t(MessageKey::statusGrey)).arg(value.red());
    }
    return text + QStringLiteral("%1 %2  %3 %4  %5 %6")
                      .arg(t(MessageKey::statusRed))
                      .arg(value.red())
                      .arg(t(MessageKey::statusGreen))
                      .arg(value.green())
                      .arg(t(MessageKey::statusBlue))
                      .arg(value.blue());
}

QString zoomText(const Catalogue& catalogue, double zoom) {
    const double percent = zoom * 100;
    // A zoom of 0.055 gives "5.5", one of 0.254 gives "25".
    const QString number = percent < 10 ? QString::number(percent, 'f', 1) : QString::number(std::lround(percent));
    return QStringLiteral("%1 %2%").arg(qtText(catalogue, MessageKey::statusZoom), number);
}

}  // namespace lumik::gui
