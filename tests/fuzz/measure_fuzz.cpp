// The whole measurement on small fuzzed grey pictures with fuzzed settings texts (wedge type,
// direction, height) and "Vrt Invrt": the same picture as a 24-bit and as an 8-bit file must measure
// the same in every value the report holds.
#include <exception>
#include <string>

#include "core/measurement/measure_open.h"
#include "core/measurement/measurement.h"
#include "core/session/session.h"
#include "core/shell/work_folder.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fake_host.h"
#include "text/catalogue.h"

using namespace lumik;

namespace {

// Holds what one measuring run leaves behind, copied out of the session and the fake host so that
// it outlives both. The fuzz input is turned into one picture and one set of settings, measure()
// runs once for each file depth, and the two outcomes are then compared field by field.
struct Outcome {
    bool opened = false;
    std::string result;
    MessageKey status{};
    std::vector<std::string> messages;
    bool resolutionShown = false;
    double resolutionValue = 0;
    std::int16_t wedgeTop = 0, wedgeBottom = 0, limitRow = 0;
    float whiteLevel = 0, noiseLevel = 0;
    std::vector<std::int16_t> edges;
    std::string direction;
};

// Builds its own session and fake host on each call, so no state in them carries over from the
// first file's run to the second.
Outcome measure(const std::string& path, const std::string& wedge, const std::string& direction,
                const std::string& height, bool invert) {
    Session session(englishCatalogue());
    testing::FakeHost fake(session);
    Host host = fake.host();
    setBufferPaths(session.shell, fuzz::scratch().path().string());
    fake.measureWedge = wedge;
    fake.measureDirection = direction;
    fake.measureHeight = height;
    Outcome o;
    o.opened = openMeasuringPicture(session, host, path);
    if (o.opened) {
        Measurement measurement(session, host);
        // The inversion comes before the measurement, so that what is measured is the regenerated
        // picture.
        if (invert) {
            fake.invert = true;
            measurement.regenerate(fake.invert);
        }
        measurement.executeMeasurement(fake.measureSettings());
    }
    // Read even when the picture did not open; the caller checks opened before it compares
    // anything else.
    const MeasureState& m = session.measure;
    o.result = fake.result;
    o.status = fake.status;
    o.messages = fake.messages;
    o.resolutionShown = m.resolutionShown;
    o.resolutionValue = m.resolutionValue;
    o.wedgeTop = m.wedgeTop;
    o.wedgeBottom = m.wedgeBottom;
    o.limitRow = m.limitRow;
    o.whiteLevel = m.whiteLevel;
    o.noiseLevel = m.noiseLevel;
    // Taken back from the fake host, not from the parameter, so a direction changed during the run
    // is compared too.
    o.direction = fake.measureDirection;
    // Flattened row by row; a differing number of edges also makes the vectors unequal.
    for (int row = 0; row < m.lineEdges.rows(); ++row) {
        for (int slot = 0; slot < m.lineEdges.columns(); ++slot) o.edges.push_back(m.lineEdges.at(slot, row));
    }
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    // The remainder plus one keeps the sides at 1 to 96 and 1 to 320: a byte of 200 gives a width
    // of 9. Empty input gives a 1 by 1 picture.
    const int width = 1 + input.byte() % 96;
    const int height = 1 + input.u16() % 320;
    const bool invert = input.byte() % 2 == 1;
    const std::string wedge = input.text(8);
    const std::string direction = input.text(12);
    const std::string photoHeight = input.text(8);
    // Must be the last read, as it takes all that is left.
    const std::vector<std::uint8_t> levels = input.rest();
    testing::Picture picture(width, height);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        // The levels repeat when they are fewer than the pixels: with three, pixel 4 takes
        // levels[1]. With none left the picture is white.
        const std::uint8_t grey = levels.empty() ? 255 : levels[i % levels.size()];
        picture.pixels[i] = testing::Pixel{grey, grey, grey};
    }
    const std::string colour = fuzz::scratch().file("colour.bmp");
    const std::string grey = fuzz::scratch().file("grey.bmp");
    testing::writeFile(colour, testing::bmpBytes(picture, 24));
    testing::writeFile(grey, testing::bmpBytes(picture, 8));

    const Outcome a = measure(colour, wedge, direction, photoHeight, invert);
    const Outcome b = measure(grey, wedge, direction, photoHeight, invert);
    // Comes first because two runs that both failed to open could agree in everything below.
    LUMIK_FUZZ_CHECK(a.opened && b.opened, "both files open");
    LUMIK_FUZZ_CHECK(a.result == b.result && a.status == b.status && a.messages == b.messages, "the same texts");
    // Compared exactly, with no tolerance; a NaN counts as a difference even when both runs give
    // it.
    LUMIK_FUZZ_CHECK(a.resolutionShown == b.resolutionShown && a.resolutionValue == b.resolutionValue,
                     "the same resolution");
    LUMIK_FUZZ_CHECK(a.wedgeTop == b.wedgeTop && a.wedgeBottom == b.wedgeBottom && a.limitRow == b.limitRow,
                     "the same rows");
    LUMIK_FUZZ_CHECK(a.whiteLevel == b.whiteLevel && a.noiseLevel == b.noiseLevel, "the same levels");
    LUMIK_FUZZ_CHECK(a.edges == b.edges && a.direction == b.direction, "the same lines");
    return 0;
}
