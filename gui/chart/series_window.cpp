/*
 * Shows a series of photographs as a sortable table and as plots, on two tabs, and saves it as CSV
 * or as a report. The report functions supply the rows, the plots and the files; the code here
 * lays them out and draws them. Each plot view keeps its own copy of a plot and its frame, and the
 * same mapping from values to pixels places the points and finds the tooltip under the pointer.
 * The table may be sorted by the user, so each row carries its place in the series, which stays in
 * its own order.
 */
#include "gui/chart/series_window.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "gui/shell/dialogs.h"
#include "gui/shell/qt_texts.h"

namespace lumik::gui {
namespace {

// The page's plot layout, in its pixels: the plot's margins, the legend's room on the right.
constexpr double marginLeft = 64, marginTop = 16, marginBottom = 48;
constexpr double pointRadius = 4.5;
// How far from a point the pointer may be for its tooltip: a little more than the point.
constexpr double tipReach = 8;
// The user data of a row's first cell: the photograph's place in the series.
constexpr int seriesIndexRole = Qt::UserRole + 1;

// A cell that sorts by its number when both cells hold one, else by its text; empty cells last.
class SeriesItem : public QTableWidgetItem {
public:
    // The number is read once, here, and decides the alignment as well as the sorting. A later
    // setText would leave the old number in place. An empty text is no number.
    explicit SeriesItem(const QString& text) : QTableWidgetItem(text) {
        bool isNumber = false;
        const double value = text.toDouble(&isNumber);
        if (isNumber) {
            number_ = value;
            setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    bool operator<(const QTableWidgetItem& other) const override {
        const auto* cell = dynamic_cast<const SeriesItem*>(&other);
        if (cell == nullptr) {
            return QTableWidgetItem::operator<(other);
        }
        // Exactly one of the two is empty here, and the empty one counts as the greater. In
        // ascending order that puts the gaps at the end; descending order turns this round.
        if (text().isEmpty() != cell->text().isEmpty()) {
            return cell->text().isEmpty();
        }
        // Comparing as numbers puts 9 before 10; as texts "10" would come before "9".
        if (number_ && cell->number_) {
            return *number_ < *cell->number_;
        }
        return text() < cell->text();
    }

private:
    std::optional<double> number_;
};

// Keeps a copied cell in its own column and row: a tab or line break left inside it would start a
// new one.
QString oneLine(QString text) {
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// A plot's title over it, or the note that says why there is none.
QLabel* headingLabel(const QString& text, QWidget* parent, bool note) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    if (note) {
        label->setStyleSheet(QStringLiteral("color: #555"));
    } else {
        font.setBold(true);
    }
    label->setFont(font);
    return label;
}

// True only when the file was opened, every byte written and the whole committed. On a failure
// before the commit an existing file at the path keeps its content.
bool writeWhole(const QString& path, const std::string& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) && file.commit();
}

}  // namespace

// The frame is computed from plot_, not from the parameter, which has been moved from. This needs
// plot_ declared before frame_ in the class, as members are initialised in the order of their
// declaration.
SeriesPlotView::SeriesPlotView(report::Plot plot, QWidget* parent)
    : QWidget(parent), plot_(std::move(plot)), frame_(report::plotFrame(plot_)) {
    setObjectName(QStringLiteral("seriesPlot"));
    setMouseTracking(true);
    // Keeps each plot at least at the page's size; when the tab is smaller, the scroll area around
    // the plots scrolls instead of squeezing them.
    setMinimumSize(sizeHint());
}

QSize SeriesPlotView::sizeHint() const {
    // The page's size: a plot 396 pixels wide beside its legend, 380 pixels high.
    return {static_cast<int>(std::ceil(marginLeft + 396 + report::legendWidth(plot_))), 380};
}

// With a legend 120 wide, the hinted size of 580 x 380 leaves a plot of 396 x 316. The lower bound
// of 1 keeps the width and height positive when the widget is smaller than its margins.
QRectF SeriesPlotView::plotArea() const {
    return QRectF(marginLeft, marginTop, std::max(1.0, width() - marginLeft - report::legendWidth(plot_)),
                  std::max(1.0, height() - marginTop - marginBottom));
}

// Maps a point linearly from the frame's range to the plot area; y is taken from the bottom
// because widget coordinates grow downwards. With y running from 0 to 100, the bottom at 332 and a
// height of 316, the value 25 lies at 332 - 79 = 253. Low and high of the frame must differ, as
// their difference is the divisor.
QPointF SeriesPlotView::positionOf(const report::PlotPoint& point) const {
    const QRectF area = plotArea();
    const double x = report::plotX(plot_, point.x);
    return {area.left() + (x - frame_.xLow) / (frame_.xHigh - frame_.xLow) * area.width(),
            area.bottom() - (point.y - frame_.yLow) / (frame_.yHigh - frame_.yLow) * area.height()};
}

QString SeriesPlotView::tipAt(QPointF position) const {
    QString tip;
    double nearest = tipReach;
    for (const report::PlotSeries& series : plot_.series) {
        for (const report::PlotPoint& point : series.points) {
            const QPointF d = positionOf(point) - position;
            const double distance = std::hypot(d.x(), d.y());
            // Each hit shrinks the reach to its own distance, so the nearest point wins, and of
            // two equally near the later one. A point exactly 8 pixels away still counts; beyond
            // that the tip stays empty.
            if (distance <= nearest) {
                nearest = distance;
                tip = qtText(point.tip);
            }
        }
    }
    return tip;
}

bool SeriesPlotView::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString tip = tipAt(help->pos());
        if (tip.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), tip, this);
        }
        // The tooltip event counts as handled in both cases. All other events must go on to
        // QWidget::event, which is what calls paintEvent and the mouse handlers.
        return true;
    }
    return QWidget::event(event);
}

