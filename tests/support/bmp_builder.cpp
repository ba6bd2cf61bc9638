/*
 * Reads whole files into memory, finds test data and owns a temporary folder for as long as its
 * object lives. Failures to read or create throw, while failures to clean up are dropped.
 */
#include "tests/support/bmp_builder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace lumik::testing {

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string dataFile(const std::string& name) {
    const char* folder = std::getenv("LUMIK_TEST_DATA");
    return std::string(folder != nullptr ? folder : "tests/data") + "/" + name;
}

TempFolder::TempFolder() {
    // mkdtemp overwrites the six X in place, so pattern holds the real name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "lumik-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace lumik::testing
