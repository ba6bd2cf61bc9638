// The command line's private temporary folders, and their removal when the run is interrupted.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace lumik::cli {

// Every work folder of the process, and a watcher that removes them on SIGINT, SIGTERM or SIGHUP.
// Made by main before any other thread starts: its constructor blocks those signals in the calling
// thread, so every thread started afterwards has them blocked too, and only the watcher thread takes
// them (sigwait). On one it removes every folder still registered and ends the process at once with
// 128 + the signal's number (130 for SIGINT, 143 for SIGTERM); nothing else runs in a signal handler.
class WorkFolders {
public:
    WorkFolders();
    ~WorkFolders();
    WorkFolders(const WorkFolders&) = delete;
    WorkFolders& operator=(const WorkFolders&) = delete;

    // A fresh folder under the temporary folder, mode 0700, registered. Throws std::runtime_error
    // when it cannot be made.
    std::string make();
    // Removes the folder and everything in it, and forgets it.
    void remove(const std::string& path);

private:
    void watch();

    std::mutex mutex_;
    std::set<std::string> folders_;
    bool stopping_ = false;
    std::thread watcher_;
};

// One run's folder, removed when it goes.
class TemporaryWorkFolder {
public:
    explicit TemporaryWorkFolder(WorkFolders& folders);
    ~TemporaryWorkFolder();
    TemporaryWorkFolder(const TemporaryWorkFolder&) = delete;
    TemporaryWorkFolder& operator=(const TemporaryWorkFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    WorkFolders& folders_;
    std::string path_;
};

}  // namespace lumik::cli
