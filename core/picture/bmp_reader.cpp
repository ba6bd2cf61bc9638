#include "core/picture/bmp_reader.h"

#include <vector>

#include "core/numeric/numeric.h"
#include "core/shell/row_loop.h"

namespace lumik {
namespace {

constexpr std::int32_t grey128 = 0x00808080;
constexpr std::int32_t grey255 = 0x00FFFFFF;
constexpr std::int32_t largestSide = 32768;

HeaderVerdict reject(MessageKey message, std::string detail) { return {false, message, std::move(detail)}; }

}  // namespace

HeaderVerdict checkBmpHeader(BinaryFile& file, BmpHeader& header) {
    char signature[2] = {0, 0};
    file.seek(0);
    const std::size_t got = file.readSome(signature, 2);
    header.signature.assign(signature, got);
    if (header.signature != "BM") {
        return reject(MessageKey::msgNotBmp, "the file starts with \"" + header.signature + "\", not \"BM\"");
    }
    header.compression = file.readI32At(30);
    if (header.compression != 0) {
        return reject(MessageKey::msgCompressed,
                      "header compression " + std::to_string(header.compression) + "; only 0 (none) is allowed");
    }
    header.bitCount = file.readI16At(28);
    if (header.bitCount == 8) {
        header.infoSize = file.readI32At(14);
        const std::int64_t palette = 14 + static_cast<std::int64_t>(header.infoSize);
        header.paletteEntry0 = file.readI32At(palette);
        header.paletteEntry128 = file.readI32At(palette + 512);
        header.paletteEntry255 = file.readI32At(palette + 1020);
        if (header.paletteEntry0 != 0 || header.paletteEntry128 != grey128 || header.paletteEntry255 != grey255) {
            return reject(MessageKey::msgDepth, "8-bit palette is not grey at entries 0, 128 and 255");
        }
    } else if (header.bitCount != 24) {
        return reject(MessageKey::msgDepth,
                      "header bit count " + std::to_string(header.bitCount) + "; only 24 or 8 are allowed");
    }
    header.dataOffset = file.readI32At(10);
    header.width = file.readI32At(18);
    header.height = file.readI32At(22);
    return {true, MessageKey::msgNotBmp, {}};
}

bool readBmpHeader(Session& session, DialogPort& dialogs, const std::string& path, BmpHeader& header) {
    FileSlot& slot = session.shell.fileSlot;
    slot.close();
    slot.file.emplace(path, BinaryFile::Mode::read);
    HeaderVerdict verdict;
    try {
        verdict = checkBmpHeader(*slot.file, header);
    } catch (...) {
        slot.close();
        throw;
    }
    if (!verdict.accepted) {
        dialogs.diagnose(path + ": " + verdict.detail);
        dialogs.showMessage(session.catalogue.text(verdict.message));
        slot.close();
        return false;
    }
    return true;
}

void checkPixelData(const BmpHeader& header, std::int64_t fileSize) {
    const std::string size = std::to_string(header.width) + " x " + std::to_string(header.height);
    if (header.width <= 0 || header.height <= 0) {
        throw FileError("header claims a " + size + " picture; width and height must be at least 1 (rows stored "
                        "top-down are not supported)");
    }
    if (header.width > largestSide || header.height > largestSide) {
        throw FileError("header claims a " + size + " picture; at most 32768 pixels on a side are allowed");
    }
    if (header.dataOffset < 0 || header.dataOffset >= fileSize) {
        throw FileError("header puts the pixel data at byte " + std::to_string(header.dataOffset) + " of a " +
                        std::to_string(fileSize) + " byte file");
    }
    const std::int64_t stride = rowStride(header.width, header.bitCount);
    const std::int64_t lastRowBytes = static_cast<std::int64_t>(header.width) * (header.bitCount / 8);
    const std::int64_t needed = static_cast<std::int64_t>(header.dataOffset) +
                                stride * (static_cast<std::int64_t>(header.height) - 1) + lastRowBytes;
    if (needed > fileSize) {
        throw FileError("header claims a " + size + " " + std::to_string(header.bitCount) + "-bit picture of " +
                        std::to_string(needed - header.dataOffset) + " pixel bytes at byte " +
                        std::to_string(header.dataOffset) + ", but the file holds " + std::to_string(fileSize) +
                        " bytes");
    }
}

Acquisition acquirePicture(Session& session, Host& host) {
    PictureState& picture = session.picture;
    host.measuring.setStatus(MessageKey::statusAcquiring);
    if (session.shell.abortRequested == 1) {
        session.shell.abortRequested = 0;
    }
    host.measuring.clearDrawing();

    BmpHeader header = picture.pictureHeader;
    if (!readBmpHeader(session, host.dialogs, picture.picturePath, header)) {
        return Acquisition::rejected;
    }
    SlotGuard guard(session.shell.fileSlot);
    BinaryFile& file = *session.shell.fileSlot.file;
    checkPixelData(header, file.size());

    const int width = header.width;
    const int height = header.height;
    picture.pictureHeader = header;
    picture.planeRed.reset(width, height);
    picture.planeGreen.reset(width, height);
    picture.planeBlue.reset(width, height);
    picture.lastColumn = checked16(width - 1);
    picture.lastRow = checked16(height - 1);

    file.seek(header.dataOffset);
    const int bytesPerPixel = header.bitCount / 8;
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
    const std::size_t stride = static_cast<std::size_t>(rowStride(width, header.bitCount));
    std::vector<std::uint8_t> row(stride);

    host.progress.setProgressMaximum(picture.lastRow);
    host.progress.showProgress();
    MessageKey finish = MessageKey::statusAcquired;
    try {
        // Rows are stored bottom-up: the first stored row is the bottom row of the picture.
        for (int y = picture.lastRow; y >= 0; --y) {
            // The last stored row may lack its padding.
            file.read(row.data(), y == 0 ? pixelBytes : stride);
            std::uint8_t* redRow = picture.planeRed.rowData(y);
            std::uint8_t* greenRow = picture.planeGreen.rowData(y);
            std::uint8_t* blueRow = picture.planeBlue.rowData(y);
            if (bytesPerPixel == 3) {
                const std::uint8_t* source = row.data();
                for (int x = 0; x < width; ++x, source += 3) {
                    blueRow[x] = source[0];
                    greenRow[x] = source[1];
                    redRow[x] = source[2];
                }
            } else {
                for (int x = 0; x < width; ++x) {
                    redRow[x] = greenRow[x] = blueRow[x] = row[static_cast<std::size_t>(x)];
                }
            }
            if (rowDone(session, host.progress, picture.lastRow - y)) {
                finish = MessageKey::aborted;
                break;
            }
        }
    } catch (...) {
        session.shell.fileSlot.close();
        host.progress.hideProgress();
        throw;
    }
    session.shell.fileSlot.close();
    host.progress.hideProgress();
    host.measuring.setStatus(finish);
    return finish == MessageKey::aborted ? Acquisition::aborted : Acquisition::acquired;
}

}  // namespace lumik
