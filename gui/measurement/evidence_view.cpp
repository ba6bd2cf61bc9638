#include "gui/measurement/evidence_view.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumik::gui {

EvidenceView::EvidenceView(const QString& caption, QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("evidenceView"));
    setWindowTitle(caption);
    plotLabel = new QLabel;
    plotLabel->setObjectName(QStringLiteral("plotLabel"));
    plotLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area_ = new QScrollArea(this);
    area_->setWidget(plotLabel);
    area_->setWidgetResizable(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area_);
    resize(900, 560);
}

void EvidenceView::showPlot(const QImage& plot) {
    plot_ = plot;
    plotLabel->setPixmap(QPixmap::fromImage(plot));
    plotLabel->resize(plotLabel->sizeHint());
    show();
    raise();
}

}  // namespace lumik::gui
