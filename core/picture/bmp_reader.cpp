/*
 * Checks a BMP file's header, compares the picture it claims with the file's length, and splits
 * the stored rows into three byte planes. The order matters: checkBmpHeader fills the header
 * fields, checkPixelData then judges size and offset, and readPixelRows relies on both when it
 * sizes its buffers. readBmpPicture runs this chain on a file of its own, while acquirePicture
 * runs it through the session's file slot with progress and cancelling. An unwanted format comes
 * back as a HeaderVerdict with a message; a file that is too short or contradicts its header
 * throws FileError.
 */
#include "core/picture/bmp_reader.h"

#include <algorithm>
#include <array>
#include <limits>
#include <cstring>
#include <functional>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "core/numeric/numeric.h"
#include "core/shell/row_loop.h"
#include "format/bmp_layout.h"

namespace lumik {
namespace {

// A palette entry is four bytes: blue, green, red and a reserved one. The zero top byte here means
// that the reserved byte has to be zero as well.
constexpr std::int32_t grey128 = 0x00808080;
constexpr std::int32_t grey255 = 0x00FFFFFF;

// Rows are read in blocks small enough to stay in the cache while they are split into the planes.
constexpr std::size_t readBlockBytes = std::size_t{512} << 10;

#if defined(__x86_64__) || defined(__i386__)
// Which of 48 blue-green-red bytes (three 16-byte words) each of 16 bytes of a plane takes:
// plane byte i of channel c is stored byte 3 i + c, found in word (3 i + c) / 16; -128 elsewhere.
struct SplitMasks {
    // For green (c = 1), plane byte 5 is stored byte 16, so lanes[1][1][5] is 0 while
    // lanes[1][0][5] and lanes[1][2][5] are -128. _mm_load_si128 needs the 16-byte alignment.
    alignas(16) std::int8_t lanes[3][3][16] = {};
    constexpr SplitMasks() {
        for (int channel = 0; channel < 3; ++channel) {
            for (int word = 0; word < 3; ++word) {
                for (int i = 0; i < 16; ++i) {
                    const int stored = 3 * i + channel;
                    lanes[channel][word][i] = static_cast<std::int8_t>(stored / 16 == word ? stored % 16 : -128);
                }
            }
        }
    }
};
constexpr SplitMasks splitMasks;

// Sixteen pixels at a time with byte shuffles; returns how many pixels it split.
__attribute__((target("ssse3"))) std::size_t splitWithShuffles(const std::uint8_t* source, std::size_t count,
                                                              std::uint8_t* red, std::uint8_t* green,
                                                              std::uint8_t* blue) {
    // The order follows the stored bytes, blue first, so that the channel index here matches the
    // one in splitMasks.
    std::uint8_t* planes[3] = {blue, green, red};
    __m128i masks[3][3];
    for (int channel = 0; channel < 3; ++channel) {
        for (int word = 0; word < 3; ++word) {
            masks[channel][word] = _mm_load_si128(reinterpret_cast<const __m128i*>(splitMasks.lanes[channel][word]));
        }
    }
    std::size_t x = 0;
    // Only full groups of 16 pixels are taken, which keeps the three loads inside the row's
    // pixels. With a count of 50 the loop splits 48 and leaves 2 to the caller.
    for (; x + 16 <= count; x += 16, source += 48) {
        const __m128i words[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(source)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 32))};
        for (int channel = 0; channel < 3; ++channel) {
            // The shuffle writes zero where the mask byte is negative. Each plane byte is
            // therefore picked from exactly one of the three words, and OR joins them without
            // mixing values.
            const __m128i plane = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(words[0], masks[channel][0]),
                                                            _mm_shuffle_epi8(words[1], masks[channel][1])),
                                               _mm_shuffle_epi8(words[2], masks[channel][2]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[channel] + x), plane);
        }
    }
    return x;
}
#endif

