// SeriesWindow: the photographs of a lens test read by "Open a series...". The summary table (the
// columns of report.csv, sortable by any column) with Copy, Save as CSV and Save report, and the
// report's plots: each wedge's value against the aperture, vertical against horizontal, the centre
// against the corners, a value with flags as a hollow point whose tooltip names them. Double-clicking
// a photograph's row opens it in the trimming window with its wedges found.
#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "report/series_plots.h"
#include "report/series_report.h"
#include "text/catalogue.h"

class QLabel;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace lumik::gui {

class Dialogs;

// One plot of the report drawn with the painter, in the page's frame and colours; the tooltip of the
// point under the pointer is the page's.
class SeriesPlotView : public QWidget {
    Q_OBJECT
public:
    SeriesPlotView(report::Plot plot, QWidget* parent = nullptr);
    const report::Plot& plot() const { return plot_; }
    // Where a point is drawn, in the view's pixels.
    QPointF positionOf(const report::PlotPoint& point) const;
    // The tip of the point nearest to a position within the point's reach; empty when none is.
    QString tipAt(QPointF position) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QRectF plotArea() const;
    report::Plot plot_;
    report::PlotFrame frame_;
};

// The table as text, its column names first: cells apart by tabs, lines ended by newlines, in the
// order the table shows its rows; tabs and line breaks inside a cell become blanks.
QString seriesTabText(const QTableWidget& table);

class SeriesWindow : public QDialog {
    Q_OBJECT
public:
    // openPhotograph gets the path of the photograph whose row was double-clicked.
    SeriesWindow(const Catalogue& catalogue, Dialogs& dialogs, std::vector<report::SeriesPhotograph> series,
                 std::function<void(const std::string&)> openPhotograph, QWidget* parent = nullptr);

    QLabel* countLabel;
    QTableWidget* table;
    QPushButton* copyButton;
    QPushButton* saveCsvButton;
    QPushButton* saveReportButton;
    QTabWidget* tabs;  // the table's page, then the plots'

    const std::vector<report::SeriesPhotograph>& series() const { return series_; }
    // Copy: the table as tab-separated text to the clipboard.
    void copyTable();
    // Save as CSV: report.csv's bytes into the file chosen.
    void saveCsv();
    // Save report: report.html into the file's folder with report.csv and report.json beside it, as
    // lumik chart --report writes them.
    void saveReport();

private:
    // The save dialog's answer, report.<suffix> proposed beside the photographs; empty when cancelled.
    QString chosenSavePath(MessageKey title, MessageKey filter, const QString& suffix);

    const Catalogue& catalogue_;
    Dialogs& dialogs_;
    std::vector<report::SeriesPhotograph> series_;
    std::function<void(const std::string&)> openPhotograph_;
};

}  // namespace lumik::gui
