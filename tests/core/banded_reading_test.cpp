// A large photograph read in passes over its rows: the tiles hold exactly the pixels of the rows fed to
// them, a read of a tile not held is noted and read again, and the chart reading made so is the one of
// the whole decode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/chart/chart_reading.h"
#include "core/picture/banded_photograph.h"
#include "core/picture/photo_intake.h"
#include "core/raster/picture_source.h"
#include "core/session/session.h"
#include "core/trimming/trim_open.h"
#include "report/reading_lines.h"
#include "synth/chart_renderer.h"
#include "tests/support/chart_pictures.h"
#include "tests/support/fake_host.h"
#include "tests/support/photo_builder.h"
#include "tests/support/bmp_builder.h"
#include "text/catalogue.h"

namespace lumik {
namespace {

using testing::FakeHost;
using testing::TempFolder;
using synth::Picture;

// A picture of 40 x 35 blue-green-red pixels whose bytes tell where they are; its rows fed one by one,
// `rows` of them before the feed stops.
struct FedPicture {
    static constexpr int width = 40;
    static constexpr int height = 35;
    static std::uint8_t byte(int x, int y, int c) { return static_cast<std::uint8_t>(7 * x + 3 * y + 50 * c); }
    PictureTiles::RowFeed feed(int rows = height) {
        return [this, rows](std::uint8_t* pixels) {
            if (next == rows) return false;
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c) pixels[3 * x + c] = byte(x, next, c);
            ++next;
            return true;
        };
    }
    int next = 0;
};

TEST(PictureTiles, HoldThePlannedTilesAndNoteEveryReadOfAnother) {
    PictureTiles tiles(FedPicture::width, FedPicture::height, 3);
    // Pixels 20..25 of rows 17..18: the tiles of columns 16..31, rows 16..31.
    tiles.plan(20, 17, 25, 18);
    EXPECT_TRUE(tiles.wanted());
    FedPicture picture;
    tiles.startPass(picture.feed());
    // Rows asked for in order come from the pass itself, held or not.
    std::vector<float> row(FedPicture::width);
    tiles.greyRow(3, FedPicture::width, row.data());
    EXPECT_EQ(row[39], locatingGrey(FedPicture::byte(39, 3, 2), FedPicture::byte(39, 3, 1), FedPicture::byte(39, 3, 0)));
    EXPECT_TRUE(tiles.finishPass());
    EXPECT_FALSE(tiles.wanted());
    EXPECT_FALSE(tiles.takeMissed(0));
    EXPECT_EQ(tiles.heldBytes(), 16u * 16u * 3u);

    std::uint8_t r[16], g[16], b[16];
    tiles.colourSpan(31, 16, 16, r, g, b);
    EXPECT_EQ(r[15], FedPicture::byte(31, 31, 2));
    EXPECT_EQ(g[0], FedPicture::byte(16, 31, 1));
    EXPECT_EQ(b[7], FedPicture::byte(23, 31, 0));
    EXPECT_EQ(tiles.grey(16, 16), locatingGrey(FedPicture::byte(16, 16, 2), FedPicture::byte(16, 16, 1),
                                               FedPicture::byte(16, 16, 0)));
    EXPECT_FALSE(tiles.takeMissed(0)) << "reads within the held tile miss nothing";

    // A read beside it misses; the missed tile is held after the next pass, with its own bytes.
    std::uint8_t pixel[3];
    tiles.pixelSpan(34, 39, 1, pixel);
    EXPECT_TRUE(tiles.takeMissed(0));
    EXPECT_TRUE(tiles.wanted());
    FedPicture again;
    tiles.startPass(again.feed());
    EXPECT_TRUE(tiles.finishPass());
    tiles.pixelSpan(34, 39, 1, pixel);
    EXPECT_FALSE(tiles.takeMissed(0));
    EXPECT_EQ(pixel[0], FedPicture::byte(39, 34, 0));
    EXPECT_EQ(pixel[2], FedPicture::byte(39, 34, 2));
    EXPECT_EQ(tiles.heldBytes(), 2u * 16u * 16u * 3u);
}

TEST(PictureTiles, APassWhoseRowsStopIsNotWhole) {
    PictureTiles tiles(FedPicture::width, FedPicture::height, 3);
    tiles.plan(0, 30, 5, 34);
    FedPicture picture;
    tiles.startPass(picture.feed(20));
    EXPECT_FALSE(tiles.finishPass());
    // The tile whose rows never came is not held: a read of it misses.
    tiles.grey(2, 33);
    EXPECT_TRUE(tiles.takeMissed(0));
}

// A sketch of the photograph (takeSketch) stands in for the tiles not held, read bilinearly between its
// pixels' centres; a pass over it gives its rows as a pass gives the photograph's, holds nothing, notes
// the tiles within its reach of every read as missed, and leaves what was planned to the next pass.
TEST(PictureTiles, APassOverTheSketchHoldsNothingAndPlansAroundItsReads) {
    PictureTiles tiles(FedPicture::width, FedPicture::height, 3);
    // 5 x 5 values for 40 x 35 pixels, an eighth of the size with the last row and column cut.
    std::vector<std::uint8_t> sketch(25);
    for (int i = 0; i < 25; ++i) sketch[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(10 * i);
    tiles.takeSketch(3, 5, 5, sketch);
    tiles.plan(0, 0, 3, 3);
    tiles.startSketchPass(2);
    std::vector<float> row(FedPicture::width);
    tiles.greyRow(9, FedPicture::width, row.data());
    EXPECT_EQ(row[0], 50.0f);   // sketch row 1, column 0
    EXPECT_EQ(row[39], 90.0f);  // sketch row 1, column 4
    EXPECT_FALSE(tiles.takeMissed(0)) << "the sketch's rows miss nothing";
    // Pixel (5, 12) lies 3/16 of the way from sketch column 0 to 1 and 1/16 from row 1 to 2: 55; its
    // read notes the tiles of pixels 3..7, 10..14: tile (0, 0) alone.
    EXPECT_FLOAT_EQ(tiles.grey(5, 12), 55.0f);
    std::uint8_t r[1], g[1], b[1];
    tiles.colourSpan(34, 15, 1, r, g, b);  // sketch pixel (1, 4): 210; its tiles reach to column 17
    EXPECT_EQ(r[0], 210);
    EXPECT_EQ(b[0], 210);
    EXPECT_TRUE(tiles.finishPass());
    EXPECT_EQ(tiles.heldBytes(), 0u);
    EXPECT_TRUE(tiles.takeMissed(0));
    FedPicture picture;
    tiles.startPass(picture.feed());
    EXPECT_TRUE(tiles.finishPass());
    // Held: tile (0, 0) planned before and read, tiles (0, 2) and (1, 2) read within reach.
    EXPECT_EQ(tiles.heldBytes(), 3u * 16u * 16u * 3u);
    std::uint8_t pixel[3];
    tiles.pixelSpan(34, 17, 1, pixel);
    EXPECT_EQ(pixel[2], FedPicture::byte(17, 34, 2));
    tiles.pixelSpan(2, 2, 1, pixel);
    EXPECT_EQ(pixel[0], FedPicture::byte(2, 2, 0));
    EXPECT_FALSE(tiles.takeMissed(0));
}

// A chart of 2400 x 1200 pixels: taller than the pyramid keeps whole, so that the locator reads the full
// picture where it looks, as it does at 100 megapixels.
class BandedReading : public ::testing::Test {
protected:
    void SetUp() override { photo = rendered("chart.jpg", 0); }

    // The chart photographed square on, or leaning back (its top narrower by `keystone` of its width):
    // the location on its sketch then lands far enough off that its first pass misses a few tiles.
    std::string rendered(const std::string& name, double keystone) const {
        synth::ChartScene scene = synth::ChartScene::framed(2400, 1200, 0.95);
        scene.blurSigma = 1.0;
        scene.keystone = keystone;
        const std::string path = folder.file(name);
        testing::writeJpeg(path, testing::renderedChart(scene).picture);
        return path;
    }

    // The reading's JSON lines, as lumik chart prints them.
    static std::vector<std::string> lines(const chart::ChartReading& reading) {
        std::vector<std::string> out{report::chartLine(englishCatalogue(), "chart.jpg", reading, names).dump()};
        for (const chart::ChartWedge& wedge : reading.wedges)
            out.push_back(report::wedgeLine(englishCatalogue(), "chart.jpg", wedge).json.dump());
        return out;
    }

    chart::ChartRequest request() const {
        chart::ChartRequest asked;
        asked.wedgeNames = names;
        asked.jobs = 2;
        return asked;
    }

    inline static const std::vector<std::string> names{"V5", "V9", "H5", "H9", "D5", "D9", "TL-N5", "BR-E9"};
    TempFolder folder;
    std::string photo;
};

// The reading in passes gives the whole decode's reading byte for byte, planned on one sketch: in one
// pass when the sketch's location lies near enough, in two when the first missed a few tiles.
TEST_F(BandedReading, GivesTheReadingOfTheWholeDecode) {
    struct Case {
        std::string photo;
        int passes;
    };
    for (const Case& one : {Case{photo, 1}, Case{rendered("leaning.jpg", 0.1), 2}}) {
        SCOPED_TRACE(one.photo);
        std::string diagnostic;
        const DecodedPhotograph whole = DecodedPhotograph::decode(one.photo, diagnostic);
        ASSERT_TRUE(whole.decoded()) << diagnostic;
        Session wholeSession(englishCatalogue());
        FakeHost wholeHost(wholeSession);
        Host wholeWindows = wholeHost.host();
        openHeldTrimSource(wholeSession, wholeWindows, folder.file("whole.bmp"), whole.header(), whole.rows());
        const chart::CutSource wholeCut{wholeSession.trimSource, "whole.bmp", "1200", folder.path().string()};
        RecordingHost quiet(englishCatalogue());
        const chart::ChartReading wholeReading =
            chart::readChart(englishCatalogue(), wholeCut, whole.pictureSource(), request(), quiet, wholeSession.shell);
        ASSERT_TRUE(wholeReading.location.found);

        const auto banded = BandedPhotograph::open(one.photo);
        ASSERT_NE(banded, nullptr);
        EXPECT_FALSE(banded->large());
        Session session(englishCatalogue());
        FakeHost host(session);
        Host windows = host.host();
        openHeldTrimSource(session, windows, folder.file("whole.bmp"), banded->header(), banded->tiles());
        const chart::CutSource cut{session.trimSource, "whole.bmp", "1200", folder.path().string()};
        const auto reading = chart::readChartInBands(englishCatalogue(), cut, *banded, request(), quiet, session.shell);
        ASSERT_TRUE(reading.has_value());
        EXPECT_EQ(lines(*reading), lines(wholeReading));
        // It held a part of the picture only.
        EXPECT_EQ(banded->sketches(), 1);
        EXPECT_EQ(banded->passes(), one.passes);
        EXPECT_LT(banded->tiles().heldBytes(), std::size_t{2400} * 1200 * 3 / 2);
    }
}

// A reading whose reads still missed tiles when its passes ran out gives nothing: the caller decodes
// the photograph whole rather than take a value read from a stand-in.
TEST_F(BandedReading, GivesNothingWhenItsPassesLeaveAReadMissed) {
    const std::string leaning = rendered("leaning.jpg", 0.1);
    const auto banded = BandedPhotograph::open(leaning);
    ASSERT_NE(banded, nullptr);
    Session session(englishCatalogue());
    FakeHost host(session);
    Host windows = host.host();
    openHeldTrimSource(session, windows, folder.file("whole.bmp"), banded->header(), banded->tiles());
    const chart::CutSource cut{session.trimSource, "whole.bmp", "1200", folder.path().string()};
    RecordingHost quiet(englishCatalogue());
    EXPECT_FALSE(chart::readChartInBands(englishCatalogue(), cut, *banded, request(), quiet, session.shell, 1, 1));
    EXPECT_EQ(banded->passes(), 1);
    // With passes enough, the same photograph is read.
    const auto again = BandedPhotograph::open(leaning);
    Session second(englishCatalogue());
    FakeHost secondHost(second);
    Host secondWindows = secondHost.host();
    openHeldTrimSource(second, secondWindows, folder.file("whole.bmp"), again->header(), again->tiles());
    const chart::CutSource secondCut{second.trimSource, "whole.bmp", "1200", folder.path().string()};
    EXPECT_TRUE(chart::readChartInBands(englishCatalogue(), secondCut, *again, request(), quiet, second.shell));
}

// What cannot be read in passes is left to the whole decode, which turns it or says why it refuses it.
TEST_F(BandedReading, LeavesTurnedAndDamagedJpegsToTheWholeDecode) {
    const Picture small(64, 48);
    const std::string turned = folder.file("turned.jpg");
    testing::writeJpeg(turned, small, testing::exifBlock({{0x0112, 3, "", 6}}));
    EXPECT_EQ(BandedPhotograph::open(turned), nullptr);
    const std::string notJpeg = folder.file("not.jpg");
    testing::writeFile(notJpeg, testing::Bytes{'B', 'M', 0, 0});
    EXPECT_EQ(BandedPhotograph::open(notJpeg), nullptr);
    EXPECT_NE(BandedPhotograph::open(photo), nullptr);
}

}  // namespace
}  // namespace lumik
