/*
 * Draws a measurement's evidence as a picture and saves it together with the rows as CSV.
 * evidenceLayout fixes every rectangle from the picture's size, the flag count and whether there
 * is a title, and drawEvidencePlot then paints into those rectangles. All parts share one
 * horizontal mapping, the layout's x of a row, so the wedge strip, the curves, both axes and the
 * marked rows line up. Painting order matters, since later parts cover earlier ones. saveEvidence
 * writes the CSV first and draws only once that has succeeded.
 */
#include "report/evidence_plot.h"
#include "report/evidence_files.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <vector>

namespace lumik::report {
namespace {

// The size is passed along, so the view need not end in a null character.
QString qt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The plot's frame, in pixels.
constexpr int margin = 80;          // left and right, room for the axes' numbers
// The heights from here on are added up in evidenceLayout; drawEvidencePlot uses some of them
// again for label and flag lines, so a change moves both alike.
constexpr int top = 16;
constexpr int titleHeight = 24;     // the title line, when there is one
constexpr int labelLine = 18;       // one label of a marked row
constexpr int labelLines = 3;       // wedge top, limit row, wedge bottom: each on its own line
constexpr int wedgeStripMost = 220;  // the turned wedge picture at most this high
constexpr int gap = 14;
constexpr int chartHeight = 300;
constexpr int axisRoom = 86;  // two axes below the chart and their titles
constexpr int flagLine = 22;

const QColor countColour(20, 90, 200);
const QColor missedColour(230, 120, 0);
const QColor contrastColour(60, 60, 60);
const QColor thresholdColour(150, 150, 150);
const QColor edgeColour(0, 140, 160);
const QColor limitColour(220, 0, 0);
const QColor flagColour(190, 0, 0);

// A step of 1, 2 or 5 times a power of ten that gives about `ticks` ticks over `span`.
double niceStep(double span, int ticks) {
    // A span of zero or less has no logarithm to work with; a step of 1 also keeps the callers'
    // loops advancing.
    if (span <= 0) return 1;
    const double raw = span / ticks;
    // The power of ten at or below the raw step. For a span of 9 and 6 ticks raw is 1.5 and power
    // 1, so the factor 2 is the first to reach it and the step is 2.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw) return factor * power;
    }
    // Reached when raw lies above five times the power: span 997.5 with 10 ticks gives raw 99.75
    // and power 10, hence a step of 100.
    return 10 * power;
}

// The wedge picture turned so that its rows run to the right: row r of the picture becomes column r
// of the image, column c its line c.
QImage turnedWedge(const LuminanceRows& luminance) {
    // Width and height are swapped against the picture, which does the turning. The caller makes
    // sure that neither is zero.
    QImage image(luminance.rows(), luminance.columns(), QImage::Format_Grayscale8);
    for (int row = 0; row < luminance.rows(); ++row) {
        const float* values = luminance.rowData(row);
        for (int column = 0; column < luminance.columns(); ++column) {
            // Clamping comes before the narrowing to a byte, because a value outside 0 to 255
            // would otherwise wrap round to a wrong grey.
            image.scanLine(column)[row] = static_cast<uchar>(std::lround(std::clamp(values[column], 0.0f, 255.0f)));
        }
    }
    return image;
}

}  // namespace

