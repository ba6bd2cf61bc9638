/*
 * Drives the window in which a photograph is opened, a box is marked on it and the box is trimmed.
 * Mouse events on the picture go first to the selection handles and then to AreaSelection; both
 * work with the session, whose selection state the drawing, the dialog and the double click read
 * back. The methods that set texts, draw outlines and show loading progress form this window's
 * side of the host, through which core code reaches the widgets. Loading keeps the event loop
 * running, so user actions can arrive in the middle of it; opening, trimming, dragging and closing
 * therefore ask busy() first. An open that is cancelled, or refused with nothing left on the
 * screen, is undone from copies taken before it began.
 */
#include "gui/trimming/trimming_window.h"
#include "gui/trimming/selection_handles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeySequence>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMdiSubWindow>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QThread>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <system_error>
#include <optional>
#include <stdexcept>

#include "core/measurement/measure_open.h"
#include "core/measurement/wedge_geometry.h"
#include "core/numeric/numeric.h"
#include "core/shell/row_loop.h"
#include "core/trimming/cut_shape.h"
#include "core/trimming/selection.h"
#include "core/trimming/trim_open.h"
#include "core/trimming/trimming.h"
#include "gui/shell/dialogs.h"
#include "gui/shell/picture_loader.h"
#include "gui/shell/picture_navigator.h"
#include "gui/shell/picture_surface.h"
#include "gui/shell/progress_dialog.h"
#include "gui/shell/qt_texts.h"
#include "gui/shell/remembered.h"
#include "gui/shell/widget_kit.h"
#include "gui/trimming/selection_dialog.h"
#include "gui/trimming/series_commands.h"
#include "gui/trimming/wedge_finder.h"

namespace lumik::gui {
namespace {

// A child label normally lets its parent's background show through, so the white Window colour
// takes effect only together with auto fill.
void whiteBackground(QLabel* label) {
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    label->setPalette(palette);
}


// Sends the wheel over the viewport to the vertical scroll bar (to the horizontal one with Alt or
// a sideways wheel).
class WheelToScrollBars : public QObject {
public:
    WheelToScrollBars(QScrollBar* horizontal, QScrollBar* vertical, QObject* parent)
        : QObject(parent), horizontal_(horizontal), vertical_(vertical) {}

protected:
    // Returning true ends the event here, so the viewport does not handle the same wheel turn a
    // second time after the scroll bar has had it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // Any sideways part decides for the horizontal bar: a touchpad delta of (15, 120)
            // scrolls horizontally although it is mostly vertical.
            const bool sideways = wheel->angleDelta().x() != 0 || (wheel->modifiers() & Qt::AltModifier);
            QCoreApplication::sendEvent(sideways ? horizontal_ : vertical_, event);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QScrollBar* horizontal_;
    QScrollBar* vertical_;
};

// The first local file of a drag, or empty.
QString draggedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return {};
    }
    // Web links in the drag are passed over, and of several local files the rest are ignored. An
    // empty result tells the drag handlers to refuse.
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile()) {
            return url.toLocalFile();
        }
    }
    return {};
}

}  // namespace

