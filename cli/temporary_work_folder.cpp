#include "cli/temporary_work_folder.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pthread.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace lumik::cli {
namespace {

// The signals that end a run and remove its folders; SIGUSR2 only wakes the watcher when the
// process ends normally.
sigset_t endingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    return signals;
}

sigset_t watchedSignals() {
    sigset_t signals = endingSignals();
    sigaddset(&signals, SIGUSR2);
    return signals;
}

// A worker may still be writing into the folder while it goes: files made after remove_all listed
// the folder keep it from going, so try a few times.
void removeFolder(const std::string& path) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        std::error_code failed;
        std::filesystem::remove_all(path, failed);
        if (!failed) {
            return;
        }
        usleep(5000);
    }
}

}  // namespace

WorkFolders::WorkFolders() {
    const sigset_t signals = watchedSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    watcher_ = std::thread([this] { watch(); });
}

WorkFolders::~WorkFolders() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    pthread_kill(watcher_.native_handle(), SIGUSR2);
    watcher_.join();
}

void WorkFolders::watch() {
    const sigset_t signals = watchedSignals();
    int signal = 0;
    for (;;) {
        if (sigwait(&signals, &signal) != 0) {
            continue;
        }
        if (signal != SIGUSR2) {
            break;
        }
        std::lock_guard lock(mutex_);
        if (stopping_) {
            return;
        }
    }
    // The lock is never given back: a worker that wants another folder now waits until the end.
    mutex_.lock();
    for (const std::string& path : folders_) {
        removeFolder(path);
    }
    _exit(128 + signal);
}

std::string WorkFolders::make() {
    std::error_code noFolder;
    const std::filesystem::path base = std::filesystem::temp_directory_path(noFolder);
    if (noFolder) {
        throw std::runtime_error("cannot create a private temporary folder: the temporary folder (TMPDIR) is unusable: " +
                                 noFolder.message());
    }
    std::string pattern = (base / "lumik-cli-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // Made and registered under the lock, so that an interrupt never misses a folder.
    std::lock_guard lock(mutex_);
    // mkdtemp makes the folder with mode 0700 under a name nobody can predict.
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("cannot create a private temporary folder in " +
                                 std::filesystem::path(pattern).parent_path().string() + ": " + std::strerror(errno));
    }
    folders_.insert(buffer.data());
    return buffer.data();
}

void WorkFolders::remove(const std::string& path) {
    std::lock_guard lock(mutex_);
    removeFolder(path);
    folders_.erase(path);
}

TemporaryWorkFolder::TemporaryWorkFolder(WorkFolders& folders) : folders_(folders), path_(folders.make()) {}

TemporaryWorkFolder::~TemporaryWorkFolder() { folders_.remove(path_); }

}  // namespace lumik::cli
