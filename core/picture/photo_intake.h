// Photograph intake: which reader a photograph needs, told by its first bytes (and, for a camera raw,
// by LibRaw's reading of its header), its conversion into the BMP buffer file through the imgctl
// library, and what its EXIF data tells of the shot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/picture/bmp_header.h"
#include "core/picture/photo_facts.h"
#include "core/raster/picture_source.h"

#include "text/message_key.h"

namespace lumik {

enum class PhotoKind { unreadable, unknown, bmp, jpeg, png, tiff, raw, heif };

// The kind by the file's content, never by its name: "BM" for BMP, FF D8 FF for JPEG, the eight bytes
// of PNG, "II*\0" or "MM\0*" for TIFF, an ftyp box of a HEIF brand (heic, heix, heim, heis, hevc,
// hevx, mif1, msf1) for HEIF. A TIFF, and a file of no other kind, that LibRaw reads as a camera raw
// with a colour filter array is a raw (DNG, NEF, CR2, ARW ... start as TIFFs; CR3, RAF, ORF, RW2 do
// not); a plain TIFF stays a TIFF. unreadable when the file cannot be opened or is no plain file (a
// folder, a FIFO, a device: it is not opened), unknown for any other content (an empty file too).
PhotoKind photoKind(const std::string& path);

// "BMP", "JPEG", "PNG", "TIFF", "camera raw", "HEIF"; an empty text for the other kinds.
const char* photoKindName(PhotoKind kind);

// LibRaw's demosaic methods, by their names; AHD is the one LibRaw recommends for quality.
enum class RawDemosaic { linear, vng, ppg, ahd, dcb, dht, aahd };
inline constexpr RawDemosaic defaultRawDemosaic = RawDemosaic::ahd;

// "linear", "vng", "ppg", "ahd", "dcb", "dht", "aahd".
const char* rawDemosaicName(RawDemosaic method);
// The method of a name (any case), or none.
std::optional<RawDemosaic> rawDemosaicNamed(std::string_view name);
// Every method's name, in the enum's order, separated by ", ".
std::string rawDemosaicNames();

// The photograph at source decoded by its kind's reader and written as a BMP at destination (24-bit,
// or 8-bit grey for a grey photograph), upright as an orientation tag says. A camera raw is
// demosaiced with the given method. True when the BMP was written; otherwise nothing is left at
// destination and diagnostic says why, for developers. No error leaves here. Takes JPEG, PNG, TIFF,
// camera raw and HEIF; other kinds are refused.
bool convertPhotographToBmp(const std::string& destination, const std::string& source, std::string& diagnostic,
                            RawDemosaic demosaic = defaultRawDemosaic);

// A photograph decoded into memory by its kind's reader, exactly as convertPhotographToBmp decodes it,
// and read in place: the rows the BMP buffer would hold, with the header it would be read with, and no
// file written. The decoded picture is given back when this goes.
class DecodedPhotograph {
public:
    DecodedPhotograph() = default;
    ~DecodedPhotograph();
    DecodedPhotograph(const DecodedPhotograph&) = delete;
    DecodedPhotograph& operator=(const DecodedPhotograph&) = delete;
    DecodedPhotograph(DecodedPhotograph&& other) noexcept;
    DecodedPhotograph& operator=(DecodedPhotograph&& other) noexcept;

    // The photograph at source decoded (a camera raw with the given method), a JPEG on up to `jobs`
    // threads. decoded() is false, and diagnostic says why for developers, when convertPhotographToBmp
    // would have written no BMP; a picture the buffer's mapping would refuse throws FileError with that
    // mapping's words.
    static DecodedPhotograph decode(const std::string& source, std::string& diagnostic,
                                    RawDemosaic demosaic = defaultRawDemosaic, unsigned jobs = 1);

    bool decoded() const { return rows_ != nullptr; }
    const BmpHeader& header() const { return header_; }
    // The bottom row's first byte; the rows above it follow at the header's row stride.
    const std::uint8_t* rows() const { return rows_; }
    // The picture as the chart locator reads it, in place.
    PictureSource pictureSource() const;

private:
    void release() noexcept;

    std::uint32_t handle_ = 0;
    const std::uint8_t* rows_ = nullptr;
    BmpHeader header_;
};

// The header a decoded picture's buffer file would be read with (DIBtoBMP's); a picture the buffer's
// mapping would refuse throws FileError with that mapping's words.
BmpHeader bufferHeader(std::uint32_t width, std::uint32_t height, std::int32_t bitCount);

// The photographs that are converted first (JPEG, PNG, TIFF, camera raw, HEIF).
inline bool needsConversion(PhotoKind kind) {
    return kind == PhotoKind::jpeg || kind == PhotoKind::png || kind == PhotoKind::tiff || kind == PhotoKind::raw ||
           kind == PhotoKind::heif;
}

// The facts of the photograph at path, from the EXIF data of a JPEG, a TIFF or a HEIF, or from
// LibRaw's reading of a camera raw. Nothing for other kinds, or when the file tells nothing or cannot
// be read. No error leaves here.
PhotoFacts readExif(const std::string& path);

// How the trimming window's open takes a photograph: by the kind of its content alone, whatever
// its name says.
PhotoKind takenKind(const std::string& path);

// The message of a failed conversion of kind: "Aborted by JPEG file opening trouble" and its PNG,
// TIFF, camera raw and HEIF siblings.
MessageKey conversionTrouble(PhotoKind kind);

}  // namespace lumik