// Paints from back to front: the background, the grid with its labels, the border, the axis
// titles, the diagonal, then each series with its legend entry. Points therefore lie over the grid
// lines.
void SeriesPlotView::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().window());
    const QRectF area = plotArea();
    painter.fillRect(area, Qt::white);
    const QPen grid(QColor(0xe4, 0xe4, 0xe4));
    const QPen ink(QColor(0x22, 0x22, 0x22));
    auto yOf = [&](double y) { return area.bottom() - (y - frame_.yLow) / (frame_.yHigh - frame_.yLow) * area.height(); };
    // Takes an x already on the frame's scale, as the ticks are; a point's own x goes through
    // report::plotX first, in positionOf.
    auto xOf = [&](double x) { return area.left() + (x - frame_.xLow) / (frame_.xHigh - frame_.xLow) * area.width(); };
    const QFontMetricsF metrics(painter.font());
    for (double t : frame_.yTicks) {
        painter.setPen(grid);
        painter.drawLine(QPointF(area.left(), yOf(t)), QPointF(area.right(), yOf(t)));
        painter.setPen(ink);
        const QString label = qtText(report::shortNumber(t));
        // The label's width is subtracted so that it ends 6 pixels left of the plot, whatever its
        // length; the 4 pixels down bring the text's baseline to about the middle of the grid
        // line.
        painter.drawText(QPointF(area.left() - 6 - metrics.horizontalAdvance(label), yOf(t) + 4), label);
    }
    for (const auto& [x, text] : frame_.xTicks) {
        painter.setPen(grid);
        painter.drawLine(QPointF(xOf(x), area.top()), QPointF(xOf(x), area.bottom()));
        painter.setPen(ink);
        const QString label = qtText(text);
        painter.drawText(QPointF(xOf(x) - metrics.horizontalAdvance(label) / 2, area.bottom() + 16), label);
    }
    painter.setPen(QColor(0x88, 0x88, 0x88));
    painter.drawRect(area);
    painter.setPen(ink);
    const QString xLabel = qtText(plot_.xLabel);
    painter.drawText(QPointF(area.center().x() - metrics.horizontalAdvance(xLabel) / 2, height() - 8), xLabel);
    // The painter's origin moves to the left edge at the plot's middle height and turns, so that
    // the title reads upwards and is centred by half its length. Without the restore everything
    // drawn after it would be turned as well.
    painter.save();
    painter.translate(14, area.center().y());
    painter.rotate(-90);
    const QString yLabel = qtText(plot_.yLabel);
    painter.drawText(QPointF(-metrics.horizontalAdvance(yLabel) / 2, 0), yLabel);
    painter.restore();
    if (plot_.diagonal) {
        painter.setPen(QPen(QColor(0xaa, 0xaa, 0xaa), 1, Qt::DashLine));
        // The line y = x: the x limits serve as y values too. It runs from corner to corner when
        // both axes have the same limits.
        painter.drawLine(QPointF(xOf(frame_.xLow), yOf(frame_.xLow)), QPointF(xOf(frame_.xHigh), yOf(frame_.xHigh)));
    }
    for (std::size_t s = 0; s < plot_.series.size(); ++s) {
        // The colours start again from the first when there are more series than colours.
        const QColor colour(QString::fromLatin1(report::plotColours[s % std::size(report::plotColours)]));
        // Sorts a copy, so that plot_ keeps its order for tipAt. The joining line needs the points
        // from left to right, or it would double back; the stable sort leaves points with the same
        // x in their given order.
        std::vector<report::PlotPoint> points = plot_.series[s].points;
        std::stable_sort(points.begin(), points.end(),
                         [](const report::PlotPoint& a, const report::PlotPoint& b) { return a.x < b.x; });
        if (plot_.joined && points.size() > 1) {
            QPainterPath line(positionOf(points.front()));
            for (std::size_t i = 1; i < points.size(); ++i) {
                line.lineTo(positionOf(points[i]));
            }
            painter.setPen(QPen(colour, 1.5));
            // The brush is still the one of the previous series' legend entry; without clearing it
            // the path would be filled as an area.
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(line);
        }
        // The circles come after the line and cover it, so a hollow point shows white inside and
        // not the line running through it.
        for (const report::PlotPoint& point : points) {
            painter.setPen(QPen(colour, 2));
            painter.setBrush(point.hollow ? QBrush(Qt::white) : QBrush(colour));
            painter.drawEllipse(positionOf(point), pointRadius, pointRadius);
        }
        // Legend entries start 16 pixels right of the plot and are 18 apart: the third one, s = 2,
        // is centred 44 pixels below the plot's top.
        const QPointF key(area.right() + 16, area.top() + 8 + 18.0 * static_cast<double>(s));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(key, pointRadius, pointRadius);
        painter.setPen(ink);
        painter.drawText(key + QPointF(10, 4), qtText(plot_.series[s].name));
    }
}

