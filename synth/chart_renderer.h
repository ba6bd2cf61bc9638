// Photographs of the whole ISO 12233:2000 chart with a known pose: the chart model drawn through a
// projective map, anti-aliased by supersampling, blurred by a Gaussian lens and given seeded sensor
// noise. The known answer is the pose itself. (The sheet of six wedges of synth/wedge_renderer.h is
// a different picture: wedges alone, each placed to be trimmed.)
#pragma once

#include <cstdint>

#include "core/chart/pose.h"
#include "synth/picture.h"

namespace lumik::synth {

struct ChartScene {
    int width = 1200;
    int height = 800;
    double chartHeight = 800;  // pixels per chart height at the chart's centre
    double centreX = 600;
    double centreY = 400;
    double rotation = 0;       // degrees, clockwise on the screen
    double keystone = 0;       // the chart's width shrinks by this much of itself per chart height upwards
    double blurSigma = 0.8;    // pixels
    double noiseSigma = 1.0;   // grey levels
    double paper = 225;
    double ink = 25;
    double background = 110;   // beyond the chart's sheet
    std::uint32_t seed = 11;
    int supersampling = 3;
    bool mirrored = false;     // the chart drawn mirror-inverted left to right
    bool upsideDown = false;   // the chart turned by 180 degrees
    // The chart as printed: each wedge's scale of ticks and numerals and the corner brackets beside
    // it, in place of the plain ticks beside the upright wedges. Off, the drawing stays the one the
    // corpus and the older tests were made with.
    bool printed = false;
    // Radial lens distortion: a point at r from the picture's centre (in half diagonals) lands at
    // r (1 + barrel r^2) before the pose is applied the other way round; negative is barrel (a
    // wide-angle webcam's), positive pincushion. The pose then holds only near the centre.
    double barrel = 0;

    // A scene whose chart fills `fill` of the picture's height at the picture's centre.
    static ChartScene framed(int width, int height, double fill);
    // Where the chart's points land, the lens's distortion included.
    chart::Pose pose() const;
};

struct RenderedChart {
    Picture picture;  // grey: red = green = blue
    chart::Pose pose; // where the chart's points land (the drawing's own pose, before any mirroring)
};

RenderedChart renderChart(const ChartScene& scene);

}  // namespace lumik::synth
