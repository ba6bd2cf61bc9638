// Helpers of the installer tests: small files, modes, the state of a folder tree, and a message port that
// records.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "installer/install_messages.h"

namespace lumik::installer::testing {

namespace fs = std::filesystem;

inline void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The permission bits of a file or folder (of a link itself, not of what it points to).
inline unsigned modeOf(const fs::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return 07777u + 1;
    return info.st_mode & 07777u;
}

inline bool writable(const fs::path& path) { return (modeOf(path) & 0222u) != 0; }

inline std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The lines of a .hidden file.
inline std::vector<std::string> linesOf(const fs::path& path) {
    std::vector<std::string> lines;
    std::istringstream text(readText(path));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// Everything below a folder: each path with its kind, permissions and content (a link's target for a
// link), so that two states can be compared whole.
using TreeState = std::map<std::string, std::string>;

inline TreeState treeState(const fs::path& folder, const std::set<std::string>& leftOut = {}) {
    TreeState state;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(folder, error); entry != fs::recursive_directory_iterator();
         entry.increment(error)) {
        const std::string relative = fs::relative(entry->path(), folder).string();
        if (leftOut.count(relative) != 0) continue;
        std::string description = std::to_string(modeOf(entry->path())) + " ";
        if (entry->is_symlink()) {
            description += "link " + fs::read_symlink(entry->path()).string();
        } else if (entry->is_directory()) {
            description += "folder";
        } else {
            description += "file " + readText(entry->path());
        }
        state[relative] = description;
    }
    return state;
}

// Gives folders back their owner's write permission, so that a temporary folder can be removed.
inline void makeWritable(const fs::path& folder) {
    std::error_code error;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, error);
    for (auto entry = fs::recursive_directory_iterator(folder, error); entry != fs::recursive_directory_iterator();
         entry.increment(error)) {
        if (entry->is_directory() && !entry->is_symlink()) {
            fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
    }
}

// A message port that keeps what it was given.
class RecordingMessages : public MessagePort {
public:
    void showInformation(std::string_view title, std::string_view text) override {
        shown.emplace_back(std::string(title), std::string(text));
    }
    std::vector<std::pair<std::string, std::string>> shown;
};

}  // namespace lumik::installer::testing
