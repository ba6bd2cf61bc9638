/*
 * Builds the frame of the program: button row, title panel, MDI area, menus, shortcuts and status
 * bar. The measuring window (form1_) and the trimming window (form3_) are created on first use,
 * hidden, and their pointers fall back to null when they are closed, so code here tests them
 * before use. showTrimming and showMeasuring bring one to the front and hide the other; most other
 * actions then pick their target by asking which sub-window is visible. Sizes named in twips are
 * turned into pixels only when widgets are placed. Leaving the program goes through shutDown,
 * which ends the process itself.
 */
#include "gui/app/main_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/shell/work_folder.h"
#include "gui/app/gui_host.h"
#include "gui/measurement/measuring_window.h"
#include "gui/shell/dialogs.h"
#include "gui/shell/help_window.h"
#include "gui/shell/picture_surface.h"
#include "gui/shell/pointer_status.h"
#include "gui/shell/progress_dialog.h"
#include "gui/shell/qt_texts.h"
#include "gui/shell/remembered.h"
#include "gui/shell/widget_kit.h"
#include "gui/trimming/trimming_window.h"
#include "gui/trimming/wedge_finder.h"

namespace lumik::gui {

// Both heights are in twips. An outer height of 9000 gives a panel of 7950; at 1550 or less the
// previous height is returned unchanged, so a very low window cannot shrink the panel to nothing
// or below.
double titlePanelHeight(double outerHeight, double previousPanelHeight) {
    return outerHeight > 1550 ? outerHeight - 1050 : previousPanelHeight;
}

// Point sizes, rounded down: a panel of 7950 gives 26 for the product line and 15 for the credit
// line. A panel under 300 gives 0, which layoutTitlePanel raises to 1.
TitleFontSizes titleFontSizes(double panelHeight) {
    return {static_cast<int>(std::floor(panelHeight / 300)), static_cast<int>(std::floor(panelHeight / 500))};
}

// Everything is in twips and stacked from the font sizes the display really gave. With sizes 26
// and 15 and a panel 12000 wide, the product line starts at 520 and is 3380 high, the credit line
// starts at 3900, is 675 high and 3000 wide with its left edge at 4500, and the picture starts at
// 4912.5, half a credit height below the credit line.
TitleLayout titlePanelLayout(double panelWidth, TitleFontSizes readBack, double pictureWidth) {
    TitleLayout layout;
    layout.productTop = readBack.product * 20.0;
    layout.productHeight = readBack.product * 130.0;
    layout.productWidth = panelWidth;
    layout.creditHeight = readBack.credit * 45.0;
    layout.creditWidth = readBack.credit * 200.0;
    layout.creditTop = layout.productTop + layout.productHeight;
    layout.creditLeft = (panelWidth - layout.creditWidth) / 2;
    layout.pictureTop = layout.creditTop + layout.creditHeight * 3 / 2;
    layout.pictureLeft = (panelWidth - pictureWidth) / 2;
    return layout;
}

namespace {

// The small picture of the title panel: a five-line wedge, as on the chart.
QPixmap titlePicture() {
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 0, 128), 2));
    painter.drawRect(QRectF(1, 1, 94, 62));
    for (int i = 0; i < 5; ++i) {
        // The lines stand 15 pixels apart at the top and 4 at the bottom, and narrow from 6 pixels
        // to 2. The outer ones run from 18 to 40 and from 78 to 56, so the wedge closes evenly
        // around x = 48, the middle of the image.
        const double top = 18 + i * 15;
        const double bottom = 40 + i * 4;
        QPolygonF line;
        line << QPointF(top - 3, 8) << QPointF(top + 3, 8) << QPointF(bottom + 1, 56) << QPointF(bottom - 1, 56);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawPolygon(line);
    }
    painter.end();
    return QPixmap::fromImage(image);
}

