// Trimming cost against the photograph's size: a 200 x 3000 area cut out of a 100-megapixel 24-bit BMP
// (11648 x 8736, about 305 MB) and out of a 12-megapixel one (4000 x 3000), read pass and writer
// together. Trimming reads only the bytes of the area's rows, so both should cost the same. The
// photographs are written once into a temporary folder and removed at the end; runs read them from
// the page cache.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/picture/bmp_writer.h"
#include "core/trimming/trim_open.h"
#include "core/trimming/trimming.h"
#include "tests/support/fake_host.h"

namespace {

struct PhotographSize {
    int width;
    int height;
    const char* name;
};

constexpr PhotographSize sizes[] = {{11648, 8736, "100mp"}, {4000, 3000, "12mp"}};

class Photographs {
public:
    Photographs() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumik-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
        folder_ = pattern;
        for (const PhotographSize& size : sizes) {
            paths_.push_back(write(size));
        }
    }
    ~Photographs() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Photographs(const Photographs&) = delete;
    Photographs& operator=(const Photographs&) = delete;

    const std::string& path(std::size_t index) const { return paths_.at(index); }
    std::string work(const std::string& name) const { return (folder_ / name).string(); }

private:
    std::string write(const PhotographSize& size) const {
        const std::string path = (folder_ / (std::string(size.name) + ".bmp")).string();
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) throw std::runtime_error("cannot create " + path);
        const auto header = lumik::bmp24Header(size.width, size.height);
        std::fwrite(header.data(), 1, header.size(), out);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(lumik::rowStride(size.width, 24)), 0);
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < 3 * size.width; ++x) row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(x * 7 + y);
            std::fwrite(row.data(), 1, row.size(), out);
        }
        if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + path);
        return path;
    }

    std::filesystem::path folder_;
    std::vector<std::string> paths_;
};

const Photographs& photographs() {
    static const Photographs made;
    return made;
}

// Trim Execute's trim of a 200 x 3000 area (trimWidth 199, trimHeight 2999), unturned; the area's
// left edge at the given fraction of the photograph's width.
void trimArea(benchmark::State& state, std::size_t photograph, double leftFraction) {
    const Photographs& files = photographs();
    const PhotographSize size = sizes[photograph];
    lumik::Session session(lumik::englishCatalogue());
    lumik::testing::FakeHost fake(session);
    lumik::Host host = fake.host();
    session.shell.trimmedPicturePath = files.work(std::string("trimmed-") + size.name + ".bmp");
    if (!lumik::openTrimSource(session, host, files.path(photograph))) {
        state.SkipWithError("the photograph's header was refused");
        return;
    }
    lumik::SelectionState& selection = session.selection;
    selection.trimWidth = 199;
    selection.trimHeight = 2999;
    selection.trimLeft = static_cast<std::int16_t>(leftFraction * (size.width - 200));
    selection.trimTop = 0;
    lumik::Trimming trimming(session, host, fake.trimSettings());
    for (auto _ : state) {
        trimming.trimStraight();
        if (!trimming.outcome().written) {
            state.SkipWithError("the trim wrote nothing");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * 200 * 3000);
    state.SetLabel(std::string(size.name) + " " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                   ", area at x " + std::to_string(selection.trimLeft) + ", warm cache");
}

void trim100mpMiddle(benchmark::State& state) { trimArea(state, 0, 0.5); }
void trim100mpRightEdge(benchmark::State& state) { trimArea(state, 0, 1.0); }
void trim12mpMiddle(benchmark::State& state) { trimArea(state, 1, 0.5); }

BENCHMARK(trim100mpMiddle)->Unit(benchmark::kMillisecond);
BENCHMARK(trim100mpRightEdge)->Unit(benchmark::kMillisecond);
BENCHMARK(trim12mpMiddle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
