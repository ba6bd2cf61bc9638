// Builders for BMP files in tests: pictures of known pixels (the renderer's Picture), hand-made
// headers for broken files, and a temporary folder to put them in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "synth/picture.h"

namespace lumik::testing {

using synth::bmpBytes;
using synth::Picture;
using synth::Pixel;
using synth::put16;
using synth::put32;
using synth::writeFile;

std::vector<std::uint8_t> readFile(const std::filesystem::path& path);

// A file of the tests' data folder (tests/data, named by LUMIK_TEST_DATA when CTest runs the test).
std::string dataFile(const std::string& name);

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::filesystem::path path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace lumik::testing
