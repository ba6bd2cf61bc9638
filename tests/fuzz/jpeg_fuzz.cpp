// JPEG intake: any bytes as a .jpg file through imgctl. A JPEG converted must give a well-formed BMP of
// the size its header declares, within the length rule, holding the pixels libjpeg itself decodes from
// the file; one refused must write nothing and say why.
#include <csetjmp>
#include <filesystem>

#include <jpeglib.h>

#include "core/picture/jpeg_intake.h"
#include "imgctl/picture_limits.h"
#include "tests/fuzz/fuzz_support.h"

using namespace lumik;
using lumik::fuzz::le16;
using lumik::fuzz::le32;

namespace {

struct Reference {
    bool decoded = false;
    bool colour = false;  // JCS_YCbCr or JCS_RGB, decoded to blue, green, red
    bool grey = false;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rows;  // top row first, width x components bytes each
};

struct Escape {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void escape(j_common_ptr info) { std::longjmp(reinterpret_cast<Escape*>(info->err)->jump, 1); }
void quiet(j_common_ptr, int) {}

// libjpeg's own decode of the file, for the colour spaces imgctl passes on unchanged.
void decodeReference(const std::uint8_t* data, std::size_t size, Reference& out) {
    jpeg_decompress_struct info{};
    Escape errors{};
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = escape;
    errors.pub.emit_message = quiet;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        out.decoded = false;
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    out.grey = info.jpeg_color_space == JCS_GRAYSCALE;
    out.colour = info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB;
    if (!out.grey && !out.colour) {
        jpeg_destroy_decompress(&info);
        return;
    }
    info.out_color_space = out.grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    out.width = info.output_width;
    out.height = info.output_height;
    const std::size_t rowBytes = static_cast<std::size_t>(out.width) * (out.grey ? 1 : 3);
    out.rows.resize(rowBytes * out.height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.rows.data() + rowBytes * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out.decoded = true;
}

}  // namespace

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

    Reference reference;
    decodeReference(data, size, reference);
    if (!reference.grey && !reference.colour) {
        return 0;  // CMYK: imgctl mixes the inks itself
    }
    LUMIK_FUZZ_CHECK(reference.decoded, "libjpeg decodes what imgctl converted");
    LUMIK_FUZZ_CHECK(reference.width == width && reference.height == height, "the declared size");
    LUMIK_FUZZ_CHECK((bitCount == 8) == reference.grey, "grey stays grey");
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (reference.grey ? 1 : 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* stored = out.data() + offset + stride * (height - 1 - y);
        LUMIK_FUZZ_CHECK(std::memcmp(stored, reference.rows.data() + rowBytes * y, rowBytes) == 0,
                         "the pixels libjpeg decodes");
        for (std::size_t pad = rowBytes; pad < stride; ++pad) {
            LUMIK_FUZZ_CHECK(stored[pad] == 0, "zero padding");
        }
    }
    return 0;
}
