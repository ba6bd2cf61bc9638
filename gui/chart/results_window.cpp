/*
 * Turns the results of one chart into a table on screen, tab-separated text for the clipboard, a
 * CSV file and labelled boxes over the photograph. One list of titles and one function for a row's
 * cells feed the table and both texts, so the three agree column by column. The window's
 * constructor takes the results over, fills the table and has the annotated picture made once; the
 * picture label then refits that picture at each resize. Copying and saving build their text anew
 * from the stored rows, not from the table's cells.
 */
#include "gui/chart/results_window.h"

#include "core/chart/chart_reading.h"

#include <QClipboard>
#include <QFileInfo>
#include <QResizeEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include <utility>

#include "gui/shell/dialogs.h"
#include "gui/shell/qt_texts.h"
#include "gui/shell/wedge_origin.h"

namespace lumik::gui {
namespace {

// The largest annotated picture the window shows.
constexpr int pictureWidth = 900;
constexpr int pictureHeight = 700;

// The order here must match the order of cellsOf, since titles and cells are paired by position
// alone. A column added in one place has to be added in the other, and the column numbers below
// checked again.
const MessageKey columnTitles[] = {MessageKey::chartColumnWedge, MessageKey::chartColumnLines,
                                   MessageKey::chartColumnDirection, MessageKey::chartColumnValue,
                                   MessageKey::chartColumnFlags, MessageKey::chartColumnNotes,
                                   MessageKey::chartColumnSpread};
constexpr int columnCount = static_cast<int>(std::size(columnTitles));
constexpr int valueColumn = 3;
constexpr int notesColumn = 5;

// Must give as many cells as there are column titles: the window's constructor reads cells[c] for
// each column up to columnCount without asking the list's length.
QStringList cellsOf(const ChartResultRow& row) {
    return {qtText(row.wedge), QString::number(row.lines), qtText(row.direction), qtText(row.value), qtText(row.flags),
            qtText(row.notes), qtText(row.spread)};
}

QStringList titles(const Catalogue& catalogue) {
    QStringList list;
    for (MessageKey key : columnTitles) {
        list << qtText(catalogue, key);
    }
    return list;
}

// One line per cell: a line break inside a cell would break the table's rows.
QString oneLine(QString text) {
    // Each character is replaced by itself, so a CR LF pair becomes two blanks.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Quotes a cell only where CSV needs it. A cell such as 5" wide, flat becomes "5"" wide, flat"
// with the inner quote doubled; plain text goes through unchanged.
QString csvCell(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

}  // namespace

ScaledPicture::ScaledPicture(QImage picture, QWidget* parent) : QLabel(parent), picture_(std::move(picture)) {
    setAlignment(Qt::AlignCenter);
    // Without the tiny minimum and the ignored size policy the label would ask for the size of its
    // current pixmap, and the window could grow but not shrink again.
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    rescale();
}

// Scales from the kept picture each time, not from the pixmap on show, so repeated resizing does
// not blur it step by step.
void ScaledPicture::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    rescale();
}

void ScaledPicture::rescale() {
    if (picture_.isNull()) {
        return;
    }
    // The room is the label's size cut to the picture's own size, which rules out enlarging, and
    // at least 1 x 1. A 900 x 600 picture in a 450 x 500 label is shown at 450 x 300; in a 1200 x
    // 800 label it stays 900 x 600.
    const QSize room = size().boundedTo(picture_.size()).expandedTo(QSize(1, 1));
    setPixmap(QPixmap::fromImage(picture_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

ChartResultRow resultRowOf(const chart::SavedResult& saved, const chart::WedgeBox& box) {
    ChartResultRow row;
    row.wedge = saved.wedge;
    row.lines = saved.lines;
    row.direction = saved.direction;
    row.value = saved.value;
    row.flags = saved.flags;
    row.notes = saved.notes;
    row.measured = saved.measured;
    row.valued = saved.valued;
    row.spread = saved.spread;
    row.box = box;
    return row;
}

// Fills the text's three places in one call, in the order height, framing, rotation, with 1, 3 and
// 2 decimals: a framing of 0.98765 reads 0.988. The decimal sign is a point whatever the system's
// language.
QString chartSummaryText(const Catalogue& catalogue, double chartHeight, double framing, double rotation) {
    return qtText(catalogue, MessageKey::chartSummary)
        .arg(QString::number(chartHeight, 'f', 1), QString::number(framing, 'f', 3), QString::number(rotation, 'f', 2));
}

// Prefers the path the user chose and falls back on the source path when that is empty; the folder
// is dropped.
QString photographNameOf(const ChartResults& results) {
    return QFileInfo(results.photographPath.isEmpty() ? qtText(results.sourcePath) : results.photographPath).fileName();
}

QString resultsTabText(const Catalogue& catalogue, const QString& photograph, const std::vector<ChartResultRow>& rows) {
    QString text = qtText(catalogue, MessageKey::chartColumnPhotograph) + QLatin1Char('\t') +
                   titles(catalogue).join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const ChartResultRow& row : rows) {
        // The photograph's name is cleaned like the other cells, because a tab in it would shift
        // the whole row by a column.
        QStringList cells{oneLine(photograph)};
        for (const QString& cell : cellsOf(row)) {
            cells << oneLine(cell);
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QString resultsCsvText(const Catalogue& catalogue, const QString& photograph, const std::vector<ChartResultRow>& rows) {
    // Cells are not flattened with oneLine here: csvCell's quotes let a line break stay inside its
    // cell. The last line ends with CR LF too.
    auto line = [](const QStringList& cells) {
        QStringList quoted;
        for (const QString& cell : cells) {
            quoted << csvCell(cell);
        }
        return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    QString text = line(QStringList{qtText(catalogue, MessageKey::chartColumnPhotograph)} + titles(catalogue));
    for (const ChartResultRow& row : rows) {
        text += line(QStringList{photograph} + cellsOf(row));
    }
    return text;
}

// Gives one box for each row, in the rows' order. With wedge W, value 1800 and spread 20 the label
// is "W 1800: 20"; without a spread it is "W 1800", and without a resolution just "W", as the
// reason held in the value is left to the table.
std::vector<DrawnBox> resultBoxes(const std::vector<ChartResultRow>& rows) {
    std::vector<DrawnBox> boxes;
    for (const ChartResultRow& row : rows) {
        DrawnBox box;
        box.outline = outlineOf(row.box);
        box.label = qtText(row.wedge);
        if (row.valued) {
            box.label += QLatin1Char(' ') + qtText(row.value);
            if (!row.spread.empty()) box.label += QStringLiteral(": ") + qtText(row.spread);
        }
        // The look follows from having a value and having flags; row.measured is not asked.
        switch (chart::shadeOf(row.valued, !row.flags.empty())) {
            case chart::WedgeShade::valued:
                box.look = BoxLook::ok;
                break;
            case chart::WedgeShade::flagged:
                box.look = BoxLook::flagged;
                break;
            case chart::WedgeShade::noValue:
                box.look = BoxLook::notOk;
                break;
        }
        boxes.push_back(box);
    }
    return boxes;
}

// The parameter has been moved from by the time the body runs, so the body reads results_
// throughout. The catalogue and the dialogs are held by reference and must outlive the window.
ChartResultsWindow::ChartResultsWindow(const Catalogue& catalogue, Dialogs& dialogs, ChartResults results,
                                       std::function<void(const std::string&)> handOver, QWidget* parent)
    : QDialog(parent), catalogue_(catalogue), dialogs_(dialogs), results_(std::move(results)),
      handOver_(std::move(handOver)) {
    setObjectName(QStringLiteral("chartResults"));
    const QString photograph = photographNameOf(results_);
    setWindowTitle(qtText(catalogue, MessageKey::chartResultsCaption) + QStringLiteral(" - ") + photograph);
    setModal(false);
    // The window deletes itself when closed, so it has to be created with new, and a plain pointer
    // to it is dangling after that.
    setAttribute(Qt::WA_DeleteOnClose);

    const QString summary =
        chartSummaryText(catalogue, results_.chartHeight, results_.framing, results_.rotation);
    photographLabel = new QLabel(qtText(catalogue, MessageKey::chartPhotographLine).arg(photograph), this);
    photographLabel->setObjectName(QStringLiteral("photographLabel"));
    photographLabel->setToolTip(results_.photographPath);
    photographLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summaryLabel = new QLabel(summary, this);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));

    table = new QTableWidget(static_cast<int>(results_.rows.size()), columnCount, this);
    table->setObjectName(QStringLiteral("table"));
    table->setHorizontalHeaderLabels(titles(catalogue));
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int r = 0; r < static_cast<int>(results_.rows.size()); ++r) {
        const ChartResultRow& row = results_.rows[static_cast<std::size_t>(r)];
        const QStringList cells = cellsOf(row);
        for (int c = 0; c < columnCount; ++c) {
            // Line breaks are flattened for the cell; the tooltips set below keep the text as it
            // was, and show what a narrow column cuts off.
            auto* item = new QTableWidgetItem(oneLine(cells[c]));
            if (c == valueColumn || c == 1) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            if (c == valueColumn || c == notesColumn || c == columnCount - 1) {
                item->setToolTip(cells[c]);
            }
            if (c == 0) {
                // The wedge's name takes the colour of its box on the picture, a little darker to
                // be readable as text. One row in gives exactly one box out, so front() is valid.
                item->setForeground(boxColour(resultBoxes({row}).front().look).darker(120));
            }
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    // The table's row number is used directly as the index into results_.rows. That holds because
    // sorting is not switched on for this table; with sorting, each row would have to carry its
    // index.
    connect(table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= 0 && row < static_cast<int>(results_.rows.size()) && handOver_) {
            handOver_(results_.rows[static_cast<std::size_t>(row)].wedge);
        }
    });

    copyButton = new QPushButton(qtText(catalogue, MessageKey::chartCopy), this);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    connect(copyButton, &QPushButton::clicked, this, &ChartResultsWindow::copyTable);
    saveCsvButton = new QPushButton(qtText(catalogue, MessageKey::chartSaveCsv), this);
    saveCsvButton->setObjectName(QStringLiteral("saveCsvButton"));
    connect(saveCsvButton, &QPushButton::clicked, this, &ChartResultsWindow::saveCsv);

    // The annotated photograph fills its pane whole at every size of the window.
    annotatedPicture = new ScaledPicture(
        annotatePhotograph(results_.photograph, resultBoxes(results_.rows), summary, pictureWidth, pictureHeight,
                           &results_.halvings),
        this);
    annotatedPicture->setObjectName(QStringLiteral("annotatedPicture"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copyButton);
    buttons->addWidget(saveCsvButton);
    buttons->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(photographLabel);
    left->addWidget(summaryLabel);
    left->addWidget(table, 1);
    left->addLayout(buttons);
    auto* whole = new QHBoxLayout(this);
    // The table keeps the width of its columns; the picture takes the rest as the window grows.
    int tableWidth = table->verticalHeader()->isVisible() ? table->verticalHeader()->width() : 0;
    // Needs the columns already fitted to their contents above.
    for (int c = 0; c < columnCount; ++c) {
        tableWidth += table->columnWidth(c);
    }
    // Columns adding up to 500 with a frame of 1 give a least width of 506; a total of 900 is held
    // at 640, and the table scrolls sideways for the rest.
    table->setMinimumWidth(std::min(tableWidth + 2 * table->frameWidth() + 4, 640));
    whole->addLayout(left, 0);
    whole->addWidget(annotatedPicture, 1);
    resize(1280, 720);
}

void ChartResultsWindow::copyTable() {
    QGuiApplication::clipboard()->setText(resultsTabText(catalogue_, photographNameOf(results_), results_.rows));
}

void ChartResultsWindow::saveCsv() {
    const QString suffix = QStringLiteral("csv");
    const QString path = withSuffix(
        dialogs_.saveFile(this, qtText(catalogue_, MessageKey::chartCsvTitle),
                          qtFileFilter(catalogue_.text(MessageKey::chartCsvFilter)), suffix,
                          proposedSavePath({results_.photographPath, QStringLiteral("wedges")}, suffix)),
        suffix);
    // An empty path means that no file was chosen, which is no error and brings no message.
    if (path.isEmpty()) {
        return;
    }
    // Written whole or not at all: an existing file is replaced only by a complete one.
    QSaveFile file(path);
    const QByteArray bytes = resultsCsvText(catalogue_, photographNameOf(results_), results_.rows).toUtf8();
    // The three steps run in this order and stop at the first failure. Without commit, QSaveFile
    // throws its temporary file away, so a short write leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        dialogs_.message(this, qtText(catalogue_, MessageKey::chartCsvNotSaved));
    }
}

}  // namespace lumik::gui
