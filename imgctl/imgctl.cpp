// imgctl over libjpeg-turbo, libpng, libtiff, LibRaw and libheif: JPGtoDIB decodes a JPEG straight into
// the rows of a BMP held in memory (PNGtoDIB, TIFtoDIB, RAWtoDIB and HEIFtoDIB do the same through
// png_decode.cpp, tiff_decode.cpp, raw_decode.cpp and heif_decode.cpp),
// DIBtoBMP writes them out behind a header, DeleteDIB frees them. Decoded pictures live in a handle
// table so that a 32-bit value names them.
#include "imgctl/imgctl.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cinttypes>
#include <csetjmp>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

// jpeglib.h first: jerror.h's list of messages depends on its configuration.
#include <jpeglib.h>
#include <jerror.h>

#include "format/bmp_layout.h"
#include "imgctl/dib.h"
#include "imgctl/picture_limits.h"

namespace imgctl {
namespace {

// libjpeg reports a fatal error through error_exit and a recoverable one through emit_message; both
// come back here by longjmp, so the library never prints or ends the process.
struct Decoding;
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf escape;
    Decoding* decoding = nullptr;
};

// Zero bytes put in front of the marker that ends each arithmetic-coded scan (see PaddedSource).
constexpr std::size_t scanPadding = 64;

// The file's bytes, handed to libjpeg from memory. For an arithmetic-coded file it puts scanPadding
// zero bytes in front of every marker that ends a scan's data. The encoder leaves out the zero bytes
// at the end of a scan and the decoder makes them up once it meets the marker, without a word, as many
// as it wants: a file whose data breaks off would decode into a picture of made-up data. With the
// zeros in the file's place, a whole scan never reaches its marker, so meeting one (watchScanData)
// means that the data ran out.
struct PaddedSource {
    jpeg_source_mgr pub;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    const std::size_t* pads = nullptr;  // offsets of the markers that end scans, ascending
    std::size_t padCount = 0;
    std::size_t nextPad = 0;
};

// Everything one decode holds, owned by the caller of decodeInto: the longjmp out of libjpeg never
// skips its clean-up, and nothing the clean-up needs lives in a local of the function holding the setjmp.
struct Decoding {
    ErrorManager errors;
    jpeg_decompress_struct info;
    jpeg_progress_mgr progress;
    PaddedSource source;
    std::vector<unsigned char> fileData;
    std::vector<std::size_t> scanEnds;
    std::FILE* file = nullptr;
    unsigned char* rows = nullptr;     // scanlines on their way to the bitmap (CMYK, or to be turned)
    unsigned char* bgrRow = nullptr;   // one CMYK scanline made blue, green, red, to be turned
    char reason[256] = {};             // why the decode gave no picture; empty until then
};

Decoding& decodingOf(j_common_ptr info) { return *reinterpret_cast<ErrorManager*>(info->err)->decoding; }

// Notes why the decode gives no picture; the first reason given is the one that stays.
void refuse(Decoding& d, const char* format, ...) __attribute__((format(printf, 2, 3)));
void refuse(Decoding& d, const char* format, ...) {
    if (d.reason[0] != '\0') {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(d.reason, sizeof d.reason, format, arguments);
    va_end(arguments);
}

[[noreturn]] void leaveDecode(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

// A fatal libjpeg error: its own text is the reason.
[[noreturn]] void failDecode(j_common_ptr info) {
    if (info->err->msg_code == JERR_BAD_PRECISION) {
        refuse(decodingOf(info), "JPEG header claims %d-bit samples; only 8-bit JPEGs are taken",
               info->err->msg_parm.i[0]);
    }
    char text[JMSG_LENGTH_MAX] = {};
    (*info->err->format_message)(info, text);
    refuse(decodingOf(info), "JPEG decoder: %s", text);
    leaveDecode(info);
}

// Warnings that mean picture data was lost (the file ends early, a data segment breaks off, entropy
// data is corrupt) end the decode: the rows libjpeg would make up for them are grey, and a half-grey
// photograph must never reach the measurement. Other warnings (stray bytes between markers, an odd
// progression, an unknown JFIF revision) leave the picture whole and are ignored.
void noteMessage(j_common_ptr info, int level) {
    if (level >= 0) {
        return;  // trace messages
    }
    ++info->err->num_warnings;
    switch (info->err->msg_code) {
        case JWRN_JPEG_EOF:
            refuse(decodingOf(info), "the JPEG file ends before its picture data does");
            leaveDecode(info);
        case JWRN_HIT_MARKER:
        case JWRN_MUST_RESYNC:
            refuse(decodingOf(info), "the JPEG's picture data breaks off before the picture is complete");
            leaveDecode(info);
        case JWRN_HUFF_BAD_CODE:
#ifdef D_ARITH_CODING_SUPPORTED
        case JWRN_ARITH_BAD_CODE:
#endif
            refuse(decodingOf(info), "the JPEG's picture data is damaged");
            leaveDecode(info);
        default:
            break;
    }
}

bool restartMarker(int marker) { return marker >= 0xD0 && marker <= 0xD7; }

bool arithmeticFrame(int marker) { return marker >= 0xC9 && marker <= 0xCF && marker != 0xCC; }

// The offsets of the markers that end the scans' data of an arithmetic-coded file (none for any
// other): a light walk over the marker segments. A file it cannot follow gets fewer offsets; libjpeg
// then judges it.
std::vector<std::size_t> arithmeticScanEnds(const unsigned char* b, std::size_t n) {
    std::vector<std::size_t> ends;
    bool arithmetic = false;
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) {
        return ends;
    }
    std::size_t i = 2;
    while (i + 1 < n) {
        if (b[i] != 0xFF) {
            ++i;  // stray bytes between segments
            continue;
        }
        const int code = b[i + 1];
        if (code == 0xFF) {
            ++i;  // fill bytes before a marker
            continue;
        }
        if (code == 0x00 || code == 0x01 || restartMarker(code)) {
            i += 2;
            continue;
        }
        if (code == 0xD9 || i + 3 >= n) {
            break;
        }
        arithmetic = arithmetic || arithmeticFrame(code);
        i += 2 + (std::size_t{b[i + 2]} << 8 | b[i + 3]);
        if (code != 0xDA) {
            continue;
        }
        // The scan's data: up to the first 0xFF that is neither a stuffed data byte (0xFF 0x00) nor a
        // restart marker, fill bytes included.
        while (i + 1 < n) {
            // The next 0xFF before the last byte (a scan's data is nearly all other bytes).
            const void* found = std::memchr(b + i, 0xFF, n - 1 - i);
            if (found == nullptr) {
                i = n - 1;
                break;
            }
            i = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - b);
            std::size_t k = i + 1;
            while (k < n && b[k] == 0xFF) {
                ++k;
            }
            if (k < n && (b[k] == 0x00 || restartMarker(b[k]))) {
                i = k + 1;
                continue;
            }
            if (k < n) {
                ends.push_back(i);
            }
            break;
        }
    }
    if (!arithmetic) {
        ends.clear();
    }
    return ends;
}

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

boolean fillSource(j_decompress_ptr info) {
    static const unsigned char zeros[scanPadding] = {};
    static const unsigned char endMarker[2] = {0xFF, JPEG_EOI};
    auto& source = *reinterpret_cast<PaddedSource*>(info->src);
    if (source.position >= source.size) {
        WARNMS(info, JWRN_JPEG_EOF);  // ends the decode (noteMessage)
        source.pub.next_input_byte = endMarker;
        source.pub.bytes_in_buffer = sizeof endMarker;
        return TRUE;
    }
    if (source.nextPad < source.padCount && source.pads[source.nextPad] == source.position) {
        ++source.nextPad;
        source.pub.next_input_byte = zeros;
        source.pub.bytes_in_buffer = sizeof zeros;
        return TRUE;
    }
    const std::size_t end = source.nextPad < source.padCount ? source.pads[source.nextPad] : source.size;
    source.pub.next_input_byte = source.data + source.position;
    source.pub.bytes_in_buffer = end - source.position;
    source.position = end;
    return TRUE;
}

void skipSource(j_decompress_ptr info, long count) {
    auto& source = *reinterpret_cast<PaddedSource*>(info->src);
    while (count > static_cast<long>(source.pub.bytes_in_buffer)) {
        count -= static_cast<long>(source.pub.bytes_in_buffer);
        fillSource(info);
    }
    if (count > 0) {
        source.pub.next_input_byte += count;
        source.pub.bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}

// Called by libjpeg between rows of blocks, while it reads the scans and while it gives out rows. The
// Huffman decoder warns as soon as it needs a bit its scan does not have; the arithmetic decoder goes on
// with zeros without a word, a whole picture of them if need be. With the padding of PaddedSource a
// whole arithmetic-coded scan never meets the marker after it, so a scan that has met a marker other
// than a restart marker while rows of blocks are still to come has run out of data. (The row in which
// it happens is decoded whole before this is called; a scan that breaks off in its last row is not seen.)
void watchScanData(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    const int marker = info->unread_marker;
    // Only the scans that carry the whole picture: the sequential ones, and the first pass over the
    // block averages of a progressive file. A progressive scan of finer detail or of refinement bits
    // may legitimately end in thousands of made-up zero bytes (no more corrections anywhere), so there a
    // scan that breaks off is not told from a whole one; the coarse picture of the first scan still is.
    const bool wholePicture = !info->progressive_mode || (info->Ss == 0 && info->Ah == 0);
    if (!info->arith_code || !wholePicture || marker == 0 || restartMarker(marker)) {
        return;
    }
    if (info->input_iMCU_row < info->total_iMCU_rows) {
        refuse(decodingOf(common),
               "the JPEG's picture data ends after %u of its %u rows of 8 x 8 blocks; the rest would be made up",
               static_cast<unsigned>(info->input_iMCU_row), static_cast<unsigned>(info->total_iMCU_rows));
        leaveDecode(common);
    }
}

void silent(j_common_ptr) {}

// Rows handed to libjpeg per call: enough for any output batch it prefers (at most 4 rows).
constexpr int batchRows = 16;

unsigned char scaled(unsigned a, unsigned b) { return static_cast<unsigned char>((a * b + 127) / 255); }

// CMYK scanlines into blue, green, red. Files with an Adobe marker store the inks inverted (255 = no
// ink), as Adobe's programs write them; files without it store them plainly.
void cmykToBgr(const unsigned char* cmyk, unsigned char* bgr, std::uint32_t width, bool inverted) {
    for (std::uint32_t x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        bgr[0] = scaled(y, k);
        bgr[1] = scaled(m, k);
        bgr[2] = scaled(c, k);
    }
}

std::uint32_t exifNumber(const unsigned char* at, bool bigEndian, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
        value |= static_cast<std::uint32_t>(at[i]) << shift;
    }
    return value;
}

}  // namespace

