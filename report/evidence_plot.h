// The evidence plot: the wedge picture turned so that its rows run along the plot, above a chart of
// the line count and the contrast of every analysed row, with the rows' frequency in LW/PH as a second
// axis, the wedge top, the limit row with its value, the wedge bottom and the flags.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <cstddef>

#include "core/measurement/evidence.h"
#include "core/raster/luminance_rows.h"
#include "core/session/session.h"
#include "text/catalogue.h"

namespace lumik::report {

// The plot's width in pixels; its height follows from what it shows.
inline constexpr int plotWidth = 1200;

// Where the plot puts its parts, for a wedge picture of rows x columns and flagCount flags.
struct EvidenceLayout {
    int height = 0;
    int rows = 1;        // the picture's rows, along the plot
    QRectF title;        // the line that says whose evidence it is (empty without a title)
    QRectF strip;        // the turned wedge picture
    QRectF labels;       // the labels of the marked rows (wedge top, limit row, wedge bottom)
    QRectF chart;        // the line count and contrast curves
    double flagsTop = 0;
    // The plot's x of a picture row, the middle of its column.
    double x(double row) const { return chart.left() + chart.width() * (row + 0.5) / rows; }
};
EvidenceLayout evidenceLayout(int rows, int columns, std::size_t flagCount, bool titled);

// Draws the plot of one measurement; luminance is the picture the scan read; title, when given, heads
// the plot (whose photograph, wedge and settings it is). Needs a running QGuiApplication (see
// PaintingSession) for its texts.
QImage drawEvidencePlot(const Evidence& evidence, const LuminanceRows& luminance, const Catalogue& catalogue,
                        const QString& title = QString());

}  // namespace lumik::report
