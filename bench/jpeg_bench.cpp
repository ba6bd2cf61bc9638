// JPEG intake speed: convertJpegToBmp of a 24-megapixel photograph against libjpeg-turbo's own
// `djpeg -bmp` on the same file (target: within 1.2 times djpeg's time), and its decode into memory on one
// thread and in bands on three.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/picture/jpeg_intake.h"

namespace {

constexpr int photoWidth = 6000;
constexpr int photoHeight = 4000;

// A synthetic 6000 x 4000 photograph with detail at every scale (rings that tighten outwards, slanted
// bars, fine noise), compressed once by cjpeg at quality 90 in a private temporary folder.
class Photo {
public:
    Photo() {
        // mkdtemp writes the folder's real name over the six X in place, so it needs a writable
        // buffer, and pattern holds the created path afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "lumik-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
        folder_ = pattern;
        const std::string ppm = file("photo.ppm");
        writePicture(ppm);
        // The command goes through the shell, so the quotes keep a path with spaces in one piece.
        // The 72 MB PPM is needed only as cjpeg's input and is deleted right after.
        run(std::string("'") + LUMIK_CJPEG + "' -quality 90 -outfile '" + jpeg() + "' '" + ppm + "'");
        std::filesystem::remove(ppm);
    }
    ~Photo() {
        // The error_code overload reports failure through its argument, so a failed removal does
        // not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Photo(const Photo&) = delete;
    Photo& operator=(const Photo&) = delete;

    std::string file(const std::string& name) const { return (folder_ / name).string(); }
    std::string jpeg() const { return file("photo.jpg"); }
    std::string label() const {
        return "6000x4000 q90, " + std::to_string(std::filesystem::file_size(jpeg()) / 1000) + " kB";
    }

    static void run(const std::string& command) {
        if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
    }

private:
    static void writePicture(const std::string& path) {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << photoWidth << ' ' << photoHeight << "\n255\n";
        std::vector<unsigned char> row(3 * static_cast<std::size_t>(photoWidth));
        // A fixed seed gives the same noise, and so the same photograph, on every run; the
        // unsigned arithmetic below wraps modulo 2^32 by definition.
        std::uint32_t noise = 12345;
        for (int y = 0; y < photoHeight; ++y) {
            for (int x = 0; x < photoWidth; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int dx = x - photoWidth / 2;
                const int dy = y - photoHeight / 2;
                // The squared distance from the middle is at most 3000² + 2000² = 13,000,000,
                // which fits an int. A ring spans 262,144 of it, so the first ends at radius 512
                // and later ones grow narrower.
                const int ring = ((dx * dx + dy * dy) >> 10) & 255;
                // Bars are 4 pixels wide at the top and 13 at the bottom (4 + 3999 / 400), and
                // move left one pixel every three rows.
                const int bars = ((x + y / 3) / (4 + y / 400)) % 2 == 0 ? 60 : 190;
                const int grain = static_cast<int>(noise >> 28);
                unsigned char* p = row.data() + 3 * static_cast<std::size_t>(x);
                // No channel wraps round a byte with grain at most 15: red reaches 222 + 15 = 237,
                // green 190 + 15 = 205, blue 239 + 15 = 254.
                p[0] = static_cast<unsigned char>((ring + bars) / 2 + grain);
                p[1] = static_cast<unsigned char>(bars + grain);
                p[2] = static_cast<unsigned char>((ring * 3 / 4 + x / 40) % 240 + grain);
            }
            out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        }
        if (!out) throw std::runtime_error("cannot write " + path);
    }

    std::filesystem::path folder_;
};

// The photograph is made on the first call and shared by both benchmarks, so callers should make
// that call before their timed loop.
const Photo& photo() {
    static const Photo made;
    return made;
}

void setRate(benchmark::State& state) {
    state.SetLabel(photo().label());
    // kIsRate divides the total by the elapsed time: 50 conversions of 24 megapixels in 3 s give
    // 400 MP/s.
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * photoWidth * photoHeight / 1e6,
                                                benchmark::Counter::kIsRate);
}

void convertJpegToBmpOf24Megapixels(benchmark::State& state) {
    const std::string bmp = photo().file("lumik.bmp");
    if (!lumik::convertJpegToBmp(bmp, photo().jpeg())) {  // binds the library outside the timing
        state.SkipWithError("convertJpegToBmp failed (is libimgctl.so on the run path?)");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(lumik::convertJpegToBmp(bmp, photo().jpeg()));
    }
    setRate(state);
}

// The decode into memory that lumik chart reads in place: JPGtoDIB, or JPGtoDIBJobs on `jobs` threads (the
// picture in bands of rows, one decoder a band).
void decodeInMemoryOf24Megapixels(benchmark::State& state) {
    const lumik::ImgctlRoutines& imgctl = lumik::imgctlLibrary();
    if (imgctl.jpgToDib == nullptr || imgctl.jpgToDibJobs == nullptr || imgctl.deleteDib == nullptr) {
        state.SkipWithError("libimgctl.so or its JPGtoDIBJobs is not on the run path");
        return;
    }
    const auto jobs = static_cast<std::uint32_t>(state.range(0));
    const std::string jpeg = photo().jpeg();
    for (auto _ : state) {
        const std::uint32_t handle = jobs > 1 ? imgctl.jpgToDibJobs(jpeg.c_str(), jobs) : imgctl.jpgToDib(jpeg.c_str());
        if (handle == 0) {
            state.SkipWithError("the decode failed");
            return;
        }
        imgctl.deleteDib(handle);
    }
    setRate(state);
}

// djpeg runs as a child process, so this includes starting it through the shell (a few milliseconds).
void djpegBmpOf24Megapixels(benchmark::State& state) {
    const std::string command =
        std::string("'") + LUMIK_DJPEG + "' -bmp -outfile '" + photo().file("djpeg.bmp") + "' '" + photo().jpeg() + "'";
    // One untimed run shows that the command works, or throws, and leaves an output file for the
    // timed runs to overwrite.
    Photo::run(command);
    for (auto _ : state) {
        Photo::run(command);
    }
    setRate(state);
}

}  // namespace

BENCHMARK(convertJpegToBmpOf24Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(decodeInMemoryOf24Megapixels)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(djpegBmpOf24Megapixels)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

BENCHMARK_MAIN();
