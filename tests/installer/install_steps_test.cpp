// The install steps on temporary folders, through the platform layer, with a file layer that fails on
// purpose where a failure must be shown: the root's clean-up tries, a copy that fails, the folder that
// holds MainBody, a system folder that cannot be determined, files that are missing or hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>

#include "installer/install_steps.h"
#include "installer/support_files.h"
#include "tests/installer/install_test_support.h"
#include "tests/support/bmp_builder.h"

namespace lumik::installer {
namespace {

using namespace lumik::installer::testing;
using lumik::testing::TempFolder;

// installRoot

struct RootCase {
    const char* sourceFolder;
    const char* installRoot;
    // GoogleTest prints a parameter through this operator when a case fails, so the message names
    // the source folder instead of dumping the struct's bytes.
    friend std::ostream& operator<<(std::ostream& out, const RootCase& c) { return out << '"' << c.sourceFolder << '"'; }
};

class InstallRootOf : public ::testing::TestWithParam<RootCase> {};

TEST_P(InstallRootOf, IsTheFolderThatHoldsTheSourceFolder) {
    EXPECT_EQ(installRootOf(GetParam().sourceFolder), GetParam().installRoot);
}

// Besides the plain path, the cases cover a trailing slash, a "." segment and a folder directly
// below the file system's root, where the parent must stay "/" and not become an empty string.
INSTANTIATE_TEST_SUITE_P(Folders, InstallRootOf,
                         ::testing::Values(RootCase{"/opt/lumik/MainBody", "/opt/lumik"},
                                           // Named otherwise: cutting 9 characters would give "/opt/l".
                                           RootCase{"/opt/lumik/Body", "/opt/lumik"},
                                           RootCase{"/opt/lumik/MainBody/", "/opt/lumik"},
                                           RootCase{"/opt/lumik/./MainBody", "/opt/lumik"}, RootCase{"/MainBody", "/"}));

// The language

struct CountryCase {
    const char* country;
    bool isJapanese;
    friend std::ostream& operator<<(std::ostream& out, const CountryCase& c) { return out << '"' << c.country << '"'; }
};

class JapaneseCountry : public ::testing::TestWithParam<CountryCase> {};

TEST_P(JapaneseCountry, TheFirstFiveCharactersAreJapanInAnyCase) {
    EXPECT_EQ(isJapanIgnoringCase(GetParam().country), GetParam().isJapanese);
}

// "Japanese Islands" shows that only the start is compared, "Japa" that four matching characters
// are not enough, and " Japan" that a leading space is not skipped. The empty string must give
// false without a read past its end.
INSTANTIATE_TEST_SUITE_P(Countries, JapaneseCountry,
                         ::testing::Values(CountryCase{"Japan", true}, CountryCase{"JAPAN", true},
                                           CountryCase{"japan", true}, CountryCase{"Japanese Islands", true},
                                           CountryCase{"Japa", false}, CountryCase{" Japan", false},
                                           CountryCase{"Germany", false}, CountryCase{"", false}));

// The platform's files, with failures on demand: the first removals, or a copy to one target.
class ScriptedFiles : public PlatformFiles {
public:
    // The count rises before the decision, so removals includes the failed calls. With
    // failingRemovals at 4, calls 1 to 4 return false and leave the disk alone, and call 5 is the
    // first to reach the real removal.
    bool removeFile(const std::string& path) override {
        ++removals;
        if (removals <= failingRemovals) return false;
        return PlatformFiles::removeFile(path);
    }
    // Only the last part of the target path is compared, so the copy fails whatever folder it goes
    // to. Nothing is written for it, and copies to other names run for real.
    bool copyFile(const std::string& from, const std::string& to) override {
        if (fs::path(to).filename() == failingCopyTarget) return false;
        return PlatformFiles::copyFile(from, to);
    }

    int failingRemovals = 0;
    std::string failingCopyTarget;
    int removals = 0;
};

// A distribution folder after LumikSetup: root with LumikSetup and the run-time library, MainBody with
// the programs, the fourteen support files (stand-ins: nothing runs them here) and tools.
class InstallSteps : public ::testing::Test {
protected:
    // The canonical path has no links in it, so the paths built from base_ are already resolved
    // when they are handed to the installer.
    void SetUp() override {
        base_ = fs::canonical(folder_.path());
        layOut("MainBody");
    }
    // An installation takes the write permission from folders, and entries of such a folder cannot
    // be deleted by an ordinary user. This runs before the fixture's members are destroyed, so
    // folder_ still exists here.
    void TearDown() override { makeWritable(base_); }