// Reads the table as it stands, so the rows come out in the order the user has sorted them. Each
// column must have a header item, as the constructor gives it; a missing cell becomes an empty one
// and the columns stay aligned.
QString seriesTabText(const QTableWidget& table) {
    QString text;
    QStringList cells;
    for (int c = 0; c < table.columnCount(); ++c) {
        cells << oneLine(table.horizontalHeaderItem(c)->text());
    }
    text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (int r = 0; r < table.rowCount(); ++r) {
        cells.clear();
        for (int c = 0; c < table.columnCount(); ++c) {
            const QTableWidgetItem* item = table.item(r, c);
            cells << (item != nullptr ? oneLine(item->text()) : QString());
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

SeriesWindow::SeriesWindow(const Catalogue& catalogue, Dialogs& dialogs, std::vector<report::SeriesPhotograph> series,
                           std::function<void(const std::string&)> openPhotograph, QWidget* parent)
    : QDialog(parent), catalogue_(catalogue), dialogs_(dialogs), series_(std::move(series)),
      openPhotograph_(std::move(openPhotograph)) {
    setObjectName(QStringLiteral("seriesWindow"));
    const QString count = qtText(report::filledText(catalogue.text(MessageKey::reportCount), {std::to_string(series_.size())}));
    setWindowTitle(qtText(catalogue, MessageKey::reportTitle) + QStringLiteral(" - ") + count);
    setModal(false);
    // The window deletes itself when closed, so it has to be created with new. The catalogue and
    // the dialogs are held by reference and must outlive it.
    setAttribute(Qt::WA_DeleteOnClose);
    countLabel = new QLabel(count, this);
    countLabel->setObjectName(QStringLiteral("countLabel"));

    // The table: report.csv's rows, a flagged value in italics with its flags as its tooltip.
    const std::vector<std::vector<std::string>> rows = report::reportRows(catalogue, series_);
    const std::vector<std::string> names = report::wedgeNames(series_);
    // The first row holds the titles and sets the number of columns, so there must be at least
    // that row, and each photograph's row must have as many cells.
    const int columns = static_cast<int>(rows.front().size());
    table = new QTableWidget(static_cast<int>(series_.size()), columns, this);
    table->setObjectName(QStringLiteral("seriesTable"));
    QStringList titles;
    for (const std::string& title : rows.front()) {
        titles << qtText(title);
    }
    table->setHorizontalHeaderLabels(titles);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    for (std::size_t r = 0; r < series_.size(); ++r) {
        // Row 0 is the titles, so photograph r has its cells in row r + 1.
        const std::vector<std::string>& cells = rows[r + 1];
        for (int c = 0; c < columns; ++c) {
            auto* item = new SeriesItem(qtText(cells[static_cast<std::size_t>(c)]));
            table->setItem(static_cast<int>(r), c, item);
        }
        // Sorting moves the rows, and this stored index moves with the cell; a double click finds
        // the photograph through it.
        table->item(static_cast<int>(r), 0)->setData(seriesIndexRole, static_cast<int>(r));
        table->item(static_cast<int>(r), 0)->setToolTip(qtText(cells.front()));
        for (std::size_t k = 0; k < names.size(); ++k) {
            const nlohmann::ordered_json* wedge = report::wedgeNamed(series_[r], names[k]);
            const std::string flags = wedge != nullptr ? report::flagMessages(*wedge) : std::string();
            // No italics for a wedge without flags, nor for one this photograph does not have.
            if (flags.empty()) {
                continue;
            }
            // Each wedge takes two columns after the fact columns, its value in the first of them:
            // the third wedge, k = 2, has its value 4 columns after the first wedge's. Row r is
            // still photograph r here, as nothing has been sorted yet.
            QTableWidgetItem* value = table->item(static_cast<int>(r), static_cast<int>(report::reportFactColumns + 2 * k));
            QFont font = value->font();
            font.setItalic(true);
            value->setFont(font);
            value->setToolTip(qtText(flags));
        }
    }
    // In the series' order until a column's title is clicked.
    table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Switched on after the table is filled, because with sorting on, each setItem could move its
    // row while the loop still counts on it. Switching it on also sorts at once by the marked
    // column, which is why the mark was set to -1, no column, before.
    table->setSortingEnabled(true);
    table->resizeColumnsToContents();
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        const QTableWidgetItem* first = table->item(row, 0);
        if (first == nullptr || !openPhotograph_) {
            return;
        }
        // The signal gives the row as shown, which after sorting is not the photograph's place in
        // series_.
        const int index = first->data(seriesIndexRole).toInt();
        if (index >= 0 && index < static_cast<int>(series_.size())) {
            // A photograph whose data has no "photo" entry hands over an empty path.
            openPhotograph_(series_[static_cast<std::size_t>(index)].chart.value("photo", ""));
        }
    });

    copyButton = new QPushButton(qtText(catalogue, MessageKey::chartCopy), this);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    connect(copyButton, &QPushButton::clicked, this, &SeriesWindow::copyTable);
    saveCsvButton = new QPushButton(qtText(catalogue, MessageKey::chartSaveCsv), this);
    saveCsvButton->setObjectName(QStringLiteral("saveCsvButton"));
    connect(saveCsvButton, &QPushButton::clicked, this, &SeriesWindow::saveCsv);
    saveReportButton = new QPushButton(qtText(catalogue, MessageKey::seriesSaveReport), this);
    saveReportButton->setObjectName(QStringLiteral("saveReportButton"));
    connect(saveReportButton, &QPushButton::clicked, this, &SeriesWindow::saveReport);

    // The plots, in the page's order, one under the other.
    const report::ReportPlots plots = report::reportPlots(catalogue, series_);
    // Made without a parent: the scroll area becomes its owner at setWidget below.
    auto* plotPage = new QWidget;
    auto* plotColumn = new QVBoxLayout(plotPage);
    plotColumn->addWidget(headingLabel(qtText(catalogue, MessageKey::reportFlaggedPoint), plotPage, true));
    // Adds the title in any case, then the plot or, where there is none, the note. The view gets
    // its own copy of the plot, so the local plots may go when the constructor ends.
    auto addPlot = [&](const std::optional<report::Plot>& plot, const QString& title, MessageKey note) {
        plotColumn->addWidget(headingLabel(title, plotPage, false));
        if (plot) {
            plotColumn->addWidget(new SeriesPlotView(*plot, plotPage));
        } else {
            plotColumn->addWidget(headingLabel(qtText(catalogue, note), plotPage, true));
        }
    };
    for (const report::Plot& plot : plots.aperture) {
        addPlot(plot, qtText(plot.title), MessageKey::reportNoAperture);
    }
    // The loop above adds nothing for an empty list, so the note is placed here, without a title
    // over it.
    if (plots.aperture.empty()) {
        plotColumn->addWidget(headingLabel(qtText(catalogue, MessageKey::reportNoAperture), plotPage, true));
    }
    addPlot(plots.axes, qtText(catalogue, MessageKey::reportPlotAxes), MessageKey::reportNoPairs);
    addPlot(plots.corners, qtText(catalogue, MessageKey::reportPlotCorners), MessageKey::reportNoCorners);
    plotColumn->addStretch(1);
    auto* plotScroll = new QScrollArea(this);
    plotScroll->setObjectName(QStringLiteral("seriesPlots"));
    plotScroll->setWidget(plotPage);
    // Lets the page follow the tab's width, so that the plots widen with the window down to their
    // least size.
    plotScroll->setWidgetResizable(true);

    auto* tablePage = new QWidget(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copyButton);
    buttons->addWidget(saveCsvButton);
    buttons->addWidget(saveReportButton);
    buttons->addStretch(1);
    auto* tableColumn = new QVBoxLayout(tablePage);
    tableColumn->addWidget(countLabel);
    tableColumn->addWidget(table, 1);
    tableColumn->addLayout(buttons);
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("seriesTabs"));
    tabs->addTab(tablePage, qtText(catalogue, MessageKey::reportSummary));
    tabs->addTab(plotScroll, qtText(catalogue, MessageKey::seriesPlotsTab));
    auto* whole = new QVBoxLayout(this);
    whole->addWidget(tabs);
    resize(1100, 640);
}