// One stored row into the three plane rows: blue, green, red bytes (24-bit), or one grey byte (8-bit)
// into the one plane that serves all three colours.
void splitRow(const std::uint8_t* source, int width, int bitCount, std::uint8_t* red, std::uint8_t* green,
              std::uint8_t* blue) {
    const auto count = static_cast<std::size_t>(width);
    // The stored index is taken as the grey level without a palette lookup. Green and blue are not
    // written, because readPixelRows lets those planes share the red plane's cells.
    if (bitCount == 8) {
        std::memcpy(red, source, count);
        return;
    }
    std::size_t x = 0;
#if defined(__x86_64__) || defined(__i386__)
    // The processor is asked at run time because splitWithShuffles is compiled for SSSE3 whatever
    // the rest of the build targets. Without SSSE3, x stays 0 and the loop below does the whole
    // row.
    if (__builtin_cpu_supports("ssse3")) {
        x = splitWithShuffles(source, count, red, green, blue);
        // The callee advanced only its own copy of source, so the pointer has to be moved past the
        // pixels already split.
        source += 3 * x;
    }
#endif
    for (; x < count; ++x, source += 3) {
        blue[x] = source[0];
        green[x] = source[1];
        red[x] = source[2];
    }
}

HeaderVerdict reject(MessageKey message, std::string detail) { return {false, message, std::move(detail)}; }

// The digits are filled in from the right, four bits at a time. The value goes through an unsigned
// type so that a negative one shifts in zeros and shows its bit pattern.
std::string hex32(std::int32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text(8, '0');
    auto bits = static_cast<std::uint32_t>(value);
    for (int i = 7; i >= 0; --i, bits >>= 4) text[static_cast<std::size_t>(i)] = digits[bits & 15u];
    return text;
}

// A header field that lies beyond the end of the file is a refusal that says where it was looked for.
void requireField(const BinaryFile& file, std::int64_t offset, int bytes, const std::string& field) {
    // The offset can be negative when a negative info header size is added to the palette
    // position. Offsets built from 32-bit fields cannot wrap in this 64-bit sum.
    if (offset < 0 || offset + bytes > file.size()) {
        throw FileError("the header's " + field + " at byte " + std::to_string(offset) +
                        " lies beyond the end of the " + std::to_string(file.size()) + " byte file");
    }
}

}  // namespace

