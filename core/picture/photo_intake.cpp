#include "core/picture/photo_intake.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <utility>

#include "core/picture/bmp_reader.h"
#include "core/picture/jpeg_intake.h"
#include "core/shell/binary_file.h"

namespace lumik {

const ImgctlRoutines& imgctlLibrary() {
    static const ImgctlRoutines imgctl = bindImgctl("libimgctl.so");
    return imgctl;
}

namespace {

constexpr std::array<unsigned char, 8> pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool startsWith(const std::array<char, 64>& head, std::size_t got, const void* signature, std::size_t length) {
    return got >= length && std::memcmp(head.data(), signature, length) == 0;
}

// The bytes read from a file's start: enough for a HEIF's ftyp box with its first brands.
constexpr std::size_t headBytes = 64;

// The brands of a HEIF file whose picture libheif decodes (HEVC coded pictures and their sequences,
// and the plain image file brands).
constexpr std::array<const char*, 8> heifBrands{"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};

// An ISO media file whose ftyp box names a HEIF brand, as its major brand or as a compatible one.
bool heifSignature(const std::array<char, headBytes>& head, std::size_t got) {
    if (got < 16 || std::memcmp(head.data() + 4, "ftyp", 4) != 0) {
        return false;
    }
    const auto byte = [&head](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(head[i])); };
    const std::size_t boxSize = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    const std::size_t end = std::min({boxSize, got, headBytes});
    const auto heifBrand = [&head](std::size_t at) {
        return std::any_of(heifBrands.begin(), heifBrands.end(),
                           [&head, at](const char* brand) { return std::memcmp(head.data() + at, brand, 4) == 0; });
    };
    if (heifBrand(8)) {
        return true;
    }
    // The minor version (bytes 12 to 15) comes between the major brand and the compatible ones.
    for (std::size_t at = 16; at + 4 <= end; at += 4) {
        if (heifBrand(at)) {
            return true;
        }
    }
    return false;
}

struct DemosaicName {
    RawDemosaic method;
    const char* name;
    std::int32_t libRawQuality;  // LibRaw's user_qual
};
constexpr std::array<DemosaicName, 7> demosaicNames{{{RawDemosaic::linear, "linear", 0},
                                                      {RawDemosaic::vng, "vng", 1},
                                                      {RawDemosaic::ppg, "ppg", 2},
                                                      {RawDemosaic::ahd, "ahd", 3},
                                                      {RawDemosaic::dcb, "dcb", 4},
                                                      {RawDemosaic::dht, "dht", 11},
                                                      {RawDemosaic::aahd, "aahd", 12}}};

const DemosaicName& demosaicEntry(RawDemosaic method) {
    for (const DemosaicName& entry : demosaicNames) {
        if (entry.method == method) return entry;
    }
    return demosaicNames[3];
}

// Whether the first directory of a TIFF names a camera (Make) or a DNG version: every TIFF-based raw
// does, and a TIFF that names neither is plain, so LibRaw (and the memory of its reader) is spared.
bool tiffNamesACamera(const std::string& path, bool bigEndian) {
    std::ifstream file(path, std::ios::binary);
    const auto number = [&file, bigEndian](int bytes) -> std::uint32_t {
        std::array<unsigned char, 4> b{};
        file.read(reinterpret_cast<char*>(b.data()), bytes);
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            const int at = bigEndian ? i : bytes - 1 - i;
            v = v << 8 | b[static_cast<std::size_t>(at)];
        }
        return v;
    };
    file.seekg(4);
    const std::uint32_t directory = number(4);
    file.seekg(directory);
    const std::uint32_t entries = number(2);
    // Tags are sorted; a directory of more entries than any camera writes is read only so far.
    constexpr std::uint32_t mostEntries = 512;
    for (std::uint32_t i = 0; i < std::min(entries, mostEntries) && file; ++i) {
        file.seekg(static_cast<std::streamoff>(directory) + 2 + 12 * static_cast<std::streamoff>(i));
        const std::uint32_t tag = number(2);
        if (file && (tag == 271 || tag == 50706)) return true;
    }
    return false;
}

// Whether LibRaw reads the file as a camera raw with a colour filter array.
bool libRawTakes(const std::string& path) {
    const ImgctlRoutines& imgctl = imgctlLibrary();
    return imgctl.rawIdentify != nullptr && imgctl.rawIdentify(path.c_str()) != 0;
}

// The reason of imgctl's last refusal on this thread.
std::string imgctlReason(const ImgctlRoutines& routines) {
    if (routines.dibError == nullptr) {
        return {};
    }
    std::array<char, 512> text{};
    routines.dibError(text.data(), static_cast<std::uint32_t>(text.size()));
    return text.data();
}

}  // namespace

