// Running a built program from a test, its output captured.
#pragma once

#include <string>
#include <vector>

namespace lumik::testing {

// What a program run as a process said and how it ended. (The window tests' ProgramRun is a run of
// the measuring program inside the test; this is the outside view of any program.)
struct ProgramOutput {
    int exitCode = -1;  // -1 when the program could not be started or did not exit normally
    std::string out;
    std::string err;

    // Standard output line by line, without the line ends.
    std::vector<std::string> lines() const;
};

// The text in single quotes for the shell, any single quote in it kept.
std::string shellQuoted(const std::string& text);

// Runs program with arguments, each passed as it is (quoted for the shell); standard error goes
// through errFile, which is read back.
ProgramOutput runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& errFile);

}  // namespace lumik::testing
