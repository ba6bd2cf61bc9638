// Camera raws, HEIF photographs and the facts of a shot: DNG files mosaiced from a rendering through
// each Bayer pattern decode back to the rendering's grey levels and measure as the rendering does,
// HEIF files stand upright once whatever their rotation, the kind comes from the content (a plain
// TIFF stays a TIFF), hostile files are refused with what they claim and without the memory they
// claim, and EXIF facts come out of JPEG, TIFF, DNG and HEIF alike.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/picture/bmp_reader.h"
#include "core/picture/photo_intake.h"
#include "synth/wedge_renderer.h"
#include "tests/support/camera_builder.h"
#include "tests/support/core_road.h"
#include "tests/support/photo_builder.h"

// As in the photo intake tests: LeakSanitizer's tracer must leave the loaded libraries' thread-local
// storage unwalked.
extern "C" const char* __lsan_default_options() { return "use_tls=0"; }
// The HEVC encoder that writes the tests' HEIF files keeps tables it never frees, and so does the
// loader for the libraries that libheif opens by name: neither is ours, and the decoding side of the
// conversion holds nothing back.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\nleak:_dl_map_object_deps\n"; }

namespace lumik {
namespace {

using testing::Bytes;
using testing::Cfa;
using testing::TempFolder;

struct Decoded {
    bool written = false;
    std::string diagnostic;
    PictureReading picture;
};

Decoded decode(const std::string& photograph, RawDemosaic demosaic = defaultRawDemosaic) {
    TempFolder out;
    const std::string bmp = out.file("LumikBuf2.bmp");
    Decoded d;
    d.written = convertPhotographToBmp(bmp, photograph, d.diagnostic, demosaic);
    if (!d.written) {
        EXPECT_FALSE(std::filesystem::exists(bmp)) << "a refused photograph left a buffer";
        return d;
    }
    d.picture = readBmpPicture(bmp);
    EXPECT_TRUE(d.picture.accepted);
    return d;
}

std::string written(const TempFolder& folder, const std::string& name, const Bytes& bytes) {
    const std::string path = folder.file(name);
    testing::writeFile(path, bytes);
    return path;
}

// ---------------------------------------------------------------------------------------------
// DNG raws from a rendering with a known answer.

// A rendered wedge, blurred as a lens blurs it, so that no demosaic has to guess a sharp edge.
synth::RenderedWedge renderedWedge() {
    synth::WedgeLook look;
    look.wedgeType = 9;
    look.wedgeLength = 160;
    look.blurSigma = 1.6;
    return synth::renderWedge(look);
}

// How far the decoded grey levels lie from the rendering: the largest and the mean difference.
struct LevelError {
    int largest = 0;
    double mean = 0;
};
LevelError levelError(const PictureReading& got, const synth::Picture& want) {
    LevelError e;
    double sum = 0;
    for (int y = 0; y < want.height; ++y) {
        for (int x = 0; x < want.width; ++x) {
            const synth::Pixel& w = want.at(x, y);
            for (const auto& [plane, level] : {std::pair{&got.red, w.red}, std::pair{&got.green, w.green},
                                               std::pair{&got.blue, w.blue}}) {
                const int d = std::abs(int{plane->at(x, y)} - int{level});
                e.largest = std::max(e.largest, d);
                sum += d;
            }
        }
    }
    e.mean = sum / (3.0 * want.width * want.height);
    return e;
}

// LibRaw's BT.709 curve is ours to within rounding, and the demosaic of a grey, blurred wedge leaves
// the levels where they were but for a few levels at the sharpest edges.
constexpr int largestLevelError = 6;
constexpr double meanLevelError = 0.6;

class DngPatterns : public ::testing::TestWithParam<Cfa> {};

TEST_P(DngPatterns, DecodeToTheRenderingsGreyLevels) {
    const synth::RenderedWedge wedge = renderedWedge();
    TempFolder folder;
    testing::DngLook look;
    look.cfa = GetParam();
    const std::string dng = written(folder, "wedge.dng", testing::dngBytes(wedge.picture, look));
    ASSERT_EQ(photoKind(dng), PhotoKind::raw);
    const Decoded d = decode(dng);
    ASSERT_TRUE(d.written) << d.diagnostic;
    ASSERT_EQ(d.picture.header.width, wedge.picture.width);
    ASSERT_EQ(d.picture.header.height, wedge.picture.height);
    EXPECT_EQ(d.picture.header.bitCount, 24);
    const LevelError e = levelError(d.picture, wedge.picture);
    EXPECT_LE(e.largest, largestLevelError);
    EXPECT_LE(e.mean, meanLevelError);
}

INSTANTIATE_TEST_SUITE_P(Bayer, DngPatterns, ::testing::Values(Cfa::rggb, Cfa::bggr, Cfa::grbg, Cfa::gbrg),
                         [](const ::testing::TestParamInfo<Cfa>& param) { return std::string(testing::cfaName(param.param)); });

// A colour mosaic read through the wrong pattern would swap red and blue: each pattern must give
// back the rendering's colours.
TEST(DngColours, ComeBackThroughEveryPattern) {
    synth::Picture scene(48, 32);
    for (int y = 0; y < scene.height; ++y) {
        for (int x = 0; x < scene.width; ++x) {
            scene.at(x, y) = x < 16 ? synth::Pixel{200, 60, 60} : x < 32 ? synth::Pixel{60, 200, 60} : synth::Pixel{60, 60, 200};
        }
    }
    for (Cfa cfa : {Cfa::rggb, Cfa::bggr, Cfa::grbg, Cfa::gbrg}) {
        SCOPED_TRACE(testing::cfaName(cfa));
        TempFolder folder;
        testing::DngLook look;
        look.cfa = cfa;
        const Decoded d = decode(written(folder, "colours.dng", testing::dngBytes(scene, look)));
        ASSERT_TRUE(d.written) << d.diagnostic;
        // The middle of each band, away from the edges the demosaic blends.
        for (int x : {8, 24, 40}) {
            const synth::Pixel& want = scene.at(x, 16);
            EXPECT_NEAR(d.picture.red.at(x, 16), want.red, 8) << "column " << x;
            EXPECT_NEAR(d.picture.green.at(x, 16), want.green, 8) << "column " << x;
            EXPECT_NEAR(d.picture.blue.at(x, 16), want.blue, 8) << "column " << x;
        }
    }
}

TEST(DngDemosaic, EveryMethodByNameGivesTheRendering) {
    const synth::RenderedWedge wedge = renderedWedge();
    TempFolder folder;
    const std::string dng = written(folder, "wedge.dng", testing::dngBytes(wedge.picture, {}));
    for (RawDemosaic method : {RawDemosaic::linear, RawDemosaic::vng, RawDemosaic::ppg, RawDemosaic::ahd,
                               RawDemosaic::dcb, RawDemosaic::dht, RawDemosaic::aahd}) {
        const std::string name = rawDemosaicName(method);
        SCOPED_TRACE(name);
        ASSERT_EQ(rawDemosaicNamed(name), method);
        const Decoded d = decode(dng, method);
        ASSERT_TRUE(d.written) << d.diagnostic;
        const LevelError e = levelError(d.picture, wedge.picture);
        // Every method keeps a grey wedge's levels; some overshoot its sharpest edges by a few more.
        EXPECT_LE(e.largest, 6 * largestLevelError);
        EXPECT_LE(e.mean, 2 * meanLevelError);
    }
    EXPECT_EQ(rawDemosaicNamed("AHD"), RawDemosaic::ahd);
    EXPECT_EQ(rawDemosaicNamed("bilinear"), std::nullopt);
    EXPECT_EQ(rawDemosaicNamed(""), std::nullopt);
    EXPECT_EQ(rawDemosaicNames(), "linear, vng, ppg, ahd, dcb, dht, aahd");
}

// The whole road on a sheet of wedges written as a DNG: each wedge measures what the rendering's
// answer says, and within 2 % of what the same sheet as a BMP measures (seen: 0.2 to 1.6 %).
constexpr double rawRoadTolerance = 0.02;
TEST(DngRoad, WedgesMeasureTheRenderingsAnswer) {
    const synth::WedgeSheet sheet = synth::renderWedgeSheet();
    TempFolder folder;
    const std::string dng = written(folder, "sheet.dng", testing::dngBytes(sheet.picture, {}));
    const std::string bmp = written(folder, "sheet.bmp", synth::bmpBytes(sheet.picture));
    for (const synth::SheetWedge& wedge : sheet.wedges) {
        SCOPED_TRACE(wedge.name);
        const testing::CoreOutcome outcome = testing::measureWithCore(dng, wedge, folder);
        const testing::CoreOutcome rendered = testing::measureWithCore(bmp, wedge, folder);
        ASSERT_TRUE(outcome.opened) << outcome.messages;
        const double measured = std::atof(outcome.result.c_str());
        const double fromBmp = std::atof(rendered.result.c_str());
        if (fromBmp == 0) {
            // The rendering's own BMP shows no value here (its lines stay parted to the end): no more
            // does its raw.
            EXPECT_EQ(measured, 0) << outcome.result;
            continue;
        }
        EXPECT_NEAR(measured, wedge.resolution, wedge.resolution * synth::resolutionTolerance) << outcome.result;
        // The demosaic moves the limit by a row or two at most.
        EXPECT_NEAR(measured, fromBmp, fromBmp * rawRoadTolerance) << outcome.result << " against " << rendered.result;
    }
}

TEST(DngOrientation, StandsTheRawUpright) {
    synth::Picture scene(40, 24, {200, 200, 200});
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 20; ++x) scene.at(x, y) = {40, 40, 40};  // the dark corner at the top left
    }
    TempFolder folder;
    testing::DngLook look;
    look.orientation = 6;  // the camera was turned clockwise
    const Decoded d = decode(written(folder, "turned.dng", testing::dngBytes(scene, look)));
    ASSERT_TRUE(d.written) << d.diagnostic;
    ASSERT_EQ(d.picture.header.width, 24);
    ASSERT_EQ(d.picture.header.height, 40);
    // Turned clockwise, the stored top left lands at the top right.
    EXPECT_LT(d.picture.green.at(20, 4), 80);
    EXPECT_GT(d.picture.green.at(4, 4), 160);
    EXPECT_GT(d.picture.green.at(20, 35), 160);
}