// The order of construction matters. Picture1 exists before its children Picture2 and Picture3,
// Picture2 before the handles that work on it, and both scroll bars before the wheel filter and
// the navigator callbacks that use them. layoutWindow comes last because it measures what was
// built.
Form3::Form3(Session& session, Host& host, Dialogs& dialogs, Form4& progress, QWidget* parent)
    : QWidget(parent), session_(session), host_(host), dialogs_(dialogs), progress_(progress) {
    const Catalogue& c = session.catalogue;
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(qtText(c, MessageKey::trimCaption));
    setFont(roleFont(c, FontRole::trimWindow));
    resize(twipsX(this, 9810), twipsY(this, 6465));

    Label11 = makeLabel(this, "Label11", qtText(c, MessageKey::fileNameTitle), roleFont(c, FontRole::trimFileNameTitle), true);
    place(Label11, 60, 60, 1095, 225);
    Label10 = makeLabel(this, "Label10", QString(), font(), false);
    Label10->setFrameShape(QFrame::Box);
    Label10->setAutoFillBackground(true);
    Label10->setBackgroundRole(QPalette::Base);
    Label10->setForegroundRole(QPalette::Text);
    place(Label10, 1200, 30, 795, 255);
    // The text is kept beside the label so that openChosen can put the same name back after a
    // cancelled load.
    fileNameText_ = std::string(c.text(MessageKey::trimNoData));
    Label10->setText(qtText(fileNameText_));
    fitFileNameLabel();

    Command3 = new QPushButton(qtText(c, MessageKey::trimExecute), this);
    Command3->setObjectName(QStringLiteral("Command3"));
    Command3->setFont(roleFont(c, FontRole::trimExecute));
    QPalette grey = Command3->palette();
    grey.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0xC0));
    Command3->setPalette(grey);
    place(Command3, 180, 480, 2115, 585);
    connect(Command3, &QPushButton::clicked, this, &Form3::executeTrim);
    // The slot only sets a flag. It runs inside the event loop that the loading keeps alive, and
    // an exception must not travel through Qt's event dispatch, so giveUpWhenCancelled throws
    // later from the loading code itself. A cancel that arrives when nothing runs is ignored.
    connect(&progress_, &Form4::loadingCancelRequested, this, [this] {
        if (busy()) {
            loadingCancelled_ = true;
        }
    });

    Label4 = makeLabel(this, "Label4", qtText(c, MessageKey::measureDirectionTitle), roleFont(c, FontRole::trimTitles), true);
    place(Label4, 2640, 330, 975, 270);
    Combo2 = makeList(this, "Combo2", c.directionItems, c.directionInitial, roleFont(c, FontRole::trimDirectionList));
    place(Combo2, 3660, 270, 1455, 390);
    previousDirection_ = Combo2->currentText();
    // The activated signal comes from the user's choice and not from setCurrentText, so
    // directionClicked can put the old text back without calling itself again.
    connect(Combo2, &QComboBox::activated, this, [this] { directionClicked(); });

    Label3 = makeLabel(this, "Label3", qtText(c, MessageKey::trimWedgeTitle), roleFont(c, FontRole::trimWedgeTitle), true);
    Label3->setWordWrap(true);  // a title too long for one line breaks at its blanks
    place(Label3, 2580, 720, 1155, 315);
    Combo1 = makeList(this, "Combo1", c.wedgeItems, c.wedgeInitial, roleFont(c, FontRole::trimWedgeList));
    place(Combo1, 3660, 690, 855, 405);

    Label5 = makeLabel(this, "Label5", qtText(c, MessageKey::trimHeightTitle), roleFont(c, FontRole::trimHeightTitle), true);
    Label5->setWordWrap(true);
    place(Label5, 5280, 270, 1515, 375);
    Label6 = makeLabel(this, "Label6", QString(), roleFont(c, FontRole::trimHeight), true);
    whiteBackground(Label6);
    place(Label6, 6720, 270, 1155, 315);

    Label9 = makeLabel(this, "Label9", qtText(c, MessageKey::trimAreaTitle), roleFont(c, FontRole::trimTitles), true);
    place(Label9, 5280, 810, 1275, 255);
    Label2 = makeLabel(this, "Label2", qtText(c, MessageKey::labelX), roleFont(c, FontRole::trimSmallLabels), false);
    place(Label2, 6600, 810, 135, 255);
    Label7 = makeLabel(this, "Label7", QStringLiteral("0"), roleFont(c, FontRole::trimSelectionSize), true);
    whiteBackground(Label7);
    place(Label7, 6720, 810, 645, 195);
    Label1 = makeLabel(this, "Label1", qtText(c, MessageKey::labelY), roleFont(c, FontRole::trimSmallLabels), true);
    place(Label1, 7380, 810, 255, 255);
    Label8 = makeLabel(this, "Label8", QStringLiteral("0"), roleFont(c, FontRole::trimSelectionSize), true);
    whiteBackground(Label8);
    place(Label8, 7620, 810, 645, 195);

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::Box);
    Picture1->setLineWidth(1);
    place(Picture1, 120, 1290, 7410, 3735);

    Picture2 = new PictureSurface(Picture1);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    place(Picture2, 120, 120, 1215, 1095);
    // The hidden state stands for "no photograph on the screen": editSelection, the menu and
    // openChosen all read it.
    Picture2->hide();
    // The handles ask for the direction through a callback, so they follow the list's present
    // choice and not the one at construction.
    handles = new SelectionHandles(session_, host_, Picture2, [this] { return windowDirection(); }, this);
    connect(handles, &SelectionHandles::changed, this, [this] { showCut(); });
    connect(Picture2, &PictureSurface::pressed, this, [this](QPointF at) {
        if (!busy()) {
            const SelectionState& s = session_.selection;
            // A plain press can take the present box away, so it is copied first for
            // doubleClickedAt. Qt sends press, release and then a double-click event in place of
            // the second press, so the copy from the first press is still there when it is needed.
            // A press during a selection leaves the copy alone.
            if (s.selecting == 0 && s.trimWidth != 0 && s.trimHeight != 0) {
                boxBeforePress_ = s;
            } else if (s.selecting == 0) {
                // A press with no box drops the older copy, or a later double click could bring
                // back a box that was gone long before.
                boxBeforePress_.reset();
            }
            // The handles have the first say. Only a press they do not take reaches AreaSelection;
            // move and release follow the same order.
            if (handles->press(at)) {
                return;
            }
            AreaSelection(session_, host_).press(at.x(), at.y());
        }
    });
    connect(Picture2, &PictureSurface::moved, this, [this](QPointF at) {
        if (!busy() && !handles->move(at)) {
            AreaSelection(session_, host_).move(windowDirection(), at.x(), at.y());
            // During a drag the pointer stands in for the second corner, so the cut is worked out
            // from the anchor and the pointer and not from the stored release corner.
            if (session_.selection.selecting == 1) {
                showCut(at);
            }
        }
    });
    connect(Picture2, &PictureSurface::released, this, [this](QPointF at) {
        if (!busy()) {
            if (handles->release(at)) {
                return;
            }
            // Read before the release, because release works on the same state and the question is
            // whether a drag was under way when the button went up.
            const bool dragging = session_.selection.selecting == 1;
            AreaSelection(session_, host_).release(windowDirection(), at.x(), at.y());
            if (dragging) {
                showCut();
            }
            handles->refresh();
        }
    });

    // This filter catches the double clicks on the picture; see eventFilter.
    Picture2->installEventFilter(this);

    Picture3 = new QWidget(Picture1);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setAutoFillBackground(true);
    QPalette black = Picture3->palette();
    black.setColor(QPalette::Window, Qt::black);
    Picture3->setPalette(black);
    place(Picture3, 480, 2160, 495, 375);
    Picture3->hide();

    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    place(HScroll1, 120, 5010, 7335, 255);
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    place(VScroll1, 7560, 1290, 255, 3975);
    HScroll1->setRange(0, 0);
    VScroll1->setRange(0, 0);
    // Change and Scroll alike: the picture follows the thumb.
    connect(HScroll1, &QScrollBar::valueChanged, this, &Form3::movePicture);
    connect(VScroll1, &QScrollBar::valueChanged, this, &Form3::movePicture);
    Picture1->installEventFilter(new WheelToScrollBars(HScroll1, VScroll1, this));
    // Installed after the wheel's filter, so that it sees Ctrl+wheel first.
    navigator = new PictureNavigator(Picture2, Picture1, this,
                                     {[this](QPoint offset) { moveOffset(offset); },
                                      [this] { computeScrollRanges(true); }});
    // A zoom changes the picture's size and so the ranges. The picture is not centred here, so it
    // stays where it was as far as the new ranges allow.
    connect(Picture2, &PictureSurface::zoomChanged, this, [this] { computeScrollRanges(false); });

    ImageFile = new QMenu(qtText(c, MessageKey::fileMenu), this);
    ImageFile->setObjectName(QStringLiteral("ImageFile"));
    ImageOpen = ImageFile->addAction(qtText(c, MessageKey::openMenu), this, &Form3::openTrimPicture);
    ImageOpen->setObjectName(QStringLiteral("ImageOpen"));
    // Ctrl+O is shown here; the main window sends it to the window in front.
    ImageOpen->setShortcut(QKeySequence::Open);
    // With the widget-only context the key is printed in the menu but does not compete with a
    // window-wide shortcut on the same key, which Qt would treat as ambiguous.
    ImageOpen->setShortcutContext(Qt::WidgetShortcut);
    recentMenu = ImageFile->addMenu(qtText(c, MessageKey::recentMenu));
    recentMenu->setObjectName(QStringLiteral("recentMenu"));
    fillRecentMenu();
    selectionAction = ImageFile->addAction(qtText(c, MessageKey::selectionMenu), this, &Form3::editSelection);
    selectionAction->setObjectName(QStringLiteral("selectionAction"));
    // The entry's state is worked out each time the menu opens, so the places that load, hide or
    // trim need not keep it up to date.
    connect(ImageFile, &QMenu::aboutToShow, this,
            [this] { selectionAction->setEnabled(Picture2->hasPicture() && !Picture2->isHidden() && !busy()); });
    // "Find wedges" and "Measure all wedges", with the boxes they draw over the picture.
    new WedgeFinder(*this, session_, host_, dialogs_);
    // "Open a series..." and "Save report...": a lens test's photographs in one window.
    ImageFile->addSeparator();
    new SeriesCommands(*this, session_, host_, dialogs_);
    ImageFile->addSeparator();
    // window() is the top-level window, so when this form sits in an MDI area the entry closes the
    // main window and not just the subwindow.
    quitAction = ImageFile->addAction(qtText(c, MessageKey::quitMenu), this, [this] { window()->close(); });
    quitAction->setObjectName(QStringLiteral("quitAction"));
    // Ctrl+Q is shown here; the main window takes the key wherever the focus is.
    quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quitAction->setShortcutContext(Qt::WidgetShortcut);
    pictsave = ImageFile->addAction(QStringLiteral("Save"), this, &Form3::savePicture);
    pictsave->setObjectName(QStringLiteral("pictsave"));
    pictsave->setVisible(false);
    spacerMenu = new QMenu(qtText(c, MessageKey::spacerMenu), this);
    spacerMenu->setObjectName(QStringLiteral("spacerMenu"));
    spacerMenu->setEnabled(false);
    general = new QMenu(qtText(c, MessageKey::infoMenu), this);
    general->setObjectName(QStringLiteral("general"));
    help0 = general->addAction(qtText(c, MessageKey::infoVersion));
    help0->setObjectName(QStringLiteral("help0"));
    help1 = general->addAction(qtText(c, MessageKey::infoCredit));
    help1->setObjectName(QStringLiteral("help1"));

    setAcceptDrops(true);

    // The build's own places for the controls whose captions need them.
    applyControlShifts(this, c);

    // Only the viewport is sized now: the scroll bars are placed, and their ranges set, at the first
    // resize, when the window has its real size.
    layoutWindow(true);
}

