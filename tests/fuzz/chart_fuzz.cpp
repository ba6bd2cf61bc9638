// The chart locator and the reading of what it located, on small pictures: a rendered chart with a
// fuzzed pose, size, contrast, blur and noise (mirrored or upside down too), or no chart at all, then
// blocks painted over it and single pixels set. The picture is read the ways the product reads it: as
// a grey picture, as colour planes, in place as the trimming window holds it for Find wedges (8-bit
// grey, 24-bit or 32-bit rows) and as lumik chart maps a BMP file (rows bottom-up).
// What must hold: a refused shape is refused unsearched, a chart not found gives no wedge, a chart
// found has a finite positive height, and every box judged measurable, or to be cut along its axis,
// lies in the picture. Grey read as floats and grey read in place as bytes locate the same chart.
// One wedge the verdicts let through is then cut and measured as lumik chart and Measure all wedges do.
#include <cmath>
#include <string>
#include <vector>

#include "core/chart/chart_locator.h"
#include "core/chart/chart_model.h"
#include "core/chart/wedge_road.h"
#include "core/picture/bmp_reader.h"
#include "core/session/session.h"
#include "core/trimming/trim_open.h"
#include "synth/chart_renderer.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/fake_host.h"
#include "text/catalogue.h"

using namespace lumik;

