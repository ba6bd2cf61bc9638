// Grey from colour bytes, in the program's two weightings. They are different numbers on purpose and
// stay apart: the measurement's values and the located charts depend on their own weights to the
// last bit.
#pragma once

#include <cstdint>

namespace lumik {

// The measurement's luminance of count pixels from their colour bytes: 0.2988 red + 0.5868 green +
// 0.1144 blue, summed in double. These are the measured values' weights: every luminance the scan
// reads, and so every resolution value, comes from them. The weights add up to exactly 1: white stays
// 255 and a grey pixel keeps its grey value.
void measuringLuminanceRow(const std::uint8_t* redRow, const std::uint8_t* greenRow, const std::uint8_t* blueRow,
                           int count, float* out);

// The chart locator's grey of one pixel: the video weights 0.299 red + 0.587 green + 0.114 blue, in
// float. It only has to find the chart's marks; the poses and boxes it gives were made with these
// weights, and the measurement never reads them.
inline float locatingGrey(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return 0.299f * r + 0.587f * g + 0.114f * b; }

// locatingGrey of `count` interleaved pixels of pixelBytes bytes each (1: the byte is the grey), red,
// green and blue at the given places in a pixel: the same floats, a row at a time.
void locatingGreyRow(const std::uint8_t* pixels, int count, int pixelBytes, int redAt, int greenAt, int blueAt,
                     float* out);

}  // namespace lumik