// The trimming window's side of the host

std::string Form3::wedgeTypeText() const { return coreText(Combo1->currentText()); }

// The list itself holds the direction. windowDirection and settings translate this text through
// the catalogue whenever they are asked.
std::string Form3::directionText() const { return coreText(Combo2->currentText()); }

std::string Form3::heightText() const { return coreText(Label6->text()); }

// What the two numbers mean depends on the caller: redrawBox gives the trim size of a straight box
// or the corner differences of a slanted one, and showCut gives the size of the slanted cut.
void Form3::setSelectionTexts(std::string_view x, std::string_view y) {
    Label7->setText(qtText(x));
    Label8->setText(qtText(y));
}

void Form3::clearOutline() {
    Picture2->clearDrawing();
    // The handles are created partway through the constructor, hence the test for null.
    if (handles != nullptr) {
        handles->refresh();
    }
}

// Segments add up on the picture until clearOutline removes them, so a box is drawn as one clear
// followed by its sides.
void Form3::drawOutline(const Segment& segment) {
    Picture2->drawSegment(QLineF(segment.x1, segment.y1, segment.x2, segment.y2), QColor(255, 0, 0));
}

// Call this after the text is set, since the width comes from the label's size hint. A short name
// still gets 795 twips.
void Form3::fitFileNameLabel() {
    // The label grows with its text.
    const int least = twipsX(this, 795);
    Label10->resize(std::max(least, Label10->sizeHint().width()), Label10->height());
}