// The orientation tag (0x0112) of the first picture directory of an EXIF block ("Exif\0\0" and a TIFF
// header), or 1 when the block has none or breaks.
int exifOrientation(const unsigned char* data, std::size_t size) {
    constexpr std::size_t exifHeader = 6;
    if (size < exifHeader + 8 || std::memcmp(data, "Exif\0\0", exifHeader) != 0) {
        return 1;
    }
    const unsigned char* tiff = data + exifHeader;
    const std::size_t length = size - exifHeader;
    bool bigEndian = false;
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        bigEndian = true;
    } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
        return 1;
    }
    const std::uint32_t directory = exifNumber(tiff + 4, bigEndian, 4);
    if (directory > length - 2) {
        return 1;
    }
    const std::uint32_t entries = exifNumber(tiff + directory, bigEndian, 2);
    constexpr std::uint32_t entryBytes = 12;
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint64_t entry = std::uint64_t{directory} + 2 + std::uint64_t{entryBytes} * i;
        if (entry + entryBytes > length) {
            return 1;
        }
        const unsigned char* at = tiff + entry;
        constexpr std::uint32_t orientationTag = 0x0112;
        constexpr std::uint32_t shortType = 3;
        if (exifNumber(at, bigEndian, 2) == orientationTag && exifNumber(at + 2, bigEndian, 2) == shortType) {
            return Placement::taken(exifNumber(at + 8, bigEndian, 2));
        }
    }
    return 1;
}