QLabel* titleCaption(QWidget* parent, const char* name, const QString& text, const QFont& font, QColor colour) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    // The palette is a copy, so the changed text colour takes effect only once it is set back on
    // the label.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

}  // namespace

// The host and both working windows are given dialogs_, which is built on focusDialogs_ and its
// focus callback, and not the plain dialogs argument. host_ and form4_ have to exist before either
// window is created, because measuringWindow and trimmingWindow pass them on.
MDIForm1::MDIForm1(Session& session, Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), session_(session), focusDialogs_(dialogs, [this] { focusPictureInFront(); }),
      dialogs_(focusDialogs_) {
    const Catalogue& catalogue = session.catalogue;
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowTitle(qtText(catalogue, MessageKey::mainCaption));
    setFont(roleFont(catalogue, FontRole::mainWindow));
    // _Exit ends the process at once, without destructors or exit handlers, and need not write out
    // buffered streams; fflush(nullptr) does that first.
    processExit_ = [] {
        std::fflush(nullptr);
        std::_Exit(0);
    };
    host_ = std::make_unique<GuiHost>(session, *this, dialogs_);
    form4_ = new Form4(session.shell, catalogue, this);

    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);

    Picture1 = new QWidget(client_);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    Command1 = new QPushButton(qtText(catalogue, MessageKey::mainTrimButton), Picture1);
    Command1->setObjectName(QStringLiteral("Command1"));
    place(Command1, 0, 0, 975, 405);
    Command3 = new QPushButton(qtText(catalogue, MessageKey::mainMeasureButton), Picture1);
    Command3->setObjectName(QStringLiteral("Command3"));
    // The left edge at 960 lies 15 twips inside the first button's right edge at 975, so the two
    // buttons overlap by one pixel at 96 dots per inch.
    place(Command3, 960, 0, 1035, 405);
    connect(Command1, &QPushButton::clicked, this, &MDIForm1::showTrimming);
    connect(Command3, &QPushButton::clicked, this, &MDIForm1::showMeasuring);

    Picture2 = new QWidget(client_);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setAutoFillBackground(true);
    QPalette panel = Picture2->palette();
    panel.setColor(QPalette::Window, QColor(0, 0, 128));
    panel.setColor(QPalette::WindowText, Qt::white);
    Picture2->setPalette(panel);
    Label1 = titleCaption(Picture2, "Label1", qtText(catalogue.titleCaption()),
                          roleFont(catalogue, FontRole::mainTitleUpper), Qt::white);
    Label2 = titleCaption(Picture2, "Label2", qtText(catalogue.creditCaption()),
                          roleFont(catalogue, FontRole::mainTitleLower), QColor(128, 128, 128));
    Picture3 = new QLabel(Picture2);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setPixmap(titlePicture());
    Picture3->adjustSize();
    Picture3->move(0, 0);

    mdiArea = new QMdiArea(client_);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(palette().brush(QPalette::Dark));

    // Menus of the main window.
    fileMenu = new QMenu(qtText(catalogue, MessageKey::mainFileMenu), this);
    fileMenu->setObjectName(QStringLiteral("fileMenu"));
    QAction* trimming = fileMenu->addAction(qtText(catalogue, MessageKey::mainTrimmingMode), this, &MDIForm1::showTrimming);
    trimming->setObjectName(QStringLiteral("trimmingMode"));
    QAction* measuring = fileMenu->addAction(qtText(catalogue, MessageKey::mainMeasuringMode), this, &MDIForm1::showMeasuring);
    measuring->setObjectName(QStringLiteral("measuringMode"));
    fileMenu->addSeparator();
    QAction* end = fileMenu->addAction(qtText(catalogue, MessageKey::mainEnd), this, &MDIForm1::shutDown);
    end->setObjectName(QStringLiteral("endAction"));
    // The list is rebuilt each time the menu opens, so its captions and ticks match the windows at
    // that moment.
    connect(fileMenu, &QMenu::aboutToShow, this, [this] { fillWindowList(fileMenu); });
    infoMenu = new QMenu(qtText(catalogue, MessageKey::infoMenu), this);
    infoMenu->setObjectName(QStringLiteral("infoMenu"));
    infoMenu->addAction(qtText(catalogue, MessageKey::infoVersion));
    infoMenu->addAction(qtText(catalogue, MessageKey::infoCredit));
    showOwnMenus();

    pointerStatus = new QLabel(this);
    pointerStatus->setObjectName(QStringLiteral("pointerStatus"));
    zoomStatus = new QLabel(this);
    zoomStatus->setObjectName(QStringLiteral("zoomStatus"));
    statusBar()->addWidget(pointerStatus, 1);
    statusBar()->addPermanentWidget(zoomStatus);

    // With the window context these keys work whichever widget inside this window has the focus,
    // so they need not be repeated in the child windows.
    auto* open = new QShortcut(QKeySequence::Open, this, this, &MDIForm1::openInFront);
    open->setContext(Qt::WindowShortcut);
    auto* file = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F), this, this, &MDIForm1::openFileMenu);
    file->setContext(Qt::WindowShortcut);
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &MDIForm1::cancelRunning);
    cancel->setContext(Qt::WindowShortcut);
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this, this, &MDIForm1::showHelp);
    help->setContext(Qt::WindowShortcut);
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this, this, &MDIForm1::findWedgesInFront);
    find->setContext(Qt::WindowShortcut);
    // Goes through close and so through closeEvent, which ends in the same shutDown as the End
    // item of the File menu.
    auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this, this, &QWidget::close);
    quit->setContext(Qt::WindowShortcut);

    // The title panel starts at the window's outer height less 1050 twips, the room of the menu bar,
    // the button row and the frame; a resize keeps that rule once the window is tall enough for it.
    panelHeight_ = heightInTwips(this, frameGeometry().height()) - 1050;
    // Needs panelHeight_ from the line above, since the panel's height and both caption fonts come
    // from it.
    layoutClientArea();
}

