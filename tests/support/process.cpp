/*
 * Runs a program through the shell and gathers its standard output from a pipe, its standard error
 * from a file, and its exit code.
 */
#include "tests/support/process.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/wait.h>

namespace lumik::testing {

std::string shellQuoted(const std::string& text) {
    std::string q = "'";
    // The shell has no escape inside single quotes, so they close, an escaped quote follows, and
    // they open again: it's becomes 'it'\''s'.
    for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::vector<std::string> ProgramOutput::lines() const {
    std::vector<std::string> result;
    std::istringstream in(out);
    // A last line without a line end still counts; empty output gives no lines.
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

ProgramOutput runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& errFile) {
    std::string command = shellQuoted(program);
    for (const std::string& argument : arguments) command += " " + shellQuoted(argument);
    command += " 2>" + shellQuoted(errFile);
    ProgramOutput run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) run.out.append(chunk, got);
    // Waits for the command to end, so errFile is read after that.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(errFile);
    run.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return run;
}

}  // namespace lumik::testing