namespace {

// The orientation of the decoded picture from its first EXIF block.
int jpegOrientation(const jpeg_decompress_struct& info) {
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
        if (marker->marker == JPEG_APP0 + 1) {
            return exifOrientation(marker->data, marker->data_length);
        }
    }
    return 1;
}

// What the header of a JPEG that is taken tells: how its rows come out of the decoder.
struct Taken {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitCount = 24;
    bool cmyk = false;
    int orientation = 1;
};

// The file's bytes handed to d's decoder from memory (with the zeros of PaddedSource in front of the
// markers at pads), and its header judged up to the picture's memory: every refusal that the header and
// the file's length give. Runs under its caller's setjmp.
bool readHeader(Decoding& d, const std::vector<unsigned char>& bytes, const std::vector<std::size_t>& pads,
                Taken& taken) {
    const auto fileBytes = static_cast<std::uint64_t>(bytes.size());
    d.source.pub.init_source = startSource;
    d.source.pub.fill_input_buffer = fillSource;
    d.source.pub.skip_input_data = skipSource;
    d.source.pub.resync_to_restart = jpeg_resync_to_restart;
    d.source.pub.term_source = endSource;
    d.source.data = bytes.data();
    d.source.size = bytes.size();
    d.source.pads = pads.data();
    d.source.padCount = pads.size();
    d.info.src = &d.source.pub;
    constexpr unsigned longestMarker = 0xFFFF;
    jpeg_save_markers(&d.info, JPEG_APP0 + 1, longestMarker);  // EXIF, for the orientation
    if (jpeg_read_header(&d.info, TRUE) != JPEG_HEADER_OK) {
        refuse(d, "the JPEG file holds no picture");
        return false;
    }

    bool cmyk = false;
    int bitCount = 24;
    switch (d.info.jpeg_color_space) {
        case JCS_GRAYSCALE:
            d.info.out_color_space = JCS_GRAYSCALE;
            bitCount = 8;
            break;
        case JCS_YCbCr:
        case JCS_RGB:
            // The decoder writes blue, green, red itself: the rows need no second pass.
            d.info.out_color_space = JCS_EXT_BGR;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            d.info.out_color_space = JCS_CMYK;
            cmyk = true;
            break;
        default:
            refuse(d, "the JPEG's colour space (%d) is neither grey, colour nor CMYK",
                   static_cast<int>(d.info.jpeg_color_space));
            return false;
    }

    // The size is judged from the header and the file's length alone, before any picture memory is taken.
    const std::uint32_t width = d.info.image_width;
    const std::uint32_t height = d.info.image_height;
    const bool progressive = d.info.progressive_mode != 0;
    if (width < 1 || height < 1 || width > largestSide || height > largestSide) {
        refuse(d, "JPEG header claims a %u x %u picture; at most %u pixels on a side are allowed", width, height,
               largestSide);
        return false;
    }
    if (!plausibleForFileSize(width, height, fileBytes)) {
        refuse(d,
               "JPEG header claims a %u x %u picture in a file of %" PRIu64 " bytes; a JPEG must hold at least one "
               "byte for every %" PRIu64 " pixels beyond the first %" PRIu64 " (the file would need %" PRIu64 ")",
               width, height, fileBytes, pixelsPerFileByte, pixelsWithoutBytes, smallestPlausibleFile(width, height));
        return false;
    }
    if (!decodable(width, height, bitCount, d.info.num_components, progressive)) {
        refuse(d, "JPEG header claims a %u x %u %s picture, which needs %" PRIu64 " MB to decode; at most %" PRIu64
                  " MB are allowed",
               width, height, progressive ? "progressive" : "sequential",
               decodedBytes(width, height, bitCount, d.info.num_components, progressive) >> 20,
               largestDecodedBytes >> 20);
        return false;
    }
    taken = Taken{width, height, bitCount, cmyk, jpegOrientation(d.info)};
    return true;
}

