#include "tests/support/chart_pictures.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>

namespace lumik::testing {
namespace {

// Every field of the scene, the numbers in hexadecimal floating point so that no two scenes share a text.
std::string sceneKey(const synth::ChartScene& s) {
    char text[512];
    std::snprintf(text, sizeof text, "chart %d %d %a %a %a %a %a %a %a %a %a %a %u %d %d %d", s.width, s.height,
                  s.chartHeight, s.centreX, s.centreY, s.rotation, s.keystone, s.blurSigma, s.noiseSigma, s.paper,
                  s.ink, s.background, static_cast<unsigned>(s.seed), s.supersampling, s.mirrored ? 1 : 0,
                  s.upsideDown ? 1 : 0);
    // The printed marks and the lens's distortion, only when asked for: the other scenes keep the
    // texts they had.
    std::string key = text;
    if (s.printed) key += " printed";
    if (s.barrel != 0) {
        std::snprintf(text, sizeof text, " barrel %a", s.barrel);
        key += text;
    }
    return key;
}

std::uint64_t fnv1a(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The file holds the key's line, then the pixels as red, green, blue bytes row by row.
bool readKept(const std::filesystem::path& file, const std::string& key, synth::Picture& picture) {
    std::ifstream in(file, std::ios::binary);
    std::string line;
    // The name is only a hash, so comparing the key keeps a collision from returning another
    // scene's chart.
    if (!in || !std::getline(in, line) || line != key) return false;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // picture must already have its final size: a 40 by 30 scene needs exactly 3600 bytes, and a
    // shorter or longer file is refused.
    if (bytes.size() != picture.pixels.size() * 3) return false;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        picture.pixels[i] = {static_cast<std::uint8_t>(bytes[3 * i]), static_cast<std::uint8_t>(bytes[3 * i + 1]),
                             static_cast<std::uint8_t>(bytes[3 * i + 2])};
    }
    return true;
}

// Written under a name of this process, then renamed: a process reading never sees half a file.
void keep(const std::filesystem::path& file, const std::string& key, const synth::Picture& picture) {
    std::filesystem::path partial = file;
    partial += "." + std::to_string(getpid()) + ".partial";
    {
        std::ofstream out(partial, std::ios::binary);
        out << key << '\n';
        for (const synth::Pixel& p : picture.pixels) {
            const char rgb[3] = {static_cast<char>(p.red), static_cast<char>(p.green), static_cast<char>(p.blue)};
            out.write(rgb, 3);
        }
        if (!out) return;
    }
    std::error_code ignored;
    // The end of the block above closes the stream, so its bytes are written out before the
    // rename. The remove matters only when the rename failed.
    std::filesystem::rename(partial, file, ignored);
    std::filesystem::remove(partial, ignored);
}

}  // namespace

synth::ChartScene ChartConditions::scene() const {
    synth::ChartScene s = synth::ChartScene::framed(width, height, fill);
    s.rotation = rotation;
    s.keystone = keystone;
    s.blurSigma = blur;
    s.noiseSigma = noise;
    s.centreX += offX * width;
    s.centreY += offY * height;
    return s;
}

synth::RenderedChart renderedChart(const synth::ChartScene& scene) {
    const char* folder = std::getenv("LUMIK_TEST_PICTURES");
    if (folder == nullptr || *folder == '\0') return synth::renderChart(scene);
    const std::string key = sceneKey(scene);
    char name[64];
    std::snprintf(name, sizeof name, "chart-%016llx.rgb", static_cast<unsigned long long>(fnv1a(key)));
    const std::filesystem::path file = std::filesystem::path(folder) / name;
    synth::RenderedChart kept;
    // The file holds pixels only, so the pose is computed from the scene.
    kept.pose = scene.pose();
    kept.picture = synth::Picture(scene.width, scene.height);
    if (readKept(file, key, kept.picture)) return kept;
    synth::RenderedChart rendered = synth::renderChart(scene);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    keep(file, key, rendered.picture);
    return rendered;
}

}  // namespace lumik::testing
