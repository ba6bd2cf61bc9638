// What the installer and its starter do to files, as one interface: the platform layer behind it in the
// programs, and a layer that fails on purpose in tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumik::installer {

class InstallFiles {
public:
    virtual ~InstallFiles() = default;
    // Every name in a folder, hidden ones included; empty when the folder cannot be read.
    virtual std::vector<std::string> listNames(const std::string& folder) = 0;
    // Copies a file, replacing an existing target.
    virtual bool copyFile(const std::string& from, const std::string& to) = 0;
    virtual bool removeFile(const std::string& path) = 0;
    virtual bool createFolder(const std::string& path) = 0;
    virtual bool setNormal(const std::string& path) = 0;
    virtual bool setReadOnly(const std::string& path) = 0;
    virtual bool setHidden(const std::string& path) = 0;
};

// The platform layer's files.
class PlatformFiles : public InstallFiles {
public:
    std::vector<std::string> listNames(const std::string& folder) override;
    bool copyFile(const std::string& from, const std::string& to) override;
    bool removeFile(const std::string& path) override;
    bool createFolder(const std::string& path) override;
    bool setNormal(const std::string& path) override;
    bool setReadOnly(const std::string& path) override;
    bool setHidden(const std::string& path) override;
};

// The name under which a folder holds a file of the given name, the case of letters aside, hidden files
// included (the exact name first); nothing when the folder holds none.
std::optional<std::string> findName(InstallFiles& files, const std::string& folder, std::string_view name);

}  // namespace lumik::installer
