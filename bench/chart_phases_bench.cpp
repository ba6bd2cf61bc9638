// Where the time of `lumik chart` goes, phase by phase, on one photograph: its decoding into memory, the
// locator's pyramid, its coarse search (for the usual poses, on the pyramid's last level), the whole
// location (pyramid, coarse search and climb, edge fit, each wedge's confirmation, margins and box), the
// families of the wedges cut along their axes (the resampling alone), and the whole reading (the
// location, then every wedge cut and measured). Each is timed on its own, so the location's and the
// reading's rest is found by subtracting.
//
//   lumik_bench_chart_phases PHOTO [benchmark options]   (bench/ratios.sh runs it on its 24-megapixel JPEG)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/chart/axis_cut.h"
#include "core/chart/chart_locator.h"
#include "core/chart/chart_pyramid.h"
#include "core/chart/chart_reading.h"
#include "core/chart/chart_search.h"
#include "core/chart/chart_model.h"
#include "core/chart/cut_family.h"
#include "core/chart/wedge_road.h"
#include "core/picture/banded_photograph.h"
#include "core/picture/photo_intake.h"
#include "core/session/session.h"
#include "core/shell/recording_host.h"
#include "core/shell/work_folder.h"
#include "core/trimming/trim_open.h"
#include "text/catalogue.h"