MDIForm1::~MDIForm1() {
    // The children reach the host while they go; let them go first.
    delete form1_.data();
    // Left to Qt, the windows would be deleted by the base class destructor, after the member
    // host_ is gone. A window closed earlier gives a null pointer here, and deleting null does
    // nothing.
    delete form3_.data();
}

void MDIForm1::openInFront() {
    // A long loop pumps events, so the shortcut can arrive in the middle of one; opening a picture
    // then would start new work inside the running operation.
    if (session_.shell.operationRunning) {
        return;
    }
    if (form3_ != nullptr && subWindowOf(form3_)->isVisible()) {
        form3_->openTrimPicture();
    } else if (form1_ != nullptr && subWindowOf(form1_)->isVisible()) {
        form1_->openPicture();
    }
}

void MDIForm1::findWedgesInFront() {
    if (session_.shell.operationRunning || form3_ == nullptr || !subWindowOf(form3_)->isVisible()) {
        return;
    }
    // The finder is looked up by its object name among the trimming window's children, so renaming
    // it there would silently turn this shortcut off.
    if (auto* finder = form3_->findChild<WedgeFinder*>(QStringLiteral("wedgeFinder")); finder != nullptr) {
        finder->findWedges();
    }
}

HelpWindow* MDIForm1::helpWindow() const { return help_.data(); }