PhotoKind photoKind(const std::string& path) {
    // A FIFO or a device is never opened here: opening a FIFO waits for a writer that may not come.
    if (!irregularFileReason(path).empty()) {
        return PhotoKind::unreadable;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return PhotoKind::unreadable;
    }
    std::array<char, headBytes> head{};
    file.read(head.data(), head.size());
    const auto got = static_cast<std::size_t>(file.gcount());
    file.close();
    if (startsWith(head, got, pngSignature.data(), pngSignature.size())) {
        return PhotoKind::png;
    }
    // A JPEG starts with its start-of-image marker; the decoder finds the next marker itself.
    if (startsWith(head, got, "\xFF\xD8", 2)) {
        return PhotoKind::jpeg;
    }
    if (startsWith(head, got, "II*\0", 4) || startsWith(head, got, "MM\0*", 4)) {
        // DNG, NEF, CR2, ARW, PEF ... are TIFFs too: LibRaw tells them from a plain TIFF.
        return tiffNamesACamera(path, head[0] == 'M') && libRawTakes(path) ? PhotoKind::raw : PhotoKind::tiff;
    }
    if (startsWith(head, got, "BM", 2)) {
        return PhotoKind::bmp;
    }
    if (heifSignature(head, got)) {
        return PhotoKind::heif;
    }
    // The raws of their own layout (CR3, RAF, ORF, RW2 ...), which LibRaw knows by their headers.
    if (got > 0 && libRawTakes(path)) {
        return PhotoKind::raw;
    }
    return PhotoKind::unknown;
}

const char* photoKindName(PhotoKind kind) {
    switch (kind) {
        case PhotoKind::bmp: return "BMP";
        case PhotoKind::jpeg: return "JPEG";
        case PhotoKind::png: return "PNG";
        case PhotoKind::tiff: return "TIFF";
        case PhotoKind::raw: return "camera raw";
        case PhotoKind::heif: return "HEIF";
        default: return "";
    }
}

const char* rawDemosaicName(RawDemosaic method) { return demosaicEntry(method).name; }

std::optional<RawDemosaic> rawDemosaicNamed(std::string_view name) {
    for (const DemosaicName& entry : demosaicNames) {
        const std::string_view known(entry.name);
        if (known.size() == name.size() &&
            std::equal(known.begin(), known.end(), name.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            })) {
            return entry.method;
        }
    }
    return std::nullopt;
}

std::string rawDemosaicNames() {
    std::string names;
    for (const DemosaicName& entry : demosaicNames) {
        names += (names.empty() ? "" : ", ") + std::string(entry.name);
    }
    return names;
}

PhotoKind takenKind(const std::string& path) {
    // The content alone decides: a file that merely ends in ".jpg" is no JPEG, and its message must
    // say what it is (not a photograph Lumik reads), not that a JPEG went wrong.
    return photoKind(path);
}

MessageKey conversionTrouble(PhotoKind kind) {
    switch (kind) {
        case PhotoKind::png: return MessageKey::msgPngAborted;
        case PhotoKind::tiff: return MessageKey::msgTiffAborted;
        case PhotoKind::raw: return MessageKey::msgRawAborted;
        case PhotoKind::heif: return MessageKey::msgHeifAborted;
        default: return MessageKey::msgJpegAborted;
    }
}

