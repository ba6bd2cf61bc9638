// The long-loop convention: after each row set the bar, let the event loop run once, then consume
// a Cancel request in exactly this one place.
#pragma once

#include "core/shell/host.h"
#include "core/shell/shell_state.h"

namespace lumik {

// True when the user asked the loop to stop; the request is consumed (abortRequested back to 0).
inline bool rowDone(ShellState& shell, ProgressPort& progress, int value) {
    progress.setProgressValue(value);
    progress.pumpEvents();
    if (shell.abortRequested == 1) {
        shell.abortRequested = 0;
        return true;
    }
    return false;
}

// Marks a long operation as running for as long as it is in scope.
class OperationGuard {
public:
    explicit OperationGuard(ShellState& shell) : shell_(shell), previous_(shell.operationRunning) {
        shell_.operationRunning = true;
    }
    ~OperationGuard() { shell_.operationRunning = previous_; }
    OperationGuard(const OperationGuard&) = delete;
    OperationGuard& operator=(const OperationGuard&) = delete;

private:
    ShellState& shell_;
    bool previous_;
};

}  // namespace lumik