// The order of the checks decides which refusal is reported: signature, then compression, then
// depth. After the signature, each field is tested against the file's length before it is read, so
// a short file throws instead of being refused. Data offset, width and height are only read here;
// checkPixelData judges them.
HeaderVerdict checkBmpHeader(BinaryFile& file, BmpHeader& header) {
    char signature[2] = {0, 0};
    file.seek(0);
    // An empty or one-byte file yields fewer than 2 bytes. Only those are compared, so such a file
    // is refused as not being a BMP instead of throwing.
    const std::size_t got = file.readSome(signature, 2);
    header.signature.assign(signature, got);
    if (header.signature != "BM") {
        return reject(MessageKey::msgNotBmp, "the file starts with \"" + header.signature + "\", not \"BM\"");
    }
    requireField(file, bmp::compressionAt, 4, "compression");
    header.compression = file.readI32At(bmp::compressionAt);
    if (header.compression != 0) {
        return reject(MessageKey::msgCompressed,
                      "header compression " + std::to_string(header.compression) + "; only 0 (none) is allowed");
    }
    requireField(file, bmp::bitCountAt, 2, "bit count");
    header.bitCount = file.readI16At(bmp::bitCountAt);
    // Only an 8-bit file has its info header size and palette entries read; for 24 bits these
    // fields keep whatever the caller's header held.
    if (header.bitCount == 8) {
        requireField(file, bmp::infoSizeAt, 4, "info header size");
        header.infoSize = file.readI32At(bmp::infoSizeAt);
        // The palette follows the info header, whose size the file itself states. A 40-byte info
        // header puts it at byte 14 + 40 = 54.
        const std::int64_t palette = bmp::fileHeaderSize + static_cast<std::int64_t>(header.infoSize);
        requireField(file, palette, 1024, "palette (info header size " + std::to_string(header.infoSize) + ")");
        header.paletteEntry0 = file.readI32At(palette);
        // Entries take four bytes each, so entry 128 starts at 4 x 128 = 512 and entry 255 at
        // 1020, the last four of the 1024 bytes tested above.
        header.paletteEntry128 = file.readI32At(palette + 512);
        header.paletteEntry255 = file.readI32At(palette + 1020);
        if (header.paletteEntry0 != 0 || header.paletteEntry128 != grey128 || header.paletteEntry255 != grey255) {
            return reject(MessageKey::msgDepth, "8-bit palette entries 0, 128 and 255 are " +
                                                    hex32(header.paletteEntry0) + ", " +
                                                    hex32(header.paletteEntry128) + " and " +
                                                    hex32(header.paletteEntry255) +
                                                    "; only 00000000, 00808080 and 00FFFFFF (grey) are allowed");
        }
    } else if (header.bitCount != 24) {
        return reject(MessageKey::msgDepth,
                      "header bit count " + std::to_string(header.bitCount) + "; only 24 or 8 are allowed");
    }
    requireField(file, bmp::dataOffsetAt, 4, "data offset");
    // Width and height stand next to each other, so one test of 8 bytes covers both reads.
    requireField(file, bmp::widthAt, 8, "width and height");
    header.dataOffset = file.readI32At(bmp::dataOffsetAt);
    header.width = file.readI32At(bmp::widthAt);
    header.height = file.readI32At(bmp::heightAt);
    // Callers here read the message only when accepted is false, so the key given with an accepted
    // verdict has no meaning.
    return {true, MessageKey::msgNotBmp, {}};
}

