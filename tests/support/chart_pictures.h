// Rendered charts shared between the test processes of one CTest run. CTest starts one process per
// test, so a fixture's chart drawn in SetUpTestSuite is drawn again for every test of the fixture; with
// LUMIK_TEST_PICTURES naming a folder (CTest sets it, and its fixture test lumik_test_pictures empties
// the folder before any test of the run), the first process to draw a scene keeps its pixels there and
// the others read them back. Without it every call draws, exactly as synth::renderChart.
#pragma once

#include "synth/chart_renderer.h"

namespace lumik::testing {

// A rendered chart's conditions as the test tables give them: the picture's size, the chart's share of
// its height, its turn (degrees, clockwise), keystone, the lens's blur (pixels) and the sensor's noise
// (grey levels), and how far the chart's centre lies off the picture's (shares of its width and height).
struct ChartConditions {
    int width = 1200;
    int height = 800;
    double fill = 0.95;
    double rotation = 0;
    double keystone = 0;
    double blur = 0.8;
    double noise = 1;
    double offX = 0;
    double offY = 0;

    synth::ChartScene scene() const;
};

// synth::renderChart(scene), drawn once per CTest run for each scene.
synth::RenderedChart renderedChart(const synth::ChartScene& scene);

}  // namespace lumik::testing