void MDIForm1::showHelp() {
    if (help_ == nullptr) {
        help_ = new HelpWindow(session_.catalogue, this);
    }
    // show does nothing for a help window that is already open behind others; raise and
    // activateWindow bring that one forward.
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void MDIForm1::openFileMenu() {
    // The first entry is the File menu of whichever window is in front, because every list handed
    // to showMenusOf begins with one. A new list has to keep that order for Alt+F to work.
    const QList<QAction*> menus = menuBar()->actions();
    if (!menus.isEmpty() && menus.first()->menu() != nullptr) {
        menuBar()->setActiveAction(menus.first());
    }
}

void MDIForm1::cancelRunning() {
    // Escape presses the dialog's own button, so it cancels exactly as a click does, and it has no
    // effect while that button is hidden.
    if (session_.shell.operationRunning && form4_->isVisible() && form4_->Command1->isVisible()) {
        form4_->Command1->click();
    }
}

QSize MDIForm1::leastSize() const {
    // The controls of the window in front, less its picture, which scrolls.
    QWidget* front = nullptr;
    if (form3_ != nullptr && subWindowOf(form3_)->isVisible()) {
        front = form3_;
    } else if (form1_ != nullptr && subWindowOf(form1_)->isVisible()) {
        front = form1_;
    }
    // Picture1 sits at the client area's top left corner, so its children's coordinates also hold
    // for the client area.
    QRect controls = Picture1->childrenRect();
    if (front != nullptr) {
        QRect own;
        for (QWidget* child : front->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QString name = child->objectName();
            const bool picture = name == QLatin1String("pictureArea") || name == QLatin1String("Picture1") ||
                                 name == QLatin1String("HScroll1") || name == QLatin1String("VScroll1");
            // A window of its own (the evidence, the results) lies wherever the user put it on the
            // screen: its place says nothing about the room this window needs.
            if (!picture && !child->isHidden() && !child->isWindow()) {
                own |= child->geometry();
            }
        }
        // A strip of the picture stays in sight too.
        const int strip = twipsX(this, 1440);
        // The measuring window gets the extra inch, 96 pixels at 96 dots per inch, on the right of
        // its controls and the trimming window below them.
        own.setRight(own.right() + (front == form1_ ? strip : 0));
        own.setBottom(own.bottom() + (front == form3_ ? strip : 0));
        const QMdiSubWindow* frame = subWindowOf(front);
        // Adds the sub-window's border and title to the MDI area's own border, since both take
        // room around the form.
        const QSize frameExtra = frame->size() - front->size() + (mdiArea->size() - mdiArea->viewport()->size());
        // QRect::right is the last pixel inside, hence the + 1: controls ending at 499 with 8
        // pixels of frame need 508. The rectangle starts at 0, so the margin before the first
        // control counts too, and it is moved down below the button row.
        controls |= QRect(0, 0, own.right() + 1 + frameExtra.width(), own.bottom() + 1 + frameExtra.height())
                        .translated(0, Picture1->height());
    }
    // What lies around the client area inside the window, such as the menu bar and the status bar.
    const QSize outside = size() - client_->size();
    return QSize(controls.right() + 1, controls.bottom() + 1) + outside;
}

void MDIForm1::updateLeastSize() { setMinimumSize(leastSize()); }

// To be called once for each new surface, as a second call would connect everything twice. The
// lambdas may hold the bare pointer because the surface is the sender, and its connections end
// when it is destroyed.
void MDIForm1::followPointer(PictureSurface* surface) {
    connect(surface, &PictureSurface::hovered, this, [this, surface](QPointF at) {
        pointerStatus->setText(pointerText(session_.catalogue, surface->picture(), at));
        zoomStatus->setText(zoomText(session_.catalogue, surface->zoom()));
    });
    connect(surface, &PictureSurface::left, pointerStatus, &QLabel::clear);
    connect(surface, &PictureSurface::zoomChanged, this, [this, surface] { showZoomOf(surface); });
}

// The pointer text is cleared in every case, since it described a place in the former picture or
// at the former zoom.
void MDIForm1::showZoomOf(const PictureSurface* surface) {
    pointerStatus->clear();
    if (surface == nullptr || !surface->hasPicture()) {
        zoomStatus->clear();
        return;
    }
    zoomStatus->setText(zoomText(session_.catalogue, surface->zoom()));
}

void MDIForm1::showAtRememberedPlace() {
    // restoreGeometry returns false when nothing usable was saved.
    if (!restoreGeometry(Remembered::mainWindowGeometry())) {
        // First run: a normal size worth returning to from the maximised state.
        QSize normal(1024, 768);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Nine tenths of the free screen at most: with 1000 x 700 available, 1024 x 768
            // becomes 900 x 630.
            normal = normal.boundedTo(screen->availableGeometry().size() * 9 / 10);
        }
        resize(normal.expandedTo(minimumSize()));
        showMaximized();
        return;
    }
    show();
    // A place saved on a larger screen, or grown past this one, comes back whole on this screen.
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr || isMaximized() || isFullScreen()) {
        return;
    }
    // Measured after show, because the frame that the window system adds is not known before.
    const QRect frame = frameGeometry();
    const QRect fitted = fittedToScreen(frame, screen->availableGeometry());
    if (fitted != frame) {
        // The minimum has to come down first, or resize would stop at it. A frame of 1300 x 900
        // around a window of 1284 x 861 takes 16 x 39; fitted to 1200 x 800, the minimum is held
        // to 1184 x 761, and the resize arrives at that same size.
        setMinimumSize(minimumSize().boundedTo(fitted.size() - (frame.size() - size())));
        resize(size() - (frame.size() - fitted.size()));
        move(fitted.topLeft());
    }
}