// Layout and scrolling

void Form3::layoutWindow(bool firstStepOnly) {
    // The window's outer size: the frame's when the window sits in the main window.
    const QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    const QWidget* window = frame != nullptr ? frame : this;
    const double width = widthInTwips(this, window->width());
    const double height = heightInTwips(this, window->height());
    QRect viewport = Picture1->geometry();
    // The limits keep the viewport from shrinking to nothing: just above 1030 twips it is still
    // about 500 wide, and just above 2500 about 500 high. In a smaller window that dimension keeps
    // its last size. A window 9810 by 6465 gives a viewport of 9280 by 4465.
    if (width > 1030) {
        viewport.setWidth(twipsX(this, width - 530));
    }
    if (height > 2500) {
        viewport.setHeight(twipsY(this, height - 2000));
    }
    Picture1->setGeometry(viewport);
    if (firstStepOnly) {
        return;
    }
    // The bars start at left + width and top + height because QRect::right() and bottom() lie one
    // pixel short: with left 8 and width 100 the vertical bar belongs at 108, while right() gives
    // 107.
    HScroll1->setGeometry(viewport.left(), viewport.top() + viewport.height(), viewport.width(), HScroll1->height());
    VScroll1->setGeometry(viewport.left() + viewport.width(), viewport.top(), VScroll1->width(), viewport.height());
    computeScrollRanges(false);
}

void Form3::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutWindow(false);
}

// Translates a bar's value into the picture's offset. On a reversed bar the value 300 stands for
// the offset -300, the picture pushed 300 pixels left or up.
int Form3::offsetOf(const QScrollBar* bar, bool reversed) { return reversed ? -bar->value() : bar->value(); }

// Handles one axis; reversed, fits and still are that axis's state and are updated here. With a
// viewport of 500 and a picture of 400, maximum is 100 and the picture rests at 50. With a picture
// of 800, maximum is -300 and the bar runs from 0 to 300.
void Form3::setScrollRange(QScrollBar* bar, bool& reversed, bool& fits, int& still, int maximum, int viewportInner) {
    // The bar runs from 0 at its left (top) end to maximum at the other end, maximum negative (a
    // picture larger than the viewport). Its value keeps within the new range, and a value that the
    // range changes moves the picture. A picture that fits sits still in the middle: no bar, and the
    // wheel does not move it.
    const int offset = fits ? still : offsetOf(bar, reversed);
    // Without the block, setRange and setValue would fire valueChanged and move the picture while
    // the flags, range and value are only partly changed. The move is made by hand below, and only
    // when the offset really differs.
    const QSignalBlocker quiet(bar);
    bar->setSingleStep(std::max(1, static_cast<int>(roundHalfEven(viewportInner / 10.0))));
    bar->setPageStep(std::max(1, static_cast<int>(roundHalfEven(viewportInner * 0.9))));
    if (maximum >= 0) {
        fits = true;
        still = static_cast<int>(roundHalfEven(maximum / 2.0));
        reversed = false;
        bar->setRange(0, 0);
        bar->setValue(0);
        bar->setEnabled(false);
        if (still != offset) {
            movePicture();
        }
        return;
    }
    fits = false;
    // maximum is negative here because the other case has returned, so the bounds are in the order
    // std::clamp requires. With maximum -300, an offset of -350 becomes -300; a picture that
    // rested at 50 before it outgrew the viewport starts at 0.
    const int limited = std::clamp(offset, maximum, 0);
    reversed = true;
    bar->setEnabled(true);
    bar->setRange(0, -maximum);
    bar->setValue(-limited);
    if (limited != offset) {
        movePicture();
    }
}

// Each maximum is the viewport's inner size less the picture's, so it is negative when the picture
// is the larger one. Call this after any change to either size.
void Form3::computeScrollRanges(bool centre) {
    const QSize viewport = Picture1->contentsRect().size();
    const QSize picture = Picture2->innerSize();
    horizontalMaximum_ = viewport.width() - picture.width();
    verticalMaximum_ = viewport.height() - picture.height();
    setScrollRange(HScroll1, horizontalReversed_, horizontalFits_, horizontalStill_, horizontalMaximum_, viewport.width());
    setScrollRange(VScroll1, verticalReversed_, verticalFits_, verticalStill_, verticalMaximum_, viewport.height());
    // setScrollRange has already centred an axis that fits, and the setters skip it. For a maximum
    // of -300 the offset becomes -150 and the bar shows 150. movePicture is called outright
    // because setValue sends no signal when the value stays the same.
    if (centre) {
        setHorizontalValue(static_cast<int>(roundHalfEven(horizontalMaximum_ / 2.0)));
        setVerticalValue(static_cast<int>(roundHalfEven(verticalMaximum_ / 2.0)));
        movePicture();
    }
}

// The offset in force on this axis: the resting place when the picture fits, otherwise what the
// bar says.
int Form3::horizontalValue() const { return horizontalFits_ ? horizontalStill_ : offsetOf(HScroll1, horizontalReversed_); }
int Form3::verticalValue() const { return verticalFits_ ? verticalStill_ : offsetOf(VScroll1, verticalReversed_); }
// Takes an offset, zero or negative for a large picture, and not a bar value. A picture that fits
// stays where it is.
void Form3::setHorizontalValue(int value) {
    if (!horizontalFits_) {
        HScroll1->setValue(horizontalReversed_ ? -value : value);
    }
}
void Form3::setVerticalValue(int value) {
    if (!verticalFits_) {
        VScroll1->setValue(verticalReversed_ ? -value : value);
    }
}

