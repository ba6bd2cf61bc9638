// LumikRun: the choice of the build, and the real program on a temporary root whose MainBody holds
// stand-ins that record that they ran and in which folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "launchers/lumik_run/choose_build.h"
#include "tests/support/bmp_builder.h"

namespace lumik::launchers {
namespace {

namespace fs = std::filesystem;
using lumik::testing::TempFolder;

struct ChoiceCase {
    const char* country;
    const char* build;
    friend std::ostream& operator<<(std::ostream& out, const ChoiceCase& c) { return out << '"' << c.country << '"'; }
};

class ChooseBuild : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseBuild, OnlyANameBeginningWithJapanStartsTheJapaneseBuild) {
    EXPECT_EQ(chooseBuild(GetParam().country), GetParam().build);
}

INSTANTIATE_TEST_SUITE_P(Countries, ChooseBuild,
                         ::testing::Values(ChoiceCase{"Japan", "LumikJ"}, ChoiceCase{"Japan (Nippon)", "LumikJ"},
                                           ChoiceCase{"Jap", "LumikE"}, ChoiceCase{"Japa", "LumikE"},
                                           ChoiceCase{"japan", "LumikE"}, ChoiceCase{"JAPAN", "LumikE"},
                                           ChoiceCase{" Japan", "LumikE"}, ChoiceCase{"Germany", "LumikE"},
                                           ChoiceCase{"", "LumikE"}));

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeScript(const fs::path& path, const std::string& body) {
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\n" << body;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// An installation root: LumikRun copied from the build, and MainBody with stand-ins of the two builds.
class InstalledRoot : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::canonical(folder_.path());
        fs::copy_file(LUMIK_RUN_PROGRAM, root_ / "LumikRun");
    }

    fs::path mainBody() const { return root_ / "MainBody"; }
    fs::path record(const std::string& build) const { return root_ / ("ran-" + build); }

    void addStandIn(const fs::path& folder, const std::string& build) {
        fs::create_directories(folder);
        writeScript(folder / build, "echo \"" + build + " $(pwd -P)\" > '" + record(build).string() + "'\n");
    }
    void addBothBuilds() {
        addStandIn(mainBody(), "LumikE");
        addStandIn(mainBody(), "LumikJ");
    }

    // Runs LumikRun from the given folder (the root by default) with only the given locale variables;
    // true when it ended with exit code 0 and wrote nothing.
    bool runLumikRun(const std::string& environment, const fs::path& from = {}) {
        const fs::path folder = from.empty() ? root_ : from;
        const std::string command = "cd '" + folder.string() + "' && env -i " + environment + " '" +
                                    (root_ / "LumikRun").string() +
                                    "' > '" + (root_ / "out").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        output_ = readText(root_ / "out");
        return status == 0 && output_.empty();
    }

    // The record of a stand-in that was started, once it has written it.
    std::string awaitRecord(const std::string& build) const {
        for (int i = 0; i < 400; ++i) {
            const std::string text = readText(record(build));
            if (!text.empty() && text.back() == '\n') return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return "";
    }

    // LumikRun has ended by now and started what it started before it ended; give a wrongly started
    // stand-in a moment to write its record before looking for none.
    bool nothingRan() const {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return !fs::exists(record("LumikE")) && !fs::exists(record("LumikJ"));
    }

    std::string output_;

private:
    TempFolder folder_;
    fs::path root_;
};

struct LocaleCase {
    const char* name;
    const char* environment;
    const char* build;
    friend std::ostream& operator<<(std::ostream& out, const LocaleCase& c) { return out << c.environment; }
};

class LumikRunLocale : public InstalledRoot, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(LumikRunLocale, StartsTheBuildOfTheLocaleInMainBody) {
    addBothBuilds();
    ASSERT_TRUE(runLumikRun(GetParam().environment)) << output_;
    const std::string build = GetParam().build;
    const std::string other = build == "LumikJ" ? "LumikE" : "LumikJ";
    EXPECT_EQ(awaitRecord(build), build + " " + mainBody().string() + "\n");
    EXPECT_FALSE(fs::exists(record(other)));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LumikRunLocale,
    ::testing::Values(LocaleCase{"Japanese", "LC_ALL=ja_JP.UTF-8", "LumikJ"},
                      LocaleCase{"German", "LANG=de_DE.UTF-8", "LumikE"},
                      LocaleCase{"LcAllFirst", "LC_ALL=de_DE.UTF-8 LC_CTYPE=ja_JP.UTF-8 LANG=ja_JP.UTF-8", "LumikE"},
                      LocaleCase{"LcCtypeBeforeLang", "LC_CTYPE=ja_JP.UTF-8 LANG=en_US.UTF-8", "LumikJ"},
                      LocaleCase{"EmptyLcAllSkipped", "LC_ALL= LANG=ja_JP.UTF-8", "LumikJ"},
                      LocaleCase{"PosixLocale", "LANG=C", "LumikE"}, LocaleCase{"NoLocale", "", "LumikE"}),
    [](const ::testing::TestParamInfo<LocaleCase>& param) { return std::string(param.param.name); });

TEST_F(InstalledRoot, StartedFromAFolderWithoutMainBodyStartsNothing) {
    // MainBody is looked for below the current folder, not beside the program.
    addBothBuilds();
    EXPECT_TRUE(runLumikRun("LC_ALL=ja_JP.UTF-8", "/")) << output_;
    EXPECT_TRUE(nothingRan());
}

TEST_F(InstalledRoot, WithoutMainBodyStartsNothingAndSaysNothing) {
    // Programs of the right names beside LumikRun are not MainBody's.
    addStandIn(mainBody().parent_path(), "LumikE");
    addStandIn(mainBody().parent_path(), "LumikJ");
    EXPECT_TRUE(runLumikRun("LC_ALL=ja_JP.UTF-8")) << output_;
    EXPECT_TRUE(nothingRan());
}

TEST_F(InstalledRoot, AMissingBuildIsNotReplacedByTheOther) {
    addStandIn(mainBody(), "LumikE");
    EXPECT_TRUE(runLumikRun("LC_ALL=ja_JP.UTF-8")) << output_;
    EXPECT_TRUE(nothingRan());
}

}  // namespace
}  // namespace lumik::launchers