// ---------------------------------------------------------------------------------------------
// The kind by content.

TEST(CameraKinds, ComeFromTheContent) {
    TempFolder folder;
    const synth::Picture scene(32, 24, {128, 128, 128});
    EXPECT_EQ(photoKind(written(folder, "raw.tif", testing::dngBytes(scene, {}))), PhotoKind::raw);
    // A plain TIFF that names its camera is still a TIFF, and converts as one.
    const std::string plain = written(folder, "plain.dng", testing::tiffWithExif(scene, {}));
    EXPECT_EQ(photoKind(plain), PhotoKind::tiff);
    EXPECT_TRUE(decode(plain).written);
    testing::TiffLook grey16;
    grey16.photometric = 1;
    grey16.bits = 16;
    testing::writeTiff(folder.file("grey16.tif"), testing::patternedSamples(30, 30, 1, 16), grey16);
    EXPECT_EQ(photoKind(folder.file("grey16.tif")), PhotoKind::tiff);
    const Bytes heifBrand{0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
    EXPECT_EQ(photoKind(written(folder, "phone.jpg", heifBrand)), PhotoKind::heif);
    const Bytes compatible{0, 0, 0, 20, 'f', 't', 'y', 'p', 'a', 'b', 'c', 'd', 0, 0, 0, 0, 'm', 'i', 'f', '1'};
    EXPECT_EQ(photoKind(written(folder, "compatible", compatible)), PhotoKind::heif);
    // An ISO media file of another brand (a video) is no HEIF.
    const Bytes video{0, 0, 0, 20, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 2, 0, 'm', 'p', '4', '1'};
    EXPECT_EQ(photoKind(written(folder, "video.mp4", video)), PhotoKind::unknown);
    EXPECT_EQ(photoKind(written(folder, "notes.dng", Bytes{'n', 'o', 't', 'e', 's', '\n'})), PhotoKind::unknown);
    EXPECT_EQ(conversionTrouble(PhotoKind::raw), MessageKey::msgRawAborted);
    EXPECT_EQ(conversionTrouble(PhotoKind::heif), MessageKey::msgHeifAborted);
    EXPECT_STREQ(photoKindName(PhotoKind::raw), "camera raw");
    EXPECT_STREQ(photoKindName(PhotoKind::heif), "HEIF");
}

// ---------------------------------------------------------------------------------------------
// HEIF.

// A picture whose four quadrants are told apart by their grey, 64 x 40 pixels as stored.
synth::Picture quadrants() {
    synth::Picture p(64, 40);
    const std::uint8_t levels[4] = {30, 90, 160, 230};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t v = levels[(y < 20 ? 0 : 2) + (x < 32 ? 0 : 1)];
            p.at(x, y) = {v, v, v};
        }
    }
    return p;
}