// The navigator may ask for a place beyond the edge, since a scroll bar holds its value within its
// range: with a range of 0 to 300, an offset of -400 ends at -300. The picture itself moves
// through valueChanged.
void Form3::moveOffset(QPoint offset) {
    setHorizontalValue(offset.x());
    setVerticalValue(offset.y());
}

// The inner corner of the frame is added so that offset 0 lies just inside the border and not
// under it.
void Form3::movePicture() {
    const QRect inner = Picture1->contentsRect();
    Picture2->move(inner.left() + horizontalValue(), inner.top() + verticalValue());
}

// The direction

QCursor Form3::loadCursor(const char* iconName) const {
    const QString path = QString::fromStdString(session_.shell.startDirectory) + QStringLiteral("/tools/") +
                         QLatin1String(iconName);
    const QPixmap icon(path);
    if (icon.isNull()) {
        // The missing icon is reported by exception; applyDirection catches it and falls back to
        // Qt's own cross.
        throw CursorIconMissing(path.toStdString());
    }
    // The cross's centre, the middle pixel of the icon, is the hot spot.
    return QCursor(icon, (icon.width() - 1) / 2, (icon.height() - 1) / 2);
}

// Any text that does not stand for the slanted direction counts as straight. A missing cursor icon
// must not stop the change halfway, so its message is held back and thrown again only after the
// direction, the selection and previousDirection_ agree.
void Form3::applyDirection() {
    const bool slant = directionFromText(session_.catalogue, directionText()) == Direction::slant45;
    session_.measure.direction = slant ? Direction::slant45 : Direction::straight;
    std::string missing;
    try {
        Picture2->setCursor(loadCursor(slant ? "45Cross.ico" : "HVCross.ico"));
    } catch (const CursorIconMissing& failure) {
        Picture2->setCursor(Qt::CrossCursor);
        missing = failure.what();
    }
    AreaSelection(session_, host_).clearSelection();
    // The saved box goes with the selection, or a double click could bring back a box that was
    // drawn in the other direction.
    boxBeforePress_.reset();
    previousDirection_ = Combo2->currentText();
    if (!missing.empty()) {
        throw CursorIconMissing(missing);
    }
}

void Form3::directionClicked() {
    if (busy()) {
        // A running trim reads the selection that a direction change would clear: refused.
        Combo2->setCurrentText(previousDirection_);
        return;
    }
    try {
        applyDirection();
    } catch (const CursorIconMissing& failure) {
        host_.dialogs.diagnose(std::string("cursor icon missing: ") + failure.what());
        // By now the new direction is in force with the substitute cursor, so the message informs
        // the user and undoes nothing.
        host_.dialogs.showMessage(std::string(session_.catalogue.text(MessageKey::msgCursorMissing)) + "\r" +
                                  failure.what());
    }
}

// Opening a photograph

void Form3::pause(double seconds) {
    // Pending events are handled while the time passes, so the progress dialog paints.
    QElapsedTimer clock;
    clock.start();
    const auto total = static_cast<qint64>(seconds * 1000);
    while (clock.elapsed() < total) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(total - clock.elapsed()));
        // processEvents returns as soon as no event is waiting, often long before the time is up.
        // The short sleep keeps the loop from using a whole processor core until then.
        if (clock.elapsed() < total) {
            QThread::msleep(1);
        }
    }
}

void Form3::openTrimPicture() {
    if (busy()) {
        return;
    }
    const Catalogue& c = session_.catalogue;
    filter_ = qtFileFilter(c.text(MessageKey::openTrimFilter));
    const QString chosen = dialogs_.openFile(this, qtText(c, MessageKey::openTitle), filter_, lastOpenPath_);
    // A cancelled dialog is no error: nothing changes and nothing is said.
    if (chosen.isEmpty()) {
        return;
    }
    openChosen(chosen);
}

