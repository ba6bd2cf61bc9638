#include "gui/trimming/wedge_finder.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QSysInfo>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolTip>

#include <exception>
#include <filesystem>
#include <limits>
#include <string_view>

#include "core/chart/chart_reading.h"
#include "core/measurement/measure_open.h"
#include "core/measurement/trust.h"
#include "core/measurement/wedge_geometry.h"
#include "core/picture/bmp_reader.h"
#include "core/picture/mapped_picture.h"
#include "core/shell/row_loop.h"
#include "core/shell/run_in_order.h"
#include "core/shell/work_folder.h"
#include "core/trimming/selection.h"
#include "core/trimming/trimming.h"
#include "gui/chart/results_window.h"
#include "gui/chart/wedge_drawing.h"
#include "gui/measurement/measuring_window.h"
#include "gui/shell/dialogs.h"
#include "gui/shell/picture_surface.h"
#include "gui/shell/qt_texts.h"
#include "gui/trimming/trimming_window.h"

namespace lumik::gui {
namespace {

// The chart in the picture the window shows, read in place (no second decode, no copy of a large
// photograph) when its pixels are 8-bit grey or 8-bit colour, as the picture loader makes them.
chart::ChartLocation locateShown(const QImage& shown, const std::vector<std::string>& names) {
    QImage picture = shown;
    if (picture.format() != QImage::Format_Grayscale8 && picture.format() != QImage::Format_RGB888 &&
        picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32) {
        picture = shown.convertToFormat(QImage::Format_RGB888);
    }
    const int bytes = picture.depth() / 8;
    const auto* top = picture.constBits();
    const PictureSource source =
        picture.format() == QImage::Format_Grayscale8
            ? PictureSource::interleaved(top, picture.bytesPerLine(), picture.width(), picture.height(), 1, 0, 0, 0)
        : picture.format() == QImage::Format_RGB888
            ? PictureSource::interleaved(top, picture.bytesPerLine(), picture.width(), picture.height(), 3, 0, 1, 2)
            // 32-bit pixels are 0xAARRGGBB words: blue comes first in memory on a little-endian machine.
            : QSysInfo::ByteOrder == QSysInfo::LittleEndian
                ? PictureSource::interleaved(top, picture.bytesPerLine(), picture.width(), picture.height(), bytes, 2, 1, 0)
                : PictureSource::interleaved(top, picture.bytesPerLine(), picture.width(), picture.height(), bytes, 1, 2, 3);
    // The shown picture is only read: its rows are reduced, and the coarse search's sizes tried, on every core.
    chart::SearchEffort effort;
    effort.jobs = jobsFor(0);
    return chart::locateChart(source, names, effort);
}

// Where a picture position lands on the surface: the inverse of the surface's own mapping, which is
// affine (a scale and a shift), worked out from where three widget points land in the picture.
QPointF surfacePosition(const PictureSurface& surface, QPointF picture) {
    // The images of (0,0), (1,0) and (0,1) give the shift and the two columns of the matrix, which
    // Cramer's rule then inverts. With a picture shown at twice its size and no shift, ex is (0.5,
    // 0), ey is (0, 0.5) and the determinant 0.25, so picture point (10, 20) lands at (5/0.25,
    // 10/0.25) = (20, 40). The mapping must have a scale other than zero, or the determinant is
    // zero.
    const QPointF origin = surface.picturePosition(QPointF(0, 0));
    const QPointF ex = surface.picturePosition(QPointF(1, 0)) - origin;
    const QPointF ey = surface.picturePosition(QPointF(0, 1)) - origin;
    const double determinant = ex.x() * ey.y() - ey.x() * ex.y();
    const QPointF d = picture - origin;
    return {(d.x() * ey.y() - ey.x() * d.y()) / determinant, (ex.x() * d.y() - d.x() * ex.y()) / determinant};
}

// The boxes' layer over the picture: it lets the mouse through to the picture below.
class WedgeOverlay : public QWidget {
public:
    // Being a child that covers the surface's whole rectangle, the layer shares the surface's
    // coordinates, so positions computed for the surface can be painted here unchanged. It follows
    // later size changes through WedgeFinder::eventFilter.
    WedgeOverlay(const WedgeFinder& finder, QWidget* surface) : QWidget(surface), finder_(finder) {
        setObjectName(QStringLiteral("wedgeOverlay"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(surface->rect());
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        finder_.paintOverlay(painter);
    }

private:
    const WedgeFinder& finder_;
};

// Puts "; " between the texts and none at either end: two notes A and B become "A; B", and an
// empty list gives an empty string.
std::string joinedNotes(const Catalogue& catalogue, const std::vector<MessageKey>& notes) {
    std::string joined;
    for (MessageKey note : notes) {
        joined += (joined.empty() ? "" : "; ") + std::string(catalogue.text(note));
    }
    return joined;
}

// A file or folder of the work folder kept among the shell's work items while it lives.
class WorkItem {
public:
    // Registration and removal are tied to the object's lifetime, so early returns and exceptions
    // also take the path off the list. Copying is deleted because a second object would forget the
    // same path while the first still needs it.
    WorkItem(ShellState& shell, std::string path) : shell_(shell), path_(std::move(path)) { addWorkItem(shell_, path_); }
    ~WorkItem() { forgetWorkItem(shell_, path_); }
    WorkItem(const WorkItem&) = delete;
    WorkItem& operator=(const WorkItem&) = delete;

private:
    ShellState& shell_;
    std::string path_;
};

}  // namespace

// The form becomes the QObject parent and so owns the finder. The form's menu and Picture2 must
// exist by now, since the actions, the overlay and the event filter are attached to them here.
WedgeFinder::WedgeFinder(Form3& form, Session& session, Host& host, Dialogs& dialogs)
    : QObject(&form), form_(form), session_(session), host_(host), dialogs_(dialogs), surface_(form.Picture2) {
    setObjectName(QStringLiteral("wedgeFinder"));
    const Catalogue& c = session.catalogue;
    form.ImageFile->addSeparator();
    findAction = form.ImageFile->addAction(qtText(c, MessageKey::chartFindWedges), this, [this] { findWedges(); });
    findAction->setObjectName(QStringLiteral("findWedges"));
    // Ctrl+F is shown here; the main window sends the key to the trimming window when it is in front.
    findAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    // With the widget context, Qt fires the shortcut only while a widget holding the action has
    // the focus, so the key is displayed in the menu without being claimed for the whole window.
    findAction->setShortcutContext(Qt::WidgetShortcut);
    measureAllAction =
        form.ImageFile->addAction(qtText(c, MessageKey::chartMeasureAll), this, [this] { measureAllWedges(); });
    measureAllAction->setObjectName(QStringLiteral("measureAllWedges"));
    saveSessionAction =
        form.ImageFile->addAction(qtText(c, MessageKey::sessionSaveMenu), this, [this] { saveSession(); });
    saveSessionAction->setObjectName(QStringLiteral("saveSession"));
    openSessionAction =
        form.ImageFile->addAction(qtText(c, MessageKey::sessionOpenMenu), this, [this] { openSession(); });
    openSessionAction->setObjectName(QStringLiteral("openSession"));
    // Both need a photograph on the screen.
    connect(form.ImageFile, &QMenu::aboutToShow, this, [this] {
        // The enabled states are refreshed only as the menu opens and may be out of date at other
        // times, which is why findWedges and measureAllWedges test for a picture themselves.
        // Opening a session is left enabled without a photograph.
        findAction->setEnabled(surface_->hasPicture());
        measureAllAction->setEnabled(surface_->hasPicture());
        saveSessionAction->setEnabled(surface_->hasPicture());
    });
    overlay_ = new WedgeOverlay(*this, surface_);
    surface_->installEventFilter(this);
    // The values of one photograph never stay up over another.
    connect(&form, &Form3::photographOpened, this, [this] {
        if (results_ != nullptr) {
            results_->close();
        }
    });
}

// Takes away the last cut written by handOverAxisCut. The error_code form of remove reports a
// failure without throwing, which matters in a destructor, and the path is forgotten whether or
// not the file could be deleted.
WedgeFinder::~WedgeFinder() {
    if (!handedAxisCut_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(handedAxisCut_, ignored);
        forgetWorkItem(session_.shell, handedAxisCut_);
    }
}

ChartResultsWindow* WedgeFinder::resultsWindow() const { return results_; }

// Decides whether the stored search belongs to what is on the screen. QImage copies share a cache
// key until one is altered, so the key recognises the very image that was searched, and the path
// ties it to the session's trim source. A new photograph therefore needs no explicit clearing: the
// old boxes simply stop being reported.
bool WedgeFinder::current() const {
    return location_.has_value() && surface_->hasPicture() && surface_->picture().cacheKey() == pictureKey_ &&
           session_.trimSource.trimSourcePath == sourcePath_;
}

// The overlay has to be repainted here, since dropping the boxes does not by itself erase those
// already drawn.
void WedgeFinder::forget() {
    location_.reset();
    wedges_.clear();
    overlay_->update();
}

// Returns a reference to the member list, so an element must not be held across anything that may
// search again. Stale results yield the empty list, and callers need no check of their own.
const std::vector<WedgeFinder::FoundWedge>& WedgeFinder::wedges() const {
    return current() ? wedges_ : none_;
}

std::optional<chart::ChartLocation> WedgeFinder::location() const {
    return current() ? location_ : std::nullopt;
}

// Tests against the real outline, so a tilted box is not hit in the empty corners of its bounding
// rectangle; the rectangle serves only to compare sizes. Where boxes overlap the smaller wins: of
// bounds 200 by 100 and 50 by 40, the second (2000 against 20000) is returned. On equal areas the
// earlier one stays, and a miss gives -1.
int WedgeFinder::wedgeAt(QPointF picture) const {
    int found = -1;
    double smallest = std::numeric_limits<double>::max();
    const std::vector<FoundWedge>& shown = wedges();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QPolygonF outline = outlineOf(shown[i].box);
        if (!outline.containsPoint(picture, Qt::OddEvenFill)) {
            continue;
        }
        const QRectF bounds = outline.boundingRect();
        const double area = bounds.width() * bounds.height();
        if (area < smallest) {
            smallest = area;
            found = static_cast<int>(i);
        }
    }
    return found;
}

// Gives -1 both for an unknown name and when the stored search is no longer current, so callers
// can treat the two cases alike.
int WedgeFinder::wedgeNamed(const std::string& name) const {
    const std::vector<FoundWedge>& shown = wedges();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].box.name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool WedgeFinder::findWedges() {
    if (busy() || !surface_->hasPicture()) {
        return false;
    }
    const QImage picture = surface_->picture();
    std::vector<std::string> names;
    for (const char* name : chart::centralWedgeNames()) {
        names.emplace_back(name);
    }
    std::optional<chart::ChartLocation> found;
    try {
        OperationGuard operation(session_.shell);
        found = search_.run(session_, host_.progress, [picture, names] { return locateShown(picture, names); },
                            chart::expectedSearchMilliseconds(picture.width(), picture.height()));
    } catch (const std::exception& failure) {
        host_.progress.hideProgress();
        host_.dialogs.diagnose(std::string("Find wedges failed: ") + failure.what());
        host_.dialogs.showMessage(session_.catalogue.text(MessageKey::error));
        return false;
    }
    if (!found) {
        // Cancelled: what was found before stays.
        return false;
    }
    if (!found->found) {
        forget();
        if (found->refusal != chart::ShapeRefusal::none) {
            // A shape no chart photograph has was not searched at all: the reason goes under the message.
            host_.dialogs.diagnose(session_.catalogue.text(chart::shapeRefusalMessage(found->refusal)));
        }
        host_.dialogs.showMessage(session_.catalogue.text(MessageKey::chartNotFound));
        return false;
    }
    wedges_.clear();
    for (const chart::WedgeBox& box : found->wedges) {
        wedges_.push_back({box, chart::wedgeVerdict(box), chart::cutVerdict(box), std::nullopt, 1, box, std::nullopt});
    }
    location_ = std::move(found);
    pictureKey_ = picture.cacheKey();
    sourcePath_ = session_.trimSource.trimSourcePath;
    overlay_->update();
    return true;
}

void WedgeFinder::chooseWedge(int index) {
    const std::vector<FoundWedge>& shown = wedges();
    if (busy() || index < 0 || index >= static_cast<int>(shown.size())) {
        return;
    }
    // A copy, because the calls below act on the form and the list behind the reference should not
    // have to stay unchanged meanwhile.
    const chart::WedgeBox box = shown[static_cast<std::size_t>(index)].box;
    const Catalogue& c = session_.catalogue;
    form_.Combo1->setCurrentText(qtText(chart::wedgeTypeTextFor(c, box)));
    const QString direction = qtText(chart::directionTextFor(c, box));
    // Setting a combo box from code does not emit Qt's activated signal, so the direction handler
    // is called by hand. It has to come before selectBox, since a direction change clears the
    // selection. When the direction already matches, neither step is needed.
    if (form_.Combo2->currentText() != direction) {
        // As if chosen from the list: the cursor and the factor follow.
        form_.Combo2->setCurrentIndex(form_.Combo2->findText(direction));
        form_.directionClicked();
    }
    form_.selectBox(box.select, box.name);
}

void WedgeFinder::measureAllWedges() {
    if (busy() || !surface_->hasPicture()) {
        return;
    }
    if (!current() && !findWedges()) {
        return;
    }
    const Catalogue& c = session_.catalogue;
    // Each cut's own session keeps its buffer paths in a folder of its own inside the work folder; the
    // cuts themselves go from the trim to the measurement in memory.
    const std::filesystem::path workFolder = std::filesystem::path(session_.shell.trimmedPicturePath).parent_path();
    QTemporaryDir work(QString::fromStdString((workFolder / "chart-XXXXXX").string()));
    if (!work.isValid()) {
        host_.dialogs.diagnose("Measure all wedges: no folder for the cuts in " + workFolder.string());
        host_.dialogs.showMessage(c.text(MessageKey::msgWorkFolder));
        return;
    }
    // The program may end while the cuts are measured (the main window closed meanwhile): its end
    // then takes the folder away, as the folder's own end does here.
    const WorkItem workItem(session_.shell, work.path().toStdString());
    const chart::CutSource cut{session_.trimSource, form_.fileNameText(), form_.heightText(), work.path().toStdString()};
    const chart::ChartLocation location = *location_;
    std::vector<chart::WedgeBox> boxes;
    bool anyCut = false;
    for (const FoundWedge& wedge : wedges_) {
        boxes.push_back(wedge.box);
        anyCut = anyCut || wedge.cut.cut != chart::WedgeCut::none;
    }
    // The cuts along an axis (a drag's scan that stops with an error is cut again so) come from the
    // photograph's file, opened once for all of them and read in place.
    MappedPicture mapped;
    PictureSource photograph;
    if (anyCut) {
        try {
            mapped = MappedPicture::open(session_.trimSource.trimSourcePath);
            if (mapped.accepted()) {
                photograph = mapped.pictureSource();
            } else {
                host_.dialogs.diagnose(session_.trimSource.trimSourcePath + ": " + mapped.detail());
            }
        } catch (const std::exception& failure) {
            host_.dialogs.diagnose(session_.trimSource.trimSourcePath + ": " + failure.what());
        }
    }

    ChartResults results;
    results.sourcePath = sourcePath_;
    results.photographPath = form_.origin().photograph;
    results.photograph = surface_->picture();
    results.halvings = surface_->pyramid();
    results.chartHeight = location.chartHeight;
    results.framing = location.chartHeight / std::max(1, surface_->picture().height());
    results.rotation = location.rotation;
    try {
        OperationGuard operation(session_.shell);
        host_.progress.setProgressMaximum(100);
        host_.progress.setProgressValue(0);
        host_.progress.showProgress();
        // The cuts run on every core while the window's own thread moves the bar and takes Cancel.
        chart::ChartRequest request;
        request.jobs = jobsFor(0);
        request.watched = true;
        const chart::ChartReading reading =
            chart::measureChart(c, cut, photograph, location, boxes, request, host_.progress, session_.shell);
        host_.progress.hideProgress();
        if (reading.cancelled) {
            return;
        }
        for (const chart::ChartWedge& wedge : reading.wedges) {
            for (const std::vector<std::string>* said : {&wedge.cutDiagnostics, &wedge.dragDiagnostics, &wedge.reading.diagnostics}) {
                for (const std::string& detail : *said) host_.dialogs.diagnose(wedge.box.name + ": " + detail);
            }
            // A wedge cut again along its axis is handed over along its axis too; one cut again with its
            // box's top nearer the lines, as that box.
            const int position = wedgeNamed(wedge.box.name);
            if (position >= 0) {
                wedges_[static_cast<std::size_t>(position)].shortPaper =
                    wedge.shortPaper ? std::optional<chart::WedgeBox>(wedge.box) : std::nullopt;
            }
            if (wedge.recut && position >= 0) {
                wedges_[static_cast<std::size_t>(position)].cut.cut = chart::WedgeCut::axis;
                wedges_[static_cast<std::size_t>(position)].cleanBeside =
                    wedge.cleanBeside ? std::optional<chart::Pose>(location.pose) : std::nullopt;
                wedges_[static_cast<std::size_t>(position)].averaged = wedge.averaged;
                wedges_[static_cast<std::size_t>(position)].averagedBox = wedge.box;
            }
            results.rows.push_back(resultRowOf(chart::resultOf(c, wedge), wedge.box));
        }
    } catch (const std::exception& failure) {
        session_.shell.fileSlot.close();
        host_.progress.hideProgress();
        host_.dialogs.diagnose(std::string("Measure all wedges failed: ") + failure.what());
        host_.dialogs.showMessage(c.text(MessageKey::error));
        return;
    }
    if (results_ != nullptr) {
        results_->close();
    }
    results_ = new ChartResultsWindow(c, dialogs_, std::move(results),
                                      [this](const std::string& name) { handOver(name); }, &form_);
    results_->show();
}

bool WedgeFinder::handOver(const std::string& name) {
    if (busy()) {
        return false;
    }
    const int index = wedgeNamed(name);
    const bool samePhotograph = results_ == nullptr || results_->results().sourcePath == session_.trimSource.trimSourcePath;
    if (index < 0 || !samePhotograph) {
        host_.dialogs.showMessage(session_.catalogue.text(MessageKey::chartResultsStale));
        return false;
    }
    auto failed = [this](const std::exception& failure) {
        session_.shell.fileSlot.close();
        host_.progress.hideProgress();
        host_.dialogs.diagnose(std::string("handing the wedge over failed: ") + failure.what());
        host_.dialogs.showMessage(session_.catalogue.text(MessageKey::error));
        return false;
    };
    const FoundWedge& wedge = wedges()[static_cast<std::size_t>(index)];
    if (wedge.cut.cut == chart::WedgeCut::axis) {
        const chart::WedgeBox box = wedge.averaged > 1 ? wedge.averagedBox : wedge.shortPaper ? *wedge.shortPaper : wedge.box;
        const std::optional<chart::Pose> pose = wedge.cleanBeside;
        const int averaged = wedge.averaged;
        try {
            return handOverAxisCut(box, pose ? &*pose : nullptr, averaged);
        } catch (const std::exception& failure) {
            return failed(failure);
        }
    }
    const bool measurable = wedge.verdict.ok;
    chooseWedge(index);
    if (wedge.shortPaper) form_.selectBox(wedge.shortPaper->select, wedge.shortPaper->name);
    try {
        // Trim Execute, with its save question and its hand-over.
        Trimming trimming(session_, host_, form_.settings());
        trimming.executeTrim();
        // Execute in the measuring window, when the cut reached it: its record, flags and evidence are
        // then there to see.
        auto* measuring = form_.window()->findChild<Form1*>();
        if (measurable && measuring != nullptr && trimming.outcome().written &&
            session_.picture.picturePath == session_.shell.trimmedPicturePath) {
            measuring->executeMeasurement();
        }
    } catch (const std::exception& failure) {
        return failed(failure);
    }
    return true;
}

bool WedgeFinder::handOverAxisCut(const chart::WedgeBox& box, const chart::Pose* cleanBeside, int averaged) {
    const Catalogue& c = session_.catalogue;
    auto* measuring = form_.window()->findChild<Form1*>();
    if (measuring == nullptr) {
        return false;
    }
    // Named after the photograph and the wedge, in the work folder beside the buffer files.
    std::string shownName = form_.fileNameText();
    const auto first = shownName.find_first_not_of(' ');
    shownName = first == std::string::npos ? std::string() : shownName.substr(first, shownName.find_last_not_of(' ') - first + 1);
    std::string stem = std::filesystem::path(shownName).stem().string();
    if (stem.empty()) {
        stem = "photograph";
    }
    const std::filesystem::path folder = std::filesystem::path(session_.shell.trimmedPicturePath).parent_path();
    const std::string path = (folder / (stem + "." + box.name + ".bmp")).string();
    bool written = false;
    {
        const MappedPicture photograph = MappedPicture::open(session_.trimSource.trimSourcePath);
        if (!photograph.accepted()) {
            host_.dialogs.diagnose(session_.trimSource.trimSourcePath + ": " + photograph.detail());
            host_.dialogs.showMessage(c.text(photograph.refusal()));
            return false;
        }
        written = chart::writeAxisCutOf(photograph.pictureSource(), box, path, cleanBeside, averaged);
    }
    if (!written) {
        host_.dialogs.diagnose("the cut along the axis cannot be written to " + path);
        host_.dialogs.showMessage(c.text(MessageKey::error));
        return false;
    }
    if (!handedAxisCut_.empty() && handedAxisCut_ != path) {
        std::error_code ignored;
        std::filesystem::remove(handedAxisCut_, ignored);
        forgetWorkItem(session_.shell, handedAxisCut_);
    }
    handedAxisCut_ = path;
    // However the program ends, the cut goes with the buffer files.
    addWorkItem(session_.shell, path);
    // File > Open of the cut, then the settings it was measured with, then Execute.
    host_.measuring.showMeasuringWindow();
    if (!openMeasuringPicture(session_, host_, path)) {
        return false;
    }
    const std::string direction = chart::axisDirectionTextFor(c, box);
    host_.measuring.setWedgeTypeText(chart::wedgeTypeTextFor(c, box));
    host_.measuring.setDirectionText(direction);
    // An averaged cut's rows each span `averaged` rows of the photograph's cut.
    host_.measuring.setHeightText(averaged > 1 ? chart::averagedHeightText(form_.heightText(), averaged)
                                               : form_.heightText());
    session_.measure.direction = directionFromText(c, direction);
    measuring->setOrigin({form_.origin().photograph, QString::fromStdString(box.name)});
    measuring->executeMeasurement();
    return true;
}

// Builds "name: type, direction" and at most one further line. The axis note takes precedence, so
// a wedge's other notes appear only when it is not cut along its axis.
QString WedgeFinder::toolTipOf(const FoundWedge& wedge) const {
    const Catalogue& c = session_.catalogue;
    QString text = qtText(wedge.box.name) + QStringLiteral(": ") + qtText(chart::wedgeTypeTextFor(c, wedge.box)).trimmed() +
                   QStringLiteral(", ") + qtText(chart::directionTextFor(c, wedge.box)).trimmed();
    if (wedge.cut.cut == chart::WedgeCut::axis) {
        text += QLatin1Char('\n') + qtText(c, MessageKey::chartNoteAxisCut);
    } else if (!wedge.cut.notes.empty()) {
        text += QLatin1Char('\n') + qtText(joinedNotes(c, wedge.cut.notes));
    }
    return text;
}

void WedgeFinder::paintOverlay(QPainter& painter) const {
    std::vector<DrawnBox> boxes;
    for (const FoundWedge& wedge : wedges()) {
        // The look depends on whether the wedge can be cut, not on its general verdict, so a box
        // may be drawn as ok although handOver would not execute its measurement.
        boxes.push_back({outlineOf(wedge.box), qtText(wedge.box.name), wedge.cut.cut != chart::WedgeCut::none ? BoxLook::ok : BoxLook::notOk});
    }
    if (boxes.empty()) {
        return;
    }
    paintWedgeBoxes(painter, boxes, [this](QPointF p) { return surfacePosition(*surface_, p); });
}

bool WedgeFinder::eventFilter(QObject* watched, QEvent* event) {
    if (watched != surface_) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::Resize:
            // The overlay has no layout to resize it, so its rectangle is copied from the surface,
            // and raising it keeps it above the surface's other children. The event itself still
            // goes on to the surface.
            overlay_->setGeometry(surface_->rect());
            overlay_->raise();
            break;
        case QEvent::ToolTip: {
            const auto* help = static_cast<QHelpEvent*>(event);
            const int index = wedgeAt(surface_->picturePosition(help->pos()));
            if (index >= 0) {
                QToolTip::showText(help->globalPos(), toolTipOf(wedges()[static_cast<std::size_t>(index)]), surface_);
            } else {
                QToolTip::hideText();
            }
            // Consumed whether or not a box was hit, so the surface shows no tip of its own.
            return true;
        }
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Only remembers the box under a left press; -1 stands for another button, a running
            // operation or a miss. The press is not consumed, so a drag that starts on a box can
            // still become an ordinary selection.
            pressedWedge_ = mouse->button() == Qt::LeftButton && !busy()
                                ? wedgeAt(surface_->picturePosition(mouse->position()))
                                : -1;
            pressedAt_ = mouse->position();
            break;
        }
        case QEvent::MouseButtonRelease: {
            // A press and release on the same box, without a drag in between, chooses the box; a drag
            // stays the user's own selection.
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int pressed = pressedWedge_;
            // Cleared before anything else can return, so one press can choose a box at most once.
            pressedWedge_ = -1;
            // Manhattan length adds both distances: a move of 3 right and 4 down counts as 7,
            // which is still a click where the drag distance is 10.
            const bool still = (mouse->position() - pressedAt_).manhattanLength() <= QApplication::startDragDistance();
            if (pressed >= 0 && still && wedgeAt(surface_->picturePosition(mouse->position())) == pressed) {
                chooseWedge(pressed);
                // Consuming the release keeps the surface from handling it after chooseWedge has
                // set the selection.
                return true;
            }
            break;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace lumik::gui
