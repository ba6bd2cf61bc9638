// The wedge scan: executeMeasurement on a rendered 400 x 4000 picture of a 9-line wedge 3000 rows
// long whose lines stay apart down to its last rows, the scan's longest road (target: under 10 ms).
// The picture is rendered once; each run measures it afresh, as Execute does.
#include <benchmark/benchmark.h>

#include <string>

#include "core/measurement/measurement.h"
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
        measurement.executeMeasurement();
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

}  // namespace

BENCHMARK_MAIN();