// Also the callback given to focusDialogs_. While the trimming window's picture is hidden, the
// form itself takes the focus, so the keyboard still reaches that window.
void MDIForm1::focusPictureInFront() {
    if (form3_ != nullptr && subWindowOf(form3_)->isVisible()) {
        QWidget* picture = form3_->Picture2;
        (picture->isVisible() ? picture : static_cast<QWidget*>(form3_.data()))->setFocus(Qt::OtherFocusReason);
    } else if (form1_ != nullptr && subWindowOf(form1_)->isVisible()) {
        form1_->Picture1->setFocus(Qt::OtherFocusReason);
    }
}

void MDIForm1::showOwnMenus() {
    QList<QMenu*> menus{fileMenu};
    // Four entries with empty captions and no items.
    for (int i = 0; i < 4; ++i) {
        // Found again by name, so the repeated calls from childClosed reuse the same four menus
        // and do not pile up new ones.
        auto* empty = findChild<QMenu*>(QStringLiteral("emptyMenu%1").arg(i), Qt::FindDirectChildrenOnly);
        if (empty == nullptr) {
            empty = new QMenu(QString(), this);
            empty->setObjectName(QStringLiteral("emptyMenu%1").arg(i));
        }
        menus << empty;
    }
    menus << infoMenu;
    showMenusOf(menus);
}

void MDIForm1::showMenusOf(const QList<QMenu*>& menus) {
    // clear takes the entries off the bar but does not delete the menus, which belong to their own
    // windows and can be put back later.
    menuBar()->clear();
    for (QMenu* menu : menus) {
        menuBar()->addMenu(menu);
    }
}

void MDIForm1::fillWindowList(QMenu* menu) {
    // The File menus also list the open child windows.
    qDeleteAll(windowListActions_);
    windowListActions_.clear();
    QList<QPair<QWidget*, std::function<void()>>> windows;
    if (form3_ != nullptr) {
        windows.append({form3_.data(), [this] { showTrimming(); }});
    }
    if (form1_ != nullptr) {
        windows.append({form1_.data(), [this] { showMeasuring(); }});
    }
    if (windows.isEmpty()) {
        return;
    }
    windowListActions_ << menu->addSeparator();
    for (const auto& [form, show] : windows) {
        QAction* action = menu->addAction(form->windowTitle());
        action->setCheckable(true);
        QMdiSubWindow* frame = subWindowOf(form);
        action->setChecked(frame != nullptr && frame->isVisible());
        // The entry calls showTrimming or showMeasuring and does not touch the frame directly, so
        // menus, focus and least size follow the switch.
        connect(action, &QAction::triggered, this, show);
        windowListActions_ << action;
    }
}

