#include "gui/measurement/evidence_view.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace lumik::gui {

EvidenceView::EvidenceView(const QString& caption, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("evidenceView"));
    setWindowTitle(caption);
    plotLabel = new QLabel;
    plotLabel->setObjectName(QStringLiteral("plotLabel"));
    plotLabel->setAlignment(Qt::AlignCenter);
    // The label takes whatever room the window has; the plot is scaled into it, never the window
    // sized by the plot.
    plotLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    plotLabel->setMinimumSize(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plotLabel);
    setStyleSheet(QStringLiteral("#evidenceView { background: white; }"));
    resize(900, 560);
}

void EvidenceView::showPlot(const QImage& plot, const QString& title) {
    plot_ = plot;
    title_ = title;
    rescale();
    show();
    raise();
}

void EvidenceView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    rescale();
}

void EvidenceView::rescale() {
    if (plot_.isNull()) {
        plotLabel->clear();
        return;
    }
    // Drawn for the screen's own pixels, so that a plot on a high-density screen stays sharp.
    const qreal ratio = devicePixelRatioF();
    const QSize room = plotLabel->size() * ratio;
    QPixmap shown = QPixmap::fromImage(plot_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    shown.setDevicePixelRatio(ratio);
    plotLabel->setPixmap(shown);
}

}  // namespace lumik::gui
