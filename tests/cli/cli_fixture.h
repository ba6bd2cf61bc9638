// What the command line's tests share: lumik run as a process in a private folder, its output read
// line by line and as JSON, and pictures written beside it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/bmp_builder.h"
#include "tests/support/process.h"

namespace lumik::testing {

using Json = nlohmann::ordered_json;

struct CliOutput : ProgramOutput {
    // Every line of standard output as one JSON value.
    std::vector<Json> json() const {
        std::vector<Json> result;
        for (const std::string& line : lines()) result.push_back(Json::parse(line));
        return result;
    }
    // The first line as JSON (a command that reports one picture prints one line); throws when
    // there is none.
    Json firstJson() const { return Json::parse(lines().at(0)); }
};

class CliTest : public ::testing::Test {
protected:
    TempFolder folder;

    // Runs the lumik program built beside the tests (LUMIK_BINARY) with the arguments as they are.
    CliOutput lumik(const std::vector<std::string>& arguments) {
        CliOutput run;
        static_cast<ProgramOutput&>(run) = runProgram(LUMIK_BINARY, arguments, folder.file("stderr.txt"));
        return run;
    }

    std::string write(const std::string& name, const Picture& picture, int bitCount = 24) {
        const std::string path = folder.file(name);
        writeFile(path, bmpBytes(picture, bitCount));
        return path;
    }
};

}  // namespace lumik::testing
