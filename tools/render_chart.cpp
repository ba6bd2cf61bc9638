// lumik_render_chart: a photograph of the whole chart with a known pose, for benchmarks and the README.
//
//   lumik_render_chart OUTPUT.bmp WIDTH HEIGHT [FILL [ROTATION [KEYSTONE [BLUR [NOISE [TURN [STYLE [BARREL]]]]]]]]
//
// FILL is the chart's height as a share of the picture's (default 0.95), ROTATION degrees clockwise,
// KEYSTONE the share the chart's width shrinks per chart height upwards, BLUR the lens's sigma in
// pixels, NOISE the sensor's in grey levels, TURN "mirrored" (the chart drawn mirror-inverted left to
// right), "upside-down" (turned by 180 degrees) or "level", STYLE "model" (the plain ticks of the
// chart model, the default) or "printed" (the scales, numerals and brackets of a print), BARREL the
// lens's radial distortion (negative barrel, positive pincushion; ChartScene::barrel).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "synth/chart_renderer.h"
#include "synth/picture.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: lumik_render_chart OUTPUT.bmp WIDTH HEIGHT [FILL [ROTATION [KEYSTONE [BLUR [NOISE [TURN [STYLE [BARREL]]]]]]]]\n");
        return 2;
    }
    const int width = std::atoi(argv[2]);
    const int height = std::atoi(argv[3]);
    if (width < 32 || height < 32 || width > 20000 || height > 20000) {
        std::fprintf(stderr, "error: a picture of %d x %d pixels is not drawn\n", width, height);
        return 2;
    }
    auto number = [&](int index, double fallback) { return argc > index ? std::atof(argv[index]) : fallback; };
    lumik::synth::ChartScene scene = lumik::synth::ChartScene::framed(width, height, number(4, 0.95));
    scene.rotation = number(5, 0);
    scene.keystone = number(6, 0);
    scene.blurSigma = number(7, 0.8);
    scene.noiseSigma = number(8, 1.0);
    if (argc > 9) {
        const std::string turn = argv[9];
        if (turn != "mirrored" && turn != "upside-down" && turn != "level") {
            std::fprintf(stderr, "error: TURN is \"mirrored\", \"upside-down\" or \"level\", not \"%s\"\n", argv[9]);
            return 2;
        }
        scene.mirrored = turn == "mirrored";
        scene.upsideDown = turn == "upside-down";
    }
    if (argc > 10) {
        const std::string style = argv[10];
        if (style != "model" && style != "printed") {
            std::fprintf(stderr, "error: STYLE is \"model\" or \"printed\", not \"%s\"\n", argv[10]);
            return 2;
        }
        scene.printed = style == "printed";
    }
    scene.barrel = number(11, 0);
    try {
        lumik::synth::writeFile(argv[1], lumik::synth::bmpBytes(lumik::synth::renderChart(scene).picture));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "error: %s\n", failure.what());
        return 2;
    }
    return 0;
}
