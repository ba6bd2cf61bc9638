#include "gui/chart/results_window.h"

#include <QClipboard>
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

namespace lumik::gui {
namespace {

// The largest annotated picture the window shows.
constexpr int pictureWidth = 900;
constexpr int pictureHeight = 700;

const MessageKey columnTitles[] = {MessageKey::chartColumnWedge, MessageKey::chartColumnLines,
                                   MessageKey::chartColumnDirection, MessageKey::chartColumnValue,
                                   MessageKey::chartColumnFlags, MessageKey::chartColumnNotes};
constexpr int columnCount = static_cast<int>(std::size(columnTitles));
constexpr int valueColumn = 3;

QStringList cellsOf(const ChartResultRow& row) {
    return {qtText(row.wedge), QString::number(row.lines), qtText(row.direction), qtText(row.value), qtText(row.flags),
            qtText(row.notes)};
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
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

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

QString chartSummaryText(const Catalogue& catalogue, double chartHeight, double framing, double rotation) {
    return qtText(catalogue, MessageKey::chartSummary)
        .arg(QString::number(chartHeight, 'f', 1), QString::number(framing, 'f', 3), QString::number(rotation, 'f', 2));
}

QString resultsTabText(const Catalogue& catalogue, const std::vector<ChartResultRow>& rows) {
    QString text = titles(catalogue).join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const ChartResultRow& row : rows) {
        QStringList cells;
        for (const QString& cell : cellsOf(row)) {
            cells << oneLine(cell);
        }
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

QString resultsCsvText(const Catalogue& catalogue, const std::vector<ChartResultRow>& rows) {
    auto line = [](const QStringList& cells) {
        QStringList quoted;
        for (const QString& cell : cells) {
            quoted << csvCell(cell);
        }
        return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    QString text = line(titles(catalogue));
    for (const ChartResultRow& row : rows) {
        text += line(cellsOf(row));
    }
    return text;
}

std::vector<DrawnBox> resultBoxes(const std::vector<ChartResultRow>& rows) {
    std::vector<DrawnBox> boxes;
    for (const ChartResultRow& row : rows) {
        DrawnBox box;
        box.outline = outlineOf(row.box);
        box.label = qtText(row.wedge);
        if (row.valued) {
            box.label += QLatin1Char(' ') + qtText(row.value);
        }
        box.look = !row.measured ? BoxLook::notOk : (row.valued && row.flags.empty() ? BoxLook::ok : BoxLook::flagged);
        boxes.push_back(box);
    }
    return boxes;
}

ChartResultsWindow::ChartResultsWindow(const Catalogue& catalogue, Dialogs& dialogs, ChartResults results,
                                       std::function<void(const std::string&)> handOver, QWidget* parent)
    : QDialog(parent), catalogue_(catalogue), dialogs_(dialogs), results_(std::move(results)),
      handOver_(std::move(handOver)) {
    setObjectName(QStringLiteral("chartResults"));
    setWindowTitle(qtText(catalogue, MessageKey::chartResultsCaption));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);

    const QString summary =
        chartSummaryText(catalogue, results_.chartHeight, results_.framing, results_.rotation);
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
            auto* item = new QTableWidgetItem(oneLine(cells[c]));
            if (c == valueColumn || c == 1) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            if (c == valueColumn || c == columnCount - 1) {
                item->setToolTip(cells[c]);
            }
            if (c == 0) {
                item->setForeground(boxColour(resultBoxes({row}).front().look).darker(120));
            }
            table->setItem(r, c, item);
        }
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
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

    annotatedPicture = new QLabel(this);
    annotatedPicture->setObjectName(QStringLiteral("annotatedPicture"));
    annotatedPicture->setAlignment(Qt::AlignCenter);
    annotatedPicture->setPixmap(QPixmap::fromImage(
        annotatePhotograph(results_.photograph, resultBoxes(results_.rows), summary, pictureWidth, pictureHeight)));
    auto* pictureArea = new QScrollArea(this);
    pictureArea->setObjectName(QStringLiteral("pictureArea"));
    pictureArea->setWidget(annotatedPicture);
    pictureArea->setWidgetResizable(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copyButton);
    buttons->addWidget(saveCsvButton);
    buttons->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(summaryLabel);
    left->addWidget(table, 1);
    left->addLayout(buttons);
    auto* whole = new QHBoxLayout(this);
    whole->addLayout(left, 2);
    whole->addWidget(pictureArea, 3);
    resize(1280, 720);
}

void ChartResultsWindow::copyTable() {
    QGuiApplication::clipboard()->setText(resultsTabText(catalogue_, results_.rows));
}

void ChartResultsWindow::saveCsv() {
    const QString path = dialogs_.saveFile(this, qtText(catalogue_, MessageKey::chartCsvTitle),
                                           qtFileFilter(catalogue_.text(MessageKey::chartCsvFilter)));
    if (path.isEmpty()) {
        return;
    }
    // Written whole or not at all: an existing file is replaced only by a complete one.
    QSaveFile file(path);
    const QByteArray bytes = resultsCsvText(catalogue_, results_.rows).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        dialogs_.message(this, qtText(catalogue_, MessageKey::chartCsvNotSaved));
    }
}

}  // namespace lumik::gui