// Stacks the parts from top to bottom, each start derived from the one above. For 800 rows, 100
// columns, no title and no flags: strip from 16 and 130 high, labels from 153, chart from 214,
// flags from 600, total height 632. A title pushes everything below it down by 31.
EvidenceLayout evidenceLayout(int rows, int columns, std::size_t flagCount, bool titled) {
    EvidenceLayout layout;
    // At least one row, because the strip height below and the layout's x both divide by it.
    layout.rows = std::max(1, rows);
    const double width = plotWidth - 2 * margin;
    // The wedge keeps its proportions while it fits the strip.
    const int stripHeight =
        std::clamp(static_cast<int>(std::lround(width * std::max(1, columns) / layout.rows)), 40, wedgeStripMost);
    if (titled) {
        layout.title = QRectF(margin, top, width, titleHeight);
    }
    // The strip's height is width times columns over rows: 1040 * 100 / 800 = 130. With 300 rows
    // it would be 347 and is cut to 220, so the wedge is then drawn flattened; very long, narrow
    // pictures are held at 40 or more.
    const int stripTop = top + (titled ? titleHeight + gap / 2 : 0);
    // The labels of the marked rows get a band of their own between the wedge and the chart: written
    // inside the chart they hid the curves where they matter most, at the limit row.
    const int labelsTop = stripTop + stripHeight + gap / 2;
    const int chartTop = labelsTop + labelLines * labelLine + gap / 2;
    layout.strip = QRectF(margin, stripTop, width, stripHeight);
    layout.labels = QRectF(margin, labelsTop, width, labelLines * labelLine);
    layout.chart = QRectF(margin, chartTop, width, chartHeight);
    layout.flagsTop = chartTop + chartHeight + axisRoom;
    // Room for one flag line is kept even without flags, so plots with no flag and with one flag
    // are equally high.
    const int flagRows = std::max<int>(1, static_cast<int>(flagCount));
    layout.height = static_cast<int>(layout.flagsTop) + flagRows * flagLine + 10;
    return layout;
}

