// ChartResultsWindow: what "Measure all wedges" gave. A table of the wedges (wedge, lines,
// direction, value, flags, notes, spread) with Copy and Save as CSV, beside the photograph scaled down with
// every box drawn. Double-clicking a row hands that wedge to the measuring window.
#pragma once

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QString>

#include <functional>
#include <string>
#include <vector>

#include "core/chart/chart_locator.h"
#include "core/chart/session_file.h"
#include "gui/chart/wedge_drawing.h"
#include "text/catalogue.h"

class QPushButton;
class QTableWidget;

namespace lumik::gui {

class Dialogs;

struct ChartResultRow {
    std::string wedge;
    int lines = 5;
    std::string direction;
    std::string value;   // the resolution, or why there is none
    std::string flags;
    std::string notes;
    bool measured = false;  // cut and scanned
    bool valued = false;    // the scan gave a resolution
    std::string spread;     // the family of cuts' spread, empty without a value
    chart::WedgeBox box;
};

// The row of a wedge's saved result and its box.
ChartResultRow resultRowOf(const chart::SavedResult& saved, const chart::WedgeBox& box);

struct ChartResults {
    std::string sourcePath;  // the photograph the wedges were cut from
    QString photographPath;  // the same as the user chose it (a JPEG's own path, not its buffer's)
    QImage photograph;
    PicturePyramid halvings;  // the photograph's halvings as shown (none: the annotation scales the photograph)
    double chartHeight = 0;
    double framing = 0;
    double rotation = 0;
    std::vector<ChartResultRow> rows;
};

// The line over the table and the annotated picture: chart height, framing and rotation.
QString chartSummaryText(const Catalogue& catalogue, double chartHeight, double framing, double rotation);

// The table as text, a line of column titles first: cells apart by tabs, lines ended by newlines.
// Tabs and line breaks inside a cell become blanks. The first column names the photograph, so that
// rows pasted from several photographs stay apart.
QString resultsTabText(const Catalogue& catalogue, const QString& photograph, const std::vector<ChartResultRow>& rows);

// The table as CSV: cells apart by commas, lines ended by CR LF, a cell holding a comma, a quote or
// a line break quoted with its quotes doubled. The first column names the photograph.
QString resultsCsvText(const Catalogue& catalogue, const QString& photograph, const std::vector<ChartResultRow>& rows);

// The photograph's file name as the results name it.
QString photographNameOf(const ChartResults& results);

// A picture shown whole in whatever room its label gets, never larger than itself.
class ScaledPicture : public QLabel {
public:
    ScaledPicture(QImage picture, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rescale();
    QImage picture_;
};

class ChartResultsWindow : public QDialog {
    Q_OBJECT
public:
    // handOver gets the name of the wedge whose row was double-clicked.
    ChartResultsWindow(const Catalogue& catalogue, Dialogs& dialogs, ChartResults results,
                       std::function<void(const std::string&)> handOver, QWidget* parent = nullptr);

    QLabel* photographLabel;  // names the photograph the values belong to
    QLabel* summaryLabel;
    QTableWidget* table;
    QPushButton* copyButton;
    QPushButton* saveCsvButton;
    ScaledPicture* annotatedPicture;

    const ChartResults& results() const { return results_; }
    // Copy: the table as tab-separated text to the clipboard.
    void copyTable();
    // Save as CSV: asks for a file and writes the table there.
    void saveCsv();

private:
    const Catalogue& catalogue_;
    Dialogs& dialogs_;
    ChartResults results_;
    std::function<void(const std::string&)> handOver_;
};

// The box looks of the results: measured with a value and no flag, flagged or without a value, and
// not measured.
std::vector<DrawnBox> resultBoxes(const std::vector<ChartResultRow>& rows);

}  // namespace lumik::gui
