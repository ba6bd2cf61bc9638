// Photograph intake of every kind: any bytes as a photograph, told JPEG, PNG, TIFF, camera raw or HEIF
// by its content and converted as the trimming window converts it. A photograph refused writes nothing and says why;
// one converted gives a well-formed BMP of the size its header declares (stood upright as its
// orientation tag says), 8-bit for grey and 24-bit for colour, and for JPEG and PNG the pixels their own
// libraries decode.
#include <filesystem>

#include "core/picture/photo_intake.h"
#include "imgctl/picture_limits.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/photo_reference.h"

using namespace lumik;
using lumik::fuzz::le16;
using lumik::fuzz::le32;

namespace {

// The BMP's rows compared with a reference picture, padding included.
void checkPixels(const std::vector<std::uint8_t>& bmp, const fuzz::Rows& reference) {
    const std::uint32_t width = le32(bmp, 18);
    const std::uint32_t height = le32(bmp, 22);
    const std::uint64_t offset = le32(bmp, 10);
    const int bitCount = le16(bmp, 28);
    LUMIK_FUZZ_CHECK(reference.width == width && reference.height == height, "the reference's size");
    LUMIK_FUZZ_CHECK(reference.bytesPerPixel * 8 == bitCount, "the reference's depth");
    const std::uint64_t stride = imgctl::bmpRowStride(width, bitCount);
    const std::size_t rowBytes = std::size_t{width} * static_cast<std::size_t>(reference.bytesPerPixel);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const std::uint8_t* stored = bmp.data() + offset + stride * (height - 1 - y);
        LUMIK_FUZZ_CHECK(std::memcmp(stored, reference.row(y), rowBytes) == 0, "the pixels the format's library decodes");
        for (std::size_t pad = rowBytes; pad < stride; ++pad) {
            LUMIK_FUZZ_CHECK(stored[pad] == 0, "zero padding");
        }
    }
}

std::uint32_t be32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string photo = fuzz::scratch().file("photo");
    const std::string bmp = fuzz::scratch().file("LumikBuf2.bmp");
    testing::writeFile(photo, std::vector<std::uint8_t>(data, data + size));
    std::error_code ignored;
    std::filesystem::remove(bmp, ignored);

    const PhotoKind kind = photoKind(photo);
    std::string diagnostic;
    const bool converted = convertPhotographToBmp(bmp, photo, diagnostic);
    if (!converted) {
        LUMIK_FUZZ_CHECK(!std::filesystem::exists(bmp), "a refused photograph writes nothing");
        LUMIK_FUZZ_CHECK(!diagnostic.empty(), "a refused photograph says why");
        return 0;
    }
    LUMIK_FUZZ_CHECK(needsConversion(kind), "only JPEG, PNG, TIFF, camera raw and HEIF are converted");

    // A well-formed BMP within the limits of a decode.
    const std::vector<std::uint8_t> out = testing::readFile(bmp);
    LUMIK_FUZZ_CHECK(out.size() >= 54 && out[0] == 'B' && out[1] == 'M', "a BMP");
    const std::uint32_t width = le32(out, 18);
    const std::uint32_t height = le32(out, 22);
    const int bitCount = le16(out, 28);
    const std::uint32_t offset = le32(out, 10);
    LUMIK_FUZZ_CHECK(bitCount == 24 || bitCount == 8, "24-bit or 8-bit");
    LUMIK_FUZZ_CHECK(le32(out, 14) == 40 && le16(out, 26) == 1 && le32(out, 30) == 0, "an uncompressed BMP");
    LUMIK_FUZZ_CHECK(width >= 1 && height >= 1 && width <= imgctl::largestSide && height <= imgctl::largestSide,
                     "the side limit");
    const std::uint64_t stride = imgctl::bmpRowStride(width, bitCount);
    LUMIK_FUZZ_CHECK(stride * height <= imgctl::largestDecodedBytes, "the decode limit");
    LUMIK_FUZZ_CHECK(offset == 54u + (bitCount == 8 ? 1024u : 0u), "the data offset");
    LUMIK_FUZZ_CHECK(out.size() == offset + stride * height && le32(out, 2) == out.size(), "the file's length");
    if (bitCount == 8) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            const std::uint8_t* entry = out.data() + 54 + 4 * i;
            LUMIK_FUZZ_CHECK(entry[0] == i && entry[1] == i && entry[2] == i && entry[3] == 0, "a grey palette");
        }
    }

    if (kind == PhotoKind::jpeg) {
        LUMIK_FUZZ_CHECK(imgctl::plausibleForFileSize(width, height, size), "the length rule");
        fuzz::JpegReference reference;
        fuzz::decodeJpegReference(data, size, reference);
        const bool across = reference.orientation >= 5;
        LUMIK_FUZZ_CHECK((across ? reference.declaredHeight : reference.declaredWidth) == width &&
                             (across ? reference.declaredWidth : reference.declaredHeight) == height,
                         "the size the JPEG declares, upright");
        if (reference.grey || reference.colour) {  // CMYK: imgctl mixes the inks itself
            LUMIK_FUZZ_CHECK(reference.decoded, "libjpeg decodes what imgctl converted");
            checkPixels(out, reference.picture);
        }
    } else if (kind == PhotoKind::png) {
        // IHDR is the first chunk: its width and height follow the signature, length and type.
        LUMIK_FUZZ_CHECK(size >= 24 && be32(data + 16) == width && be32(data + 20) == height,
                         "the size the PNG declares");
        const std::uint8_t colourType = size > 25 ? data[25] : 0xFF;
        LUMIK_FUZZ_CHECK((bitCount == 8) == (colourType == 0 || colourType == 4), "grey stays grey");
        fuzz::Rows reference;
        LUMIK_FUZZ_CHECK(fuzz::decodePngReference(photo, reference), "libpng decodes what imgctl converted");
        checkPixels(out, reference);
    } else if (kind == PhotoKind::raw || kind == PhotoKind::heif) {
        // Their own libraries stand them upright; the limits above hold them.
        LUMIK_FUZZ_CHECK(bitCount == 24, "raws and HEIF photographs are converted in colour");
    } else {
        const fuzz::TiffClaim claim = fuzz::tiffClaim(photo);
        LUMIK_FUZZ_CHECK(claim.read, "libtiff reads the tags of what imgctl converted");
        const bool across = claim.orientation >= 5;
        LUMIK_FUZZ_CHECK((across ? claim.height : claim.width) == width && (across ? claim.width : claim.height) == height,
                         "the size the TIFF declares, upright");
        LUMIK_FUZZ_CHECK((bitCount == 24) == claim.colour, "colour and palette to 24 bits, grey to 8");
    }
    return 0;
}
