/*
 * Reads a JPEG row by row through the image library, so that its pixels reach the tiles without
 * one whole decode. Opening fixes the size and depth in the header, and later decodes must agree
 * with it. Each full pass runs from startPass to finishPass and uses up one row handle, while a
 * sketch is a separate, reduced decode to greys with a handle of its own. Failure to open gives
 * null, and a failed start or sketch gives false.
 */
#include "core/picture/banded_photograph.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "core/picture/jpeg_intake.h"
#include "core/picture/photo_intake.h"
#include "core/raster/luma.h"

namespace lumik {
namespace {

// The library's routines for reading a JPEG's rows one by one, or null.
const ImgctlRoutines* rowReading() {
    const ImgctlRoutines& imgctl = imgctlLibrary();
    // The three are needed as a set; the scaled open is left out here, so a library without it can
    // still run full passes.
    return imgctl.jpgRowsOpen != nullptr && imgctl.jpgRowsNext != nullptr && imgctl.jpgRowsClose != nullptr ? &imgctl
                                                                                                           : nullptr;
}

}  // namespace

std::unique_ptr<BandedPhotograph> BandedPhotograph::open(const std::string& path) {
    // Exceptions end as null, like a photograph of an unsuitable kind. On an early return the
    // destructor closes rows that were already opened.
    try {
        if (photoKind(path) != PhotoKind::jpeg || rowReading() == nullptr) return nullptr;
        std::unique_ptr<BandedPhotograph> photograph(new BandedPhotograph);
        photograph->path_ = path;
        ImgctlRowsInfo info{};
        photograph->rows_ = rowReading()->jpgRowsOpen(path.c_str(), &info, nullptr, 0);
        if (photograph->rows_ == nullptr || (info.bitCount != 24 && info.bitCount != 8)) return nullptr;
        // The header of the whole decode's buffer file, refused where its mapping would refuse it.
        photograph->header_ = bufferHeader(info.width, info.height, info.bitCount);
        photograph->tiles_ = std::make_unique<PictureTiles>(static_cast<int>(info.width), static_cast<int>(info.height),
                                                            info.bitCount / 8);
        return photograph;
    } catch (...) {
        return nullptr;
    }
}

BandedPhotograph::~BandedPhotograph() { closeRows(); }

bool BandedPhotograph::large() const {
    // Both factors are widened before multiplying: 50000 rows of 150000 bytes make 7.5 billion,
    // more than 32 bits hold.
    return static_cast<std::uint64_t>(rowStride(header_.width, header_.bitCount)) *
               static_cast<std::uint64_t>(header_.height) >
           wholeDecodeUpTo;
}

void BandedPhotograph::closeRows() {
    // Clearing the pointer makes a second call harmless, and it is also what tells startPass to
    // open the file again.
    if (rows_ != nullptr) {
        rowReading()->jpgRowsClose(rows_);
        rows_ = nullptr;
    }
}

bool BandedPhotograph::startPass() {
    // The first pass reads the rows opened to tell the size; every later one opens the file again.
    if (rows_ == nullptr) {
        ImgctlRowsInfo info{};
        rows_ = rowReading()->jpgRowsOpen(path_.c_str(), &info, nullptr, 0);
        if (rows_ == nullptr) return false;
        // The file may have changed since it was first opened, and the tiles were built for the
        // header's size and depth, so a differing decode is refused before any row reaches them.
        if (static_cast<std::int32_t>(info.width) != header_.width ||
            static_cast<std::int32_t>(info.height) != header_.height || info.bitCount != header_.bitCount) {
            closeRows();
            return false;
        }
    }
    ++passes_;
    // The callback captures the bare handle, so it may be called only until closeRows; the handle
    // has to stay open for the whole pass.
    ImgctlRows* rows = rows_;
    tiles_->startPass([rows](std::uint8_t* pixels) { return rowReading()->jpgRowsNext(rows, pixels) != 0; });
    return true;
}

bool BandedPhotograph::sketch() {
    try {
        return decodeSketch();
    } catch (...) {
        return false;
    }
}

bool BandedPhotograph::decodeSketch() {
    const ImgctlRoutines* reading = rowReading();
    if (reading == nullptr || imgctlLibrary().jpgRowsOpenScaled == nullptr) return false;
    ImgctlRowsInfo info{};
    // This handle is separate from rows_, so a sketch does not move the position of a running
    // pass, and it is closed on every way out.
    const std::unique_ptr<ImgctlRows, void (*)(ImgctlRows*)> rows(
        imgctlLibrary().jpgRowsOpenScaled(path_.c_str(), sketchScale, &info, nullptr, 0), reading->jpgRowsClose);
    const auto scaled = [](std::int32_t side) {
        // Rounds up, so that a partly filled last block still counts: at a scale of 8, a side of
        // 1001 gives 126.
        return (static_cast<std::uint32_t>(side) + sketchScale - 1) / sketchScale;
    };
    if (rows == nullptr || info.width != scaled(header_.width) || info.height != scaled(header_.height) ||
        info.bitCount != header_.bitCount) {
        return false;
    }
    const int width = static_cast<int>(info.width);
    const int height = static_cast<int>(info.height);
    const int pixelBytes = info.bitCount / 8;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(pixelBytes));
    std::vector<float> row(static_cast<std::size_t>(width));
    std::vector<std::uint8_t> greys(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        if (reading->jpgRowsNext(rows.get(), pixels.data()) == 0) return false;
        locatingGreyRow(pixels.data(), width, pixelBytes, 2, 1, 0, row.data());
        // Clamping comes before the narrowing cast: a grey of 255.6 rounds to 256, which would
        // otherwise wrap to 0.
        std::transform(row.begin(), row.end(), greys.begin() + static_cast<std::ptrdiff_t>(y) * width,
                       [](float grey) { return static_cast<std::uint8_t>(std::clamp(std::lround(grey), 0L, 255L)); });
    }
    // The tiles get the sketch only after its last row was read, so a decode that breaks off hands
    // them nothing.
    tiles_->takeSketch(sketchShift, width, height, std::move(greys));
    ++sketches_;
    return true;
}

bool BandedPhotograph::finishPass() {
    // The tiles end their pass first, while the handle behind their callback is still open.
    const bool whole = tiles_->finishPass();
    closeRows();
    return whole;
}

}  // namespace lumik