    // Sets root_ and mainBody_, which state() reads, so a test that lays out again must call
    // state() afterwards. Nothing from an earlier layout is deleted; the caller removes the old
    // root first if it must not remain.
    void layOut(const std::string& mainBodyName) {
        root_ = base_ / "root";
        mainBody_ = root_ / mainBodyName;
        fs::create_directories(mainBody_ / "tools");
        writeText(root_ / "LumikSetup", "starter");
        writeText(root_ / "liblumikrt.so", "run-time library");
        for (const char* program : {"SetupCore", "LumikRun", "LumikE", "LumikJ"}) {
            writeText(mainBody_ / program, program);
        }
        // Each file's content carries its own name, so a test can tell from a copy which source it
        // came from.
        for (std::string_view name : supportFileNames) {
            writeText(mainBody_ / name, "support " + std::string(name));
        }
        writeText(mainBody_ / "tools" / "HVCross.ico", "cursor");
        writeText(mainBody_ / "tools" / "45Cross.ico", "cursor");
    }

    // Builds a fresh value on each call, which a test may alter before installing. The system
    // folder is only named here, not created, so its existence afterwards shows that the installer
    // made it.
    InstallerState state() const {
        InstallerState values;
        values.sourceFolder = mainBody_.string();
        values.installRoot = installRootOf(values.sourceFolder);
        values.systemFolder = (base_ / "system").string();
        values.supportFiles.assign(supportFileNames.begin(), supportFileNames.end());
        values.runtimeLibraryFile = std::string(runtimeLibraryFile);
        return values;
    }

    // The callback stands in for the event loop and only counts its passes. Files, messages and
    // passes belong to the fixture, which GoogleTest builds anew for each test, so the counts
    // start from zero.
    InstallOutcome install(const InstallerState& values) {
        Installer installer(values, files_, messages_, [this] { ++passes_; });
        return installer.install();
    }

    // Checks the title of each message on the way, so a test that compares the texts covers the
    // titles too. Comparing the whole vector also proves how many messages were shown.
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const auto& [title, text] : messages_.shown) {
            EXPECT_EQ(title, "Infomation");
            texts.push_back(text);
        }
        return texts;
    }

    fs::path systemFolder() const { return base_ / "system"; }

    TempFolder folder_;
    fs::path base_, root_, mainBody_;
    ScriptedFiles files_;
    RecordingMessages messages_;
    int passes_ = 0;
};

const std::string completion = "Lumik installation has completed. ";
const std::string trouble = " Troubled!  Installation is aborted. ";

TEST_F(InstallSteps, AMainBodyUnderAnotherNameInstallsIntoTheFolderThatHoldsIt) {
    fs::remove_all(root_);
    layOut("Body");
    EXPECT_EQ(install(state()), InstallOutcome::completed);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{completion});
    EXPECT_EQ(namesIn(root_), (std::set<std::string>{"LumikRun", "Body"}));
    EXPECT_EQ(readText(root_ / "LumikRun"), "LumikRun");
    // writable() looks at the mode bits and does not try to write, so the result is the same when
    // the tests run as a privileged user.
    EXPECT_FALSE(writable(root_));
    EXPECT_FALSE(writable(mainBody_));
    EXPECT_EQ(namesIn(systemFolder()).size(), 14u);
}

// Calls the two steps directly, without the copies. That is why LumikRun is not in the root at the
// end, unlike after a full installation.
TEST_F(InstallSteps, TheEventLoopRunsAHundredTimesBeforeTheRootIsCleaned) {
    Installer installer(state(), files_, messages_, [this] {
        ++passes_;
        // The root is still whole while the loop runs.
        EXPECT_TRUE(fs::exists(root_ / "LumikSetup"));
    });
    EXPECT_TRUE(installer.checkPresence());
    EXPECT_TRUE(installer.cleanRoot());
    EXPECT_EQ(passes_, 100);
    EXPECT_EQ(namesIn(root_), std::set<std::string>{"MainBody"});
}

