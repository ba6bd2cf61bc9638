// A fresh private temporary folder for one run of the command line, removed when it goes.
#pragma once

#include <string>

namespace lumik::cli {

class TemporaryWorkFolder {
public:
    TemporaryWorkFolder();
    ~TemporaryWorkFolder();
    TemporaryWorkFolder(const TemporaryWorkFolder&) = delete;
    TemporaryWorkFolder& operator=(const TemporaryWorkFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace lumik::cli
