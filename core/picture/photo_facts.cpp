/*
 * Reads shooting data from a JPEG's EXIF block through libexif into optional fields.
 * readPhotoFacts loads the block and passes its entries to textOf, rationalOf or shortOf, which
 * give no value for an entry that is absent or of an unexpected format. A last pass drops numbers
 * that are not positive.
 */
#include "core/picture/photo_facts.h"

#include <libexif/exif-data.h>

#include <cmath>
#include <memory>

#include "core/picture/photo_intake.h"

namespace lumik {
namespace {

// Lets unique_ptr drop the libexif reference on every way out of readPhotoFacts.
struct ExifRelease {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

// A text entry without the blanks and NULs that cameras pad it with; empty texts count as absent.
std::optional<std::string> textOf(ExifEntry* entry) {
    if (entry == nullptr || entry->format != EXIF_FORMAT_ASCII || entry->data == nullptr) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(entry->data), entry->size);
    // The cut at the first NUL comes before the trimming, so blanks ahead of the NULs go too:
    // "Ab", two blanks and a NUL give "Ab". Leading blanks stay.
    text = text.substr(0, text.find('\0'));
    const std::size_t last = text.find_last_not_of(' ');
    if (last == std::string::npos) return std::nullopt;
    return text.substr(0, last + 1);
}

std::optional<double> rationalOf(ExifEntry* entry, ExifByteOrder order) {
    if (entry == nullptr || entry->format != EXIF_FORMAT_RATIONAL || entry->components < 1 || entry->size < 8) return std::nullopt;
    const ExifRational value = exif_get_rational(entry->data, order);
    // A zero denominator has no value to give; 1/250 gives 0.004.
    if (value.denominator == 0) return std::nullopt;
    return static_cast<double>(value.numerator) / value.denominator;
}

std::optional<int> shortOf(ExifEntry* entry, ExifByteOrder order) {
    if (entry == nullptr || entry->components < 1 || entry->data == nullptr) return std::nullopt;
    if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2) return exif_get_short(entry->data, order);
    // Clearing the top bit keeps the value within a non-negative int.
    if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4) return static_cast<int>(exif_get_long(entry->data, order) & 0x7fffffff);
    return std::nullopt;
}

}  // namespace

// Make "Acme" with model "X1" gives "Acme X1", while model "Acme X1" is returned unchanged. With
// one of the two absent the other is returned, and with both absent the result is empty.
std::optional<std::string> PhotoFacts::camera() const {
    if (!model) return make;
    if (!make || model->compare(0, make->size(), *make) == 0) return model;
    return *make + " " + *model;
}

PhotoFacts readPhotoFacts(const std::string& path) {
    PhotoFacts facts;
    // Only a JPEG's EXIF block is read; the kind is told by the content, as everywhere else.
    if (photoKind(path) != PhotoKind::jpeg) return facts;
    const std::unique_ptr<ExifData, ExifRelease> data(exif_data_new_from_file(path.c_str()));
    if (!data) return facts;
    ExifData* d = data.get();
    const ExifByteOrder order = exif_data_get_byte_order(d);
    facts.make = textOf(exif_data_get_entry(d, EXIF_TAG_MAKE));
    facts.model = textOf(exif_data_get_entry(d, EXIF_TAG_MODEL));
    facts.lens = textOf(exif_data_get_entry(d, EXIF_TAG_LENS_MODEL));
    facts.focalLengthMm = rationalOf(exif_data_get_entry(d, EXIF_TAG_FOCAL_LENGTH), order);
    facts.fNumber = rationalOf(exif_data_get_entry(d, EXIF_TAG_FNUMBER), order);
    facts.iso = shortOf(exif_data_get_entry(d, EXIF_TAG_ISO_SPEED_RATINGS), order);
    facts.exposureSeconds = rationalOf(exif_data_get_entry(d, EXIF_TAG_EXPOSURE_TIME), order);
    facts.date = textOf(exif_data_get_entry(d, EXIF_TAG_DATE_TIME_ORIGINAL));
    // The time of the shot is preferred; the general date entry serves only when that is absent.
    if (!facts.date) facts.date = textOf(exif_data_get_entry(d, EXIF_TAG_DATE_TIME));
    // A zero or negative reading names nothing.
    for (std::optional<double>* value : {&facts.focalLengthMm, &facts.fNumber, &facts.exposureSeconds}) {
        // Written as a negated test so that a NaN is dropped as well.
        if (*value && !(**value > 0 && std::isfinite(**value))) value->reset();
    }
    if (facts.iso && *facts.iso <= 0) facts.iso.reset();
    return facts;
}

}  // namespace lumik
