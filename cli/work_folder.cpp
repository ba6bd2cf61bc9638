/*
 * Ties a temporary folder to an object's lifetime: the constructor makes it or throws, the
 * destructor deletes it with its contents.
 */
#include "cli/work_folder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace lumik::cli {

TemporaryWorkFolder::TemporaryWorkFolder() {
    std::error_code noFolder;
    const std::filesystem::path base = std::filesystem::temp_directory_path(noFolder);
    if (noFolder) {
        throw std::runtime_error("cannot create a private temporary folder: the temporary folder (TMPDIR) is unusable: " +
                                 noFolder.message());
    }
    std::string pattern = (base / "lumik-cli-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it gets a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // mkdtemp makes the folder with mode 0700 under a name nobody can predict.
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create a private temporary folder in " +
                                 std::filesystem::path(pattern).parent_path().string() + ": " + std::strerror(errno));
    }
    // Reached only once the folder exists; after a throw above, no destructor runs.
    path_ = buffer.data();
}

TemporaryWorkFolder::~TemporaryWorkFolder() {
    // With an error code, a failed removal is dropped instead of thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace lumik::cli
