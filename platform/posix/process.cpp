// Starting a program detached, in a folder of its own, without a shell.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace lumik::platform {
namespace {

// Reports a failure of the started side to the caller through the pipe, then leaves.
[[noreturn]] void failChild(int reportFd) {
    const int code = errno;
    ssize_t ignored = write(reportFd, &code, sizeof code);
    static_cast<void>(ignored);
    _exit(127);
}

}  // namespace

bool startProgram(const std::string& path, const std::string& workingFolder) {
    std::error_code error;
    const std::string program = std::filesystem::absolute(path, error).string();
    if (error || workingFolder.empty()) {
        return false;
    }
    char* const arguments[] = {const_cast<char*>(program.c_str()), nullptr};

    // The pipe stays open until the program is executed, then closes by itself; anything read from
    // it is the reason the start failed.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t middle = fork();
    if (middle < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (middle == 0) {
        // The middle process leaves at once, so the program is adopted by init and never waited for.
        close(report[0]);
        if (setsid() < 0) failChild(report[1]);
        const pid_t grandchild = fork();
        if (grandchild < 0) failChild(report[1]);
        if (grandchild > 0) _exit(0);
        if (chdir(workingFolder.c_str()) != 0) failChild(report[1]);
        execv(arguments[0], arguments);
        failChild(report[1]);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int code = 0;
    ssize_t got = 0;
    do {
        got = read(report[0], &code, sizeof code);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace lumik::platform
