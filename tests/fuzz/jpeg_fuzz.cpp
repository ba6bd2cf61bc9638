// JPEG intake: any bytes as a .jpg file through imgctl. A JPEG converted must give a well-formed BMP of
// the size its header declares (upright as its EXIF orientation says), within the length rule, holding
// the pixels libjpeg itself decodes from the file; one refused must write nothing and say why.
#include <filesystem>

#include "core/picture/jpeg_intake.h"
#include "imgctl/picture_limits.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/photo_reference.h"

using namespace lumik;
using lumik::fuzz::le16;
using lumik::fuzz::le32;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string jpeg = fuzz::scratch().file("photo.jpg");
    const std::string bmp = fuzz::scratch().file("LumikBuf2.bmp");
    testing::writeFile(jpeg, std::vector<std::uint8_t>(data, data + size));
    std::error_code ignored;
    std::filesystem::remove(bmp, ignored);

    std::string reason;
    const bool converted = convertJpegToBmp(bmp, jpeg, &reason);
    if (!converted) {
        LUMIK_FUZZ_CHECK(!std::filesystem::exists(bmp), "a refused JPEG writes nothing");
        LUMIK_FUZZ_CHECK(!reason.empty(), "a refused JPEG says why");
        return 0;
    }
    LUMIK_FUZZ_CHECK(reason.empty(), "a converted JPEG gives no reason");
    const std::vector<std::uint8_t> out = testing::readFile(bmp);
    LUMIK_FUZZ_CHECK(out.size() >= 54 && out[0] == 'B' && out[1] == 'M', "a BMP");
    const std::uint32_t width = le32(out, 18);
    const std::uint32_t height = le32(out, 22);
    const int bitCount = le16(out, 28);
    const std::uint32_t offset = le32(out, 10);
    LUMIK_FUZZ_CHECK(bitCount == 24 || bitCount == 8, "24-bit or 8-bit");
    LUMIK_FUZZ_CHECK(width >= 1 && height >= 1 && width <= imgctl::largestSide && height <= imgctl::largestSide,
                     "the side limit");
    LUMIK_FUZZ_CHECK(imgctl::plausibleForFileSize(width, height, size), "the length rule");
    const std::uint64_t stride = imgctl::bmpRowStride(width, bitCount);
    LUMIK_FUZZ_CHECK(offset == 54u + (bitCount == 8 ? 1024u : 0u), "the data offset");
    LUMIK_FUZZ_CHECK(out.size() == offset + stride * height && le32(out, 2) == out.size(), "the file's length");

    fuzz::JpegReference reference;
    fuzz::decodeJpegReference(data, size, reference);
    // Stood upright as the EXIF orientation says: a quarter turn exchanges width and height.
    const bool across = reference.orientation >= 5;
    LUMIK_FUZZ_CHECK((across ? reference.declaredHeight : reference.declaredWidth) == width &&
                         (across ? reference.declaredWidth : reference.declaredHeight) == height,
                     "the declared size, upright");
    if (!reference.grey && !reference.colour) {
        return 0;  // CMYK: imgctl mixes the inks itself
    }
    LUMIK_FUZZ_CHECK(reference.decoded, "libjpeg decodes what imgctl converted");
    LUMIK_FUZZ_CHECK(reference.picture.width == width && reference.picture.height == height, "the decoded size");
    LUMIK_FUZZ_CHECK((bitCount == 8) == reference.grey, "grey stays grey");
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (reference.grey ? 1 : 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* stored = out.data() + offset + stride * (height - 1 - y);
        LUMIK_FUZZ_CHECK(std::memcmp(stored, reference.picture.row(y), rowBytes) == 0, "the pixels libjpeg decodes");
        for (std::size_t pad = rowBytes; pad < stride; ++pad) {
            LUMIK_FUZZ_CHECK(stored[pad] == 0, "zero padding");
        }
    }
    return 0;
}
