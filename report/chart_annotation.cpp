/*
 * Shrinks a photograph once, then draws wedge boxes, labels and a headline on copies of the small
 * picture. The constructor pulls the photograph through a row callback and averages it into the
 * kept image, so the source is needed only during construction. It also fixes the scale that later
 * maps wedge corners from photograph pixels to picture pixels. Both outputs, the PNG file and the
 * PNG bytes, go through the same drawing method, which leaves the kept image untouched and can
 * therefore be called again with other wedges. A photograph without pixels leaves a null image,
 * which each output reports as a failure.
 */
#include "report/chart_annotation.h"

#include <algorithm>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QString>

#include <algorithm>
#include <cmath>
#include <vector>

namespace lumik::report {
namespace {

QString qt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A value without a case of its own also ends in the red of a wedge without a value.
QColor outcomeColour(WedgeOutcome outcome) {
    switch (outcome) {
        case WedgeOutcome::measured:
            return {0, 170, 60};
        case WedgeOutcome::flagged:
            return {240, 150, 0};
        case WedgeOutcome::notMeasured:
            break;
    }
    return {220, 30, 30};
}

}  // namespace

struct ChartPicture::Image {
    QImage image;
};

ChartPicture::ChartPicture(int w, int h, const RowReader& rowOf, int maxWidth) : image_(std::make_unique<Image>()) {
    // The image stays null and the scale stays 1; drawing later checks for that null image.
    if (w <= 0 || h <= 0) return;
    // The scale is capped at 1, so a small photograph is never enlarged. With w = 6000 and
    // maxWidth = 2400 it is 0.4.
    scale_ = std::min(1.0, static_cast<double>(maxWidth) / w);
    const int outW = std::max(1, static_cast<int>(std::lround(w * scale_)));
    const int outH = std::max(1, static_cast<int>(std::lround(h * scale_)));
    image_->image = QImage(outW, outH, QImage::Format_RGB32);
    // Each output pixel is the mean of the photograph's pixels it covers, rows gathered one at a time.
    std::vector<double> sums(static_cast<std::size_t>(outW) * 3);
    std::vector<int> counts(static_cast<std::size_t>(outW));
    std::vector<int> columnOf(static_cast<std::size_t>(w));
    // At scale 0.4 columns 0 to 2 go to output column 0, and 3 and 4 to column 1. The cap keeps a
    // rounded product inside the sums.
    for (int x = 0; x < w; ++x) columnOf[static_cast<std::size_t>(x)] = std::min(outW - 1, static_cast<int>(x * scale_));
    std::vector<std::uint8_t> rowValues(static_cast<std::size_t>(w) * 3);
    std::uint8_t* r = rowValues.data();
    std::uint8_t* g = r + w;
    std::uint8_t* b = g + w;
    int y = 0;
    for (int oy = 0; oy < outH; ++oy) {
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(counts.begin(), counts.end(), 0);
        // Rows are shared out like columns: at scale 0.4 output row 0 ends before ceil(2.5) = 3
        // and row 1 before 5. The last output row takes whatever is left: 1001 rows give 400
        // output rows, and the last one averages rows 998 to 1000.
        const int last = oy == outH - 1 ? h : std::min(h, static_cast<int>(std::ceil((oy + 1) / scale_)));
        // Takes at least one new row while any remain. As y is never set back, the reader is asked
        // for each row once, in ascending order, and may read sequentially.
        const int end = std::min(h, std::max(last, y + 1));
        for (; y < end; ++y) {
            rowOf(y, r, g, b);
            for (int x = 0; x < w; ++x) {
                const auto o = static_cast<std::size_t>(columnOf[static_cast<std::size_t>(x)]);
                sums[3 * o] += r[x];
                sums[3 * o + 1] += g[x];
                sums[3 * o + 2] += b[x];
                ++counts[o];
            }
        }
        // Writing whole QRgb values relies on the 32-bit format chosen when the image was made.
        auto* line = reinterpret_cast<QRgb*>(image_->image.scanLine(oy));
        for (int ox = 0; ox < outW; ++ox) {
            const auto o = static_cast<std::size_t>(ox);
            const double n = std::max(1, counts[o]);
            // Adding 0.5 before the cast rounds the mean to the nearest value instead of cutting
            // it off.
            line[ox] = qRgb(static_cast<int>(sums[3 * o] / n + 0.5), static_cast<int>(sums[3 * o + 1] / n + 0.5),
                            static_cast<int>(sums[3 * o + 2] / n + 0.5));
        }
    }
}

// Red's size stands for all three planes, so green and blue must have at least as many rows and
// columns. The lambda holds references, which is enough because the delegated constructor has
// finished with it on return.
ChartPicture::ChartPicture(const BytePlane& red, const BytePlane& green, const BytePlane& blue, int maxWidth)
    : ChartPicture(red.columns(), red.rows(),
                   [&](int y, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) {
                       const auto count = static_cast<std::size_t>(red.columns());
                       std::copy_n(red.rowData(y), count, r);
                       std::copy_n(green.rowData(y), count, g);
                       std::copy_n(blue.rowData(y), count, b);
                   },
                   maxWidth) {}

// Defined here, where Image is complete, because unique_ptr must see the whole type to delete it.
ChartPicture::~ChartPicture() = default;

int ChartPicture::width() const { return image_->image.width(); }
int ChartPicture::height() const { return image_->image.height(); }

namespace {

// The family's spread under a label: the label's width stands for 20 % of the value, centred on it;
// a dot marks the value, end caps the lowest and highest (held to the label's width).
void drawWhisker(QPainter& painter, const QRectF& label, const std::array<int, 3>& spread, double line,
                 const QColor& colour) {
    constexpr double widthShare = 0.2;
    const double value = spread[1];
    // For a value of 1000, 950 lies a quarter of the label's width left of the centre and 1100
    // exactly on the right edge; anything beyond is held at the edge. The value is a divisor, so
    // the caller draws a whisker only when it is above 0.
    auto at = [&](double v) {
        const double x = label.center().x() + (v / value - 1) / widthShare * label.width();
        return std::clamp(x, label.left(), label.right());
    };
    // On a light band right under the label, as the label itself reads on any picture.
    const double y = label.bottom() + 3 * line;
    const double cap = 2 * line;
    painter.fillRect(QRectF(label.left(), label.bottom(), label.width(), 6 * line), QColor(255, 255, 255, 210));
    painter.setPen(QPen(colour, std::max(1.0, line / 2)));
    painter.drawLine(QPointF(at(spread[0]), y), QPointF(at(spread[2]), y));
    painter.drawLine(QPointF(at(spread[0]), y - cap), QPointF(at(spread[0]), y + cap));
    painter.drawLine(QPointF(at(spread[2]), y - cap), QPointF(at(spread[2]), y + cap));
    painter.setBrush(colour);
    painter.drawEllipse(QPointF(at(value), y), line, line);
    painter.setBrush(Qt::NoBrush);
}

}  // namespace

QImage ChartPicture::drawn(const std::vector<AnnotatedWedge>& wedges, const std::string& headline) const {
    QImage canvas = image_->image.copy();
    if (canvas.isNull()) return canvas;
    {
        // The inner block ends the painter before the canvas is returned, as an image must not be
        // handed on while it is still being painted.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        // Line width and font size grow with the picture, with lower limits for small ones: a
        // canvas 2400 wide gets lines of 3 pixels.
        const double line = std::max(2.0, canvas.width() / 800.0);
        QFont font = painter.font();
        font.setPixelSize(std::max(12, canvas.height() / 60));
        font.setBold(true);
        painter.setFont(font);
        const QFontMetricsF metrics(font);
        for (const AnnotatedWedge& wedge : wedges) {
            QPolygonF outline;
            for (const auto& corner : wedge.outline) outline << QPointF(corner[0] * scale_, corner[1] * scale_);
            const QColor colour = outcomeColour(wedge.outcome);
            painter.setPen(QPen(colour, line));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolygon(outline);
            // The label beside the box's right side, on a light ground so it reads on any picture.
            const QRectF bounds = outline.boundingRect();
            const QString text = qt(wedge.label);
            QRectF label(bounds.right() + 2 * line, bounds.top(), metrics.horizontalAdvance(text) + 6, metrics.height() + 2);
            // A label that would run past the right edge moves to the box's left side. If it does
            // not fit there either, the next step pushes it back to the left edge, where it may
            // cover the box.
            if (label.right() > canvas.width()) label.moveRight(bounds.left() - 2 * line);
            label.moveLeft(std::max(0.0, label.left()));
            painter.fillRect(label, QColor(255, 255, 255, 210));
            painter.setPen(colour.darker(130));
            painter.drawText(label, Qt::AlignCenter, text);
            if (wedge.spread && (*wedge.spread)[1] > 0) drawWhisker(painter, label, *wedge.spread, line, colour.darker(130));
        }
        // The headline across the top.
        const QString head = qt(headline);
        // Drawn after the wedges, so the headline stays readable where a box or label reaches the
        // top.
        const QRectF band(0, 0, canvas.width(), metrics.height() * 1.5);
        painter.fillRect(band, QColor(0, 0, 0, 170));
        painter.setPen(Qt::white);
        painter.drawText(band.adjusted(metrics.height() * 0.5, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, head);
    }
    return canvas;
}

bool ChartPicture::save(const std::vector<AnnotatedWedge>& wedges, const std::string& headline, const std::string& path,
                        std::string& problem) const {
    const QImage canvas = drawn(wedges, headline);
    if (canvas.isNull()) {
        problem = "no picture to annotate";
        return false;
    }
    // Naming the format makes the file a PNG whatever the path's ending is.
    if (!canvas.save(qt(path), "PNG")) {
        problem = "cannot write " + path;
        return false;
    }
    return true;
}

std::string ChartPicture::png(const std::vector<AnnotatedWedge>& wedges, const std::string& headline, int maxWidth) const {
    QImage canvas = drawn(wedges, headline);
    if (canvas.isNull()) return {};
    // Shrinking happens after drawing, so lines and text shrink along with the photograph; a
    // narrower canvas is left at its size.
    if (canvas.width() > maxWidth) canvas = canvas.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!canvas.save(&buffer, "PNG")) return {};
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace lumik::report
