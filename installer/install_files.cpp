/*
 * Passes each file operation straight to the platform layer and its result back unchanged, and
 * adds a name lookup that works through any InstallFiles, so it also runs on a layer made for
 * tests.
 */
#include "installer/install_files.h"

#include "platform/platform.h"

namespace lumik::installer {

std::vector<std::string> PlatformFiles::listNames(const std::string& folder) { return platform::listNames(folder); }

bool PlatformFiles::copyFile(const std::string& from, const std::string& to) { return platform::copyFile(from, to); }

bool PlatformFiles::removeFile(const std::string& path) { return platform::removeFile(path); }

bool PlatformFiles::createFolder(const std::string& path) { return platform::createFolder(path); }

bool PlatformFiles::setNormal(const std::string& path) { return platform::setNormal(path); }

bool PlatformFiles::setReadOnly(const std::string& path) { return platform::setReadOnly(path); }

bool PlatformFiles::setHidden(const std::string& path) { return platform::setHidden(path); }

std::optional<std::string> findName(InstallFiles& files, const std::string& folder, std::string_view name) {
    // A folder may hold names that differ only in case; the exact one comes first.
    std::optional<std::string> found;
    for (const std::string& listed : files.listNames(folder)) {
        if (listed == name) {
            return listed;
        }
        // The first name that differs only in case is kept while the search goes on: for "ABC"
        // among "abc", "Abc", "ABC" the last is returned, and without it "abc".
        if (!found && platform::sameNameIgnoringCase(listed, name)) {
            found = listed;
        }
    }
    return found;
}

}  // namespace lumik::installer