// The stored picture stood upright as the EXIF orientation value says (6: turned clockwise).
synth::Picture upright(const synth::Picture& s, int orientation) {
    const bool exchanged = orientation >= 5;
    synth::Picture u(exchanged ? s.height : s.width, exchanged ? s.width : s.height);
    const int w = s.width;
    const int h = s.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int ux = x;
            int uy = y;
            switch (orientation) {
                case 2: ux = w - 1 - x; break;
                case 3: ux = w - 1 - x; uy = h - 1 - y; break;
                case 4: uy = h - 1 - y; break;
                case 5: ux = y; uy = x; break;
                case 6: ux = h - 1 - y; uy = x; break;
                case 7: ux = h - 1 - y; uy = w - 1 - x; break;
                case 8: ux = y; uy = w - 1 - x; break;
                default: break;
            }
            u.at(ux, uy) = s.at(x, y);
        }
    }
    return u;
}

// Each quadrant's middle in the decoded picture, within the encoder's rounding.
void expectQuadrants(const PictureReading& got, const synth::Picture& want) {
    ASSERT_EQ(got.header.width, want.width);
    ASSERT_EQ(got.header.height, want.height);
    for (int qy : {want.height / 4, 3 * want.height / 4}) {
        for (int qx : {want.width / 4, 3 * want.width / 4}) {
            EXPECT_NEAR(got.green.at(qx, qy), want.at(qx, qy).green, 6) << "at " << qx << ", " << qy;
        }
    }
}

