/*
 * Builds camera files in memory from lists of directory fields, and encodes HEIF files through
 * libheif. The TIFF-shaped builders gather fields, let directories() sort them and settle the
 * offsets, then append the result to the eight header bytes; the two that carry a picture put its
 * samples straight after. directories() computes the whole layout before it writes a byte, because
 * early entries hold the addresses of data that follows.
 */
#include "tests/support/camera_builder.h"

#include <libheif/heif.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>

namespace lumik::testing {
namespace {

// One directory entry; a value longer than four bytes is placed after the directories.
struct Field {
    std::uint16_t tag;
    std::uint16_t type;  // 1 BYTE, 2 ASCII, 3 SHORT, 4 LONG, 5 RATIONAL, 10 SRATIONAL
    // Counts values, not bytes: one RATIONAL of eight bytes counts 1, and an ASCII text counts its
    // closing zero, so "Lumik" counts 6.
    std::uint32_t count;
    Bytes value;
};

constexpr std::uint16_t tagStripOffsets = 273;
constexpr std::uint16_t tagExifIfd = 34665;

void add16(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void add32(Bytes& b, std::uint32_t v) {
    add16(b, v & 0xFFFF);
    add16(b, v >> 16);
}
void set32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

Field shorts(std::uint16_t tag, std::vector<std::uint32_t> values) {
    Field f{tag, 3, static_cast<std::uint32_t>(values.size()), {}};
    for (std::uint32_t v : values) add16(f.value, v);
    return f;
}
Field longs(std::uint16_t tag, std::vector<std::uint32_t> values) {
    Field f{tag, 4, static_cast<std::uint32_t>(values.size()), {}};
    for (std::uint32_t v : values) add32(f.value, v);
    return f;
}
Field bytes(std::uint16_t tag, Bytes values) { return {tag, 1, static_cast<std::uint32_t>(values.size()), values}; }
Field ascii(std::uint16_t tag, const std::string& text) {
    Bytes value(text.begin(), text.end());
    value.push_back(0);
    return {tag, 2, static_cast<std::uint32_t>(value.size()), value};
}
// Rationals as numerator, denominator pairs.
Field rationals(std::uint16_t tag, std::vector<std::uint32_t> pairs, bool signedValues = false) {
    // Each pair is one value of eight bytes, so the count is half the list: the nine matrix cells
    // of a DNG arrive as 18 numbers and count 9. The list must have an even length.
    Field f{tag, static_cast<std::uint16_t>(signedValues ? 10 : 5), static_cast<std::uint32_t>(pairs.size() / 2), {}};
    for (std::uint32_t v : pairs) add32(f.value, v);
    return f;
}

// The directories' bytes from `start` on: IFD0, then the EXIF directory when there is one, then the
// long values. Strip offsets and the EXIF pointer are filled in; imageAt is where the image data goes.
Bytes directories(std::vector<Field> ifd0, std::vector<Field> exif, std::uint32_t start, std::uint32_t& imageAt) {
    // The pointer joins IFD0 before any size is taken, as its own twelve bytes move everything
    // after it. The 0 only holds the place of the address.
    if (!exif.empty()) ifd0.push_back(longs(tagExifIfd, {0}));
    const auto byTag = [](const Field& a, const Field& b) { return a.tag < b.tag; };
    // TIFF wants entries in ascending tag order; sorting here lets callers add optional fields,
    // such as the orientation, at the end of a list.
    std::sort(ifd0.begin(), ifd0.end(), byTag);
    std::sort(exif.begin(), exif.end(), byTag);
    // A two-byte entry count, twelve bytes per entry and the four-byte link to a next directory.
    // With start 8, three entries in IFD0 take 42 bytes, so the EXIF directory begins at 50; its
    // six entries take 78, so the long values begin at 128.
    const auto ifdBytes = [](const std::vector<Field>& fields) { return static_cast<std::uint32_t>(2 + 12 * fields.size() + 4); };
    const std::uint32_t exifAt = start + ifdBytes(ifd0);
    std::uint32_t extraAt = exifAt + (exif.empty() ? 0 : ifdBytes(exif));
    std::uint32_t extraEnd = extraAt;
    for (const auto* fields : {&ifd0, &exif}) {
        for (const Field& f : *fields) {
            // Rounded up to an even size, as TIFF wants values at even offsets: a lens text of 15
            // bytes takes 16. It must match the padding done while writing, or imageAt would miss
            // the true end.
            if (f.value.size() > 4) extraEnd += static_cast<std::uint32_t>((f.value.size() + 1) / 2 * 2);
        }
    }
    imageAt = extraEnd;
    Bytes out;
    Bytes extra;
    const auto writeIfd = [&](std::vector<Field>& fields) {
        add16(out, static_cast<std::uint32_t>(fields.size()));
        for (Field& f : fields) {
            if (f.tag == tagStripOffsets) set32(f.value, 0, imageAt);
            if (f.tag == tagExifIfd) set32(f.value, 0, exifAt);
            add16(out, f.tag);
            add16(out, f.type);
            add32(out, f.count);
            if (f.value.size() <= 4) {
                Bytes inline4 = f.value;
                inline4.resize(4, 0);
                out.insert(out.end(), inline4.begin(), inline4.end());
            } else {
                // The size of extra is read before the value is added, so it is this value's own
                // offset within the block. Both directories share extra, so the EXIF values follow
                // those of IFD0.
                add32(out, extraAt + static_cast<std::uint32_t>(extra.size()));
                extra.insert(extra.end(), f.value.begin(), f.value.end());
                if (extra.size() % 2 != 0) extra.push_back(0);
            }
        }
        add32(out, 0);  // no next directory
    };
    writeIfd(ifd0);
    if (!exif.empty()) writeIfd(exif);
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

std::vector<Field> exifFields(const ShotFacts& shot) {
    return {rationals(33434, {shot.exposureNumerator, shot.exposureDenominator}),
            rationals(33437, {shot.fNumberTenths, 10}),
            shorts(34855, {shot.iso}),
            ascii(36867, shot.date),
            rationals(37386, {shot.focalLengthMm, 1}),
            ascii(42036, shot.lens)};
}

// Byte order II for little-endian, the number 42, then the first directory's offset, 8, which is
// this header's own length. Callers pass the same 8 to directories() as start.
Bytes tiffHeader() { return {'I', 'I', 42, 0, 8, 0, 0, 0}; }

// The colour a photosite of the pattern sees: 0 red, 1 green, 2 blue.
int colourAt(Cfa cfa, int x, int y) {
    static const std::map<Cfa, std::array<int, 4>> cells{{Cfa::rggb, {0, 1, 1, 2}},
                                                          {Cfa::bggr, {2, 1, 1, 0}},
                                                          {Cfa::grbg, {1, 0, 2, 1}},
                                                          {Cfa::gbrg, {1, 2, 0, 1}}};
    // The parities of row and column choose the cell: in rggb, x = 3, y = 2 gives index 1, green.
    // Coordinates must not be negative, as % would then give a negative index.
    return cells.at(cfa)[static_cast<std::size_t>((y % 2) * 2 + x % 2)];
}

}  // namespace

const char* cfaName(Cfa cfa) {
    switch (cfa) {
        case Cfa::rggb: return "RGGB";
        case Cfa::bggr: return "BGGR";
        case Cfa::grbg: return "GRBG";
        default: return "GBRG";
    }
}

std::uint16_t linearSample(double level) {
    // The inverse of BT.709's curve: V = 1.099 L^0.45 - 0.099 above L = 0.018, 4.5 L below.
    const double v = std::clamp(level / 255.0, 0.0, 1.0);
    // The split at 0.081 is 4.5 times 0.018. Level 10 lies below it: 10 / 255 / 4.5 times 65535
    // rounds to 571. Level 255 takes the power branch and gives 65535, the most a sample can hold;
    // the clamp keeps other levels within that.
    const double linear = v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1 / 0.45);
    return static_cast<std::uint16_t>(std::lround(linear * 65535));
}

Bytes dngBytes(const synth::Picture& scene, const DngLook& look) {
    const auto width = static_cast<std::uint32_t>(scene.width);
    const auto height = static_cast<std::uint32_t>(scene.height);
    // The claimed size reaches only the directory; the samples written below follow the scene's
    // real size. A test can thus have a header that promises more or fewer pixels than the file
    // holds.
    const std::uint32_t claimedWidth = look.claimedWidth != 0 ? look.claimedWidth : width;
    const std::uint32_t claimedHeight = look.claimedHeight != 0 ? look.claimedHeight : height;
    Bytes pattern;
    for (int i = 0; i < 4; ++i) pattern.push_back(static_cast<std::uint8_t>(colourAt(look.cfa, i % 2, i / 2)));
    // XYZ to linear sRGB, in ten-thousandths.
    const std::vector<std::int32_t> xyzToSrgb{32406, -15372, -4986, -9689, 18758, 415, 557, -2040, 10570};
    std::vector<std::uint32_t> matrix;
    for (std::int32_t v : xyzToSrgb) {
        // Negative cells keep their two's complement bits, and the signed rational type makes a
        // reader take them back: -15372 is stored as 4294951924 and read as -1.5372.
        matrix.push_back(static_cast<std::uint32_t>(v));
        matrix.push_back(10000);
    }
    // All samples form one strip, so rows per strip is the full claimed height and the byte count
    // is width times height times 2; 640 by 480 gives 614400. The strip offset 0 is replaced in
    // directories().
    std::vector<Field> ifd0{longs(254, {0}),
                            longs(256, {claimedWidth}),
                            longs(257, {claimedHeight}),
                            shorts(258, {16}),
                            shorts(259, {1}),
                            shorts(262, {32803}),
                            ascii(271, look.shot.make),
                            ascii(272, look.shot.model),
                            longs(tagStripOffsets, {0}),
                            shorts(277, {1}),
                            longs(278, {claimedHeight}),
                            longs(279, {claimedWidth * claimedHeight * 2}),
                            shorts(284, {1}),
                            shorts(33421, {2, 2}),
                            bytes(33422, pattern),
                            bytes(50706, {1, 4, 0, 0}),
                            ascii(50708, look.shot.make + " " + look.shot.model),
                            longs(50717, {65535}),
                            rationals(50721, matrix, true),
                            rationals(50728, {1, 1, 1, 1, 1, 1}),
                            shorts(50778, {21})};
    if (look.orientation != 0) ifd0.push_back(shorts(274, {static_cast<std::uint32_t>(look.orientation)}));
    std::uint32_t imageAt = 0;
    Bytes file = tiffHeader();
    const Bytes dirs = directories(ifd0, exifFields(look.shot), 8, imageAt);
    file.insert(file.end(), dirs.begin(), dirs.end());
    file.reserve(file.size() + std::size_t{width} * height * 2);
    for (int y = 0; y < scene.height; ++y) {
        for (int x = 0; x < scene.width; ++x) {
            const synth::Pixel& p = scene.at(x, y);
            const int c = colourAt(look.cfa, x, y);
            add16(file, linearSample(c == 0 ? p.red : c == 1 ? p.green : p.blue));
        }
    }
    return file;
}

Bytes exifTiff(const ShotFacts& shot, int orientation) {
    std::vector<Field> ifd0{ascii(271, shot.make), ascii(272, shot.model)};
    if (orientation != 0) ifd0.push_back(shorts(274, {static_cast<std::uint32_t>(orientation)}));
    std::uint32_t end = 0;
    Bytes file = tiffHeader();
    const Bytes dirs = directories(ifd0, exifFields(shot), 8, end);
    file.insert(file.end(), dirs.begin(), dirs.end());
    return file;
}

Bytes tiffWithExif(const synth::Picture& picture, const ShotFacts& shot) {
    const auto width = static_cast<std::uint32_t>(picture.width);
    const auto height = static_cast<std::uint32_t>(picture.height);
    const std::vector<Field> ifd0{longs(256, {width}),         longs(257, {height}),
                                  shorts(258, {8, 8, 8}),      shorts(259, {1}),
                                  shorts(262, {2}),            ascii(271, shot.make),
                                  ascii(272, shot.model),      longs(tagStripOffsets, {0}),
                                  shorts(277, {3}),            longs(278, {height}),
                                  longs(279, {width * height * 3}), shorts(284, {1})};
    std::uint32_t imageAt = 0;
    Bytes file = tiffHeader();
    const Bytes dirs = directories(ifd0, exifFields(shot), 8, imageAt);
    file.insert(file.end(), dirs.begin(), dirs.end());
    for (const synth::Pixel& p : picture.pixels) file.insert(file.end(), {p.red, p.green, p.blue});
    return file;
}

Bytes withExif(const Bytes& jpeg, const Bytes& exif) {
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    // The segment length counts its own two bytes and the six of the Exif mark, and is written
    // high byte first: a block of 206 bytes gives 214, stored as 00 D6. Sixteen bits leave room
    // for at most 65527 bytes of exif.
    const std::size_t length = 2 + 6 + exif.size();
    out.insert(out.end(), {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    out.insert(out.end(), {'E', 'x', 'i', 'f', 0, 0});
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

bool heifEncoderAvailable() { return heif_have_encoder_for_format(heif_compression_HEVC) != 0; }

bool writeHeif(const std::string& path, const synth::Picture& stored, int orientation, const std::optional<Bytes>& exif) {
    struct Freed {
        void operator()(heif_context* c) const { heif_context_free(c); }
        void operator()(heif_encoder* e) const { heif_encoder_release(e); }
        void operator()(heif_image* i) const { heif_image_release(i); }
        void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
        void operator()(heif_encoding_options* o) const { heif_encoding_options_free(o); }
    };
    const std::unique_ptr<heif_context, Freed> context(heif_context_alloc());
    heif_encoder* made = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &made).code != heif_error_Ok) return false;
    const std::unique_ptr<heif_encoder, Freed> encoder(made);
    heif_encoder_set_lossless(encoder.get(), 1);
    heif_encoder_set_parameter_string(encoder.get(), "chroma", "444");  // not every encoder has it
    heif_image* picture = nullptr;
    if (heif_image_create(stored.width, stored.height, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture).code !=
        heif_error_Ok) {
        return false;
    }
    const std::unique_ptr<heif_image, Freed> image(picture);
    if (heif_image_add_plane(picture, heif_channel_interleaved, stored.width, stored.height, 8).code != heif_error_Ok) {
        return false;
    }
    int stride = 0;
    // stride is the byte distance between rows and may exceed 3 times the width, as libheif can
    // pad rows; addresses therefore step by stride.
    std::uint8_t* rows = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    for (int y = 0; y < stored.height; ++y) {
        for (int x = 0; x < stored.width; ++x) {
            const synth::Pixel& p = stored.at(x, y);
            std::uint8_t* at = rows + static_cast<std::ptrdiff_t>(stride) * y + 3 * x;
            at[0] = p.red;
            at[1] = p.green;
            at[2] = p.blue;
        }
    }
    const std::unique_ptr<heif_encoding_options, Freed> options(heif_encoding_options_alloc());
    // The values of heif_orientation are the EXIF ones, 1 for upright, so the number passes
    // through by a cast. The pixels themselves are not turned here.
    options->image_orientation = static_cast<heif_orientation>(orientation);
    heif_image_handle* encoded = nullptr;
    if (heif_context_encode_image(context.get(), picture, encoder.get(), options.get(), &encoded).code != heif_error_Ok) {
        return false;
    }
    const std::unique_ptr<heif_image_handle, Freed> handle(encoded);
    // The && skips this when exif is absent, which then counts as success. The block belongs to
    // the encoded image, so it needs the handle made by encoding.
    if (exif && heif_context_add_exif_metadata(context.get(), encoded, exif->data(), static_cast<int>(exif->size())).code !=
                    heif_error_Ok) {
        return false;
    }
    // Up to here everything lives in memory, so an earlier failure leaves no new file at path.
    return heif_context_write_to_file(context.get(), path.c_str()).code == heif_error_Ok;
}

}  // namespace lumik::testing