bool readBmpHeader(Session& session, DialogPort& dialogs, const std::string& path, BmpHeader& header) {
    FileSlot& slot = session.shell.fileSlot;
    slot.close();
    slot.file.emplace(path, BinaryFile::Mode::read);
    HeaderVerdict verdict;
    // An exception from the check must not leave the file open in the slot, so it is closed before
    // the error goes on to the caller.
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

void checkPictureSize(const BmpHeader& header) {
    const std::string size = std::to_string(header.width) + " x " + std::to_string(header.height);
    if (header.width <= 0 || header.height <= 0) {
        throw FileError("header claims a " + size + " picture; width and height must be at least 1 (rows stored "
                        "top-down are not supported)");
    }
    // A side of 32768 has the last index 32767, the highest that checked16 lets through when
    // lastColumn and lastRow are set.
    if (header.width > bmp::largestSide || header.height > bmp::largestSide) {
        throw FileError("header claims a " + size + " picture; at most " + std::to_string(bmp::largestSide) +
                        " pixels on a side are allowed");
    }
}

void checkPixelData(const BmpHeader& header, std::int64_t fileSize) {
    checkPictureSize(header);
    const std::string size = std::to_string(header.width) + " x " + std::to_string(header.height);
    // The pixels come after the two headers, and an 8-bit picture's after its palette too; never
    // inside them.
    const std::int64_t headersEnd =
        header.bitCount == 8 ? static_cast<std::int64_t>(bmp::fileHeaderSize) + header.infoSize + bmp::greyPaletteSize
                             : static_cast<std::int64_t>(bmp::headerSize);
    // A negative offset is left out here so that the next test reports it as lying outside the
    // file, not inside the headers.
    if (header.dataOffset >= 0 && header.dataOffset < headersEnd) {
        throw FileError("header puts the pixel data at byte " + std::to_string(header.dataOffset) +
                        ", inside the headers, which end at byte " + std::to_string(headersEnd));
    }
    // An offset at the very end is left to the size check below, which tells more.
    if (header.dataOffset < 0 || header.dataOffset > fileSize) {
        throw FileError("header puts the pixel data at byte " + std::to_string(header.dataOffset) + " of a " +
                        std::to_string(fileSize) + " byte file");
    }
    const std::int64_t stride = rowStride(header.width, header.bitCount);
    const std::int64_t lastRowBytes = static_cast<std::int64_t>(header.width) * (header.bitCount / 8);
    // The last row counts without its padding. A 24-bit picture of 5 x 3 has 15 pixel bytes in a
    // stride of 16, so at offset 54 it needs 54 + 16 x 2 + 15 = 101 bytes. The sum is 64-bit
    // because 32768 x 32768 pixels take about 3.2 billion bytes.
    const std::int64_t needed = static_cast<std::int64_t>(header.dataOffset) +
                                stride * (static_cast<std::int64_t>(header.height) - 1) + lastRowBytes;
    if (needed > fileSize) {
        throw FileError("header claims a " + size + " " + std::to_string(header.bitCount) + "-bit picture of " +
                        std::to_string(needed - header.dataOffset) + " pixel bytes at byte " +
                        std::to_string(header.dataOffset) + ", but the file holds " + std::to_string(fileSize) +
                        " bytes");
    }
}

void readPixelRows(BinaryFile& file, const BmpHeader& header, BytePlane& redPlane, BytePlane& greenPlane,
                   BytePlane& bluePlane, const std::function<bool(int)>& rowRead) {
    const int width = header.width;
    const int height = header.height;
    redPlane.reset(width, height);
    if (header.bitCount == 8) {
        // A grey picture's colours are equal: one plane serves all three.
        greenPlane.shareCells(redPlane);
        bluePlane.shareCells(redPlane);
    } else {
        greenPlane.reset(width, height);
        bluePlane.reset(width, height);
    }
    file.seek(header.dataOffset);
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(header.bitCount / 8);
    const std::size_t stride = static_cast<std::size_t>(rowStride(width, header.bitCount));
    // Whole rows are read a block at a time and split into the planes one by one.
    const auto rowsPerBlock =
        static_cast<int>(std::clamp<std::size_t>(readBlockBytes / stride, 1, static_cast<std::size_t>(height)));
    // A row of 1000 pixels at 24 bits takes 3000 bytes, so 524288 / 3000 gives blocks of 174 rows.
    // A picture with fewer rows caps the block at its own height.
    std::vector<std::uint8_t> block(static_cast<std::size_t>(rowsPerBlock) * stride);
    // Rows are stored bottom-up: the first stored row is the bottom row of the picture.
    int y = height - 1;
    while (y >= 0) {
        const int rows = std::min(rowsPerBlock, y + 1);
        // The last stored row may lack its padding.
        const std::size_t bytes = static_cast<std::size_t>(rows) * stride - (rows == y + 1 ? stride - pixelBytes : 0);
        file.read(block.data(), bytes);
        for (int i = 0; i < rows; ++i, --y) {
            const std::uint8_t* source = block.data() + static_cast<std::size_t>(i) * stride;
            splitRow(source, width, header.bitCount, redPlane.rowData(y), greenPlane.rowData(y), bluePlane.rowData(y));
            // Row y is already filled when it is reported. Stopping here leaves the rows above it
            // unread.
            if (rowRead && rowRead(y)) {
                return;
            }
        }
    }
}

PictureSize laidOutSize(const std::string& path) {
    BinaryFile file(path, BinaryFile::Mode::read);
    std::array<std::uint8_t, bmp::headerSize> head{};
    // Fewer than 54 bytes cannot hold both headers, so the answer is the empty size and not an
    // error.
    if (file.readSome(head.data(), head.size()) != head.size()) {
        return {};
    }
    const bmp::LayoutReading reading = bmp::readLayout(head);
    // The height is compared before it is narrowed, so a row count above 2147483647 gives the
    // empty size instead of a wrapped number.
    if (!reading.laidOut || reading.layout.height > std::numeric_limits<int>::max()) {
        return {};
    }
    return {reading.layout.width, static_cast<int>(reading.layout.height)};
}

PictureReading readBmpPicture(const std::string& path) {
    PictureReading reading;
    BinaryFile file(path, BinaryFile::Mode::read);
    const HeaderVerdict verdict = checkBmpHeader(file, reading.header);
    if (!verdict.accepted) {
        reading.refusal = verdict.message;
        reading.detail = verdict.detail;
        return reading;
    }
    checkPixelData(reading.header, file.size());
    // The empty function means that no row is reported and nothing can stop the reading, so
    // accepted is set only once every row is in.
    readPixelRows(file, reading.header, reading.red, reading.green, reading.blue, {});
    reading.accepted = true;
    return reading;
}

void takePicturePlanes(PictureState& picture, BytePlane redPlane, BytePlane greenPlane, BytePlane bluePlane) {
    BmpHeader header;
    header.signature = "BM";
    header.dataOffset = static_cast<std::int32_t>(bmp::headerSize);
    header.infoSize = static_cast<std::int32_t>(bmp::infoHeaderSize);
    // The size comes from the red plane alone, so the other two must match it. It is read before
    // the planes are moved from below.
    header.width = redPlane.columns();
    header.height = redPlane.rows();
    header.bitCount = 24;
    picture.picturePath.clear();
    picture.pictureHeader = header;
    picture.lastColumn = checked16(header.width - 1);
    picture.lastRow = checked16(header.height - 1);
    picture.planeRed = std::move(redPlane);
    picture.planeGreen = std::move(greenPlane);
    picture.planeBlue = std::move(bluePlane);
}

Acquisition acquirePicture(Session& session, Host& host) {
    PictureState& picture = session.picture;
    host.measuring.setStatus(MessageKey::statusAcquiring);
    // An abort request left from before is cleared before the first row is reported, so that it is
    // not taken for a cancel of this reading.
    if (session.shell.abortRequested == 1) {
        session.shell.abortRequested = 0;
    }
    host.measuring.clearDrawing();

    // The checks work on a copy, so a refused or throwing file leaves the session's header,
    // lastColumn and lastRow as they were. They are replaced only after checkPixelData has passed.
    BmpHeader header = picture.pictureHeader;
    if (!readBmpHeader(session, host.dialogs, picture.picturePath, header)) {
        return Acquisition::rejected;
    }
    // readBmpHeader leaves the file open in the slot when it accepts it, so from here on closing
    // it is up to this method.
    SlotGuard guard(session.shell.fileSlot);
    BinaryFile& file = *session.shell.fileSlot.file;
    checkPixelData(header, file.size());

    picture.pictureHeader = header;
    picture.lastColumn = checked16(header.width - 1);
    picture.lastRow = checked16(header.height - 1);
    host.progress.setProgressMaximum(picture.lastRow);
    host.progress.showProgress();
    MessageKey finish = MessageKey::statusAcquired;
    try {
        readPixelRows(file, header, picture.planeRed, picture.planeGreen, picture.planeBlue, [&](int y) {
            // Rows arrive from the bottom, while progress has to rise. With lastRow 99, y = 99
            // reports 0 and y = 0 reports 99.
            if (rowDone(session, host.progress, picture.lastRow - y)) {
                finish = MessageKey::aborted;
                return true;
            }
            return false;
        });
    } catch (...) {
        // The file is closed and the dialog hidden before the error is passed on, since the lines
        // after the loop are not reached.
        session.shell.fileSlot.close();
        host.progress.hideProgress();
        throw;
    }
    session.shell.fileSlot.close();
    host.progress.hideProgress();
    host.measuring.setStatus(finish);
    // A cancelled reading keeps the new header and size in the session, with the rows read so far
    // in the planes.
    return finish == MessageKey::aborted ? Acquisition::aborted : Acquisition::acquired;
}

}  // namespace lumik