namespace {

// Small pictures keep a run to milliseconds; the largest still holds a chart of every accepted frame.
constexpr int largestWidth = 200;
constexpr int largestHeight = 150;
// A sparser search than the product's: the same code in a fraction of the time.
constexpr chart::SearchEffort fuzzEffort{0.1, 0.024, 6, 1.2, 3};

// The ways a picture reaches the locator.
enum class Reading { greyPicture, planes, greyRows, rgbRows, bgraRows, bmpGreyRows, bmpColourRows, count };

struct Held {
    std::vector<std::uint8_t> bytes;
    PictureSource source;
};

// The picture's rows as one of the product's interleaved layouts.
Held interleavedOf(const testing::Picture& picture, Reading reading) {
    const int w = picture.width, h = picture.height;
    const bool grey = reading == Reading::greyRows || reading == Reading::bmpGreyRows;
    const bool bottomUp = reading == Reading::bmpGreyRows || reading == Reading::bmpColourRows;
    const int pixelBytes = grey ? 1 : reading == Reading::bgraRows ? 4 : 3;
    // BMP rows are stored bottom-up and padded to four bytes; the windows' rows are neither.
    const int stride = bottomUp ? (w * pixelBytes + 3) / 4 * 4 : w * pixelBytes;
    Held held;
    held.bytes.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
    for (int y = 0; y < h; ++y) {
        const int stored = bottomUp ? h - 1 - y : y;
        std::uint8_t* row = held.bytes.data() + static_cast<std::size_t>(stored) * static_cast<std::size_t>(stride);
        for (int x = 0; x < w; ++x) {
            const testing::Pixel& p = picture.at(x, y);
            std::uint8_t* q = row + static_cast<std::ptrdiff_t>(x) * pixelBytes;
            if (grey) {
                q[0] = p.green;
            } else if (reading == Reading::rgbRows) {
                q[0] = p.red, q[1] = p.green, q[2] = p.blue;
            } else {
                q[0] = p.blue, q[1] = p.green, q[2] = p.red;
                if (pixelBytes == 4) q[3] = 255;
            }
        }
    }
    const std::uint8_t* top = held.bytes.data();
    std::ptrdiff_t step = stride;
    if (bottomUp) {
        top = held.bytes.data() + static_cast<std::size_t>(h - 1) * static_cast<std::size_t>(stride);
        step = -stride;
    }
    if (grey) {
        held.source = PictureSource::interleaved(top, step, w, h, 1, 0, 0, 0);
    } else if (reading == Reading::rgbRows) {
        held.source = PictureSource::interleaved(top, step, w, h, 3, 0, 1, 2);
    } else {
        held.source = PictureSource::interleaved(top, step, w, h, pixelBytes, 2, 1, 0);
    }
    return held;
}

bool inside(const chart::PixelPoint& p, int width, int height) {
    return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.y >= 0 && p.x <= width - 1 && p.y <= height - 1;
}

void checkLocation(const chart::ChartLocation& location, int width, int height, std::size_t asked) {
    const chart::ShapeRefusal refusal = chart::shapeRefusal(width, height);
    LUMIK_FUZZ_CHECK(location.refusal == refusal, "the refusal the shape gets");
    if (refusal != chart::ShapeRefusal::none) LUMIK_FUZZ_CHECK(!location.found, "a refused shape finds nothing");
    if (!location.found) {
        LUMIK_FUZZ_CHECK(location.wedges.empty(), "a chart not found gives no wedge");
        return;
    }
    LUMIK_FUZZ_CHECK(std::isfinite(location.chartHeight) && location.chartHeight > 0, "a finite positive chart height");
    LUMIK_FUZZ_CHECK(std::isfinite(location.rotation), "a finite rotation");
    LUMIK_FUZZ_CHECK(location.wedges.size() <= asked, "no more wedges than asked for");
    for (const chart::WedgeBox& box : location.wedges) {
        LUMIK_FUZZ_CHECK(box.ok == box.notes.empty(), "a box is measurable exactly when nothing is noted against it");
        const chart::CutVerdict cut = chart::cutVerdict(box);
        if (!box.ok && cut.cut == chart::WedgeCut::none) continue;
        for (const chart::PixelPoint& corner : box.outline) {
            LUMIK_FUZZ_CHECK(inside(corner, width, height), "a box judged measurable lies in the picture");
        }
        if (cut.cut == chart::WedgeCut::drag) {
            const Selection& s = box.select;
            LUMIK_FUZZ_CHECK(s.x1 >= 0 && s.y1 >= 0 && s.x2 <= width && s.y2 <= height, "a drag within the picture");
        }
    }
}

bool sameLocation(const chart::ChartLocation& a, const chart::ChartLocation& b) {
    if (a.found != b.found || a.refusal != b.refusal || a.wedges.size() != b.wedges.size()) return false;
    if (a.found && (a.chartHeight != b.chartHeight || a.pose.h != b.pose.h || a.pose.lens.radial != b.pose.lens.radial)) return false;
    for (std::size_t i = 0; i < a.wedges.size(); ++i) {
        if (a.wedges[i].ok != b.wedges[i].ok || a.wedges[i].notes != b.wedges[i].notes) return false;
    }
    return true;
}

// Cuts and measures one wedge as lumik chart does: by its drag, or along its axis.
void readWedge(const testing::Picture& picture, const PictureSource& source, const chart::WedgeBox& box,
               chart::WedgeCut how) {
    const Catalogue& catalogue = englishCatalogue();
    const std::string photo = fuzz::scratch().file("chart.bmp");
    testing::writeFile(photo, testing::bmpBytes(picture, 8));
    Session session(catalogue);
    testing::FakeHost fake(session);
    Host host = fake.host();
    session.shell.trimmedPicturePath = fuzz::scratch().file("open-trimmed.bmp");
    session.shell.convertedPicturePath = fuzz::scratch().file("open-converted.bmp");
    fake.trimDirection = "Horz,Vert";
    LUMIK_FUZZ_CHECK(openTrimSource(session, host, photo, fake.trimDirectionSetting()), "the written photograph opens");
    const chart::CutSource cut{session.trimSource, fake.trimFileName, fake.trimHeight, fuzz::scratch().path().string()};
    Session outer(catalogue);
    testing::FakeHost progress(outer);
    const chart::WedgeReading reading =
        how == chart::WedgeCut::axis
            ? chart::measureAxisCut(catalogue, cut, source, box, progress, outer.shell, 0, 1)
            : chart::measureWedgeCut(catalogue, cut, box, progress, outer.shell, 0, 1);
    LUMIK_FUZZ_CHECK(!reading.cancelled, "nobody pressed Cancel");
    if (reading.measure.resolutionShown) {
        LUMIK_FUZZ_CHECK(std::isfinite(reading.measure.resolutionValue), "a finite value");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    const bool drawChart = (flags & 1) == 0;
    const int width = 1 + input.byte() * (largestWidth - 1) / 255;
    const int height = 1 + input.byte() * (largestHeight - 1) / 255;

    synth::ChartScene scene = synth::ChartScene::framed(width, height, 0.3 + 1.2 * input.byte() / 255.0);
    scene.centreX += (input.byte() - 128) / 512.0 * width;
    scene.centreY += (input.byte() - 128) / 512.0 * height;
    scene.rotation = static_cast<std::int8_t>(input.byte()) / 127.0 * 12.0;
    scene.keystone = static_cast<std::int8_t>(input.byte()) / 127.0 * 0.06;
    scene.blurSigma = input.byte() / 255.0 * 2.5;
    scene.noiseSigma = input.byte() / 255.0 * 10.0;
    scene.paper = 60 + input.byte() % 196;
    scene.ink = input.byte() % 120;
    scene.background = input.byte();
    scene.seed = input.byte();
    scene.supersampling = 1;
    scene.mirrored = (flags & 2) != 0;
    scene.upsideDown = (flags & 4) != 0;
    const auto reading = static_cast<Reading>(flags / 8 % static_cast<int>(Reading::count));
    const bool arms = (flags & 0x80) != 0;

    testing::Picture picture(width, height);
    if (drawChart) {
        picture = synth::renderChart(scene).picture;
    } else {
        const std::uint8_t level = static_cast<std::uint8_t>(scene.paper);
        for (testing::Pixel& p : picture.pixels) p = {level, level, level};
    }
    // Blocks painted over the picture: a glare, a hand, a neighbouring chart's corner.
    const int blocks = input.byte() % 8;
    for (int b = 0; b < blocks; ++b) {
        const int x0 = input.byte() * width / 256, y0 = input.byte() * height / 256;
        const int x1 = x0 + 1 + input.byte() * width / 256, y1 = y0 + 1 + input.byte() * height / 256;
        const std::uint8_t level = input.byte();
        for (int y = y0; y < std::min(y1, height); ++y)
            for (int x = x0; x < std::min(x1, width); ++x) picture.at(x, y) = {level, level, level};
    }
    // Then single pixels, as many as the input has left.
    const std::vector<std::uint8_t> rest = input.rest();
    for (std::size_t i = 0; i + 2 < rest.size(); i += 3) {
        const std::size_t at = static_cast<std::size_t>(rest[i] | rest[i + 1] << 8) % picture.pixels.size();
        picture.pixels[at] = {rest[i + 2], rest[i + 2], rest[i + 2]};
    }

    std::vector<std::string> names;
    for (const char* name : chart::centralWedgeNames()) names.emplace_back(name);
    if (arms) {
        for (const chart::ModelWedge& w : chart::chartModel().wedges)
            if (!w.central) names.push_back(w.name);
        names.emplace_back("no such wedge");
    }

    GreyImage grey(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) grey.at(x, y) = picture.at(x, y).green;

    // The picture as the product holds it: for the tests and the search's worker, the windows, or lumik chart.
    BytePlane planeRed(width, height), planeGreen(width, height), planeBlue(width, height);
    Held held;
    if (reading == Reading::greyPicture) {
        held.source = PictureSource::of(grey);
    } else if (reading == Reading::planes) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                planeRed.rowData(y)[x] = picture.at(x, y).red;
                planeGreen.rowData(y)[x] = picture.at(x, y).green;
                planeBlue.rowData(y)[x] = picture.at(x, y).blue;
            }
        held.source = PictureSource::of(planeRed, planeGreen, planeBlue);
    } else {
        held = interleavedOf(picture, reading);
    }
    const chart::ChartLocation location = chart::locateChart(held.source, names, fuzzEffort);
    checkLocation(location, width, height, names.size());
    if (reading == Reading::greyRows || reading == Reading::bmpGreyRows) {
        // Grey bytes read in place are the grey picture's values exactly (colour rows compute a luma,
        // which may round differently, so only grey rows are compared).
        const chart::ChartLocation fromGrey = chart::locateChart(PictureSource::of(grey), names, fuzzEffort);
        LUMIK_FUZZ_CHECK(sameLocation(location, fromGrey), "grey read in place locates the same chart");
    }

    // One wedge through to its value, chosen by the input's first byte among those let through.
    std::vector<std::pair<const chart::WedgeBox*, chart::WedgeCut>> cuttable;
    for (const chart::WedgeBox& box : location.wedges) {
        const chart::CutVerdict verdict = chart::cutVerdict(box);
        if (verdict.cut != chart::WedgeCut::none) cuttable.emplace_back(&box, verdict.cut);
    }
    if (!cuttable.empty()) {
        const auto& [box, how] = cuttable[flags % cuttable.size()];
        readWedge(picture, held.source, *box, how);
    }
    return 0;
}
