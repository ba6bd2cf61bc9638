// The whole installation with the real programs: a temporary distribution folder with the built
// LumikSetup, SetupCore, LumikRun and our two libraries, the other twelve support files linked from
// where this machine keeps them, and stand-ins for LumikE and LumikJ that record their start; a
// temporary system folder. Message boxes go to the programs' message log (LUMIK_MESSAGE_LOG).
#include <gtest/gtest.h>
#include <ostream>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "installation_files.h"
#include "installer/support_files.h"
#include "tests/installer/install_test_support.h"
#include "tests/support/bmp_builder.h"

namespace lumik::installer {
namespace {

using namespace lumik::installer::testing;
using lumik::testing::TempFolder;

const std::string completionEnglish = "Infomation\tLumik installation has completed. \n";
const std::string completionJapanese = "Infomation\tLumikのインストールが完了しました。\n";
const std::string troubleEnglish = "Infomation\t Troubled!  Installation is aborted. \n";
const std::string troubleJapanese = "Infomation\t トラブル発生! インストールは中止されました。 \n";

std::set<std::string> supportNames() { return {supportFileNames.begin(), supportFileNames.end()}; }

class Installation : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = fs::canonical(folder_.path());
        root_ = base_ / "distribution";
        mainBody_ = root_ / "MainBody";
        fs::create_directories(mainBody_ / "tools");
        fs::copy_file(lumikSetupProgram, root_ / "LumikSetup");
        fs::copy_file(setupCoreProgram, mainBody_ / "SetupCore");
        fs::copy_file(lumikRunProgram, mainBody_ / "LumikRun");
        for (const char* build : {"LumikE", "LumikJ"}) {
            const fs::path program = mainBody_ / build;
            writeText(program, std::string("#!/bin/sh\necho \"") + build + " $(pwd -P)\" > '" +
                                   record(build).string() + "'\n");
            fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        }
        for (std::size_t slot = 0; slot < supportFileNames.size(); ++slot) {
            const std::string name(supportFileNames[slot]);
            if (name == runtimeLibraryFile || name == "libimgctl.so") {
                fs::copy_file(supportFileSources[slot], mainBody_ / name);
            } else {
                // The programs load these from MainBody as from a distribution; a link spares the copy.
                fs::create_symlink(supportFileSources[slot], mainBody_ / name);
            }
        }
        fs::copy_file(supportFileSources[6], root_ / std::string(runtimeLibraryFile));
        writeText(mainBody_ / "tools" / "HVCross.ico", "upright cross");
        writeText(mainBody_ / "tools" / "45Cross.ico", "slant cross");
    }

    void TearDown() override { makeWritable(base_); }

    fs::path systemFolder() const { return base_ / "system"; }
    fs::path record(const std::string& build) const { return base_ / ("ran-" + build); }