namespace {

using namespace lumik;

// The wedges lumik chart reads: the central ones, and with --arms every wedge of the model.
std::vector<std::string> wedgeNames(bool arms) {
    std::vector<std::string> names;
    for (const char* name : chart::centralWedgeNames()) names.emplace_back(name);
    if (arms) {
        for (const chart::ModelWedge& wedge : chart::chartModel().wedges) {
            if (!wedge.central) names.push_back(wedge.name);
        }
    }
    return names;
}

DecodedPhotograph decoded(const std::string& photo) {
    std::string diagnostic;
    DecodedPhotograph picture = DecodedPhotograph::decode(photo, diagnostic);
    if (!picture.decoded()) throw std::runtime_error(photo + ": " + diagnostic);
    return picture;
}

void decoding(benchmark::State& state, const std::string& photo) {
    for (auto _ : state) {
        DecodedPhotograph picture = decoded(photo);
        benchmark::DoNotOptimize(picture.rows());
    }
}

void pyramid(benchmark::State& state, const std::string& photo) {
    const DecodedPhotograph picture = decoded(photo);
    const PictureSource source = picture.pictureSource();
    for (auto _ : state) {
        chart::Pyramid levels = chart::buildPyramid(source);
        benchmark::DoNotOptimize(levels.levels.data());
    }
}

// The coarse search over the pyramid's last level, for the poses most photographs have.
void coarse(benchmark::State& state, const std::string& photo) {
    const DecodedPhotograph picture = decoded(photo);
    const chart::Pyramid levels = chart::buildPyramid(picture.pictureSource());
    for (auto _ : state) {
        const std::vector<chart::CoarseMatch> matches =
            chart::coarseSearch(levels.coarse(), chart::SearchEffort{}, chart::CoarsePoses::usual);
        benchmark::DoNotOptimize(matches.data());
    }
}

void location(benchmark::State& state, const std::string& photo) {
    const DecodedPhotograph picture = decoded(photo);
    const PictureSource source = picture.pictureSource();
    for (auto _ : state) {
        const chart::ChartLocation found = chart::locateChart(source, wedgeNames(false));
        if (!found.found) state.SkipWithError("no chart found");
    }
}

// The resampling alone: the family of cuts of every located wedge (the arms' too) that the reading
// cuts along its axis (cutVerdict), cut as the reading cuts it; the location is made once, before the
// rounds.
void axisCuts(benchmark::State& state, const std::string& photo) {
    const DecodedPhotograph picture = decoded(photo);
    const PictureSource source = picture.pictureSource();
    const chart::ChartLocation found = chart::locateChart(source, wedgeNames(true));
    if (!found.found) {
        state.SkipWithError("no chart found");
        return;
    }
    std::vector<std::pair<chart::WedgeBox, chart::AxisCutKind>> cuts;
    for (const chart::WedgeBox& box : found.wedges) {
        const chart::ModelWedge* wedge = chart::chartModel().wedge(box.name);
        if (wedge == nullptr || chart::cutVerdict(box).cut != chart::WedgeCut::axis) continue;
        for (const chart::WedgeBox& member : chart::cutFamily(box, source.width, source.height)) {
            cuts.emplace_back(member, chart::axisCutKind(*wedge, box.direction));
        }
    }
    std::size_t samples = 0;
    for (auto _ : state) {
        samples = 0;
        for (const auto& [box, kind] : cuts) {
            BytePlane red, green, blue;
            if (chart::cutAlongAxis(source, box, kind.step, kind.resampling, red, green, blue)) {
                samples += static_cast<std::size_t>(red.columns()) * static_cast<std::size_t>(red.rows());
            }
        }
        benchmark::DoNotOptimize(samples);
    }
    state.counters["cuts"] = static_cast<double>(cuts.size());
    state.counters["samples"] = static_cast<double>(samples);
}

// The reading as lumik chart reads it: the drags cut from the rows held in memory.
void reading(benchmark::State& state, const std::string& photo, const std::vector<std::string>& names) {
    const Catalogue& catalogue = englishCatalogue();
    const DecodedPhotograph picture = decoded(photo);
    const PictureSource source = picture.pictureSource();
    std::string folder = (std::filesystem::temp_directory_path() / "lumik-phases-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    for (auto _ : state) {
        Session opened(catalogue);
        setBufferPaths(opened.shell, folder);
        RecordingHost windows(catalogue);
        Host host = windows.host();
        openHeldTrimSource(opened, host, folder + "/chart.bmp", picture.header(), picture.rows());
        const chart::CutSource cut{opened.trimSource, windows.trimFileName, std::to_string(source.height), folder};
        chart::ChartRequest request;
        request.wedgeNames = names;
        RecordingHost quiet(catalogue);
        const chart::ChartReading read = chart::readChart(catalogue, cut, source, request, quiet, opened.shell);
        if (!read.location.found) state.SkipWithError("no chart found");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// The reading in passes of a photograph too large to be decoded whole (lumik chart's way for a JPEG of
// more than 128 MiB decoded): its counters say how many sketches and full passes over the rows it took.
void readingInPasses(benchmark::State& state, const std::string& photo, const std::vector<std::string>& names) {
    const Catalogue& catalogue = englishCatalogue();
    std::string folder = (std::filesystem::temp_directory_path() / "lumik-passes-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    int passes = 0, sketches = 0;
    for (auto _ : state) {
        const auto banded = BandedPhotograph::open(photo);
        if (!banded || !banded->large()) {
            state.SkipWithError("not a JPEG read in passes");
            break;
        }
        Session opened(catalogue);
        setBufferPaths(opened.shell, folder);
        RecordingHost windows(catalogue);
        Host host = windows.host();
        openHeldTrimSource(opened, host, folder + "/chart.bmp", banded->header(), banded->tiles());
        const chart::CutSource cut{opened.trimSource, windows.trimFileName, std::to_string(banded->header().height),
                                   folder};
        chart::ChartRequest request;
        request.wedgeNames = names;
        RecordingHost quiet(catalogue);
        const auto read = chart::readChartInBands(catalogue, cut, *banded, request, quiet, opened.shell);
        if (!read || !read->location.found) state.SkipWithError("no chart read in passes");
        passes = banded->passes();
        sketches = banded->sketches();
    }
    state.counters["passes"] = passes;
    state.counters["sketches"] = sketches;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumik_bench_chart_phases PHOTO [benchmark options]\n");
        return 2;
    }
    const std::string photo = argv[1];
    // A few rounds each: the phases are whole-photograph steps of a tenth of a second and more.
    const auto rounds = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(5); };
    rounds(benchmark::RegisterBenchmark("decode", decoding, photo));
    rounds(benchmark::RegisterBenchmark("pyramid", pyramid, photo));
    rounds(benchmark::RegisterBenchmark("coarse search (in the locate)", coarse, photo));
    rounds(benchmark::RegisterBenchmark("locate (pyramid included)", location, photo));
    rounds(benchmark::RegisterBenchmark("the axis cuts' families (cuts alone)", axisCuts, photo));
    rounds(benchmark::RegisterBenchmark("read six central wedges (locate included)", reading, photo, wedgeNames(false)));
    rounds(benchmark::RegisterBenchmark("read with the arms (locate included)", reading, photo, wedgeNames(true)));
    const auto banded = BandedPhotograph::open(photo);
    if (banded && banded->large()) {
        const auto once = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(1); };
        once(benchmark::RegisterBenchmark("read six central wedges in passes", readingInPasses, photo, wedgeNames(false)));
        once(benchmark::RegisterBenchmark("read with the arms in passes", readingInPasses, photo, wedgeNames(true)));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