// addSubWindow makes the frame the form's parent. The result is null for a null form and for one
// that has not been put into a frame yet.
QMdiSubWindow* MDIForm1::subWindowOf(QWidget* form) const {
    return form == nullptr ? nullptr : qobject_cast<QMdiSubWindow*>(form->parentWidget());
}

Form1& MDIForm1::measuringWindow() {
    if (form1_ == nullptr) {
        auto* form = new Form1(session_, host_->host(), dialogs_);
        form1_ = form;
        QMdiSubWindow* frame = mdiArea->addSubWindow(form);
        // Closing the frame deletes it together with the form, form1_ becomes null, and the next
        // call here builds a new window. References returned earlier must therefore not be kept.
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->setWindowFlags(frame->windowFlags() & ~Qt::WindowMinimizeButtonHint);
        // Creation must not show anything, because the host may ask for this window merely to set
        // a text in it.
        frame->hide();
        connect(form->fileMenu, &QMenu::aboutToShow, this, [this, form] { fillWindowList(form->fileMenu); });
        // Queued, so that childClosed runs from the event loop after the closing code has
        // returned, and not in the middle of it.
        connect(form, &Form1::closed, this, &MDIForm1::childClosed, Qt::QueuedConnection);
        followPointer(form->Picture1);
        // Once a working window exists the title panel has done its part: it stays hidden for the
        // rest of the run.
        hideTitlePanel();
    }
    return *form1_;
}

Form3& MDIForm1::trimmingWindow() {
    if (form3_ == nullptr) {
        auto* form = new Form3(session_, host_->host(), dialogs_, *form4_);
        // Looks the measuring window up at the moment of the call. A reference stored here would
        // dangle once that window was closed and built again.
        form->measuringDirectionText = [this] { return measuringWindow().directionText(); };
        form3_ = form;
        QMdiSubWindow* frame = mdiArea->addSubWindow(form);
        frame->setAttribute(Qt::WA_DeleteOnClose);
        frame->hide();
        connect(form->ImageFile, &QMenu::aboutToShow, this, [this, form] { fillWindowList(form->ImageFile); });
        connect(form, &Form3::closed, this, &MDIForm1::childClosed, Qt::QueuedConnection);
        followPointer(form->Picture2);
        hideTitlePanel();
    }
    return *form3_;
}

// Both windows are fetched first, so each exists from the first switch on, even when only one is
// used.
void MDIForm1::showTrimming() {
    Form1& measuring = measuringWindow();
    Form3& trimming = trimmingWindow();
    subWindowOf(&measuring)->hide();
    QMdiSubWindow* frame = subWindowOf(&trimming);
    frame->show();
    Command1->setFocus();
    frame->showMaximized();
    mdiArea->setActiveSubWindow(frame);
    showMenusOf({trimming.ImageFile, trimming.spacerMenu, trimming.general});
    showZoomOf(trimming.Picture2);
    // leastSize measures the visible window, so this has to follow the hiding and showing above.
    updateLeastSize();
    // Comes last because the button and the newly active sub-window take the focus before it.
    focusPictureInFront();
}

// The counterpart of showTrimming, except that its own frame is shown before the other one is
// fetched and hidden.
void MDIForm1::showMeasuring() {
    Form1& measuring = measuringWindow();
    QMdiSubWindow* frame = subWindowOf(&measuring);
    frame->show();
    Form3& trimming = trimmingWindow();
    subWindowOf(&trimming)->hide();
    Command3->setFocus();
    frame->showMaximized();
    mdiArea->setActiveSubWindow(frame);
    showMenusOf({measuring.fileMenu, measuring.spacerMenu, measuring.infoMenu});
    showZoomOf(measuring.Picture1);
    updateLeastSize();
    focusPictureInFront();
}

