/*
 * Draws a label's text at the largest tried font size that fits. On each paint shownFont steps a
 * copy of the label's font down, asking fits whether the text goes into textArea. When no step was
 * needed QLabel paints as usual, otherwise paintEvent draws frame and text itself.
 */
#include "gui/shell/fitting_label.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace lumik::gui {

FittingLabel::FittingLabel(QWidget* parent) : QLabel(parent) {}

QRect FittingLabel::textArea() const {
    QRect area = contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin()));
    if (frameWidth() > 0 && indent() < 0 && !(alignment() & Qt::AlignHCenter)) {
        // A framed label keeps half an "x" free on its aligned side.
        const int half = QFontMetrics(font()).horizontalAdvance(QLatin1Char('x')) / 2;
        area.adjust(alignment() & Qt::AlignRight ? 0 : half, 0, alignment() & Qt::AlignRight ? -half : 0, 0);
    }
    return area;
}

bool FittingLabel::fits(const QString& text, const QFont& font, const QRect& area, bool wraps) {
    // QTextLayout lays out one paragraph and does not break at '\n', so newlines become line
    // separators first.
    QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), font);
    QTextOption option;
    option.setWrapMode(wraps ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    bool narrowEnough = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
        // A word longer than the width overflows its line.
        narrowEnough = narrowEnough && line.naturalTextWidth() <= area.width();
    }
    layout.endLayout();
    return narrowEnough && height <= area.height();
}

QFont FittingLabel::shownFont() const {
    QFont shown = font();
    const QString shownText = text();
    if (shownText.isEmpty()) {
        return shown;
    }
    const QRect area = textArea();
    double points = shown.pointSizeF();
    // A 10 point font is tried at 10, 9.5, 9 and so on; at 4 or below the size is taken even if
    // the text still overflows. A font sized in pixels reports -1 points and is returned
    // unchanged.
    while (points > 4 && !fits(shownText, shown, area, wordWrap())) {
        points -= 0.5;
        shown.setPointSizeF(points);
    }
    return shown;
}

void FittingLabel::paintEvent(QPaintEvent* event) {
    const QFont shown = shownFont();
    if (shown == font()) {
        QLabel::paintEvent(event);
        return;
    }
    // The smaller font goes to the painter only: calling setFont here would overwrite the size
    // asked for and trigger another repaint.
    QPainter painter(this);
    drawFrame(&painter);
    painter.setFont(shown);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
    painter.drawText(textArea(), flags, text());
}

}  // namespace lumik::gui
