/*
 * Reads a set of photographs one after another and hands the results to a window listing them,
 * from which a row leads back to the trimming window. The path runs from the file dialog through a
 * flat list of photographs to one reading call for each, which works in a temporary folder and
 * reports to an adapter that fits its progress into the series' bar. Reading runs inside an
 * operation guard, and the entry points turn back while the shell says an operation is running.
 * Cancelling, a refused photograph and an exception end differently: the first two keep what was
 * read before, the last drops the whole series.
 */
#include "gui/trimming/series_commands.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "core/chart/chart_model.h"
#include "core/shell/row_loop.h"
#include "core/shell/work_folder.h"
#include "gui/chart/series_window.h"
#include "gui/shell/dialogs.h"
#include "gui/shell/qt_texts.h"
#include "gui/trimming/trimming_window.h"
#include "gui/trimming/wedge_finder.h"
#include "report/series_reading.h"

namespace lumik::gui {
namespace {

// The bar of one photograph's reading as its stretch of the series' bar; the series' dialog stays up
// between the photographs.
class SeriesBar : public ProgressPort {
public:
    // The index counts from 0. A count of 0 is raised to 1, so that setProgressValue never divides
    // by zero.
    SeriesBar(ProgressPort& outer, std::size_t index, std::size_t count)
        : outer_(outer), index_(static_cast<double>(index)), count_(static_cast<double>(std::max<std::size_t>(count, 1))) {}
    void setProgressMaximum(int maximum) override { maximum_ = std::max(maximum, 1); }
    // The value becomes a fraction held between 0 and 1, so a reading cannot run into its
    // neighbour's stretch. With index 1 of 4 photographs and value 50 of 100, the bar gets 100 *
    // (1 + 0.5) / 4 = 37.5, cut to 37.
    void setProgressValue(int value) override {
        const double part = std::clamp(static_cast<double>(value) / maximum_, 0.0, 1.0);
        outer_.setProgressValue(static_cast<int>(100.0 * (index_ + part) / count_));
    }
    void showProgress() override {}
    void hideProgress() override {}
    void pumpEvents() override { outer_.pumpEvents(); }

private:
    ProgressPort& outer_;
    double index_;
    double count_;
    int maximum_ = 100;
};

// The wedges a series reads: the central six and the corner crosses' arms, as lumik chart --arms.
std::vector<std::string> seriesWedgeNames() {
    std::vector<std::string> names;
    for (const char* name : chart::centralWedgeNames()) {
        names.emplace_back(name);
    }
    // The central wedges are already in the list by name, so they are passed over here and no
    // wedge is read twice.
    for (const chart::ModelWedge& wedge : chart::chartModel().wedges) {
        if (!wedge.central) {
            names.push_back(wedge.name);
        }
    }
    return names;
}

}  // namespace

// The form is the parent, so this object goes with it and the references it holds to the form are
// not used after that.
SeriesCommands::SeriesCommands(Form3& form, Session& session, Host& host, Dialogs& dialogs)
    : QObject(&form), form_(form), session_(session), host_(host), dialogs_(dialogs) {
    setObjectName(QStringLiteral("seriesCommands"));
    const Catalogue& c = session.catalogue;
    openSeriesAction = form.ImageFile->addAction(qtText(c, MessageKey::seriesOpenMenu), this, [this] { openSeries(); });
    openSeriesAction->setObjectName(QStringLiteral("openSeries"));
    saveReportAction = form.ImageFile->addAction(qtText(c, MessageKey::seriesSaveReportMenu), this, [this] {
        if (SeriesWindow* window = seriesWindow()) {
            window->saveReport();
        }
    });
    saveReportAction->setObjectName(QStringLiteral("saveReport"));
    // The entries are set afresh at each opening of the menu. window_ is a QPointer and reads null
    // once the series window is destroyed, which turns the report entry off without further
    // bookkeeping.
    connect(form.ImageFile, &QMenu::aboutToShow, this, [this] {
        openSeriesAction->setEnabled(!busy());
        saveReportAction->setEnabled(window_ != nullptr && !busy());
    });
}

void SeriesCommands::openSeries() {
    if (busy()) {
        return;
    }
    const Catalogue& c = session_.catalogue;
    const QStringList chosen = dialogs_.openSeries(&form_, qtText(c, MessageKey::seriesOpenTitle),
                                                   qtFileFilter(c.text(MessageKey::openTrimFilter)), lastPath_);
    // A cancelled dialog is no error: nothing changes and nothing is said.
    if (chosen.isEmpty()) {
        return;
    }
    lastPath_ = chosen.constFirst();
    readSeries(chosen);
}

void SeriesCommands::readSeries(const QStringList& named) {
    // Checked here as well as in openSeries, because readSeries can be called directly with a list
    // of names.
    if (busy()) {
        return;
    }
    const Catalogue& c = session_.catalogue;
    std::vector<std::string> entries;
    for (const QString& entry : named) {
        entries.push_back(entry.toStdString());
    }
    std::vector<std::string> empty;
    // Folders that hold no photograph come back in the second list; each gets its own message, and
    // the rest of the series still goes on.
    const std::vector<std::string> photos = report::seriesPhotographs(entries, empty);
    for (const std::string& folder : empty) {
        dialogs_.message(&form_, qtText(report::filledText(c.text(MessageKey::reportNoPhotograph), {folder})));
    }
    if (photos.empty()) {
        return;
    }
    // Each photograph's conversion and cuts go into a folder of the work folder, gone when it ends.
    const std::filesystem::path workFolder = std::filesystem::path(session_.shell.trimmedPicturePath).parent_path();
    QTemporaryDir work(QString::fromStdString((workFolder / "series-XXXXXX").string()));
    if (!work.isValid()) {
        host_.dialogs.diagnose("Open a series: no folder for the readings in " + workFolder.string());
        host_.dialogs.showMessage(c.text(MessageKey::msgWorkFolder));
        return;
    }
    const std::string workPath = work.path().toStdString();
    // Paired with forgetWorkItem below. A std::exception from the readings is caught in between,
    // so that call is still reached after a failure.
    addWorkItem(session_.shell, workPath);
    const std::vector<std::string> names = seriesWedgeNames();
    std::vector<report::SeriesPhotograph> series;
    QStringList notRead;
    bool failed = false;
    {
        // The inner block ends the guard before the closing messages and the new window, whose
        // rows call openPhotograph, which refuses while an operation runs.
        OperationGuard operation(session_.shell);
        ProgressPort& progress = host_.progress;
        progress.setProgressMaximum(100);
        progress.setProgressValue(0);
        progress.showProgress();
        try {
            for (std::size_t i = 0; i < photos.size(); ++i) {
                // A Cancel between two photographs: those read before stay.
                if (rowDone(session_.shell, progress, static_cast<int>(100.0 * static_cast<double>(i) / static_cast<double>(photos.size())))) {
                    break;
                }
                // A value of 0 here gives the percentage just passed to rowDone, so the bar does
                // not jump: with 3 photographs they start at 0, 33 and 66.
                SeriesBar bar(progress, i, photos.size());
                report::SeriesReading reading =
                    report::readSeriesPhotograph(c, photos[i], workPath, names, bar, session_.shell);
                // The photograph being read is dropped, since only whole readings are added to the
                // series.
                if (reading.cancelled) {
                    break;
                }
                // A refusal costs just this photograph. Its message is collected for the user,
                // while the detailed reason goes to the diagnostics only.
                if (!reading.photograph) {
                    const QString name = QFileInfo(qtText(photos[i])).fileName();
                    notRead << name + QStringLiteral(": ") + qtText(c, reading.refusal);
                    if (!reading.reason.empty()) {
                        host_.dialogs.diagnose(photos[i] + ": " + reading.reason);
                    }
                    continue;
                }
                series.push_back(std::move(*reading.photograph));
            }
        } catch (const std::exception& failure) {
            // An exception gives up the series, including photographs already read; a series
            // window from before stays as it is.
            session_.shell.fileSlot.close();
            host_.dialogs.diagnose(std::string("Open a series failed: ") + failure.what());
            failed = true;
        }
        progress.hideProgress();
    }
    forgetWorkItem(session_.shell, workPath);
    if (failed) {
        host_.dialogs.showMessage(c.text(MessageKey::error));
        return;
    }
    if (!notRead.isEmpty()) {
        dialogs_.message(&form_, qtText(c, MessageKey::seriesNotRead) + QLatin1Char('\n') + notRead.join(QLatin1Char('\n')));
    }
    if (series.empty()) {
        // An empty series without refusals means a cancel, which needs no message. If all were
        // refused, the list of them has been shown and the next message follows it.
        if (notRead.isEmpty()) {
            return;  // cancelled before the first photograph was whole
        }
        dialogs_.message(&form_, qtText(c, MessageKey::seriesNothingRead));
        return;
    }
    // The earlier window is closed only now, when there is a new series to take its place.
    if (window_ != nullptr) {
        window_->close();
    }
    window_ = new SeriesWindow(c, dialogs_, std::move(series), [this](const std::string& photo) { openPhotograph(photo); },
                               &form_);
    window_->show();
}

SeriesWindow* SeriesCommands::seriesWindow() const { return window_; }

// Returns what the wedge search returns, and also false when the form has no finder, although the
// photograph is then open.
bool SeriesCommands::openPhotograph(const std::string& photo) {
    if (busy()) {
        return false;
    }
    const QString path = qtText(photo);
    form_.openChosen(path);
    // A photograph that did not open leaves the one before on the screen: its wedges are not looked for.
    if (QFileInfo(form_.origin().photograph) != QFileInfo(path)) {
        return false;
    }
    auto* finder = form_.findChild<WedgeFinder*>();
    if (finder == nullptr) {
        return false;
    }
    // The double-click left the series window in front, so the trimming window is brought forward
    // before the search.
    form_.window()->raise();
    form_.window()->activateWindow();
    return finder->findWedges();
}

}  // namespace lumik::gui