// The file at path read and its header judged, up to the picture's memory: every refusal that the
// header and the file's length give. With a reader, the file that reader has read and taken is taken
// again by d's own decoder over the same bytes in memory (a band of the picture decoded on a thread of
// its own). After a longjmp this function only returns: what the clean-up needs lives in d, never in a
// local of this function.
bool takeHeader(Decoding& d, const char* path, Taken& taken, const Decoding* reader = nullptr) {
    d.errors.decoding = &d;
    d.info.err = jpeg_std_error(&d.errors.pub);
    d.errors.pub.error_exit = failDecode;
    d.errors.pub.emit_message = noteMessage;
    d.errors.pub.output_message = silent;
    if (setjmp(d.errors.escape) != 0) {
        refuse(d, "the JPEG decoder stopped");
        return false;
    }
    jpeg_create_decompress(&d.info);
    d.progress.progress_monitor = watchScanData;
    d.info.progress = &d.progress;
    if (reader != nullptr) {
        return readHeader(d, reader->fileData, reader->scanEnds, taken);
    }
    d.file = std::fopen(path, "rb");
    if (d.file == nullptr) {
        refuse(d, "cannot open the JPEG file: %s", std::strerror(errno));
        return false;
    }
    struct stat status {};
    if (fstat(fileno(d.file), &status) != 0 || !S_ISREG(status.st_mode)) {
        refuse(d, "the JPEG is not a plain file");
        return false;
    }
    const auto fileBytes = static_cast<std::uint64_t>(status.st_size);
    if (fileBytes == 0) {
        refuse(d, "the JPEG file is empty");
        return false;
    }
    // The whole file is read at once: a JPEG is small beside the picture it decodes into.
    d.fileData.resize(static_cast<std::size_t>(fileBytes));
    if (std::fread(d.fileData.data(), 1, d.fileData.size(), d.file) != d.fileData.size()) {
        refuse(d, "cannot read the JPEG file: %s", std::strerror(errno));
        return false;
    }
    d.scanEnds = arithmeticScanEnds(d.fileData.data(), d.fileData.size());
    return readHeader(d, d.fileData, d.scanEnds, taken);
}

// Starts the decompression of a taken header; false when the decoder would give another size. Runs
// under its caller's setjmp.
bool startDecoding(Decoding& d, const Taken& taken) {
    jpeg_start_decompress(&d.info);
    if (d.info.output_width != taken.width || d.info.output_height != taken.height) {
        refuse(d, "the JPEG decoder gives %u x %u pixels for a %u x %u picture", d.info.output_width,
               d.info.output_height, taken.width, taken.height);
        return false;
    }
    return true;
}

// Stored rows first to before end of a picture whose rows stay whole, decoded straight into dib. The
// rows above first are skipped: their data is only entropy-decoded, which meets every break and damage
// in it as decoding them would. The band that ends with the last row reads the end of the data as a whole
// decode does. After a longjmp this function only returns.
bool decodeBand(Decoding& d, const Taken& taken, const Placement& placement, Dib& dib, std::uint32_t first,
                std::uint32_t end) {
    if (setjmp(d.errors.escape) != 0) {
        refuse(d, "the JPEG decoder stopped");
        return false;
    }
    if (!startDecoding(d, taken)) {
        return false;
    }
    if (first > 0 && jpeg_skip_scanlines(&d.info, first) != first) {
        refuse(d, "the JPEG decoder could not skip to row %u", first);
        return false;
    }
    JSAMPROW rows[batchRows];
    while (d.info.output_scanline < end) {
        const std::uint32_t from = d.info.output_scanline;
        const std::uint32_t count = std::min<std::uint32_t>(batchRows, end - from);
        for (std::uint32_t i = 0; i < count; ++i) {
            rows[i] = placement.wholeRow(dib, from + i);
        }
        if (jpeg_read_scanlines(&d.info, rows, count) == 0) {
            // A suspending source never happens with a file; stop rather than spin.
            refuse(d, "the JPEG decoder gave no rows after row %u", from);
            return false;
        }
    }
    if (end == taken.height) {
        jpeg_finish_decompress(&d.info);
    }
    return true;
}