// The dialog, the recent menu and a dropped file all come through here. busy() is asked again
// because a drop is opened later than it was accepted, and work may have begun in between.
void Form3::openChosen(const QString& chosen) {
    if (busy()) {
        return;
    }
    // The save dialog offers what the open offered, whichever way the photograph was chosen.
    filter_ = qtFileFilter(session_.catalogue.text(MessageKey::openTrimFilter));
    if (!chosen.isEmpty()) {
        lastOpenPath_ = chosen;
        Remembered::rememberChosenFile(chosen);
    }
    // What a cancelled load gives back: the picture (shared, not copied), the texts, the source.
    const QImage previousPicture = Picture2->picture();
    // isHidden tells the picture's own state. isVisible would also be false whenever the window
    // around it is not shown, and would be read as "no photograph".
    const bool previousShown = !Picture2->isHidden();
    const std::string previousName = fileNameText_;
    const QString previousHeight = Label6->text();
    const TrimSource previousSource = session_.trimSource;
    // A converted previous photograph lives in the buffer that a JPEG open replaces: the buffer is
    // set aside for the open and comes back unless the open replaced it for good.
    const std::filesystem::path buffer = session_.shell.convertedPicturePath;
    std::filesystem::path aside;
    std::error_code failed;
    // The buffer is moved away only if the photograph on the screen really came from it.
    if (!buffer.empty() && previousSource.trimSourcePath == buffer.string() && std::filesystem::exists(buffer)) {
        aside = buffer;
        aside += ".previous";
        std::filesystem::rename(buffer, aside, failed);
        // If the file could not be moved, aside is emptied so that the steps after the open do not
        // try to bring back a copy that does not exist.
        if (failed) {
            aside.clear();
        }
    }
    // Cleared before the open, so that an old cancel does not stop this load, and again after it,
    // once the answer has been copied.
    loadingCancelled_ = false;
    const bool opened = openTrimSource(session_, host_, chosen.toStdString(), windowDirection());
    const bool cancelled = loadingCancelled_;
    loadingCancelled_ = false;
    // This must come before the test for the set-aside file, which goes by whether the buffer
    // exists. After a cancelled JPEG open the new buffer is removed here, so the previous one is
    // moved back below; after a completed one the new buffer exists and the previous copy is
    // deleted.
    if (cancelled && !buffer.empty() && session_.trimSource.trimSourcePath == buffer.string()) {
        // The given-up open converted a JPEG: its buffer goes.
        std::filesystem::remove(buffer, failed);
    }
    if (!aside.empty()) {
        if (std::filesystem::exists(buffer)) {
            std::filesystem::remove(aside, failed);
        } else {
            std::filesystem::rename(aside, buffer, failed);
        }
    }
    if (opened) {
        // The saved box and the wedge name belong to the previous photograph. They are replaced
        // before photographOpened goes out, so directly connected listeners that ask origin() get
        // the new photograph without an old wedge name.
        boxBeforePress_.reset();
        shownPhotograph_ = QFileInfo(chosen).absoluteFilePath();
        chosenWedge_.clear();
        emit photographOpened();
        Remembered::addRecentPhotograph(chosen);
        fillRecentMenu();
        return;
    }
    // A refused file that left nothing on the screen (it could not be read, converted or shown) gives
    // the previous photograph back as a cancelled load does; one that is shown but refused by its
    // header stays shown, and with no previous photograph the window shows the refused file's name.
    const bool refusedUnshown = previousShown && Picture2->isHidden();
    if (!cancelled && !refusedUnshown) {
        return;
    }
    session_.trimSource = previousSource;
    setFileNameText(previousName);
    Label6->setText(previousHeight);
    Picture2->setPicture(previousPicture);
    Picture2->setVisible(previousShown);
    // Comes after setPicture because the ranges are worked out from the size of the picture that
    // was put back.
    computeScrollRanges(false);
    // The message went while the picture was away: the keyboard comes back to it now.
    if (previousShown && isVisible()) {
        Picture2->setFocus(Qt::OtherFocusReason);
    }
}

void Form3::setFileNameText(std::string_view text) {
    fileNameText_ = text;
    Label10->setText(qtText(fileNameText_));
    fitFileNameLabel();
}

void Form3::setHeightText(std::string_view text) { Label6->setText(qtText(text)); }

// Hiding matters as much as removing: openChosen takes a picture that was shown before and is
// hidden afterwards as a sign to restore the previous one.
void Form3::removePhotograph() {
    Picture2->removePicture();
    Picture2->hide();
}

void Form3::enterLoadingMode() {
    // Qt stacks override cursors, and each one set needs its own restore. The flag lets repeated
    // calls push only one, so a single leaveLoadingMode brings the normal pointer back.
    if (!busyPointer_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        busyPointer_ = true;
    }
    progress_.enterLoadingMode();
    progress_.setValue(25);
    progress_.showModeless();
    // Gives the dialog 20 ms of event handling to paint itself before the loading work takes over
    // the thread.
    pause(0.02);
}

// A click on cancel handled during this pause only sets the flag; the load stops at the next
// giveUpWhenCancelled.
void Form3::loadingStep(int percent) {
    progress_.setValue(percent);
    pause(0.02);
}

void Form3::leaveLoadingMode() {
    progress_.leaveLoadingMode();
    // May be called without a matching enterLoadingMode: the flag keeps it from removing an
    // override cursor that was set elsewhere.
    if (busyPointer_) {
        QApplication::restoreOverrideCursor();
        busyPointer_ = false;
    }
}

void Form3::giveUpWhenCancelled() const {
    if (loadingCancelled_) {
        throw std::runtime_error("the loading was cancelled");
    }
}

// Loads the file, puts it on the surface and returns its size in pixels. Both a cancel and an
// unreadable file leave by exception, and the caller's way out of a cancel is finished by
// openChosen.
PictureSize Form3::showPhotograph(const std::string& path) {
    giveUpWhenCancelled();
    // A large photograph takes a while: the windows keep painting meanwhile.
    QString problem;
    QElapsedTimer sincePaint;
    sincePaint.start();
    QImage picture = loadPicture(QString::fromStdString(path), &problem, [this, &sincePaint] {
        // The loader's callback may come very often, so events are handled at most once in 30 ms
        // to keep the load quick. The cancel is asked right after, since handling events is what
        // lets the flag change.
        if (sincePaint.elapsed() >= 30) {
            QCoreApplication::processEvents();
            sincePaint.restart();
            giveUpWhenCancelled();
        }
    });
    // The last check before the picture on the surface is replaced; it also makes a cancel be
    // reported as such and not as a file that cannot be shown.
    giveUpWhenCancelled();
    if (picture.isNull()) {
        throw std::runtime_error(path + " cannot be shown: " + problem.toStdString());
    }
    Picture2->setPicture(std::move(picture));

    // The bar fills towards 100 for at most one second, paced by the clock.
    QElapsedTimer clock;
    clock.start();
    // A double, because steps of 0.01 would be lost in an int. From 90 it takes about 1000 rounds
    // to reach 100 unless the second runs out first, and the loop itself shows 99 at most.
    double value = progress_.value();
    while (value < 100) {
        progress_.setValue(static_cast<int>(std::floor(value)));
        if (clock.elapsed() >= 1000) {
            break;
        }
        value += 0.01;
        QCoreApplication::processEvents();
        // A cancel here comes after the new picture was set, which is why openChosen keeps the
        // previous image and not just the texts.
        giveUpWhenCancelled();
    }
    Picture2->show();
    // Removes what was drawn over the previous photograph.
    Picture2->clearDrawing();
    // A new photograph opens whole in the view.
    navigator->fitLarge();
    return {Picture2->picture().width(), Picture2->picture().height()};
}

