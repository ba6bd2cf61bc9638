// BMP header and acquisition: any bytes as a picture file. A picture accepted must hold in its planes
// exactly the pixels its file holds; one refused must say so with a message.
#include <exception>

#include "format/bmp_layout.h"
#include "core/picture/bmp_reader.h"
#include "core/session/session.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fake_host.h"
#include "text/catalogue.h"

using namespace lumik;
using lumik::fuzz::le16;
using lumik::fuzz::le32;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const std::string path = fuzz::scratch().file("picture.bmp");
    testing::writeFile(path, bytes);

    Session session(englishCatalogue());
    testing::FakeHost fake(session);
    Host host = fake.host();
    session.picture.picturePath = path;
    Acquisition result = Acquisition::rejected;
    try {
        result = acquirePicture(session, host);
    } catch (const std::exception&) {
        return 0;  // refused as an error of the file: the caller shows its message
    }
    if (result == Acquisition::rejected) {
        LUMIK_FUZZ_CHECK(!fake.messages.empty(), "a rejected picture shows a message");
        return 0;
    }
    LUMIK_FUZZ_CHECK(result == Acquisition::acquired, "nothing cancels the fuzzed acquisition");

    // The file's own pixels, read straight from its bytes.
    const auto width = static_cast<std::int32_t>(le32(bytes, 18));
    const auto height = static_cast<std::int32_t>(le32(bytes, 22));
    const int bitCount = le16(bytes, 28);
    const std::uint64_t offset = le32(bytes, 10);
    LUMIK_FUZZ_CHECK(width >= 1 && height >= 1 && width <= bmp::largestSide && height <= bmp::largestSide, "accepted size");
    LUMIK_FUZZ_CHECK(bitCount == 24 || bitCount == 8, "accepted depth");
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * (bitCount / 8) + 3) / 4 * 4;
    LUMIK_FUZZ_CHECK(offset + stride * static_cast<std::uint64_t>(height - 1) +
                             static_cast<std::uint64_t>(width) * (bitCount / 8) <=
                         bytes.size(),
                     "an accepted file holds its pixels");
    const PictureState& acquired = session.picture;
    LUMIK_FUZZ_CHECK(acquired.planeRed.columns() == width && acquired.planeRed.rows() == height, "plane size");
    for (std::int32_t y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const std::uint8_t* row = bytes.data() + offset + stride * static_cast<std::uint64_t>(height - 1 - y);
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = row + static_cast<std::ptrdiff_t>(x) * (bitCount / 8);
            const std::uint8_t b = p[0];
            const std::uint8_t g = bitCount == 24 ? p[1] : p[0];
            const std::uint8_t r = bitCount == 24 ? p[2] : p[0];
            LUMIK_FUZZ_CHECK(acquired.planeRed.at(x, y) == r && acquired.planeGreen.at(x, y) == g &&
                                 acquired.planeBlue.at(x, y) == b,
                             "the planes hold the file's pixels");
        }
    }
    return 0;
}