    // Runs a program of the distribution from a folder with only the given environment, on the offscreen
    // platform, with the temporary system folder and the message log; its exit code.
    int run(const fs::path& folder, const std::string& program, const std::string& environment) const {
        const std::string command = "cd '" + folder.string() + "' && env -i QT_QPA_PLATFORM=offscreen LUMIK_SYSTEM_FOLDER='" +
                                    systemFolder().string() + "' LUMIK_MESSAGE_LOG='" + log().string() + "' " +
                                    environment + " ./" + program + " > '" + (base_ / "out").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int runSetup(const std::string& environment) const { return run(root_, "LumikSetup", environment); }

    fs::path log() const { return base_ / "messages.log"; }

    // A file's first line once a program has written it: SetupCore runs on after LumikSetup has ended.
    std::string awaitLine(const fs::path& path) const {
        for (int i = 0; i < 600; ++i) {
            const std::string text = readText(path);
            if (!text.empty() && text.back() == '\n') return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return "";
    }

    TreeState state() const { return treeState(base_, {"messages.log", "out"}); }

    void expectInstalledLayout() const {
        EXPECT_EQ(namesIn(root_), (std::set<std::string>{"LumikRun", "MainBody"}));
        EXPECT_EQ(readText(root_ / "LumikRun"), readText(lumikRunProgram));
        std::set<std::string> mainBodyNames = supportNames();
        mainBodyNames.insert({"SetupCore", "LumikRun", "LumikE", "LumikJ", "tools", ".hidden"});
        EXPECT_EQ(namesIn(mainBody_), mainBodyNames);
        EXPECT_EQ(namesIn(mainBody_ / "tools"), (std::set<std::string>{"HVCross.ico", "45Cross.ico"}));

        // Read-only: no write permission for anyone; normal: the owner's back.
        for (const fs::path& path : {root_, root_ / "LumikRun", mainBody_, mainBody_ / "LumikE", mainBody_ / "LumikJ",
                                     mainBody_ / "tools", mainBody_ / "tools" / "HVCross.ico",
                                     mainBody_ / "tools" / "45Cross.ico"}) {
            EXPECT_FALSE(writable(path)) << path;
        }
        EXPECT_NE(modeOf(mainBody_ / "SetupCore") & 0200u, 0u);

        // Hidden: each support file once in MainBody's .hidden.
        std::vector<std::string> hidden = linesOf(mainBody_ / ".hidden");
        std::sort(hidden.begin(), hidden.end());
        const std::set<std::string> names = supportNames();
        EXPECT_EQ(hidden, std::vector<std::string>(names.begin(), names.end()));

        // LumikSetup brought the root's run-time library into MainBody.
        EXPECT_EQ(readText(mainBody_ / std::string(runtimeLibraryFile)), readText(supportFileSources[6]));
    }

    TempFolder folder_;
    fs::path base_, root_, mainBody_;
};

struct LocaleCase {
    const char* name;
    const char* environment;
    const std::string* completion;
    const char* build;
};
void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.name; }

class InstallationByLocale : public Installation, public ::testing::WithParamInterface<LocaleCase> {};

TEST_P(InstallationByLocale, LaysOutTheInstallationThenLumikRunStartsTheBuildOfTheLocale) {
    const LocaleCase& c = GetParam();
    ASSERT_EQ(runSetup(c.environment), 0) << readText(base_ / "out");
    ASSERT_EQ(awaitLine(log()), *c.completion) << readText(base_ / "out");
    expectInstalledLayout();

    // The system folder, missing before, holds all fourteen, each a copy of the distribution's.
    EXPECT_EQ(namesIn(systemFolder()), supportNames());
    for (std::size_t slot = 0; slot < supportFileNames.size(); ++slot) {
        const fs::path copy = systemFolder() / supportFileNames[slot];
        EXPECT_FALSE(fs::is_symlink(copy)) << copy;
        EXPECT_EQ(fs::file_size(copy), fs::file_size(supportFileSources[slot])) << copy;
    }

    // The installed root's LumikRun finds its run-time library in MainBody now that the root's is gone.
    EXPECT_EQ(run(root_, "LumikRun", c.environment), 0) << readText(base_ / "out");
    EXPECT_EQ(awaitLine(record(c.build)), std::string(c.build) + " " + mainBody_.string() + "\n");
}

INSTANTIATE_TEST_SUITE_P(Locales, InstallationByLocale,
                         ::testing::Values(LocaleCase{"Japanese", "LC_ALL=ja_JP.UTF-8", &completionJapanese, "LumikJ"},
                                           LocaleCase{"German", "LANG=de_DE.UTF-8", &completionEnglish, "LumikE"}),
                         [](const ::testing::TestParamInfo<LocaleCase>& param) { return std::string(param.param.name); });

TEST_F(Installation, ASupportFileInTheSystemFolderUnderAnotherCaseIsNeitherCopiedNorReplaced) {
    fs::create_directories(systemFolder());
    writeText(systemFolder() / "LIBIMGCTL.SO", "an older JPEG library");
    writeText(systemFolder() / "LibJpeg.so.62", "an older codec");
    ASSERT_EQ(runSetup("LANG=en_GB.UTF-8"), 0) << readText(base_ / "out");
    ASSERT_EQ(awaitLine(log()), completionEnglish);
    expectInstalledLayout();

    std::set<std::string> expected = supportNames();
    expected.erase("libimgctl.so");
    expected.erase("libjpeg.so.62");
    expected.insert({"LIBIMGCTL.SO", "LibJpeg.so.62"});
    EXPECT_EQ(namesIn(systemFolder()), expected);
    EXPECT_EQ(readText(systemFolder() / "LIBIMGCTL.SO"), "an older JPEG library");
    EXPECT_EQ(readText(systemFolder() / "LibJpeg.so.62"), "an older codec");
}

// Before anything is changed: the trouble message, from LumikSetup or from SetupCore, and every file,
// folder and permission as it was.
enum class Fault { missingSupportFile, unknownSystemFolder, noRootLibrary, noSetupCore };

struct FaultCase {
    const char* name;
    Fault fault;
    const char* environment;
    int setupExitCode;  // 0 when LumikSetup started SetupCore
    const std::string* message;
};
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class FaultBeforeChanges : public Installation, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultBeforeChanges, ShowsTroubleAndChangesNothing) {
    const FaultCase& c = GetParam();
    std::string environment = c.environment;
    switch (c.fault) {
        case Fault::missingSupportFile: fs::remove(mainBody_ / "libimgctl.so"); break;
        case Fault::unknownSystemFolder: environment += " LUMIK_SYSTEM_FOLDER=relative/system"; break;
        case Fault::noRootLibrary: fs::remove(root_ / std::string(runtimeLibraryFile)); break;
        case Fault::noSetupCore: fs::remove(mainBody_ / "SetupCore"); break;
    }
    const TreeState before = state();
    EXPECT_EQ(runSetup(environment), c.setupExitCode) << readText(base_ / "out");
    EXPECT_EQ(awaitLine(log()), *c.message) << readText(base_ / "out");
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(fs::exists(systemFolder()));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultBeforeChanges,
    ::testing::Values(FaultCase{"MissingSupportFile", Fault::missingSupportFile, "LANG=en_US.UTF-8", 0, &troubleEnglish},
                      FaultCase{"UnknownSystemFolder", Fault::unknownSystemFolder, "LC_ALL=ja_JP.UTF-8", 0,
                                &troubleJapanese},
                      // LumikSetup still runs: it finds its run-time library in MainBody.
                      FaultCase{"NoRootLibrary", Fault::noRootLibrary, "LANG=de_DE.UTF-8", 1, &troubleEnglish},
                      FaultCase{"NoSetupCore", Fault::noSetupCore, "LC_ALL=ja_JP.UTF-8", 1, &troubleJapanese}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace lumik::installer