// Trim Execute and saving

void Form3::executeTrim() {
    if (busy()) {
        return;
    }
    try {
        Trimming(session_, host_, settings()).executeTrim();
    } catch (const std::exception& failure) {
        // The output file is closed and the progress hidden before the message appears, so a
        // failed trim leaves neither behind it. The details go to the diagnosis, while the user
        // sees the general error text.
        session_.shell.fileSlot.close();
        host_.progress.hideProgress();
        host_.dialogs.diagnose(std::string("Trim Execute failed: ") + failure.what());
        host_.dialogs.showMessage(session_.catalogue.text(MessageKey::error));
    }
}

void Form3::savePicture() { Trimming(session_, host_, settings()).savePicture(); }

std::string Form3::askSavePath(std::string_view title) {
    const QString suffix = QStringLiteral("bmp");
    // The proposed name is built from origin(), which names a wedge only while the box is still
    // the one chosen for it.
    const QString chosen = dialogs_.saveFile(this, qtText(title), filter_, suffix, proposedSavePath(origin(), suffix));
    Remembered::rememberChosenFile(chosen);
    return chosen.toStdString();
}

// Rebuilt from the remembered list after each successful open. Each entry shows the path in the
// platform's style but opens the remembered form, which the action captures by value because the
// list is local.
void Form3::fillRecentMenu() {
    recentMenu->clear();
    const QStringList recent = Remembered::recentPhotographs();
    for (const QString& path : recent) {
        QAction* action = recentMenu->addAction(QDir::toNativeSeparators(path));
        connect(action, &QAction::triggered, this, [this, path] { openChosen(path); });
    }
    recentMenu->setEnabled(!recent.isEmpty());
}

// The Selection entry

Direction Form3::windowDirection() const { return directionFromText(session_.catalogue, directionText()); }

// measuringDirectionText is an optional callback; when none is set, the measuring direction goes
// in as empty text.
TrimSettings Form3::settings() const {
    return trimSettingsOf(session_.catalogue, wedgeTypeText(), directionText(),
                          measuringDirectionText ? measuringDirectionText() : std::string());
}

// Null while no selection dialog is open.
SelectionDialog* Form3::selectionDialog() const { return selectionDialog_.data(); }

void Form3::editSelection() {
    if (busy() || !Picture2->hasPicture() || Picture2->isHidden() || selectionDialog_ != nullptr) {
        return;
    }
    const SelectionState& s = session_.selection;
    // The corners as they were when the dialog opened. The accept handler captures this copy by
    // value to tell whether the user changed anything.
    const Selection shown{static_cast<double>(s.anchorX), static_cast<double>(s.anchorY),
                          static_cast<double>(s.releaseX), static_cast<double>(s.releaseY), windowDirection()};
    auto* dialog = new SelectionDialog(session_.catalogue, session_.trimSource.trimLastX, session_.trimSource.trimLastY, this);
    // The dialog deletes itself after closing, but through the event loop, so the accepted handler
    // can still read its corners. open() returns at once and does not wait for the answer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setCorners(shown);
    selectionDialog_ = dialog;
    connect(dialog, &QDialog::finished, this, [this] { selectionDialog_.clear(); });
    connect(dialog, &QDialog::accepted, this, [this, dialog, shown] {
        const Selection chosen = dialog->corners();
        const bool same = chosen.x1 == shown.x1 && chosen.y1 == shown.y1 && chosen.x2 == shown.x2 && chosen.y2 == shown.y2;
        // Unchanged corners leave the box as it is: a box dragged to a pointer's fraction keeps it.
        if (busy() || same) {
            return;
        }
        selectBox(chosen);
    });
    dialog->open();
}

void Form3::selectBox(const Selection& selection, const std::string& wedgeName) {
    // A press that the grips took may never see its release (a click on a found box ends there):
    // its adjustment is over, or the grips stay hidden and the keys dead.
    handles->abandon();
    AreaSelection(session_, host_).select(selection);
    showCut();
    handles->refresh();
    chosenWedge_ = wedgeName;
    // The snapshot is taken last, when the selection has its final values, because origin() later
    // compares the selection with it field by field.
    chosenSelection_ = session_.selection;
}

// The wedge name counts only while the box is exactly the one selectBox left. Moving the box by
// one pixel changes its anchor and the name comes back empty; putting it back exactly brings the
// name back. The photograph's path is returned either way.
WedgeOrigin Form3::origin() const {
    const SelectionState& s = session_.selection;
    const SelectionState& c = chosenSelection_;
    const bool same = s.selecting == c.selecting && s.anchorX == c.anchorX && s.anchorY == c.anchorY &&
                      s.releaseX == c.releaseX && s.releaseY == c.releaseY && s.trimLeft == c.trimLeft &&
                      s.trimTop == c.trimTop && s.trimWidth == c.trimWidth && s.trimHeight == c.trimHeight &&
                      s.slantOffset == c.slantOffset && s.slantRest == c.slantRest;
    return {shownPhotograph_, same ? QString::fromStdString(chosenWedge_) : QString()};
}