// Decodes a taken header into dib, upright, in one pass. After a longjmp this function only returns:
// what the clean-up needs lives in d or in the caller's dib, never in a local of this function.
bool decodeInto(Decoding& d, const Taken& taken, Dib& dib) {
    if (setjmp(d.errors.escape) != 0) {
        refuse(d, "the JPEG decoder stopped");
        return false;
    }
    const std::uint32_t width = taken.width;
    const std::uint32_t height = taken.height;
    const int bitCount = taken.bitCount;
    const bool cmyk = taken.cmyk;
    const Placement placement{taken.orientation, width, height, bitCount / 8};
    if (!allocateBits(dib, placement, bitCount)) {
        refuse(d, "no memory for a %u x %u picture", width, height);
        return false;
    }
    if (placement.rowsStayWhole() && !cmyk) {
        return decodeBand(d, taken, placement, dib, 0, height);
    }
    const std::size_t scanline = std::size_t{cmyk ? 4u : static_cast<unsigned>(bitCount / 8)} * width;
    d.rows = static_cast<unsigned char*>(std::malloc(scanline * batchRows));
    d.bgrRow = static_cast<unsigned char*>(std::malloc(std::size_t{3} * width));
    if (d.rows == nullptr || d.bgrRow == nullptr) {
        refuse(d, "no memory for a %u x %u picture", width, height);
        return false;
    }
    if (!startDecoding(d, taken)) {
        return false;
    }
    JSAMPROW rows[batchRows];
    while (d.info.output_scanline < height) {
        const std::uint32_t first = d.info.output_scanline;
        const std::uint32_t count = std::min<std::uint32_t>(batchRows, height - first);
        for (std::uint32_t i = 0; i < count; ++i) {
            rows[i] = d.rows + scanline * i;
        }
        const JDIMENSION got = jpeg_read_scanlines(&d.info, rows, count);
        if (got == 0) {
            refuse(d, "the JPEG decoder gave no rows after row %u", first);
            return false;
        }
        for (JDIMENSION i = 0; i < got; ++i) {
            const unsigned char* row = rows[i];
            if (cmyk) {
                cmykToBgr(rows[i], d.bgrRow, width, d.info.saw_Adobe_marker != 0);
                row = d.bgrRow;
            }
            placement.putRow(dib, first + i, row);
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

// A photograph of fewer pixels is decoded in one pass: bands would save little beside their threads.
constexpr std::uint64_t fewestBandedPixels = std::uint64_t{2} << 20;
// At most this many bands: each band's decoder entropy-decodes the data of every row above it, so a
// fourth band adds more processor time than it takes off the wall time.
constexpr unsigned mostBands = 3;
// Skipping a row (entropy-decoding its data alone) takes a share of decoding it that grows with the data
// a pixel has: entropy decoding costs about 9.4 times as much a byte of data as the rest of the decode
// costs a pixel (measured on 24-megapixel charts: a share of 0.45 at quality 92, 0.075 bytes a pixel;
// 0.68 at quality 98, 0.25 bytes; 0.24 at quality 75, 0.026 bytes). The bands are cut by it, so that
// they end at about the same time.
double skippedShare(std::uint64_t fileBytes, std::uint64_t pixels) {
    const double weight = 9.4 * static_cast<double>(fileBytes) / static_cast<double>(pixels);
    return weight / (weight + 1);
}
// Where skipping costs more than this share, bands take little off the wall time for the processor time
// they add: such a photograph is decoded in one pass.
constexpr double mostSkippedShare = 0.75;

// The number of bands a taken header is decoded in at once, on up to `jobs` threads: 1 unless its rows
// stay whole and come from one sequential Huffman-coded scan (the arithmetic decoder's end of data is
// watched row by row, and a progressive file decodes its whole picture before it gives a row).
unsigned bandsFor(const Decoding& d, const Taken& taken, unsigned jobs) {
    const Placement placement{taken.orientation, taken.width, taken.height, taken.bitCount / 8};
    const bool whole = placement.rowsStayWhole() && !taken.cmyk && d.info.progressive_mode == 0 && d.info.arith_code == 0;
    const std::uint64_t pixels = std::uint64_t{taken.width} * taken.height;
    if (!whole || pixels < fewestBandedPixels || skippedShare(d.fileData.size(), pixels) > mostSkippedShare) {
        return 1;
    }
    return std::clamp(jobs, 1u, mostBands);
}

// The first row of each band and the picture's height after them: each band shorter than the one above
// by the share that skipping a row costs, every band but the last a whole number of rows of 8 x 8 blocks.
std::vector<std::uint32_t> bandRows(std::uint32_t height, unsigned bands, std::uint32_t blockRows, double skipped) {
    std::vector<double> lengths(bands);
    double total = 0;
    for (unsigned k = 0; k < bands; ++k) {
        lengths[k] = std::pow(1 - skipped, static_cast<double>(k));
        total += lengths[k];
    }
    std::vector<std::uint32_t> firsts{0};
    double reached = 0;
    for (unsigned k = 0; k + 1 < bands; ++k) {
        reached += lengths[k] / total;
        const auto row = static_cast<std::uint32_t>(reached * height) / blockRows * blockRows;
        firsts.push_back(std::max(row, firsts.back()));
    }
    firsts.push_back(height);
    return firsts;
}

void release(Decoding& d) {
    jpeg_destroy_decompress(&d.info);
    if (d.file != nullptr) {
        std::fclose(d.file);
        d.file = nullptr;
    }
    std::free(d.rows);
    std::free(d.bgrRow);
    d.rows = nullptr;
    d.bgrRow = nullptr;
}

// Decodes a taken header into dib in bands, each band by a decoder of its own on a thread of its own
// (the first on this one, with d), straight into its rows. The rows are the ones a decode in one pass
// gives: libjpeg decodes the rows after a skip as it would after decoding the ones skipped. False when
// any band gave no rows; the caller then decodes the file in one pass, which says why.
bool decodeInBands(Decoding& d, const Taken& taken, Dib& dib, unsigned bands) {
    const Placement placement{taken.orientation, taken.width, taken.height, taken.bitCount / 8};
    if (!allocateBits(dib, placement, taken.bitCount)) {
        return false;
    }
    // Everything the bands hold is taken before the first thread starts, so that nothing can leave this
    // function while a band is still being decoded; without it the file is decoded in one pass.
    std::vector<std::uint32_t> firsts;
    std::vector<std::unique_ptr<Decoding>> decodings;
    std::vector<char> decoded;
    std::vector<std::thread> threads;
    std::vector<unsigned> here;
    try {
        firsts = bandRows(taken.height, bands, static_cast<std::uint32_t>(d.info.max_v_samp_factor * DCTSIZE),
                          skippedShare(d.fileData.size(), std::uint64_t{taken.width} * taken.height));
        for (unsigned k = 1; k < bands; ++k) {
            decodings.push_back(std::make_unique<Decoding>());
        }
        decoded.assign(bands, 0);
        threads.reserve(bands);
        here.reserve(bands);
    } catch (...) {
        return false;
    }
    const auto decodeOne = [&](unsigned k) {
        Decoding& band = k == 0 ? d : *decodings[k - 1];
        Taken again;
        decoded[k] = (k == 0 || takeHeader(band, nullptr, again, &d)) &&
                     decodeBand(band, taken, placement, dib, firsts[k], firsts[k + 1]);
    };
    here.push_back(0);
    for (unsigned k = 1; k < bands; ++k) {
        try {
            threads.emplace_back(decodeOne, k);
        } catch (...) {
            here.push_back(k);  // no thread to be had: decoded on this one
        }
    }
    for (const unsigned k : here) {
        decodeOne(k);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::unique_ptr<Decoding>& band : decodings) {
        release(*band);
    }
    return std::all_of(decoded.begin(), decoded.end(), [](char ok) { return ok != 0; });
}

// Starts the decompression of a taken header for rows handed out one by one, upright as stored.
bool startRows(Decoding& d, const Taken& taken) {
    if (setjmp(d.errors.escape) != 0) {
        refuse(d, "the JPEG decoder stopped");
        return false;
    }
    if (taken.cmyk) {
        d.rows = static_cast<unsigned char*>(std::malloc(std::size_t{4} * taken.width));
        if (d.rows == nullptr) {
            refuse(d, "no memory for a %u x %u picture", taken.width, taken.height);
            return false;
        }
    }
    return startDecoding(d, taken);
}

// The next row into pixels, as JPGtoDIB puts it into its bitmap.
bool nextRow(Decoding& d, const Taken& taken, unsigned char* pixels) {
    if (setjmp(d.errors.escape) != 0) {
        refuse(d, "the JPEG decoder stopped");
        return false;
    }
    if (d.info.output_scanline >= taken.height) {
        return false;
    }
    JSAMPROW row = taken.cmyk ? d.rows : pixels;
    if (jpeg_read_scanlines(&d.info, &row, 1) != 1) {
        refuse(d, "the JPEG decoder gave no rows after row %u", d.info.output_scanline);
        return false;
    }
    if (taken.cmyk) {
        cmykToBgr(d.rows, pixels, taken.width, d.info.saw_Adobe_marker != 0);
    }
    if (d.info.output_scanline == taken.height) {
        // The end of the data is read as JPGtoDIB reads it, so that what it refuses there is refused.
        jpeg_finish_decompress(&d.info);
    }
    return true;
}

class DibTable {
public:
    // 0 when the table cannot take another picture.
    std::uint32_t add(Dib&& dib) {
        std::lock_guard lock(mutex_);
        for (std::uint32_t tries = 0; tries < 1024; ++tries) {
            ++last_;
            if (last_ != 0 && dibs_.find(last_) == dibs_.end()) {
                dibs_.emplace(last_, std::move(dib));
                return last_;
            }
        }
        return 0;
    }

    bool remove(std::uint32_t handle) {
        std::lock_guard lock(mutex_);
        return dibs_.erase(handle) != 0;
    }

    // Runs write on the picture of handle while no other call can free it; false for an unknown handle.
    template <typename Write>
    bool with(std::uint32_t handle, Write write) {
        std::lock_guard lock(mutex_);
        const auto found = dibs_.find(handle);
        return found != dibs_.end() && write(found->second);
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::uint32_t, Dib> dibs_;
    std::uint32_t last_ = 0;
};

DibTable& dibTable() {
    static DibTable table;
    return table;
}

bool writeBmp(const char* path, const Dib& dib) {
    const lumik::bmp::WrittenHeader header = lumik::bmp::writeHeader(static_cast<std::int32_t>(dib.width),
                                                                     static_cast<std::int32_t>(dib.height), dib.bitCount);
    const auto dataOffset = static_cast<std::uint32_t>(header.size);
    // The size cap keeps every picture far below 4 GiB, so the 32-bit size fields hold it.
    const auto imageSize = static_cast<std::uint32_t>(dib.stride * dib.height);

    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    bool written = std::fwrite(header.bytes.data(), 1, dataOffset, file) == dataOffset &&
                   std::fwrite(dib.bits.get(), 1, imageSize, file) == imageSize;
    written = std::fclose(file) == 0 && written;
    std::error_code ignored;
    if (!written && std::filesystem::is_regular_file(path, ignored)) {
        // A BMP with missing rows could still pass a header check; leave none behind (but never
        // remove what is not a plain file, such as a device).
        std::remove(path);
    }
    return written;
}

// Why the calling thread's last decode gave no picture, for developers.
std::string& lastError() {
    thread_local std::string error;
    return error;
}

// A decode by one of the readers into a new handle; its reason kept when it gives no picture.
template <typename Decode>
uint32_t decodeWith(Decode decode, const char* path) {
    try {
        lastError().clear();
        Dib dib;
        std::string why;
        if (!decode(path, dib, why)) {
            lastError() = why.empty() ? "no picture came out" : why;
            return 0;
        }
        return dibTable().add(std::move(dib));
    } catch (...) {
        lastError() = "no memory to decode";  // what the readers throw is std::bad_alloc
        return 0;
    }
}

// JPGtoDIBReason on up to `jobs` threads.
uint32_t decodeJpeg(const char* jpegPath, unsigned jobs, char* reason, uint32_t reasonSize) {
    const auto tell = [reason, reasonSize](const char* text) {
        if (reason != nullptr && reasonSize > 0) {
            std::snprintf(reason, reasonSize, "%s", text);
        }
    };
    tell("");
    if (jpegPath == nullptr) {
        tell("no JPEG file named");
        return 0;
    }
    try {
        lastError().clear();
        auto decoding = std::make_unique<Decoding>();
        Dib dib;
        Taken taken;
        bool decoded = takeHeader(*decoding, jpegPath, taken);
        const unsigned bands = decoded ? bandsFor(*decoding, taken, jobs) : 1;
        if (bands > 1) {
            decoded = decodeInBands(*decoding, taken, dib, bands);
            if (!decoded) {
                // A band gave no rows: the file is decoded again in one pass, which says why.
                release(*decoding);
                decoding = std::make_unique<Decoding>();
                dib = Dib{};
                decoded = takeHeader(*decoding, jpegPath, taken) && decodeInto(*decoding, taken, dib);
            }
        } else if (decoded) {
            decoded = decodeInto(*decoding, taken, dib);
        }
        Decoding& d = *decoding;
        release(d);
        if (!decoded) {
            const char* why = d.reason[0] != '\0' ? d.reason : "the JPEG could not be decoded";
            tell(why);
            lastError() = why;
            return 0;
        }
        const std::uint32_t handle = dibTable().add(std::move(dib));
        if (handle == 0) {
            tell("too many decoded pictures are held");
        }
        return handle;
    } catch (...) {
        tell("the JPEG could not be decoded");
        return 0;
    }
}

}  // namespace

long long fileBytes(const char* path) {
    std::error_code failed;
    const auto size = std::filesystem::file_size(path, failed);
    return failed ? -1 : static_cast<long long>(size);
}

}  // namespace imgctl

extern "C" {

uint32_t JPGtoDIB(const char* jpegPath) { return JPGtoDIBReason(jpegPath, nullptr, 0); }

uint32_t JPGtoDIBReason(const char* jpegPath, char* reason, uint32_t reasonSize) {
    return imgctl::decodeJpeg(jpegPath, 1, reason, reasonSize);
}

uint32_t JPGtoDIBJobs(const char* jpegPath, uint32_t jobs) { return imgctl::decodeJpeg(jpegPath, jobs, nullptr, 0); }

struct ImgctlRows {
    imgctl::Decoding decoding;
    imgctl::Taken taken;
    bool failed = false;
};

ImgctlRows* JPGRowsOpen(const char* jpegPath, ImgctlRowsInfo* info, char* reason, uint32_t reasonSize) {
    return JPGRowsOpenScaled(jpegPath, 1, info, reason, reasonSize);
}

ImgctlRows* JPGRowsOpenScaled(const char* jpegPath, uint32_t scaleDenom, ImgctlRowsInfo* info, char* reason,
                              uint32_t reasonSize) {
    using namespace imgctl;
    const auto tell = [reason, reasonSize](const char* text) {
        if (reason != nullptr && reasonSize > 0) {
            std::snprintf(reason, reasonSize, "%s", text);
        }
    };
    tell("");
    if (jpegPath == nullptr || info == nullptr) {
        tell("no JPEG file named");
        return nullptr;
    }
    if (scaleDenom != 1 && scaleDenom != 2 && scaleDenom != 4 && scaleDenom != 8) {
        tell("a JPEG is scaled by 1, 2, 4 or 8 only");
        return nullptr;
    }
    try {
        auto rows = std::make_unique<ImgctlRows>();
        Decoding& d = rows->decoding;
        Taken& taken = rows->taken;
        bool opened = takeHeader(d, jpegPath, taken);
        if (opened && taken.orientation != 1 && taken.orientation >= 1 && taken.orientation <= 8) {
            refuse(d, "the JPEG is stored turned or mirrored (orientation %d): its rows do not come upright one by one",
                   taken.orientation);
            opened = false;
        }
        if (opened && scaleDenom != 1) {
            // The header was judged at its full size; the rows come scaled, each side rounded up.
            d.info.scale_num = 1;
            d.info.scale_denom = scaleDenom;
            taken.width = (taken.width + scaleDenom - 1) / scaleDenom;
            taken.height = (taken.height + scaleDenom - 1) / scaleDenom;
        }
        opened = opened && startRows(d, taken);
        if (!opened) {
            tell(d.reason[0] != '\0' ? d.reason : "the JPEG could not be decoded");
            JPGRowsClose(rows.release());
            return nullptr;
        }
        *info = ImgctlRowsInfo{taken.width, taken.height, taken.bitCount};
        return rows.release();
    } catch (...) {
        tell("the JPEG could not be decoded");
        return nullptr;
    }
}

int32_t JPGRowsNext(ImgctlRows* rows, unsigned char* pixels) {
    if (rows == nullptr || pixels == nullptr || rows->failed) {
        return 0;
    }
    try {
        if (!imgctl::nextRow(rows->decoding, rows->taken, pixels)) {
            rows->failed = true;
            return 0;
        }
        return 1;
    } catch (...) {
        rows->failed = true;
        return 0;
    }
}

void JPGRowsClose(ImgctlRows* rows) {
    if (rows == nullptr) {
        return;
    }
    imgctl::release(rows->decoding);
    delete rows;
}

uint32_t PNGtoDIB(const char* pngPath) {
    return pngPath == nullptr ? 0 : imgctl::decodeWith(imgctl::decodePng, pngPath);
}

uint32_t TIFtoDIB(const char* tiffPath) {
    return tiffPath == nullptr ? 0 : imgctl::decodeWith(imgctl::decodeTiff, tiffPath);
}

int32_t RAWIdentify(const char* path) {
    try {
        return path != nullptr && imgctl::identifyRaw(path) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

uint32_t RAWtoDIB(const char* rawPath, int32_t demosaic) {
    const auto decode = [demosaic](const char* path, imgctl::Dib& dib, std::string& why) {
        return imgctl::decodeRaw(path, demosaic, dib, why);
    };
    return rawPath == nullptr ? 0 : imgctl::decodeWith(decode, rawPath);
}

uint32_t HEIFtoDIB(const char* heifPath) {
    return heifPath == nullptr ? 0 : imgctl::decodeWith(imgctl::decodeHeif, heifPath);
}

int32_t PhotoFacts(const char* path, int32_t kind, ImgctlPhotoFacts* facts) {
    if (path == nullptr || facts == nullptr) {
        return 0;
    }
    try {
        return imgctl::photoFacts(path, kind, *facts) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

uint32_t DIBError(char* text, uint32_t size) {
    try {
        const std::string& error = imgctl::lastError();
        if (text != nullptr && size > 0) {
            const std::size_t length = std::min<std::size_t>(error.size(), size - 1);
            std::memcpy(text, error.data(), length);
            text[length] = '\0';
        }
        return static_cast<uint32_t>(error.size());
    } catch (...) {
        return 0;
    }
}

int32_t DIBtoBMP(const char* bmpPath, uint32_t handle) {
    using namespace imgctl;
    if (bmpPath == nullptr || handle == 0) {
        return 0;
    }
    try {
        return dibTable().with(handle, [bmpPath](const Dib& dib) { return writeBmp(bmpPath, dib); }) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t DIBView(uint32_t handle, ImgctlDibView* view) {
    using namespace imgctl;
    if (view == nullptr || handle == 0) {
        return 0;
    }
    try {
        // The rows are held by the table's own allocation, which stays where it is until DeleteDIB.
        return dibTable().with(handle, [view](const Dib& dib) {
            *view = ImgctlDibView{dib.bits.get(), dib.width, dib.height, dib.stride, dib.bitCount};
            return dib.bits != nullptr;
        }) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t DeleteDIB(uint32_t handle) {
    try {
        return imgctl::dibTable().remove(handle) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