namespace {

// The photograph at source decoded by its kind's reader into a bitmap of imgctl's: its handle, or 0
// with diagnostic saying why. No error leaves here.
std::uint32_t decodedHandle(const ImgctlRoutines& imgctl, PhotoKind kind, const std::string& source,
                            std::string& diagnostic, RawDemosaic demosaic, unsigned jobs = 1) {
    const bool bound = kind == PhotoKind::jpeg   ? imgctl.jpgToDib != nullptr
                       : kind == PhotoKind::png  ? imgctl.pngToDib != nullptr
                       : kind == PhotoKind::tiff ? imgctl.tifToDib != nullptr
                       : kind == PhotoKind::raw  ? imgctl.rawToDib != nullptr
                                                 : imgctl.heifToDib != nullptr;
    if (!bound) {
        diagnostic = "the imgctl library or its " + std::string(photoKindName(kind)) + " reader is missing";
        return 0;
    }
    const char* path = source.c_str();
    std::uint32_t handle = 0;
    switch (kind) {
        case PhotoKind::jpeg:
            handle = jobs > 1 && imgctl.jpgToDibJobs != nullptr ? imgctl.jpgToDibJobs(path, jobs) : imgctl.jpgToDib(path);
            break;
        case PhotoKind::png: handle = imgctl.pngToDib(path); break;
        case PhotoKind::tiff: handle = imgctl.tifToDib(path); break;
        case PhotoKind::raw: handle = imgctl.rawToDib(path, demosaicEntry(demosaic).libRawQuality); break;
        default: handle = imgctl.heifToDib(path); break;
    }
    if (handle == 0) {
        diagnostic = imgctlReason(imgctl);
    }
    return handle;
}

}  // namespace

bool convertPhotographToBmp(const std::string& destination, const std::string& source, std::string& diagnostic,
                            RawDemosaic demosaic) {
    try {
        const PhotoKind kind = photoKind(source);
        const ImgctlRoutines& imgctl = imgctlLibrary();
        if (kind == PhotoKind::jpeg) {
            const bool written = convertJpegToBmp(imgctl, destination, source);
            if (!written) {
                diagnostic = imgctlReason(imgctl);
            }
            return written;
        }
        if (!needsConversion(kind)) {
            diagnostic = "the file is not a JPEG, PNG, TIFF, camera raw or HEIF photograph";
            return false;
        }
        if (imgctl.dibToBmp == nullptr) {
            diagnostic = "the imgctl library or its " + std::string(photoKindName(kind)) + " reader is missing";
            return false;
        }
        const std::uint32_t handle = decodedHandle(imgctl, kind, source, diagnostic, demosaic);
        if (handle == 0) {
            return false;
        }
        const bool written = imgctl.dibToBmp(destination.c_str(), handle) != 0;
        if (imgctl.deleteDib != nullptr) {
            imgctl.deleteDib(handle);
        }
        if (!written) {
            diagnostic = "the BMP buffer " + destination + " could not be written";
        }
        return written;
    } catch (...) {
        diagnostic = "the conversion failed";
        return false;
    }
}

DecodedPhotograph::~DecodedPhotograph() { release(); }

DecodedPhotograph::DecodedPhotograph(DecodedPhotograph&& other) noexcept { *this = std::move(other); }

DecodedPhotograph& DecodedPhotograph::operator=(DecodedPhotograph&& other) noexcept {
    if (this != &other) {
        release();
        handle_ = std::exchange(other.handle_, 0);
        rows_ = std::exchange(other.rows_, nullptr);
        header_ = std::move(other.header_);
    }
    return *this;
}

void DecodedPhotograph::release() noexcept {
    if (handle_ != 0) {
        const ImgctlRoutines& imgctl = imgctlLibrary();
        if (imgctl.deleteDib != nullptr) {
            imgctl.deleteDib(handle_);
        }
        handle_ = 0;
        rows_ = nullptr;
    }
}