void MDIForm1::childClosed() {
    // A closed child window is made afresh from its design on its next use; the menu bar goes to
    // whichever window is still shown.
    if (form3_ != nullptr && subWindowOf(form3_)->isVisible()) {
        showMenusOf({form3_->ImageFile, form3_->spacerMenu, form3_->general});
    } else if (form1_ != nullptr && subWindowOf(form1_)->isVisible()) {
        showMenusOf({form1_->fileMenu, form1_->spacerMenu, form1_->infoMenu});
    } else {
        showOwnMenus();
    }
    // The closed window's controls no longer count, so the main window may be made smaller again.
    updateLeastSize();
}

void MDIForm1::hideTitlePanel() {
    // The panel is hidden once, by whichever working window is created first; the new layout then
    // gives its room to the MDI area.
    if (!panelHidden_) {
        panelHidden_ = true;
        Picture2->hide();
        layoutClientArea();
    }
}

void MDIForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The height is kept up to date even after the panel is hidden, though the layout then no
    // longer uses it.
    panelHeight_ = titlePanelHeight(heightInTwips(this, frameGeometry().height()), panelHeight_);
    layoutClientArea();
}

// Stacks the button row, the title panel while it is shown, and the MDI area. At 15 twips to the
// pixel the row takes 27 pixels and a panel of 7950 takes 530, so the MDI area starts at 557; in a
// client area only 500 high its height is held at 0 and does not turn negative.
void MDIForm1::layoutClientArea() {
    const int width = client_->width();
    const int toolbarHeight = twipsY(this, 405);
    Picture1->setGeometry(0, 0, width, toolbarHeight);
    int top = toolbarHeight;
    if (!panelHidden_) {
        // The panel keeps the height it was given, even where the window is too small for it.
        const int panelHeight = twipsY(this, panelHeight_);
        Picture2->setGeometry(0, top, width, panelHeight);
        layoutTitlePanel();
        top += panelHeight;
    }
    mdiArea->setGeometry(0, top, width, std::max(0, client_->height() - top));
}

void MDIForm1::layoutTitlePanel() {
    const TitleFontSizes asked = titleFontSizes(panelHeight_);
    QFont product = Label1->font();
    // Qt rejects a point size of 0 or less and would leave the old size in place.
    product.setPointSize(std::max(1, asked.product));
    Label1->setFont(product);
    QFont credit = Label2->font();
    credit.setPointSize(std::max(1, asked.credit));
    Label2->setFont(credit);
    // The sizes the display gave, which may differ from those asked for.
    const TitleFontSizes readBack{QFontInfo(Label1->font()).pointSize(), QFontInfo(Label2->font()).pointSize()};
    // Pixel widths go in as twips and the results come back as pixels, so the proportions hold at
    // other screen resolutions.
    const TitleLayout layout =
        titlePanelLayout(widthInTwips(this, Picture2->width()), readBack, widthInTwips(this, Picture3->width()));
    Label1->setGeometry(twipsX(this, 0), twipsY(this, layout.productTop), Picture2->width(), twipsY(this, layout.productHeight));
    Label2->setGeometry(twipsX(this, layout.creditLeft), twipsY(this, layout.creditTop), twipsX(this, layout.creditWidth),
                        twipsY(this, layout.creditHeight));
    Picture3->move(twipsX(this, layout.pictureLeft), twipsY(this, layout.pictureTop));
}

void MDIForm1::closeEvent(QCloseEvent* event) {
    event->accept();
    shutDown();
}

// The exit comes last because nothing after it runs, not even this window's destructor. Whatever
// must outlast the program, like the window's place, has to be stored before that call, and the
// buffer files have to be removed before it as well.
void MDIForm1::shutDown() {
    Remembered::setMainWindowGeometry(saveGeometry());
    removeBufferFiles(session_.shell);
    QDir::setCurrent(QString::fromStdString(session_.shell.startDirectory));
    processExit_();
}

}  // namespace lumik::gui
