#include "core/raster/luma.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace lumik {
namespace {

// Each weight times each byte value, so that a pixel costs three look-ups and two additions.
struct Weights {
    std::array<double, 256> red{};
    std::array<double, 256> green{};
    std::array<double, 256> blue{};
    // The luminance of a grey pixel of each value, summed as a colour pixel's is.
    std::array<float, 256> grey{};
    Weights() {
        for (int v = 0; v < 256; ++v) {
            red[static_cast<std::size_t>(v)] = 0.2988 * v;
            green[static_cast<std::size_t>(v)] = 0.5868 * v;
            blue[static_cast<std::size_t>(v)] = 0.1144 * v;
        }
        for (std::size_t v = 0; v < 256; ++v) grey[v] = static_cast<float>(red[v] + green[v] + blue[v]);
    }
};

}  // namespace

void measuringLuminanceRow(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, int count, float* out) {
    static const Weights weights;
    // A grey row (a grey picture's, or a colour picture's grey paper) looks up one value a pixel.
    const auto bytes = static_cast<std::size_t>(count);
    if (count > 0 && std::memcmp(r, g, bytes) == 0 && std::memcmp(r, b, bytes) == 0) {
        for (int x = 0; x < count; ++x) out[x] = weights.grey[r[x]];
        return;
    }
    for (int x = 0; x < count; ++x) {
        out[x] = static_cast<float>(weights.red[r[x]] + weights.green[g[x]] + weights.blue[b[x]]);
    }
}

}  // namespace lumik
