// Running a built program from a test, its output captured.
#pragma once

#include <string>
#include <vector>

namespace lumik::testing {

struct ProgramRun {
    int exitCode = -1;  // -1 when the program could not be started or did not exit normally
    std::string out;
    std::string err;
};

// The text in single quotes for the shell, any single quote in it kept.
std::string shellQuoted(const std::string& text);

// Runs program with arguments, each passed as it is (quoted for the shell); standard error goes
// through errFile, which is read back.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& errFile);

}  // namespace lumik::testing