class HeifOrientations : public ::testing::TestWithParam<int> {};

TEST_P(HeifOrientations, StandUprightOnce) {
    if (!testing::heifEncoderAvailable()) GTEST_SKIP() << "libheif has no HEVC encoder here";
    const int orientation = GetParam();
    TempFolder folder;
    const std::string path = folder.file("phone.heic");
    // An EXIF orientation that says the same: libheif has applied it already, so it must not count.
    ASSERT_TRUE(testing::writeHeif(path, quadrants(), orientation, testing::exifTiff({}, orientation)));
    ASSERT_EQ(photoKind(path), PhotoKind::heif);
    const Decoded d = decode(path);
    ASSERT_TRUE(d.written) << d.diagnostic;
    EXPECT_EQ(d.picture.header.bitCount, 24);
    expectQuadrants(d.picture, upright(quadrants(), orientation));
}

INSTANTIATE_TEST_SUITE_P(Exif, HeifOrientations, ::testing::Range(1, 9));

TEST(HeifExifOrientation, AloneTurnsNothing) {
    if (!testing::heifEncoderAvailable()) GTEST_SKIP() << "libheif has no HEVC encoder here";
    TempFolder folder;
    const std::string path = folder.file("phone.heic");
    ASSERT_TRUE(testing::writeHeif(path, quadrants(), 1, testing::exifTiff({}, 6)));
    const Decoded d = decode(path);
    ASSERT_TRUE(d.written) << d.diagnostic;
    expectQuadrants(d.picture, quadrants());
}

