/*
 * Turns one photograph into the chart line, wedge lines, facts and annotated picture that a series
 * keeps, and expands folders into the photographs to read. A reading goes from the content's kind
 * to pixels, decoded in memory or mapped from a BMP, then to a trimming source opened in a
 * session, and on to chart::readChart, whose result becomes lines and a drawing. Pixels, session
 * and work folder are locals of that one call, so their order of declaration sets how long each
 * lasts. A refusal or a Cancel returns early with no photograph set.
 */
#include "report/series_reading.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>

#include "core/chart/chart_reading.h"
#include "core/shell/run_in_order.h"
#include "core/picture/bmp_reader.h"
#include "core/picture/mapped_picture.h"
#include "core/picture/photo_intake.h"
#include "core/session/session.h"
#include "core/shell/recording_host.h"
#include "core/shell/work_folder.h"
#include "core/trimming/trim_open.h"
#include "report/chart_annotation.h"
#include "report/reading_lines.h"

namespace lumik::report {
namespace {

// The trimming window's open played without a screen: the photograph's size is its header's.
class OpeningHost : public RecordingHost {
public:
    using RecordingHost::RecordingHost;
    PictureSize showPhotograph(const std::string& path) override { return laidOutSize(path); }
};

// A folder of the reading's own, taken away with what it holds when the reading ends.
class OwnFolder {
public:
    // Takes the first of series-0 to series-999 that it creates itself. create_directory returns
    // false without an error for a directory that is already there, so the next number is tried
    // and a folder in use is not shared. An error ends the search at once. On failure path_ stays
    // empty, which is what the caller tests.
    explicit OwnFolder(const std::string& inside) {
        std::error_code failed;
        for (int n = 0; n < 1000; ++n) {
            const std::filesystem::path candidate = std::filesystem::path(inside) / ("series-" + std::to_string(n));
            if (std::filesystem::create_directory(candidate, failed)) {
                path_ = candidate.string();
                return;
            }
            if (failed) return;
        }
    }
    // The empty test keeps a failed construction from removing anything; the error code keeps a
    // failed removal from being thrown out of a destructor.
    ~OwnFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // A copy's destructor would remove the folder while the first owner still works in it.
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Leaves photograph empty and cancelled false, which together mark a refusal.
SeriesReading refused(MessageKey refusal, std::string reason) {
    SeriesReading reading;
    reading.refusal = refusal;
    reading.reason = std::move(reason);
    return reading;
}

}  // namespace

// Declares the work folder first so that it is destroyed last, after the pixels, session and host
// that were set up with its path.
SeriesReading readSeriesPhotograph(const Catalogue& catalogue, const std::string& photo, const std::string& workFolder,
                                   const std::vector<std::string>& names, ProgressPort& progress, ShellState& shell) {
    const OwnFolder work(workFolder);
    if (work.path().empty()) return refused(MessageKey::msgWorkFolder, "no folder for the reading in " + workFolder);
    // The kind comes from the content, as the trimming window's open takes it.
    const PhotoKind kind = takenKind(photo);
    if (kind == PhotoKind::unreadable) return refused(MessageKey::msgOpenAborted, unreadableFileReason(photo));
    if (kind == PhotoKind::unknown) return refused(MessageKey::msgUnknownPhoto, {});
    // A photograph that needs decoding is decoded into memory and read in place there, as lumik chart
    // reads it (the name of the buffer file it would have had is the name its cuts are shown under); a
    // BMP is mapped as it is.
    std::string bmpPath = photo;
    // Both stand outside the try block because the picture source taken from one of them is used
    // until the function ends. Just one gets filled, chosen by the photograph's kind.
    DecodedPhotograph decoded;
    MappedPicture mapped;
    try {
        if (needsConversion(kind)) {
            bmpPath = (std::filesystem::path(work.path()) / "series.bmp").string();
            std::string diagnostic;
            decoded = DecodedPhotograph::decode(photo, diagnostic);
            if (!decoded.decoded()) return refused(conversionTrouble(kind), diagnostic);
        } else {
            mapped = MappedPicture::open(bmpPath);
        }
    } catch (const std::exception& failure) {
        return refused(MessageKey::msgOpenAborted, failure.what());
    }
    // A failed decoding has already returned above, so an undecoded photograph here is a BMP, and
    // its refusal comes from the mapping.
    if (!decoded.decoded() && !mapped.accepted()) return refused(mapped.refusal(), mapped.detail());
    const PictureSource source = decoded.decoded() ? decoded.pictureSource() : mapped.pictureSource();
    // The drags are cut from the photograph as the trimming window cuts an opened one.
    Session opened(catalogue);
    setBufferPaths(opened.shell, work.path());
    OpeningHost openedWindows(catalogue);
    Host openedHost = openedWindows.host();
    if (decoded.decoded()) {
        openHeldTrimSource(opened, openedHost, bmpPath, decoded.header(), decoded.rows());
    } else if (!openTrimSource(opened, openedHost, bmpPath)) {
        return refused(MessageKey::msgOpenAborted, {});
    }
    const chart::CutSource cut{opened.trimSource, openedWindows.trimFileName, std::to_string(source.height), work.path()};
    chart::ChartRequest request;
    request.wedgeNames = names;
    // The cuts run on every core while the calling thread moves the bar and takes Cancel.
    request.jobs = jobsFor(0);
    request.watched = true;
    const chart::ChartReading reading = chart::readChart(catalogue, cut, source, request, progress, shell);
    SeriesReading read;
    // What was read before the Cancel is dropped. The refusal field still holds its default
    // msgOpenAborted then, so a caller has to test cancelled before it reports a refusal.
    if (reading.cancelled) {
        read.cancelled = true;
        return read;
    }
    SeriesPhotograph photograph;
    photograph.chart = chartLine(catalogue, photo, reading, names);
    if (kind == PhotoKind::raw) photograph.chart["rawDemosaic"] = rawDemosaicName(defaultRawDemosaic);
    addShapeReason(catalogue, reading.location, photograph.chart);
    std::vector<AnnotatedWedge> drawn;
    // One pass fills both lists, so the drawing and the kept lines follow the same wedge order.
    // The line's value is used before its JSON is moved out.
    for (const chart::ChartWedge& wedge : reading.wedges) {
        WedgeLine line = wedgeLine(catalogue, photo, wedge);
        drawn.push_back(annotatedWedge(catalogue, wedge, line.value));
        photograph.wedges.push_back(std::move(line.json));
    }
    const std::string headline = reading.location.found ? chartHeadline(catalogue, reading.location, source.height)
                                                        : std::string(catalogue.text(MessageKey::chartNotFound));
    ChartPicture picture(
        source.width, source.height,
        [&source](int y, std::uint8_t* r, std::uint8_t* g, std::uint8_t* b) { source.colourRow(y, r, g, b); },
        reportPictureWidth);
    photograph.picture = picture.png(drawn, headline, reportPictureWidth);
    photograph.facts = readExif(photo);
    read.photograph = std::move(photograph);
    return read;
}

std::vector<std::string> seriesPhotographs(const std::vector<std::string>& named, std::vector<std::string>& empty) {
    namespace fs = std::filesystem;
    std::vector<std::string> photos;
    for (const std::string& entry : named) {
        std::error_code failed;
        if (!fs::is_directory(entry, failed)) {
            photos.push_back(entry);
            continue;
        }
        std::vector<std::string> inside;
        for (const fs::directory_entry& file : fs::directory_iterator(entry, failed)) {
            std::error_code odd;
            if (!file.is_regular_file(odd)) continue;
            const PhotoKind kind = photoKind(file.path().string());
            if (kind == PhotoKind::bmp || needsConversion(kind)) inside.push_back(file.path().string());
        }
        // Names compare byte by byte, not by number: 10.bmp comes before 9.bmp, and capitals
        // before small letters.
        std::sort(inside.begin(), inside.end(), [](const std::string& a, const std::string& b) {
            return fs::path(a).filename().string() < fs::path(b).filename().string();
        });
        // A folder that could not be opened gives no entries either, so it is named here as well.
        if (inside.empty()) empty.push_back(entry);
        photos.insert(photos.end(), inside.begin(), inside.end());
    }
    return photos;
}

}  // namespace lumik::report