// Copies the table in its sorted order; the saved files are built from series_ and keep the order
// of the series.
void SeriesWindow::copyTable() { QGuiApplication::clipboard()->setText(seriesTabText(*table)); }

QString SeriesWindow::chosenSavePath(MessageKey title, MessageKey filter, const QString& suffix) {
    // report.<suffix> in the first photograph's folder, as lumik chart --report names its files.
    const QString first = series_.empty() ? QString() : qtText(series_.front().chart.value("photo", ""));
    // With a first photograph at /photos/a.jpg and the suffix csv the proposal is
    // /photos/report.csv. Without a series, or without a path in its first entry, nothing is
    // proposed.
    const QString proposed =
        first.isEmpty() ? QString() : QDir(QFileInfo(first).absolutePath()).filePath(QStringLiteral("report.") + suffix);
    return withSuffix(
        dialogs_.saveFile(this, qtText(catalogue_, title), qtFileFilter(catalogue_.text(filter)), suffix, proposed), suffix);
}

void SeriesWindow::saveCsv() {
    const QString path = chosenSavePath(MessageKey::chartCsvTitle, MessageKey::chartCsvFilter, QStringLiteral("csv"));
    // An empty path means that no file was chosen; nothing is written and no message appears.
    if (path.isEmpty()) {
        return;
    }
    if (!writeWhole(path, report::reportCsv(catalogue_, series_))) {
        dialogs_.message(this, qtText(catalogue_, MessageKey::chartCsvNotSaved));
    }
}

void SeriesWindow::saveReport() {
    const QString path =
        chosenSavePath(MessageKey::seriesSaveReportTitle, MessageKey::seriesReportFilter, QStringLiteral("html"));
    if (path.isEmpty()) {
        return;
    }
    // The command line's own writer: report.html, report.csv and report.json, whole or not at all.
    const std::string folder = QFileInfo(path).absolutePath().toStdString();
    // Filled by whichever of the two calls fails, and shown as the reason in the message. The
    // report is not written when its folder could not be prepared.
    std::string problem;
    if (!report::prepareReportFolder(catalogue_, folder, problem) || !report::writeReport(catalogue_, folder, series_, problem)) {
        dialogs_.messageWithReason(this, qtText(catalogue_, MessageKey::seriesReportNotSaved), qtText(problem));
    }
}

}  // namespace lumik::gui