// Paints back to front: title, wedge, scales and curves, axes, marked rows, flags. An evidence
// without rows still gives a plot with frames, scales and flags, only without curves and marks.
QImage drawEvidencePlot(const Evidence& evidence, const LuminanceRows& luminance, const Catalogue& catalogue,
                        const QString& title) {
    const EvidenceLayout frame = evidenceLayout(luminance.rows(), luminance.columns(), evidence.flags.size(),
                                                !title.isEmpty());
    // Kept at 1 or more since the scale of the line edges divides by it.
    const int columns = std::max(1, luminance.columns());
    const int flagsTop = static_cast<int>(frame.flagsTop);
    const int height = frame.height;

    QImage image(plotWidth, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    // Sized in pixels and not in points, so the text fits the layout's pixel heights whatever
    // resolution the image reports.
    font.setPixelSize(13);
    painter.setFont(font);
    const QFontMetrics metrics(font);

    // Whose evidence it is.
    if (!title.isEmpty()) {
        QFont heading = font;
        heading.setBold(true);
        painter.setFont(heading);
        painter.setPen(Qt::black);
        // A title too long for the line loses its middle, so its beginning and end stay readable.
        painter.drawText(frame.title, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(heading).elidedText(title, Qt::ElideMiddle, static_cast<int>(frame.title.width())));
        painter.setFont(font);
    }

    // The wedge.
    const QRectF strip = frame.strip;
    // An empty picture has nothing to turn; its strip is left as a bare frame.
    if (luminance.rows() > 0 && luminance.columns() > 0) {
        painter.drawImage(strip, turnedWedge(luminance));
    }
    painter.setPen(QPen(Qt::black, 1));
    // The chart's frame further down relies on this pen and empty brush too; a brush set here
    // would fill it over.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(strip);

    // The chart's scales: line count on the left, grey levels of contrast on the right.
    int countMost = std::max(evidence.wedgeType + 1, 2);
    // Both maxima start above zero because countY and contrastY divide by them. Rows with an
    // unknown level are left out of the contrast scale.
    float contrastMost = std::max(evidence.whiteLevel, 1.0f);
    for (const EvidenceRow& row : evidence.rows) {
        countMost = std::max<int>(countMost, row.lineCount);
        if (row.levelKnown) contrastMost = std::max(contrastMost, row.contrast);
    }
    const QRectF chart = frame.chart;
    // Image y grows downwards, so values are subtracted from the bottom: 0 lies on the lower edge
    // and countMost on the upper one.
    auto countY = [&](double count) { return chart.bottom() - chart.height() * count / countMost; };
    auto contrastY = [&](double contrast) { return chart.bottom() - chart.height() * contrast / contrastMost; };
    painter.drawRect(chart);

    // Grid and numbers of the count axis (left) and the contrast axis (right).
    const int countStep = static_cast<int>(niceStep(countMost, 6));
    // niceStep can return less than one line: a countMost of 2 gives 0.5, which becomes 0 as an
    // integer. The step of at least 1 keeps the loop from running for ever.
    for (int count = 0; count <= countMost; count += std::max(1, countStep)) {
        const double y = countY(count);
        painter.setPen(QPen(QColor(230, 230, 230), 1));
        painter.drawLine(QPointF(chart.left(), y), QPointF(chart.right(), y));
        painter.setPen(countColour);
        painter.drawText(QRectF(chart.left() - 46, y - 8, 40, 16), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(count));
    }
    const double contrastStep = niceStep(contrastMost, 5);
    // The small allowance keeps the topmost number when repeated adding has carried the sum
    // slightly past contrastMost.
    for (double contrast = 0; contrast <= contrastMost + 0.01; contrast += contrastStep) {
        painter.setPen(contrastColour);
        painter.drawText(QRectF(chart.right() + 6, contrastY(contrast) - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::number(contrast));
    }
    painter.save();
    // The origin is moved to the axis before turning, so the box is given around it. Its 16 pixels
    // land 72 to 56 pixels left of the chart, outside the numbers, whose boxes begin at 46. The
    // save and restore keep the turn from reaching later drawing.
    painter.translate(chart.left() - 56, chart.center().y());
    painter.rotate(-90);
    painter.setPen(countColour);
    painter.drawText(QRectF(-150, -16, 300, 16), Qt::AlignCenter, qt(catalogue.text(MessageKey::plotLineCount)));
    painter.restore();
    painter.save();
    painter.translate(chart.right() + 58, chart.center().y());
    painter.rotate(90);
    painter.setPen(contrastColour);
    painter.drawText(QRectF(-150, -16, 300, 16), Qt::AlignCenter, qt(catalogue.text(MessageKey::plotContrast)));
    painter.restore();

    // The curves: the contrast, the fall threshold, and the line count of each analysed row (blue where
    // the expected count was found, orange where not).
    if (!evidence.rows.empty()) {
        QPainterPath contrast;
        QPainterPath fall;
        for (std::size_t i = 0; i < evidence.rows.size(); ++i) {
            const EvidenceRow& row = evidence.rows[i];
            const QPointF f(frame.x(row.row), contrastY(row.fallThreshold));
            if (i == 0) {
                fall.moveTo(f);
            } else {
                fall.lineTo(f);
            }
            if (row.levelKnown) {
                const QPointF c(frame.x(row.row), contrastY(row.contrast));
                // Asks whether the path is empty, not whether i is 0, since the first rows may
                // have no known level. Rows without one are skipped, so the line runs straight
                // across such a gap.
                if (contrast.elementCount() == 0) {
                    contrast.moveTo(c);
                } else {
                    contrast.lineTo(c);
                }
            }
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(thresholdColour, 1, Qt::DashLine));
        painter.drawPath(fall);
        painter.setPen(QPen(contrastColour, 1.5));
        painter.drawPath(contrast);
        painter.setPen(Qt::NoPen);
        for (const EvidenceRow& row : evidence.rows) {
            painter.setBrush(row.expectedCount ? countColour : missedColour);
            painter.drawEllipse(QPointF(frame.x(row.row), countY(row.lineCount)), 2.2, 2.2);
        }
        // The line edges over the wedge picture, where the scan saw them.
        painter.setPen(Qt::NoPen);
        painter.setBrush(edgeColour);
        const double columnScale = strip.height() / columns;
        for (const EvidenceRow& row : evidence.rows) {
            // Bounded by the size of edges as well, since a row's line count may exceed the slots
            // it holds.
            for (std::size_t slot = 0; slot < static_cast<std::size_t>(row.lineCount) && slot < row.edges.size();
                 ++slot) {
                // A slot of 0 counts as holding no edge and is not drawn.
                if (row.edges[slot] == 0) continue;
                // The edge's column is turned into a height in the strip; the added 0.5 aims at
                // the column's middle, matching what the layout's x does for rows.
                painter.drawRect(QRectF(frame.x(row.row) - 0.5, strip.top() + (row.edges[slot] + 0.5) * columnScale - 0.5,
                                        1.0, 1.0));
            }
        }
    }

    // The row axis below the chart.
    painter.setPen(Qt::black);
    // For 800 rows the raw step is 80 and the ticks stand at 0, 100 and so on up to 700; the row
    // count itself is no row and gets no tick.
    const double rowStep = niceStep(frame.rows, 10);
    for (double row = 0; row < frame.rows; row += rowStep) {
        const double x = frame.x(row);
        painter.drawLine(QPointF(x, chart.bottom()), QPointF(x, chart.bottom() + 5));
        painter.drawText(QRectF(x - 30, chart.bottom() + 6, 60, 16), Qt::AlignCenter, QString::number(row));
    }
    painter.drawText(QRectF(chart.left() - margin, chart.bottom() + 6, margin - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
                     qt(catalogue.text(MessageKey::plotRow)));

    // The second axis: the frequency in LW/PH that each row gives as limit row. It is linear in the
    // row, so two rows with a frequency fix it.
    const double axis2 = chart.bottom() + 34;
    // Collects the lowest and the highest row that have a frequency, whatever order the rows come
    // in. The widest pair disturbs the slope least by rounding. The pointers refer into
    // evidence.rows.
    std::optional<std::pair<const EvidenceRow*, const EvidenceRow*>> span;
    for (const EvidenceRow& row : evidence.rows) {
        if (!row.frequency) continue;
        if (!span) span = std::make_pair(&row, &row);
        if (row.row < span->first->row) span->first = &row;
        if (row.row > span->second->row) span->second = &row;
    }
    // With no such row, or only one, there is no slope and the whole axis is left out.
    if (span && span->second->row > span->first->row) {
        const double r0 = span->first->row;
        const double f0 = *span->first->frequency;
        const double perRow = (*span->second->frequency - f0) / (span->second->row - r0);
        painter.setPen(Qt::black);
        painter.drawLine(QPointF(chart.left(), axis2), QPointF(chart.right(), axis2));
        // Ticks need a frequency that rises with the row; otherwise only the axis line and its
        // title appear.
        if (perRow > 0) {
            // Extends the line to the picture's first and last row. Row 100 at 500 and row 300 at
            // 1000 give 2.5 per row; with 400 rows the axis runs from 250 to 1247.5.
            const double fLow = f0 + perRow * (0 - r0);
            const double fHigh = f0 + perRow * (frame.rows - 1 - r0);
            const double step = niceStep(fHigh - fLow, 10);
            // Starts at the first multiple of the step inside the range and not below 0. In that
            // example the step is 100, the first tick is 300, and it stands at row 100 + (300 -
            // 500) / 2.5 = 20.
            for (double f = std::ceil(std::max(fLow, 0.0) / step) * step; f <= fHigh; f += step) {
                const double x = frame.x(r0 + (f - f0) / perRow);
                painter.drawLine(QPointF(x, axis2), QPointF(x, axis2 + 5));
                painter.drawText(QRectF(x - 35, axis2 + 6, 70, 16), Qt::AlignCenter, QString::number(f));
            }
        }
        painter.drawText(QRectF(chart.left() - margin, axis2 + 6, margin - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
                         qt(catalogue.text(MessageKey::plotFrequency)));
    }

    // The marked rows, across the wedge and the chart.
    auto mark = [&](int row, const QColor& colour, const QString& label, int lineOfLabel) {
        const double x = frame.x(row);
        painter.setPen(QPen(colour, 1.5, Qt::SolidLine));
        painter.drawLine(QPointF(x, strip.top()), QPointF(x, chart.bottom()));
        const int textWidth = metrics.horizontalAdvance(label) + 8;
        double textLeft = x + 4;
        // A label that would run past the chart's right edge goes to the left of its line instead.
        if (textLeft + textWidth > chart.right()) textLeft = x - 4 - textWidth;
        const QRectF box(textLeft, frame.labels.top() + lineOfLabel * labelLine, textWidth, labelLine - 2);
        // The nearly opaque ground keeps the label readable where a line drawn earlier passes
        // behind it.
        painter.fillRect(box, QColor(255, 255, 255, 220));
        painter.setPen(colour);
        painter.drawText(box, Qt::AlignCenter, label);
    };
    if (!evidence.rows.empty()) {
        const QColor edgesColour(0, 0, 0);
        mark(evidence.wedgeTop, edgesColour,
             qt(catalogue.text(MessageKey::plotWedgeTop)) + QStringLiteral(" ") + QString::number(evidence.wedgeTop), 0);
        // A bottom that is not below the top is not marked.
        if (evidence.wedgeBottom > evidence.wedgeTop) {
            mark(evidence.wedgeBottom, edgesColour,
                 qt(catalogue.text(MessageKey::plotWedgeBottom)) + QStringLiteral(" ") +
                     QString::number(evidence.wedgeBottom),
                 2);
        }
        // Only a limit row above 0 is marked. It is drawn last, so its line and label lie over
        // those of the wedge top and bottom.
        if (evidence.limitRow > 0) {
            const QString value = evidence.valueShown ? qt(catalogue.resultLines(evidence.resolution))
                                                      : qt(catalogue.text(MessageKey::plotNoValue));
            mark(evidence.limitRow, limitColour,
                 qt(catalogue.text(MessageKey::plotLimitRow)) + QStringLiteral(" ") +
                     QString::number(evidence.limitRow) + QStringLiteral(": ") + value,
                 1);
        }
    }

    // The flags, each with its message.
    QFont bold = font;
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(flagColour);
    int line = 0;
    // Both texts go into one arg call, so a percent sign with a number in the first is not
    // mistaken for the place of the second.
    for (TrustCode code : evidence.flags) {
        painter.drawText(QRectF(chart.left(), flagsTop + line * flagLine, chart.width(), flagLine),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("%1: %2").arg(QString::fromLatin1(trustCodeName(code)),
                                                      qt(catalogue.text(trustMessage(code)))));
        ++line;
    }
    // Ends painting before the image is handed over, so that no painter is still active on it.
    painter.end();
    return image;
}

// lastColumn and lastRow are indices, hence the added 1: a last column of 99 means 100 columns.
// Without a red plane the result is 0 by 0, which drawEvidencePlot accepts.
LuminanceRows pictureLuminance(const PictureState& picture) {
    const int columns = picture.planeRed.empty() ? 0 : picture.lastColumn + 1;
    const int rows = picture.planeRed.empty() ? 0 : picture.lastRow + 1;
    return LuminanceRows(picture.planeRed, picture.planeGreen, picture.planeBlue, columns, rows);
}

bool saveEvidence(const Evidence& evidence, const LuminanceRows& luminance, const Catalogue& catalogue,
                  const std::string& csvPath, const std::string& plotPath, std::string& problem,
                  const std::string& title) {
    {
        std::ofstream out(csvPath, std::ios::binary | std::ios::trunc);
        writeEvidenceCsv(out, evidence);
        // Closing before the test flushes what is still buffered, so one check covers a failed
        // opening, a failed write and a full disk.
        out.close();
        if (!out) {
            problem = "cannot write " + csvPath;
            return false;
        }
    }
    const QImage plot = drawEvidencePlot(evidence, luminance, catalogue, QString::fromStdString(title));
    // When this fails, the CSV already written stays on disk.
    if (!plot.save(QString::fromStdString(plotPath), "PNG")) {
        problem = "cannot write " + plotPath;
        return false;
    }
    return true;
}

}  // namespace lumik::report
