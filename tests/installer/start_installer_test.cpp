// LumikSetup's steps on a temporary root, with a starter that records instead of starting.
#include <gtest/gtest.h>

#include "installer/install_files.h"
#include "launchers/lumik_setup/start_installer.h"
#include "tests/installer/install_test_support.h"
#include "tests/support/bmp_builder.h"

namespace lumik::launchers {
namespace {

using namespace lumik::installer::testing;
using lumik::testing::TempFolder;

// Runs startInstaller on a small distribution tree in a temporary folder, with real file
// operations but a recording message sink and a recording starter. SetUp lays out a complete tree;
// a test then damages or renames part of it, calls start(), and checks the returned result, the
// messages shown, the recorded starts and the files left behind. The two run-time libraries differ
// in content, so reading MainBody's copy tells whether it was replaced.
class StartInstaller : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::canonical(folder_.path());
        fs::create_directories(mainBody());
        writeText(root_ / "LumikSetup", "starter");
        writeText(root_ / "liblumikrt.so", "new run-time library");
        writeText(mainBody() / "liblumikrt.so", "old run-time library");
        writeText(mainBody() / "SetupCore", "installer");
    }

    fs::path mainBody() const { return root_ / "MainBody"; }

    // The lambda records the program and folder before it answers with startSucceeds_, so a
    // refused start is recorded too.
    bool start(bool isJapanese = false) {
        return startInstaller(root_.string(), isJapanese, files_, messages_,
                              [this](const std::string& program, const std::string& folder) {
                                  started_.emplace_back(program, folder);
                                  return startSucceeds_;
                              });
    }

    TempFolder folder_;
    fs::path root_;
    installer::PlatformFiles files_;
    RecordingMessages messages_;
    std::vector<std::pair<std::string, std::string>> started_;
    bool startSucceeds_ = true;
};

// The spaces at both ends belong to the expected text, since the pairs are compared exactly.
const std::pair<std::string, std::string> trouble{"Infomation", " Troubled!  Installation is aborted. "};

class RootLibraryName : public StartInstaller, public ::testing::WithParamInterface<const char*> {};

TEST_P(RootLibraryName, CopiesTheLibraryIntoMainBodyAndStartsSetupCoreThere) {
    const fs::path library = root_ / GetParam();
    // For the first parameter this renames the file onto itself, which changes nothing.
    fs::rename(root_ / "liblumikrt.so", library);
    // Read-only, and hidden, in the root: it is found, and left normal.
    writeText(root_ / ".hidden", std::string(GetParam()) + "\n");
    // Mode 0440, without the owner's write bit that is checked after the start.
    fs::permissions(library, fs::perms::owner_read | fs::perms::group_read);

    EXPECT_TRUE(start());
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(readText(mainBody() / "liblumikrt.so"), "new run-time library");
    EXPECT_TRUE((modeOf(library) & 0200u) != 0);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].first, (mainBody() / "SetupCore").string());
    EXPECT_EQ(started_[0].second, mainBody().string());
}

INSTANTIATE_TEST_SUITE_P(Names, RootLibraryName, ::testing::Values("liblumikrt.so", "LibLumikRT.so"));

TEST_F(StartInstaller, WithoutTheRootsLibraryShowsTroubleAndChangesNothing) {
    fs::remove(root_ / "liblumikrt.so");
    // Taken after the removal, so the comparison covers only what start() does.
    const TreeState before = treeState(root_);
    EXPECT_FALSE(start(true));
    EXPECT_EQ(messages_.shown, (std::vector<std::pair<std::string, std::string>>{
                                   {"Infomation", " トラブル発生! インストールは中止されました。 "}}));
    EXPECT_EQ(treeState(root_), before);
    EXPECT_TRUE(started_.empty());
}

TEST_F(StartInstaller, WithoutSetupCoreShowsTroubleWithTheLibraryCopied) {
    fs::remove(mainBody() / "SetupCore");
    EXPECT_FALSE(start());
    EXPECT_EQ(messages_.shown, std::vector{trouble});
    // The new content shows that the library is copied before a missing SetupCore ends the
    // installation.
    EXPECT_EQ(readText(mainBody() / "liblumikrt.so"), "new run-time library");
    EXPECT_TRUE(started_.empty());
}

TEST_F(StartInstaller, SetupCoreIsFoundUnderAnyCase) {
    fs::rename(mainBody() / "SetupCore", mainBody() / "SETUPCORE");
    EXPECT_TRUE(start());
    ASSERT_EQ(started_.size(), 1u);
    // The starter gets the name as it is spelled on disk; on a case-sensitive file system
    // "SetupCore" would not exist.
    EXPECT_EQ(started_[0].first, (mainBody() / "SETUPCORE").string());
}

TEST_F(StartInstaller, AStartThatFailsShowsTrouble) {
    startSucceeds_ = false;
    EXPECT_FALSE(start());
    EXPECT_EQ(messages_.shown, std::vector{trouble});
}

TEST_F(StartInstaller, WithoutMainBodyShowsTroubleAndStartsNothing) {
    fs::remove_all(mainBody());
    EXPECT_FALSE(start());
    EXPECT_EQ(messages_.shown, std::vector{trouble});
    EXPECT_TRUE(started_.empty());
}

}  // namespace
}  // namespace lumik::launchers
