// Acquisition throughput: acquirePicture of a 100-megapixel 24-bit BMP against plain reads of the same
// file. The file (11648 x 8736, about 305 MB) is written once into a temporary folder and removed at
// the end; every run reads it from the page cache.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/picture/bmp_reader.h"
#include "core/picture/bmp_writer.h"
#include "tests/support/fake_host.h"

namespace {

constexpr int pictureWidth = 11648;
constexpr int pictureHeight = 8736;

// The 100-megapixel picture, made on first use and removed when the program ends.
class BigPicture {
public:
    BigPicture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumik-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
        folder_ = pattern;
        path_ = (folder_ / "100mp.bmp").string();
        std::FILE* out = std::fopen(path_.c_str(), "wb");
        if (out == nullptr) throw std::runtime_error("cannot create " + path_);
        const auto header = lumik::bmp24Header(pictureWidth, pictureHeight);
        std::fwrite(header.data(), 1, header.size(), out);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(lumik::rowStride(pictureWidth, 24)), 0);
        for (int y = 0; y < pictureHeight; ++y) {
            for (int x = 0; x < 3 * pictureWidth; ++x) {
                row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(x * 7 + y);
            }
            std::fwrite(row.data(), 1, row.size(), out);
        }
        if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path_);
        size_ = static_cast<std::int64_t>(std::filesystem::file_size(path_));
    }
    ~BigPicture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    BigPicture(const BigPicture&) = delete;
    BigPicture& operator=(const BigPicture&) = delete;

    const std::string& path() const { return path_; }
    std::int64_t size() const { return size_; }

private:
    std::filesystem::path folder_;
    std::string path_;
    std::int64_t size_ = 0;
};

const BigPicture& bigPicture() {
    static const BigPicture picture;
    return picture;
}

constexpr std::size_t block = 4 << 20;

// The baseline: the whole file through fread in 4 MB blocks into one reused buffer.
void plainReadInBlocks(benchmark::State& state) {
    const BigPicture& picture = bigPicture();
    std::vector<char> buffer(block);
    for (auto _ : state) {
        std::FILE* in = std::fopen(picture.path().c_str(), "rb");
        std::size_t total = 0;
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) total += got;
        std::fclose(in);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * picture.size());
    state.SetLabel("305 MB BMP, warm cache, 4 MB blocks");
}

// The same read into a fresh buffer of the file's size, as acquisition fills fresh planes.
void plainReadIntoMemory(benchmark::State& state) {
    const BigPicture& picture = bigPicture();
    for (auto _ : state) {
        auto memory = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(picture.size()));
        std::FILE* in = std::fopen(picture.path().c_str(), "rb");
        std::size_t total = 0;
        for (std::size_t got; (got = std::fread(memory.get() + total, 1, block, in)) > 0;) total += got;
        std::fclose(in);
        benchmark::DoNotOptimize(memory.get());
    }
    state.SetBytesProcessed(state.iterations() * picture.size());
    state.SetLabel("305 MB BMP, warm cache, into a fresh buffer");
}

void acquire(benchmark::State& state) {
    const BigPicture& picture = bigPicture();
    lumik::Session session(lumik::englishCatalogue());
    lumik::testing::FakeHost fake(session);
    lumik::Host host = fake.host();
    session.picture.picturePath = picture.path();
    for (auto _ : state) {
        fake.progressValues.clear();
        if (lumik::acquirePicture(session, host) != lumik::Acquisition::acquired) {
            state.SkipWithError("acquisition did not read the picture");
            break;
        }
        benchmark::DoNotOptimize(session.picture.planeBlue.rowData(0));
        // Each run starts from empty planes, as the first picture of a session does.
        session.picture.planeRed = {};
        session.picture.planeGreen = {};
        session.picture.planeBlue = {};
    }
    state.SetBytesProcessed(state.iterations() * picture.size());
    state.SetLabel("11648 x 8736 24-bit into three planes");
}

// A second acquisition of a picture of the same size: the planes' memory is reused.
void acquireAgain(benchmark::State& state) {
    const BigPicture& picture = bigPicture();
    lumik::Session session(lumik::englishCatalogue());
    lumik::testing::FakeHost fake(session);
    lumik::Host host = fake.host();
    session.picture.picturePath = picture.path();
    lumik::acquirePicture(session, host);
    for (auto _ : state) {
        fake.progressValues.clear();
        if (lumik::acquirePicture(session, host) != lumik::Acquisition::acquired) {
            state.SkipWithError("acquisition did not read the picture");
            break;
        }
        benchmark::DoNotOptimize(session.picture.planeBlue.rowData(0));
    }
    state.SetBytesProcessed(state.iterations() * picture.size());
    state.SetLabel("11648 x 8736 24-bit into the planes of an earlier picture");
}

BENCHMARK(plainReadInBlocks)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(plainReadIntoMemory)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(acquire)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(acquireAgain)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