DecodedPhotograph DecodedPhotograph::decode(const std::string& source, std::string& diagnostic, RawDemosaic demosaic,
                                            unsigned jobs) {
    DecodedPhotograph photograph;
    const PhotoKind kind = photoKind(source);
    if (!needsConversion(kind)) {
        diagnostic = "the file is not a JPEG, PNG, TIFF, camera raw or HEIF photograph";
        return photograph;
    }
    const ImgctlRoutines& imgctl = imgctlLibrary();
    if (imgctl.dibView == nullptr) {
        diagnostic = "the imgctl library cannot lend its decoded pictures";
        return photograph;
    }
    photograph.handle_ = decodedHandle(imgctl, kind, source, diagnostic, demosaic, jobs);
    ImgctlDibView view{};
    if (photograph.handle_ == 0 || imgctl.dibView(photograph.handle_, &view) == 0) {
        if (photograph.handle_ != 0) diagnostic = "the decoded picture of " + source + " went missing";
        photograph.release();
        return photograph;
    }
    photograph.header_ = bufferHeader(view.width, view.height, view.bitCount);
    photograph.rows_ = view.bits;
    return photograph;
}

BmpHeader bufferHeader(std::uint32_t width, std::uint32_t height, std::int32_t bitCount) {
    // The header the buffer file would be read with: DIBtoBMP's, as checkBmpHeader reads it.
    BmpHeader header;
    const bmp::WrittenHeader written =
        bmp::writeHeader(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), bitCount);
    header.signature = "BM";
    header.dataOffset = static_cast<std::int32_t>(written.size);
    header.infoSize = static_cast<std::int32_t>(bmp::infoHeaderSize);
    header.width = static_cast<std::int32_t>(width);
    header.height = static_cast<std::int32_t>(height);
    header.bitCount = static_cast<std::int16_t>(bitCount);
    if (bitCount == 8) {
        header.paletteEntry128 = 0x00808080;
        header.paletteEntry255 = 0x00FFFFFF;
    }
    // What the mapping of the buffer file refuses, refused alike (imgctl's own limits keep every
    // picture it gives within them).
    checkPixelData(header, header.dataOffset + static_cast<std::int64_t>(rowStride(header.width, header.bitCount)) *
                                                   header.height);
    return header;
}

PictureSource DecodedPhotograph::pictureSource() const {
    // Rows are held bottom-up: the row below is the one held before.
    const int pixelBytes = header_.bitCount / 8;
    const bool grey = pixelBytes == 1;
    const std::ptrdiff_t stride = rowStride(header_.width, header_.bitCount);
    const std::uint8_t* top = rows_ + stride * static_cast<std::ptrdiff_t>(header_.height - 1);
    return PictureSource::interleaved(top, -stride, header_.width, header_.height, pixelBytes, grey ? 0 : 2,
                                      grey ? 0 : 1, 0);
}

PhotoFacts readExif(const std::string& path) {
    PhotoFacts facts;
    try {
        int kind = 0;
        switch (photoKind(path)) {
            case PhotoKind::jpeg: kind = IMGCTL_FACTS_JPEG; break;
            case PhotoKind::tiff: kind = IMGCTL_FACTS_TIFF; break;
            case PhotoKind::raw: kind = IMGCTL_FACTS_RAW; break;
            case PhotoKind::heif: kind = IMGCTL_FACTS_HEIF; break;
            default: return facts;
        }
        const ImgctlRoutines& imgctl = imgctlLibrary();
        ImgctlPhotoFacts read{};
        if (imgctl.photoFacts == nullptr || imgctl.photoFacts(path.c_str(), kind, &read) == 0) {
            return facts;
        }
        const auto text = [](const char* value) {
            return value[0] != '\0' ? std::optional<std::string>(value) : std::nullopt;
        };
        const auto positive = [](double value) { return value > 0 ? std::optional<double>(value) : std::nullopt; };
        facts.make = text(read.make);
        facts.model = text(read.model);
        facts.lens = text(read.lens);
        facts.exposureText = text(read.exposureText);
        facts.date = text(read.date);
        facts.focalLengthMm = positive(read.focalLength);
        facts.fNumber = positive(read.fNumber);
        facts.exposureSeconds = positive(read.exposureSeconds);
        if (read.iso > 0) facts.iso = read.iso;
    } catch (...) {
        return PhotoFacts{};
    }
    return facts;
}

}  // namespace lumik