bool Form3::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Picture2 && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // The event's position is in widget coordinates and is converted to the picture's own, in
        // which the selection is kept. A double click outside a box returns false and goes on to
        // the surface as usual.
        if (doubleClickedAt(Picture2->picturePosition(mouse->position()))) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool Form3::doubleClickedAt(QPointF at) {
    if (busy() || session_.selection.selecting != 0) {
        return false;
    }
    const Direction direction = windowDirection();
    const SelectionState& now = session_.selection;
    // A width or height of zero means that there is no box.
    const bool boxNow = now.trimWidth != 0 && now.trimHeight != 0;
    if (boxNow && insideCut(direction, cutAreaOf(now), at.x(), at.y())) {
        editSelection();
        return true;
    }
    // The double click's first click took the box away: it comes back as it was.
    if (!boxNow && boxBeforePress_ && insideCut(direction, cutAreaOf(*boxBeforePress_), at.x(), at.y())) {
        // The state is restored first because redrawBox, showCut and editSelection all read it. In
        // the slanted direction showCut then replaces the texts that redrawBox set.
        session_.selection = *boxBeforePress_;
        redrawBox();
        showCut();
        editSelection();
        return true;
    }
    return false;
}

void Form3::redrawBox() {
    const SelectionState& s = session_.selection;
    // The old drawing goes first, since drawOutline only adds to it.
    clearOutline();
    const auto segment = [this](double x1, double y1, double x2, double y2) {
        drawOutline(Segment{static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)});
    };
    if (windowDirection() == Direction::straight) {
        const auto corners = cutCorners(Direction::straight, cutAreaOf(s));
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const CutPoint& from = corners[i];
            // The modulo joins the last corner to the first: with four corners, the one at index 3
            // is joined to (3 + 1) % 4 = 0.
            const CutPoint& to = corners[(i + 1) % corners.size()];
            segment(from.x, from.y, to.x, to.y);
        }
        setSelectionTexts(signedNumberText(s.trimWidth), signedNumberText(s.trimHeight));
        return;
    }
    // In a slanted box the anchor and the release corner lie opposite each other. The other two
    // corners are derived from them, and each is joined to both.
    const SlantCorners c = slantCorners(s.anchorX, s.anchorY, s.releaseX, s.releaseY);
    segment(s.anchorX, s.anchorY, c.p1x, c.p1y);
    segment(s.anchorX, s.anchorY, c.p2x, c.p2y);
    segment(c.p1x, c.p1y, s.releaseX, s.releaseY);
    segment(c.p2x, c.p2y, s.releaseX, s.releaseY);
    // These are the plain corner differences: an anchor at x 100 and a release at x 300 give 200.
    setSelectionTexts(selectionNumberText(s.releaseX - s.anchorX), selectionNumberText(s.releaseY - s.anchorY));
}

// Draws the area that a slanted selection will really cut, which is not the same as the box
// between its corners, and shows the trimmed size. With a pointer it previews a drag; without one
// it uses the stored selection. Nothing is erased here, so the outline lies over what is already
// drawn.
void Form3::showCut(std::optional<QPointF> pointer) {
    if (windowDirection() != Direction::slant45) {
        return;
    }
    const SelectionState& s = session_.selection;
    CutArea area;
    if (pointer) {
        double x = pointer->x();
        double y = pointer->y();
        // Limited before the cut is worked out, so a pointer dragged outside the photograph gives
        // a cut with its corner kept inside.
        limitToPicture(session_.trimSource, x, y);
        try {
            area = cutArea(Direction::slant45, s.anchorX, s.anchorY, x, y);
        } catch (const std::exception&) {
            return;  // a corner beyond the 16-bit range: the release reports it
        }
    } else {
        area = cutAreaOf(s);
    }
    // With no area there is no outline to draw, and the texts stay as they were.
    if (area.trimWidth == 0 || area.trimHeight == 0) {
        return;
    }
    const auto corners = cutCorners(Direction::slant45, area);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const CutPoint& from = corners[i];
        const CutPoint& to = corners[(i + 1) % corners.size()];
        Picture2->drawSegment(QLineF(from.x, from.y, to.x, to.y), cutOutlineColour());
    }
    const TrimmedSize size = slantTrimmedSize(area);
    setSelectionTexts(selectionNumberText(size.width), selectionNumberText(size.height));
}

void Form3::dragEnterEvent(QDragEnterEvent* event) {
    // A drag that is not accepted here gets no drop, so files are turned away while work is
    // running.
    if (!busy() && !draggedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void Form3::dragMoveEvent(QDragMoveEvent* event) {
    // Asked again on each move, because work can begin or end while the drag hovers over the
    // window.
    if (!busy() && !draggedFile(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void Form3::dropEvent(QDropEvent* event) {
    // The path is copied out now because the event and its data no longer exist when the postponed
    // open runs.
    const QString file = draggedFile(event->mimeData());
    if (busy() || file.isEmpty()) {
        return;
    }
    event->acceptProposedAction();
    // The open runs once the drop is over, so the dragging program is not kept waiting.
    QTimer::singleShot(0, this, [this, file] { openChosen(file); });
}

void Form3::closeEvent(QCloseEvent* event) {
    // The work in progress still uses this window and may be waiting in an event loop further up
    // the call stack, so the window must stay until it has finished.
    if (busy()) {
        event->ignore();
        return;
    }
    event->accept();
    // Sent only for a close that was accepted.
    emit closed();
}

}  // namespace lumik::gui
