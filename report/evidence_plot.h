// The evidence plot: the wedge picture turned so that its rows run along the plot, above a chart of
// the line count and the contrast of every analysed row, with the rows' frequency in LW/PH as a second
// axis, the wedge top, the limit row with its value, the wedge bottom and the flags.
#pragma once

#include <QImage>

#include "core/measurement/evidence.h"
#include "core/measurement/luminance_rows.h"
#include "core/shell/session.h"
#include "text/catalogue.h"

namespace lumik::report {

// The plot's width in pixels; its height follows from what it shows.
inline constexpr int plotWidth = 1200;

// Draws the plot of one measurement; luminance is the picture the scan read. Needs a running
// QGuiApplication (see PaintingSession) for its texts.
QImage drawEvidencePlot(const Evidence& evidence, const LuminanceRows& luminance, const Catalogue& catalogue);

}  // namespace lumik::report
