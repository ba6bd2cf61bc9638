#include "core/picture/photo_intake.h"

#include <array>
#include <cstring>
#include <fstream>

#include "core/picture/jpeg_intake.h"
#include "core/shell/binary_file.h"

namespace lumik {
namespace {

constexpr std::array<unsigned char, 8> pngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool startsWith(const std::array<char, 8>& head, std::size_t got, const void* signature, std::size_t length) {
    return got >= length && std::memcmp(head.data(), signature, length) == 0;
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
    std::array<char, 8> head{};
    file.read(head.data(), head.size());
    const auto got = static_cast<std::size_t>(file.gcount());
    if (startsWith(head, got, pngSignature.data(), pngSignature.size())) {
        return PhotoKind::png;
    }
    // A JPEG starts with its start-of-image marker; the decoder finds the next marker itself.
    if (startsWith(head, got, "\xFF\xD8", 2)) {
        return PhotoKind::jpeg;
    }
    if (startsWith(head, got, "II*\0", 4) || startsWith(head, got, "MM\0*", 4)) {
        return PhotoKind::tiff;
    }
    if (startsWith(head, got, "BM", 2)) {
        return PhotoKind::bmp;
    }
    return PhotoKind::unknown;
}

const char* photoKindName(PhotoKind kind) {
    switch (kind) {
        case PhotoKind::bmp: return "BMP";
        case PhotoKind::jpeg: return "JPEG";
        case PhotoKind::png: return "PNG";
        case PhotoKind::tiff: return "TIFF";
        default: return "";
    }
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
        default: return MessageKey::msgJpegAborted;
    }
}

bool convertPhotographToBmp(const std::string& destination, const std::string& source, std::string& diagnostic) {
    try {
        const PhotoKind kind = photoKind(source);
        static const ImgctlRoutines imgctl = bindImgctl("libimgctl.so");
        if (kind == PhotoKind::jpeg) {
            const bool written = convertJpegToBmp(imgctl, destination, source);
            if (!written) {
                diagnostic = imgctlReason(imgctl);
            }
            return written;
        }
        const auto decode = kind == PhotoKind::png ? imgctl.pngToDib : kind == PhotoKind::tiff ? imgctl.tifToDib : nullptr;
        if (!needsConversion(kind)) {
            diagnostic = "the file is not a JPEG, PNG or TIFF photograph";
            return false;
        }
        if (decode == nullptr || imgctl.dibToBmp == nullptr) {
            diagnostic = "the imgctl library or its " + std::string(photoKindName(kind)) + " reader is missing";
            return false;
        }
        const std::uint32_t handle = decode(source.c_str());
        if (handle == 0) {
            diagnostic = imgctlReason(imgctl);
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

}  // namespace lumik
