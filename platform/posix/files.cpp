// Folders, names, copies and file attributes on a POSIX file system.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace lumik::platform {

std::string systemFolder() {
    // An empty variable counts as unset, but a relative path gives an empty result and does not
    // fall back to the configured folder.
    if (const char* folder = std::getenv("LUMIK_SYSTEM_FOLDER"); folder != nullptr && *folder != '\0') {
        return fs::path(folder).is_absolute() ? std::string(folder) : std::string();
    }
    const fs::path configured = LUMIK_DEFAULT_SYSTEM_FOLDER;
    return configured.is_absolute() ? configured.string() : std::string();
}

std::vector<std::string> listNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        return names;
    }
    for (const fs::directory_entry& entry : entries) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order; sorting compares bytes, so "Z" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&lower](char x, char y) {
               return lower(x) == lower(y);
           });
}

bool copyFile(const std::string& from, const std::string& to) {
    std::error_code error;
    // Folders and missing sources are refused here; a link to a regular file passes, since the
    // test follows links.
    if (!fs::is_regular_file(from, error)) {
        return false;
    }
    // A file copied onto itself would be truncated first.
    if (fs::exists(to, error) && fs::equivalent(from, to, error)) {
        // Reached also when the two paths differ but lead to one file, for instance through a
        // link; nothing needs copying then.
        return !error;
    }
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    return !error;
}

bool removeFile(const std::string& path) {
    std::error_code error;
    // fs::remove returns false without setting an error when the path does not exist, so both
    // results are needed.
    return fs::remove(path, error) && !error;
}

bool createFolder(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    // create_directories also returns false when the folder was already there, so its result is
    // ignored and the folder itself is tested.
    return !error && fs::is_directory(path, error);
}

bool setReadOnly(const std::string& path) {
    std::error_code error;
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, error);
    return !error;
}

bool setNormal(const std::string& path) {
    std::error_code error;
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
    return !error;
}

bool setHidden(const std::string& path) {
    std::error_code error;
    fs::path target = fs::absolute(path, error).lexically_normal();
    if (!error && !target.has_filename()) {
        target = target.parent_path();  // a folder given with a trailing separator
    }
    // symlink_status does not follow a link, so a link whose target is gone can still be hidden.
    if (error || !fs::exists(fs::symlink_status(target, error))) {
        return false;
    }
    const std::string name = target.filename().string();
    const fs::path list = target.parent_path() / ".hidden";
    std::string content;
    if (fs::exists(list, error)) {
        std::ifstream in(list, std::ios::binary);
        if (!in) {
            return false;
        }
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Compares whole lines, so an entry "lib2" does not count as "lib". A last line without a line
    // break ends at the end of the content.
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        if (std::string_view(content).substr(start, end - start) == name) {
            return true;
        }
        start = end + 1;
    }
    // Appending keeps the entries already listed and creates the list when there is none. Without
    // the extra line break, adding "b" after an unterminated "a" would give the single entry "ab".
    std::ofstream out(list, std::ios::binary | std::ios::app);
    if (!content.empty() && content.back() != '\n') {
        out << '\n';
    }
    out << name << '\n';
    // Closing flushes the buffer, so a failed write shows in the stream's state before it is
    // returned.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace lumik::platform
