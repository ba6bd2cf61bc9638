// EvidenceView: the evidence plot of the last measurement in a window of its own beside the measuring
// window, shown after Execute and redrawn with each measurement. The plot fills the window whole, in
// its proportions, however the window is sized.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

class QLabel;

namespace lumik::gui {

class EvidenceView : public QWidget {
    Q_OBJECT
public:
    explicit EvidenceView(const QString& caption, QWidget* parent = nullptr);

    // Shows the plot, headed by title (whose evidence it is), and brings the window up.
    void showPlot(const QImage& plot, const QString& title = QString());
    const QImage& plot() const { return plot_; }
    const QString& plotTitle() const { return title_; }

    QLabel* plotLabel;  // the plot, scaled to the window

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rescale();
    QImage plot_;
    QString title_;
};

}  // namespace lumik::gui