struct CleanUpCase {
    const char* name;
    int failingRemovals;
    InstallOutcome outcome;
    int removals;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CleanUpCase.
void PrintTo(const CleanUpCase& c, std::ostream* out) { *out << c.name; }

class RootCleanUp : public InstallSteps, public ::testing::WithParamInterface<CleanUpCase> {};

TEST_P(RootCleanUp, RemovalsAreTriedAgainAtMostFiveTimes) {
    files_.failingRemovals = GetParam().failingRemovals;
    const InstallOutcome outcome = install(state());
    EXPECT_EQ(outcome, GetParam().outcome);
    // A failed try ends at its first call and costs one removal; a successful one costs two, the
    // library and LumikSetup. Four failures therefore give 4 + 2 = 6 calls, while five use up all
    // the tries and give 5.
    EXPECT_EQ(files_.removals, GetParam().removals);
    if (outcome == InstallOutcome::completed) {
        EXPECT_EQ(messageTexts(), std::vector<std::string>{completion});
        EXPECT_EQ(namesIn(root_), (std::set<std::string>{"LumikRun", "MainBody"}));
    } else {
        // After the last try the installation stops: the starter stays, no attribute is set.
        EXPECT_EQ(messageTexts(), std::vector<std::string>{trouble});
        // LumikRun is already there because it is copied before the clean-up, and a failed
        // clean-up does not take it back.
        EXPECT_EQ(namesIn(root_), (std::set<std::string>{"LumikRun", "LumikSetup", "MainBody", "liblumikrt.so"}));
        EXPECT_TRUE(writable(root_));
        EXPECT_FALSE(fs::exists(mainBody_ / ".hidden"));
    }
}

// Each try removes the run-time library first, then LumikSetup; a failed removal ends the try.
INSTANTIATE_TEST_SUITE_P(
    Failures, RootCleanUp,
    ::testing::Values(CleanUpCase{"None", 0, InstallOutcome::completed, 2},
                      CleanUpCase{"One", 1, InstallOutcome::completed, 3},
                      CleanUpCase{"FourTries", 4, InstallOutcome::completed, 6},
                      CleanUpCase{"FiveTries", 5, InstallOutcome::troubled, 5}),
    [](const ::testing::TestParamInfo<CleanUpCase>& param) { return std::string(param.param.name); });

TEST_F(InstallSteps, ALibraryRemovedByAnEarlierTryIsNotLookedForAgain) {
    // The library goes in the first try, LumikSetup fails once: the second try removes only LumikSetup.
    struct FailSetupOnce : ScriptedFiles {
        // The failing branch counts for itself because it returns without calling the base class,
        // which counts the other calls. The three are the library, the failed LumikSetup and the
        // repeated LumikSetup; looking for the library again would change that number.
        bool removeFile(const std::string& path) override {
            if (fs::path(path).filename() == "LumikSetup" && !failed) {
                failed = true;
                ++removals;
                return false;
            }
            return ScriptedFiles::removeFile(path);
        }
        bool failed = false;
    } files;
    Installer installer(state(), files, messages_, [] {});
    EXPECT_EQ(installer.install(), InstallOutcome::completed);
    EXPECT_EQ(files.removals, 3);
    EXPECT_EQ(namesIn(root_), (std::set<std::string>{"LumikRun", "MainBody"}));
}

TEST_F(InstallSteps, ARootWithoutTheRunTimeLibraryGoesStraightOnToLumikSetup) {
    fs::remove(root_ / "liblumikrt.so");
    EXPECT_EQ(install(state()), InstallOutcome::completed);
    EXPECT_EQ(files_.removals, 1);
    EXPECT_EQ(namesIn(root_), (std::set<std::string>{"LumikRun", "MainBody"}));
}

TEST_F(InstallSteps, TheRootsRunTimeLibraryIsFoundUnderAnyCase) {
    fs::rename(root_ / "liblumikrt.so", root_ / "LibLumikRT.so");
    EXPECT_EQ(install(state()), InstallOutcome::completed);
    EXPECT_EQ(namesIn(root_), (std::set<std::string>{"LumikRun", "MainBody"}));
}

// The file is listed before the installation starts. Appending it blindly would give fifteen lines
// instead of fourteen; both sides are sorted because the earlier entry may change the order.
TEST_F(InstallSteps, AHiddenSupportFilePassesAndIsListedOnce) {
    writeText(mainBody_ / ".hidden", "libimgctl.so\n");
    EXPECT_EQ(install(state()), InstallOutcome::completed);
    std::vector<std::string> hidden = linesOf(mainBody_ / ".hidden");
    std::sort(hidden.begin(), hidden.end());
    std::vector<std::string> expected(supportFileNames.begin(), supportFileNames.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(hidden, expected);
}

TEST_F(InstallSteps, ASupportFileOfAnotherCaseInMainBodyIsCopiedUnderTheListsName) {
    fs::rename(mainBody_ / "libimgctl.so", mainBody_ / "LIBIMGCTL.SO");
    EXPECT_EQ(install(state()), InstallOutcome::completed);
    EXPECT_EQ(readText(systemFolder() / "libimgctl.so"), "support libimgctl.so");
    // The copy takes the list's spelling, but .hidden must hold the name as it is on the disk. The
    // index counts from zero, so this is the fifth line, and at() throws if the file is shorter.
    EXPECT_EQ(linesOf(mainBody_ / ".hidden").at(4), "LIBIMGCTL.SO");
}

TEST_F(InstallSteps, AFailingCopyStopsTheInstallationAndKeepsWhatWasDone) {
    files_.failingCopyTarget = "libicudata.so.72";  // slot 3
    EXPECT_EQ(install(state()), InstallOutcome::troubled);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{trouble});
    // Slots count from one here: 1 and 2 were copied before slot 3 failed, and they stay. The root
    // has no LumikRun and the loop never ran, so both come after the support files.
    EXPECT_EQ(namesIn(systemFolder()), (std::set<std::string>{"libQt6Widgets.so.6", "libQt6Gui.so.6"}));
    EXPECT_EQ(namesIn(root_), (std::set<std::string>{"LumikSetup", "MainBody", "liblumikrt.so"}));
    EXPECT_EQ(passes_, 0);
}

// The absence of LumikJ does not stop the earlier steps; it shows only when the attributes are
// set, and those already set are not undone.
TEST_F(InstallSteps, AMissingBuildStopsTheAttributesWhereItIsMissing) {
    fs::remove(mainBody_ / "LumikJ");
    EXPECT_EQ(install(state()), InstallOutcome::troubled);
    // Set before LumikJ: the root and MainBody; after it: nothing.
    EXPECT_FALSE(writable(root_));
    EXPECT_FALSE(writable(mainBody_));
    // For a path that does not exist, modeOf() returns 010000, which has no write bits, so
    // writable() is false. These two checks therefore also prove that the file and the folder are
    // still there.
    EXPECT_TRUE(writable(mainBody_ / "LumikE"));
    EXPECT_TRUE(writable(mainBody_ / "tools"));
}

// Nothing changes before the copies: the trouble message, and the folders as they were.
struct UnchangedCase {
    const char* name;
    const char* missingSupportFile;
    bool systemFolderKnown;
    bool isJapanese;
    const char* message;
};
void PrintTo(const UnchangedCase& c, std::ostream* out) { *out << c.name; }

class NothingChanges : public InstallSteps, public ::testing::WithParamInterface<UnchangedCase> {};

TEST_P(NothingChanges, TroubleAndTheFoldersAsTheyWere) {
    const UnchangedCase& c = GetParam();
    // An empty name means that no file is missing. Without the test the path would be MainBody
    // itself, and fs::remove throws on a folder that is not empty.
    if (*c.missingSupportFile != '\0') fs::remove(mainBody_ / c.missingSupportFile);
    InstallerState values = state();
    if (!c.systemFolderKnown) values.systemFolder.clear();
    values.isJapanese = c.isJapanese;
    // Taken after the support file is removed, so that the test's own change is not counted as the
    // installer's. The system folder lies below base_, so the comparison would also show anything
    // created there.
    const TreeState before = treeState(base_);
    EXPECT_EQ(install(values), InstallOutcome::troubled);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(treeState(base_), before);
    EXPECT_FALSE(fs::exists(systemFolder()));
    EXPECT_EQ(passes_, 0);
}

// The missing last slot proves that all files are looked for before the first copy: checking each
// one just before copying it would leave thirteen files in the system folder.
INSTANTIATE_TEST_SUITE_P(
    Causes, NothingChanges,
    ::testing::Values(UnchangedCase{"NoSystemFolder", "", false, false, " Troubled!  Installation is aborted. "},
                      UnchangedCase{"NoSystemFolderJapanese", "", false, true,
                                    " トラブル発生! インストールは中止されました。 "},
                      UnchangedCase{"MissingFirstSlot", "libQt6Widgets.so.6", true, false,
                                    " Troubled!  Installation is aborted. "},
                      UnchangedCase{"MissingLastSlot", "libjpeg.so.62", true, true,
                                    " トラブル発生! インストールは中止されました。 "}),
    [](const ::testing::TestParamInfo<UnchangedCase>& param) { return std::string(param.param.name); });

TEST_F(InstallSteps, AJapaneseSystemGetsTheJapaneseCompletion) {
    InstallerState values = state();
    values.isJapanese = true;
    EXPECT_EQ(install(values), InstallOutcome::completed);
    EXPECT_EQ(messageTexts(), std::vector<std::string>{"Lumikのインストールが完了しました。"});
}

}  // namespace
}  // namespace lumik::installer
