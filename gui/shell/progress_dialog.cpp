#include "gui/shell/progress_dialog.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "gui/shell/qt_texts.h"
#include "gui/shell/widget_kit.h"

namespace lumik::gui {

Form4::Form4(ShellState& shell, const Catalogue& catalogue, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      shell_(shell) {
    setObjectName(QStringLiteral("Form4"));
    setModal(false);
    setWindowTitle(qtText(catalogue, MessageKey::progressCaption));
    setFont(roleFont(catalogue, FontRole::progressWindow));
    setFixedSize(twipsX(this, 3420), twipsY(this, 1170));

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setOrientation(Qt::Horizontal);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    place(ProgressBar1, 480, 240, 2415, 255);

    const QFont small = roleFont(catalogue, FontRole::progressSmall);
    Label1 = new QLabel(qtText(catalogue, MessageKey::progressZero), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(small);
    place(Label1, 240, 600, 615, 255);
    Label2 = new QLabel(qtText(catalogue, MessageKey::progressFull), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(small);
    place(Label2, 2640, 600, 735, 255);

    Command1 = new QPushButton(qtText(catalogue, MessageKey::progressCancel), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(small);
    Command1->setAutoDefault(false);
    place(Command1, 1140, 600, 1095, 375);
    // The only thing Cancel does: ask what Esc asks, the running loop to stop between two rows or,
    // while a photograph loads, the loading to be given up.
    connect(Command1, &QPushButton::clicked, this, [this] {
        if (Label3->isVisible()) {
            emit loadingCancelRequested();
        } else {
            shell_.abortRequested = 1;
        }
    });

    Label3 = new QLabel(qtText(catalogue, MessageKey::progressLoading), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setFont(roleFont(catalogue, FontRole::progressLoading));
    Label3->setAlignment(Qt::AlignCenter);
    Label3->setWordWrap(true);  // a caption in two languages takes a line for each
    QPalette black = Label3->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Label3->setPalette(black);
    place(Label3, 960, 600, 1455, 375);
    Label3->hide();

    // The build's own places for the controls whose captions need them.
    applyControlShifts(this, catalogue);
    cancelPlace_ = Command1->geometry();
    normalSize_ = size();
}

void Form4::setMaximum(int maximum) {
    maximum_ = maximum;
    // A bar whose range is empty would show Qt's busy animation; an empty bar is meant.
    ProgressBar1->setRange(0, std::max(maximum, 1));
}

void Form4::setValue(int value) {
    value_ = value;
    ProgressBar1->setValue(std::clamp(value, 0, std::max(maximum_, 1)));
}

void Form4::showModeless() {
    if (!placed_) {
        // Its place on the screen: left 5610, top 4725 twips, kept on the screen.
        QPoint where(twipsX(this, 5610), twipsY(this, 4725));
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect available = screen->availableGeometry();
            where.setX(std::clamp(where.x(), available.left(), std::max(available.left(), available.right() - width())));
            where.setY(std::clamp(where.y(), available.top(), std::max(available.top(), available.bottom() - height())));
        }
        move(where);
        placed_ = true;
    }
    show();
    raise();
}

void Form4::enterLoadingMode() {
    setMaximum(100);
    Label3->show();
    // "Now loading" keeps its place; Cancel goes under it, on a row the dialog grows by, so that the
    // way out of a long load is in sight and not only behind Esc.
    const int row = twipsY(this, loadingCancelDrop);
    setFixedSize(normalSize_ + QSize(0, row));
    Command1->setGeometry(cancelPlace_.translated(0, row));
    Command1->show();
}

void Form4::leaveLoadingMode() {
    hide();
    setValue(0);
    Label3->hide();
    setFixedSize(normalSize_);
    Command1->setGeometry(cancelPlace_);
    Command1->show();
}

void Form4::reject() {
    if (!shell_.operationRunning) {
        QDialog::reject();
        return;
    }
    Command1->click();
}

}  // namespace lumik::gui
