// Trimming with fuzzed source headers and selections: a small photograph whose header bytes the input
// overwrites and whose file it may cut short, a drag anywhere (beyond the picture too), straight or at
// 45 degrees, and any wedge-type text. A trim written must be a well-formed 24-bit BMP of the size the
// trim announces, of the file's length its header gives.
#include <exception>
#include <filesystem>

#include "core/measurement/wedge_geometry.h"
#include "core/picture/bmp_reader.h"
#include "core/session/session.h"
#include "core/shell/row_loop.h"
#include "core/shell/work_folder.h"
#include "core/trimming/selection.h"
#include "core/trimming/trim_open.h"
#include "core/trimming/trimming.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fake_host.h"
#include "text/catalogue.h"

using namespace lumik;
using lumik::fuzz::le16;
using lumik::fuzz::le32;

// The input is consumed front to back in the order of the reads below, and what is left becomes
// the pixels, so moving a read changes what every saved input means. A refused file and a trim
// that passes the checks both return 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    // 1 to 64 pixels a side: a byte of 63 gives 64, a byte of 64 gives 1 again.
    const int width = 1 + input.byte() % 64;
    const int height = 1 + input.byte() % 64;
    const int bitCount = input.byte() % 2 == 0 ? 24 : 8;
    const bool slant = input.byte() % 2 == 1;
    // Quarter pixels, so 130 becomes 32.5. Each declarator is evaluated in turn, which fixes the
    // order of the four reads.
    const double x1 = input.i16() / 4.0, y1 = input.i16() / 4.0, x2 = input.i16() / 4.0, y2 = input.i16() / 4.0;
    const std::string wedge = input.text(8);
    const int edits = input.byte() % 8;
    std::vector<std::pair<std::size_t, std::uint8_t>> headerEdits;
    for (int i = 0; i < edits; ++i) {
        // Read in a statement of its own, because two reads within one call's arguments would have
        // no fixed order.
        const std::size_t at = input.byte() % 64;
        headerEdits.emplace_back(at, input.byte());
    }
    const std::uint16_t keep = input.u16();  // bytes of the file kept; 0 keeps it whole
    const std::vector<std::uint8_t> pixels = input.rest();

    testing::Picture picture(width, height);
    for (int i = 0; i < width * height; ++i) {
        const std::size_t at = static_cast<std::size_t>(3 * i);
        // The remaining bytes repeat: with four of them, pixel 1 takes bytes 3, 0 and 1. With
        // none, the picture is white.
        const auto value = [&](std::size_t k) { return pixels.empty() ? std::uint8_t(255) : pixels[(at + k) % pixels.size()]; };
        picture.pixels[static_cast<std::size_t>(i)] = testing::Pixel{value(0), value(1), value(2)};
    }
    std::vector<std::uint8_t> bytes = testing::bmpBytes(picture, bitCount);
    for (const auto& [at, value] : headerEdits) {
        if (at < bytes.size()) bytes[at] = value;
    }
    if (keep != 0 && keep < bytes.size()) bytes.resize(keep);
    const std::string photo = fuzz::scratch().file("photo.bmp");
    testing::writeFile(photo, bytes);

    const Catalogue& catalogue = englishCatalogue();
    Session session(catalogue);
    testing::FakeHost fake(session);
    Host host = fake.host();
    setBufferPaths(session.shell, fuzz::scratch().path().string());
    // A trim left at this path by an earlier input would otherwise be read below as this one's.
    std::error_code ignored;
    std::filesystem::remove(session.shell.trimmedPicturePath, ignored);
    fake.trimDirection = slant ? "Slant45d" : std::string(catalogue.directionInitial);
    fake.trimWedge = wedge;
    TrimOutcome outcome;
    // The checks stand after the try block, so a finding is not mistaken for a refused file.
    try {
        if (!openTrimSource(session, host, photo, fake.trimDirectionSetting())) {
            return 0;
        }
        AreaSelection(session, host).select({x1, y1, x2, y2, slant ? Direction::slant45 : Direction::straight});
        Trimming trimming(session, host, fake.trimSettings());
        {
            OperationGuard operation(session.shell);
            trimming.trimSelection();
        }
        outcome = trimming.outcome();
    } catch (const std::exception&) {
        return 0;  // refused as an error of the file
    }
    if (!outcome.written) {
        return 0;
    }
    LUMIK_FUZZ_CHECK(outcome.width >= 1 && outcome.height >= 1, "a written trim has pixels");
    const std::vector<std::uint8_t> out = testing::readFile(session.shell.trimmedPicturePath);
    // The length is tested first: it guards the two bytes here and the header fields read after
    // it.
    LUMIK_FUZZ_CHECK(out.size() >= 54 && out[0] == 'B' && out[1] == 'M', "a BMP");
    // Read as signed, so a top-down height, which a BMP stores as a negative number, fails the
    // comparison.
    LUMIK_FUZZ_CHECK(static_cast<std::int32_t>(le32(out, 18)) == outcome.width &&
                         static_cast<std::int32_t>(le32(out, 22)) == outcome.height,
                     "the size the trim announces");
    LUMIK_FUZZ_CHECK(le16(out, 28) == 24 && le32(out, 30) == 0 && le32(out, 10) == 54, "24-bit, uncompressed");
    // Rows are padded to four bytes: width 5 gives 15, rounded up to 16, so 5 by 2 pixels make 86
    // bytes. The 64-bit type keeps the product from overflowing.
    const std::uint64_t stride = (static_cast<std::uint64_t>(outcome.width) * 3 + 3) / 4 * 4;
    LUMIK_FUZZ_CHECK(out.size() == 54 + stride * static_cast<std::uint64_t>(outcome.height) && le32(out, 2) == out.size(),
                     "the length its header gives");
    return 0;
}
