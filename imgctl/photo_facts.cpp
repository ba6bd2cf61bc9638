// What a photograph tells of its shot: the EXIF data of a JPEG (libexif), of a TIFF (libtiff's EXIF
// directory), of a HEIF (its Exif block, read by libexif) and LibRaw's reading of a camera raw.
#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>
#include <libheif/heif.h>
#include <libraw/libraw.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "imgctl/dib.h"
#include "imgctl/imgctl.h"

namespace imgctl {
namespace {

// The most bytes of a HEIF's Exif block that are read: EXIF data fits 64 KB in a JPEG, and a block
// that claims more is not read at all.
inline constexpr std::size_t largestExifBlock = std::size_t{1} << 20;

// Copies at most N - 1 characters and always ends the text with a zero, so a long text is cut to
// fit the field. The source needs no terminator of its own, because length bounds every read.
// "NIKON" followed by two blanks and a zero comes out as "NIKON", and an empty or all-blank source
// gives an empty text.
template <std::size_t N>
void copyText(char (&to)[N], const char* from, std::size_t length) {
    // Trailing zeros and blanks are padding, never part of the text.
    while (length > 0 && (from[length - 1] == '\0' || from[length - 1] == ' ')) --length;
    // The copy also ends at a zero inside the text, so nothing behind an embedded terminator
    // reaches the field.
    std::size_t kept = 0;
    while (kept < length && kept + 1 < N && from[kept] != '\0') ++kept;
    std::memcpy(to, from, kept);
    to[kept] = '\0';
}

// For text that ends in a zero. A null pointer leaves the field as it was rather than emptying it.
template <std::size_t N>
void copyText(char (&to)[N], const char* from) {
    if (from != nullptr) copyText(to, from, std::strlen(from));
}

// An exposure time as a camera prints it: "1/250" below a second when it is a whole fraction, else
// the seconds ("0.3", "2", "1.5").
void setExposure(ImgctlPhotoFacts& facts, double seconds) {
    // Written as a negated comparison so that NaN is turned away too. The -1 that stands for an
    // unknown value also stops here, which lets callers pass an unchecked reading.
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    facts.exposureSeconds = seconds;
    const double inverse = 1.0 / seconds;
    const double whole = std::round(inverse);
    // The 1 percent tolerance absorbs rounded readings: 0.0166 has the inverse 60.24, which is
    // within 0.6 of 60, and prints "1/60". For 0.3 the inverse 3.33 is too far from 3, so it
    // prints as "0.3". Asking for at least 2 keeps a value such as 0.995 from printing as "1/1".
    if (seconds < 1 && whole >= 2 && std::fabs(inverse - whole) <= 0.01 * whole) {
        std::snprintf(facts.exposureText, sizeof facts.exposureText, "1/%.0f", whole);
    } else {
        std::snprintf(facts.exposureText, sizeof facts.exposureText, "%g", seconds);
    }
}

// The EXIF data read by libexif.
struct FreeExif {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// Fills facts from data, which stays the caller's. It expects facts as photoFacts resets them,
// since the date fallback tests for an empty text.
void readExifData(ExifData* data, ImgctlPhotoFacts& facts) {
    // libexif keeps the entries' numbers in the byte order of the file, so each numeric read below
    // needs this order.
    const ExifByteOrder order = exif_data_get_byte_order(data);
    const auto text = [data](ExifTag tag, auto& to) {
        ExifEntry* entry = exif_data_get_entry(data, tag);
        // The entry's own size goes along with its bytes, because the file may hold the text
        // without a terminator.
        if (entry != nullptr && entry->format == EXIF_FORMAT_ASCII && entry->data != nullptr) {
            copyText(to, reinterpret_cast<const char*>(entry->data), entry->size);
        }
    };
    const auto rational = [data, order](ExifTag tag) -> double {
        ExifEntry* entry = exif_data_get_entry(data, tag);
        // A rational is two 32-bit numbers, so fewer than 8 bytes would make exif_get_rational
        // read past the entry.
        if (entry == nullptr || entry->data == nullptr || entry->format != EXIF_FORMAT_RATIONAL || entry->size < 8) return -1;
        const ExifRational r = exif_get_rational(entry->data, order);
        // 28/10 gives 2.8; a zero denominator counts as unknown, -1.
        return r.denominator == 0 ? -1 : static_cast<double>(r.numerator) / r.denominator;
    };
    text(EXIF_TAG_MAKE, facts.make);
    text(EXIF_TAG_MODEL, facts.model);
    text(EXIF_TAG_LENS_MODEL, facts.lens);
    text(EXIF_TAG_DATE_TIME_ORIGINAL, facts.date);
    // The general date only stands in when the time of the shot is absent or blank.
    if (facts.date[0] == '\0') text(EXIF_TAG_DATE_TIME, facts.date);
    facts.focalLength = rational(EXIF_TAG_FOCAL_LENGTH);
    facts.fNumber = rational(EXIF_TAG_FNUMBER);
    setExposure(facts, rational(EXIF_TAG_EXPOSURE_TIME));
    ExifEntry* iso = exif_data_get_entry(data, EXIF_TAG_ISO_SPEED_RATINGS);
    // The tag may hold several speeds; two bytes are enough for the first, the one that is kept.
    if (iso != nullptr && iso->data != nullptr && iso->format == EXIF_FORMAT_SHORT && iso->size >= 2) {
        facts.iso = exif_get_short(iso->data, order);
    }
}

bool jpegFacts(const char* path, ImgctlPhotoFacts& facts) {
    const std::unique_ptr<ExifData, FreeExif> data(exif_data_new_from_file(path));
    if (data) readExifData(data.get(), facts);
    // A JPEG without EXIF data is no failure: the facts simply stay unknown.
    return true;
}

// A result other than zero tells libtiff that the message is dealt with, so its global handlers
// print nothing.
int noTiffMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }
struct CloseTiff {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct FreeTiffOptions {
    void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

// A rational tag of the EXIF directory, as float or double: libtiff hands each over in the width its
// own field table says.
bool tiffReal(TIFF* tiff, std::uint32_t tag, double& value) {
    const TIFFField* field = TIFFFieldWithTag(tiff, tag);
    if (field == nullptr) return false;
    // TIFFGetField writes through an untyped pointer, so the variable must have exactly the width
    // libtiff uses: a double written into a float would overrun it.
    if (TIFFFieldSetGetSize(field) == sizeof(float)) {
        float narrow = 0;
        if (TIFFGetField(tiff, tag, &narrow) != 1) return false;
        value = narrow;
        return true;
    }
    // A field of any other width is refused before libtiff writes anything.
    return TIFFFieldSetGetSize(field) == sizeof(double) && TIFFGetField(tiff, tag, &value) == 1;
}

bool tiffFacts(const char* path, ImgctlPhotoFacts& facts) {
    const std::unique_ptr<TIFFOpenOptions, FreeTiffOptions> options(TIFFOpenOptionsAlloc());
    if (!options) return false;
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), noTiffMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), noTiffMessage, nullptr);
    // Bounds each single allocation by libtiff to 1 MiB, whatever counts the file declares.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(largestExifBlock));
    // The "m" turns off memory mapping, so the file is read with ordinary reads.
    const std::unique_ptr<TIFF, CloseTiff> tiff(TIFFOpenExt(path, "rm", options.get()));
    if (!tiff) return false;
    const char* value = nullptr;
    // The text belongs to libtiff, so it is copied at once. These three tags must be read before
    // TIFFReadEXIFDirectory, which replaces the current directory.
    if (TIFFGetField(tiff.get(), TIFFTAG_MAKE, &value) == 1) copyText(facts.make, value);
    if (TIFFGetField(tiff.get(), TIFFTAG_MODEL, &value) == 1) copyText(facts.model, value);
    if (TIFFGetField(tiff.get(), TIFFTAG_DATETIME, &value) == 1) copyText(facts.date, value);
    toff_t exif = 0;
    // Without a readable EXIF directory, the make, model and date found so far still count as
    // success.
    if (TIFFGetField(tiff.get(), TIFFTAG_EXIFIFD, &exif) != 1 || TIFFReadEXIFDirectory(tiff.get(), exif) != 1) {
        return true;
    }
    double number = 0;
    if (tiffReal(tiff.get(), EXIFTAG_EXPOSURETIME, number)) setExposure(facts, number);
    if (tiffReal(tiff.get(), EXIFTAG_FNUMBER, number) && number > 0) facts.fNumber = number;
    if (tiffReal(tiff.get(), EXIFTAG_FOCALLENGTH, number) && number > 0) facts.focalLength = number;
    std::uint16_t count = 0;
    std::uint16_t* speeds = nullptr;
    if (TIFFGetField(tiff.get(), EXIFTAG_ISOSPEEDRATINGS, &count, &speeds) == 1 && count > 0 && speeds != nullptr) {
        facts.iso = speeds[0];
    }
    // The time of the shot, where present, replaces the date taken from the main directory.
    if (TIFFGetField(tiff.get(), EXIFTAG_DATETIMEORIGINAL, &value) == 1) copyText(facts.date, value);
    if (TIFFGetField(tiff.get(), EXIFTAG_LENSMODEL, &value) == 1) copyText(facts.lens, value);
    return true;
}

bool rawFacts(const char* path, ImgctlPhotoFacts& facts) {
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    // Opening reads the metadata only; no raw data is unpacked for the facts.
    if (raw->open_file(path) != LIBRAW_SUCCESS) return false;
    const libraw_data_t& d = raw->imgdata;
    copyText(facts.make, d.idata.make);
    copyText(facts.model, d.idata.model);
    copyText(facts.lens, d.lens.Lens);
    // Values of zero are left out, so the field keeps its -1 for unknown.
    if (d.other.focal_len > 0) facts.focalLength = d.other.focal_len;
    if (d.other.aperture > 0) facts.fNumber = d.other.aperture;
    if (d.other.iso_speed > 0) facts.iso = static_cast<std::int32_t>(std::lround(d.other.iso_speed));
    setExposure(facts, d.other.shutter);
    if (d.other.timestamp > 0) {
        // LibRaw reads the camera's local time as if it were this machine's.
        std::tm local{};
        const std::time_t when = d.other.timestamp;
        // Converting back in the same time zone restores the camera's own clock reading, written
        // in EXIF's form, such as "2024:05:01 13:45:00".
        if (localtime_r(&when, &local) != nullptr) {
            std::strftime(facts.date, sizeof facts.date, "%Y:%m:%d %H:%M:%S", &local);
        }
    }
    return true;
}

struct FreeContext {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct ReleaseHandle {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};

bool heifFacts(const char* path, ImgctlPhotoFacts& facts) {
    const std::unique_ptr<heif_context, FreeContext> context(heif_context_alloc());
    if (!context) return false;
    // Must be set before the file is read, so that the limit applies to that reading.
    heif_context_set_maximum_image_size_limit(context.get(), static_cast<int>(largestSide));
    if (heif_context_read_from_file(context.get(), path, nullptr).code != heif_error_Ok) return false;
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok || primary == nullptr) {
        return false;
    }
    // Declared after the context, so the handle is released first.
    const std::unique_ptr<heif_image_handle, ReleaseHandle> handle(primary);
    heif_item_id id = 0;
    // There is room for one ID, so only one Exif block is used; having none is still success.
    if (heif_image_handle_get_list_of_metadata_block_IDs(primary, "Exif", &id, 1) != 1) return true;
    const std::size_t size = heif_image_handle_get_metadata_size(primary, id);
    // Checked before the vector takes memory; the lower bound also keeps size - 4 below from
    // wrapping round.
    if (size < 4 || size > largestExifBlock) return true;
    std::vector<std::uint8_t> block(size);
    if (heif_image_handle_get_metadata(primary, id, block.data()).code != heif_error_Ok) return true;
    // The block starts with the offset of the TIFF header after its first four bytes; libexif reads the
    // header behind "Exif\0\0", as a JPEG holds it.
    const std::uint32_t skip = static_cast<std::uint32_t>(block[0]) << 24 | static_cast<std::uint32_t>(block[1]) << 16 |
                               static_cast<std::uint32_t>(block[2]) << 8 | block[3];
    // The offset counts from behind the four length bytes: with 0, 0, 0, 6 the header lies at byte
    // 10. In a block of 100 bytes, an offset above 96 would start the copy past the end.
    if (skip > size - 4) return true;
    std::vector<std::uint8_t> exif{'E', 'x', 'i', 'f', 0, 0};
    exif.insert(exif.end(), block.begin() + 4 + skip, block.end());
    const std::unique_ptr<ExifData, FreeExif> data(exif_data_new_from_data(exif.data(), static_cast<unsigned>(exif.size())));
    if (data) readExifData(data.get(), facts);
    return true;
}

}  // namespace

// Resets facts before anything is read, so even on false the caller finds empty texts and -1 for
// unknown numbers. An unknown kind gives false.
bool photoFacts(const char* path, int kind, ImgctlPhotoFacts& facts) {
    facts = ImgctlPhotoFacts{};
    facts.focalLength = -1;
    facts.fNumber = -1;
    facts.exposureSeconds = -1;
    facts.iso = -1;
    switch (kind) {
        case IMGCTL_FACTS_JPEG: return jpegFacts(path, facts);
        case IMGCTL_FACTS_TIFF: return tiffFacts(path, facts);
        case IMGCTL_FACTS_RAW: return rawFacts(path, facts);
        case IMGCTL_FACTS_HEIF: return heifFacts(path, facts);
        default: return false;
    }
}

}  // namespace imgctl
