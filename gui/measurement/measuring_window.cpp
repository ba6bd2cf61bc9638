#include "gui/measurement/measuring_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QScreen>
#include <QFileInfo>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <stdexcept>

#include "report/evidence_files.h"
#include "report/evidence_plot.h"

#include "core/measurement/measurement.h"
#include "core/measurement/measure_open.h"
#include "core/measurement/trust.h"
#include "core/measurement/wedge_geometry.h"
#include "core/picture/bmp_reader.h"
#include "core/trimming/provenance.h"
#include "gui/measurement/evidence_view.h"
#include "gui/shell/dialogs.h"
#include "gui/shell/fitting_label.h"
#include "gui/shell/picture_loader.h"
#include "gui/shell/picture_navigator.h"
#include "gui/shell/picture_surface.h"
#include "gui/shell/qt_texts.h"
#include "gui/shell/remembered.h"
#include "gui/shell/widget_kit.h"

namespace lumik::gui {
namespace {

// A label in the system's window colours with a single border.
void frameInWindowColours(QLabel* label) {
    label->setFrameShape(QFrame::Box);
    label->setLineWidth(1);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Base);
    label->setForegroundRole(QPalette::Text);
}


}  // namespace

Form1::Form1(Session& session, Host& host, Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), session_(session), host_(host), dialogs_(dialogs) {
    const Catalogue& c = session.catalogue;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(qtText(c, MessageKey::measureCaption));
    setFont(roleFont(c, FontRole::measureWindow));
    resize(twipsX(this, 6675), twipsY(this, 5505));

    Label6 = makeLabel(this, "Label6", qtText(c, MessageKey::fileNameTitle), roleFont(c, FontRole::measureSmallTitles), true);
    place(Label6, 180, 90, 1095, 225);
    Label7 = makeLabel(this, "Label7", QString(), font());
    frameInWindowColours(Label7);
    place(Label7, 1320, 90, 705, 255);
    setFileNameText(c.text(MessageKey::measureNoData));

    Label3 = makeLabel(this, "Label3", qtText(c, MessageKey::measureWedgeTitle), roleFont(c, FontRole::measureWedgeTitle));
    Label3->setWordWrap(true);  // a title too long for one line breaks at its blanks
    place(Label3, 240, 600, 1335, 435);
    Combo1 = makeList(this, "Combo1", c.wedgeItems, c.wedgeInitial, roleFont(c, FontRole::measureWedgeList));
    place(Combo1, 2040, 600, 855, 480);

    Label4 = makeLabel(this, "Label4", qtText(c, MessageKey::measureDirectionTitle), roleFont(c, FontRole::measureTitles));
    place(Label4, 240, 1260, 1095, 255);
    Combo2 = makeList(this, "Combo2", c.directionItems, c.directionInitial, roleFont(c, FontRole::measureDirectionList));
    place(Combo2, 1560, 1260, 1335, 360);
    previousDirection_ = Combo2->currentText();
    connect(Combo2, &QComboBox::activated, this, [this] { directionClicked(); });

    Label5 = makeLabel(this, "Label5", qtText(c, MessageKey::measureHeightTitle), roleFont(c, FontRole::measureHeightTitle));
    Label5->setWordWrap(true);
    place(Label5, 240, 1710, 1335, 375);
    Combo3 = makeList(this, "Combo3", c.heightItems, c.heightInitial, roleFont(c, FontRole::measureHeightList));
    place(Combo3, 1560, 1710, 1335, 360);

    Label9 = makeLabel(this, "Label9", qtText(c, MessageKey::measureResultTitle), roleFont(c, FontRole::measureTitles), true);
    place(Label9, 180, 2280, 2535, 255);
    // The result shows whole at every length: it wraps, and when it still does not fit the font steps
    // down as it is drawn.
    Label10 = new FittingLabel(this);
    Label10->setObjectName(QStringLiteral("Label10"));
    Label10->setFont(font());
    frameInWindowColours(Label10);
    // A 24-point result wraps; its first line, the number, stays in sight at the top.
    Label10->setWordWrap(true);
    Label10->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    place(Label10, 240, 2550, 2895, 615);
    // The flags of the shown value: one warning line under the result, each message in the tooltip.
    flagLabel = makeLabel(this, "flagLabel", QString(), roleFont(c, FontRole::measureSmallTitles));
    flagLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
    place(flagLabel, 240, 3170, 2895, 185);
    heightNote = makeLabel(this, "heightNote", QString(), roleFont(c, FontRole::measureSmallTitles));
    heightNote->setStyleSheet(QStringLiteral("color: #b00000;"));
    place(heightNote, 240, 2075, 2895, 185);
    // Any choice or typing in the height box answers the note.
    connect(Combo3, &QComboBox::editTextChanged, this, [this] {
        if (heightHighlighted_) clearHeightHighlight();
    });

    Command3 = new QPushButton(qtText(c, MessageKey::measureExecute), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setFont(roleFont(c, FontRole::measureExecute));
    place(Command3, 180, 3360, 2175, 555);
    connect(Command3, &QPushButton::clicked, this, &Form1::executeMeasurement);

    Command5 = new QPushButton(qtText(c, MessageKey::measureHistory), this);
    Command5->setObjectName(QStringLiteral("Command5"));
    Command5->setFont(roleFont(c, FontRole::measureSmallControls));
    place(Command5, 2700, 3360, 1095, 375);
    connect(Command5, &QPushButton::clicked, this, &Form1::showDetectionRecord);

    Command1 = new QPushButton(qtText(c, MessageKey::measureRegenerate), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(roleFont(c, FontRole::measureRegenerate));
    place(Command1, 2700, 4020, 1095, 375);
    connect(Command1, &QPushButton::clicked, this, &Form1::regenerate);

    // The hidden "Acquisition" button: the window runs acquisition directly.
    Command2 = new QPushButton(QStringLiteral("Acquisition"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->hide();

    Label8 = makeLabel(this, "Label8", qtText(c, MessageKey::measureMonitoring), roleFont(c, FontRole::measureSmallTitles), true);
    place(Label8, 240, 4230, 1035, 165);
    Label11 = makeLabel(this, "Label11", QString(), font(), true);
    frameInWindowColours(Label11);
    // Three lines of room: the longest status ("Settings read from the trimming record") shows whole.
    Label11->setWordWrap(true);
    Label11->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(Label11, 180, 4410, 2235, 765);
    setStatus(MessageKey::statusWaiting);

    Check1 = new QCheckBox(qtText(c, MessageKey::measureInvert), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setFont(roleFont(c, FontRole::measureSmallControls));
    place(Check1, 2760, 4530, 1035, 255);

    pictureArea = new QScrollArea(this);
    pictureArea->setObjectName(QStringLiteral("pictureArea"));
    pictureArea->setFrameShape(QFrame::NoFrame);
    pictureArea->setWidgetResizable(false);
    pictureArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pictureArea->setBackgroundRole(QPalette::Window);
    Picture1 = new PictureSurface;
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->resize(twipsX(this, 2175), twipsY(this, 5175));
    pictureArea->setWidget(Picture1);
    layoutPictureArea();
    navigator = new PictureNavigator(Picture1, pictureArea->viewport(), this,
                                     {[this](QPoint offset) {
                                          pictureArea->horizontalScrollBar()->setValue(-offset.x());
                                          pictureArea->verticalScrollBar()->setValue(-offset.y());
                                      },
                                      [this] {
                                          QScrollBar* across = pictureArea->horizontalScrollBar();
                                          QScrollBar* down = pictureArea->verticalScrollBar();
                                          across->setValue((across->minimum() + across->maximum()) / 2);
                                          down->setValue((down->minimum() + down->maximum()) / 2);
                                      }});

    fileMenu = new QMenu(qtText(c, MessageKey::fileMenu), this);
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    openAction = fileMenu->addAction(qtText(c, MessageKey::openMenu), this, &Form1::openPicture);
    openAction->setObjectName(QStringLiteral("openAction"));
    saveEvidenceAction = fileMenu->addAction(qtText(c, MessageKey::saveEvidenceMenu), this, &Form1::saveEvidence);
    saveEvidenceAction->setObjectName(QStringLiteral("saveEvidenceAction"));
    saveEvidenceAction->setEnabled(false);
    fileMenu->addSeparator();
    quitAction = fileMenu->addAction(qtText(c, MessageKey::quitMenu), this, [this] { window()->close(); });
    quitAction->setObjectName(QStringLiteral("quitAction"));
    // Ctrl+Q is shown here; the main window takes the key wherever the focus is.
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitAction->setShortcutContext(Qt::WidgetShortcut);
    // Ctrl+O is shown here; the main window sends it to the window in front.
    openAction->setShortcut(QKeySequence::Open);
    openAction->setShortcutContext(Qt::WidgetShortcut);
    // Enter runs Execute, wherever the focus is in this window.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), this, this, &Form1::executeMeasurement);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
    }
    spacerMenu = new QMenu(qtText(c, MessageKey::spacerMenu), this);
    spacerMenu->setObjectName(QStringLiteral("spacerMenu"));
    spacerMenu->setEnabled(false);
    infoMenu = new QMenu(qtText(c, MessageKey::infoMenu), this);
    infoMenu->setObjectName(QStringLiteral("infoMenu"));
    infoMenu->addAction(qtText(c, MessageKey::infoVersion));
    infoMenu->addAction(qtText(c, MessageKey::infoCredit));

    // The build's own places for the controls whose captions need them.
    applyControlShifts(this, c);
}

void Form1::setStatus(MessageKey key) { Label11->setText(qtText(session_.catalogue, key)); }

void Form1::setResultText(std::string_view text) {
    resultText_ = text;
    Label10->setText(qtText(text));
    Label10->setToolTip(qtText(text));
}

MeasureSettings Form1::settings() const {
    return measureSettingsOf(session_.catalogue, coreText(Combo1->currentText()), directionText(),
                             coreText(Combo3->currentText()));
}

std::string Form1::directionText() const { return coreText(Combo2->currentText()); }

void Form1::setResultFontSize(double points) {
    QFont font = Label10->font();
    font.setPointSizeF(points);
    Label10->setFont(font);
}

void Form1::setFileNameText(std::string_view text) {
    fileNameText_ = text;
    Label7->setText(qtText(text));
    fitFileNameLabel();
}

void Form1::setDirectionText(std::string_view text) {
    Combo2->setCurrentText(qtText(text));
    previousDirection_ = Combo2->currentText();
}

void Form1::fitFileNameLabel() {
    // The label grows with its text.
    const int least = twipsX(this, 705);
    Label7->resize(std::max(least, Label7->sizeHint().width()), Label7->height());
}

void Form1::showPicture(const std::string& path) {
    QString problem;
    QImage image = loadPicture(QString::fromStdString(path), &problem);
    if (image.isNull()) {
        throw std::runtime_error(path + " cannot be shown: " + problem.toStdString());
    }
    Picture1->setPicture(std::move(image));
    ++picturesShown_;
    // A new picture opens whole in the view, with the keyboard when this window is in front.
    navigator->fitLarge();
    if (isVisible()) {
        Picture1->setFocus(Qt::OtherFocusReason);
    }
}

void Form1::setSettingsEnabled(bool enabled) {
    Combo1->setEnabled(enabled);
    Combo2->setEnabled(enabled);
    Combo3->setEnabled(enabled);
}

void Form1::openPicture() {
    if (busy()) {
        return;
    }
    const Catalogue& c = session_.catalogue;
    const QString path = dialogs_.openFile(this, qtText(c, MessageKey::openTitle),
                                           qtFileFilter(c.text(MessageKey::openMeasureFilter)), lastOpenPath_);
    // A cancelled dialog is no error: nothing changes and nothing is said.
    if (path.isEmpty()) {
        return;
    }
    lastOpenPath_ = path;
    Remembered::rememberChosenFile(path);
    // A file that is refused (a JPEG, a folder, a FIFO, a lying or broken file) leaves the window as it
    // was: its picture, name, settings and result, and the picture Execute measures, so that no value
    // is ever shown under the refused file's name.
    const QImage previousPicture = Picture1->picture();
    const std::string previousName = fileNameText_;
    const std::string previousResult = session_.measure.resultText;
    const QString previousStatus = Label11->text();
    const bool previousSettings = Combo1->isEnabled();
    PictureState previous = std::move(session_.picture);
    session_.picture = PictureState{};
    if (openMeasuringPicture(session_, host_, path.toStdString())) {
        origin_ = {QFileInfo(path).absoluteFilePath(), QString()};
        takeProvenance(path.toStdString());
        return;
    }
    session_.picture = std::move(previous);
    setFileNameText(previousName);
    showResultText(session_.measure, host_.measuring, previousResult);
    Label11->setText(previousStatus);
    setSettingsEnabled(previousSettings);
    if (previousPicture.isNull()) {
        Picture1->removePicture();
    } else {
        Picture1->setPicture(previousPicture);
        navigator->fitLarge();
    }
}

void Form1::takeProvenance(const std::string& path) {
    const ProvenanceRead read = readProvenance(provenancePath(path));
    switch (read.found) {
        case ProvenanceFound::read:
            applyProvenance(session_.catalogue, read.provenance, host_.measuring);
            session_.measure.direction = directionFromText(session_.catalogue, coreText(Combo2->currentText()));
            previousDirection_ = Combo2->currentText();
            clearHeightHighlight();
            setStatus(MessageKey::statusProvenance);
            break;
        case ProvenanceFound::absent:
            highlightHeight(MessageKey::noteHeightNeeded, QString());
            break;
        case ProvenanceFound::corrupt:
            host_.dialogs.diagnose(provenancePath(path) + " " + read.problem + "; it is ignored");
            highlightHeight(MessageKey::noteProvenanceCorrupt,
                            QString::fromStdString(provenancePath(path) + " " + read.problem));
            break;
    }
}

void Form1::highlightHeight(MessageKey note, const QString& detail) {
    const Catalogue& c = session_.catalogue;
    QString text = qtText(c, note);
    if (note != MessageKey::noteHeightNeeded) {
        text += QStringLiteral(" / ") + qtText(c, MessageKey::noteHeightNeeded);
    }
    heightNote->setText(text);
    heightNote->setToolTip(detail.isEmpty() ? text : detail);
    heightNote->show();
    Combo3->setStyleSheet(QStringLiteral("QComboBox { background-color: #ffe680; }"));
    heightHighlighted_ = true;
}

void Form1::clearHeightHighlight() {
    heightNote->clear();
    heightNote->setToolTip(QString());
    Combo3->setStyleSheet(QString());
    heightHighlighted_ = false;
}

void Form1::executeMeasurement() {
    if (busy()) {
        return;
    }
    // A measurement that ends without a value must not show an earlier one beside its message.
    showResultText(session_.measure, host_.measuring, "");
    showFlags({});
    EvidenceRecorder recorder;
    Measurement(session_, host_).executeMeasurement(settings(), &recorder);
    showLimitRow();
    evidence_ = completeEvidence(recorder.rows(), session_.measure);
    evidenceTaken_ = true;
    showFlags(session_.measure.trustFlags);
    saveEvidenceAction->setEnabled(true);
    if (evidenceView_ == nullptr) {
        evidenceView_ = new EvidenceView(qtText(session_.catalogue, MessageKey::evidenceCaption), this);
        placeBesideMainWindow(evidenceView_);
    }
    // The window says whose evidence it shows.
    const QString heading = evidenceHeading();
    evidenceView_->setWindowTitle(qtText(session_.catalogue, MessageKey::evidenceCaption) + QStringLiteral(" - ") +
                                  heading);
    evidenceView_->showPlot(report::drawEvidencePlot(evidence_, report::pictureLuminance(session_.picture),
                                                     session_.catalogue, heading),
                            heading);
}

QString Form1::evidenceHeading() const {
    const Catalogue& c = session_.catalogue;
    const QString photograph = origin_.photograph.isEmpty() ? qtText(fileNameText_).trimmed()
                                                            : QFileInfo(origin_.photograph).fileName();
    return qtText(c, MessageKey::evidenceHeading)
        .arg(photograph, origin_.wedge.isEmpty() ? QStringLiteral("-") : origin_.wedge, Combo1->currentText().trimmed(),
             Combo2->currentText().trimmed(), Combo3->currentText().trimmed(),
             QDate::currentDate().toString(Qt::ISODate), QStringLiteral(LUMIK_GUI_VERSION));
}

void Form1::placeBesideMainWindow(QWidget* window) const {
    // Beside the main window where the screen has room, else over its right-hand part; never over the
    // result and Execute, which the user reads and presses while the evidence is up. The plot scales,
    // so a narrower window still shows it whole.
    const QWidget* main = this->window();
    const QScreen* screen = main->screen();
    if (screen == nullptr) {
        return;
    }
    const QRect room = screen->availableGeometry();
    const QRect frame = main->frameGeometry();
    QRect controls;
    for (const QWidget* control : {static_cast<const QWidget*>(Command3), static_cast<const QWidget*>(Label10)}) {
        controls |= QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    }
    // The window's frame around its contents: its own once shown, before that the main window's.
    const QSize frameExtra = window->isVisible() ? window->frameGeometry().size() - window->size()
                                                 : frame.size() - main->size();
    QSize size = window->size().boundedTo(room.size() - frameExtra);
    // Beside the main window, narrowed to the room there; else right of the result and Execute,
    // narrowed likewise; else below them.
    int left = room.left();
    for (const int from : {frame.right() + 1, std::max(room.left(), controls.right() + 1)}) {
        const int width = room.right() + 1 - from - frameExtra.width();
        if (width >= std::min(size.width(), leastEvidenceWidth)) {
            size.setWidth(std::min(size.width(), width));
            left = from;
            break;
        }
    }
    int top = std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height() - frameExtra.height()));
    const QRect placed(QPoint(left, top), size + frameExtra);
    if (placed.intersects(controls)) {
        top = controls.bottom() + 1;
        size.setHeight(std::max(1, std::min(size.height(), room.bottom() + 1 - top - frameExtra.height())));
    }
    window->resize(size);
    window->move(left, top);
}

void Form1::showLimitRow() {
    // The red limit line of a tall wedge may lie below the view: it is brought into sight.
    const int row = session_.measure.limitRow;
    if (!session_.measure.resolutionShown || row < 0 || row >= Picture1->picture().height()) {
        return;
    }
    const int y = static_cast<int>(std::lround(Picture1->toView(QPointF(0, row + 0.5)).y()));
    pictureArea->ensureVisible(pictureArea->horizontalScrollBar()->value(), y, 0, pictureArea->viewport()->height() / 4);
}

void Form1::showFlags(const std::vector<TrustCode>& flags) {
    QStringList messages;
    for (TrustCode code : flags) {
        messages << qtText(session_.catalogue, trustMessage(code));
    }
    flagLabel->setText(messages.join(QStringLiteral(" / ")));
    flagLabel->setToolTip(messages.join(QStringLiteral("\n")));
}

void Form1::saveEvidence() {
    if (busy() || !evidenceTaken_) {
        return;
    }
    const Catalogue& c = session_.catalogue;
    const QString suffix = QStringLiteral("png");
    const QString chosen = withSuffix(dialogs_.saveFile(this, qtText(c, MessageKey::saveEvidenceTitle),
                                                        qtFileFilter(c.text(MessageKey::saveEvidenceFilter)), suffix,
                                                        proposedSavePath(origin_, suffix)),
                                      suffix);
    if (chosen.isEmpty()) {
        return;
    }
    // The plot under the chosen name, the rows beside it as .csv.
    std::filesystem::path base = chosen.left(chosen.size() - suffix.size() - 1).toStdString();
    std::string problem;
    // The saved plot carries the same title as the one in the window: a PNG passed on must still say
    // whose evidence it is.
    if (!report::saveEvidence(evidence_, report::pictureLuminance(session_.picture), c, base.string() + ".csv",
                              base.string() + ".png", problem, evidenceView_->plotTitle().toStdString())) {
        host_.dialogs.diagnose("saving the evidence failed: " + problem);
        dialogs_.message(this, qtText(c, MessageKey::msgNotSaved));
    }
}

void Form1::showDetectionRecord() {
    if (busy()) {
        return;
    }
    Measurement(session_, host_).showDetectionRecord();
}

void Form1::regenerate() {
    if (busy()) {
        return;
    }
    Measurement(session_, host_).regenerate(Check1->isChecked());
}

void Form1::directionClicked() {
    if (busy()) {
        // The running scan took its direction when it started; the choice is refused.
        Combo2->setCurrentText(previousDirection_);
        return;
    }
    session_.measure.direction = directionFromText(session_.catalogue, coreText(Combo2->currentText()));
    previousDirection_ = Combo2->currentText();
}

void Form1::layoutPictureArea() {
    const int left = twipsX(this, 4200);
    const int top = twipsY(this, 360);
    pictureArea->setGeometry(left, top, std::max(0, width() - left), std::max(0, height() - top));
}

void Form1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutPictureArea();
    // A window in the normal state shrunk below 1000 twips high would hide its controls: it grows
    // back to 6800 x 6200 twips. Minimised and maximised windows keep the size their state gives.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* window = frame != nullptr ? frame : this;
    const Qt::WindowStates state = window->windowState();
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized)) && heightInTwips(this, window->height()) < 1000) {
        window->resize(twipsX(this, 6800), twipsY(this, 6200));
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    if (busy()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

}  // namespace lumik::gui