// ---------------------------------------------------------------------------------------------
// Hostile raws and HEIFs.

// The peak memory of a conversion, measured in a child process so that nothing before counts.
long peakGrowthKiB(const std::string& path) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        std::string diagnostic;
        convertPhotographToBmp(path + ".bmp", path, diagnostic);
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const long growth = after.ru_maxrss - before.ru_maxrss;
        (void)!write(pipeEnds[1], &growth, sizeof growth);
        _exit(0);
    }
    close(pipeEnds[1]);
    long growth = -1;
    if (read(pipeEnds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return growth;
}

struct HostileCamera {
    const char* name;
    Bytes (*make)();
    const char* claim;  // what the diagnostic must quote
};

Bytes cutShortDng() {
    Bytes dng = testing::dngBytes(synth::Picture(600, 400, {128, 128, 128}), {});
    dng.resize(dng.size() / 2);
    return dng;
}
Bytes hugeDng() {
    testing::DngLook look;
    look.claimedWidth = 60000;
    look.claimedHeight = 60000;
    return testing::dngBytes(synth::Picture(64, 64, {128, 128, 128}), look);
}
Bytes largeDngInASmallFile() {
    testing::DngLook look;
    look.claimedWidth = 20000;
    look.claimedHeight = 15000;
    return testing::dngBytes(synth::Picture(64, 64, {128, 128, 128}), look);
}
Bytes heifGarbage() {
    Bytes file{0, 0, 0, 24, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0, 'm', 'i', 'f', '1', 'h', 'e', 'i', 'c'};
    for (int i = 0; i < 4000; ++i) file.push_back(static_cast<std::uint8_t>(i * 7919 >> 3));
    return file;
}
Bytes cutShortHeif() {
    TempFolder folder;
    if (!testing::heifEncoderAvailable() || !testing::writeHeif(folder.file("h.heic"), quadrants(), 1, std::nullopt)) {
        return heifGarbage();
    }
    Bytes heif = testing::readFile(folder.file("h.heic"));
    heif.resize(heif.size() * 2 / 3);
    return heif;
}

class HostileCameraFiles : public ::testing::TestWithParam<HostileCamera> {};

TEST_P(HostileCameraFiles, AreRefusedWithWhatTheyClaim) {
    TempFolder folder;
    const std::string path = written(folder, "hostile", GetParam().make());
    const Decoded d = decode(path);
    EXPECT_FALSE(d.written);
    EXPECT_NE(d.diagnostic.find(GetParam().claim), std::string::npos) << d.diagnostic;
}

TEST_P(HostileCameraFiles, TakeNoMemoryBeyondWhatTheFileCanFill) {
    TempFolder folder;
    const Bytes bytes = GetParam().make();
    const std::string path = written(folder, "hostile", bytes);
    // The libraries loaded once before, so that their own pages do not count.
    std::string ignored;
    convertPhotographToBmp(path + ".bmp", path, ignored);
    const long growth = peakGrowthKiB(path);
    ASSERT_GE(growth, 0);
    constexpr long allowanceKiB = 8 * 1024;
    EXPECT_LT(growth, allowanceKiB) << "peak grew by " << growth << " KiB for a " << bytes.size() << " byte file";
}

INSTANTIATE_TEST_SUITE_P(
    Claims, HostileCameraFiles,
    ::testing::Values(HostileCamera{"cutShortDng", cutShortDng, "stored uncompressed (480000 bytes"},
                      HostileCamera{"hugeDng", hugeDng, "60000"},
                      HostileCamera{"largeDngInASmallFile", largeDngInASmallFile, "20000 x 15000"},
                      HostileCamera{"heifGarbage", heifGarbage, "HEIF"},
                      HostileCamera{"cutShortHeif", cutShortHeif, "HEIF"}),
    [](const ::testing::TestParamInfo<HostileCamera>& param) { return std::string(param.param.name); });

// ---------------------------------------------------------------------------------------------
// The facts of a shot.

void expectShot(const PhotoFacts& facts, const testing::ShotFacts& shot, bool lens) {
    EXPECT_EQ(facts.make, shot.make);
    EXPECT_EQ(facts.model, shot.model);
    if (lens) {
        EXPECT_EQ(facts.lens, shot.lens);
    }
    ASSERT_TRUE(facts.focalLengthMm);
    EXPECT_DOUBLE_EQ(*facts.focalLengthMm, shot.focalLengthMm);
    ASSERT_TRUE(facts.fNumber);
    EXPECT_NEAR(*facts.fNumber, shot.fNumberTenths / 10.0, 1e-6);
    EXPECT_EQ(facts.iso, shot.iso);
    ASSERT_TRUE(facts.exposureSeconds);
    EXPECT_NEAR(*facts.exposureSeconds, double(shot.exposureNumerator) / shot.exposureDenominator, 1e-7);
    EXPECT_EQ(facts.exposureText, "1/" + std::to_string(shot.exposureDenominator / shot.exposureNumerator));
    EXPECT_EQ(facts.date, shot.date);
}

Bytes smallJpeg() {
    TempFolder folder;
    testing::writeFile(folder.file("p.bmp"), synth::bmpBytes(synth::Picture(16, 16, {90, 90, 90})));
    const std::string command =
        std::string(LUMIK_CJPEG) + " -outfile " + folder.file("p.jpg") + " " + folder.file("p.bmp");
    EXPECT_EQ(std::system(command.c_str()), 0);
    return testing::readFile(folder.file("p.jpg"));
}

TEST(ShotFacts, ComeFromEveryKindThatHoldsThem) {
    TempFolder folder;
    testing::ShotFacts shot;
    shot.exposureDenominator = 125;
    shot.iso = 400;
    const std::string jpeg = written(folder, "exif.jpg", testing::withExif(smallJpeg(), testing::exifTiff(shot, 0)));
    {
        SCOPED_TRACE("JPEG");
        expectShot(readExif(jpeg), shot, true);
    }
    {
        SCOPED_TRACE("TIFF");
        expectShot(readExif(written(folder, "exif.tif", testing::tiffWithExif(synth::Picture(8, 8), shot))), shot, true);
    }
    {
        SCOPED_TRACE("DNG");
        testing::DngLook look;
        look.shot = shot;
        // LibRaw reads the lens of a DNG from the maker's notes, which ours has none of.
        expectShot(readExif(written(folder, "exif.dng", testing::dngBytes(synth::Picture(32, 24), look))), shot, false);
    }
    if (testing::heifEncoderAvailable()) {
        SCOPED_TRACE("HEIF");
        ASSERT_TRUE(testing::writeHeif(folder.file("exif.heic"), quadrants(), 1, testing::exifTiff(shot, 0)));
        expectShot(readExif(folder.file("exif.heic")), shot, true);
    }
    // Nothing from a photograph without EXIF data, a BMP, or a file of no kind.
    EXPECT_TRUE(readExif(written(folder, "plain.jpg", smallJpeg())).empty());
    EXPECT_TRUE(readExif(written(folder, "p.bmp", synth::bmpBytes(synth::Picture(4, 4)))).empty());
    EXPECT_TRUE(readExif(folder.file("missing.jpg")).empty());
}

TEST(ShotFacts, WriteExposuresAsCamerasPrintThem) {
    struct Case {
        std::uint32_t numerator, denominator;
        const char* text;
    };
    for (const Case& c : {Case{1, 250, "1/250"}, Case{10, 2500, "1/250"}, Case{2, 1, "2"}, Case{3, 10, "0.3"},
                          Case{15, 10, "1.5"}, Case{1, 8000, "1/8000"}}) {
        TempFolder folder;
        testing::ShotFacts shot;
        shot.exposureNumerator = c.numerator;
        shot.exposureDenominator = c.denominator;
        const PhotoFacts facts =
            readExif(written(folder, "e.tif", testing::tiffWithExif(synth::Picture(4, 4), shot)));
        EXPECT_EQ(facts.exposureText, std::string(c.text)) << c.numerator << "/" << c.denominator;
    }
}

}  // namespace
}  // namespace lumik
