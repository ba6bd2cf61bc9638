// EvidenceView: the evidence plot of the last measurement in a window of its own beside the measuring
// window, shown after Execute and redrawn with each measurement.
#pragma once

#include <QImage>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace lumik::gui {

class EvidenceView : public QWidget {
    Q_OBJECT
public:
    explicit EvidenceView(const QString& caption, QWidget* parent = nullptr);

    // Shows the plot and brings the window up.
    void showPlot(const QImage& plot);
    const QImage& plot() const { return plot_; }

    QLabel* plotLabel;

private:
    QScrollArea* area_;
    QImage plot_;
};

}  // namespace lumik::gui
