// The wedge scan: executeMeasurement on a rendered 400 x 4000 picture of a 9-line wedge 3000 rows
// long whose lines stay apart down to its last rows, the scan's longest road (target: under 10 ms).
// The picture is rendered once; each run measures it afresh, as Execute does.
// The scan kernel alone, on the same picture's luminance, without and with the evidence recorder
// attached: recording evidence must cost less than a fifth of the scan.
#include <benchmark/benchmark.h>

#include <string>

#include "core/measurement/evidence.h"
#include "core/measurement/measurement.h"
#include "core/measurement/scan_kernel.h"
#include "synth/wedge_renderer.h"
#include "tests/support/fake_host.h"

namespace {

const lumik::synth::RenderedWedge& wedge() {
    static const lumik::synth::RenderedWedge rendered = [] {
        lumik::synth::WedgeLook look;
        look.wedgeType = 9;
        look.width = 400;
        look.height = 4000;
        look.wedgeTop = 40;
        look.wedgeLength = 3000;
        look.blurSigma = 2.5;
        look.noiseSigma = 1.0;
        look.supersampling = 4;
        return lumik::synth::renderWedge(look);
    }();
    return rendered;
}

void executeMeasurement400x4000(benchmark::State& state) {
    const lumik::synth::RenderedWedge& rendered = wedge();
    lumik::Session session(lumik::englishCatalogue());
    lumik::testing::FakeHost fake(session);
    lumik::Host host = fake.host();
    lumik::synth::loadPlanes(session, rendered.picture);
    fake.measureWedge = "  9";
    fake.measureHeight = std::to_string(rendered.fittingPictureHeight());
    lumik::Measurement measurement(session, host);
    for (auto _ : state) {
        measurement.executeMeasurement(fake.measureSettings());
        state.PauseTiming();
        // The fake host keeps every value it was given; keep it from growing over the runs.
        fake.progressValues.clear();
        fake.statuses.clear();
        state.ResumeTiming();
    }
    const lumik::MeasureState& m = session.measure;
    state.SetLabel(fake.result);
    state.counters["wedgeTop"] = m.wedgeTop;
    state.counters["limitRow"] = m.limitRow;
    state.counters["wedgeBottom"] = m.wedgeBottom;
    state.counters["expectedLimit"] = rendered.limitRow;
    state.counters["passes"] = benchmark::Counter(static_cast<double>(fake.passes) / static_cast<double>(state.iterations()));
}
BENCHMARK(executeMeasurement400x4000)->Unit(benchmark::kMillisecond);

// Goes on at every row.
struct NoCancel : lumik::ScanControl {
    void scanStarts(int) override {}
    bool rowDone(int) override { return false; }
};

// range(0): 0 without an observer, 1 with a fresh evidence recorder each run.
void scanKernel400x4000(benchmark::State& state) {
    const lumik::synth::RenderedWedge& rendered = wedge();
    lumik::Session session(lumik::englishCatalogue());
    lumik::testing::FakeHost fake(session);
    lumik::Host host = fake.host();
    lumik::synth::loadPlanes(session, rendered.picture);
    lumik::Measurement(session, host).computeLuminance();
    const bool record = state.range(0) != 0;
    NoCancel control;
    std::size_t rows = 0;
    for (auto _ : state) {
        lumik::EvidenceRecorder recorder;
        const lumik::ScanResult result = lumik::scanWedge(session.measure.luminance, session.measure,
                                                          {9, lumik::Direction::straight},
                                                          record ? &recorder : nullptr, control);
        benchmark::DoNotOptimize(result);
        rows = recorder.rows().size();
    }
    state.SetLabel(record ? "with the evidence recorder" : "without an observer");
    state.counters["recordedRows"] = static_cast<double>(rows);
}
BENCHMARK(scanKernel400x4000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
