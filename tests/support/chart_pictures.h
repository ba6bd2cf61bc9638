// Rendered charts shared between the test processes of one CTest run. CTest starts one process per
// test, so a fixture's chart drawn in SetUpTestSuite is drawn again for every test of the fixture; with
// LUMIK_TEST_PICTURES naming a folder (CTest sets it, and its fixture test lumik_test_pictures empties
// the folder before any test of the run), the first process to draw a scene keeps its pixels there and
// the others read them back. Without it every call draws, exactly as synth::renderChart.
#pragma once

#include "synth/chart_renderer.h"

namespace lumik::testing {

// synth::renderChart(scene), drawn once per CTest run for each scene.
synth::RenderedChart renderedChart(const synth::ChartScene& scene);

}  // namespace lumik::testing
